/*
 * Translates the signals of one Dataset into the begin/end and change notifications of Qt's item
 * model, and answers the views' questions by reading that dataset directly, keeping no cell values
 * itself. Two flags govern the timing. From aboutToReset until reset, m_resetting makes the row
 * and column counts come from a snapshot, so views never see a count they have not been told
 * about. While views are being told of a finished change, m_notifying delays fetches, which would
 * otherwise insert rows in the middle of that notification. Columns reach dataset fields through
 * fieldOfColumn, which painting, editing and headers share.
 */
#include "data/DatasetModel.h"

#include "fb/Errors.h"

DatasetModel::DatasetModel(QObject *parent) : QAbstractTableModel(parent) {}

DatasetModel::DatasetModel(Dataset *dataset, QObject *parent) : QAbstractTableModel(parent)
{
    setDataset(dataset);
}

void DatasetModel::setDataset(Dataset *dataset)
{
    beginResetModel();
    // Drops a replacement the old dataset may have begun but not finished; its reset signal will
    // no longer arrive, and the counts would stay frozen.
    m_resetting = false;
    // Forces a fresh name lookup even if the new dataset sits at the address of the old one with
    // an equal generation.
    m_columnFieldsOf = nullptr;
    for (const auto &c : std::as_const(m_conns))
        disconnect(c);
    m_conns.clear();
    m_ds = dataset;
    if (m_ds)
        connectDataset();
    endResetModel();
}

void DatasetModel::setColumnFields(const QStringList &fields)
{
    beginResetModel();
    m_columnFields = fields;
    m_columnFieldsOf = nullptr;
    endResetModel();
}

int DatasetModel::fieldOfColumn(int column) const
{
    if (!m_ds || column < 0)
        return -1;
    if (m_columnFields.isEmpty())
        return column < m_ds->fieldCount() ? column : -1;
    // With column fields B, "" and A over dataset fields A, B, the indexes are 1, -1 and 0; column
    // 3 is past the end and also gives -1.
    const QVector<int> &fields = columnFieldIndexes();
    return column < fields.size() ? fields.at(column) : -1;
}

// Needs a dataset, which fieldOfColumn checks before calling. The returned reference is to the
// cache itself, so a later rebuild changes what it shows.
const QVector<int> &DatasetModel::columnFieldIndexes() const
{
    // Every painted cell asks for its field; a lookup by name each time costs more than the cell.
    if (m_columnFieldsOf != m_ds.data() || m_columnFieldsGeneration != m_ds->fieldsGeneration()) {
        m_columnFieldIndexes.resize(m_columnFields.size());
        for (int c = 0; c < m_columnFields.size(); ++c)
            m_columnFieldIndexes[c] = m_columnFields.at(c).isEmpty() ? -1 : m_ds->fieldIndex(m_columnFields.at(c));
        m_columnFieldsOf = m_ds.data();
        m_columnFieldsGeneration = m_ds->fieldsGeneration();
    }
    return m_columnFieldIndexes;
}

QVector<DatasetModel::ColumnShape> DatasetModel::columnShapes() const
{
    QVector<ColumnShape> shapes;
    if (!m_ds)
        return shapes;
    // Asks shownColumns, not columnCount: onDatasetReset calls this while m_resetting is still
    // set, when columnCount would give the old number of columns.
    const int n = shownColumns();
    shapes.reserve(n);
    for (int c = 0; c < n; ++c) {
        ColumnShape s;
        s.field = fieldOfColumn(c);
        if (s.field >= 0) {
            s.name = m_ds->field(s.field).name;
            s.type = m_ds->field(s.field).type;
        }
        shapes.append(s);
    }
    return shapes;
}

