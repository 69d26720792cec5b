#pragma once

#include "common/account/DbKind.h"
#include "dbadmin/JobTables.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

class ConnectionHost;
class QFileDialog;
class QWidget;

namespace fb {
class Database;
class Query;
class ScriptRunner;
class Transaction;
} // namespace fb

// The components every job that writes a database file uses, and the run of such a job: the
// source is connected (or ConnectDB asked), the target chosen and confirmed, then the new base is
// built from the source's own schema script in a temporary file beside the target, its
// generators set, its tables copied row by row, and only after the final commit is the file
// renamed onto the target. A failure rolls back, removes the temporary file and leaves an
// existing target as it was.
//
// While a job runs the program takes no input: mouse, keys, shortcuts and close requests are
// dropped for every window, though the windows keep repainting.
class DatabaseJob : public QObject {
    Q_OBJECT
public:
    // host: the main window's connection routine and bases; owner: the window that runs the
    // jobs, owner of the save dialog and the progress window.
    DatabaseJob(ConnectionHost *host, QWidget *owner);
    ~DatabaseJob() override;

    fb::Database *Exp_DB = nullptr;   // the new file
    fb::Transaction *trExp = nullptr; // its transaction: scripts and every insert
    std::unique_ptr<fb::ScriptRunner> IBXScript1;
    std::unique_ptr<fb::Query> qExp;     // the insert of the table being copied
    std::unique_ptr<fb::Query> qExp_;    // the picture update
    std::unique_ptr<fb::Query> dstOldDB; // the source reader; it only selects
    // The save dialog of the new file, built when first asked for: a dialog reads its folder as it
    // is built, and the program's start must not wait for whatever folder it last visited.
    QFileDialog *saveDialog();

    // Runs the job to its end, showing every outcome itself. True when the new file was written.
    bool run(const jobs::Job &job);
    bool isRunning() const { return m_running; }
    // Runs work under a job's rules: no input and no closing meanwhile, isRunning() true. An
    // error of work goes on to the caller. False, without running it, while a job runs.
    bool runExclusive(const std::function<void()> &work);
    // The build of run() alone, without dialogs, progress window or rename: the new base is made
    // at path from source, which the caller has connected. For timing the copy itself.
    void buildFrom(fb::Database *source, const jobs::Job &job, const QString &path);

    // "Файл " + path + " является подключенной базой данных.\nВыберите другой файл." when path,
    // resolved through links, is the file of a base the program has connected or of one of the
    // others that is connected; empty otherwise.
    QString openBaseRefusal(const QString &path, const QList<const fb::Database *> &others = {}) const;
    // "Файл " + path + " является базой данных комплекса.\nВыберите другой файл." when path,
    // resolved through links, is the file of a base the program's INI names or one of its three
    // bases stands for, connected or not; empty otherwise.
    QString namedBaseRefusal(const QString &path) const;

signals:
    // A step text and position were set on the progress window, just before it repaints.
    void progressStep(const QString &text, int position);
    // A table's query is about to run on the source with these parameters.
    void sourceQuery(const QString &table, const QString &sql, const QVariantMap &params);

private:
    bool chooseTarget(QString *target);

    QFileDialog *dlgSave = nullptr;
    void build(const jobs::Job &job, const QString &temp);
    void copyTable(const jobs::Table &table);
    // Inactive: the new base's load indexes (jobs::loadIndexesSql) switched off, their names
    // returned; active: those of names built again. Committed either way.
    QStringList setLoadIndexes(QStringList names, bool active);
    // Runs qExp; false when a guarded insert was refused by the new base's integrity rules.
    bool insertRow(bool guarded);
    void step(const QString &text, int position);
    void pumpEvents();
    void closeProgress();

    ConnectionHost *m_host;
    QPointer<QWidget> m_owner;
    bool m_running = false;
};
