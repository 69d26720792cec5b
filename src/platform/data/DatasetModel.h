#pragma once

#include "data/Dataset.h"

#include <QAbstractTableModel>
#include <QPointer>

// A dataset as a table model: one row per fetched row, one column per field (or per entry of
// setColumnFields). Rows come on demand through canFetchMore/fetchMore: a view's screen at once
// (setScreenRows), then eight, then in doubling steps.
// A cell is editable only in the row the dataset is editing or inserting; setData writes the
// dataset's edit buffer, so the dataset's rules (conversion, hooks) apply.
// When the dataset's rows are replaced (reopen, setRows) by as many rows with the same shown
// fields, the views are told the rows changed instead of being reset, so they keep their columns
// and row heights and need not lay themselves out anew; rowsReplaced() says that it happened.
class DatasetModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Role {
        ValueRole = Qt::UserRole + 1, // the field's value, untouched
        BookmarkRole,                 // the row's bookmark (quint64)
    };

    explicit DatasetModel(QObject *parent = nullptr);
    explicit DatasetModel(Dataset *dataset, QObject *parent = nullptr);

    void setDataset(Dataset *dataset);
    // Rows a view shows at once. They are read at once (now, and whenever the dataset opens), so
    // the view lays out and paints its first screen once, instead of painting what an open read
    // and again when its fetch-more round brings the rest.
    void setScreenRows(int rows);
    Dataset *dataset() const { return m_ds; }
    // Field shown in each column; an empty name gives a column without a field. Empty list: all
    // fields of the dataset in their order.
    void setColumnFields(const QStringList &fields);
    // Field index of a column, -1 for a column without a field.
    int fieldOfColumn(int column) const;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool canFetchMore(const QModelIndex &parent) const override;
    void fetchMore(const QModelIndex &parent) override;

signals:
    // The dataset's rows were replaced by as many and told to the views as changed, not as a reset.
    void rowsReplaced();

protected:
    // A cell of the row being edited that the user may change; the grid narrows this down.
    virtual bool isCellEditable(int row, int column) const;
    void notifyRow(int row);

private:
    void connectDataset();
    void onLayoutAboutToBeChanged();
    void onLayoutChanged();
    void onDatasetReset();
    // What a column shows: its field's index, name and type; views must be reset when it changes.
    struct ColumnShape {
        int field = -1;
        QString name;
        int type = 0;
        bool operator==(const ColumnShape &o) const { return field == o.field && type == o.type && name == o.name; }
    };
    QVector<ColumnShape> columnShapes() const;
    const QVector<int> &columnFieldIndexes() const;
    int shownColumns() const;

    QPointer<Dataset> m_ds;
    QStringList m_columnFields;
    QList<QMetaObject::Connection> m_conns;
    QList<QPersistentModelIndex> m_layoutIndexes;
    QList<QPair<quint64, int>> m_layoutIds;
    bool m_resetting = false;
    int m_rowsBeforeReset = 0; // what the views know while the dataset replaces its rows
    QVector<ColumnShape> m_shapesBeforeReset;
    // Field index of each column, looked up by name once per generation of the dataset's fields.
    mutable QVector<int> m_columnFieldIndexes;
    mutable quint64 m_columnFieldsGeneration = 0;
    mutable const Dataset *m_columnFieldsOf = nullptr;
    bool m_notifying = false;
    int m_screenRows = 0;
};
