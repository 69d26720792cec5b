#include "content/templates/TaskList.h"

#include "common/frame/FormKit.h"
#include "content/ContentChoice.h"
#include "content/templates/TaskCard.h"
#include "data/Dataset.h"

QPointer<TfmTaskList> fmTaskList;

namespace {

const ProgramChildList::Description Templates = {
    "fmTaskList",
    QStringLiteral("Шаблоны тестов"),
    QStringLiteral("select p.ProgCode, p.ProgLevel, p.ProgNum, p.ProgName,"
                   " (select count(*) from Task t where t.ProgCode = p.ProgCode and t.ProgLevel = p.ProgLevel) as qCnt"
                   " from Programm p"),
    QStringLiteral("Шаблонов"),
    "dstTask",
    QStringLiteral("select ts.TaskCode, ts.TestCode, ts.TaskName, ts.ProgCode, ts.ProgLevel from Task ts"
                   " where ts.ProgCode = :ProgCode and ts.ProgLevel = :ProgLevel ORDER BY ts.TaskCode"),
    QStringLiteral("insert into Task (PROGCODE, PROGLEVEL, TASKCODE, TASKNAME, TESTCODE)"
                   " values (:PROGCODE, :PROGLEVEL, :TASKCODE, :TASKNAME, :TESTCODE)"),
    QStringLiteral("update Task set PROGCODE = :PROGCODE, PROGLEVEL = :PROGLEVEL, TASKNAME = :TASKNAME,"
                   " TESTCODE = :TESTCODE where TASKCODE = :OLD_TASKCODE"),
    QStringLiteral("delete from Task where TASKCODE = :OLD_TASKCODE"),
    QStringLiteral("select ts.TaskCode, ts.TestCode, ts.TaskName, ts.ProgCode, ts.ProgLevel from Task ts"
                   " where ts.TaskCode = :TASKCODE"),
    QStringLiteral("TASKCODE"),
    QStringLiteral("GN_TASKCODE"),
    "ehTaskList",
    QStringLiteral("TASKNAME"),
    QStringLiteral("Шаблон теста"),
    QStringLiteral("Посмотреть/Изменить шаблон теста"),
    false,
    QString(),
    QString(),
    QStringLiteral("Удалить\n\""),
};

} // namespace

TfmTaskList::TfmTaskList(Tdm &dataModule, ContentChoice &choice, QWidget *owner)
    : ProgramChildList(dataModule, Templates, owner), m_choice(choice)
{
    dstTask = m_rows;
    ehTaskList = m_rowGrid;
    keepLayouts({ehTaskList, ehProgList}, {Splitter1});
}

TfmTaskList::~TfmTaskList() = default;

void TfmTaskList::bEditClick()
{
    Dataset *ds = dstTask;
    if (!ds->isActive() || ds->currentRow() < 0)
        return;
    m_choice.CurTestCode = ds->value(QStringLiteral("TESTCODE")).toInt();
    m_choice.CurProgCode = ds->value(QStringLiteral("PROGCODE")).toInt();
    m_choice.CurProgLevel = ds->value(QStringLiteral("PROGLEVEL")).toInt();
    m_choice.EditMode = ds->isEditing() ? 1 : 0;
    if (m_choice.EditMode == 1) {
        // The composer writes into the Task row: it must be in the base first.
        if (!postBeforeOpening(ds, &m_postStored))
            return;
    }
    if (!fmTaskCard)
        fmTaskCard = makeCard();
    fmTaskCard->showModal();
}

TfmTaskCard *TfmTaskList::makeCard()
{
    Dataset *ds = dstTask;
    const int taskCode = ds->hasCurrentRow() ? ds->value(QStringLiteral("TASKCODE")).toInt() : 0;
    auto *card = new TfmTaskCard(m_dm, m_choice, taskCode, this);
    connect(card, &TfmTaskCard::saved, this, [ds] {
        if (ds->hasCurrentRow() && !ds->isEditing())
            ds->refreshRecord();
    });
    return card;
}
