#pragma once

#include <QHash>
#include <QList>
#include <QPair>
#include <QString>

#include <optional>

// The composition of a test by theme and document, and every rule of it: the template composer of
// the content program and the test composer of the testing program both keep their counts and
// document groups here and only show what it holds. No database, no widget: a form loads the
// themes and documents, applies the stored rows, shows MTDoc() and hands back what the user typed
// and marked by the row's Num.
//
// Themes and documents are numbered from 1; element 0 of Themes() and of every Docs is unused.

struct TDoc {
    int DocLevel = 0;
    int DocCode = 0;
    int qCnt = 0;     // questions of this theme and document in the program
    int SelQuest = 0; // questions to draw; every member of a group carries the group's count
    int Grp = 0;      // group within the theme, 0 = not grouped
    QString DocName;
};

struct TTema {
    int TemaLevel = 0;
    int TemaCode = 0;
    int qCnt = 0;     // summed over the theme's documents
    int SelQuest = 0; // ungrouped documents' counts plus each group's count once
    QString TemaName;
    QList<TDoc> Docs{TDoc()};
};

// A row of the current theme's document table: one per ungrouped document, then one per group.
struct MTDocRow {
    bool chk = false;
    int Num = 0;   // position in append order, from 1
    QString Name;  // DocName; for a group one "{DocCode/DocLevel} DocName" line per member
    int Group = 0; // 0 for a document row
    int SelQuest = 0;
    int QuestCnt = 0;         // a group pools its members' questions
    std::optional<int> Level; // empty on a group row
    std::optional<int> Code;  // empty on a group row
};

// A row of a template as stored (TaskList) and as read back.
struct TaskListRow {
    int TemaCode = 0;
    int TemaLevel = 0;
    int DocCode = 0;
    int DocLevel = 0;
    int QuestCnt = 0;
    int Grp = 0;
    bool operator==(const TaskListRow &o) const
    {
        return TemaCode == o.TemaCode && TemaLevel == o.TemaLevel && DocCode == o.DocCode && DocLevel == o.DocLevel
               && QuestCnt == o.QuestCnt && Grp == o.Grp;
    }
};

// A count typed into "Выбрано": the value to keep and whether "Введите целое число" is to be shown.
struct CountEntry {
    int value = 0;
    bool messageDue = false;
};

struct GroupButtons {
    bool bGruop = false;
    bool bUnGroup = false;
};

class TemaDocModel {
public:
    // Loading: themes in the order of the theme list, each theme's documents in load order
    // (DocLevel, then DocCode). Both return the new index.
    void clear();
    int addTema(int TemaLevel, int TemaCode, const QString &TemaName);
    int addDoc(int tema, int DocLevel, int DocCode, const QString &DocName, int qCnt);

    // The template's stored rows: each finds the first theme and, in it, the first document with
    // its codes and levels and gives it its count and group; a row naming neither is ignored.
    // A group number below 0 is taken as ungrouped, as no composition ever writes one.
    void applyStoredRows(const QList<TaskListRow> &rows);
    // Stored counts held to what can be drawn now: a document's to 0..its questions, a group's to
    // 0..its members' questions together.
    void clampCounts();
    // After loading and applying: every theme sorted, with its count.
    void arrangeThemes();

    QList<TTema> &Themes() { return m_themes; }
    const QList<TTema> &Themes() const { return m_themes; }
    int lastTema() const { return int(m_themes.size()) - 1; } // 0 without themes
    // A composition handed over whole (the test composer's template mode); the index follows it.
    void setThemes(const QList<TTema> &themes);
    // The theme with these codes, as the theme lists name their rows; 0 when there is none.
    int temaOf(int TemaCode, int TemaLevel) const { return m_temaIndex.value({TemaCode, TemaLevel}); }

    // The rows of the theme last filled, in append order; a form's display order may differ.
    const QList<MTDocRow> &MTDoc() const { return m_rows; }
    int currentTema() const { return m_current; }
    // One above the highest group number of the current theme: the number grouping gives next.
    int GroupCounter() const;

    // What the user did on a row, found by its Num. False when no row has that Num.
    bool setSelQuest(int num, int value);
    bool setChk(int num, bool checked);
    static CountEntry countEntry(const QString &text, int questCnt);
    static QString countEntryMessage();
    GroupButtons groupButtons(bool editMode) const;

    // The operations of a theme; a theme index outside 1..lastTema() does nothing.
    // SortTemaDoc and RenGroup leave MTDoc() as it is, so the current theme is refilled after a
    // sort before its rows are written back.
    void SortTemaDoc(int tema);
    void RenGroup(int tema);
    // Fills MTDoc() for the theme (documents sorted), makes it current and returns its total.
    int FillTemaDocMem(int tema);
    // Leaving the current theme: renumbers its groups, copies the rows' counts into its documents
    // (a group row's into every member) and returns the overall total.
    int writeBack();
    // Group and ungroup the documents of the marked rows; both refill and return the theme total.
    int bGruopClick();
    int bUnGroupClick();

    // A theme's count from its documents, each group once; 0 for an index outside the themes.
    int temaCount(int tema) const;
    // Sum of temaCount over all themes.
    int overallTotal() const;
    // While counts are typed: the sum of the rows' counts (a group once), and, after taking that
    // sum as the current theme's SelQuest, the sum of SelQuest over all themes.
    int rowsTotal() const;
    int applyRowsTotal();
    // The same counts as a draw takes them: a negative count is kept as typed but draws nothing,
    // so it counts 0. drawTotal() takes the current theme by its rows, the others by temaCount's
    // rule.
    int temaDrawCount(int tema) const;
    int rowsDrawTotal() const;
    int drawTotal() const;

    // The rows a save writes once the current theme is written back: theme by theme, every
    // document with SelQuest > 0, its group number as RenGroup gives it, so every theme's groups
    // are stored as 1..n. Empty means there is nothing to store; refusing that is the form's.
    QList<TaskListRow> rowsToStore() const;

private:
    bool validTema(int tema) const { return tema >= 1 && tema < m_themes.size(); }
    MTDocRow *rowOf(int num);
    void copyRowCounts();
    int regroup(int grp);
    static QList<int> renumbered(const QList<TDoc> &docs);
    int countOf(int tema, bool drawn) const;

    QList<TTema> m_themes{TTema()};
    QHash<QPair<int, int>, int> m_temaIndex; // (TemaCode, TemaLevel) -> theme
    QList<MTDocRow> m_rows;
    int m_current = 0;
};
