#pragma once

#include <QIcon>
#include <QStyle>

class QWidget;

// The style's standard icon, read once per style and layout direction: every form that asks the
// style itself decodes the icon's images anew. Disabled, it is drawn faded: the style's greyed
// form of an icon that is grey already (the trash can) looks the same as the enabled one.
QIcon standardIcon(const QStyle *style, QStyle::StandardPixmap which, const QWidget *widget = nullptr);

// The glyphs of the cell buttons that show a question's library document and its picture: the
// style's own page for the document, a small drawn picture (a frame with a hill and a sun) for the
// picture, which the styles do not have. Disabled buttons get their greyed forms from QIcon.
QIcon documentIcon(const QStyle *style);
QIcon pictureIcon();
