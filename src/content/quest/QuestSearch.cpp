/*
 * Finds questions by code or by a piece of text and steps through the hits. bFindClick gets the
 * string from the dialog and passes it to search, which picks a statement by scope and kind of
 * string, opens dstFind and shows the first hit; step then moves within that open result. Hits
 * reach the owner's lists through the locate callback, and the after callback follows. m_count,
 * taken when the result opens, and the position in dstFind drive the counter and the step buttons.
 * Scope and program are read when a search starts, so they must be set before it.
 */
#include "content/quest/QuestSearch.h"

#include "app/MessageBox.h"
#include "common/frame/FormKit.h"
#include "content/Find.h"
#include "content/import/QuestText.h"
#include "data/Dataset.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace {

// The pieces are macros because QStringLiteral needs a literal: the neighbouring strings are
// joined at compile time. The conditions start with a space, which keeps the words apart after
// joining.
#define FIND_COLUMNS                                                                                                   \
    "select q.SysQuestCode, q.SysQuestLevel, q.QuestText, q.TemaCode, q.TemaLevel, q.DocCode, q.DocLevel from Quest q"
// Membership is matched on code and level together: question 12 of level 1 is not a member if the
// program holds just question 12 of level 2.
#define MEMBER                                                                                                          \
    " exists (select 1 from QuestProg qp where qp.SysQuestCode = q.SysQuestCode and qp.SysQuestLevel = q.SysQuestLevel" \
    " and qp.ProgCode = :ProgCode and qp.ProgLevel = :ProgLevel)"
// The level is not tested, so one code can give several hits if it exists at several levels.
#define BY_CODE " where q.SysQuestCode = :FindCode"
// CONTAINING in Firebird matches a substring without regard to case and treats % and _ as ordinary
// characters.
#define BY_TEXT " where q.QuestText CONTAINING :FindText"
#define TEXT_ORDER " order by q.SysQuestCode"

const QString ByCode = QStringLiteral(FIND_COLUMNS BY_CODE);
const QString ByText = QStringLiteral(FIND_COLUMNS BY_TEXT TEXT_ORDER);
const QString MemberByCode = QStringLiteral(FIND_COLUMNS BY_CODE " and" MEMBER);
const QString MemberByText = QStringLiteral(FIND_COLUMNS BY_TEXT " and" MEMBER TEXT_ORDER);
const QString OtherByCode = QStringLiteral(FIND_COLUMNS BY_CODE " and not" MEMBER);
const QString OtherByText = QStringLiteral(FIND_COLUMNS BY_TEXT " and not" MEMBER TEXT_ORDER);

#undef FIND_COLUMNS
#undef MEMBER
#undef BY_CODE
#undef BY_TEXT
#undef TEXT_ORDER

} // namespace

// The returned reference stays valid after the call because it names a constant of this file.
// Scope::All leaves the switch and takes the last return.
const QString &QuestSearch::statement(Scope scope, bool isCode)
{
    switch (scope) {
    case Scope::Members: return isCode ? MemberByCode : MemberByText;
    case Scope::NonMembers: return isCode ? OtherByCode : OtherByText;
    case Scope::All: break;
    }
    return isCode ? ByCode : ByText;
}

QuestSearch::QuestSearch(fb::Transaction *tr, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("pnlFind"));
    bPrev = namedButton("bPrev", QStringLiteral("<"), QStringLiteral("Назад"), this);
    bFind = namedButton("bFind", QStringLiteral("Поиск"), QStringLiteral("Глобальный поиск тестового задания"), this);
    bNext = namedButton("bNext", QStringLiteral(">"), QStringLiteral("Вперёд"), this);
    bClear = namedButton("bClear", QStringLiteral("x"), QStringLiteral("Очистить строку поиска"), this);
    // bFind is left out because it is the one button that needs no earlier result.
    for (QPushButton *b : {bPrev, bNext, bClear}) {
        b->setEnabled(false);
        b->setFixedWidth(32);
    }
    lbFoundCnt = new QLabel(this);
    lbFoundCnt->setObjectName(QStringLiteral("lbFoundCnt"));
    lbFoundCnt->setMinimumWidth(90);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    for (QWidget *w : {static_cast<QWidget *>(bPrev), static_cast<QWidget *>(bFind), static_cast<QWidget *>(bNext),
                       static_cast<QWidget *>(bClear), static_cast<QWidget *>(lbFoundCnt)})
        row->addWidget(w);

    dstFind = new Dataset(this);
    dstFind->setObjectName(QStringLiteral("dstFind"));
    dstFind->setTransaction(tr);
    dstFind->setReadOnly(true);

    connect(bFind, &QPushButton::clicked, this, &QuestSearch::bFindClick);
    connect(bPrev, &QPushButton::clicked, this, &QuestSearch::bPrevClick);
    connect(bNext, &QPushButton::clicked, this, &QuestSearch::bNextClick);
    connect(bClear, &QPushButton::clicked, this, &QuestSearch::bClearClick);
}

