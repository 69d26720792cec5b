#pragma once

#include <QIcon>
#include <QStyle>

class QWidget;

// The style's standard icon, read once per style and layout direction: every form that asks the
// style itself decodes the icon's images anew.
QIcon standardIcon(const QStyle *style, QStyle::StandardPixmap which, const QWidget *widget = nullptr);
