/*
 * Keeps a test composition in two forms: the documents of every theme, and a flat row table for
 * the one current theme. Loading fills the themes, applies and clamps stored counts and sorts;
 * FillTemaDocMem then builds the rows. Typed counts stay in the rows until writeBack or a
 * regrouping copies them to the documents. Rows and documents are matched by position, so the
 * documents must keep their sorted order between a fill and the copy back.
 */
#include "common/compose/TemaDocModel.h"

#include <QHash>

#include <algorithm>
#include <utility>

void TemaDocModel::clear()
{
    m_themes = {TTema()};
    m_temaIndex.clear();
    m_rows.clear();
    m_current = 0;
}

void TemaDocModel::setThemes(const QList<TTema> &themes)
{
    // The reset also drops the rows and the current theme, so no row of the old composition can be
    // written into the new one.
    clear();
    if (themes.isEmpty())
        return;
    m_themes = themes;
    for (int i = 1; i <= lastTema(); ++i)
        m_temaIndex.insert({m_themes[i].TemaCode, m_themes[i].TemaLevel}, i);
}

int TemaDocModel::addTema(int TemaLevel, int TemaCode, const QString &TemaName)
{
    TTema t;
    t.TemaLevel = TemaLevel;
    t.TemaCode = TemaCode;
    t.TemaName = TemaName;
    m_themes.append(t);
    m_temaIndex.insert({TemaCode, TemaLevel}, lastTema());
    return lastTema();
}

int TemaDocModel::addDoc(int tema, int DocLevel, int DocCode, const QString &DocName, int qCnt)
{
    if (!validTema(tema))
        return 0;
    TDoc d;
    d.DocLevel = DocLevel;
    d.DocCode = DocCode;
    d.DocName = DocName;
    d.qCnt = qCnt;
    TTema &t = m_themes[tema];
    t.Docs.append(d);
    t.qCnt += qCnt;
    return int(t.Docs.size()) - 1;
}

void TemaDocModel::applyStoredRows(const QList<TaskListRow> &rows)
{
    for (const TaskListRow &r : rows) {
        // The search starts past element 0, whose codes are 0/0 and would otherwise match a row
        // with zero codes.
        auto tema = std::find_if(m_themes.begin() + 1, m_themes.end(), [&](const TTema &t) {
            return t.TemaCode == r.TemaCode && t.TemaLevel == r.TemaLevel;
        });
        if (tema == m_themes.end())
            continue;
        auto doc = std::find_if(tema->Docs.begin() + 1, tema->Docs.end(),
                                [&](const TDoc &d) { return d.DocCode == r.DocCode && d.DocLevel == r.DocLevel; });
        if (doc == tema->Docs.end())
            continue;
        doc->SelQuest = r.QuestCnt;
        // Sorting puts a negative number before the ungrouped documents, which the table and the
        // write-back do not expect.
        doc->Grp = std::max(r.Grp, 0);
    }
}

void TemaDocModel::clampCounts()
{
    for (int i = 1; i <= lastTema(); ++i) {
        QList<TDoc> &docs = m_themes[i].Docs;
        // Pools are summed first because a member's limit depends on the whole group. Members with
        // 3 and 4 questions and a stored count of 9 both end at 7.
        QHash<int, int> pooled;
        for (int j = 1; j < docs.size(); ++j)
            if (docs[j].Grp != 0)
                pooled[docs[j].Grp] += docs[j].qCnt;
        for (int j = 1; j < docs.size(); ++j) {
            const int limit = docs[j].Grp == 0 ? docs[j].qCnt : pooled.value(docs[j].Grp);
            docs[j].SelQuest = std::clamp(docs[j].SelQuest, 0, std::max(limit, 0));
        }
    }
}

void TemaDocModel::arrangeThemes()
{
    for (int i = 1; i <= lastTema(); ++i) {
        // Sorting comes first: temaCount recognises a group by the change of number, so members
        // lying apart could be counted more than once.
        SortTemaDoc(i);
        m_themes[i].SelQuest = temaCount(i);
    }
}

int TemaDocModel::GroupCounter() const
{
    int highest = 0;
    if (validTema(m_current)) {
        const QList<TDoc> &docs = m_themes[m_current].Docs;
        for (int j = 1; j < docs.size(); ++j)
            highest = std::max(highest, docs[j].Grp);
    }
    return highest + 1;
}

MTDocRow *TemaDocModel::rowOf(int num)
{
    for (MTDocRow &r : m_rows)
        if (r.Num == num)
            return &r;
    return nullptr;
}

bool TemaDocModel::setSelQuest(int num, int value)
{
    MTDocRow *r = rowOf(num);
    if (r)
        r->SelQuest = value;
    return r != nullptr;
}

bool TemaDocModel::setChk(int num, bool checked)
{
    MTDocRow *r = rowOf(num);
    if (r)
        r->chk = checked;
    return r != nullptr;
}

