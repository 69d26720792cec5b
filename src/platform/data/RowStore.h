#pragma once

#include "data/DatasetRow.h"

#include <QHash>
#include <QPair>
#include <QVariant>
#include <QVector>

#include <deque>
#include <vector>

// The rows of a dataset in their order, each under an id that stays while the dataset is open.
// Before a refresh the ids can be kept by the rows' keys, so the same rows read again get their
// old ids back and bookmarks survive.
class RowStore {
public:
    using Row = DatasetRow;

    int size() const { return static_cast<int>(m_rows.size()); }
    bool empty() const { return m_rows.empty(); }
    Row &operator[](int i) { return m_rows[static_cast<size_t>(i)]; }
    const Row &operator[](int i) const { return m_rows[static_cast<size_t>(i)]; }
    quint64 idAt(int i) const { return i >= 0 && i < size() ? m_rows[static_cast<size_t>(i)].id : 0; }
    // Index of the row with that id, looking at hint first; -1 when there is none.
    int indexOf(quint64 id, int hint) const;
    quint64 newId() { return m_nextId++; }

    void clear() { m_rows.clear(); }
    void append(Row &&row) { m_rows.push_back(std::move(row)); }
    // Rows that stand before the first one, in their order.
    void prepend(std::vector<Row> &&rows);
    Row take(int i);
    void insert(int i, Row row);

    // Keeps the id of every row under its key as the base holds it (a changed row by its old
    // values, a new row not at all), for the next read.
    void keepIds(const QVector<int> &keyColumns);
    void forgetIds() { m_idByKey.clear(); }
    bool keepsIds() const { return !m_idByKey.isEmpty(); }
    // The kept id of a row read again with these values, or a new one.
    quint64 idFor(const QVector<QVariant> &values, const QVector<int> &keyColumns);

    // Stable sort by fields (index, descending): nulls first, numbers by value, texts by the
    // collation of the user's language without case.
    void sort(const QVector<QPair<int, bool>> &keys);
    static bool matches(const QVector<QVariant> &values, const QVector<int> &cols, const QVariantList &wanted,
                        dataset::LocateOptions options);

private:
    // A deque: a list opened at its end takes its earlier rows at the front.
    std::deque<Row> m_rows;
    QHash<QString, quint64> m_idByKey;
    quint64 m_nextId = 1;
};