void DatasetModel::connectDataset()
{
    Dataset *ds = m_ds;
    m_conns << connect(ds, &Dataset::aboutToReset, this, [this] {
        // A second aboutToReset before the reset keeps the first snapshot, which is still what the
        // views know.
        if (m_resetting)
            return;
        // Both snapshots come before the flag is set; afterwards rowCount would return
        // m_rowsBeforeReset itself.
        m_rowsBeforeReset = rowCount();
        m_shapesBeforeReset = columnShapes();
        m_resetting = true;
    });
    m_conns << connect(ds, &Dataset::reset, this, &DatasetModel::onDatasetReset);
    m_conns << connect(ds, &Dataset::rowsAboutToBeInserted, this,
                       [this](int first, int last) { beginInsertRows(QModelIndex(), first, last); });
    m_conns << connect(ds, &Dataset::rowsInserted, this, [this] {
        // A view may answer endInsertRows by asking for more rows at once; the flag makes
        // fetchMore queue that request.
        m_notifying = true;
        endInsertRows();
        m_notifying = false;
    });
    m_conns << connect(ds, &Dataset::rowsAboutToBeRemoved, this,
                       [this](int first, int last) { beginRemoveRows(QModelIndex(), first, last); });
    m_conns << connect(ds, &Dataset::rowsRemoved, this, [this] {
        m_notifying = true;
        endRemoveRows();
        m_notifying = false;
    });
    m_conns << connect(ds, &Dataset::rowChanged, this, [this](int row) { notifyRow(row); });
    m_conns << connect(ds, &Dataset::currentRowChanged, this, [this](int row, int previous) {
        // Flags and colours depend on which row is current.
        notifyRow(previous);
        // Either row may be outside the model, such as -1 for none; notifyRow ignores those.
        notifyRow(row);
    });
    m_conns << connect(ds, &Dataset::stateChanged, this, [this] { notifyRow(m_ds->currentRow()); });
    m_conns << connect(ds, &Dataset::layoutAboutToBeChanged, this, &DatasetModel::onLayoutAboutToBeChanged);
    m_conns << connect(ds, &Dataset::layoutChanged, this, &DatasetModel::onLayoutChanged);
    m_conns << connect(ds, &QObject::destroyed, this, [this] {
        // QPointer is already null when destroyed is emitted, so the views find an empty model
        // after this reset. The connections end with their sender and need no disconnect.
        beginResetModel();
        m_resetting = false;
        m_conns.clear();
        endResetModel();
    });
}

void DatasetModel::onDatasetReset()
{
    // A reset without a matching aboutToReset has no snapshot to compare with and is ignored.
    if (!m_resetting)
        return;
    m_notifying = true;
    const int rows = m_ds->rowCount();
    if (rows != m_rowsBeforeReset || columnShapes() != m_shapesBeforeReset) {
        // The flag falls only after beginResetModel, so listeners to the coming reset still see
        // the old counts.
        beginResetModel();
        m_resetting = false;
        endResetModel();
        m_notifying = false;
        return;
    }
    // As many rows in the same columns: the views only repaint them, and keep their current
    // cell, their columns and their row heights.
    m_resetting = false;
    if (rows > 0 && columnCount() > 0)
        emit dataChanged(index(0, 0), index(rows - 1, columnCount() - 1));
    emit rowsReplaced();
    m_notifying = false;
}

void DatasetModel::notifyRow(int row)
{
    // During a replacement the row is skipped, because onDatasetReset will report all rows anyway.
    if (m_resetting || row < 0 || row >= rowCount() || columnCount() == 0)
        return;
    emit dataChanged(index(row, 0), index(row, columnCount() - 1));
    emit headerDataChanged(Qt::Vertical, row, row);
}

void DatasetModel::onLayoutAboutToBeChanged()
{
    // Emitted before the list is read, since views may create persistent indexes in response and
    // those must be moved too.
    emit layoutAboutToBeChanged();
    m_layoutIndexes.clear();
    for (const QModelIndex &i : persistentIndexList())
        m_layoutIndexes.append(i);
    // Row ids are taken while the rows are still in their old order; they are what finds each row
    // again in onLayoutChanged.
    m_layoutIds.clear();
    for (const QPersistentModelIndex &i : std::as_const(m_layoutIndexes))
        m_layoutIds.append({m_ds->rowId(i.row()), i.column()});
}

void DatasetModel::onLayoutChanged()
{
    QModelIndexList to;
    for (const auto &p : std::as_const(m_layoutIds)) {
        const int row = m_ds->rowOfId(p.first);
        // If id 7 moved from row 2 to row 5, its index follows to row 5 in the same column; if the
        // id is gone, the persistent index becomes invalid.
        to.append(row >= 0 ? index(row, p.second) : QModelIndex());
    }
    QModelIndexList from;
    // Built in the same order as the ids, so each old index is paired with its own new one.
    for (const QPersistentModelIndex &i : std::as_const(m_layoutIndexes))
        from.append(i);
    changePersistentIndexList(from, to);
    m_layoutIndexes.clear();
    m_layoutIds.clear();
    emit layoutChanged();
}

int DatasetModel::rowCount(const QModelIndex &parent) const
{
    if (parent.isValid() || !m_ds)
        return 0;
    if (m_resetting)
        return m_rowsBeforeReset;
    return m_ds->rowCount();
}

int DatasetModel::columnCount(const QModelIndex &parent) const
{
    if (parent.isValid() || !m_ds)
        return 0;
    if (m_resetting)
        return static_cast<int>(m_shapesBeforeReset.size());
    return shownColumns();
}

