/*
 * Parses, stores and writes ordered JSON trees. Reading runs from fromJson through a recursive
 * descent JsonReader, which fills nodes by way of setNode and setValue; writing walks the tree
 * from toJson with mutually recursive functions that append to one string. A node holds its
 * members in a vector, for order, and a hash from key to vector position, for lookup, and the two
 * must change together. A member is either a nested node or a QJsonValue, and the accessors
 * convert between these forms where they can.
 */
#include "app/SettingsNode.h"

#include <QJsonArray>
#include <QJsonObject>

#include <cmath>

namespace app {

// Reads one JSON value. Objects at any depth become ordered nodes when asked for; everything
// else becomes a QJsonValue. Nesting is bounded so hostile text cannot exhaust the stack.
class JsonReader {
public:
    // The reader keeps a reference to the text, so the string must outlive it.
    explicit JsonReader(const QString &text) : s(text) {}

    // The top level must be an object with nothing but white space around it: "{} x" fails because
    // pos stops at the x, short of the end.
    bool readDocument(SettingsNode *out)
    {
        skipSpace();
        if (!readObject(out, 0))
            return false;
        skipSpace();
        return pos == s.size();
    }

private:
    // The outermost object has depth 0 and each nested value adds one. A value at depth 64 is
    // still read and one at 65 fails the document, so an object or array at depth 64 can only be
    // empty.
    static constexpr int MaxDepth = 64;
    const QString &s;
    qsizetype pos = 0;

    void skipSpace()
    {
        while (pos < s.size()) {
            const QChar c = s.at(pos);
            if (c == u' ' || c == u'\t' || c == u'\n' || c == u'\r')
                ++pos;
            else
                break;
        }
    }
    // White space is skipped even when the character does not match, so after a false result pos
    // stands on the next meaningful character.
    bool take(QChar c)
    {
        skipSpace();
        if (pos < s.size() && s.at(pos) == c) {
            ++pos;
            return true;
        }
        return false;
    }
    bool peek(QChar c)
    {
        skipSpace();
        return pos < s.size() && s.at(pos) == c;
    }

    // Members go straight into out, so a failure leaves those read so far; fromJson drops them. A
    // repeated key replaces the earlier member in its old place: {"a":1,"b":2,"a":3} gives a=3,
    // then b=2.
    bool readObject(SettingsNode *out, int depth)
    {
        if (depth > MaxDepth || !take(u'{'))
            return false;
        if (take(u'}'))
            return true;
        // After a comma the loop demands another key, so {"a":1,} is refused.
        for (;;) {
            skipSpace();
            QString key;
            if (!readString(&key) || !take(u':'))
                return false;
            skipSpace();
            // An object that is a direct member becomes a SettingsNode and keeps its order; other
            // values go through readValue.
            if (peek(u'{')) {
                SettingsNode child;
                if (!readObject(&child, depth + 1))
                    return false;
                out->setNode(key, child);
            } else {
                QJsonValue v;
                if (!readValue(&v, depth + 1))
                    return false;
                out->setValue(key, v);
            }
            if (take(u','))
                continue;
            return take(u'}');
        }
    }

    bool readValue(QJsonValue *out, int depth)
    {
        if (depth > MaxDepth)
            return false;
        skipSpace();
        if (pos >= s.size())
            return false;
        const QChar c = s.at(pos);
        // Reached for objects inside arrays, since readObject takes member objects itself. The
        // result is a QJsonObject, so the order of its names is not kept. The depth is passed on
        // unchanged because the caller has already counted this level.
        if (c == u'{') {
            SettingsNode child;
            if (!readObject(&child, depth))
                return false;
            *out = toObject(child);
            return true;
        }
        if (c == u'[') {
            ++pos;
            QJsonArray arr;
            if (take(u']')) {
                *out = arr;
                return true;
            }
            for (;;) {
                QJsonValue v;
                if (!readValue(&v, depth + 1))
                    return false;
                arr.append(v);
                if (take(u','))
                    continue;
                if (!take(u']'))
                    return false;
                *out = arr;
                return true;
            }
        }
        if (c == u'"') {
            QString str;
            if (!readString(&str))
                return false;
            *out = str;
            return true;
        }
        // The three words are matched without looking at what follows: in "truex" the x is left
        // over and fails the caller's check for a comma or a closing bracket.
        if (literal(u"true")) {
            *out = true;
            return true;
        }
        if (literal(u"false")) {
            *out = false;
            return true;
        }
        if (literal(u"null")) {
            *out = QJsonValue(QJsonValue::Null);
            return true;
        }
        return readNumber(out);
    }

