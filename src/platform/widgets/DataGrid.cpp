#include "widgets/DataGrid.h"

#include "widgets/grid/FooterBar.h"
#include "widgets/grid/GridCells.h"
#include "widgets/grid/GridDelegate.h"
#include "widgets/grid/GridModel.h"
#include "widgets/grid/GridState.h"
#include "widgets/grid/GridView.h"
#include "widgets/grid/RowHeader.h"
#include "widgets/grid/SearchPanel.h"
#include "widgets/grid/SortHeader.h"

#include "data/DatasetModel.h"
#include "data/TypedNumber.h"
#include "fb/Errors.h"

#include <QGridLayout>
#include <QHeaderView>
#include <QJsonArray>
#include <QLineEdit>
#include <QResizeEvent>
#include <QScrollBar>
#include <QSet>
#include <QTimer>
#include <QVBoxLayout>

#include <climits>
#include <cmath>
#include <optional>

DataGrid::DataGrid(QWidget *parent) : QWidget(parent), m_state(std::make_unique<GridState>())
{
    m_model = new GridModel(*m_state, this);
    m_view = new GridView(*m_state, this);
    m_view->setObjectName(QStringLiteral("view"));
    auto *sortHeader = new SortHeader(*m_state);
    sortHeader->setObjectName(QStringLiteral("header"));
    m_view->setHorizontalHeader(sortHeader);
    auto *rowHeader = new RowHeader(*m_state);
    rowHeader->setObjectName(QStringLiteral("rowIndicator"));
    m_view->setVerticalHeader(rowHeader);
    m_view->setModel(m_model);
    for (QHeaderView *h : {static_cast<QHeaderView *>(sortHeader), static_cast<QHeaderView *>(rowHeader)}) {
        QObject::disconnect(h, &QHeaderView::geometriesChanged, m_view, nullptr);
        connect(h, &QHeaderView::geometriesChanged, m_view, &GridView::headerGeometriesChanged);
    }
    // A title click sorts; it must not move the cursor to the top row as selecting a column does.
    QObject::disconnect(sortHeader, &QHeaderView::sectionPressed, m_view, nullptr);
    QObject::disconnect(sortHeader, &QHeaderView::sectionEntered, m_view, nullptr);
    auto *delegate = m_delegate = new GridDelegate(*m_state, *m_model, *m_view, this);
    m_view->setItemDelegate(delegate);
    m_view->setSelectionMode(QAbstractItemView::SingleSelection);
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_view->viewport()->setMouseTracking(true);
    setRowLines(1);

    m_footer = new FooterBar(*m_state, *m_view, this);
    m_footer->hide();

    m_bottom = new QWidget(this);
    m_bottom->setObjectName(QStringLiteral("bottomBar"));
    // The bar's width does not hold the grid wide: a narrow grid puts the search under the
    // navigator (arrangeBottom) instead of pushing its neighbours aside.
    m_bottom->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    auto *bottom = new QGridLayout(m_bottom);
    bottom->setContentsMargins(0, 0, 0, 0);
    bottom->setSpacing(2);
    m_nav = new DataNavigator(m_bottom);
    bottom->addWidget(m_nav, 0, 0);
    bottom->setColumnStretch(1, 1);
    m_search = new SearchPanel(m_bottom);
    bottom->addWidget(m_search, 0, 2);

    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(0);
    lay->addWidget(m_view, 1);
    lay->addWidget(m_footer);
    lay->addWidget(m_bottom);

    m_filterTimer = new QTimer(this);
    m_filterTimer->setSingleShot(true);
    m_filterTimer->setInterval(0);
    connect(m_filterTimer, &QTimer::timeout, this, &DataGrid::applyFilter);

    m_nav->setPermission([this](DataNavigator::Button b) { return navigatorAllows(b); });
    m_nav->setClickHandler([this](DataNavigator::Button b) { return navigatorClicked(b); });

    connect(m_view, &GridView::currentMoved, this, &DataGrid::viewCurrentChanged);
    connect(m_view, &GridView::cellButtonPressed, this, &DataGrid::cellButtonPressed);
    connect(m_view, &GridView::checkPressed, this, &DataGrid::toggleCheck);
    connect(m_view, &GridView::navigatorKey, m_nav, &DataNavigator::click);
    connect(m_view, &GridView::painted, this, &DataGrid::rowsPainted);
    connect(m_view, &GridView::resized, this, [this] {
        if (fitsItself())
            fitColumns();
    });
    connect(delegate, &GridDelegate::refused, this, &DataGrid::refuseTyped);

    connect(sortHeader, &QHeaderView::sectionClicked, this,
            [this, sortHeader](int logical) { titleClicked(logical, sortHeader->lastModifiers); });
    connect(m_view->verticalHeader(), &QHeaderView::sectionClicked, this, &DataGrid::markClicked);
    auto repaintFooter = [this] { m_footer->update(); };
    connect(sortHeader, &QHeaderView::sectionResized, this, repaintFooter);
    connect(sortHeader, &QHeaderView::sectionResized, this,
            [this](int logical, int, int newSize) { sectionResizedByUser(logical, newSize); });
    connect(sortHeader, &QHeaderView::sectionMoved, this, repaintFooter);
    connect(sortHeader, &QHeaderView::geometriesChanged, this, repaintFooter);
    connect(m_view->horizontalScrollBar(), &QScrollBar::valueChanged, this, repaintFooter);
    connect(m_view->verticalScrollBar(), &QScrollBar::valueChanged, this, &DataGrid::scheduleEarlierRows);
    auto rowsReset = [this] {
        m_footer->rowsReset();
        syncViewToDataset();
        if (m_filtering)
            m_filterTimer->start();
    };
    connect(m_model, &QAbstractItemModel::modelReset, this, rowsReset);
    connect(m_model, &DatasetModel::rowsReplaced, this, [this, rowsReset] {
        // New rows in old places are all shown, as after a reset. Rows that fit their text are
        // measured again by the header; the others keep the heights of the rows they replace: a
        // form that measures its rows does so again, and setting them back first would only make
        // the scroll bar come and go and the rows be measured once more.
        for (int r = 0; r < m_model->rowCount(); ++r)
            if (m_view->isRowHidden(r))
                m_view->setRowHidden(r, false);
        rowsReset();
    });

    connect(m_search, &SearchPanel::textEdited, this, [this](const QString &text) {
        if (m_filtering)
            applyFilter();
        findText(text, true, true);
    });
    connect(m_search, &SearchPanel::findRequested, this,
            [this](const QString &text, bool forward) { findText(text, forward, false); });
    connect(m_search, &SearchPanel::filterToggled, this, &DataGrid::setFilterActive);
}

