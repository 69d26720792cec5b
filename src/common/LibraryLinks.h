#pragma once

#include <QByteArray>
#include <QString>

class QWidget;

// A library link is a path relative to LibraryDir, optionally followed by "#" and an anchor name.
// Every library file the programs show is reached through these helpers, and none of them reaches
// a file outside the library folder: ".." parts, absolute paths and symbolic links that lead out
// of it are refused like a missing file.

// The text shown when a library link does not lead to a file of the library.
QString LibraryFileNotFoundText();

struct LibraryLink {
    QString file;   // full name of the file: LibraryDir + the link's path, normalised
    QString anchor; // from the first "#" on, "#" included; empty without one
    QString fullName() const { return file + anchor; }
};

// Splits a link and resolves its path against LibraryDir. False (and *out left empty) when the
// library folder is not set, the path is empty, names no existing file, or lies outside the folder.
bool ResolveLibraryLink(const QString &link, LibraryLink *out);

// True when path (absolute, without an anchor) is an existing file inside the library folder,
// also after following symbolic links.
bool IsLibraryFile(const QString &path);

// Shows a library link in the library viewer fmViewLib, creating it as a window of the opener
// when there is none. With positionIfShown, a viewer that already shows the link's file only
// moves to the anchor; otherwise the file is loaded again. A link that does not resolve shows
// "Файл библиотеки не найден" and changes nothing.
void OpenLibraryLink(const QString &link, QWidget *opener, bool positionIfShown);

// The picture cache: TempDir + "Pict"; empty when the program has no private temporary folder.
QString PictureCacheDir();

// True when pictFile is an extension a cached picture may carry: a dot and 1 to 8 letters or digits.
bool IsPictureExtension(const QString &pictFile);

// Shows a question's picture in the picture viewer fmViewPict. The bytes are kept in the cache
// as SysQuestCode + PictFile, written when the file is missing or holds other bytes. An empty
// PictFile, or one that is not an extension, writes nothing and shows nothing. A picture that
// cannot be written or read raises an error for the application's error report.
void ShowQuestPicture(int sysQuestCode, const QString &pictFile, const QByteArray &pictBody, QWidget *opener);
