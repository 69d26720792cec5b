// Loaded into a program that velt-bench-frame starts (QT_QPA_GENERIC_PLUGINS=veltbenchshown,
// QT_PLUGIN_PATH at the bench plugin folder). Once the top-level widget named by
// VELT_BENCH_WINDOW has been exposed and painted, it writes "shown <ns>" to the standard output
// (the steady clock the bench reads too) and closes that window, so the program ends the way a
// user ends it. A message box on the way is reported as "dialog <caption>: <text>" and
// dismissed: the program did not start as measured.
#include <QApplication>
#include <QEvent>
#include <QGenericPlugin>
#include <QMessageBox>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <time.h>
#include <unistd.h>

namespace {

void say(const QByteArray &line)
{
    const QByteArray bytes = line + '\n';
    const char *p = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(STDOUT_FILENO, p, static_cast<size_t>(left));
        if (n <= 0)
            return;
        p += n;
        left -= n;
    }
}

qint64 steadyNanos()
{
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return qint64(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

class ShownWatch : public QObject {
public:
    ShownWatch() : m_target(qEnvironmentVariable("VELT_BENCH_WINDOW"))
    {
        QCoreApplication::instance()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (m_done || event->type() != QEvent::Expose || !watched->isWindowType())
            return false;
        // The expose is painted while it is handled: look once it has been.
        if (!m_pending) {
            m_pending = true;
            QTimer::singleShot(0, this, [this] { look(); });
        }
        return false;
    }

private:
    void look()
    {
        m_pending = false;
        if (m_done)
            return;
        const auto windows = QApplication::topLevelWidgets();
        for (QWidget *w : windows) {
            if (!w->isVisible() || !w->windowHandle() || !w->windowHandle()->isExposed())
                continue;
            if (auto *box = qobject_cast<QMessageBox *>(w)) {
                say("dialog " + box->windowTitle().toUtf8() + ": " + box->text().toUtf8().replace('\n', ' '));
                box->done(0);
                continue;
            }
            if (w->objectName() != m_target)
                continue;
            say("shown " + QByteArray::number(steadyNanos()));
            m_done = true;
            QCoreApplication::instance()->removeEventFilter(this);
            w->close();
            return;
        }
    }

    const QString m_target;
    bool m_pending = false;
    bool m_done = false;
};

} // namespace

class ShownPlugin : public QGenericPlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QGenericPluginFactoryInterface_iid FILE "ShownPlugin.json")
public:
    QObject *create(const QString &, const QString &) override { return new ShownWatch; }
};

#include "ShownPlugin.moc"