    // Nested nodes need no recursion here: value() already returns them as QJsonObject.
    static QJsonObject toObject(const SettingsNode &node)
    {
        QJsonObject o;
        for (const QString &k : node.keys())
            o.insert(k, node.value(k));
        return o;
    }

    bool literal(QStringView word)
    {
        if (s.mid(pos, word.size()) == word) {
            pos += word.size();
            return true;
        }
        return false;
    }

    // Checks the JSON number grammar by hand, because Qt's conversions accept more than JSON
    // allows, then converts the matched span.
    bool readNumber(QJsonValue *out)
    {
        const qsizetype start = pos;
        if (pos < s.size() && s.at(pos) == u'-')
            ++pos;
        const qsizetype intStart = pos;
        // isDigit also accepts digits of other scripts; the bound below 128 leaves 0 to 9.
        while (pos < s.size() && s.at(pos).isDigit() && s.at(pos).unicode() < 128)
            ++pos;
        // No digit at all ("-") or a leading zero ("01") is refused, while "0" and "-0.5" pass.
        if (pos == intStart || (pos - intStart > 1 && s.at(intStart) == u'0'))
            return false;
        bool integral = true;
        if (pos < s.size() && s.at(pos) == u'.') {
            integral = false;
            ++pos;
            const qsizetype f = pos;
            while (pos < s.size() && s.at(pos).unicode() >= '0' && s.at(pos).unicode() <= '9')
                ++pos;
            if (pos == f)
                return false;
        }
        if (pos < s.size() && (s.at(pos) == u'e' || s.at(pos) == u'E')) {
            integral = false;
            ++pos;
            if (pos < s.size() && (s.at(pos) == u'+' || s.at(pos) == u'-'))
                ++pos;
            const qsizetype e = pos;
            while (pos < s.size() && s.at(pos).unicode() >= '0' && s.at(pos).unicode() <= '9')
                ++pos;
            if (pos == e)
                return false;
        }
        const QString text = s.mid(start, pos - start);
        bool ok = false;
        // A whole number that fits 64 bits is stored as an integer. One too large for that falls
        // through to double, as do 2.0 and 1e3, which were marked not integral.
        if (integral) {
            const qint64 v = text.toLongLong(&ok);
            if (ok) {
                *out = QJsonValue(v);
                return true;
            }
        }
        // A number beyond the range of double, such as 1e999, fails the whole document instead of
        // becoming infinity.
        const double d = text.toDouble(&ok);
        if (!ok || !std::isfinite(d))
            return false;
        *out = d;
        return true;
    }

    static int hexDigit(QChar c)
    {
        const ushort u = c.unicode();
        if (u >= '0' && u <= '9')
            return u - '0';
        if (u >= 'a' && u <= 'f')
            return u - 'a' + 10;
        if (u >= 'A' && u <= 'F')
            return u - 'A' + 10;
        return -1;
    }