// Just stores the pair: a result already open is not read again, and Scope::All makes no use of
// it.
void QuestSearch::setProgram(const QVariant &progCode, const QVariant &progLevel)
{
    m_progCode = progCode;
    m_progLevel = progLevel;
}

void QuestSearch::bFindClick()
{
    if (!fmFind)
        fmFind = new TfmFind(window());
    // Freed whatever the search does, so the next one starts with an empty string.
    struct FreeDialog {
        ~FreeDialog() { delete fmFind.data(); }
    } freeDialog;
    // The outcome is read from FindStr, not from the result of exec. An empty string returns
    // before search, so the former hits, buttons and counter stay as they were.
    fmFind->exec();
    if (FindStr.isEmpty())
        return;
    search(FindStr);
}

void QuestSearch::search(const QString &text)
{
    // Switched off first and turned on again just as far as the new result allows, so a search
    // without hits leaves them off.
    bPrev->setEnabled(false);
    bNext->setEnabled(false);
    bClear->setEnabled(false);
    int code = 0;
    // A string that reads as a whole number is taken as a code: "125" looks for question 125, not
    // for a text with these digits.
    const bool byCode = questtext::readWhole(text, &code);
    dstFind->close();
    dstFind->setSelectSql(statement(m_scope, byCode));
    if (byCode)
        dstFind->setParam(QStringLiteral("FindCode"), code);
    else
        dstFind->setParam(QStringLiteral("FindText"), text);
    // Only the member and non-member statements have these two parameters.
    if (m_scope != Scope::All) {
        dstFind->setParam(QStringLiteral("ProgCode"), m_progCode);
        dstFind->setParam(QStringLiteral("ProgLevel"), m_progLevel);
    }
    dstFind->open();
    m_count = dstFind->recordCount();
    if (m_count == 0) {
        lbFoundCnt->clear();
        app::messageBox(byCode ? QStringLiteral("Запись с кодом: ") + text + QStringLiteral(" не найдена")
                               : QStringLiteral("Запись с текстом:\n\"") + text + QStringLiteral("\"\nне найдена"),
                        AttentionCaption, QMessageBox::Information, QMessageBox::Ok, window());
    } else {
        bClear->setEnabled(true);
        // The first hit has nothing before it, so bPrev stays off; with a single hit bNext stays
        // off too.
        bNext->setEnabled(m_count > 1);
        dstFind->first();
        showPosition();
        // The first hit is checked in both EveryLocate and FirstOnly, while step checks in
        // EveryLocate alone.
        locateCurrent(m_check != Check::Off);
    }
    if (m_after)
        m_after();
}

// Moves within the open result without querying again; once bClearClick has closed it, the guard
// returns at once.
void QuestSearch::step(int distance)
{
    if (!dstFind->isActive() || dstFind->isEmpty())
        return;
    dstFind->moveBy(distance);
    showPosition();
    locateCurrent(m_check == Check::EveryLocate);
    if (m_after)
        m_after();
    // recNo counts from 1: of 3 hits, position 2 enables both buttons, and position 3 turns bNext
    // off.
    bPrev->setEnabled(dstFind->recNo() > 1);
    bNext->setEnabled(dstFind->recNo() < m_count);
}

void QuestSearch::bPrevClick()
{
    step(-1);
}

void QuestSearch::bNextClick()
{
    step(1);
}

// Drops the result but leaves the owner's lists where the last hit put them; the after callback is
// not run.
void QuestSearch::bClearClick()
{
    dstFind->close();
    dstFind->setSelectSql(QString());
    m_count = 0;
    lbFoundCnt->clear();
    bPrev->setEnabled(false);
    bNext->setEnabled(false);
    bClear->setEnabled(false);
}

void QuestSearch::showPosition()
{
    lbFoundCnt->setText(QString::number(dstFind->recNo()) + QStringLiteral(" из ") + QString::number(m_count));
}

// With no locate callback set, a hit counts as not found, so a checked search reports it as
// unavailable.
void QuestSearch::locateCurrent(bool check)
{
    const bool found = m_locate ? m_locate(*dstFind) : false;
    if (check && !found)
        app::messageBox(QStringLiteral("Запись с кодом: ") + dstFind->value(QStringLiteral("SYSQUESTCODE")).toString()
                            + QStringLiteral(" уровня ") + dstFind->value(QStringLiteral("SYSQUESTLEVEL")).toString()
                            + QStringLiteral(" недоступна в текущем режиме"),
                        AttentionCaption, QMessageBox::Information, QMessageBox::Ok, window());
}