DataGrid::~DataGrid()
{
    for (const auto &c : std::as_const(m_conns))
        disconnect(c);
    // The parts ask the columns for their texts while they go; let them go while the columns exist.
    m_model->setDataset(nullptr);
    delete m_bottom;
    delete m_footer;
    delete m_view;
}

QTableView *DataGrid::view() const
{
    return m_view;
}

QWidget *DataGrid::footerBar() const
{
    return m_footer;
}

QWidget *DataGrid::searchPanel() const
{
    return m_search;
}

Dataset *DataGrid::dataset() const
{
    return m_state->ds;
}

int DataGrid::columnCount() const
{
    return m_state->columnCount();
}

GridColumn &DataGrid::column(int i)
{
    return *m_state->columns.at(i);
}

GridColumn *DataGrid::columnAt(int i) const
{
    return m_state->columnAt(i);
}

const QString &DataGrid::emptyText() const
{
    return m_state->emptyText;
}

bool DataGrid::isInPlaceEditing() const
{
    return m_state->inPlace;
}

const QList<DataGrid::SortMarker> &DataGrid::sortMarkers() const
{
    return m_state->markers;
}

bool DataGrid::rowMarksEnabled() const
{
    return m_state->marksEnabled;
}

void DataGrid::setDataset(Dataset *ds)
{
    for (const auto &c : std::as_const(m_conns))
        disconnect(c);
    m_conns.clear();
    m_state->ds = ds;
    m_state->marks.clear();
    m_measured = false;
    m_fittedEmpty = false;
    m_model->setDataset(ds);
    m_nav->setDataset(ds);
    if (ds)
        connectDataset();
    rebuildColumns();
    updateEditing();
    syncViewToDataset();
    m_footer->schedule();
}

void DataGrid::connectDataset()
{
    Dataset *ds = m_state->ds;
    m_conns << connect(ds, &Dataset::stateChanged, this, [this] {
        updateEditing();
        m_view->updateCursor();
        m_view->verticalHeader()->viewport()->update();
    });
    m_conns << connect(ds, &Dataset::currentRowChanged, this, [this] {
        syncViewToDataset();
        updateEditing();
        m_nav->updateButtons();
        m_view->verticalHeader()->viewport()->update();
    });
    auto dataChanged = [this] {
        m_footer->schedule();
        if (m_filtering)
            m_filterTimer->start();
    };
    m_conns << connect(ds, &Dataset::rowChanged, this, [this, dataChanged] {
        dataChanged();
        m_nav->updateButtons(); // the lock rule may read the row
    });
    m_conns << connect(ds, &Dataset::rowsInserted, this, dataChanged);
    m_conns << connect(ds, &Dataset::rowsRemoved, this, dataChanged);
    m_conns << connect(ds, &Dataset::reset, this, [this, dataChanged] {
        // Its text columns and their texts are known now: measured once, the first time there
        // are rows, not at every reset (a detail grid reads its rows again for every master row).
        // A detail with no rows again fits as it did: nothing it fits by has changed.
        if (fitsItself() && !m_measured && m_state->ds->fieldCount() > 0
            && !(m_fittedEmpty && m_model->rowCount() == 0))
            fitColumns();
        m_footer->datasetReset();
        dataChanged();
    });
    m_conns << connect(ds, &Dataset::layoutChanged, this, [this, dataChanged] {
        dataChanged();
        syncViewToDataset();
    });
}

GridColumn &DataGrid::addColumn(const QString &field, const QString &title, int width)
{
    m_state->columns.push_back(std::make_unique<GridColumn>(
        field, title, width, [this](GridColumn *c, bool structure) { columnChanged(c, structure); }));
    rebuildColumns();
    return *m_state->columns.back();
}

GridColumn *DataGrid::columnByKey(const QString &key)
{
    for (auto &c : m_state->columns)
        if (c->key().compare(key, Qt::CaseInsensitive) == 0)
            return c.get();
    return nullptr;
}

void DataGrid::rebuildColumns()
{
    QStringList fields;
    for (const auto &c : m_state->columns)
        fields << c->field();
    if (fields.isEmpty())
        m_model->setColumnFields({});
    else
        m_model->setColumnFields(fields);
    QHeaderView *h = m_view->horizontalHeader();
    for (int i = 0; i < columnCount(); ++i) {
        const GridColumn &c = *m_state->columns.at(i);
        if (i < h->count()) {
            m_fitting = true;
            if (c.width() > 0)
                h->resizeSection(i, qMax(c.width(), columnFloor(i)));
            h->setSectionHidden(i, !c.isVisible());
            m_fitting = false;
        }
    }
    m_footer->columnsChanged();
    syncViewToDataset();
}

void DataGrid::columnChanged(GridColumn *c, bool structure)
{
    if (structure) {
        rebuildColumns();
        return;
    }
    int i = 0;
    for (; i < columnCount(); ++i)
        if (m_state->columns.at(i).get() == c)
            break;
    QHeaderView *h = m_view->horizontalHeader();
    if (i < h->count()) {
        m_fitting = true;
        if (c->width() > 0 && !h->isSectionHidden(i))
            h->resizeSection(i, qMax(c->width(), columnFloor(i)));
        h->setSectionHidden(i, !c->isVisible());
        m_fitting = false;
    }
    if (fitsItself())
        fitColumns();
    h->viewport()->update();
    m_view->viewport()->update();
    m_footer->schedule();
}

