#pragma once

#include "common/frame/BaseFormUnit.h"

#include <QPointer>

class DataGrid;
class QPushButton;
class QWidget;
class Tdm;
struct ContentChoice;

// The training programs: one editable grid over the dstProg of the data module it is given. The
// data module posts, cancels and confirms deletions (a program takes its memberships, templates
// and ticket sets with it); the list adds the level rule and opens a program's question set, for
// changing only while its row is being edited or inserted. The program and the mode go into the
// choice it is given.
class TfmProgList : public TBaseForm {
    Q_OBJECT
public:
    TfmProgList(Tdm &dataModule, ContentChoice &choice, QWidget *owner = nullptr);
    ~TfmProgList() override;

    DataGrid *ehProgList = nullptr;
    QWidget *pnBottom = nullptr;
    QPushButton *bExit = nullptr;

    // The ellipsis of "Программа": the question set of the current program.
    void bEditClick();

private:
    bool rowBelowLevel(int row) const;

    Tdm &m_dm;
    ContentChoice &m_choice;
};

extern QPointer<TfmProgList> fmProgList;
