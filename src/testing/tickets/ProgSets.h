#pragma once

#include <QString>

class DataGrid;
class Dataset;
class QSplitter;
class QWidget;

namespace fb {
class Transaction;
}

// The upper half the template chooser and the ticket-set form share: the programs, each with its
// number of templates or ticket sets, read-only, over a splitter whose lower pane is the form's.
struct ProgramsAbove {
    Dataset *dstProg = nullptr;
    DataGrid *ehProgList = nullptr;
    QSplitter *Splitter1 = nullptr;
};

// The programs are read in transaction; countSql: the program's count, a subquery over p;
// countTitle: its column.
ProgramsAbove makeProgramsAbove(QWidget *form, fb::Transaction *transaction, const QString &countSql,
                                const QString &countTitle);
