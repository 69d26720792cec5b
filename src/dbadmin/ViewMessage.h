#pragma once

#include <QDialog>
#include <QPointer>

class QLabel;
class QProgressBar;

// The progress window of the long jobs: a fixed line, the text of the current step and the
// job's position from 0 to 100. It has no code of its own: a job creates it, sets lbMess and pb,
// shows it without making it modal, and frees it when it ends.
class TfmViewMessage : public QDialog {
    Q_OBJECT
public:
    explicit TfmViewMessage(QWidget *owner = nullptr);

    QLabel *Label1 = nullptr;
    QLabel *lbMess = nullptr;
    QProgressBar *pb = nullptr;
};

// The progress window while one exists; empty between jobs.
extern QPointer<TfmViewMessage> fmViewMessage;
