#pragma once

#include "common/frame/BaseFormUnit.h"
#include "data/Dataset.h"

#include <QPointer>
#include <QString>
#include <QVariantList>

#include <memory>

class DataGrid;
class DataNavigator;
class NumberEdit;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QSplitter;
class QWidget;
class QuestImportWriter;
class QuestMatchPanel;
class QuestNotepad;
class QuestNumberPanel;
class QuestSearch;
class Tdm;
struct ContentChoice;

// The question and answer editor: every theme, the documents of the current theme, the questions
// of the theme-document pair and the answers of the current question in the panel of its type.
// Questions and answers are cached on the data module's IBTransaction5; every post is applied and
// committed with the transaction's context kept, every cancel rolled back the same way.
//
// Numbering: a question's "№ п/п" is unique within its section, chapter and paragraph of the
// pair, an answer's number within its question; a taken number is replaced by the largest + 1.
// A question whose type changes loses its answers when the change is stored.
//
// Level rule: questions (and their answers) below CurLevel are shown grey and cannot be changed
// or deleted; a new question can still be added while one is current.
//
// The pair it opens on and the folder pictures are chosen from are the choice it is given. Its
// parts are classes of their own, each handed the datasets it shows: the answer panels (choice,
// sequence, matching, number), the notepad and the import's write (QuestImportWriter).
class TfmQuest : public TBaseForm {
    Q_OBJECT
public:
    TfmQuest(Tdm &dataModule, ContentChoice &choice, QWidget *owner = nullptr);
    ~TfmQuest() override;

    // Layout, top to bottom.
    QSplitter *Splitter2 = nullptr; // the theme strip above the rest ("SplitterPosition2")
    QSplitter *Splitter1 = nullptr; // themes | documents ("SplitterPosition1")
    DataGrid *ehTemaList = nullptr;
    DataGrid *ehDocList = nullptr;
    QSplitter *Splitter3 = nullptr; // questions above the answers ("SplitterPosition3")
    DataGrid *ehQuestList = nullptr;
    QSplitter *Splitter4 = nullptr; // answers | notepad ("SplitterPosition4": width of pnlText)
    QWidget *pnlAnswers = nullptr;
    QLabel *lbTZ = nullptr;
    DataGrid *ehAnswerList = nullptr;
    DataGrid *ehAnsSequence = nullptr;
    QWidget *pnlEquivalent = nullptr; // the matching panel
    QSplitter *Splitter5 = nullptr;   // its statements | associations ("SplitterPosition5")
    DataGrid *ehAnsStatement = nullptr;
    DataGrid *ehAnsAssociative = nullptr;
    QWidget *pnlNumber = nullptr; // the number panel
    NumberEdit *edAnsNumber = nullptr;
    NumberEdit *edPrec = nullptr;
    DataNavigator *navNumber = nullptr;
    QWidget *pnlText = nullptr; // the notepad of the question text import
    QPlainTextEdit *mText = nullptr;
    QPushButton *bLoad = nullptr;
    QPushButton *bSave = nullptr;
    QPushButton *bAutoInput = nullptr;
    QPushButton *bClearText = nullptr;
    QWidget *pnlBottom = nullptr;
    QuestSearch *pnlFind = nullptr; // the question search; its buttons follow
    QPushButton *bPrev = nullptr;
    QPushButton *bFind = nullptr;
    QPushButton *bNext = nullptr;
    QPushButton *bClear = nullptr;
    QLabel *lbFoundCnt = nullptr;
    QPushButton *bExit = nullptr;

    Dataset *dstTema = nullptr;           // every theme with its question count (IBTransaction1)
    Dataset *dstTemaDoc = nullptr;        // documents of the current theme with their counts (IBTransaction1)
    Dataset *dstQuest = nullptr;          // questions of the pair (IBTransaction5, cached)
    Dataset *dstAnswer = nullptr;         // answers of the current question (IBTransaction5, cached)
    Dataset *dstAnsStatement = nullptr;   // its statements, AnsType 1
    Dataset *dstAnsAssociative = nullptr; // its associations, AnsType 2
    Dataset *dstAnswerDel = nullptr;      // deleting one of its rows deletes every answer of the question
    Dataset *dstQuestCodeList = nullptr;  // stored numbers of a question group
    Dataset *dstAnsCodeList = nullptr;    // stored answer numbers of a question
    // The import's (its writer's): answers of a question, read for the choice warnings too; the
    // largest number of each question group; the questions inserted.
    Dataset *dstAutoAnswer = nullptr;
    Dataset *dstAutoQuestCodeList = nullptr;
    Dataset *dstAutoQuest = nullptr;
    Dataset *dstFind = nullptr; // search results (IBTransaction1), owned by pnlFind

