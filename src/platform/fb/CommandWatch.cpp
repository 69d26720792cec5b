/*
 * Keeps a process-wide count of user commands through an event filter on the application, and
 * remembers in which command a lost connection was last reported.
 */
#include "fb/CommandWatch.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QPointer>

namespace fb {

namespace {

quint64 commands = 0;
quint64 reportedIn = 0; // the command plus one whose connection loss was told; 0: none

class CommandFilter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *e) override
    {
        switch (e->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::KeyPress:
        case QEvent::Shortcut: ++commands; break;
        default: break;
        }
        // The base filter returns false, so the event goes on to its receiver.
        return QObject::eventFilter(watched, e);
    }
};

QPointer<CommandFilter> filter;

} // namespace

void CommandWatch::install()
{
    QCoreApplication *app = QCoreApplication::instance();
    if (filter || !app)
        return;
    // The application owns the filter, and the QPointer turns null when it is destroyed.
    filter = new CommandFilter(app);
    app->installEventFilter(filter);
}

quint64 CommandWatch::current()
{
    return commands;
}

bool CommandWatch::firstConnectionReport()
{
    // In command 7 the mark is 8; the added one keeps it apart from 0 even before the first
    // command.
    if (reportedIn == commands + 1)
        return false;
    reportedIn = commands + 1;
    return true;
}

} // namespace fb
