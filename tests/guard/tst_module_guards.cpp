// The start-up guards of the testing and learning programs with real processes holding the module
// ids: the helper velt-guard-holder and the program itself, run as a user runs it. The
// dialog-driver plugin answers the warning and, where the program starts, closes its main window.
// The content and testing modules are asked before the program's own id.
#include "ProgramGuard.h"

#include <QTest>

class TestModuleGuards : public QObject {
    Q_OBJECT

private:
    testsupport::ProgramGuard m_guard{QStringLiteral(VELT_HOLDER_EXE), QStringLiteral(VELT_TEST_PLUGIN_DIR)};

private slots:
    void initTestCase() { QVERIFY(m_guard.isValid()); }
    void cleanup() { m_guard.releaseHolders(); }

    void start_data()
    {
        QTest::addColumn<QString>("exe");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QStringList>("held");
        QTest::addColumn<QString>("refusal"); // empty: the program starts
        const QString content =
            QStringLiteral("Уже запущен Модуль управления контентом.\nВторой модуль запустить нельзя.");
        const QString learning = QStringLiteral("Уже запущен Модуль обучения.\nВторой модуль запустить нельзя.");
        const QString testing = QStringLiteral("Уже запущен Модуль тестирования.\nВторой модуль запустить нельзя.");
        const QString t = QStringLiteral(VELT_TESTING_EXE);
        const QString tTitle = QStringLiteral("ВЕЛТ - Модуль тестирования");
        const QString l = QStringLiteral(VELT_LEARNING_EXE);
        const QString lTitle = QStringLiteral("ВЕЛТ - Модуль обучения");
        QTest::newRow("testing: content running") << t << tTitle << QStringList{"VELT_K"} << content;
        QTest::newRow("testing: learning running") << t << tTitle << QStringList{"VELT_O"} << learning;
        QTest::newRow("testing: testing running") << t << tTitle << QStringList{"VELT_T"} << testing;
        QTest::newRow("testing: content and learning, content first")
            << t << tTitle << QStringList{"VELT_O", "VELT_K"} << content;
        QTest::newRow("testing: learning and testing, learning first")
            << t << tTitle << QStringList{"VELT_T", "VELT_O"} << learning;
        QTest::newRow("testing: administration only, starts") << t << tTitle << QStringList{"VELT_A"} << QString();
        QTest::newRow("learning: content running") << l << lTitle << QStringList{"VELT_K"} << content;
        QTest::newRow("learning: testing running") << l << lTitle << QStringList{"VELT_T"} << testing;
        QTest::newRow("learning: a second learning program") << l << lTitle << QStringList{"VELT_O"} << learning;
        QTest::newRow("learning: testing and learning, testing first")
            << l << lTitle << QStringList{"VELT_O", "VELT_T"} << testing;
        QTest::newRow("learning: administration only, starts") << l << lTitle << QStringList{"VELT_A"} << QString();
    }

    void start()
    {
        QFETCH(QString, exe);
        QFETCH(QString, title);
        QFETCH(QStringList, held);
        QFETCH(QString, refusal);
        QVERIFY(m_guard.hold(held));
        testsupport::verifyGuardRun(m_guard.run(exe), refusal, title);
    }
};

QTEST_MAIN(TestModuleGuards)
#include "tst_module_guards.moc"
