/*
 * Answers modal windows from a timer, which keeps ticking inside the nested event loop that blocks
 * the test. Each tick poll() looks for the active modal window, marks it as handled and passes it
 * to answer(), which takes the next queued answer, records the window and then acts on it. The
 * event filter removes the mark when the window hides. Answers must therefore be queued before the
 * call that opens the window, while waitFor() serves windows that open later.
 */
#include "DialogDriver.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDeadlineTimer>
#include <QMetaEnum>
#include <QWidget>

namespace testsupport {

namespace {

const char *const HandledProperty = "_veltDialogDriverHandled";
constexpr qint64 InactiveAnswerMs = 2000;

QMetaEnum standardButtonEnum()
{
    const QMetaObject &mo = QMessageBox::staticMetaObject;
    // The enum can be registered under its flags name or its plain name, so both are tried.
    int i = mo.indexOfEnumerator("StandardButtons");
    if (i < 0)
        i = mo.indexOfEnumerator("StandardButton");
    return mo.enumerator(i);
}

} // namespace

DialogDriver::DialogDriver(QObject *parent) : QObject(parent)
{
    m_timer.setInterval(10);
    connect(&m_timer, &QTimer::timeout, this, &DialogDriver::poll);
    m_timer.start();
}

DialogDriver::~DialogDriver() = default;

void DialogDriver::pressNext(QMessageBox::StandardButton button)
{
    Answer a;
    a.button = button;
    m_answers.append(a);
}

void DialogDriver::handleNext(std::function<void(QWidget *)> action)
{
    Answer a;
    a.action = std::move(action);
    m_answers.append(a);
}

// n is a total since the last clear(), not a number of further windows: with three already seen,
// waitFor(3) returns at once.
bool DialogDriver::waitFor(int n, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    while (count() < n) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        // processEvents() alone leaves deleteLater() requests from this loop level pending, so
        // they are delivered here.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return true;
}

QString DialogDriver::buttonName(QMessageBox::StandardButton b)
{
    const QMetaEnum e = standardButtonEnum();
    const char *key = e.valueToKey(int(b));
    return key ? QString::fromLatin1(key) : QString::number(int(b));
}

SeenDialog DialogDriver::describe(QWidget *w)
{
    SeenDialog d;
    d.className = QString::fromLatin1(w->metaObject()->className());
    d.objectName = w->objectName();
    d.caption = w->windowTitle();
    if (auto *box = qobject_cast<QMessageBox *>(w)) {
        d.text = box->text();
        d.icon = box->icon();
        d.standardButtons = box->standardButtons();
        const QMetaEnum e = standardButtonEnum();
        // Bits already named, so that a second name of the same value, such as YesAll after
        // YesToAll, is not listed again.
        int listed = 0;
        for (int i = 0; i < e.keyCount(); ++i) {
            const int v = e.value(i);
            const QByteArray key(e.key(i));
            // FirstButton and LastButton are other names of Ok and RestoreDefaults.
            if (key == "FirstButton" || key == "LastButton" || (listed & v))
                continue;
            // Only single-bit values pass, which drops NoButton and the masks: for Yes, 16384 &
            // 16383 is 0.
            if (v != 0 && (int(d.standardButtons) & v) == v && (v & (v - 1)) == 0) {
                d.buttons << QString::fromLatin1(key);
                if (QAbstractButton *b = box->button(QMessageBox::StandardButton(v)))
                    d.buttonTexts << QString(b->text()).remove(QLatin1Char('&'));
                listed |= v;
            }
        }
    }
    return d;
}

void DialogDriver::poll()
{
    // An answer may run an event loop of its own. A window opened from within it is left alone
    // until that answer returns.
    if (m_busy)
        return;
    QWidget *w = QApplication::activeModalWidget();
    if (!w || !w->isVisible() || w->property(HandledProperty).toBool())
        return;
    // A user answers a window once it is active and its focus widget takes the keys; before
    // that, text put into an edit does not count as typed (a file dialog keeps its preselected
    // file beside it). A window that never becomes active is answered after a while anyway.
    if (!w->isActiveWindow()) {
        // The clock starts anew for each inactive window. m_waiting is a QPointer, so a destroyed
        // window cannot be confused with a new one at the same address.
        if (m_waiting != w) {
            m_waiting = w;
            m_waitingSince.start();
        }
        if (m_waitingSince.elapsed() < InactiveAnswerMs)
            return;
    }
    m_waiting = nullptr;
    m_busy = true;
    // Set before answering, because the answer may hide or delete the window; set afterwards, the
    // mark would outlive the hide and a reused window would be skipped.
    w->setProperty(HandledProperty, true);
    // A window kept for reuse is answered again when it is shown again.
    w->installEventFilter(this);
    answer(w);
    m_busy = false;
}

bool DialogDriver::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Hide) {
        // An invalid QVariant removes the dynamic property altogether.
        watched->setProperty(HandledProperty, QVariant());
        watched->removeEventFilter(this);
    }
    return QObject::eventFilter(watched, event);
}

// Each window uses up one queued answer whatever its kind, so a button queued for a message box is
// spent if another dialog comes first, and that dialog is just closed.
void DialogDriver::answer(QWidget *w)
{
    SeenDialog d = describe(w);
    Answer a;
    if (!m_answers.isEmpty())
        a = m_answers.takeFirst();
    QPointer<QWidget> guard(w);
    auto *box = qobject_cast<QMessageBox *>(w);
    if (a.action) {
        d.action = QStringLiteral("handled");
        // Recorded before the action runs, so count() already includes this window when the code
        // after its modal loop continues.
        m_seen.append(d);
        if (onSeen)
            onSeen(d);
        a.action(w);
        return;
    }
    if (box) {
        QAbstractButton *b = nullptr;
        if (a.button != QMessageBox::NoButton) {
            b = box->button(a.button);
            // A button the box lacks is recorded as, say, "missing:Yes"; the box is then still
            // answered by the fallback below, and the record keeps that text.
            d.action = b ? buttonName(a.button) : QStringLiteral("missing:") + buttonName(a.button);
        }
        if (!b) {
            b = box->escapeButton();
            if (!b && box->buttons().size() == 1)
                b = box->buttons().first();
            if (d.action.isEmpty())
                d.action = b ? buttonName(box->standardButton(b)) : QStringLiteral("closed");
        }
        m_seen.append(d);
        if (onSeen)
            onSeen(d);
        if (b)
            b->click();
        else
            box->close();
        return;
    }
    d.action = QStringLiteral("closed");
    m_seen.append(d);
    if (onSeen)
        onSeen(d);
    // The onSeen callback may have destroyed the window.
    if (guard)
        w->close();
}

} // namespace testsupport