CountEntry TemaDocModel::countEntry(const QString &text, int questCnt)
{
    bool ok = false;
    const int v = text.toInt(&ok);
    if (!ok)
        return {0, true};
    // Only the upper side is limited: with 8 questions, 12 becomes 8, while -3 stays -3.
    return {std::min(v, questCnt), false};
}

QString TemaDocModel::countEntryMessage()
{
    return QStringLiteral("Введите целое число");
}

GroupButtons TemaDocModel::groupButtons(bool editMode) const
{
    int marked = 0;
    bool groupMarked = false;
    for (const MTDocRow &r : m_rows) {
        if (!r.chk)
            continue;
        ++marked;
        groupMarked = groupMarked || r.Group != 0;
    }
    if (!editMode || marked == 0)
        return {};
    return {marked >= 2, groupMarked};
}

void TemaDocModel::SortTemaDoc(int tema)
{
    if (!validTema(tema))
        return;
    QList<TDoc> &docs = m_themes[tema].Docs;
    // Stable: equal numbers keep the order they had before the sort.
    std::stable_sort(docs.begin() + 1, docs.end(), [](const TDoc &a, const TDoc &b) { return a.Grp < b.Grp; });
}

// Works on documents sorted by group and starts a new number at each change: 0,0,2,5,5 becomes
// 0,0,1,2,2. A theme without ungrouped documents starts at 1, so 3,3,7 becomes 1,1,2. The result
// is indexed like docs, element 0 included.
QList<int> TemaDocModel::renumbered(const QList<TDoc> &docs)
{
    QList<int> grp(docs.size(), 0);
    if (docs.size() < 2)
        return grp;
    int last = docs[1].Grp;
    int counter = last != 0 ? 1 : 0;
    for (int j = 1; j < docs.size(); ++j) {
        if (docs[j].Grp != last) {
            last = docs[j].Grp;
            ++counter;
        }
        grp[j] = counter;
    }
    return grp;
}

void TemaDocModel::RenGroup(int tema)
{
    if (!validTema(tema))
        return;
    QList<TDoc> &docs = m_themes[tema].Docs;
    const QList<int> grp = renumbered(docs);
    for (int j = 1; j < docs.size(); ++j)
        docs[j].Grp = grp[j];
}

int TemaDocModel::FillTemaDocMem(int tema)
{
    m_rows.clear();
    m_current = validTema(tema) ? tema : 0;
    if (!m_current)
        return 0;
    const QList<TDoc> &docs = m_themes[tema].Docs;
    const int n = int(docs.size()) - 1;
    int total = 0;
    int j = 1;

    auto append = [&](MTDocRow row) {
        row.Num = int(m_rows.size()) + 1;
        total += row.SelQuest;
        m_rows.append(row);
    };

    // Relies on the sort: ungrouped documents come first, so this loop ends at the first grouped
    // one. Groups 0,0,1,1 give two document rows and one group row.
    for (; j <= n && docs[j].Grp == 0; ++j) {
        const TDoc &d = docs[j];
        MTDocRow row;
        row.Name = d.DocName;
        row.SelQuest = d.SelQuest;
        row.QuestCnt = d.qCnt;
        row.Level = d.DocLevel;
        row.Code = d.DocCode;
        append(row);
    }
    // One row per run of equal group numbers; the group's count is its last member's.
    while (j <= n) {
        MTDocRow group;
        group.Group = docs[j].Grp;
        for (; j <= n && docs[j].Grp == group.Group; ++j) {
            const TDoc &d = docs[j];
            if (!group.Name.isEmpty())
                group.Name += QStringLiteral("\n\n");
            // The name goes in last, so a percent sequence inside it is not taken for a
            // placeholder.
            group.Name += QStringLiteral("{%1/%2} %3").arg(d.DocCode).arg(d.DocLevel).arg(d.DocName);
            group.QuestCnt += d.qCnt;
            group.SelQuest = d.SelQuest;
        }
        append(group);
    }
    m_themes[tema].SelQuest = total;
    return total;
}

// The k-th row in append order is the k-th ungrouped document or the k-th group.
void TemaDocModel::copyRowCounts()
{
    if (!validTema(m_current))
        return;
    QList<TDoc> &docs = m_themes[m_current].Docs;
    // k is the number of the row the document belongs to: groups 0,0,1,1,2 give 1,2,3,3,4. It
    // compares the documents' own numbers and not the row's Group, so it still fits after RenGroup
    // has changed them.
    int k = 0;
    int lastGroup = 0;
    for (int j = 1; j < docs.size(); ++j) {
        if (docs[j].Grp == 0) {
            ++k;
        } else if (docs[j].Grp != lastGroup) {
            ++k;
            lastGroup = docs[j].Grp;
        }
        if (k >= 1 && k <= m_rows.size())
            docs[j].SelQuest = m_rows[k - 1].SelQuest;
    }
}

