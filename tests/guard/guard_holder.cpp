// Holds the module ids given on the command line, as a running module would, until its standard
// input ends or reads "quit"; then it lets them go and ends normally. Prints "ready" once it holds
// them all.
#include "common/frame/unique_utils.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <cstdio>
#include <memory>
#include <unistd.h>
#include <vector>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    std::vector<std::unique_ptr<TUniqueInstance>> held;
    for (const QString &id : app.arguments().mid(1)) {
        auto guard = std::make_unique<TUniqueInstance>(id);
        if (!guard->StartServer()) {
            std::fprintf(stdout, "busy %s\n", qPrintable(id));
            std::fflush(stdout);
            return 2;
        }
        held.push_back(std::move(guard));
    }
    std::fprintf(stdout, "ready\n");
    std::fflush(stdout);

    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&] {
        char buf[256];
        const ssize_t n = ::read(STDIN_FILENO, buf, sizeof buf);
        if (n <= 0 || QByteArray(buf, int(n)).contains("quit"))
            app.quit();
    });
    app.exec();
    for (auto &g : held)
        g->StopServer();
    return 0;
}
