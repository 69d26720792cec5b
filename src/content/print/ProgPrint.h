#pragma once

#include "common/frame/BaseFormUnit.h"

#include <QPointer>

#include <memory>

class Dataset;
class DataGrid;
class QPushButton;
class QSplitter;
class QToolButton;
class QWidget;
class Tdm;

namespace report {
class Report;
}

// Printouts of the training programs: the documents of the current program by theme
// (frxReport1), its questions by theme and document (rAllQuest), and the programs holding
// questions of the current document (frxReport2). The grids show the dstProg and dstDoc of the
// data module it is given, which the form opens when it is created and closes when it closes; it
// changes no data.
class TfmProgPrint : public TBaseForm {
    Q_OBJECT
public:
    TfmProgPrint(Tdm &dataModule, QWidget *owner = nullptr);
    ~TfmProgPrint() override;

    QWidget *Panel1 = nullptr; // the program grid with its buttons
    DataGrid *ehProgList = nullptr;
    QWidget *pnProgButtons = nullptr;
    QPushButton *bAllQuestPrnt = nullptr;
    QPushButton *bPrintDoc = nullptr;
    QSplitter *Splitter1 = nullptr;
    DataGrid *ehDocList = nullptr;
    QWidget *pnBottom = nullptr;
    QPushButton *bPrintProg = nullptr;
    QToolButton *bViewLib = nullptr; // stays hidden: the cell button views the document
    QPushButton *BitBtn1 = nullptr;

    // Report datasets, open only while a report is built (IBTransaction1).
    Dataset *dstTema = nullptr;    // themes of the current program with questions in it
    Dataset *dstTemaDoc = nullptr; // linked documents of the current theme with questions in it
    Dataset *dstQuest = nullptr;   // questions of the current theme and document in the program
    Dataset *dstProg = nullptr;    // programs holding questions of a document

    void bPrintDocClick();
    void bAllQuestPrntClick();
    void bPrintProgClick();
    void bViewLibClick();

    // The three reports for the current rows, built and not shown.
    std::unique_ptr<report::Report> frxReport1();
    std::unique_ptr<report::Report> rAllQuest();
    std::unique_ptr<report::Report> frxReport2();

private:
    bool rowBelowLevel(const Dataset *ds, const char *levelField, int row) const;
    bool hasProgram() const;
    bool hasDocument() const;

    Tdm &m_dm;
};

extern QPointer<TfmProgPrint> fmProgPrint;
