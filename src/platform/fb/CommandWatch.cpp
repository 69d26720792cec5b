#include "fb/CommandWatch.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QPointer>

namespace fb {

namespace {

quint64 commands = 0;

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
    filter = new CommandFilter(app);
    app->installEventFilter(filter);
}

quint64 CommandWatch::current()
{
    return commands;
}

} // namespace fb
