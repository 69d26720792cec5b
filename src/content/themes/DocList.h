#pragma once

#include "common/frame/BaseFormUnit.h"

#include <QPointer>
#include <QString>

class DataGrid;
class QFileDialog;
class QPushButton;
class QToolButton;
class QWidget;
class Tdm;
struct ContentChoice;

// The document list: one editable grid over the dstDoc of the data module it is given. Besides
// the level rule and the current document (into the choice it is given) it lets the user choose
// the document's file in the library, view it, and open the themes that contain the document.
class TfmDocList : public TBaseForm {
    Q_OBJECT
public:
    TfmDocList(Tdm &dataModule, ContentChoice &choice, QWidget *owner = nullptr);
    ~TfmDocList() override;

    DataGrid *ehDocList = nullptr;
    QWidget *pnBottom = nullptr;
    QToolButton *bViewLib = nullptr; // stays hidden: the cell button views the document
    QPushButton *bExit = nullptr;
    // The open dialog exists while the file button runs it: a fresh one shows no name of
    // an earlier choice.
    QPointer<QFileDialog> dlgOpen;

    // Cell buttons of the grid.
    void bViewLibClick();
    void bSelectFileClick();
    void bDocMoveClick();

    // The chosen file's path inside the library folder; empty when the file lies outside it.

private:
    void dataChange();
    bool rowBelowLevel(int row) const;

    Tdm &m_dm;
    ContentChoice &m_choice;
};

extern QPointer<TfmDocList> fmDocList;
