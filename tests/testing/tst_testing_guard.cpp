// The start-up guard of the testing program with real processes holding the module ids: the
// helper velt-guard-holder and the program itself, run as a user runs it. The dialog-driver
// plugin answers the warning and, where the program starts, closes its main window.
#include <QDeadlineTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMessageBox>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>
#include <vector>

class TestTestingGuard : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    std::vector<std::unique_ptr<QProcess>> m_holders;

    QProcess *startHolder(const QStringList &ids)
    {
        auto p = std::make_unique<QProcess>();
        p->start(QStringLiteral(VELT_HOLDER_EXE), ids);
        if (!p->waitForStarted(10000))
            return nullptr;
        QDeadlineTimer deadline(10000);
        while (!p->canReadLine() && !deadline.hasExpired())
            p->waitForReadyRead(100);
        if (p->readLine().trimmed() != "ready")
            return nullptr;
        m_holders.push_back(std::move(p));
        return m_holders.back().get();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // The holder and the program inherit it: their names stay apart from any other run's.
        qputenv("VELT_GUARD_SCOPE", QByteArray::number(QCoreApplication::applicationPid()));
    }

    void cleanup()
    {
        for (auto &p : m_holders) {
            p->write("quit\n");
            if (!p->waitForFinished(5000))
                p->kill();
            p->waitForFinished(5000);
        }
        m_holders.clear();
    }

    void start_data()
    {
        QTest::addColumn<QStringList>("held");
        QTest::addColumn<QString>("refusal"); // empty: the program starts
        const QString content = QStringLiteral("Уже запущен Модуль управления контентом.\nВторой модуль запустить нельзя.");
        const QString learning = QStringLiteral("Уже запущен Модуль обучения.\nВторой модуль запустить нельзя.");
        const QString testing = QStringLiteral("Уже запущен Модуль тестирования.\nВторой модуль запустить нельзя.");
        QTest::newRow("content running") << QStringList{"VELT_K"} << content;
        QTest::newRow("learning running") << QStringList{"VELT_O"} << learning;
        QTest::newRow("testing running") << QStringList{"VELT_T"} << testing;
        QTest::newRow("content and learning: content first") << QStringList{"VELT_O", "VELT_K"} << content;
        QTest::newRow("learning and testing: learning first") << QStringList{"VELT_T", "VELT_O"} << learning;
        QTest::newRow("administration only: starts") << QStringList{"VELT_A"} << QString();
    }

    void start()
    {
        QFETCH(QStringList, held);
        QFETCH(QString, refusal);
        QVERIFY(startHolder(held));

        static int run = 0;
        const QString log = m_dir.filePath(QStringLiteral("run%1.log").arg(++run));
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("QT_PLUGIN_PATH"), QStringLiteral(VELT_TEST_PLUGIN_DIR));
        env.insert(QStringLiteral("QT_QPA_GENERIC_PLUGINS"), QStringLiteral("veltdialogdriver"));
        env.insert(QStringLiteral("VELT_DIALOG_LOG"), log);
        env.insert(QStringLiteral("VELT_DIALOG_CLOSE_MAIN"), QStringLiteral("1"));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_dir.filePath(QStringLiteral("config")));
        QProcess program;
        program.setProcessEnvironment(env);
        program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        program.start(QStringLiteral(VELT_TESTING_EXE), QStringList());
        QVERIFY(program.waitForFinished(30000));
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);

        QList<QJsonObject> dialogs, windows;
        QFile f(log);
        if (f.open(QIODevice::ReadOnly))
            for (const QByteArray &line : f.readAll().split('\n'))
                if (!line.trimmed().isEmpty()) {
                    const QJsonObject o = QJsonDocument::fromJson(line).object();
                    (o.contains(QStringLiteral("mainWindow")) ? windows : dialogs) << o;
                }
        if (refusal.isEmpty()) {
            QCOMPARE(program.exitCode(), 0);
            QCOMPARE(dialogs.size(), 0);
            QCOMPARE(windows.size(), 1);
            QCOMPARE(windows.first().value("mainWindow").toString(), QStringLiteral("ВЕЛТ - Модуль тестирования"));
            return;
        }
        QCOMPARE(program.exitCode(), 1);
        QCOMPARE(windows.size(), 0);
        QCOMPARE(dialogs.size(), 1);
        QCOMPARE(dialogs.first().value("caption").toString(), QStringLiteral("Предупреждение"));
        QCOMPARE(dialogs.first().value("text").toString(), refusal);
        QCOMPARE(dialogs.first().value("icon").toInt(), int(QMessageBox::Warning));
        QCOMPARE(dialogs.first().value("buttons").toArray(), QJsonArray{QStringLiteral("Ok")});
    }
};

QTEST_MAIN(TestTestingGuard)
#include "tst_testing_guard.moc"
