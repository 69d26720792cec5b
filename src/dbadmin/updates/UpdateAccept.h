#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>

class ConnectionHost;
class DatabaseJob;
class QFileDialog;
class QWidget;

namespace fb {
class Database;
class Transaction;
} // namespace fb

// The tables and statements of the accept's merge, the receiving base's and the package's alike.
namespace updates {

// One merged table: its scope and order on both sides, its key, the columns a rewrite sets and
// those an insert writes.
struct MergeTable {
    QString table;
    QString scope;
    QString order;
    QStringList key;
    QStringList rewritten;
    QStringList inserted;
    QString stage;
};

// Tema, Doc, TemaDoc, Quest, Answer, Programm, QuestProg: the order of pass 1.
QList<MergeTable> specs();
// The rows of t in scope (":L") and order, these columns.
QString selectSql(const MergeTable &t, const QStringList &cols);
QString insertSql(const MergeTable &t);
// Empty for a table whose rows are only keys.
QString rewriteSql(const MergeTable &t);
QString deleteSql(const MergeTable &t);
// A question's place: its theme, document, section, chapter and paragraph.
const QStringList &questPlace();
// Every question of the receiving base, of any level: its key, place and number.
QString questNumbersSql();

extern const QString pictureSql;        // the receiving question's picture by its key
extern const QString packagePictureSql; // the package question's picture by its key
extern const QString questionSql;       // a question with its document's name, for the change list
extern const QString questionProgramsSql;
extern const QString levelSql;

} // namespace updates

// Accepting an update package into the connected test-task base at its level L: themes,
// documents, links, questions with pictures, answers, programs and program links below L become
// the package's in one transaction of the base, and a change list file records what was added
// and removed. Runs under the job's rules (no input, no closing).
class UpdateAccept : public QObject {
    Q_OBJECT
public:
    UpdateAccept(ConnectionHost *host, DatabaseJob *job, QWidget *owner);
    ~UpdateAccept() override;

    fb::Database *Imp_DB = nullptr; // the package; only read
    fb::Transaction *trImp = nullptr;
    // The package's open dialog, built when first asked for (a dialog reads its folder as it is
    // built).
    QFileDialog *openDialog();

    // The whole command, every outcome shown. True when the merge was committed.
    bool run();
    // The merge of run() alone, without dialogs or list file: Imp_DB holds the package, tr is the
    // receiving base's transaction at level L. Leaves tr uncommitted with the end action rollback
    // and returns the change list. For timing the merge itself.
    QByteArray merge(fb::Transaction *tr, int L, const QString &packageLevel);

    // For tests: runs between the written change list and the commit of the merge.
    static void setBeforeCommitForTest(std::function<void()> hook);
    // For tests: runs between the commit of the merge and the change list's rename.
    static void setAfterCommitForTest(std::function<void()> hook);

signals:
    void progressStep(const QString &text, int position);

private:
    struct Merge;
    bool checks(int level, QString *packageLevel);
    // The change list's name from the save dialog, offered again after a refused name; false
    // when cancelled.
    bool chooseList(QString *path);

    ConnectionHost *m_host;
    DatabaseJob *m_job;
    QPointer<QWidget> m_owner;
    QFileDialog *dlgOpen = nullptr;
};
