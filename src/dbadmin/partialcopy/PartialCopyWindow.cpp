/*
 * Shows the list that a PartialCopyKind describes and starts a copy of what its marked rows reach.
 * Marks switch the copy button through selectionChanged(); bCopyClick() turns the marked rows into
 * code and level keys and gives the resulting job to the window's own DatabaseJob. While that job
 * runs, both a second copy and closing the window are refused.
 */
#include "dbadmin/partialcopy/PartialCopyWindow.h"

#include "app/MessageBox.h"
#include "common/frame/FormKit.h"
#include "data/Dataset.h"
#include "dbadmin/DatabaseJob.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

PartialCopyWindow::PartialCopyWindow(const PartialCopyKind &kind, ConnectionHost *host, fb::Transaction *transaction,
                                     QWidget *owner)
    : QDialog(owner), m_kind(kind)
{
    setObjectName(kind.formName);
    // Closing destroys the window, so a QPointer to it becomes null.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Выгрузка базы данных"));
    setMinimumSize(800, 600);
    resize(800, 600);

    job = new DatabaseJob(host, this);

    m_list = new Dataset(this);
    m_list->setObjectName(kind.datasetName);
    m_list->setTransaction(transaction);
    m_list->setSelectSql(kind.listSql);
    m_list->setKeyFields(kind.keyFields);

    m_grid = makeGrid(kind.gridName, this);
    for (const PartialCopyKind::ListColumn &c : kind.columns)
        m_grid->addColumn(c.field, c.title, c.width).setFooter(c.footer);
    m_grid->view()->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    m_grid->setRowMarksEnabled(true);
    m_grid->setSearchPanelVisible(true);
    m_grid->setDataset(m_list);
    connect(m_grid, &DataGrid::rowMarksChanged, this, &PartialCopyWindow::selectionChanged);

    BottomBar bar(this, "pnlBottom");
    pnlBottom = bar.panel;
    bCopy = new QPushButton(QStringLiteral("Выгрузить"), pnlBottom);
    bCopy->setObjectName(QStringLiteral("bCopy"));
    bCopy->setToolTip(kind.copyHint);
    // Nothing is marked at the start; selectionChanged() enables the button with the first mark
    // and disables it when the last one goes.
    bCopy->setEnabled(false);
    bCopy->setAutoDefault(false);
    bar.row->setContentsMargins(4, 2, 4, 2);
    bar.row->addStretch(1);
    bar.row->addWidget(bCopy);
    bar.onExit = [this] { bExitClick(); };
    bExit = bar.end();
    bExit->setAutoDefault(false);
    connect(bCopy, &QPushButton::clicked, this, &PartialCopyWindow::bCopyClick);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_grid, 1);
    layout->addWidget(pnlBottom);

    // FormCreate
    m_list->open();
    if (kind.fetchAll)
        m_list->fetchAll();
}

PartialCopyWindow::~PartialCopyWindow() = default;

void PartialCopyWindow::selectionChanged()
{
    bCopy->setEnabled(!m_grid->markedRows().isEmpty());
}

void PartialCopyWindow::bCopyClick()
{
    if (job->isRunning())
        return;
    const QList<int> rows = m_grid->markedRows();
    // The button is disabled without marks, but this is a public slot and can be called without
    // it.
    if (rows.isEmpty()) {
        app::messageBox(m_kind.emptyMessage, AttentionCaption, QMessageBox::Information, QMessageBox::Ok, this);
        return;
    }
    QList<partialcopy::Key> keys;
    // Key fields are read by position, code first and level second, and both must be present in
    // the kind.
    for (int row : rows)
        keys << partialcopy::Key(intAt(m_list, row, m_kind.keyFields.at(0)),
                                 intAt(m_list, row, m_kind.keyFields.at(1)));
    job->run(partialcopy::job(m_kind.filter, keys));
}

void PartialCopyWindow::bExitClick()
{
    close();
}

void PartialCopyWindow::closeEvent(QCloseEvent *e)
{
    // The job runner belongs to this window, which is deleted on closing, so closing has to wait
    // until the job ends.
    if (job->isRunning()) {
        e->ignore();
        return;
    }
    // FormClose
    m_list->close();
    QDialog::closeEvent(e);
}
