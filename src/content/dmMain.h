#pragma once

#include "common/frame/SharedState.h"
#include "content/ContentChoice.h"
#include "data/Dataset.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>

namespace fb {
class Database;
class Query;
class Transaction;
} // namespace fb

// The content program's data module: the three bases and their transactions, and the datasets of
// the test-task base that several forms share. No base is connected and no dataset is open when
// it is created; the main window's ConnectDB connects the bases on demand, and the forms open the
// datasets they use.
//
// Editing protocol of dstTema, dstDoc and dstProg: a new row takes its code from the generator
// and its level from moduleState.CurLevel; a post is applied and committed at once, a cancel rolled back, both
// with the transaction's context kept; a delete is confirmed first and then applied or undone.
// When applying or committing fails, the transaction is rolled back (context kept), the cached
// change is dropped, the rows are re-read and the engine's message is shown.
class Tdm : public QObject, public DataModuleHost {
    Q_OBJECT
public:
    explicit Tdm(QObject *parent = nullptr);
    ~Tdm() override;

    // The bases by kind, for the main window.
    ModuleBases bases() const { return {DB_BTZ, DB_Person, DB_Prot}; }

    fb::Transaction *testTypeTransaction() const override { return IBTransaction2; }
    fb::Transaction *staffTransaction() const override { return IBTransaction3; }
    fb::Database *protocolDatabase() const override { return DB_Prot; }
    fb::Transaction *protocolTransaction() const override { return IBTransaction4; }

    // What the forms hand each other; a chooser writes into it, a form shows it.
    ContentChoice choice;
    // Answer of the last delete confirmation and the row to return to afterwards; they live from
    // a before-delete handler to the matching after-delete handler.
    quint8 DeleteConfirmed = 0;
    Dataset::Bookmark SavedBookmark = 0;

    fb::Database *DB_BTZ = nullptr;    // test-task base, default transaction IBTransaction1
    fb::Database *DB_Person = nullptr; // staff base, default transaction IBTransaction3
    fb::Database *DB_Prot = nullptr;   // protocol base, default transaction IBTransaction4

    fb::Transaction *IBTransaction1 = nullptr; // DB_BTZ
    fb::Transaction *IBTransaction2 = nullptr; // DB_BTZ
    fb::Transaction *IBTransaction3 = nullptr; // DB_Person
    fb::Transaction *IBTransaction4 = nullptr; // DB_Prot
    fb::Transaction *IBTransaction5 = nullptr; // DB_BTZ

    // Every theme with its question count, by TemaLevel, TemaCode (IBTransaction1).
    Dataset *dstTema = nullptr;
    // The theme list as grids and detail datasets see it: the same object as dstTema.
    Dataset *dsTema = nullptr;
    // The TemaDoc rows of the current dsTema row (IBTransaction2).
    Dataset *dstTemaDoc = nullptr;
    // Every document with its question count, by DocLevel, DocCode (IBTransaction1).
    Dataset *dstDoc = nullptr;
    // Every program with its number of questions, by ProgNum (IBTransaction1).
    Dataset *dstProg = nullptr;
    // The QuestProg rows of one program: parameters ProgCode, ProgLevel (IBTransaction2).
    Dataset *dstPQ = nullptr;
    // The QuestProg rows of one question: parameters SysQuestCode, SysQuestLevel (IBTransaction2).
    Dataset *dstQP = nullptr;
    // Count queries of the delete confirmations (IBTransaction2).
    Dataset *dstDel = nullptr;
    // qCnt: questions of program (ProgCode, ProgLevel) under (DocCode, DocLevel, TemaCode,
    // TemaLevel) (IBTransaction1).
    Dataset *dstQuestProgCnt = nullptr;
    // Deletes the TaskList rows of (DocCode, DocLevel, TemaCode, TemaLevel) from every template of
    // program (ProgCode, ProgLevel) (IBTransaction2).
    std::unique_ptr<fb::Query> qTaskListDel;

    // Handlers of the shared datasets.
    void dstTemaAfterInsert(Dataset &ds);
    void dstTemaAfterScroll(Dataset &ds);
    void dstTemaBeforeDelete(Dataset &ds);
    void dstTemaAfterDelete(Dataset &ds);
    void dstTemaAfterPost(Dataset &ds);
    void dstTemaAfterCancel(Dataset &ds);

    void dstDocAfterInsert(Dataset &ds);
    void dstDocAfterScroll(Dataset &ds);
    void dstDoc_BeforeDelete(Dataset &ds);
    void dstDoc_AfterDelete(Dataset &ds);
    void dstDoc_AfterPost(Dataset &ds);
    void dstDoc_AfterCancel(Dataset &ds);

    void dstProgAfterInsert(Dataset &ds);
    void dstProgBeforeDelete(Dataset &ds);
    void dstProgAfterDelete(Dataset &ds);
    void dstProgAfterPost(Dataset &ds);
    void dstProgAfterCancel(Dataset &ds);

private:
    void defineDatasets();
    // Shared steps of the editing protocol.
    static void applyPosted(Dataset &ds);
    static void cancelPosted(Dataset &ds);
    void completeDelete(Dataset &ds);
    // Number of questions a count query of dstDel finds for the values given.
    int countQuestions(const QString &sql, const QString &codeField, const QString &levelField, Dataset &row);
};

extern QPointer<Tdm> dm;
