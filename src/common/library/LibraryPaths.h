#pragma once

#include <QString>

// A library link is a path relative to LibraryDir, optionally followed by "#" and an anchor name.
// Every library file the programs show is reached through these helpers, and none of them reaches
// a file outside the library folder: ".." parts, absolute paths and symbolic links that lead out
// of it are refused like a missing file.

// The text shown when a library link does not lead to a file of the library.
QString libraryFileNotFoundText();

struct LibraryLink {
    QString file;   // full name of the file: LibraryDir + the link's path, normalised
    QString anchor; // from the first "#" on, "#" included; empty without one
    QString fullName() const { return file + anchor; }
};

// Splits a link and resolves its path against LibraryDir. False (and *out left empty) when the
// library folder is not set, the path is empty, names no existing file, or lies outside the folder.
bool resolveLibraryLink(const QString &link, LibraryLink *out);

// True when path (absolute, without an anchor) is an existing file inside the library folder,
// also after following symbolic links.
bool isLibraryFile(const QString &path);

// What a chosen file outside the library folder is told.
QString outsideLibraryText();

// A chosen full path as a link: its part after the library folder (compared without regard to
// letter case); empty when it does not lie inside the folder.
QString libraryRelativePath(const QString &chosen);

// The folder part of a path, up to and with its last "/" or "\\"; empty without one.
QString folderPart(const QString &path);