// ---------------------------------------------------------------- cursor and editing

void DataGrid::syncViewToDataset()
{
    if (!m_state->ds || m_syncing)
        return;
    const int row = m_state->ds->currentRow();
    const QModelIndex cur = m_view->currentIndex();
    m_syncing = true;
    if (row < 0 || row >= m_model->rowCount()) {
        if (cur.isValid())
            m_view->selectionModel()->clear();
    } else if (!cur.isValid() || cur.row() != row) {
        int col = cur.isValid() ? cur.column() : -1;
        if (col < 0 || m_view->isColumnHidden(col)) {
            col = 0;
            QHeaderView *h = m_view->horizontalHeader();
            for (int v = 0; v < h->count(); ++v)
                if (!h->isSectionHidden(h->logicalIndex(v))) {
                    col = h->logicalIndex(v);
                    break;
                }
        }
        const QModelIndex idx = m_model->index(row, col);
        const auto select = QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows;
        if (m_view->isVisible()) {
            // Scrolling a shown view moves its pixels at once: moves between two paints scroll
            // once, to where the last one ends, before that paint.
            const bool autoScroll = m_view->hasAutoScroll();
            m_view->setAutoScroll(false);
            m_view->selectionModel()->setCurrentIndex(idx, select);
            m_view->setAutoScroll(autoScroll);
            if (!m_scrollPending) {
                m_scrollPending = true;
                QMetaObject::invokeMethod(
                    this, [this] { scrollToCurrent(); }, Qt::QueuedConnection);
            }
        } else {
            // A hidden view scrolls to its current row when it is shown; laying it out now is wasted.
            m_view->selectionModel()->setCurrentIndex(idx, select);
        }
    }
    m_syncing = false;
    m_view->verticalHeader()->viewport()->update();
}

void DataGrid::scrollToCurrent() const
{
    if (!m_scrollPending)
        return;
    m_scrollPending = false;
    const QModelIndex cur = m_view->currentIndex();
    if (cur.isValid() && m_view->isVisible())
        m_view->scrollTo(cur);
}

bool DataGrid::moveToRow(int row)
{
    if (!m_state->ds || !m_state->ds->isActive())
        return false;
    if (row == m_state->ds->currentRow())
        return true;
    if (m_refused) {
        // The row keeps its editing until the refused text is typed again.
        QTimer::singleShot(0, this, [this] { syncViewToDataset(); });
        return false;
    }
    bool ok = true;
    m_syncing = true;
    try {
        m_state->ds->setCurrentRow(row);
    } catch (const Abort &) {
        ok = false;
    } catch (const std::exception &e) {
        ok = false;
        m_state->ds->reportError(e);
    }
    m_syncing = false;
    // The dataset may have stayed (a failed post) or its rows may have moved under the view.
    QTimer::singleShot(0, this, [this] { syncViewToDataset(); });
    return ok && m_state->ds->currentRow() == row;
}

void DataGrid::viewCurrentChanged(const QModelIndex &current)
{
    if (m_syncing || !m_state->ds || !current.isValid() || current.row() == m_state->ds->currentRow())
        return;
    moveToRow(current.row());
}

void DataGrid::updateEditing()
{
    bool on = false;
    if (m_state->ds && m_state->ds->isEditing() && !m_readOnly) {
        if (m_state->ds->state() == Dataset::State::Insert)
            on = m_ops.testFlag(InsertOp);
        else
            on = m_ops.testFlag(UpdateOp) && !isRowLocked(m_state->ds->currentRow());
    }
    if (on != m_state->inPlace) {
        m_state->inPlace = on;
        m_view->setEditTriggers(on ? QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked
                                         | QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed
                                   : QAbstractItemView::NoEditTriggers);
        if (!on)
            closeEditor();
        if (m_state->ds)
            m_model->notifyRow(m_state->ds->currentRow());
    }
    m_view->viewport()->update();
}

void DataGrid::commitEditor()
{
    m_view->commitOpenEditor();
}

void DataGrid::closeEditor()
{
    m_view->closeOpenEditor();
}

void DataGrid::refuseTyped(const QModelIndex &index, const QString &text)
{
    // Committed again on its way out (a row change after a focus change): refused once.
    if (m_refused && m_refused->index == index && m_refused->text == text)
        return;
    m_refused = RefusedCell{QPersistentModelIndex(index), text};
    const GridColumn *c = columnAt(index.column());
    if (m_state->ds)
        m_state->ds->reportError(fb::Refusal(unreadableNumberText(text, c ? c->title() : QString())));
    QTimer::singleShot(0, this, [this] { editRefusedAgain(); });
}

void DataGrid::editRefusedAgain()
{
    if (!m_refused)
        return;
    const RefusedCell r = *m_refused;
    m_refused.reset();
    if (!r.index.isValid() || !m_state->ds || !m_state->ds->isEditing() || r.index.row() != m_state->ds->currentRow())
        return;
    closeEditor(); // of the cell a Tab moved on to
    m_view->setCurrentIndex(r.index);
    m_view->edit(r.index);
    if (auto *le = qobject_cast<QLineEdit *>(m_state->editor.data())) {
        le->setText(r.text);
        le->setFocus();
    }
}

void DataGrid::setReadOnly(bool on)
{
    m_readOnly = on;
    updateEditing();
    m_nav->updateButtons();
}

void DataGrid::setAllowedOperations(Operations ops)
{
    m_ops = ops;
    updateEditing();
    m_nav->updateButtons();
}

void DataGrid::setRowLockRule(std::function<bool(int)> rule)
{
    m_state->lockRule = std::move(rule);
    updateEditing();
    m_nav->updateButtons();
    m_view->viewport()->update();
}

bool DataGrid::isRowLocked(int row) const
{
    return m_state->isRowLocked(row);
}

