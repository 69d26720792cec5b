/*
 * Lists ticket sets by training program and opens the composer for the current set. The constant
 * table of SQL, captions and object names configures ProgramChildList, whose datasets and grids
 * are used here. On opening, the set's codes and the edit mode go into the shared ContentChoice
 * before the composer is made or shown, while the heading names are passed to its constructor.
 */
#include "content/tickets/QCardSet.h"

#include "common/frame/FormKit.h"
#include "content/ContentChoice.h"
#include "content/tickets/QCard.h"
#include "data/Dataset.h"

QPointer<TfmQCardSet> fmQCardSet;

namespace {

// Values are matched by position, so they must keep the field order of
// ProgramChildList::Description. qCnt is a counting subquery, 0 for a set without tickets, so the
// insert and update leave it out.
const ProgramChildList::Description Sets = {
    "fmQCardSet",
    QStringLiteral("Комплекты билетов"),
    QStringLiteral("select p.ProgCode, p.ProgLevel, p.ProgNum, p.ProgName,"
                   " (select count(*) from QCardSet s where s.ProgCode = p.ProgCode and s.ProgLevel = p.ProgLevel)"
                   " as qCnt from Programm p"),
    QStringLiteral("Комплектов"),
    "dstQCardSet",
    QStringLiteral("select s.QCardSetCode, s.QCardSetName, s.ProgCode, s.ProgLevel,"
                   " (select count(*) from QCard c where c.QCardSetCode = s.QCardSetCode) as qCnt from QCardSet s"
                   " where s.ProgCode = :ProgCode and s.ProgLevel = :ProgLevel ORDER BY s.QCardSetCode"),
    QStringLiteral("insert into QCardSet (QCARDSETCODE, QCARDSETNAME, PROGCODE, PROGLEVEL)"
                   " values (:QCARDSETCODE, :QCARDSETNAME, :PROGCODE, :PROGLEVEL)"),
    QStringLiteral("update QCardSet set QCARDSETNAME = :QCARDSETNAME, PROGCODE = :PROGCODE, PROGLEVEL = :PROGLEVEL"
                   " where QCARDSETCODE = :OLD_QCARDSETCODE"),
    QStringLiteral("delete from QCardSet where QCARDSETCODE = :OLD_QCARDSETCODE"),
    QStringLiteral("select s.QCardSetCode, s.QCardSetName, s.ProgCode, s.ProgLevel,"
                   " (select count(*) from QCard c where c.QCardSetCode = s.QCardSetCode) as qCnt from QCardSet s"
                   " where s.QCardSetCode = :QCARDSETCODE"),
    QStringLiteral("QCARDSETCODE"),
    QStringLiteral("GN_QCARDSET"),
    "ehQCardSet",
    QStringLiteral("QCARDSETNAME"),
    QStringLiteral("Комплект"),
    QStringLiteral("Просмотреть/Изменить комплект билетов"),
    true,
    QStringLiteral("QCNT"),
    QStringLiteral("Билетов"),
    QStringLiteral("Удалить комплект билетов\n\""),
};

} // namespace

TfmQCardSet::TfmQCardSet(Tdm &dataModule, ContentChoice &choice, QWidget *owner)
    : ProgramChildList(dataModule, Sets, owner), m_choice(choice)
{
    dstQCardSet = m_rows;
    ehQCardSet = m_rowGrid;
    // Must follow the two assignments above: the list copies the pointers, and ehQCardSet is null
    // until then.
    keepLayouts({ehProgList, ehQCardSet}, {Splitter1});
}

TfmQCardSet::~TfmQCardSet() = default;

void TfmQCardSet::bEditClick()
{
    Dataset *ds = dstQCardSet;
    if (!ds->isActive() || ds->currentRow() < 0)
        return;
    // Taken before the post below, which can end the insert state; an existing row being edited
    // also gives 1 but is not posted here.
    m_choice.EditMode = ds->isEditing() ? 1 : 0;
    if (ds->state() == Dataset::State::Insert) {
        // Tickets need their set in the base.
        if (!postBeforeOpening(ds, &m_postStored))
            return;
    }
    // A failed post returns before this point, so the choice keeps its previous codes.
    m_choice.CurQCardSetCode = ds->value(QStringLiteral("QCARDSETCODE")).toInt();
    m_choice.CurProgCode = ds->value(QStringLiteral("PROGCODE")).toInt();
    m_choice.CurProgLevel = ds->value(QStringLiteral("PROGLEVEL")).toInt();
    if (!fmQCard)
        fmQCard = makeCard();
    fmQCard->showModal();
}

TfmQCard *TfmQCardSet::makeCard()
{
    // Without a current row the heading gets an empty name.
    const QString progName =
        dstProg->hasCurrentRow() ? dstProg->value(QStringLiteral("PROGNAME")).toString() : QString();
    const QString setName =
        dstQCardSet->hasCurrentRow() ? dstQCardSet->value(QStringLiteral("QCARDSETNAME")).toString() : QString();
    return new TfmQCard(m_dm, m_choice, progName, setName, this);
}
