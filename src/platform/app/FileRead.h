#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

namespace app {

// Reading a file that comes from outside the program (its INI, the per-user settings, the
// account file, an import text, an update package): only a regular file within a size bound is
// read. A pipe, a device, a folder or a socket is refused before it is opened, so nothing hangs
// on a FIFO or reads /dev/zero without end; a file larger than the bound is refused unread.

// What the checks saw of the opened file, for a reader with rules of its own.
struct FileFacts {
    unsigned uid = 0;
    unsigned long links = 0;
    unsigned mode = 0; // permission bits
    qint64 size = 0;
};

struct FileReadRules {
    qint64 maxBytes = 0;
    bool followLinks = true;
    // A further check of the opened file; a non-empty result refuses it with that reason.
    std::function<QString(const FileFacts &)> check;
};

enum class FileRead {
    Read,    // bytes hold the file
    Missing, // there is no such file (or no such folder)
    Refused, // reason says why, in Russian, without the file's name
};

FileRead readRegularFile(const QString &path, const FileReadRules &rules, QByteArray *bytes, QString *reason);
// The same checks without reading, for a file another component opens (a package the engine
// attaches).
FileRead checkRegularFile(const QString &path, const FileReadRules &rules, QString *reason);

// "Файл <path> не прочитан: <reason>." for a message box.
QString refusedFileText(const QString &path, const QString &reason);

// The bounds of the programs' own files: settings and INI text; an import text; a question's
// picture.
constexpr qint64 SettingsFileBound = 8 * 1024 * 1024;
constexpr qint64 ImportFileBound = 64 * 1024 * 1024;
constexpr qint64 PictureFileBound = 32 * 1024 * 1024;

} // namespace app
