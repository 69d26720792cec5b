// A logout or a shutdown (SIGTERM, SIGINT from a terminal, SIGHUP from a closed one) ends a program as closing its main
// window does, also with a message box or a modal form open and the embedded engine attached:
// the program is a real process (termination_host), the signal a real one.
#include "SignalledHost.h"
#include "TempBase.h"
#include "app/MessageBox.h"
#include "app/TerminationSignals.h"
#include "fb/Query.h"

#include <QAbstractEventDispatcher>
#include <QSignalSpy>
#include <QWidget>

#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <dlfcn.h>
#include <memory>
#include <sys/types.h>

using testsupport::TempBase;

namespace {

const QString Title = QStringLiteral("ВЕЛТ - Модуль управления контентом");

// The file the current handler of sig lives in; empty for the default action.
QString handlerFile(int sig)
{
    struct sigaction current {};
    ::sigaction(sig, nullptr, &current);
    void *handler = (current.sa_flags & SA_SIGINFO) ? reinterpret_cast<void *>(current.sa_sigaction)
                                                    : reinterpret_cast<void *>(current.sa_handler);
    if (current.sa_handler == SIG_DFL || current.sa_handler == SIG_IGN)
        return QString();
    Dl_info info{};
    return dladdr(handler, &info) && info.dli_fname ? QString::fromLocal8Bit(info.dli_fname) : QStringLiteral("?");
}

} // namespace

class TestTermination : public QObject {
    Q_OBJECT
    // One base for every run; each run commits a theme of its own name.
    std::unique_ptr<TempBase> m_btz;

private slots:
    void engineHandlerGivesWay();
    void closesAsTheWindow_data();
    void closesAsTheWindow();
    void hangupIgnoredUnderNohup();
};

// The engine puts its own handlers in at the process's first attachment (this function runs first)
// and would shut every connection down on the signal: ours are back once the loop waits.
void TestTermination::engineHandlerGivesWay()
{
    QVERIFY(!handlerFile(SIGTERM).contains(QLatin1String("fbclient")));
    QWidget window;
    window.show();
    app::TerminationSignals termination(&window);
    QVERIFY(termination.isActive());
    m_btz = std::make_unique<TempBase>(DbKind::BTZ, 1);
    auto c = m_btz->connect();
    QSignalSpy waited(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock);
    QVERIFY(waited.wait());
    for (int sig : {SIGTERM, SIGINT, SIGHUP})
        QVERIFY2(!handlerFile(sig).contains(QLatin1String("fbclient")), qPrintable(handlerFile(sig)));

    QCOMPARE(::raise(SIGTERM), 0);
    QTRY_VERIFY(!window.isVisible());
    fb::Query q(&c->tr);
    q.setSql(QStringLiteral("select count(*) from Tema"));
    q.execute();
    QVERIFY(q.next());
}

void TestTermination::closesAsTheWindow_data()
{
    QTest::addColumn<QString>("scenario");
    QTest::addColumn<int>("signal");
    QTest::addColumn<QStringList>("output"); // besides "ready": what the host wrote, in order
    QTest::addColumn<bool>("formClosed");    // the theme list was open and saved its layout

    const QString no = QStringLiteral("answer %1").arg(int(app::mrNo));
    QTest::newRow("main window only") << "window" << SIGTERM << QStringList{} << false;
    QTest::newRow("message box") << "box" << SIGTERM << QStringList{"box: Продолжить?", no} << false;
    QTest::newRow("modal form") << "form" << SIGTERM << QStringList{} << true;
    QTest::newRow("message box over a modal form") << "formbox" << SIGTERM << QStringList{"box: Удалить тему?"} << true;
    QTest::newRow("Ctrl+C in the terminal") << "box" << SIGINT << QStringList{"box: Продолжить?", no} << false;
    QTest::newRow("terminal closed") << "formbox" << SIGHUP << QStringList{"box: Удалить тему?"} << true;
}

void TestTermination::closesAsTheWindow()
{
    QFETCH(QString, scenario);
    QFETCH(int, signal);
    QFETCH(QStringList, output);
    QFETCH(bool, formClosed);

    if (!m_btz)
        m_btz = std::make_unique<TempBase>(DbKind::BTZ, 1);
    const TempBase &btz = *m_btz;
    QTemporaryDir home;
    QVERIFY(home.isValid());
    const QString ini = QStringLiteral(TERMINATION_HOST_EXE) + QStringLiteral(".INI");
    {
        QFile f(ini);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("[DB_BTZ]\nName=" + btz.path().toUtf8() + "\n");
    }
    const QString theme = QStringLiteral("Сохранённая тема ") + QString::fromLatin1(QTest::currentDataTag());

    testsupport::SignalledHost host;
    QVERIFY2(
        host.start(QStringLiteral(TERMINATION_HOST_EXE), {scenario, theme}, home.path(), QStringLiteral("termination")),
        host.output().constData());

    const bool ended = host.signalAndWait(signal, 30000);
    QFile::remove(ini);
    QVERIFY2(ended, host.output().constData());
    QCOMPARE(host.process().exitStatus(), QProcess::NormalExit);
    QCOMPARE(host.process().exitCode(), 0);

    QStringList seen = host.lines();
    QVERIFY(seen.removeOne(QStringLiteral("ready")));
    QCOMPARE(seen, output);

    // The window's own closing ran: the per-user settings were written, the form's layout with them.
    QFile settings(home.filePath(QStringLiteral("config/%1/%1.cfg").arg(Title)));
    QVERIFY(settings.open(QIODevice::ReadOnly));
    const QByteArray saved = settings.readAll();
    QVERIFY(saved.contains("MenuFontSize"));
    QCOMPARE(saved.contains("TfmTemaList"), formClosed);

    auto c = btz.connect();
    fb::Query q(&c->tr);
    q.setSql(QStringLiteral("select count(*) from Tema where TemaName = :n"));
    q.setParam(QStringLiteral("n"), theme);
    q.execute();
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toInt(), 1);
}

// Started under nohup, the program keeps the hangup ignored, and leaves it so.
void TestTermination::hangupIgnoredUnderNohup()
{
    const auto ignored = [] {
        struct sigaction current {};
        return ::sigaction(SIGHUP, nullptr, &current) == 0 && current.sa_handler == SIG_IGN;
    };
    struct sigaction ignore {};
    struct sigaction before {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    QCOMPARE(::sigaction(SIGHUP, &ignore, &before), 0);
    {
        QWidget window;
        app::TerminationSignals termination(&window);
        QVERIFY(termination.isActive());
        QVERIFY(ignored());
        QVERIFY(!handlerFile(SIGTERM).isEmpty());
    }
    QVERIFY(ignored());
    ::sigaction(SIGHUP, &before, nullptr);
}

QTEST_MAIN(TestTermination)
#include "tst_termination.moc"
