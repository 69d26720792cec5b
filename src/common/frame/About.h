#pragma once

#include <QDialog>
#include <QPointer>

class QLabel;
class QFrame;

// The about box: the suite's name, the module's name and the program's version.
class TfmAbout : public QDialog {
    Q_OBJECT
public:
    // moduleName: the program's own module, such as "Модуль управления контентом".
    explicit TfmAbout(const QString &moduleName, QWidget *parent = nullptr);

    QLabel *Label1 = nullptr;
    QLabel *Label2 = nullptr;
    QLabel *Label3 = nullptr;
    QLabel *lbVer = nullptr;
    QFrame *Bevel1 = nullptr;

private:
    void FormCreate();
};

// The about box while it is open.
extern QPointer<TfmAbout> fmAbout;
