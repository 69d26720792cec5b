#pragma once

#include <QElapsedTimer>
#include <QList>
#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <functional>

class QWidget;

namespace testsupport {

// What one modal window showed and what the driver did with it.
struct SeenDialog {
    QString className; // "QMessageBox" or the dialog's class
    QString objectName;
    QString caption;
    QString text; // message boxes only
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons standardButtons;
    QStringList buttons;     // names of the standard buttons in enum order: "Ok", "Yes", "No", ...
    QStringList buttonTexts; // their texts as shown, mnemonic marks removed: "Да", "Нет", ...
    QString action;          // the button pressed ("Yes"), "handled" or "closed"
};

// Answers message boxes and other modal windows while they run their own modal loop, once they
// are active, and records what each of them showed. Answers are used in the order they were queued; with none queued a
// message box is answered with its escape button (OK when it has only OK) and any other modal
// window is closed, so an unexpected window never hangs a test. Check seen() afterwards.
class DialogDriver : public QObject {
    Q_OBJECT
public:
    explicit DialogDriver(QObject *parent = nullptr);
    ~DialogDriver() override;

    // The next message box gets this button pressed.
    void pressNext(QMessageBox::StandardButton button);
    // The next modal window (a message box too) is handed to this action, which answers it.
    void handleNext(std::function<void(QWidget *)> action);

    const QList<SeenDialog> &seen() const { return m_seen; }
    int count() const { return m_seen.size(); }
    SeenDialog last() const { return m_seen.isEmpty() ? SeenDialog() : m_seen.last(); }
    void clear() { m_seen.clear(); }
    // Answers still queued, not yet used.
    int pending() const { return m_answers.size(); }

    // Runs the event loop until count() reaches n; false after timeoutMs.
    bool waitFor(int n, int timeoutMs = 5000);

    // Called for every window the driver has answered (the plugin logs it).
    std::function<void(const SeenDialog &)> onSeen;

    static SeenDialog describe(QWidget *w);
    static QString buttonName(QMessageBox::StandardButton b);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void poll();
    void answer(QWidget *w);

    struct Answer {
        QMessageBox::StandardButton button = QMessageBox::NoButton;
        std::function<void(QWidget *)> action;
    };
    QList<Answer> m_answers;
    QList<SeenDialog> m_seen;
    QTimer m_timer;
    bool m_busy = false;
    QPointer<QWidget> m_waiting; // visible but not yet active
    QElapsedTimer m_waitingSince;
};

} // namespace testsupport
