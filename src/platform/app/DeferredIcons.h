#pragma once

#include <QProxyStyle>

namespace app {

// The application's style, unchanged but for when two icons are read: the arrows of the menu
// bar's and the tool bar's extension buttons. Every menu bar asks for its arrow as it is built;
// reading the arrow's image loads every image-format plugin, which the first window would pay
// for although the arrow shows only when the bar overflows. Here it is read from its image the
// first time it is drawn, measured or looked at, and is then the base style's icon itself.
class DeferredIconStyle : public QProxyStyle {
    Q_OBJECT
public:
    // The base style is made from the key of the style the application chose, so a style
    // asked for on the command line or in the environment is kept.
    explicit DeferredIconStyle(const QString &baseKey);

    QIcon standardIcon(StandardPixmap standardIcon, const QStyleOption *option = nullptr,
                       const QWidget *widget = nullptr) const override;
};

} // namespace app