bool DataGrid::navigatorAllows(DataNavigator::Button b) const
{
    const int cur = m_state->ds ? m_state->ds->currentRow() : -1;
    switch (b) {
    case DataNavigator::Insert: return !m_readOnly && m_ops.testFlag(InsertOp);
    case DataNavigator::Edit:
        if (cur < 0) // Edit of an empty dataset inserts
            return !m_readOnly && m_ops.testFlag(InsertOp);
        return !m_readOnly && m_ops.testFlag(UpdateOp) && !isRowLocked(cur);
    case DataNavigator::Delete:
        if (m_state->ds && m_state->ds->state() == Dataset::State::Insert)
            return !m_readOnly;
        return !m_readOnly && m_ops.testFlag(DeleteOp) && !isRowLocked(cur);
    case DataNavigator::Post:
    case DataNavigator::Cancel: return !m_readOnly;
    default: return true;
    }
}

bool DataGrid::navigatorClicked(DataNavigator::Button b)
{
    if (!m_state->ds)
        return true;
    if (b == DataNavigator::Cancel) {
        m_refused.reset();
        closeEditor();
    } else {
        commitEditor();
        if (m_refused)
            return true; // the row is not stored with the value it had before
    }
    if (m_navHandler && m_navHandler(b))
        return true;
    switch (b) {
    case DataNavigator::Insert:
        if (m_insertAppends)
            m_state->ds->append();
        else
            m_state->ds->insert();
        return true;
    default: return false;
    }
}

void DataGrid::setNavigatorVisible(bool on)
{
    m_nav->setVisible(on);
    arrangeBottom();
}

void DataGrid::setSearchPanelVisible(bool on)
{
    m_search->setVisible(on);
    arrangeBottom();
}

void DataGrid::setRowLines(int lines)
{
    m_state->rowLines = qMax(1, lines);
    QHeaderView *vh = m_view->verticalHeader();
    // Rows as high as their lines of text, one line too: the style's own default (30 design
    // pixels) is twice a line of the forms' font and leaves room for half the rows.
    vh->setDefaultSectionSize(m_state->rowLines * m_view->fontMetrics().lineSpacing()
                              + (m_state->rowLines > 1 ? 4 : 8));
    m_view->setWordWrap(m_state->wrapsText());
}

void DataGrid::setRowAutoHeight(bool on)
{
    m_state->autoHeight = on;
    m_view->verticalHeader()->setSectionResizeMode(on ? QHeaderView::ResizeToContents : QHeaderView::Interactive);
    m_view->setWordWrap(m_state->wrapsText());
}

void DataGrid::setColumnsFitWidth(bool on)
{
    m_fitWidth = on;
    if (fitsItself())
        fitColumns();
}

bool DataGrid::fitsItself() const
{
    return m_fitWidth && !m_userWidths;
}

bool DataGrid::isTextColumn(int logical) const
{
    const GridColumn *c = columnAt(logical);
    if (!c || !m_state->ds || c->isCheckBox() || !c->pickList().isEmpty() || c->field().isEmpty())
        return false;
    const int f = m_state->ds->fieldIndex(c->field());
    if (f < 0 || m_state->ds->field(f).type != QMetaType::QString)
        return false;
    const fb::ColumnInfo &info = m_state->ds->field(f).column;
    // Names, texts and links; short codes and flags kept as text are not.
    return info.isTextBlob() || info.length == 0 || m_state->ds->maxLength(f) == 0 || m_state->ds->maxLength(f) >= 20;
}