int TemaDocModel::writeBack()
{
    if (validTema(m_current)) {
        // Renumbering keeps the order and the borders between groups, so the rows still line up
        // with the documents. The theme's count is taken after the copy, to include what was
        // typed.
        RenGroup(m_current);
        copyRowCounts();
        m_themes[m_current].SelQuest = temaCount(m_current);
    }
    return overallTotal();
}

// The documents of every marked row (a single document, or all members of a group) get the group
// number grp and the count 0; then the theme is sorted and refilled.
int TemaDocModel::regroup(int grp)
{
    if (!validTema(m_current))
        return 0;
    // The refill below rebuilds the rows from the documents, so counts typed in unmarked rows must
    // be stored there first.
    copyRowCounts();
    QList<TDoc> &docs = m_themes[m_current].Docs;
    const int n = int(docs.size()) - 1;
    int j = 1;
    for (const MTDocRow &row : std::as_const(m_rows)) {
        if (j > n)
            break;
        // The old number is kept because the loop overwrites Grp as it goes, and later members are
        // still compared by it. With groups 0,0,1,1, rows 1 and 3 marked and grp 2, the numbers
        // become 2,0,2,2 and sort to 0,2,2,2.
        const int g = docs[j].Grp;
        do {
            if (row.chk) {
                docs[j].Grp = grp;
                docs[j].SelQuest = 0;
            }
            ++j;
        } while (g != 0 && j <= n && docs[j].Grp == g);
    }
    SortTemaDoc(m_current);
    return FillTemaDocMem(m_current);
}

int TemaDocModel::bGruopClick()
{
    // Taken now, not from the last fill: after a write-back that no refill followed, a number
    // kept from then may already name a group of the theme.
    return regroup(GroupCounter());
}

int TemaDocModel::bUnGroupClick()
{
    // Number 0 makes each member a document row again; a marked row that was not grouped also has
    // its count set to 0.
    return regroup(0);
}

int TemaDocModel::temaCount(int tema) const
{
    return countOf(tema, false);
}

int TemaDocModel::temaDrawCount(int tema) const
{
    return countOf(tema, true);
}

int TemaDocModel::countOf(int tema, bool drawn) const
{
    if (!validTema(tema))
        return 0;
    const QList<TDoc> &docs = m_themes[tema].Docs;
    if (docs.size() < 2)
        return 0;
    auto count = [drawn](const TDoc &d) { return drawn ? std::max(d.SelQuest, 0) : d.SelQuest; };
    // The first document counts whether grouped or not, and sets the group to compare with. Groups
    // 0,1,1,2 with counts 2,5,5,3 give 2+5+3 = 10.
    int sum = count(docs[1]);
    int lastGroup = docs[1].Grp;
    for (int j = 2; j < docs.size(); ++j) {
        if (docs[j].Grp == 0) {
            sum += count(docs[j]);
        } else if (docs[j].Grp != lastGroup) {
            sum += count(docs[j]);
            lastGroup = docs[j].Grp;
        }
    }
    return sum;
}

int TemaDocModel::overallTotal() const
{
    int sum = 0;
    for (int i = 1; i <= lastTema(); ++i)
        sum += temaCount(i);
    return sum;
}

int TemaDocModel::rowsTotal() const
{
    int sum = 0;
    for (const MTDocRow &r : m_rows)
        sum += r.SelQuest;
    return sum;
}

int TemaDocModel::rowsDrawTotal() const
{
    int sum = 0;
    for (const MTDocRow &r : m_rows)
        sum += std::max(r.SelQuest, 0);
    return sum;
}

int TemaDocModel::drawTotal() const
{
    int sum = 0;
    for (int i = 1; i <= lastTema(); ++i)
        sum += i == m_current ? rowsDrawTotal() : temaDrawCount(i);
    // The current theme's typed counts may not have reached its documents yet, so its rows are
    // read instead.
    return sum;
}

int TemaDocModel::applyRowsTotal()
{
    if (validTema(m_current))
        m_themes[m_current].SelQuest = rowsTotal();
    int sum = 0;
    for (int i = 1; i <= lastTema(); ++i)
        sum += m_themes[i].SelQuest;
    return sum;
}

QList<TaskListRow> TemaDocModel::rowsToStore() const
{
    QList<TaskListRow> out;
    for (int i = 1; i <= lastTema(); ++i) {
        const TTema &t = m_themes[i];
        // Numbered over the whole theme before the count filter, and in a separate list, so saving
        // leaves the documents' own numbers as they are.
        const QList<int> grp = renumbered(t.Docs);
        for (int j = 1; j < t.Docs.size(); ++j) {
            const TDoc &d = t.Docs[j];
            if (d.SelQuest > 0)
                out.append({t.TemaCode, t.TemaLevel, d.DocCode, d.DocLevel, d.SelQuest, grp[j]});
        }
    }
    return out;
}
