// Loaded into a program started by a test (QT_QPA_GENERIC_PLUGINS=veltdialogdriver with
// QT_PLUGIN_PATH pointing at the test plugin folder): answers its message boxes like the
// in-process driver, appends one JSON line per window to the file named by VELT_DIALOG_LOG, and,
// when VELT_DIALOG_CLOSE_MAIN=1, closes the main window once it has been shown, so the program
// ends as a user would end it. With VELT_DIALOG_CLOSE_MAIN_WHEN=<file> it waits for that file to
// appear first, so a test decides when the program ends.
#include "DialogDriver.h"

#include <QApplication>
#include <QFile>
#include <QGenericPlugin>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMainWindow>
#include <QTimer>

namespace {

void logLine(const QJsonObject &o)
{
    const QString path = qEnvironmentVariable("VELT_DIALOG_LOG");
    if (path.isEmpty())
        return;
    QFile f(path);
    if (f.open(QIODevice::Append))
        f.write(QJsonDocument(o).toJson(QJsonDocument::Compact) + '\n');
}

class DriverHost : public QObject {
public:
    DriverHost()
    {
        m_driver.onSeen = [](const testsupport::SeenDialog &d) {
            QJsonObject o;
            o.insert(QStringLiteral("class"), d.className);
            o.insert(QStringLiteral("caption"), d.caption);
            o.insert(QStringLiteral("text"), d.text);
            o.insert(QStringLiteral("icon"), int(d.icon));
            o.insert(QStringLiteral("buttons"), QJsonArray::fromStringList(d.buttons));
            o.insert(QStringLiteral("action"), d.action);
            logLine(o);
        };
        m_closeWhen = qEnvironmentVariable("VELT_DIALOG_CLOSE_MAIN_WHEN");
        if (qEnvironmentVariable("VELT_DIALOG_CLOSE_MAIN") == QLatin1String("1") || !m_closeWhen.isEmpty()) {
            m_closer.setInterval(50);
            QObject::connect(&m_closer, &QTimer::timeout, this, [this] { closeMain(); });
            m_closer.start();
        }
    }

private:
    void closeMain()
    {
        if (QApplication::activeModalWidget())
            return;
        if (!m_closeWhen.isEmpty() && !QFile::exists(m_closeWhen))
            return;
        const auto windows = QApplication::topLevelWidgets();
        for (QWidget *w : windows) {
            auto *main = qobject_cast<QMainWindow *>(w);
            if (!main || !main->isVisible())
                continue;
            // Let the start-up finish its pending work before the user "closes" the window.
            if (++m_ticks < 4)
                return;
            QJsonObject o;
            o.insert(QStringLiteral("mainWindow"), main->windowTitle());
            o.insert(QStringLiteral("minimumWidth"), main->minimumWidth());
            o.insert(QStringLiteral("minimumHeight"), main->minimumHeight());
            o.insert(QStringLiteral("objectName"), main->objectName());
            logLine(o);
            m_closer.stop();
            main->close();
            return;
        }
    }

    testsupport::DialogDriver m_driver;
    QTimer m_closer;
    QString m_closeWhen;
    int m_ticks = 0;
};

} // namespace

class DialogDriverPlugin : public QGenericPlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QGenericPluginFactoryInterface_iid FILE "DialogDriverPlugin.json")
public:
    QObject *create(const QString &, const QString &) override { return new DriverHost; }
};

#include "DialogDriverPlugin.moc"
