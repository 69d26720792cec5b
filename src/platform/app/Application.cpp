#include "app/Application.h"

#include "app/DeferredIcons.h"
#include "app/MessageBox.h"
#include "data/Abort.h"
#include "fb/Errors.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QLibraryInfo>
#include <QStyle>
#include <QTranslator>

#include <cerrno>
#include <exception>
#include <sys/stat.h>

namespace app {

namespace {

QString &titleStore()
{
    static QString t;
    return t;
}

// Makes the missing folders of dir, each private to the user.
bool makePrivateFolders(const QString &dir)
{
    if (QFileInfo(dir).isDir())
        return true;
    const QString parent = QFileInfo(dir).absolutePath();
    if (parent != dir && !makePrivateFolders(parent))
        return false;
    return ::mkdir(QFile::encodeName(dir).constData(), 0700) == 0 || (errno == EEXIST && QFileInfo(dir).isDir());
}

} // namespace

void useFormFont()
{
    QFont f(QStringLiteral("Liberation Sans"));
    f.setStyleHint(QFont::SansSerif);
    f.setPixelSize(11);
    QApplication::setFont(f);
}

bool loadQtTranslation()
{
    QCoreApplication *application = QCoreApplication::instance();
    const QString name = QStringLiteral("qtRussian");
    if (!application || application->findChild<QTranslator *>(name, Qt::FindDirectChildrenOnly))
        return application != nullptr;
    auto *t = new QTranslator(application);
    if (!t->load(QStringLiteral("qtbase_ru"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete t;
        return false;
    }
    t->setObjectName(name);
    QCoreApplication::installTranslator(t);
    return true;
}

QString usePrivateLockFolder()
{
    const QString set = qEnvironmentVariable("FIREBIRD_LOCK");
    if (!set.isEmpty())
        return set;
    const QString dir = privateDataFolder(QStringLiteral("lock"));
    if (dir.isEmpty())
        return QString();
    qputenv("FIREBIRD_LOCK", QFile::encodeName(dir));
    return dir;
}

QString privateDataFolder(const QString &name)
{
    // Only an absolute XDG_DATA_HOME counts; a relative one is to be ignored.
    QString base = qEnvironmentVariable("XDG_DATA_HOME");
    if (base.isEmpty() || !QDir::isAbsolutePath(base))
        base = QDir::homePath() + QStringLiteral("/.local/share");
    const QString dir = QDir::cleanPath(base + QStringLiteral("/velt/") + name);
    return makePrivateFolders(dir) ? dir : QString();
}

void setTitle(const QString &title)
{
    titleStore() = title;
}

QString title()
{
    return titleStore();
}

void showError(const QString &message)
{
    showError(message, QString());
}

void showError(const QString &message, const QString &caption)
{
    messageBox(message, caption.isEmpty() ? title() : caption, QMessageBox::Critical, QMessageBox::Ok);
}

void showError(const std::exception &e)
{
    showError(fb::userMessage(e), fb::userCaption(e));
}

void showCurrentException()
{
    try {
        throw;
    } catch (const std::exception &e) {
        showError(e);
    } catch (...) {
        showError(QStringLiteral("Неизвестная ошибка"));
    }
}

Application::Application(int &argc, char **argv) : QApplication(argc, argv)
{
    setStyle(new DeferredIconStyle(style()->name()));
    useFormFont();
    loadQtTranslation();
    usePrivateLockFolder();
}

bool Application::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const Abort &) {
        // A handler stopped its operation on purpose: nothing to report.
    } catch (...) {
        try {
            showCurrentException();
        } catch (...) {
            // Nothing more can be shown; the event loop goes on.
        }
    }
    return false;
}

} // namespace app
