#pragma once

#include "common/compose/CompositionSql.h"

#include <QList>

class Dataset;
class TemaDocModel;
struct TaskListRow;

namespace fb {
class Transaction;
}

// Reads a composition into a model: the themes of a program with their documents, or a stored
// template over them. The theme list is the caller's dataset (over composition::themesSql), so
// the form that shows it reads the program's questions once for both. No widgets.
class CompositionLoader {
public:
    explicit CompositionLoader(fb::Transaction *tr) : m_tr(tr) {}

    // What a template's stored counts become.
    enum class Counts {
        AsStored,      // as the template keeps them, for editing it
        HeldToPresent, // each within what its document or group holds, as the draw takes them
    };

    // The model emptied, then every row of themes (reopened on the program, fetched completely)
    // as a theme in row order, and each theme's documents; returns the program's question total.
    int loadProgram(TemaDocModel &model, Dataset &themes, int progCode, int progLevel, composition::Docs docs) const;
    // The program's composition with the documents TemaDoc links, the template's stored rows on
    // it (rows of documents not listed are ignored), each theme sorted and totalled.
    int loadTemplate(TemaDocModel &model, Dataset &themes, int taskCode, int progCode, int progLevel,
                     Counts counts) const;

private:
    // Every theme of the open, completely fetched list as a theme of model, in row order.
    static void addThemes(TemaDocModel &model, Dataset &themes);
    // Every theme of the model gets its documents, one query for all themes, each theme's in the
    // order read; returns the program's question total.
    int addDocs(TemaDocModel &model, int progCode, int progLevel, composition::Docs docs) const;
    // The rows a template stores (TaskList).
    QList<TaskListRow> storedRows(int taskCode) const;

    fb::Transaction *m_tr;
};
