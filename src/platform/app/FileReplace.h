#pragma once

#include <QByteArray>
#include <QString>

namespace app {

// How replaceFile treats a name that is a symbolic link.
enum class LinkMode {
    FollowLink,  // the file the link points to is replaced and the link stays (settings files)
    ReplaceLink, // the link itself is replaced by the new file; its target is never written
};

// Replaces the file with bytes: a new file beside it is written without buffering, synced and
// renamed over the name only when every byte has reached the disk, so a full disk or any other
// failure leaves the old file as it was and no temporary file behind. An existing file's mode is
// kept; a new file gets newFileMode, narrowed by the umask. A name that is a folder, a device or
// any other non-file is left alone. False with the system's reason in *error.
bool replaceFile(const QString &path, const QByteArray &bytes, LinkMode linkMode, QString *error = nullptr,
                 int newFileMode = 0666);

// For tests where no small file system can be filled: while errorCode is not 0, every write
// of replaceFile fails with it (ENOSPC stands for a full disk).
void failFileWritesForTest(int errorCode);

} // namespace app
