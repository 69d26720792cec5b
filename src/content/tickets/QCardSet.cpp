#include "content/tickets/QCardSet.h"

#include "app/Application.h"
#include "common/FormKit.h"
#include "content/tickets/QCard.h"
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

QPointer<TfmQCardSet> fmQCardSet;

namespace {

const QString SqlProg = QStringLiteral(
    "select p.ProgCode, p.ProgLevel, p.ProgNum, p.ProgName,"
    " (select count(*) from QCardSet s where s.ProgCode = p.ProgCode and s.ProgLevel = p.ProgLevel) as qCnt"
    " from Programm p");

#define SET_COLUMNS                                                                                                 \
    "select s.QCardSetCode, s.QCardSetName, s.ProgCode, s.ProgLevel,"                                               \
    " (select count(*) from QCard c where c.QCardSetCode = s.QCardSetCode) as qCnt from QCardSet s"
const QString SqlSet = QStringLiteral(
    SET_COLUMNS " where s.ProgCode = :ProgCode and s.ProgLevel = :ProgLevel ORDER BY s.QCardSetCode");
const QString SqlSetRefresh = QStringLiteral(SET_COLUMNS " where s.QCardSetCode = :QCARDSETCODE");
#undef SET_COLUMNS
const QString SqlSetInsert = QStringLiteral(
    "insert into QCardSet (QCARDSETCODE, QCARDSETNAME, PROGCODE, PROGLEVEL)"
    " values (:QCARDSETCODE, :QCARDSETNAME, :PROGCODE, :PROGLEVEL)");
const QString SqlSetModify = QStringLiteral(
    "update QCardSet set QCARDSETNAME = :QCARDSETNAME, PROGCODE = :PROGCODE, PROGLEVEL = :PROGLEVEL"
    " where QCARDSETCODE = :OLD_QCARDSETCODE");
const QString SqlSetDelete = QStringLiteral("delete from QCardSet where QCARDSETCODE = :OLD_QCARDSETCODE");

} // namespace

TfmQCardSet::TfmQCardSet(QWidget *owner) : TBaseForm(owner)
{
    setObjectName(QStringLiteral("fmQCardSet"));
    setWindowTitle(QStringLiteral("Комплекты билетов"));
    setMinimumSize(800, 600);
    resize(800, 600);

    dstProg = programsAbove(SqlProg, this);

    dstQCardSet = new Dataset(this);
    dstQCardSet->setObjectName(QStringLiteral("dstQCardSet"));
    dstQCardSet->setTransaction(dm->IBTransaction1);
    dstQCardSet->setSelectSql(SqlSet);
    dstQCardSet->setInsertSql(SqlSetInsert);
    dstQCardSet->setModifySql(SqlSetModify);
    dstQCardSet->setDeleteSql(SqlSetDelete);
    dstQCardSet->setRefreshSql(SqlSetRefresh);
    dstQCardSet->setKeyFields({QStringLiteral("QCARDSETCODE")});
    dstQCardSet->setGenerator(QStringLiteral("QCARDSETCODE"), QStringLiteral("GN_QCARDSET"));
    dstQCardSet->setCachedUpdates(true);
    dstQCardSet->setMaster(dstProg);
    dstQCardSet->setHook(Dataset::AfterInsert, [this](Dataset &ds) { dstQCardSetAfterInsert(ds); });
    commitEachChange(dstQCardSet, &m_postStored);
    dstQCardSet->setHook(Dataset::BeforeDelete, [this](Dataset &ds) { dstQCardSetBeforeDelete(ds); });

    Splitter1 = new QSplitter(Qt::Vertical, this);
    Splitter1->setObjectName(QStringLiteral("Splitter1"));
    Splitter1->setChildrenCollapsible(false);

    ehProgList = programGridAbove(dstProg, QStringLiteral("Комплектов"), Splitter1);

    ehQCardSet = new DataGrid(Splitter1);
    ehQCardSet->setObjectName(QStringLiteral("ehQCardSet"));
    ehQCardSet->setInsertAppends(true);
    ehQCardSet->setColumnsFitWidth(true);
    ehQCardSet->addColumn(QStringLiteral("QCARDSETCODE"), QStringLiteral("Код"), 60)
        .setReadOnly()
        .setFooter(GridColumn::Footer::Count);
    GridColumn::Button card;
    card.name = QStringLiteral("bEdit");
    card.hint = QStringLiteral("Просмотреть/Изменить комплект билетов");
    card.style = GridColumn::ButtonStyle::Ellipsis;
    card.enabled = [this](int row) {
        return dstQCardSet->isActive() && row == dstQCardSet->currentRow()
               && !dstQCardSet->value(QStringLiteral("PROGCODE")).isNull();
    };
    card.clicked = [this](int) { bEditClick(); };
    ehQCardSet->addColumn(QStringLiteral("QCARDSETNAME"), QStringLiteral("Комплект"), 600).addButton(card);
    ehQCardSet->addColumn(QStringLiteral("QCNT"), QStringLiteral("Билетов"), 90)
        .setReadOnly()
        .setFooter(GridColumn::Footer::Sum);
    ehQCardSet->setDataset(dstQCardSet);

    Splitter1->addWidget(ehProgList);
    Splitter1->addWidget(ehQCardSet);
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

    keepLayouts({ehProgList, ehQCardSet}, {Splitter1});

    dstProg->open();
    dstQCardSet->open();
}

TfmQCardSet::~TfmQCardSet() = default;

void TfmQCardSet::dstQCardSetAfterInsert(Dataset &ds)
{
    // A set belongs to the program it is created under.
    takeCurrentProgram(ds, dstProg);
}

void TfmQCardSet::dstQCardSetBeforeDelete(Dataset &ds)
{
    if (!ask(QStringLiteral("Удалить комплект билетов\n\"") + ds.value(QStringLiteral("QCARDSETNAME")).toString()
                 + QStringLiteral("\"?"),
             QMessageBox::Question, this))
        throw Abort();
}

void TfmQCardSet::bEditClick()
{
    Dataset *ds = dstQCardSet;
    if (!ds->isActive() || ds->currentRow() < 0)
        return;
    EditMode = ds->isEditing() ? 1 : 0;
    if (ds->state() == Dataset::State::Insert) {
        // Tickets need their set in the base.
        if (!postBeforeOpening(ds, &m_postStored))
            return;
    }
    CurQCardSetCode = ds->value(QStringLiteral("QCARDSETCODE")).toInt();
    CurProgCode = ds->value(QStringLiteral("PROGCODE")).toInt();
    CurProgLevel = ds->value(QStringLiteral("PROGLEVEL")).toInt();
    if (!fmQCard)
        fmQCard = new TfmQCard(this);
    fmQCard->showModal();
}

void TfmQCardSet::closeEvent(QCloseEvent *e)
{
    TBaseForm::closeEvent(e);
    dstQCardSet->close();
    dstProg->close();
}
