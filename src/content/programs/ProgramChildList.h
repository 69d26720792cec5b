#pragma once

#include "common/frame/BaseFormUnit.h"

#include <QString>

class DataGrid;
class Dataset;
class QPushButton;
class QSplitter;
class QWidget;
class Tdm;

// A list kept per training program: the programs above (dstProg, ehProgList), their rows below,
// created, named and deleted there in the base as they change; the lower grid's ellipsis opens
// the card of the current row (bEditClick). The forms of this kind differ in the statements,
// names and captions of their description and in the card they open.
class ProgramChildList : public TBaseForm {
    Q_OBJECT
public:
    struct Description {
        const char *formName;
        QString title;
        QString programSelect; // over "Programm p", its qCnt the number of lower rows
        QString programCount;  // the title of that count
        const char *datasetName;
        QString select, insert, modify, remove, refresh;
        QString keyField; // generated from generator, shown as "Код"
        QString generator;
        const char *gridName;
        QString nameField, nameTitle; // the column with the card button
        QString cardHint;
        bool cardNeedsProgram;          // the button only on the current row once it has its program
        QString countField, countTitle; // a summed count column after the name, when given
        QString deletePrompt;           // before the quoted name
    };

    ProgramChildList(Tdm &dataModule, const Description &d, QWidget *owner);
    ~ProgramChildList() override;

    Dataset *dstProg = nullptr; // programs with their number of lower rows (IBTransaction1)
    QSplitter *Splitter1 = nullptr;
    DataGrid *ehProgList = nullptr;
    QWidget *pnBottom = nullptr;
    QPushButton *bExit = nullptr;

    // The card button of the lower grid.
    virtual void bEditClick() = 0;

protected:
    Tdm &m_dm;
    Dataset *m_rows = nullptr; // the lower rows (IBTransaction1, cached)
    DataGrid *m_rowGrid = nullptr;
    bool m_postStored = false;

private:
    void rowBeforeDelete(Dataset &ds);
    QString m_nameField;
    QString m_deletePrompt;
};