bool DataGrid::hasMarker(int logical) const
{
    const GridColumn *c = columnAt(logical);
    if (!c || c->field().isEmpty())
        return false;
    for (const SortMarker &m : m_state->markers)
        if (m.field.compare(c->field(), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

int DataGrid::markerRoom() const
{
    return m_view->horizontalHeader()->fontMetrics().horizontalAdvance(QStringLiteral("▲2")) + 4;
}

int DataGrid::columnFloor(int logical) const
{
    const GridColumn *c = columnAt(logical);
    const QHeaderView *h = m_view->horizontalHeader();
    const QFontMetrics title = h->fontMetrics();
    const int margin = h->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, h);
    const QString text = c ? c->title() : m_model->headerData(logical, Qt::Horizontal, Qt::DisplayRole).toString();
    // The title between the header's margins, and beside it the sort marker it carries; never
    // less than the header lets a section be (it widens a narrower one itself, and the columns
    // would then overrun the grid by the difference, with a scroll bar to show for it).
    int w = qMax(h->minimumSectionSize(),
                 title.horizontalAdvance(text) + 2 * margin + (hasMarker(logical) ? markerRoom() : 0));
    if (!c)
        return w;
    const QFontMetrics cells = m_view->fontMetrics();
    int content = 0;
    for (const auto &item : c->pickList())
        content = qMax(content, cells.horizontalAdvance(item.second));
    if (c->isCheckBox())
        content = qMax(content, 16);
    // A date is read whole or not at all.
    const int f = m_state->ds ? m_state->ds->fieldIndex(c->field()) : -1;
    if (f >= 0 && m_state->ds->field(f).type == QMetaType::QDate)
        content = qMax(content, cells.horizontalAdvance(QStringLiteral("00.00.0000")));
    const int buttons = c->buttons().isEmpty() ? 0 : static_cast<int>(c->buttons().size()) * grid::kButtonWidth + 1;
    // A cell's text keeps a few characters beside its buttons.
    if (buttons > 0)
        content = qMax(content, cells.horizontalAdvance(QStringLiteral("0000")));
    if (content > 0)
        content += 2 * (m_view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, m_view) + 1) + 2;
    return qMax(w, content + buttons);
}

int DataGrid::columnBase(int logical, int floor) const
{
    const GridColumn *c = columnAt(logical);
    int base = c && c->width() > 0 ? c->width() : 0;
    if (base <= 0) {
        // A text column takes the room of some words, any other the room of its title with a
        // sort marker beside it.
        const QFontMetrics cells = m_view->fontMetrics();
        if (isTextColumn(logical)) {
            const int f = m_state->ds->fieldIndex(c->field());
            const int chars = m_state->ds->maxLength(f) > 0 ? qMin(m_state->ds->maxLength(f), 30) : 30;
            base = cells.averageCharWidth() * chars;
        } else if (!hasMarker(logical)) {
            base = floor + markerRoom();
        }
    }
    return qMax(base, floor);
}

namespace {

// Rows whose values a fit measures: a few screens of them.
constexpr int kMeasuredRows = 100;

} // namespace

void DataGrid::measureContent()
{
    m_content.clear();
    m_measured = false;
    if (!m_state->ds || m_state->ds->fieldCount() == 0)
        return;
    // Texts of several lines wrap into their rows: a width has nothing to measure for them.
    if (m_state->wrapsText()) {
        m_measured = true;
        return;
    }
    // The rows the first screens show: those around the current row (a list opened at its end
    // stands on its last), of the rows read so far; a list read on demand is not read for it.
    const int count = m_model->rowCount();
    const int first = qBound(0, m_state->ds->currentRow() - kMeasuredRows / 2, qMax(0, count - kMeasuredRows));
    const int end = qMin(count, first + kMeasuredRows);
    m_measured = count > 0;
    const QFontMetrics cells = m_view->fontMetrics();
    const int margins = 2 * (m_view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, m_view) + 1) + 4;
    m_content.fill(0, m_model->columnCount());
    // A text is measured on the layout the cell's paint draws, when the cell shows it as it
    // stands: the rows in sight are shaped once, for the fit and their paint.
    QStyleOptionViewItem cellOption = m_view->cellOption();
    const int rowHeight = qMax(1, m_view->verticalHeader()->defaultSectionSize());
    const int firstInSight = qMax(0, m_view->rowAt(0));
    const int endInSight = firstInSight + m_view->viewport()->height() / rowHeight + 1;
    for (int logical = 0; logical < m_content.size(); ++logical) {
        // Pick texts, check boxes and dates have their room in the floor already.
        const GridColumn *c = columnAt(logical);
        if (!c || c->isCheckBox() || !c->pickList().isEmpty())
            continue;
        // Each text once (names of departments and posts repeat); of numbers and dates only the
        // longest, their digits being as wide as each other.
        const bool text = isTextColumn(logical);
        QSet<QString> texts;
        QStringList pending; // measured by the font metrics at the end
        int longest = 0;
        int widest = 0;
        cellOption.rect = QRect(0, 0, m_view->columnWidth(logical), rowHeight);
        for (int r = first; r < end; ++r) {
            const QModelIndex index = m_model->index(r, logical);
            QString value = index.data().toString();
            if (!text && value.size() < longest)
                continue;
            if (!text && value.size() > longest) {
                longest = static_cast<int>(value.size());
                texts.clear();
                pending.clear();
                widest = 0;
            }
            if (r >= firstInSight && r < endInSight) {
                if (const int width = m_delegate->lineWidth(cellOption, index, value); width >= 0) {
                    widest = qMax(widest, width);
                    texts.insert(std::move(value));
                    continue;
                }
            }
            if (!texts.contains(value)) {
                texts.insert(value);
                pending << std::move(value);
            }
        }
        for (const QString &value : std::as_const(pending))
            widest = qMax(widest, cells.horizontalAdvance(value));
        const int buttons = c->buttons().isEmpty() ? 0 : static_cast<int>(c->buttons().size()) * grid::kButtonWidth + 1;
        m_content[logical] = widest > 0 ? widest + margins + buttons : 0;
    }
}

int DataGrid::columnContent(int logical) const
{
    return !m_state->wrapsText() && logical < m_content.size() ? m_content.at(logical) : 0;
}

namespace {

// Widths from the budget in proportion to the weights, each between its least and its most: a
// column held at either end leaves the rest to the others. The last column open takes what
// rounding left.
void share(QVector<int> &width, const QVector<int> &weight, const QVector<int> &least, const QVector<int> &most,
           QVector<bool> open, int budget)
{
    const int n = static_cast<int>(width.size());
    for (bool again = true; again;) {
        again = false;
        qint64 weights = 0;
        for (int i = 0; i < n; ++i)
            if (open[i])
                weights += weight[i];
        if (weights <= 0)
            break;
        for (int i = 0; i < n; ++i) {
            if (!open[i])
                continue;
            const double part = double(weight[i]) * budget / weights;
            const int held = part < least[i] ? least[i] : part > most[i] ? most[i] : -1;
            if (held < 0)
                continue;
            width[i] = held;
            budget -= held;
            open[i] = false;
            again = true;
            break;
        }
    }
    qint64 weights = 0;
    int last = -1;
    for (int i = 0; i < n; ++i)
        if (open[i]) {
            weights += weight[i];
            last = i;
        }
    int used = 0;
    const int total = budget;
    for (int i = 0; i < n; ++i) {
        if (!open[i] || i == last)
            continue;
        width[i] = static_cast<int>(std::lround(double(weight[i]) * total / weights));
        used += width[i];
    }
    if (last >= 0)
        width[last] = qMax(least[last], total - used);
}

} // namespace