    // Shows the answer panel of the current type and its title.
    void SetAnsType();
    // Deletes every answer of the current question at once.
    void DelAnsType();

    // The cell buttons of "Адрес документа" and "Рисунок".
    void viewLinkClick();
    void attachLinkClick();
    void clearLinkClick();
    void viewPictureClick();
    void attachPictureClick();
    void clearPictureClick();

    int currentType() const { return m_curType; }

    // The notepad's import: checks, parses and writes the questions under the current pair, then
    // reads the lists again on the pair and on the last question imported.
    void bAutoInputClick();

    // The two number messages.
    static QString questNumberTakenText(const QVariant &questCode, bool retype);
    static QString answerNumberTakenText(const QVariant &ansCode);

protected:
    void firstShow() override;
    void LoadSettings(const app::SettingsNode &keeper) override;
    void SaveSettings(app::SettingsNode &keeper) override;
    void closeEvent(QCloseEvent *e) override;

private:
    void defineQuestions();
    void defineAnswers();
    void buildLayout();
    // The layout's parts in their tab order: the theme and document strip, the question list, one
    // answer panel per question type, the notepad and the search.
    void buildThemeStrip(QWidget *parent);
    void buildQuestionPanel(QWidget *parent);
    void buildAnswerPanels(QWidget *parent);
    void buildSearch(QWidget *parent);
    void reopenAfterImport(const QVariantList &pair, const QVariant &lastSys);
    void useDecimalComma();
    bool locateFound(Dataset &found);

    bool questBelowLevel() const;
    bool questRowLocked(int row) const;
    int storedQuestRows() const;
    static int typeOf(const QVariant &value);
    void updateAnswerAccess();

    // Question handlers.
    void questAfterScroll();
    void questBeforeInsert();
    void questAfterInsert();
    void questBeforeEdit();
    void questBeforePost();
    void questAfterPost();
    void questAfterCancel();
    void questBeforeDelete();
    void questAfterDelete();
    void questFieldChanged(const QString &field);
    bool questNavigatorClick(int button);
    // Re-reads the theme row and the theme-document row after questions changed.
    void recount(const QVariantList &temaDocKey);
    void relocateQuestion(const QVariantList &questKey, int recNo);
    // The theme and document the opener asked for (LocateCurTema, LocateCurDoc), when it asked.
    void locateOpenerPair();
    QVariantList temaDocKey() const;

    // Answer handlers, shared by the three answer datasets.
    void answerAfterInsert(Dataset &ds);
    void answerBeforePost(Dataset &ds);
    void answerAfterPost(Dataset &ds);
    void answerBeforeDelete(Dataset &ds);
    void answerAfterDelete(Dataset &ds);
    QList<int> storedAnswerCodes() const;

    int m_curType = 0;        // type of the current question (0 or 1: choice)
    int m_typeBeforeEdit = 0; // its type when its edit began
    bool m_typeChanged = false;
    int m_initialType = 0; // type given to a new question
    bool m_questNumberChanged = false;
    bool m_answerNumberChanged = false;
    bool m_settingNumber = false; // the editor itself is writing the row
    bool m_deleteConfirmed = false;
    bool m_answerDeleteConfirmed = false;
    QVariantList m_returnQuest; // SysQuestCode, SysQuestLevel
    int m_returnRecNo = 0;
    int m_pendingText = -1; // "SplitterPosition4" as read, for the first show
    Tdm &m_dm;
    ContentChoice &m_choice;
    QuestMatchPanel *m_match = nullptr;
    QuestNumberPanel *m_number = nullptr;
    QuestNotepad *m_notepad = nullptr;
    std::unique_ptr<QuestImportWriter> m_import;
};

extern QPointer<TfmQuest> fmQuest;

// Opens the question editor modally over owner on the data module and the choice (creating
// fmQuest when there is none); at its first show it stands on the pair named by CurTemaCode/CurTemaLevel and
// CurDocCode/CurDocLevel when LocateCurTema/LocateCurDoc are set. The program hands it to
// showQuestEditor.
bool openQuestEditor(Tdm &dataModule, ContentChoice &choice, QWidget *owner);
