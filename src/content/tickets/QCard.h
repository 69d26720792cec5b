#pragma once

#include "common/frame/BaseFormUnit.h"

#include <QPointer>

#include <memory>

class DataGrid;
class Dataset;
class QCheckBox;
class QLineEdit;
class QPushButton;
class QSplitter;
class QWidget;
class QuestSearch;
class Tdm;
struct ContentChoice;

namespace report {
class Report;
}

// The tickets of one set (CurQCardSetCode, of program CurProgCode/CurProgLevel, of the choice it
// is given): the numbered tickets beside the questions of the current ticket, and below a
// browser of the program's questions from which questions are added to the current ticket.
// Opened with EditMode 0 the form only shows the set; search, viewers and printing work in both
// modes.
class TfmQCard : public TBaseForm {
    Q_OBJECT
public:
    // progName and setName head the form, as the set list shows them.
    TfmQCard(Tdm &dataModule, ContentChoice &choice, const QString &progName, const QString &setName,
             QWidget *owner = nullptr);
    ~TfmQCard() override;

    Dataset *dstQCard = nullptr;     // tickets of the set (IBTransaction1, cached)
    Dataset *dstQCardList = nullptr; // questions of the current ticket
    Dataset *dstTema = nullptr;      // the browser: themes, documents, questions of the program
    Dataset *dstTemaDoc = nullptr;
    Dataset *dstQuest = nullptr;
    Dataset *dstQCardList_full = nullptr; // the printout's rows: every question of every ticket

    QLineEdit *edProg = nullptr;
    QLineEdit *edCardSet = nullptr;
    QSplitter *Splitter1 = nullptr; // tickets | questions of the ticket
    QSplitter *Splitter2 = nullptr; // tickets above the browser
    QSplitter *Splitter3 = nullptr; // themes, documents, questions
    DataGrid *ehQCard = nullptr;
    DataGrid *ehQCardList = nullptr;
    DataGrid *ehTemaList = nullptr;
    DataGrid *ehDocList = nullptr;
    DataGrid *ehQuestList = nullptr;
    QPushButton *bAdd = nullptr;
    QPushButton *bReduce = nullptr;
    QWidget *pnBottom = nullptr;
    QuestSearch *pnlFind = nullptr;
    QCheckBox *cbAllAnsQuest = nullptr;
    QPushButton *bPrint = nullptr;
    QPushButton *bExit = nullptr;

    bool isEditable() const { return m_editable; }

    void bAddClick();
    void bReduceClick();
    void bPrintClick();

    // The printout of the whole set, tickets in the order of the ticket grid; built, not shown.
    std::unique_ptr<report::Report> rProt();

    void LoadSettings(const app::SettingsNode &keeper) override;
    void SaveSettings(app::SettingsNode &keeper) override;

protected:
    void closeEvent(QCloseEvent *e) override;
    void firstShow() override;

private:
    // The constructor's steps, in the order it takes them.
    void setUpDatasets();
    // The program and set header; the constructor places it above the splitters.
    QWidget *setUpHeader();
    void setUpSplitters();
    void setUpTicketGrids();
    void setUpBrowser();
    void setUpBottomBar();
    void setUpConnections();

    bool ticketNavigator(int button);
    void newTicket();
    void checkTicketCode(Dataset &ds);
    void dstQCardBeforeDelete(Dataset &ds);
    void dstQCardAfterDelete(Dataset &ds);
    bool locateFound(Dataset &found);
    // The ticket's count and its questions again, the questions at rec (clamped).
    void rereadTicket(int rec);
    void updateButtons();
    int maxCode();

    Tdm &m_dm;
    ContentChoice &m_choice;
    const QString m_progName;
    const QString m_setName;
    bool m_editable = false;
    bool m_deleteConfirmed = false;
    int m_deleteRec = 0;
    QList<int> m_pendingBrowser; // the browser's three heights as read, for the first show
};

extern QPointer<TfmQCard> fmQCard;
