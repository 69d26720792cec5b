#pragma once

#include <QDialog>
#include <QSize>
#include <QString>
#include <QStringList>

class QFileDialog;
class QHBoxLayout;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QVBoxLayout;

// What the connection dialogs share: the read-only help above, the path line with "..." that
// picks an existing file in the folder the line names, and the test and exit buttons below, the
// dialog fixed in size and centred on the screen. A dialog adds its own widgets beside the path
// (pathRow()) or above it (addAbovePath()) and fills the help in.
class PathDialog : public QDialog {
    Q_OBJECT
public:
    struct Frame {
        QSize size;
        const char *pathName; // objectName of the path line
        QString testHint;     // tooltip of btnTest
        QString suffix;       // what a typed file name gets in the file dialog
        QStringList filters;  // the file dialog's name filters
    };

    PathDialog(const Frame &frame, QWidget *parent);
    ~PathDialog() override;

    QPlainTextEdit *Memo1 = nullptr;
    QPushButton *btnOpen = nullptr;
    QPushButton *btnTest = nullptr;
    QPushButton *btnExit = nullptr;
    QFileDialog *OpenDialog1 = nullptr;

    // Tests what the path line names and stores it when it serves.
    virtual void btnTestClick() = 0;
    void btnOpenClick();
    void btnExitClick();

protected:
    QLineEdit *pathLine() const { return m_path; }
    QHBoxLayout *pathRow() const { return m_pathRow; }
    void addAbovePath(QWidget *widget);

private:
    QLineEdit *m_path = nullptr;
    QHBoxLayout *m_pathRow = nullptr;
    QVBoxLayout *m_layout = nullptr;
};