void DataGrid::fitColumns()
{
    // A grid not in sight has no width of its own yet: it is fitted when it is shown.
    m_fitPending = !isVisible();
    if (m_fitPending)
        return;
    if (!m_measured)
        measureContent();
    m_fittedEmpty = !m_measured && m_state->ds && m_state->ds->fieldCount() > 0 && m_model->rowCount() == 0;
    QHeaderView *h = m_view->horizontalHeader();
    const int avail = m_view->viewport()->width();
    QList<int> shown;
    for (int v = 0; v < h->count(); ++v) {
        const int logical = h->logicalIndex(v);
        if (!h->isSectionHidden(logical))
            shown << logical;
    }
    if (shown.isEmpty() || avail <= 0)
        return;
    // Each column's share of the width follows its base width. None gets less than its floor,
    // the room its title and buttons need; each needs the room of its longest value besides.
    // When every column can have what it needs, nothing is cut and the room left goes by the
    // shares; when they cannot, every column gives way by what it can spare: the number and
    // date columns keep only what their titles and values need, and the text columns share what
    // remains, a text that needs less than its share leaving the rest to the longer ones.
    const int n = static_cast<int>(shown.size());
    QVector<int> base(n), floor(n), need(n), width(n, 0);
    QVector<bool> text(n);
    int needSum = 0;
    bool anyText = false;
    for (int i = 0; i < n; ++i) {
        floor[i] = columnFloor(shown.at(i));
        base[i] = columnBase(shown.at(i), floor[i]);
        text[i] = isTextColumn(shown.at(i));
        need[i] = qMax(floor[i], columnContent(shown.at(i)));
        needSum += need[i];
        anyText = anyText || text[i];
    }
    const QVector<int> unbounded(n, INT_MAX);
    if (needSum > avail) {
        int rest = avail;
        for (int i = 0; i < n; ++i)
            if (!text[i]) {
                width[i] = need[i];
                rest -= need[i];
            }
        share(width, base, floor, need, text, rest);
    } else {
        // A number or date column the form gave no width keeps the room of its title and a
        // sort marker, as far as the room left allows; the rest goes by the shares.
        QVector<bool> open(n, true);
        int rest = avail - needSum;
        int wanted = 0;
        for (int i = 0; i < n; ++i) {
            const GridColumn *c = columnAt(shown.at(i));
            if (anyText && c && c->width() <= 0 && !text[i]) {
                open[i] = false;
                wanted += base[i] - need[i];
            }
        }
        int budget = avail;
        for (int i = 0; i < n; ++i)
            if (!open[i]) {
                const int more = wanted > rest ? (base[i] - need[i]) * rest / wanted : base[i] - need[i];
                width[i] = need[i] + more;
                budget -= width[i];
            }
        share(width, base, need, unbounded, open, budget);
    }
    m_fitting = true;
    for (int i = 0; i < n; ++i)
        if (h->sectionSize(shown.at(i)) != width[i])
            h->resizeSection(shown.at(i), width[i]);
    m_fitting = false;
}

void DataGrid::sectionResizedByUser(int logical, int newSize)
{
    // A width the user gives is the column's own from now on, and so are the others' as they
    // stand: what the user sees is what stays, a refresh and the next session included.
    GridColumn *c = columnAt(logical);
    if (m_fitting || !c || newSize <= 0 || m_view->horizontalHeader()->isSectionHidden(logical))
        return;
    if (!m_userWidths) {
        m_userWidths = true;
        takeShownWidths();
    }
    c->recordShown(c->isVisible(), newSize);
}

void DataGrid::takeShownWidths()
{
    QHeaderView *h = m_view->horizontalHeader();
    for (int logical = 0; logical < h->count(); ++logical)
        if (GridColumn *c = columnAt(logical); c && !h->isSectionHidden(logical))
            c->recordShown(true, h->sectionSize(logical));
}

void DataGrid::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    if (m_fitPending && fitsItself())
        fitColumns();
}

void DataGrid::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
    arrangeBottom();
}

void DataGrid::arrangeBottom()
{
    auto *bottom = static_cast<QGridLayout *>(m_bottom->layout());
    const bool navShown = !m_nav->isHidden();
    const int need =
        (navShown ? m_nav->sizeHint().width() + bottom->horizontalSpacing() : 0) + m_search->minimumSizeHint().width();
    const bool below = navShown && !m_search->isHidden() && width() < need;
    if (below == m_searchBelow)
        return;
    m_searchBelow = below;
    bottom->removeWidget(m_search);
    if (below)
        bottom->addWidget(m_search, 1, 0, 1, 3);
    else
        bottom->addWidget(m_search, 0, 2);
}

void DataGrid::setEmptyText(const QString &text)
{
    m_state->emptyText = text;
    m_view->viewport()->update();
}

// ---------------------------------------------------------------- cell buttons and check boxes

QRect DataGrid::cellButtonRect(int row, int column, int button) const
{
    const GridColumn *c = columnAt(column);
    if (!c || button < 0 || button >= c->buttons().size())
        return QRect();
    scrollToCurrent(); // where the view will be when it is next seen
    return grid::buttonRectIn(m_view->visualRect(m_model->index(row, column)), *c, button);
}

QString DataGrid::hintAt(const QPoint &viewportPos) const
{
    return m_view->hintAt(viewportPos);
}

void DataGrid::cellButtonPressed(int row, int column, int button)
{
    const GridColumn *c = columnAt(column);
    if (!c || !m_state->ds)
        return;
    const GridColumn::Button b = c->buttons().at(button);
    if (b.enabled && !b.enabled(row))
        return;
    if (row != m_state->ds->currentRow() && !moveToRow(row))
        return;
    syncViewToDataset();
    if (!b.clicked)
        return;
    try {
        b.clicked(m_state->ds->currentRow());
    } catch (const Abort &) {
    } catch (const std::exception &e) {
        m_state->ds->reportError(e);
    }
}

void DataGrid::toggleCheck(int row, int column)
{
    const GridColumn *c = columnAt(column);
    const int f = m_model->fieldOfColumn(column);
    if (!c || !m_state->ds || f < 0 || m_state->ds->currentRow() != row || c->isReadOnly())
        return;
    try {
        const bool checked = grid::sameValue(m_state->ds->value(row, f), c->checkedValue());
        const QVariant next = checked ? c->uncheckedValue() : c->checkedValue();
        if (m_state->ds->isEditing()) {
            if (m_state->inPlace)
                m_state->ds->setValue(f, next);
        } else if (c->togglesWhileBrowsing() && !m_readOnly && m_ops.testFlag(UpdateOp) && !isRowLocked(row)
                   && m_state->ds->canUpdate()) {
            m_state->ds->edit();
            m_state->ds->setValue(f, next);
            m_state->ds->post();
        }
    } catch (const Abort &) {
    } catch (const std::exception &e) {
        m_state->ds->reportError(e);
    }
}

// ---------------------------------------------------------------- sort markers

