#pragma once

#include "common/frame/BaseFormUnit.h"

#include <QPointer>

class DataGrid;
class QPushButton;
class QWidget;

// The theme list: one editable grid over the data module's dm->dstTema. The data module posts,
// cancels and confirms deletions; the list adds the level rule, hands the current theme to the
// other forms and opens the documents of a theme.
class TfmTemaList : public TBaseForm {
    Q_OBJECT
public:
    explicit TfmTemaList(QWidget *owner = nullptr);
    ~TfmTemaList() override;

    DataGrid *ehTemaList = nullptr;
    QWidget *pnBottom = nullptr;
    QPushButton *bExit = nullptr;

    // The "Документы" cell button: the documents of the current theme.
    void bTemaDocClick();

protected:
    void closeEvent(QCloseEvent *e) override;

private:
    void dataChange();
    bool rowBelowLevel(int row) const;

};

extern QPointer<TfmTemaList> fmTemaList;
