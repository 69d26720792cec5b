#pragma once

#include <QByteArray>
#include <QString>

namespace fb {

// Every text crosses the connection as WIN1251. A character the code page cannot hold is
// refused with a ClientError naming it; nothing is ever replaced silently.
QByteArray toWin1251(const QString &text);
QString fromWin1251(const QByteArray &bytes);
QString fromWin1251(const char *data, int size);
// True when every character of text has a WIN1251 byte.
bool fitsWin1251(const QString &text, QChar *offending = nullptr);

} // namespace fb
