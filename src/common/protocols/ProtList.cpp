#include "common/protocols/ProtList.h"

#include "app/MessageBox.h"
#include "common/frame/FormKit.h"
#include "common/frame/SharedState.h"
#include "common/protocols/ProtView.h"
#include "data/Dataset.h"
#include "data/NumberText.h"
#include "fb/Query.h"
#include "fb/Transaction.h"
#include "widgets/DataGrid.h"

#include <QAbstractItemView>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

QPointer<TfmProtList> fmProtList;

namespace {

const QString SqlProtList =
    QStringLiteral("select CURDATE, MARK, NEXTDATE, ShowNEXTDATE, flQCardSet, ProgName, PROTCODE, QUESTCNT, TESTTIME,"
                   " TESTNAME, FIO from Protocol ORDER BY PROTCODE");
// The same rows last first: the list opens on its last protocol without reading the others.
const QString SqlProtListLastFirst =
    QStringLiteral("select CURDATE, MARK, NEXTDATE, ShowNEXTDATE, flQCardSet, ProgName, PROTCODE, QUESTCNT, TESTTIME,"
                   " TESTNAME, FIO from Protocol ORDER BY PROTCODE DESC");
// One code at a time, bound: no list spliced into the text and no limit from an IN list.
const QString SqlDelAns = QStringLiteral("Delete from ProtAns where ProtCode = :ProtCode");
const QString SqlDelQuest = QStringLiteral("Delete from ProtQuest where ProtCode = :ProtCode");
const QString SqlDelProt = QStringLiteral("Delete from Protocol where ProtCode = :ProtCode");

} // namespace

QString markText(double mark)
{
    // Half away from zero, on the value rounded to hundredths.
    const double hundredths = std::round(mark * 100.0);
    QString text = fixedNumberText(hundredths / 100.0, 2);
    while (text.endsWith(QLatin1Char('0')))
        text.chop(1);
    if (text.endsWith(QLatin1Char(',')))
        text.chop(1);
    if (text == QLatin1String("-0"))
        text = QStringLiteral("0");
    return text;
}

void makeProtocolGridViewOnly(DataGrid *grid)
{
    grid->setReadOnly(true);
    grid->setRowMarksEnabled(false);
    grid->view()->setSelectionMode(QAbstractItemView::SingleSelection);
}

TfmProtList::TfmProtList(const DataModuleHost &dataModule, SharedChoice &choice, QWidget *owner, bool viewOnly)
    : TBaseForm(owner), m_data(dataModule), m_choice(choice)
{
    setObjectName(QStringLiteral("fmProtList"));
    setWindowTitle(QStringLiteral("Протоколы"));
    setMinimumSize(800, 600);
    resize(800, 600);

    dstProtList = new Dataset(this);
    dstProtList->setObjectName(QStringLiteral("dstProtList"));
    dstProtList->setTransaction(dataModule.protocolTransaction());
    dstProtList->setSelectSql(SqlProtList);
    dstProtList->setReverseSelectSql(SqlProtListLastFirst);
    dstProtList->setCachedUpdates(true);
    // The navigator offers delete only for a dataset that can delete; its own delete never runs,
    // bDelClick takes it over.
    dstProtList->setDeleteSql(SqlDelProt);
    dstProtList->setKeyFields({QStringLiteral("PROTCODE")});

    // The style's margins round the grid, as in the other lists.
    auto *layout = new QVBoxLayout(this);
    ehProt = makeGrid(QStringLiteral("ehProt"), this);
    ehProt->setDataset(dstProtList);
    // Not read-only: the navigator's delete follows the allowed operations, which hold nothing
    // but delete, and that only while rows are marked.
    ehProt->setReadOnly(false);
    ehProt->setAllowedOperations({});
    ehProt->navigator()->setVisibleButtons({DataNavigator::First, DataNavigator::Prior, DataNavigator::Next,
                                            DataNavigator::Last, DataNavigator::Delete, DataNavigator::Refresh});
    ehProt->setSearchPanelVisible(true);
    ehProt->setRowMarksEnabled(true);
    Dataset *ds = dstProtList;
    ehProt->addColumn(QStringLiteral("PROTCODE"), QStringLiteral("Код"))
        .addButton({QStringLiteral("bOpen"),
                    QStringLiteral("Открыть текущий протокол"),
                    GridColumn::ButtonStyle::Ellipsis,
                    {},
                    {},
                    {},
                    [this](int) { bSelectClick(); }});
    ehProt->addColumn(QStringLiteral("CURDATE"), QStringLiteral("Дата")).setCellText([ds](int row) {
        const QVariant v = ds->value(row, ds->fieldIndex(QStringLiteral("CURDATE")));
        return v.isNull() ? QString() : v.toDate().toString(QStringLiteral("dd.MM.yyyy"));
    });
    // At 800 pixels the titles of the number columns and of "Регламент тестирования" take
    // more than half the width: of the rest a person's name gets the most, read whole, the two
    // long names what is left.
    ehProt->addColumn(QStringLiteral("FIO"), QStringLiteral("ФИО"), 260);
    ehProt->addColumn(QStringLiteral("MARK"), QStringLiteral("Оценка")).setCellText([ds](int row) {
        const QVariant v = ds->value(row, ds->fieldIndex(QStringLiteral("MARK")));
        return v.isNull() ? QString() : markText(v.toDouble());
    });
    ehProt->addColumn(QString(), QStringLiteral("clcMark"))
        .setTitle(QStringLiteral("Оценка"))
        .setVisible(false)
        .setCellText([ds](int row) {
            const QVariant v = ds->value(row, ds->fieldIndex(QStringLiteral("MARK")));
            return v.isNull() ? QString() : numberText(std::round(v.toDouble() * 100.0) / 100.0);
        });
    ehProt->addColumn(QStringLiteral("TESTNAME"), QStringLiteral("Регламент тестирования"), 100);
    ehProt->addColumn(QStringLiteral("PROGNAME"), QStringLiteral("Программа"), 100);
    ehProt->addColumn(QStringLiteral("TESTTIME"), QStringLiteral("Время"));
    ehProt->addColumn(QStringLiteral("QUESTCNT"), QStringLiteral("Всего вопросов"));
    ehProt->setNavigatorClickHandler([this](DataNavigator::Button b) {
        if (b != DataNavigator::Delete)
            return false;
        bDelClick();
        return true;
    });
    connect(ehProt, &DataGrid::rowMarksChanged, this, &TfmProtList::ehProtSelectionChanged);
    connect(ehProt, &DataGrid::rowMarkChanged, this, &TfmProtList::ehProtSelectionChanged);
    layout->addWidget(ehProt, 1);

    BottomBar bar(this);
    pnBottom = bar.panel;
    bSelect = bar.button("bSelect", QStringLiteral("Открыть"), QStringLiteral("Открыть текущий протокол"));
    bSelect->hide();
    bDel = bar.button("bDel", QStringLiteral("Удалить"), QStringLiteral("Удалить выбранные протоколы"));
    bDel->setEnabled(false);
    bDel->hide();
    bar.row->addWidget(bSelect);
    bar.row->addWidget(bDel);
    bar.onExit = [this] { bExitClick(); };
    bExit = bar.end();
    layout->addWidget(pnBottom);
    connect(bSelect, &QPushButton::clicked, this, &TfmProtList::bSelectClick);
    connect(bDel, &QPushButton::clicked, this, &TfmProtList::bDelClick);

    keepLayouts({ehProt});
    keepDatasets({dstProtList});
    openList();
    if (viewOnly) {
        setViewOnly(true);
        makeProtocolGridViewOnly(ehProt);
    }
}

