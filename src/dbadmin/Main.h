#pragma once

#include "common/ModuleWindow.h"

#include <QMainWindow>
#include <QPointer>

class DatabaseJob;
class UpdateAccept;
class QAction;
class QLabel;
class QMenu;
class QMenuBar;
class TfmSetDB_BTZConnect;
class TfmSetDB_PersConnect;
class TfmSetDB_ProtConnect;

namespace fb {
class Database;
} // namespace fb

// The administration program's main window: the menu of the jobs on whole database files, the
// connection routine of the three bases, and the job components the jobs share. No base is
// connected at start; a job connects the base it reads when it needs it. While a job runs the
// window takes no input and refuses to close.
class TfmMain : public ModuleWindow {
    Q_OBJECT
public:
    explicit TfmMain(QWidget *parent = nullptr);
    ~TfmMain() override;

    // (Re)connects the base of a kind (1 test-task, 2 staff, 3 protocol base) and checks its Sys
    // rows; reads CurLevel for kind 1. True when the base is connected and identified; otherwise
    // the message has been shown and the base is disconnected.
    bool ConnectDB(DbKind kind) override;
    fb::Database *databaseOf(DbKind kind) const override;

    QMenu *nFile = nullptr;
    QAction *nExit = nullptr;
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
    QMenu *nSet = nullptr;
    QAction *nSetDBBTZ = nullptr;
    QAction *nSetDBPers = nullptr;
    QAction *nSetDBProt = nullptr;
    QAction *nSetVELT = nullptr;
    QAction *nSetSYSDBA = nullptr;
    QMenu *nQuestion = nullptr;
    QAction *nDocCommon = nullptr;
    QAction *nDocHowToUse = nullptr;
    QAction *nAbout = nullptr;

    // Exp_DB, trExp, IBXScript1, qExp, qExp_, dstOldDB and dlgSave, and the run of a job.
    DatabaseJob *job = nullptr;
    // Imp_DB, trImp and dlgOpen, and the accepting of an update package.
    UpdateAccept *accept = nullptr;

    // The connection dialogs, made on first use and kept for the next.
    QPointer<TfmSetDB_BTZConnect> fmSetDB_BTZConnect;
    QPointer<TfmSetDB_PersConnect> fmSetDB_PersConnect;
    QPointer<TfmSetDB_ProtConnect> fmSetDB_ProtConnect;

public slots:
    void nExitClick();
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
    void nSetDBBTZClick();
    void nSetDBPersClick();
    void nSetDBProtClick();
    void nSetVELTClick();
    void nSetSYSDBAClick();
    void nDocCommonClick();
    void nDocHowToUseClick();
    void nAboutClick();

protected:
    bool mayClose() const override { return !busy(); }

private:
    void buildMenu();
    void FormCreate();
    void FormClose() override;
    // A job is running: every command waits for its end.
    bool busy() const;
    // The test-task base is connected, connecting it first when it is not.
    bool needBTZ();
    // The same, and a connected base that does not answer the probe is connected anew.
    bool answeringBTZ();

};

extern QPointer<TfmMain> fmMain;
