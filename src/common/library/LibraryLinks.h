#pragma once

#include "common/library/LibraryPaths.h"

#include <QByteArray>
#include <QString>

class QWidget;

// Shows a library link in the library viewer fmViewLib, creating it as a window of the opener
// when there is none. With positionIfShown, a viewer that already shows the link's file only
// moves to the anchor; otherwise the file is loaded again. A link that does not resolve shows
// "Файл библиотеки не найден" and changes nothing.
void OpenLibraryLink(const QString &link, QWidget *opener, bool positionIfShown);

// The picture cache: TempDir + "Pict"; empty when the program has no private temporary folder.
QString pictureCacheDir();

// True when pictFile is an extension a cached picture may carry: a dot and 1 to 8 letters or digits.
bool isPictureExtension(const QString &pictFile);

// Shows a question's picture in the picture viewer fmViewPict. The bytes are kept in the cache
// as SysQuestCode + PictFile, written when the file is missing or holds other bytes. An empty
// PictFile, or one that is not an extension, writes nothing and shows nothing. A picture that
// cannot be written or read raises an error for the application's error report.
void ShowQuestPicture(int sysQuestCode, const QString &pictFile, const QByteArray &pictBody, QWidget *opener);