    // Sets out only once the closing quote is found; text that ends earlier gives false.
    bool readString(QString *out)
    {
        skipSpace();
        if (pos >= s.size() || s.at(pos) != u'"')
            return false;
        ++pos;
        QString r;
        while (pos < s.size()) {
            const QChar c = s.at(pos++);
            if (c == u'"') {
                *out = r;
                return true;
            }
            // Raw control characters are not allowed inside a JSON string; a line break has to
            // come as an escape.
            if (c.unicode() < 0x20)
                return false;
            if (c != u'\\') {
                r += c;
                continue;
            }
            if (pos >= s.size())
                return false;
            const QChar e = s.at(pos++);
            switch (e.unicode()) {
            case '"': r += u'"'; break;
            case '\\': r += u'\\'; break;
            case '/': r += u'/'; break;
            case 'b': r += u'\b'; break;
            case 'f': r += u'\f'; break;
            case 'n': r += u'\n'; break;
            case 'r': r += u'\r'; break;
            case 't': r += u'\t'; break;
            // Four hex digits make one UTF-16 unit: 0041 gives 4 * 16 + 1 = 65, the letter A. A
            // character outside the basic plane comes as two escapes, whose units end up side by
            // side in r and form the pair.
            case 'u': {
                if (pos + 4 > s.size())
                    return false;
                int code = 0;
                for (int i = 0; i < 4; ++i) {
                    const int d = hexDigit(s.at(pos + i));
                    if (d < 0)
                        return false;
                    code = code * 16 + d;
                }
                pos += 4;
                r += QChar(static_cast<ushort>(code));
                break;
            }
            default: return false;
            }
        }
        return false;
    }
};

namespace {

void writeString(QString &out, const QString &s)
{
    out += u'"';
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar c = s.at(i);
        // A surrogate without its partner has no UTF-8 form: escaped, it survives the file.
        if (c.isSurrogate()) {
            // A complete pair is copied whole, and ++i steps over its second half so that it is
            // not taken for a lone one.
            if (c.isHighSurrogate() && i + 1 < s.size() && s.at(i + 1).isLowSurrogate()) {
                out += c;
                out += s.at(++i);
            } else {
                out += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
            }
            continue;
        }
        switch (c.unicode()) {
        case '"': out += QLatin1String("\\\""); break;
        case '\\': out += QLatin1String("\\\\"); break;
        case '\n': out += QLatin1String("\\n"); break;
        case '\r': out += QLatin1String("\\r"); break;
        case '\t': out += QLatin1String("\\t"); break;
        case '\b': out += QLatin1String("\\b"); break;
        case '\f': out += QLatin1String("\\f"); break;
        default:
            // Control characters and the two line separators would break the one-line entry.
            if (c.unicode() < 0x20 || c.unicode() == 0x2028 || c.unicode() == 0x2029)
                out += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
            else
                out += c;
        }
    }
    out += u'"';
}

void writeValue(QString &out, const QJsonValue &v);

void writeObject(QString &out, const QJsonObject &o)
{
    out += u'{';
    bool first = true;
    for (auto it = o.begin(); it != o.end(); ++it) {
        if (!first)
            out += u',';
        first = false;
        writeString(out, it.key());
        out += u':';
        writeValue(out, it.value());
    }
    out += u'}';
}

void writeValue(QString &out, const QJsonValue &v)
{
    switch (v.type()) {
    case QJsonValue::Bool: out += v.toBool() ? QLatin1String("true") : QLatin1String("false"); break;
    // JSON has no infinity or NaN, so these become null. Whole numbers below 2^53 are exact in a
    // double and print as plain integers (3.0 gives 3); the rest get 17 significant digits, enough
    // to read back the same double.
    case QJsonValue::Double: {
        const double d = v.toDouble();
        if (!std::isfinite(d))
            out += QLatin1String("null");
        else if (std::floor(d) == d && std::fabs(d) < 9007199254740992.0)
            out += QString::number(static_cast<qint64>(d));
        else
            out += QString::number(d, 'g', 17);
        break;
    }
    case QJsonValue::String: writeString(out, v.toString()); break;
    case QJsonValue::Array: {
        out += u'[';
        const QJsonArray a = v.toArray();
        for (qsizetype i = 0; i < a.size(); ++i) {
            if (i)
                out += u',';
            writeValue(out, a.at(i));
        }
        out += u']';
        break;
    }
    case QJsonValue::Object: writeObject(out, v.toObject()); break;
    // Null and Undefined both end up here.
    default: out += QLatin1String("null");
    }
}

void writeNode(QString &out, const SettingsNode &node)
{
    out += u'{';
    bool first = true;
    for (const QString &k : node.keys()) {
        if (!first)
            out += u',';
        first = false;
        writeString(out, k);
        out += u':';
        SettingsNode child;
        // node() also succeeds for a member stored as a QJsonObject, so both kinds of object
        // recurse here, and writeValue gets just scalars and arrays from this call.
        if (node.node(k, &child))
            writeNode(out, child);
        else
            writeValue(out, node.value(k));
    }
    out += u'}';
}

} // namespace

// The pointer leads into m_items, so adding or removing a member makes it stale.
const SettingsNode::Item *SettingsNode::find(const QString &key) const
{
    const auto it = m_index.constFind(key);
    return it == m_index.constEnd() ? nullptr : &m_items[*it];
}

SettingsNode::Item *SettingsNode::find(const QString &key)
{
    const auto it = m_index.constFind(key);
    return it == m_index.constEnd() ? nullptr : &m_items[*it];
}

