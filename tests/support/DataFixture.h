#pragma once

// A small themes-and-questions base in a temporary folder, shared by the dataset and grid tests.
#include "Rows.h"
#include "data/Dataset.h"
#include "fb/Database.h"
#include "fb/Transaction.h"

#include <QStringList>
#include <QTemporaryDir>

#include <memory>

namespace datatest {

// Themes 1/1 "Первая" (two questions), 2/1 "Вторая" (one), 3/2 "Третья" (none); GN_TEMACODE
// stands at 100. Table Big holds `bigRows` rows (Id 1..n).
class TestBase {
    QTemporaryDir m_dir; // first: the file goes after the connections

public:
    explicit TestBase(int bigRows = 0);
    const QString &path() const { return m_path; }
    bool isValid() const { return m_ok; }

    fb::Database db;
    fb::Transaction tr{&db};

    // Another connection with one transaction of the default options.
    struct Connection {
        fb::Database db;
        fb::Transaction tr{&db};
    };
    std::unique_ptr<Connection> connect() const;

private:
    QString m_path;
    bool m_ok = false;
};

// The theme list as the content program defines it (cached updates, generator, refresh).
void setUpThemes(Dataset &ds, fb::Transaction *tr);
// The questions of the master's current theme.
void setUpQuestions(Dataset &ds, fb::Transaction *tr, Dataset *master);

// Every row of a select run in a new read-committed transaction of db, values as text joined by "|".
QStringList baseRows(fb::Database &db, const QString &sql);
using testsupport::datasetRows;

QString themeRowsSql();

} // namespace datatest
