// Writes one protocol through the writer and keeps its short view open until it is killed:
//   protwrite_child <test-task base> <protocol base> <settings file>
// Prints the new protocol's code once the view is shown.
#include "ProtWriteFixture.h"

#include "common/frame/SharedState.h"
#include "common/protocols/ProtView.h"
#include "fb/Database.h"

#include <QApplication>
#include <QTimer>

#include <cstdio>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc != 4)
        return 2;
    moduleState.FormSettingsFile = QString::fromLocal8Bit(argv[3]);
    Tdm dataModule;
    dataModule.DB_BTZ->setConnectionString(QString::fromLocal8Bit(argv[1]));
    dataModule.DB_Prot->setConnectionString(QString::fromLocal8Bit(argv[2]));
    QList<TQuestEl> quests;
    for (int code = 1; code <= 3; ++code)
        quests << protwritetest::quest(code, 1, 10);
    const ProtocolWriteResult r = writeProtocol(dataModule, protwritetest::finished(quests));
    if (!r.ok()) {
        std::fprintf(stderr, "%s\n", r.errorMessage.toLocal8Bit().constData());
        return 1;
    }
    // The runner's choice, as the writer leaves it.
    TestChoice choice = protwritetest::choiceState();
    choice.CurProtCode = r.protCode;
    fmProtView = new TfmProtView(dataModule, choice);
    fmProtView->FullView = false;
    fmProtView->show();
    QTimer::singleShot(0, [&] {
        std::printf("%d\n", r.protCode);
        std::fflush(stdout);
    });
    return app.exec();
}
