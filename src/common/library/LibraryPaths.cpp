#include "common/library/LibraryPaths.h"

#include "common/frame/SharedState.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace {

// The library folder, absolute, cleaned, without a trailing "/"; empty when it is not set.
QString libraryRoot()
{
    if (moduleState.LibraryDir.isEmpty())
        return QString();
    return QDir::cleanPath(QFileInfo(moduleState.LibraryDir).absoluteFilePath());
}

bool isUnder(const QString &path, const QString &root)
{
    if (root.isEmpty())
        return false;
    const QString prefix = root.endsWith(QLatin1Char('/')) ? root : root + QLatin1Char('/');
    return path.startsWith(prefix) && path.size() > prefix.size();
}

} // namespace

QString libraryFileNotFoundText()
{
    return QStringLiteral("Файл библиотеки не найден");
}

bool isLibraryFile(const QString &path)
{
    const QString root = libraryRoot();
    if (root.isEmpty())
        return false;
    const QFileInfo info(path);
    if (!info.isAbsolute() || !info.isFile())
        return false;
    // Both sides with their symbolic links followed: a link inside that points out stays out.
    const QString canonicalRoot = QFileInfo(root).canonicalFilePath();
    return isUnder(info.canonicalFilePath(), canonicalRoot);
}

bool resolveLibraryLink(const QString &link, LibraryLink *out)
{
    *out = LibraryLink();
    const QString root = libraryRoot();
    if (root.isEmpty())
        return false;
    const int hash = link.indexOf(QLatin1Char('#'));
    const QString path = hash < 0 ? link : link.left(hash);
    if (path.isEmpty())
        return false;
    const QString file = QDir::cleanPath(root + QLatin1Char('/') + path);
    if (!isUnder(file, root) || !isLibraryFile(file))
        return false;
    out->file = file;
    out->anchor = hash < 0 ? QString() : link.mid(hash);
    return true;
}

QString folderPart(const QString &path)
{
    const int cut = qMax(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    return cut >= 0 ? path.left(cut + 1) : QString();
}

QString outsideLibraryText()
{
    return QStringLiteral("Файл библиотеки должен находиться в каталоге\n") + moduleState.LibraryDir
           + QStringLiteral("\n") + QStringLiteral("или его подкаталогах.") + QStringLiteral("\n")
           + QStringLiteral("(настроить путь можно из главного меню программы: \"Настройки --> Библиотека\"");
}

QString libraryRelativePath(const QString &chosen)
{
    const QString &dir = moduleState.LibraryDir;
    // The folder is compared without regard to letter case, and cut as long as it is spelled;
    // the rest keeps the letters the user chose.
    if (dir.isEmpty() || !chosen.startsWith(dir, Qt::CaseInsensitive))
        return QString();
    const QString relative = chosen.mid(dir.size());
    // A path that climbs back out of the folder is not inside it, whatever its beginning says.
    if (relative.isEmpty() || QDir::isAbsolutePath(relative))
        return QString();
    const QStringList parts = relative.split(QRegularExpression(QStringLiteral("[/\\\\]")));
    if (parts.contains(QStringLiteral("..")))
        return QString();
    return relative;
}
