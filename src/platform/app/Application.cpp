#include "app/Application.h"

#include "app/DeferredIcons.h"
#include "app/MessageBox.h"
#include "data/Abort.h"
#include "data/NumberText.h"
#include "fb/Errors.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QHash>
#include <QLibraryInfo>
#include <QLocale>
#include <QStyle>
#include <QTranslator>

#include <iterator>

#include <cerrno>
#include <clocale>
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

// Texts of Qt's file dialogs that its Russian translation leaves out.
class MissingQtTexts : public QTranslator {
public:
    using QTranslator::QTranslator;
    bool isEmpty() const override { return false; }
    QString translate(const char *context, const char *sourceText, const char *, int) const override
    {
        if (qstrcmp(context, "QAbstractFileIconProvider") != 0 && qstrcmp(context, "QFileIconProvider") != 0)
            return QString();
        static const QHash<QByteArray, QString> texts = {
            {"Drive", QStringLiteral("Диск")},  {"Folder", QStringLiteral("Папка")},
            {"File", QStringLiteral("Файл")},   {"Shortcut", QStringLiteral("Ярлык")},
            {"Alias", QStringLiteral("Ярлык")}, {"File Folder", QStringLiteral("Папка")},
        };
        return texts.value(QByteArray(sourceText));
    }
};

// Qt takes the system locale (the one its file dialogs write sizes and dates in) from LC_ALL,
// LC_* and LANG while the application object is made, and keeps it. These hold the Russian
// locale for that moment; Qt carries its own locale data, so it need not be installed.
const char *const LocaleVariables[] = {"LC_ALL", "LC_NUMERIC", "LC_TIME", "LC_MONETARY", "LC_MESSAGES", "LANG"};

struct SavedLocaleEnvironment {
    QByteArray values[std::size(LocaleVariables)];
    bool set[std::size(LocaleVariables)] = {};
};

SavedLocaleEnvironment &savedLocaleEnvironment()
{
    static SavedLocaleEnvironment saved;
    return saved;
}

int &withRussianSystemLocale(int &argc)
{
    SavedLocaleEnvironment &saved = savedLocaleEnvironment();
    for (size_t i = 0; i < std::size(LocaleVariables); ++i) {
        saved.set[i] = qEnvironmentVariableIsSet(LocaleVariables[i]);
        saved.values[i] = qgetenv(LocaleVariables[i]);
    }
    qputenv("LC_ALL", "ru_RU.UTF-8");
    return argc;
}

// The processes a program starts and the C library go on with the user's own settings.
void restoreLocaleEnvironment()
{
    const SavedLocaleEnvironment &saved = savedLocaleEnvironment();
    for (size_t i = 0; i < std::size(LocaleVariables); ++i) {
        if (saved.set[i])
            qputenv(LocaleVariables[i], saved.values[i]);
        else
            qunsetenv(LocaleVariables[i]);
    }
    std::setlocale(LC_ALL, "");
}

} // namespace

void useRussianLocale()
{
    QLocale::setDefault(russianLocale());
}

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
    // Installed last, asked first; for any other text it has none and Qt's catalogue answers.
    QCoreApplication::installTranslator(new MissingQtTexts(application));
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
        showError(QStringLiteral("Неизвестная ошибка"), QStringLiteral("Ошибка"));
    }
}

Application::Application(int &argc, char **argv) : QApplication(withRussianSystemLocale(argc), argv)
{
    (void)QLocale::system(); // read now, under the Russian settings
    restoreLocaleEnvironment();
    useRussianLocale();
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
