#include "content/templates/TaskList.h"

#include "app/Application.h"
#include "common/FormKit.h"
#include "content/templates/TaskCard.h"
#include "content/progcopy/ProgForms.h"
#include "content/dmMain.h"
#include "data/Abort.h"
#include "data/Dataset.h"
#include "widgets/DataGrid.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QPushButton>
#include <QSplitter>
#include <QVBoxLayout>

QPointer<TfmTaskList> fmTaskList;

namespace {

const QString SqlProg = QStringLiteral(
    "select p.ProgCode, p.ProgLevel, p.ProgNum, p.ProgName,"
    " (select count(*) from Task t where t.ProgCode = p.ProgCode and t.ProgLevel = p.ProgLevel) as qCnt"
    " from Programm p");

const QString SqlTask = QStringLiteral(
    "select ts.TaskCode, ts.TestCode, ts.TaskName, ts.ProgCode, ts.ProgLevel from Task ts"
    " where ts.ProgCode = :ProgCode and ts.ProgLevel = :ProgLevel ORDER BY ts.TaskCode");
const QString SqlTaskInsert = QStringLiteral(
    "insert into Task (PROGCODE, PROGLEVEL, TASKCODE, TASKNAME, TESTCODE)"
    " values (:PROGCODE, :PROGLEVEL, :TASKCODE, :TASKNAME, :TESTCODE)");
const QString SqlTaskModify = QStringLiteral(
    "update Task set PROGCODE = :PROGCODE, PROGLEVEL = :PROGLEVEL, TASKNAME = :TASKNAME, TESTCODE = :TESTCODE"
    " where TASKCODE = :OLD_TASKCODE");
const QString SqlTaskDelete = QStringLiteral("delete from Task where TASKCODE = :OLD_TASKCODE");
const QString SqlTaskRefresh = QStringLiteral(
    "select ts.TaskCode, ts.TestCode, ts.TaskName, ts.ProgCode, ts.ProgLevel from Task ts"
    " where ts.TaskCode = :TASKCODE");

} // namespace

TfmTaskList::TfmTaskList(QWidget *owner) : TBaseForm(owner)
{
    setObjectName(QStringLiteral("fmTaskList"));
    setWindowTitle(QStringLiteral("Шаблоны тестов"));
    setMinimumSize(800, 600);
    resize(800, 600);

    dstProg = programsAbove(SqlProg, this);

    dstTask = new Dataset(this);
    dstTask->setObjectName(QStringLiteral("dstTask"));
    dstTask->setTransaction(dm->IBTransaction1);
    dstTask->setSelectSql(SqlTask);
    dstTask->setInsertSql(SqlTaskInsert);
    dstTask->setModifySql(SqlTaskModify);
    dstTask->setDeleteSql(SqlTaskDelete);
    dstTask->setRefreshSql(SqlTaskRefresh);
    dstTask->setKeyFields({QStringLiteral("TASKCODE")});
    dstTask->setGenerator(QStringLiteral("TASKCODE"), QStringLiteral("GN_TASKCODE"));
    dstTask->setCachedUpdates(true);
    dstTask->setMaster(dstProg);
    dstTask->setHook(Dataset::AfterInsert, [this](Dataset &ds) { dstTaskAfterInsert(ds); });
    commitEachChange(dstTask, &m_postStored);
    dstTask->setHook(Dataset::BeforeDelete, [this](Dataset &ds) { dstTaskBeforeDelete(ds); });

    Splitter1 = new QSplitter(Qt::Vertical, this);
    Splitter1->setObjectName(QStringLiteral("Splitter1"));
    Splitter1->setChildrenCollapsible(false);

    ehProgList = programGridAbove(dstProg, QStringLiteral("Шаблонов"), Splitter1);

    ehTaskList = new DataGrid(Splitter1);
    ehTaskList->setObjectName(QStringLiteral("ehTaskList"));
    ehTaskList->setInsertAppends(true);
    ehTaskList->setColumnsFitWidth(true);
    ehTaskList->addColumn(QStringLiteral("TASKCODE"), QStringLiteral("Код"), 60)
        .setReadOnly()
        .setFooter(GridColumn::Footer::Count);
    GridColumn::Button card;
    card.name = QStringLiteral("bEdit");
    card.hint = QStringLiteral("Посмотреть/Изменить шаблон теста");
    card.style = GridColumn::ButtonStyle::Ellipsis;
    card.clicked = [this](int) { bEditClick(); };
    ehTaskList->addColumn(QStringLiteral("TASKNAME"), QStringLiteral("Шаблон теста"), 600).addButton(card);
    ehTaskList->setDataset(dstTask);

    Splitter1->addWidget(ehProgList);
    Splitter1->addWidget(ehTaskList);
    Splitter1->setSizes({300, 250});

    pnBottom = new QWidget(this);
    pnBottom->setObjectName(QStringLiteral("pnBottom"));
    bExit = namedButton("bExit", QStringLiteral("Выход"), QStringLiteral("Закрыть окно"), pnBottom);
    auto *bottom = new QHBoxLayout(pnBottom);
    bottom->addStretch(1);
    bottom->addWidget(bExit);
    connect(bExit, &QPushButton::clicked, this, &QWidget::close);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Splitter1, 1);
    layout->addWidget(pnBottom);

    keepLayouts({ehTaskList, ehProgList}, {Splitter1});

    dstProg->open();
    dstTask->open();
}

TfmTaskList::~TfmTaskList() = default;

void TfmTaskList::dstTaskAfterInsert(Dataset &ds)
{
    // The template belongs to the program it is created under; its regulation comes with the
    // composer's first save.
    takeCurrentProgram(ds, dstProg);
}

void TfmTaskList::dstTaskBeforeDelete(Dataset &ds)
{
    if (!ask(QStringLiteral("Удалить\n\"") + ds.value(QStringLiteral("TASKNAME")).toString() + QStringLiteral("\"?"),
             QMessageBox::Question, this))
        throw Abort();
}

void TfmTaskList::bEditClick()
{
    Dataset *ds = dstTask;
    if (!ds->isActive() || ds->currentRow() < 0)
        return;
    CurTestCode = ds->value(QStringLiteral("TESTCODE")).toInt();
    CurProgCode = ds->value(QStringLiteral("PROGCODE")).toInt();
    CurProgLevel = ds->value(QStringLiteral("PROGLEVEL")).toInt();
    EditMode = ds->isEditing() ? 1 : 0;
    if (EditMode == 1) {
        // The composer writes into the Task row: it must be in the base first.
        if (!postBeforeOpening(ds, &m_postStored))
            return;
    }
    if (!fmTaskCard)
        fmTaskCard = new TfmTaskCard(this);
    fmTaskCard->showModal();
}

void TfmTaskList::closeEvent(QCloseEvent *e)
{
    TBaseForm::closeEvent(e);
    dstTask->close();
    dstProg->close();
}