TfmProtList::~TfmProtList() = default;

void TfmProtList::openList()
{
    dstProtList->open();
    if (!dstProtList->isEmpty())
        dstProtList->last();
}

void TfmProtList::setViewOnly(bool on)
{
    m_viewOnly = on;
    ehProt->setReadOnly(on);
    ehProt->clearRowMarks();
    ehProt->setRowMarksEnabled(!on);
    ehProtSelectionChanged();
}

QList<int> TfmProtList::markedCodes() const
{
    QList<int> codes;
    const int field = dstProtList->fieldIndex(QStringLiteral("PROTCODE"));
    for (int row : ehProt->markedRows())
        codes.append(dstProtList->value(row, field).toInt());
    return codes;
}

void TfmProtList::ehProtSelectionChanged()
{
    const bool any = !m_viewOnly && !ehProt->markedRows().isEmpty();
    bDel->setEnabled(any);
    ehProt->setAllowedOperations(any ? DataGrid::Operations(DataGrid::DeleteOp) : DataGrid::Operations());
}

void TfmProtList::bSelectClick()
{
    if (dstProtList->currentRow() < 0)
        return;
    m_choice.CurProtCode = dstProtList->value(QStringLiteral("PROTCODE")).toInt();
    // A view still waiting to be freed may be the short one a test run left: this one is made anew.
    delete fmProtView.data();
    fmProtView = new TfmProtView(m_data, m_choice, this, true);
    fmProtView->showModal();
}

void TfmProtList::bDelClick()
{
    if (m_viewOnly)
        return;
    const QList<int> codes = markedCodes();
    if (codes.isEmpty())
        return;
    QStringList list;
    for (int code : codes)
        list.append(QString::number(code));
    const QString question = QStringLiteral("Удалить протоколы с кодами \"%1\"?").arg(list.join(QLatin1Char(',')));
    if (!ask(question, QMessageBox::Question, this))
        return;
    deleteProtocols(codes);
}

void TfmProtList::deleteProtocols(const QList<int> &codes)
{
    fb::Transaction *tr = m_data.protocolTransaction();
    bool failed = false;
    try {
        dstProtList->close();
        if (tr->isActive())
            tr->rollback();
        tr->start();
        fb::Query delAns(tr, SqlDelAns);
        fb::Query delQuest(tr, SqlDelQuest);
        fb::Query delProt(tr, SqlDelProt);
        for (fb::Query *q : {&delAns, &delQuest, &delProt})
            q->prepare();
        for (int code : codes) {
            for (fb::Query *q : {&delAns, &delQuest, &delProt}) {
                q->setParam(QStringLiteral("ProtCode"), code);
                q->execute();
            }
        }
        tr->commit();
    } catch (const std::exception &) {
        failed = true;
        try {
            if (tr->isActive())
                tr->rollback();
        } catch (const std::exception &) {
            // The connection may be gone; the message below is what the user learns.
        }
    }
    if (failed)
        app::messageBox(QStringLiteral("Ошибка при удалении"), QStringLiteral("Ошибка"), QMessageBox::Critical,
                        QMessageBox::Ok, this);
    ehProt->clearRowMarks();
    // Read again in every case: what the grid shows is what the base holds.
    openList();
    ehProtSelectionChanged();
}

void TfmProtList::bExitClick()
{
    close();
}
