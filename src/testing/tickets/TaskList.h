#pragma once

#include "common/frame/BaseFormUnit.h"

#include <QPointer>

class DataGrid;
class Dataset;
class QPushButton;
class QSplitter;
class Tdm;
struct TestChoice;

// The test templates of the testing program, read-only: the programs above, their templates
// below. "Выбрать" puts the current template's program and regulation into the choice it is
// given and opens the composer in its template mode, handing it the template; when the composer
// returns, this form closes too.
// Reads DB_BTZ through the IBTransaction1 of the data module it is given, which it hands the composer
// too, and writes nothing.
class TfmTaskList : public TBaseForm {
    Q_OBJECT
public:
    TfmTaskList(Tdm &dataModule, TestChoice &choice, QWidget *owner = nullptr);
    ~TfmTaskList() override;

    Dataset *dstProg = nullptr; // programs with their number of templates
    Dataset *dstTask = nullptr; // templates of the current program
    QSplitter *Splitter1 = nullptr;
    DataGrid *ehProgList = nullptr;
    DataGrid *ehTaskList = nullptr;
    QPushButton *bSelect = nullptr;
    QPushButton *bExit = nullptr;

    void bSelectClick();
    // The load of "Выбрать" without the composer's modal loop; false when the base refused it.
    bool loadTemplate();

private:
    void updateButtons();

    TestChoice &m_choice;
    Tdm &m_dm;
};

extern QPointer<TfmTaskList> fmTaskList;
