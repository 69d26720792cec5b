#pragma once

#include "common/account/DbKind.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>
#include <functional>

#include <functional>

// What each database job copies: its tables with the columns of their inserts and the type each
// column is read by, its generators, progress texts and messages. The jobs of the administration
// program take these and nothing else; the new base's definitions come from the source's script.
namespace fb {
class Query;
} // namespace fb

namespace jobs {

enum class ColumnType {
    Int,        // read as an integer, NULL -> 0
    Float,      // read as a floating number, NULL -> 0.0
    Text,       // read as text, NULL -> ""
    DateTime,   // read as a date-time, NULL -> 30.12.1899 00:00
    AsIs,       // carried over as it is, NULL stays NULL
    NullIfZero, // read as an integer; 0 and NULL are written as NULL
    ProgCode,   // as NullIfZero, and when it is written as NULL so is the ProgLevel of the row
    ProgLevel,  // an integer that follows the row's ProgCode column
    LevelUp,    // Sys.Content: one higher in the row whose Param is exactly "CurLevel", else text
};

struct Column {
    QString name;
    ColumnType type;
};

struct Table {
    QString name;
    QList<Column> columns;
    // Tables with pictures: the update that writes PictBody after each insert, and its keys.
    QString pictureUpdate;
    QStringList pictureKeys;
    // A progress step set before the table is copied; empty text: none.
    QString stepText;
    int stepPosition = 0;

    // Copies of a part of the source. select: the query on the source (empty: the whole table),
    // run once per parameter set that runs gives, when the table's turn comes (no function: once,
    // without parameters; an empty list: not at all). A guarded table drops a row the new base's
    // integrity rules refuse (a repeated key) and goes on. Rows whose distinctBy columns were
    // written already in this job are skipped. rowWritten sees the values of every row inserted.
    QString select;
    std::function<QList<QVariantMap>()> runs;
    bool guarded = false;
    QStringList distinctBy;
    std::function<void(const QVariantList &values)> rowWritten;

    // select, or "Select * from " + name.
    QString selectSql() const;
    // "Insert into <name> (<columns>) values (:<columns>)".
    QString insertSql() const;
};

struct Job {
    DbKind source;
    bool showsProgress = false;
    QString firstStepText; // the progress window's text as it opens
    // Copies set these to the source's values; an empty base runs the fixed script instead.
    QStringList generators;
    QString fixedGeneratorScript;
    QList<Table> tables;
    QString successText; // followed by the file name
    QString successCaption;
    QString failureText;
    // The target is chosen and confirmed before the source is connected.
    bool targetFirst = false;
    // Run on the source reader before the new base is made; an error is the job's failure.
    std::function<void(fb::Query &source)> check;
};

Job copyBTZ();
Job newBTZ();
Job copyPers();
Job newPers();
Job copyProt();
Job newProt();

// How often a long job lets the windows repaint and the event loop run.
constexpr qint64 repaintMs = 100;

// The select of the schema script a source keeps.
QString scriptSql();
// "Select GEN_ID(<generator>,0) as gen from RDB$DATABASE"; the generator is one of the jobs' own names.
QString generatorSql(const QString &generator);

// The names of a new base's active indexes that no key or check stands on (no constraint's, none
// unique): they are switched off while the rows go in and built once after, so every row and
// every check stays as it is.
QString loadIndexesSql();
// "ALTER INDEX <name> ACTIVE" or "... INACTIVE", the name quoted as the catalogue holds it.
QString indexStateSql(const QString &index, bool active);

} // namespace jobs
