#pragma once

#include <QHash>
#include <QJsonValue>
#include <QString>
#include <QStringList>

#include <vector>

namespace app {

// A tree of named values that keeps its members in the order they were set, read or written,
// with its own one-line JSON reader and writer (QJsonObject would sort the names).
// A form's entry in the per-user settings file is one such node: "Bounds" first, then the grids
// under their component names, then the splitter positions.
class SettingsNode {
public:
    bool isEmpty() const { return m_items.empty(); }
    QStringList keys() const;
    bool contains(const QString &key) const;
    void remove(const QString &key);
    void clear()
    {
        m_items.clear();
        m_index.clear();
    }

    // Replaces the member in place, or appends it. A QJsonObject is kept as it is (a grid's own
    // layout: only the grid reads it).
    void setValue(const QString &key, const QJsonValue &value);
    void setNode(const QString &key, const SettingsNode &node);

    // QJsonValue::Undefined when absent; a nested node comes back as a QJsonObject.
    QJsonValue value(const QString &key) const;
    // True and *out set when the member is a nested object.
    bool node(const QString &key, SettingsNode *out) const;
    // An integer, or a string of digits.
    bool intValue(const QString &key, int *out) const;
    bool stringValue(const QString &key, QString *out) const;

    QString toJson() const;
    // False (and *out left empty) for text that is not one JSON object.
    static bool fromJson(const QString &text, SettingsNode *out);

private:
    struct Item;
    const Item *find(const QString &key) const;
    Item *find(const QString &key);

    std::vector<Item> m_items;
    // Position of each member in m_items: a lookup per member while reading keeps a large entry
    // linear to read.
    QHash<QString, size_t> m_index;
};

struct SettingsNode::Item {
    QString key;
    bool isNode = false;
    QJsonValue value;
    SettingsNode node;
};

} // namespace app
