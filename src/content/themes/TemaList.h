#pragma once

#include "common/frame/BaseFormUnit.h"

#include <QPointer>

class DataGrid;
class QPushButton;
class QWidget;
class Tdm;
struct ContentChoice;

// The theme list: one editable grid over the dstTema of the data module it is given. The data
// module posts, cancels and confirms deletions; the list adds the level rule, puts the current
// theme into the choice it is given for the other forms and opens the documents of a theme on
// that choice.
class TfmTemaList : public TBaseForm {
    Q_OBJECT
public:
    TfmTemaList(Tdm &dataModule, ContentChoice &choice, QWidget *owner = nullptr);
    ~TfmTemaList() override;

    DataGrid *ehTemaList = nullptr;
    QWidget *pnBottom = nullptr;
    QPushButton *bExit = nullptr;

    // The "Документы" cell button: the documents of the current theme.
    void bTemaDocClick();

private:
    void dataChange();
    bool rowBelowLevel(int row) const;

    Tdm &m_dm;
    ContentChoice &m_choice;
};

extern QPointer<TfmTemaList> fmTemaList;