void DataGrid::setSortMarkers(const QList<SortMarker> &markers)
{
    if (markers == m_state->markers)
        return;
    m_state->markers = markers;
    // A marked title needs the marker's room beside it.
    if (fitsItself())
        fitColumns();
    m_view->horizontalHeader()->viewport()->update();
    emit sortMarkersChanged();
}

void DataGrid::applySortMarkers()
{
    if (!m_state->ds)
        return;
    QList<Dataset::SortField> order;
    for (const SortMarker &m : std::as_const(m_state->markers))
        order.append({m.field, m.descending});
    try {
        m_state->ds->setSortOrder(order);
    } catch (const Abort &) {
    } catch (const std::exception &e) {
        m_state->ds->reportError(e);
    }
}

void DataGrid::titleClicked(int column, Qt::KeyboardModifiers mods)
{
    const GridColumn *c = columnAt(column);
    const int f = m_model->fieldOfColumn(column);
    if (f < 0 || !m_state->ds)
        return;
    const QString field = c ? c->field() : m_state->ds->field(f).name;
    QList<SortMarker> markers = m_state->markers;
    int at = -1;
    for (int i = 0; i < markers.size(); ++i)
        if (markers.at(i).field.compare(field, Qt::CaseInsensitive) == 0)
            at = i;
    if (mods & Qt::ControlModifier) {
        if (at >= 0)
            markers[at].descending = !markers.at(at).descending;
        else
            markers.append({field, false});
    } else {
        const bool desc = at >= 0 ? !markers.at(at).descending : false;
        markers = {{field, desc}};
    }
    setSortMarkers(markers);
    applySortMarkers();
}

// ---------------------------------------------------------------- footers

void DataGrid::rowsPainted()
{
    m_footer->rowsPainted();
    // Held rows that fill no screen leave the scroll bar where it is: the paint asks instead.
    scheduleEarlierRows();
}

void DataGrid::scheduleEarlierRows()
{
    if (m_earlierPending || !m_state->ds || !m_state->ds->canFetchEarlier())
        return;
    const QScrollBar *bar = m_view->verticalScrollBar();
    if (bar->value() != bar->minimum())
        return;
    m_earlierPending = true;
    QMetaObject::invokeMethod(
        this, [this] { fetchEarlierAtTop(); }, Qt::QueuedConnection);
}

void DataGrid::fetchEarlierAtTop()
{
    m_earlierPending = false;
    QScrollBar *bar = m_view->verticalScrollBar();
    // Not while the view is still on its way to the current row (a list just opened at its end).
    if (!m_state->ds || !m_state->ds->canFetchEarlier() || m_scrollPending || !m_view->isVisible()
        || bar->value() != bar->minimum())
        return;
    // Steps that grow with what is held, as the model's own fetching at the end.
    const int step = qBound(m_state->ds->fetchBatch(), m_state->ds->rowCount(), 2048);
    int got = 0;
    try {
        got = m_state->ds->fetchEarlier(step);
    } catch (const std::exception &e) {
        m_state->ds->reportError(e);
        return;
    }
    if (got <= 0)
        return;
    // The rows in sight stay in sight: the new ones stand above them.
    QMetaObject::invokeMethod(m_view, "updateGeometries");
    if (m_view->verticalScrollMode() == QAbstractItemView::ScrollPerItem)
        bar->setValue(bar->value() + got);
    else
        bar->setValue(bar->value() + m_view->rowViewportPosition(got) - m_view->rowViewportPosition(0));
}

void DataGrid::updateFooters()
{
    m_footer->updateTexts();
}

QString DataGrid::footerText(int column) const
{
    return m_footer->text(column);
}

// ---------------------------------------------------------------- row marks

void DataGrid::setRowMarksEnabled(bool on)
{
    m_state->marksEnabled = on;
    if (!on && !m_state->marks.isEmpty()) {
        m_state->marks.clear();
        emit rowMarksChanged();
    }
    m_view->refreshGeometry();
    m_view->verticalHeader()->viewport()->update();
}

bool DataGrid::isRowMarked(int row) const
{
    return m_state->isRowMarked(row);
}

void DataGrid::setRowMarked(int row, bool marked)
{
    if (!m_state->ds || !m_state->marksEnabled)
        return;
    const quint64 id = m_state->ds->rowId(row);
    if (!id || m_state->marks.contains(id) == marked)
        return;
    if (marked)
        m_state->marks.insert(id);
    else
        m_state->marks.remove(id);
    m_view->verticalHeader()->viewport()->update();
    emit rowMarksChanged();
}

void DataGrid::markClicked(int row)
{
    if (!m_state->marksEnabled || !m_state->ds)
        return;
    const bool marked = !isRowMarked(row);
    const quint64 id = m_state->ds->rowId(row);
    if (!id)
        return;
    if (marked)
        m_state->marks.insert(id);
    else
        m_state->marks.remove(id);
    m_view->verticalHeader()->viewport()->update();
    emit rowMarkChanged(row, marked);
    emit rowMarksChanged();
}

void DataGrid::clearRowMarks()
{
    if (m_state->marks.isEmpty())
        return;
    m_state->marks.clear();
    m_view->verticalHeader()->viewport()->update();
    emit rowMarksChanged();
}

QList<int> DataGrid::markedRows() const
{
    QList<int> out;
    if (!m_state->ds || m_state->marks.isEmpty())
        return out;
    for (int r = 0; r < m_state->ds->rowCount(); ++r)
        if (m_state->marks.contains(m_state->ds->rowId(r)))
            out << r;
    return out;
}

QList<Dataset::Bookmark> DataGrid::markedBookmarks() const
{
    QList<Dataset::Bookmark> out;
    for (int r : markedRows())
        out << m_state->ds->rowId(r);
    return out;
}

// ---------------------------------------------------------------- search

bool DataGrid::rowMatches(int row, const QString &text) const
{
    QHeaderView *h = m_view->horizontalHeader();
    for (int col = 0; col < m_model->columnCount(); ++col) {
        if (h->isSectionHidden(col))
            continue;
        if (m_model->index(row, col).data(Qt::DisplayRole).toString().contains(text, Qt::CaseInsensitive))
            return true;
    }
    return false;
}