QStringList SettingsNode::keys() const
{
    QStringList out;
    for (const Item &i : m_items)
        out << i.key;
    return out;
}

bool SettingsNode::contains(const QString &key) const
{
    return find(key) != nullptr;
}

void SettingsNode::remove(const QString &key)
{
    const auto found = m_index.constFind(key);
    if (found == m_index.constEnd())
        return;
    // The position is read from the index before the index is cleared. Erasing shifts the later
    // members down, so their positions are rebuilt: with a, b, c at 0, 1, 2, removing a leaves b
    // at 0 and c at 1.
    m_items.erase(m_items.begin() + static_cast<std::ptrdiff_t>(*found));
    m_index.clear();
    for (size_t i = 0; i < m_items.size(); ++i)
        m_index.insert(m_items[i].key, i);
}

void SettingsNode::setValue(const QString &key, const QJsonValue &value)
{
    Item *i = find(key);
    if (!i) {
        // The size before push_back is the new member's position; taken afterwards it would be one
        // too high.
        m_index.insert(key, m_items.size());
        m_items.push_back(Item());
        i = &m_items.back();
        i->key = key;
    }
    // Whichever form the member had before, the other one is emptied, so isNode and the stored
    // data agree.
    i->isNode = false;
    i->node.clear();
    i->value = value;
}

void SettingsNode::setNode(const QString &key, const SettingsNode &node)
{
    Item *i = find(key);
    if (!i) {
        m_index.insert(key, m_items.size());
        m_items.push_back(Item());
        i = &m_items.back();
        i->key = key;
    }
    i->isNode = true;
    i->value = QJsonValue();
    i->node = node;
}

QJsonValue SettingsNode::value(const QString &key) const
{
    const Item *i = find(key);
    if (!i)
        return QJsonValue(QJsonValue::Undefined);
    if (!i->isNode)
        return i->value;
    // Nested nodes are converted by the same call on each level, down to the leaves.
    QJsonObject o;
    for (const QString &k : i->node.keys())
        o.insert(k, i->node.value(k));
    return o;
}

// Hands out a copy: changes to it reach this tree only through setNode. On false, out is
// untouched.
bool SettingsNode::node(const QString &key, SettingsNode *out) const
{
    const Item *i = find(key);
    if (!i)
        return false;
    if (i->isNode) {
        *out = i->node;
        return true;
    }
    if (!i->value.isObject())
        return false;
    // Just one level is converted; deeper objects stay QJsonValue members until node() is called
    // on them. Building in n also drops whatever out held before.
    SettingsNode n;
    const QJsonObject o = i->value.toObject();
    for (auto it = o.begin(); it != o.end(); ++it)
        n.setValue(it.key(), it.value());
    *out = n;
    return true;
}

bool SettingsNode::intValue(const QString &key, int *out) const
{
    const Item *i = find(key);
    if (!i || i->isNode)
        return false;
    if (i->value.isDouble()) {
        const double d = i->value.toDouble();
        // A fraction (2.5) or a value outside int (2147483648) is refused. The range must be
        // checked before the cast, which is undefined for a double that does not fit.
        if (std::floor(d) != d || d < -2147483648.0 || d > 2147483647.0)
            return false;
        *out = static_cast<int>(d);
        return true;
    }
    if (i->value.isString()) {
        bool ok = false;
        // Spaces around the number are tolerated, so " 12 " gives 12; base 10 is fixed, so "0x10"
        // is refused.
        const int v = i->value.toString().trimmed().toInt(&ok, 10);
        if (ok)
            *out = v;
        return ok;
    }
    return false;
}

bool SettingsNode::stringValue(const QString &key, QString *out) const
{
    const Item *i = find(key);
    if (!i || i->isNode || !i->value.isString())
        return false;
    *out = i->value.toString();
    return true;
}

QString SettingsNode::toJson() const
{
    QString out;
    writeNode(out, *this);
    return out;
}

bool SettingsNode::fromJson(const QString &text, SettingsNode *out)
{
    // Parsing goes into a local node, so out never receives a half-read tree.
    SettingsNode n;
    JsonReader reader(text);
    if (!reader.readDocument(&n)) {
        out->clear();
        return false;
    }
    *out = n;
    return true;
}

} // namespace app
