// Accepts an update package through the administration program's command and stops between the
// written change list and the commit of the merge, until it is killed:
//   accept_child <receiving base> <package> <change list>
// Prints "ready" and the name the list waits under once it stops there.
#include "AdminFixture.h"
#include "dbadmin/updates/UpdateAccept.h"

#include <QAction>
#include <QApplication>

#include <cstdio>
#include <unistd.h>

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    if (argc != 4)
        return 2;
    AdminFixture fx;
    if (!fx.setUp())
        return 2;
    fx.create();
    dm->DB_BTZ->setConnectionString(QString::fromLocal8Bit(argv[1]));
    testsupport::DialogDriver driver;
    driver.pressNext(QMessageBox::Yes);
    answerSaveDialog(driver, QString::fromLocal8Bit(argv[2]));
    answerSaveDialog(driver, QString::fromLocal8Bit(argv[3]));
    UpdateAccept::setBeforeCommitForTest([] {
        std::printf("ready\n");
        std::fflush(stdout);
        for (;;)
            ::pause();
    });
    fmMain->findChild<QAction *>(QStringLiteral("nnAcceptUpdateBTZ"))->trigger();
    // Reached only when the accept ended before the commit.
    for (const auto &d : driver.seen())
        std::fprintf(stderr, "%s\n", qPrintable(d.caption + QLatin1Char('|') + d.text));
    return 3;
}
