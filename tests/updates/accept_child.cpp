// Accepts an update package through the administration program's command and stops between the
// written change list and the commit of the merge, or with "after" between the commit and the
// list's rename, until it is killed:
//   accept_child <receiving base> <package> <change list> [after]
// Prints "ready" once it stops there. VELT_CHILD_DATA_HOME, when set, is its data folder (where
// the notes of running jobs and lists are kept), so that a next start can find them.
#include "AdminFixture.h"
#include "dbadmin/updates/UpdateAccept.h"

#include <QAction>
#include <QApplication>

#include <cstdio>
#include <unistd.h>

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    if (argc != 4 && argc != 5)
        return 2;
    const bool afterCommit = argc == 5 && QByteArray(argv[4]) == "after";
    AdminFixture fx;
    if (!fx.setUp())
        return 2;
    if (qEnvironmentVariableIsSet("VELT_CHILD_DATA_HOME"))
        qputenv("XDG_DATA_HOME", qgetenv("VELT_CHILD_DATA_HOME"));
    fx.create();
    dm->DB_BTZ->setConnectionString(QString::fromLocal8Bit(argv[1]));
    testsupport::DialogDriver driver;
    driver.pressNext(QMessageBox::Yes);
    answerSaveDialog(driver, QString::fromLocal8Bit(argv[2]));
    answerSaveDialog(driver, QString::fromLocal8Bit(argv[3]));
    const auto stop = [] {
        std::printf("ready\n");
        std::fflush(stdout);
        for (;;)
            ::pause();
    };
    if (afterCommit)
        UpdateAccept::setAfterCommitForTest(stop);
    else
        UpdateAccept::setBeforeCommitForTest(stop);
    fmMain->findChild<QAction *>(QStringLiteral("nnAcceptUpdateBTZ"))->trigger();
    // Reached only when the accept ended before the commit.
    for (const auto &d : driver.seen())
        std::fprintf(stderr, "%s\n", qPrintable(d.caption + QLatin1Char('|') + d.text));
    return 3;
}
