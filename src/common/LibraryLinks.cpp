#include "common/LibraryLinks.h"

#include "app/FileReplace.h"
#include "app/MessageBox.h"
#include "common/LibraryView.h"
#include "common/SharedState.h"
#include "common/ViewLib.h"
#include "common/ViewPict.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QRegularExpression>

#include <stdexcept>

namespace {

// The library folder, absolute, cleaned, without a trailing "/"; empty when it is not set.
QString libraryRoot()
{
    if (LibraryDir.isEmpty())
        return QString();
    return QDir::cleanPath(QFileInfo(LibraryDir).absoluteFilePath());
}

bool isUnder(const QString &path, const QString &root)
{
    if (root.isEmpty())
        return false;
    const QString prefix = root.endsWith(QLatin1Char('/')) ? root : root + QLatin1Char('/');
    return path.startsWith(prefix) && path.size() > prefix.size();
}

// A link under the cache's name never counts as the picture: it is replaced, not read.
bool holdsBytes(const QString &path, const QByteArray &bytes)
{
    if (QFileInfo(path).isSymLink())
        return false;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    if (f.size() != bytes.size())
        return false;
    return f.readAll() == bytes;
}

[[noreturn]] void fail(const QString &message)
{
    throw std::runtime_error(message.toStdString());
}

} // namespace

QString LibraryFileNotFoundText()
{
    return QStringLiteral("Файл библиотеки не найден");
}

bool IsLibraryFile(const QString &path)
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

bool ResolveLibraryLink(const QString &link, LibraryLink *out)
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
    if (!isUnder(file, root) || !IsLibraryFile(file))
        return false;
    out->file = file;
    out->anchor = hash < 0 ? QString() : link.mid(hash);
    return true;
}

void OpenLibraryLink(const QString &link, QWidget *opener, bool positionIfShown)
{
    LibraryLink target;
    if (!ResolveLibraryLink(link, &target)) {
        app::messageBox(LibraryFileNotFoundText(), QStringLiteral("Ошибка"), QMessageBox::Critical, QMessageBox::Ok,
                        opener);
        return;
    }
    if (!fmViewLib)
        fmViewLib = new TfmViewLib(opener ? opener->window() : nullptr);
    TfmViewLib *viewer = fmViewLib;
    viewer->ShowViewer();
    if (positionIfShown
        && viewer->HtmlViewer->currentFile().toLower() == target.file.toLower()) {
        viewer->HtmlViewer->positionTo(target.anchor);
        return;
    }
    viewer->HtmlViewer->loadFile(target.fullName());
}

QString PictureCacheDir()
{
    if (TempDir.isEmpty())
        return QString();
    return QDir::cleanPath(TempDir + QStringLiteral("Pict"));
}

bool IsPictureExtension(const QString &pictFile)
{
    // \z, not $: "$" would also accept a final line break.
    static const QRegularExpression extension(QStringLiteral("\\A\\.[A-Za-z0-9]{1,8}\\z"));
    return extension.match(pictFile).hasMatch();
}

void ShowQuestPicture(int sysQuestCode, const QString &pictFile, const QByteArray &pictBody, QWidget *opener)
{
    // The name is built from an integer and a checked extension only: nothing in the row can
    // make it point elsewhere.
    if (pictFile.isEmpty() || !IsPictureExtension(pictFile))
        return;
    const QString dir = PictureCacheDir();
    if (dir.isEmpty())
        fail(QStringLiteral("Нет временной папки для рисунков."));
    if (!QFileInfo(dir).isDir()
        && !QDir().mkdir(dir, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner))
        fail(QStringLiteral("Не удалось создать папку ") + QDir::toNativeSeparators(dir));
    const QString file = dir + QLatin1Char('/') + QString::number(sysQuestCode) + pictFile;

    // Another level of the same question, or a changed picture, has other bytes under this name.
    QString error;
    if (!holdsBytes(file, pictBody) && !app::replaceFile(file, pictBody, app::LinkMode::ReplaceLink, &error, 0600))
        fail(QStringLiteral("Не удалось записать рисунок в файл ") + QDir::toNativeSeparators(file) + QStringLiteral(": ")
             + error);

    const QImage image(file);
    if (image.isNull())
        fail(QStringLiteral("Не удалось показать рисунок из файла ") + QDir::toNativeSeparators(file));

    if (!fmViewPict)
        fmViewPict = new TfmViewPict(opener ? opener->window() : nullptr);
    fmViewPict->ShowImage(file, image);
}