int DatasetModel::shownColumns() const
{
    return m_columnFields.isEmpty() ? m_ds->fieldCount() : static_cast<int>(m_columnFields.size());
}

QVariant DatasetModel::data(const QModelIndex &index, int role) const
{
    // Checks the dataset's real row count, not rowCount(), which may still report rows that are
    // already gone during a replacement.
    if (!index.isValid() || !m_ds || index.row() >= m_ds->rowCount())
        return QVariant();
    const int f = fieldOfColumn(index.column());
    if (f < 0)
        return QVariant();
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole: {
        // A picture is not text: a list does not read it just to show nothing.
        if (m_ds->field(f).binaryBlob)
            return QVariant();
        return m_ds->value(index.row(), f);
    }
    // Unlike the display role, this reads binary fields too.
    case ValueRole: return m_ds->value(index.row(), f);
    case BookmarkRole: return QVariant::fromValue(m_ds->rowId(index.row()));
    case Qt::TextAlignmentRole: {
        const QMetaType::Type t = m_ds->field(f).type;
        if (t == QMetaType::Int || t == QMetaType::LongLong || t == QMetaType::Double)
            return QVariant(Qt::AlignRight | Qt::AlignVCenter);
        return QVariant();
    }
    default: return QVariant();
    }
}

bool DatasetModel::isCellEditable(int row, int column) const
{
    return m_ds && m_ds->isEditing() && row == m_ds->currentRow() && fieldOfColumn(column) >= 0;
}

Qt::ItemFlags DatasetModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
    if (isCellEditable(index.row(), index.column()))
        f |= Qt::ItemIsEditable;
    return f;
}

bool DatasetModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || !m_ds || (role != Qt::EditRole && role != ValueRole))
        return false;
    // setValue takes no row, so this check is what keeps a value meant for another row out of the
    // current one.
    if (!isCellEditable(index.row(), index.column()))
        return false;
    try {
        m_ds->setValue(fieldOfColumn(index.column()), value);
    } catch (const Abort &) {
        // An Abort refuses the value silently; other exceptions are reported through the dataset.
        // Neither escapes into the view.
        return false;
    } catch (const std::exception &e) {
        m_ds->reportError(e);
        return false;
    }
    return true;
}

QVariant DatasetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole || !m_ds)
        return QVariant();
    if (orientation == Qt::Vertical)
        return section + 1;
    const int f = fieldOfColumn(section);
    if (f >= 0)
        return m_ds->field(f).name;
    // A column whose name matches no field still shows that name as its header.
    if (!m_columnFields.isEmpty() && section < m_columnFields.size())
        return m_columnFields.at(section);
    return QVariant();
}

void DatasetModel::setScreenRows(int rows)
{
    m_screenRows = rows;
    if (!m_ds || rows <= 0)
        return;
    // Only ever raises the dataset's open fetch; a smaller screen leaves it as it is.
    if (rows > m_ds->openFetch())
        m_ds->setOpenFetch(rows);
    if (!m_notifying && !m_resetting && m_ds->rowCount() < rows && m_ds->canFetchMore())
        fetchMore(QModelIndex());
    // A dataset opened at its end fills the screen from before its first row.
    if (!m_notifying && !m_resetting && m_ds->rowCount() < rows && m_ds->canFetchEarlier()) {
        try {
            // The row count is read again after the fetch above, so only the remainder is
            // requested: 40 screen rows with 25 present asks for 15.
            m_ds->fetchEarlier(rows - m_ds->rowCount());
        } catch (const std::exception &e) {
            m_ds->reportError(e);
        }
    }
}

bool DatasetModel::canFetchMore(const QModelIndex &parent) const
{
    return !parent.isValid() && m_ds && m_ds->canFetchMore();
}

void DatasetModel::fetchMore(const QModelIndex &parent)
{
    if (parent.isValid() || !m_ds)
        return;
    if (m_notifying) {
        // Listeners after the asker have not seen the last change yet: insert no rows under them.
        QMetaObject::invokeMethod(
            this, [this] { fetchMore(QModelIndex()); }, Qt::QueuedConnection);
        return;
    }
    // Small steps while the first screen fills (no row is read that the user does not see),
    // then doubling steps, so scrolling through a long list costs few round trips of the views.
    const int have = m_ds->rowCount();
    // With a screen of 40 rows: 10 present asks for 30, 50 present asks for 8, 100 present asks
    // for 100, and 5000 present is capped at 2048.
    const int step = have < m_screenRows ? m_screenRows - have : have < 64 ? 8 : qMin(have, 2048);
    try {
        m_ds->fetchMore(step);
    } catch (const std::exception &e) {
        m_ds->reportError(e);
    }
}
