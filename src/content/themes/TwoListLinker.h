#pragma once

#include "common/frame/BaseFormUnit.h"
#include "fb/Query.h"

#include <QString>
#include <QStringList>
#include <QVariantList>

#include <functional>

class Dataset;
class DataGrid;
class QCloseEvent;
class QWidget;
class Tdm;
struct ContentChoice;

// A form of two lists over TemaDoc: above, the rows linked to the chosen theme or document,
// below, those that are not. Each command runs in one transaction of IBTransaction2: it is
// committed whole, or rolled back whole and both lists read again. The question editor it opens
// is given the form's choice, positioned on the pair of the linked row.
class TwoListLinker : public TBaseForm {
    Q_OBJECT
public:
    TwoListLinker(Tdm &dataModule, ContentChoice &choice, QWidget *owner = nullptr);
    ~TwoListLinker() override;

    // Opens the question editor on the pair of the current linked row.
    void bQuestClick();

protected:
    struct Link {
        int temaCode = 0;
        int temaLevel = 0;
        int docCode = 0;
        int docLevel = 0;
    };
    // What the form's two lists are, given once it has made them.
    struct Lists {
        Dataset *linked = nullptr;
        Dataset *unlinked = nullptr;
        DataGrid *linkedGrid = nullptr;
        QStringList keyFields; // a row's key in both lists, code first
        QString nameField;     // what the questions name a row by
        QString noun;          // the row as the questions speak of it ("тему")
    };
    void setLists(const Lists &lists);
    ContentChoice &choice() const { return m_choice; }

    virtual void openList(Dataset *ds);
    virtual void updateButtons() = 0;
    // Where the question editor is to position itself, from the linked row's key, into choice().
    virtual void chooseQuestPair(int code, int level) = 0;
    // What a failed command leaves beside the statements: dropped before and after the rollback.
    virtual void cancelCommand() {}
    virtual void releaseCommand() {}

    // The questions before a command; false when there is no row or the user says no.
    bool confirmAdd();
    bool confirmReduce();
    // Runs the steps of a command; on failure rolls IBTransaction2 back, shows the engine's
    // message and reads both lists again.
    void runLinked(const std::function<void()> &steps);
    void reopenLists(const QVariantList &linkedKey, const QVariantList &unlinkedKey);

    // The lists may be older than a link another user has made meanwhile.
    bool linkExists(const Link &link);
    void insertLink(const Link &link);
    // Only the link is deleted; its questions and their answers go with it in the base.
    void deleteLink(const Link &link);

    fb::Query dstChek;     // probe of one link (IBTransaction1)
    fb::Query sqlUpdQuest; // the writing statements (IBTransaction2)
    Tdm &m_dm;

private:
    static void bindLink(fb::Query &q, const Link &link);

    ContentChoice &m_choice;
    Lists m_lists;
};

// Opens the question editor modally over owner on the data module and the choice; it positions itself on the pair
// named by CurTemaCode/CurTemaLevel and CurDocCode/CurDocLevel when LocateCurTema/LocateCurDoc are
// set. Returns false when the program has no question editor: the command that asked then stops.
extern std::function<bool(Tdm &dataModule, ContentChoice &choice, QWidget *owner)> showQuestEditor;
