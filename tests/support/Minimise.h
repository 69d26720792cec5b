#pragma once
// What a window manager sends a window it minimises and gives back: a window-state change (the
// title bar's button, an iconify request), or a spontaneous hide and show (the window unmapped
// and mapped again).
#include <QCoreApplication>
#include <QEvent>
#include <QHideEvent>
#include <QList>
#include <QPointer>
#include <QShowEvent>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <QtTest/qtestspontaneevent.h>

#include <functional>

namespace testsupport {

enum class Minimising { WindowState, SpontaneousHide };

inline void minimise(QWidget *w, Minimising how)
{
    if (how == Minimising::WindowState) {
        w->setWindowState(w->windowState() | Qt::WindowMinimized);
        return;
    }
    QHideEvent hide;
    QSpontaneKeyEvent::setSpontaneous(&hide);
    QCoreApplication::sendEvent(w, &hide);
}

inline void restore(QWidget *w, Minimising how)
{
    if (how == Minimising::WindowState) {
        w->setWindowState(w->windowState() & ~Qt::WindowMinimized);
        return;
    }
    QShowEvent show;
    QSpontaneKeyEvent::setSpontaneous(&show);
    QCoreApplication::sendEvent(w, &show);
}

// Runs the steps one by one from the event loop of the window's modal loop, each after the loop
// has handled what the one before did; the rest are dropped when the window goes or a check fails.
inline void runSteps(QWidget *w, QList<std::function<void()>> steps)
{
    if (steps.isEmpty())
        return;
    QPointer<QWidget> guard(w);
    QTimer::singleShot(0, w, [guard, steps]() mutable {
        if (!guard || QTest::currentTestFailed())
            return;
        const std::function<void()> step = steps.takeFirst();
        step();
        if (guard)
            runSteps(guard, steps);
    });
}

} // namespace testsupport

Q_DECLARE_METATYPE(testsupport::Minimising)
