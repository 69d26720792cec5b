// The content program started as its main starts it (runModule, the path of all four programs),
// with a scenario the test names in argv[1]. Once the main window is up it connects the
// test-task base named in its INI file, commits a theme named argv[2], and opens what the
// scenario asks for:
//   window   nothing
//   box      a yes/no message box
//   form     the theme list, modal, from the main menu
//   formbox  a message box over the theme list
// When that is open it writes "ready" on its output; every message box shown is written as
// "box: <text>". The test then sends it a signal and waits for its end.
#include "app/Application.h"
#include "app/MessageBox.h"
#include "common/frame/MainFrame.h"
#include "content/Main.h"
#include "content/dmMain.h"
#include "content/themes/TemaList.h"
#include "fb/Database.h"
#include "fb/Errors.h"
#include "fb/Query.h"
#include "fb/Transaction.h"

#include <QAbstractEventDispatcher>
#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QMessageBox>
#include <QTimer>

#include <cstdio>

namespace {

void say(const QString &line)
{
    std::fputs((line + QLatin1Char('\n')).toUtf8().constData(), stdout);
    std::fflush(stdout);
}

class BoxLog : public QObject {
protected:
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (e->type() == QEvent::Show)
            if (auto *box = qobject_cast<QMessageBox *>(o))
                say(QStringLiteral("box: ") + box->text().replace(QLatin1Char('\n'), QLatin1Char(' ')));
        return false;
    }
};

// "ready" at the event loop's next wait. The base's first attachment has put the engine's own
// signal handler in, and the program's comes back only when the loop is about to wait: a signal
// sent before that would meet the engine's.
void sayReadyAtNextWait()
{
    QObject::connect(
        QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, qApp,
        [] { say(QStringLiteral("ready")); }, Qt::SingleShotConnection);
}

// "ready" once the modal window the scenario waits for is the active one.
void sayReadyWhen(const std::function<bool(QWidget *)> &isIt)
{
    auto *poll = new QTimer(qApp);
    poll->setInterval(20);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, isIt] {
        if (!isIt(QApplication::activeModalWidget()))
            return;
        poll->deleteLater();
        sayReadyAtNextWait();
    });
    poll->start();
}

bool isBox(QWidget *w)
{
    return qobject_cast<QMessageBox *>(w) != nullptr;
}

void runScenario(const QString &scenario, const QString &themeName)
{
    if (!fmMain->ConnectDB(DbKind::BTZ)) {
        say(QStringLiteral("not connected"));
        QCoreApplication::exit(3);
        return;
    }
    try {
        fb::Transaction tr(dm->DB_BTZ);
        fb::Query q(&tr);
        q.setSql(
            QStringLiteral("insert into Tema (TemaCode, TemaLevel, TemaName) values (gen_id(GN_TEMACODE, 1), 1, :n)"));
        q.setParam(QStringLiteral("n"), themeName);
        q.execute();
        tr.commit();
    } catch (const fb::Error &e) {
        say(QStringLiteral("not written: ") + e.message());
        QCoreApplication::exit(3);
        return;
    }

    const auto openThemes = [] { fmMain->findChild<QAction *>(QStringLiteral("nBTZTema"))->trigger(); };
    if (scenario == QLatin1String("window")) {
        sayReadyAtNextWait();
    } else if (scenario == QLatin1String("box")) {
        sayReadyWhen(isBox);
        const int answer = app::messageBox(QStringLiteral("Продолжить?"), QStringLiteral("Внимание!"),
                                           QMessageBox::Question, QMessageBox::Yes | QMessageBox::No);
        say(QStringLiteral("answer %1").arg(answer));
    } else if (scenario == QLatin1String("form")) {
        sayReadyWhen([](QWidget *w) { return w && w == fmTemaList; });
        openThemes();
    } else if (scenario == QLatin1String("formbox")) {
        auto *opener = new QTimer(qApp);
        opener->setInterval(20);
        QObject::connect(opener, &QTimer::timeout, opener, [opener] {
            if (!fmTemaList || QApplication::activeModalWidget() != fmTemaList)
                return;
            opener->deleteLater();
            sayReadyWhen(isBox);
            app::messageBox(QStringLiteral("Удалить тему?"), QStringLiteral("Внимание!"), QMessageBox::Question,
                            QMessageBox::Yes | QMessageBox::No, fmTemaList);
        });
        opener->start();
        openThemes();
    }
}

} // namespace

int main(int argc, char **argv)
{
    app::Application application(argc, argv);
    const QString scenario = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("window");
    const QString themeName = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral("Тема");

    BoxLog log;
    application.installEventFilter(&log);
    // Started from the event loop, once the window is shown.
    auto *starter = new QTimer(&application);
    starter->setInterval(20);
    QObject::connect(starter, &QTimer::timeout, starter, [starter, scenario, themeName] {
        if (!fmMain || !fmMain->isVisible())
            return;
        starter->deleteLater();
        runScenario(scenario, themeName);
    });
    starter->start();

    ModuleStart start;
    start.guardOrder = {{QStringLiteral("VELT_K"), alreadyRunningText(QStringLiteral("Модуль управления контентом"))}};
    start.title = QStringLiteral("ВЕЛТ - Модуль управления контентом");
    start.splash = false;
    return runModule(application, start, dm, fmMain);
}
