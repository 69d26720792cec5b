#pragma once

#include "common/compose/CompositionSql.h"

#include <QList>

class Dataset;
struct FieldInfo;
class TemaDocModel;
struct TaskListRow;

namespace fb {
class Transaction;
}

// Reads a composition into a model: the themes of a program with their documents, or a stored
// template over them. The theme list is the caller's in-memory dataset (themeFields), filled from
// the model, so the form that shows it reads the program once for both. It only reads: no
// widgets, and nothing written to the base.
class CompositionLoader {
public:
    explicit CompositionLoader(fb::Transaction *tr) : m_tr(tr) {}

    // What a template's stored counts become.
    enum class Counts {
        AsStored,      // as the template keeps them, for editing it
        HeldToPresent, // each within what its document or group holds, as the draw takes them
    };

    // The model emptied, then the program's themes in order, each with its documents, and the
    // theme list filled from them; returns the program's question total.
    int loadProgram(TemaDocModel &model, Dataset &themes, int progCode, int progLevel, composition::Docs docs) const;
    // The program's composition with the documents TemaDoc links, the template's stored rows on
    // it (rows of documents not listed are ignored), each theme sorted and totalled.
    int loadTemplate(TemaDocModel &model, Dataset &themes, int taskCode, int progCode, int progLevel,
                     Counts counts) const;

    // The theme list's fields: TEMALEVEL, TEMACODE, TEMANAME, QCNT.
    static QList<FieldInfo> themeFields();
    // The theme list (opened with themeFields when closed) holds the model's themes, in order.
    static void showThemes(Dataset &themes, const TemaDocModel &model);

private:
    // The program's themes and their documents, one query for all, in the order read; returns
    // the program's question total.
    int addThemes(TemaDocModel &model, int progCode, int progLevel, composition::Docs docs) const;
    // The rows a template stores (TaskList).
    QList<TaskListRow> storedRows(int taskCode) const;

    fb::Transaction *m_tr;
};
