#pragma once

#include <QDialog>

class QFileDialog;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// The dialog in which the user sets the library's catalogue: a catalogue that exists is shown in
// the library viewer and becomes LibraryKatalog (its folder LibraryDir), stored in the module INI file.
class TfmSetLibraryConnect : public QDialog {
    Q_OBJECT
public:
    explicit TfmSetLibraryConnect(QWidget *parent = nullptr);
    ~TfmSetLibraryConnect() override;

    QPlainTextEdit *Memo1 = nullptr;
    QLineEdit *KatalogString = nullptr;
    QPushButton *btnOpen = nullptr;
    QPushButton *btnTest = nullptr;
    QPushButton *btnExit = nullptr;
    QFileDialog *OpenDialog1 = nullptr;

    virtual void btnTestClick();
    void btnOpenClick();
    void btnExitClick();

private:
    void FormCreate();
};
