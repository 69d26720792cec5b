#pragma once

#include "common/frame/ModuleWindow.h"

#include <QPointer>

class DatabaseJob;
class UpdateAccept;
class QAction;
class QMenu;

// The administration program's main window: the menu of the jobs on whole database files, the
// connection routine of the three bases, and the job components the jobs share. No base is
// connected at start; a job connects the base it reads when it needs it. While a job runs the
// window takes no input and refuses to close.
class TfmMain : public ModuleWindow {
    Q_OBJECT
public:
    explicit TfmMain(QWidget *parent = nullptr);

    QMenu *nFunctionModul = nullptr;
    QMenu *nFullUpdateBTZ = nullptr;
    QAction *nnPrepareUpdateBTZ = nullptr;
    QAction *nnAcceptUpdateBTZ = nullptr;
    QMenu *nPartUpdateBTZ = nullptr;
    QAction *nnPartialCopyBTZTema = nullptr;
    QAction *nnPartialCopyBTZDoc = nullptr;
    QAction *nnPartialCopyBTZProg = nullptr;
    QMenu *nCopyDB = nullptr;
    QAction *nnCopyDBBTZ = nullptr;
    QAction *nnCopyDBPers = nullptr;
    QAction *nnCopyDBProt = nullptr;
    QMenu *nNewDB = nullptr;
    QAction *nnNewDBBTZ = nullptr;
    QAction *nnNewDBPers = nullptr;
    QAction *nnNewDBProt = nullptr;
    QAction *nSetVELT = nullptr;
    QAction *nSetSYSDBA = nullptr;

    // Exp_DB, trExp, IBXScript1, qExp, qExp_, dstOldDB and dlgSave, and the run of a job.
    DatabaseJob *job = nullptr;
    // Imp_DB, trImp and dlgOpen, and the accepting of an update package.
    UpdateAccept *accept = nullptr;

public slots:
    void nPrepareUpdateBTZClick();
    void nAcceptingUpdatesBTZClick();
    void nnPartialCopyBTZTemaClick();
    void nnPartialCopyBTZDocClick();
    void nnPartialCopyBTZProgClick();
    void nCopyDBBTZAllClick();
    void nCopyDBPersClick();
    void nCopyDBProtClick();
    void nNewDBBTZClick();
    void nNewDBPersClick();
    void nNewDBProtClick();
    void nSetVELTClick();
    void nSetSYSDBAClick();
    // The change lists of accepts killed in an earlier run before their rename, each named in a
    // box; run once the window shows at start.
    void reportKeptLists();

protected:
    // A job is running: every command waits for its end and the window stays open.
    bool busy() const override;

private:
    void buildMenu();
};

extern QPointer<TfmMain> fmMain;
