#include "common/library/LibraryLinks.h"

#include "app/FileReplace.h"
#include "app/MessageBox.h"
#include "common/frame/SharedState.h"
#include "common/library/LibraryView.h"
#include "common/library/ViewLib.h"
#include "common/library/ViewPict.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QRegularExpression>

#include <stdexcept>

namespace {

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

void OpenLibraryLink(const QString &link, QWidget *opener, bool positionIfShown)
{
    LibraryLink target;
    if (!resolveLibraryLink(link, &target)) {
        app::messageBox(libraryFileNotFoundText(), QStringLiteral("Ошибка"), QMessageBox::Critical, QMessageBox::Ok,
                        opener);
        return;
    }
    if (!fmViewLib)
        fmViewLib = new TfmViewLib(opener ? opener->window() : nullptr);
    TfmViewLib *viewer = fmViewLib;
    viewer->showViewer();
    if (positionIfShown && viewer->HtmlViewer->currentFile().toLower() == target.file.toLower()) {
        viewer->HtmlViewer->positionTo(target.anchor);
        return;
    }
    viewer->HtmlViewer->loadFile(target.fullName());
}

QString pictureCacheDir()
{
    if (moduleState.TempDir.isEmpty())
        return QString();
    return QDir::cleanPath(moduleState.TempDir + QStringLiteral("Pict"));
}

bool isPictureExtension(const QString &pictFile)
{
    // \z, not $: "$" would also accept a final line break.
    static const QRegularExpression extension(QStringLiteral("\\A\\.[A-Za-z0-9]{1,8}\\z"));
    return extension.match(pictFile).hasMatch();
}

void ShowQuestPicture(int sysQuestCode, const QString &pictFile, const QByteArray &pictBody, QWidget *opener)
{
    // The name is built from an integer and a checked extension only: nothing in the row can
    // make it point elsewhere.
    if (pictFile.isEmpty() || !isPictureExtension(pictFile))
        return;
    const QString dir = pictureCacheDir();
    if (dir.isEmpty())
        fail(QStringLiteral("Нет временной папки для рисунков."));
    if (!QFileInfo(dir).isDir()
        && !QDir().mkdir(dir, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner))
        fail(QStringLiteral("Не удалось создать папку ") + QDir::toNativeSeparators(dir));
    const QString file = dir + QLatin1Char('/') + QString::number(sysQuestCode) + pictFile;

    // Another level of the same question, or a changed picture, has other bytes under this name.
    QString error;
    if (!holdsBytes(file, pictBody) && !app::replaceFile(file, pictBody, app::LinkMode::ReplaceLink, &error, 0600))
        fail(QStringLiteral("Не удалось записать рисунок в файл ") + QDir::toNativeSeparators(file)
             + QStringLiteral(": ") + error);

    const QImage image(file);
    if (image.isNull())
        fail(QStringLiteral("Не удалось показать рисунок из файла ") + QDir::toNativeSeparators(file));

    if (!fmViewPict)
        fmViewPict = new TfmViewPict(opener ? opener->window() : nullptr);
    fmViewPict->showImage(file, image);
}
