#pragma once
// The offscreen platform with a screen of a given size and a window frame around each window,
// as a window manager puts one: set before the application object exists.
#include <QByteArray>
#include <QFile>
#include <QSize>
#include <QTemporaryDir>

#include <memory>

namespace testsupport {

// The size from VELT_TEST_SCREEN ("1366x768") when set, else fallback.
inline QSize screenSizeFromEnvironment(QSize fallback)
{
    const QByteArray text = qgetenv("VELT_TEST_SCREEN");
    const QList<QByteArray> parts = text.split('x');
    bool w = false, h = false;
    const QSize size = parts.size() == 2 ? QSize(parts[0].toInt(&w), parts[1].toInt(&h)) : QSize();
    return w && h && !size.isEmpty() ? size : fallback;
}

inline bool useOffscreenScreen(QSize size)
{
    static std::unique_ptr<QTemporaryDir> dir;
    dir = std::make_unique<QTemporaryDir>();
    if (!dir->isValid())
        return false;
    const QString path = dir->filePath(QStringLiteral("screen.json"));
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    f.write(QStringLiteral("{\"windowFrameMargins\": true, \"screens\": [{\"name\": \"screen\", \"x\": 0, \"y\": 0,"
                           " \"width\": %1, \"height\": %2, \"logicalDpi\": 96, \"logicalBaseDpi\": 96, \"dpr\": 1}]}")
                .arg(size.width())
                .arg(size.height())
                .toUtf8());
    f.close();
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + QFile::encodeName(path));
    return true;
}

} // namespace testsupport
