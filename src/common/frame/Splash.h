#pragma once

#include <QWidget>

class QLabel;

// The splash form shown for a moment at start-up: a picture with the product title over it.
class TSplashForm : public QWidget {
    Q_OBJECT
public:
    explicit TSplashForm(QWidget *parent = nullptr);

    QLabel *Image1 = nullptr;
    QLabel *Label1 = nullptr;
};
