#pragma once

#include <QString>

#include <functional>

class DataGrid;
class Dataset;
class DocCountGrid;
class QObject;
class QWidget;
class TemaDocModel;

// The theme list of a composition form wired to its model and document grid. Leaving a theme
// posts the document row being typed (the move is refused while it stays in editing) and writes
// the theme back; reaching another theme fills its rows and shows them. Neither runs until the
// form's `loaded` holds, so loading moves through the themes freely.
class TemaScroll {
public:
    TemaScroll(TemaDocModel &model, const bool &loaded);

    // The theme list, in memory with the loader's theme fields (keyed by TEMACODE/TEMALEVEL,
    // read-only), its scroll hooks on this.
    Dataset *makeDataset(QObject *owner);
    void setDocs(DocCountGrid *docs) { m_docs = docs; }
    // ehTemaList over the list: code, level, name, the questions and "Выбрано", whose cell shows
    // selected(tema) for a row that names a theme and whose footer shows footer().
    DataGrid *makeGrid(QWidget *parent, std::function<QString(int tema)> selected, std::function<QString()> footer);

    // After a theme was written back, with the overall total writeBack gives.
    std::function<void(int total)> temaLeft;
    // After another theme's rows were shown.
    std::function<void()> temaShown;

    // What the scroll hooks run; leave() throws Abort when the row being typed does not post.
    void leave();
    void arrive();

    // The theme of a row of the list, of its current row; 0 without one.
    int temaOfRow(int row) const;
    int temaOfCurrentRow() const;

private:
    TemaDocModel &m_model;
    const bool &m_loaded;
    Dataset *m_dstTema = nullptr;
    DocCountGrid *m_docs = nullptr;
};
