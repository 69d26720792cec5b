#pragma once

#include <QObject>

#include <functional>

class DataGrid;
class Dataset;
class QSplitter;
class QToolButton;
class QVariant;
class QWidget;
class TemaDocModel;

// The document half of the composition forms (the test composer and the template card): MTDoc,
// the current theme's rows of the model in memory, in ehDoc with the count "Выбрано" typed in
// place (a printable key, F2 or a double click on the current row starts editing the row; Enter
// posts it once the cell's editor has handed its value over), and the group buttons beside it.
class DocCountGrid : public QObject {
public:
    // The panel p2 is added to splitter; rowMarks lets the user mark rows in ehDoc.
    DocCountGrid(QWidget *form, QSplitter *splitter, TemaDocModel &model, bool rowMarks);

    // Counts are typed and groups changed only while this holds; always, when unset.
    std::function<bool()> mayEdit;
    // A typed count has been posted and given to the model.
    std::function<void()> countsChanged;

    Dataset *MTDoc = nullptr;
    QWidget *p2 = nullptr;
    DataGrid *ehDoc = nullptr;
    QToolButton *bGruop = nullptr;
    QToolButton *bUnGroup = nullptr;

    // MTDoc from the model's rows of its current theme, the first row current.
    void showDocRows();
    // Posts a row in editing; false when it stays in editing.
    bool postDocRow();
    void updateGroupButtons();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool editable() const { return !mayEdit || mayEdit(); }
    void ehDocColumns4UpdateData(QVariant &value);
    void MTDocAfterPost();
    void startCountEntry();

    QWidget *m_form;
    TemaDocModel &m_model;
    bool m_filling = false;
};
