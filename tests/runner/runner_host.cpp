// The testing program started as its main starts it (runModule), running a test the parent
// test composed in its bases. argv[1] names the runner's state at which it writes "ready" on
// its output; the parent then sends a signal:
//   question  the first question shown (argv[2]: document codes of the test, comma-separated)
//   number    a number half typed into the numeric answer field, the field focused
//   picture   the picture viewer open beside the runner
//   closebox  the question "Вы уверены, что хотите прервать тестирование?" up
//   endbox    the question "Вы уверены, что хотите завершить тестирование?" up
// Every message box shown is written as "box: <text>".
#include "TestChoiceBuilder.h"

#include "app/Application.h"
#include "common/frame/MainFrame.h"
#include "common/frame/SharedState.h"
#include "common/library/ViewPict.h"
#include "testing/Main.h"
#include "testing/Testing.h"
#include "testing/dmMain.h"

#include <QApplication>
#include <QEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <cstdio>
#include <functional>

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

// Polls until isIt holds, then runs then (once).
void when(const std::function<bool()> &isIt, const std::function<void()> &then)
{
    auto *poll = new QTimer(qApp);
    poll->setInterval(20);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, isIt, then] {
        if (!isIt())
            return;
        poll->deleteLater();
        then();
    });
    poll->start();
}

bool boxUp(const QString &text)
{
    auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
    return box && box->text() == text;
}

void runScenario(const QString &scenario, const QString &docs)
{
    if (!fmMain->ConnectDB(DbKind::BTZ) || !fmMain->ConnectDB(DbKind::Prot)) {
        say(QStringLiteral("not connected"));
        QCoreApplication::exit(3);
        return;
    }
    TTema tema;
    tema.TemaCode = 1;
    tema.TemaLevel = 1;
    for (const QString &code : docs.split(QLatin1Char(','))) {
        TDoc d;
        d.DocCode = code.toInt();
        d.DocLevel = 1;
        d.qCnt = 1;
        d.SelQuest = 1;
        tema.Docs << d;
    }
    // The program's own choice, as a menu command hands it to the runner.
    dm->choice = testsupport::TestChoiceBuilder()
                     .themes({TTema(), tema})
                     .program(1, 1)
                     .minutes(45)
                     .testType(1)
                     .bounds(0.9, 0.75, 0.5);

    const auto drawn = [] {
        return fmTesting && fmTesting->DrawDone && QApplication::activeModalWidget() == fmTesting;
    };
    const auto ready = [] { say(QStringLiteral("ready")); };
    if (scenario == QLatin1String("question")) {
        when(drawn, ready);
    } else if (scenario == QLatin1String("number")) {
        when(drawn, [] {
            fmTesting->edNumber->setFocus();
            fmTesting->edNumber->clear();
            QTest::keyClicks(fmTesting->edNumber, QStringLiteral("2,"));
            say(QStringLiteral("ready"));
        });
    } else if (scenario == QLatin1String("picture")) {
        when([drawn] { return drawn() && fmViewPict && fmViewPict->isVisible(); }, ready);
    } else if (scenario == QLatin1String("closebox")) {
        when(drawn, [ready] {
            QTimer::singleShot(0, fmTesting, [] { fmTesting->close(); });
            when([] { return boxUp(QStringLiteral("Вы уверены, что хотите прервать тестирование?")); }, ready);
        });
    } else if (scenario == QLatin1String("endbox")) {
        when(drawn, [ready] {
            QTimer::singleShot(0, fmTesting, [] { fmTesting->bEndTest->click(); });
            when([] { return boxUp(QStringLiteral("Вы уверены, что хотите завершить тестирование?")); }, ready);
        });
    }
    fmTesting = new TfmTesting(*dm, dm->choice, fmMain);
    fmTesting->showModal();
    say(QStringLiteral("runner closed"));
}

} // namespace

int main(int argc, char **argv)
{
    app::Application application(argc, argv);
    const QString scenario = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("question");
    const QString docs = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral("6,7");

    BoxLog log;
    application.installEventFilter(&log);
    auto *starter = new QTimer(&application);
    starter->setInterval(20);
    QObject::connect(starter, &QTimer::timeout, starter, [starter, scenario, docs] {
        if (!fmMain || !fmMain->isVisible())
            return;
        starter->deleteLater();
        runScenario(scenario, docs);
    });
    starter->start();

    ModuleStart start;
    start.guardOrder = {{QStringLiteral("VELT_T"), alreadyRunningText(QStringLiteral("Модуль тестирования"))}};
    start.title = QStringLiteral("ВЕЛТ - Модуль тестирования");
    start.splash = false;
    return runModule(application, start, dm, fmMain);
}