bool DataGrid::findText(const QString &text, bool forward, bool includeCurrent)
{
    if (!m_state->ds || !m_state->ds->isActive() || text.isEmpty())
        return false;
    try {
        const int step = forward ? 1 : -1;
        int r = m_state->ds->currentRow();
        if (!includeCurrent || r < 0)
            r += step;
        if (r < 0 && forward)
            r = 0;
        for (;; r += step) {
            if (r < 0) {
                // Back past the first row held of a list opened at its end.
                const int got = forward ? 0 : m_state->ds->fetchEarlier(m_state->ds->fetchBatch() * 4);
                if (got <= 0)
                    break;
                r += got;
            }
            if (r >= m_state->ds->rowCount()) {
                if (!forward || !m_state->ds->canFetchMore())
                    break;
                m_state->ds->fetchMore(m_state->ds->fetchBatch() * 4);
                if (r >= m_state->ds->rowCount())
                    break;
            }
            if (m_view->isRowHidden(r) || !rowMatches(r, text))
                continue;
            moveToRow(r);
            syncViewToDataset();
            return m_state->ds->currentRow() == r;
        }
    } catch (const std::exception &e) {
        m_state->ds->reportError(e);
    }
    return false;
}

void DataGrid::setFilterActive(bool on)
{
    m_filtering = on;
    m_search->setFilterChecked(on);
    applyFilter();
}

void DataGrid::applyFilter()
{
    if (!m_state->ds)
        return;
    const QString text = m_search->text();
    if (!m_filtering || text.isEmpty()) {
        for (int r = 0; r < m_model->rowCount(); ++r)
            if (m_view->isRowHidden(r))
                m_view->setRowHidden(r, false);
        return;
    }
    try {
        m_state->ds->fetchAll();
    } catch (const std::exception &e) {
        m_state->ds->reportError(e);
    }
    for (int r = 0; r < m_model->rowCount(); ++r)
        m_view->setRowHidden(r, !rowMatches(r, text));
}

// ---------------------------------------------------------------- layout

QJsonObject DataGrid::saveLayout() const
{
    QHeaderView *h = m_view->horizontalHeader();
    QJsonArray cols;
    for (int v = 0; v < h->count(); ++v) {
        const int logical = h->logicalIndex(v);
        const GridColumn *c = columnAt(logical);
        const QString key = c ? c->key() : m_model->headerData(logical, Qt::Horizontal, Qt::DisplayRole).toString();
        const bool hidden = h->isSectionHidden(logical);
        const int width = hidden ? (c ? c->width() : 0) : h->sectionSize(logical);
        QJsonObject col;
        col.insert(QStringLiteral("Name"), key);
        col.insert(QStringLiteral("Width"), width);
        col.insert(QStringLiteral("Visible"), !hidden);
        cols.append(col);
    }
    QJsonArray markers;
    for (const SortMarker &m : m_state->markers) {
        QJsonObject o;
        o.insert(QStringLiteral("Name"), m.field);
        o.insert(QStringLiteral("Descending"), m.descending);
        markers.append(o);
    }
    QJsonObject out;
    out.insert(QStringLiteral("Columns"), cols);
    out.insert(QStringLiteral("SortMarkers"), markers);
    out.insert(QStringLiteral("RowHeight"), m_view->verticalHeader()->defaultSectionSize());
    // Widths the grid fitted are not the user's: the next session fits them again to its rows.
    if (m_fitWidth && !m_userWidths)
        out.insert(QStringLiteral("Fitted"), true);
    return out;
}

void DataGrid::restoreLayout(const QJsonObject &layout)
{
    QHeaderView *h = m_view->horizontalHeader();
    auto logicalOf = [&](const QString &key) {
        for (int i = 0; i < h->count(); ++i) {
            const GridColumn *c = columnAt(i);
            const QString k = c ? c->key() : m_model->headerData(i, Qt::Horizontal, Qt::DisplayRole).toString();
            if (k.compare(key, Qt::CaseInsensitive) == 0)
                return i;
        }
        return -1;
    };
    const QJsonArray cols = layout.value(QStringLiteral("Columns")).toArray();
    // A layout written before fitted widths were told apart holds widths as the user left them.
    const bool fitted = layout.value(QStringLiteral("Fitted")).toBool(false);
    int visual = 0;
    bool widths = false;
    m_fitting = true;
    for (const QJsonValue &v : cols) {
        const QJsonObject col = v.toObject();
        const int logical = logicalOf(col.value(QStringLiteral("Name")).toString());
        if (logical < 0)
            continue;
        h->moveSection(h->visualIndex(logical), visual++);
        const int width = fitted ? 0 : col.value(QStringLiteral("Width")).toInt();
        const bool visible = col.value(QStringLiteral("Visible")).toBool(true);
        if (GridColumn *c = columnAt(logical))
            c->recordShown(visible, width);
        h->setSectionHidden(logical, !visible);
        if (width > 0 && visible) {
            h->resizeSection(logical, width);
            widths = true;
        }
    }
    m_fitting = false;
    if (widths)
        m_userWidths = true;
    QList<SortMarker> markers;
    for (const QJsonValue &v : layout.value(QStringLiteral("SortMarkers")).toArray()) {
        const QJsonObject o = v.toObject();
        const QString field = o.value(QStringLiteral("Name")).toString();
        const int logical = logicalOf(field);
        const GridColumn *c = columnAt(logical);
        if (logical < 0 || (c && c->field().isEmpty()))
            continue;
        markers.append({c ? c->field() : field, o.value(QStringLiteral("Descending")).toBool()});
    }
    // Recorded and shown; the form applies them to the data at its first activation.
    setSortMarkers(markers);
    const int rowHeight = layout.value(QStringLiteral("RowHeight")).toInt();
    if (rowHeight > 0 && !m_state->autoHeight)
        m_view->verticalHeader()->setDefaultSectionSize(rowHeight);
    if (fitsItself())
        fitColumns();
    m_footer->update();
}
