#pragma once

#include "common/frame/BaseFormUnit.h"

#include <QList>
#include <QPointer>
#include <QString>

class DataGrid;
class Dataset;
class QPushButton;
class QWidget;
class DataModuleHost;
struct SharedChoice;

// The protocols of the protocol base, oldest first: opens one in the viewer and deletes the
// marked ones with their questions and answers (themes and documents go with the protocol by the
// base's keys). The testing program shows it view-only: no marks, nothing to delete. The protocol
// opened is the CurProtCode of the choice it is given, which it hands to the viewer.
class TfmProtList : public TBaseForm {
    Q_OBJECT
public:
    // A view-only list (the testing program's) shows its grid as makeProtocolGridViewOnly does.
    // Its rows, and its viewer's, live in the protocol transaction of the data module it is handed.
    TfmProtList(const DataModuleHost &dataModule, SharedChoice &choice, QWidget *owner = nullptr,
                bool viewOnly = false);
    ~TfmProtList() override;

    Dataset *dstProtList = nullptr;
    DataGrid *ehProt = nullptr;
    QWidget *pnBottom = nullptr;
    QPushButton *bSelect = nullptr; // hidden: the code's cell button opens
    QPushButton *bDel = nullptr;    // hidden: the navigator's delete button deletes
    QPushButton *bExit = nullptr;

    // View-only: the row marks go and deletion is refused.
    void setViewOnly(bool on);
    bool isViewOnly() const { return m_viewOnly; }

    void bSelectClick();
    void bDelClick();
    void bExitClick();
    void ehProtSelectionChanged();

    // The codes of the marked rows in list order.
    QList<int> markedCodes() const;
    // What bDelClick does once the deletion is confirmed: the protocols go in one transaction,
    // a failure is reported and undone, and the list is read again.
    void deleteProtocols(const QList<int> &codes);

private:
    void openList();

    const DataModuleHost &m_data;
    SharedChoice &m_choice;
    bool m_viewOnly = false;
};

extern QPointer<TfmProtList> fmProtList;

// The protocol list as the testing program shows it: no editing, one row at a time, no row marks.
void makeProtocolGridViewOnly(DataGrid *grid);

// "Оценка" as the list shows it: at most two decimals, no trailing zeros, a decimal comma.
QString markText(double mark);
