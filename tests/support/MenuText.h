#pragma once

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QStringList>

namespace testsupport {

// "name caption [shortcut]" of every item under a menu, submenus indented by two blanks; hidden
// items carry "(hidden)", separators are "-".
inline void describeMenu(QMenu *menu, const QString &indent, QStringList &out)
{
    for (QAction *a : menu->actions()) {
        if (a->isSeparator()) {
            out << indent + QStringLiteral("-");
            continue;
        }
        QString line = indent + (a->menu() ? a->menu()->objectName() : a->objectName()) + QLatin1Char(' ') + a->text();
        if (!a->shortcut().isEmpty())
            line += QStringLiteral(" [") + a->shortcut().toString() + QLatin1Char(']');
        if (!a->isVisible())
            line += QStringLiteral(" (hidden)");
        out << line;
        if (a->menu())
            describeMenu(a->menu(), indent + QStringLiteral("  "), out);
    }
}

// The whole menu bar that way, each top menu unindented.
inline QStringList describeMenuBar(QMenuBar *bar)
{
    QStringList out;
    for (QAction *top : bar->actions()) {
        out << top->menu()->objectName() + QLatin1Char(' ') + top->text();
        describeMenu(top->menu(), QStringLiteral("  "), out);
    }
    return out;
}

} // namespace testsupport
