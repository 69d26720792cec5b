#pragma once

#include <QDialog>
#include <QPointer>

class QLabel;
class QProgressBar;

// The progress window of the long jobs: a fixed line, the text of the current step and the
// job's position from 0 to 100. A job creates it, tells it each step, shows it without making it
// modal, and frees it when it ends.
class TfmViewMessage : public QDialog {
    Q_OBJECT
public:
    explicit TfmViewMessage(QWidget *owner = nullptr);

    // The step's text and the job's position (0 to 100).
    void showStep(const QString &text, int position);

    QLabel *Label1 = nullptr;
    QLabel *lbMess = nullptr;
    QProgressBar *pb = nullptr;
};

// The progress window while one exists; empty between jobs.
extern QPointer<TfmViewMessage> fmViewMessage;
