#include "data/Dataset.h"

#include "data/TypedNumber.h"
#include "fb/ColumnTypes.h"
#include "fb/SqlText.h"
#include "fb/Errors.h"
#include "fb/Transaction.h"
#include "fb/Win1251.h"

#include <QCollator>
#include <QLocale>
#include <QRegularExpression>
#include <QScopedValueRollback>
#include <QSet>
#include <QtDebug>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

namespace {

Dataset::ErrorHandler &defaultHandler()
{
    static Dataset::ErrorHandler handler;
    return handler;
}

bool isBlobId(const QVariant &v)
{
    return v.userType() == qMetaTypeId<fb::BlobId>();
}

bool isNumeric(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

bool isIntegral(const QVariant &v)
{
    return isNumeric(v) && v.typeId() != QMetaType::Double && v.typeId() != QMetaType::Float;
}

QString keyString(const QVariantList &key)
{
    QString s;
    for (const QVariant &v : key) {
        if (v.isNull())
            s += QChar(1);
        else
            s += v.toString();
        s += QChar(0x1f);
    }
    return s;
}

// Nulls first, numbers by value, texts by the collation of the user's language.
int compareValues(const QVariant &a, const QVariant &b, const QCollator &coll)
{
    const bool an = a.isNull(), bn = b.isNull();
    if (an || bn)
        return an == bn ? 0 : (an ? -1 : 1);
    if (isNumeric(a) && isNumeric(b)) {
        if (isIntegral(a) && isIntegral(b)) {
            const qlonglong x = a.toLongLong(), y = b.toLongLong();
            return x < y ? -1 : (x > y ? 1 : 0);
        }
        const double x = a.toDouble(), y = b.toDouble();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    if (a.typeId() == QMetaType::QString || b.typeId() == QMetaType::QString)
        return coll.compare(a.toString(), b.toString());
    const QPartialOrdering o = QVariant::compare(a, b);
    if (o == QPartialOrdering::Less)
        return -1;
    if (o == QPartialOrdering::Greater)
        return 1;
    return 0;
}

// The table name a statement pattern captures first, as the engine names it (quoted names keep
// their case); empty when the statement does not match.
QString tableMatched(const QRegularExpression &re, const QString &sql)
{
    const QRegularExpressionMatch m = re.match(sql);
    if (!m.hasMatch())
        return QString();
    const QString name = m.captured(1);
    return name.startsWith(QLatin1Char('"')) ? name.mid(1, name.size() - 2) : name.toUpper();
}

// Table an insert or update statement writes (as the engine names it), empty for any other.
QString targetTable(const QString &sql)
{
    static const QRegularExpression re(
        QStringLiteral("^\\s*(?:insert\\s+into|update\\s+or\\s+insert\\s+into|update)\\s+(\"[^\"]+\"|[A-Za-z][A-Za-z0-9_$]*)"),
        QRegularExpression::CaseInsensitiveOption);
    return tableMatched(re, sql);
}

// Table an update or delete statement changes, as the engine names it; empty for any other.
QString writtenTable(const QString &sql)
{
    static const QRegularExpression re(
        QStringLiteral("^\\s*(?:update|delete\\s+from)\\s+(\"[^\"]+\"|[A-Za-z][A-Za-z0-9_$]*)"),
        QRegularExpression::CaseInsensitiveOption);
    return tableMatched(re, sql);
}

// The condition after a statement's own WHERE (outside literals, comments and parentheses).
QString whereClause(const QString &sql)
{
    using namespace fb::sqltext;
    const QStringView text(sql);
    int depth = 0;
    for (qsizetype i = 0; i < sql.size();) {
        qsizetype j = literalEnd(text, i);
        if (j < 0)
            j = commentEnd(text, i);
        if (j >= 0) {
            i = j;
            continue;
        }
        const QChar c = sql.at(i);
        if (c == QLatin1Char('('))
            ++depth;
        else if (c == QLatin1Char(')'))
            --depth;
        else if (depth == 0 && (c == QLatin1Char('w') || c == QLatin1Char('W')) && (i == 0 || !isIdentChar(sql.at(i - 1)))
                 && text.mid(i, 5).compare(QLatin1String("where"), Qt::CaseInsensitive) == 0
                 && (i + 5 >= sql.size() || !isIdentChar(sql.at(i + 5))))
            return sql.mid(i + 5).trimmed();
        ++i;
    }
    return QString();
}

QString quotedName(const QString &name)
{
    QString n = name;
    return QLatin1Char('"') + n.replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
}

const QString kVanished = QStringLiteral("Запись не найдена в базе данных: её изменил или удалил другой пользователь");
const QString kChangedByOther = QStringLiteral(
    "Запись изменена другим пользователем. Отмените свою правку, чтобы перечитать запись и увидеть его изменение, "
    "затем внесите своё снова.");

bool affectsRows(const QString &sql)
{
    static const QRegularExpression re(QStringLiteral("^\\s*(update|delete)\\b"),
                                       QRegularExpression::CaseInsensitiveOption);
    return re.match(sql).hasMatch();
}

} // namespace

Dataset::Dataset(QObject *parent) : QObject(parent) {}

Dataset::~Dataset()
{
    for (auto &c : m_masterConn)
        disconnect(c);
    if (m_tr)
        m_tr->removeClient(this);
}

// ---------------------------------------------------------------- set-up

void Dataset::setTransaction(fb::Transaction *tr)
{
    if (tr == m_tr)
        return;
    if (isActive())
        doClose();
    if (m_tr) {
        m_tr->removeClient(this);
        disconnect(m_endedConn);
    }
    m_tr = tr;
    m_select.setTransaction(tr);
    dropStatements();
    if (m_tr) {
        m_tr->addClient(this);
        m_endedConn = connect(m_tr, &fb::Transaction::ended, this, &Dataset::onTransactionEnded);
    }
}

void Dataset::setSelectSql(const QString &sql)
{
    if (isActive())
        close();
    if (!sql.isEmpty())
        m_select.setSql(sql);
    m_selectSql = sql;
    m_restQuery.reset();
    m_fields.clear();
    m_fieldIndex.clear();
    ++m_fieldsGeneration;
    m_describedColumns.clear();
}

QStringList Dataset::keyFields() const
{
    if (!m_keyFields.isEmpty())
        return m_keyFields;
    for (const QString *sql : {&m_deleteSql, &m_modifySql}) {
        if (sql->isEmpty())
            continue;
        QStringList names;
        try {
            fb::Query::translate(*sql, &names);
        } catch (const fb::Error &) {
            continue;
        }
        QStringList out;
        for (const QString &n : std::as_const(names))
            if (n.startsWith(QLatin1String("OLD_"), Qt::CaseInsensitive) && !out.contains(n.mid(4), Qt::CaseInsensitive))
                out << n.mid(4);
        if (!out.isEmpty())
            return out;
    }
    if (!m_refreshSql.isEmpty()) {
        QStringList names;
        try {
            fb::Query::translate(m_refreshSql, &names);
        } catch (const fb::Error &) {
            return {};
        }
        names.removeDuplicates();
        return names;
    }
    return {};
}

void Dataset::setGenerator(const QString &field, const QString &generator, int increment)
{
    m_genField = field;
    m_genName = generator;
    m_genIncrement = increment;
    m_gen.reset();
}

void Dataset::setFields(const QList<FieldInfo> &fields)
{
    m_memFields = fields;
}

void Dataset::setMaster(Dataset *master)
{
    if (master == m_master)
        return;
    for (auto &c : m_masterConn)
        disconnect(c);
    m_master = master;
    if (!m_master)
        return;
    m_masterConn[0] = connect(m_master, &Dataset::currentRowChanged, this, [this] {
        if (m_master->bookmark() != m_masterRow)
            onMasterChanged();
    });
    m_masterConn[1] = connect(m_master, &Dataset::reset, this, &Dataset::onMasterChanged);
    m_masterConn[2] = connect(m_master, &Dataset::rowChanged, this, [this](int row) {
        if (row == m_master->currentRow() && m_master->state() == State::Browse && !m_master->m_settingReadValue)
            onMasterChanged();
    });
    m_masterConn[3] = connect(m_master, &QObject::destroyed, this, [this] { m_master = nullptr; });
}

void Dataset::setParam(const QString &name, const QVariant &value)
{
    m_params.insert(name.toUpper(), value);
}

QVariant Dataset::param(const QString &name) const
{
    return m_params.value(name.toUpper());
}

QStringList Dataset::paramNames() const
{
    return isInMemory() ? QStringList() : m_select.paramNames();
}

void Dataset::setDefaultErrorHandler(ErrorHandler handler)
{
    defaultHandler() = std::move(handler);
}

void Dataset::reportError(const QString &message) const
{
    if (m_errorHandler)
        m_errorHandler(message);
    else if (defaultHandler())
        defaultHandler()(message);
    else
        qWarning().noquote() << message;
}

QString Dataset::errorMessage(const std::exception &e)
{
    return fb::userMessage(e);
}

void Dataset::fire(Event e)
{
    const Hook h = m_hooks[e];
    if (h)
        h(*this);
}

void Dataset::checkActive() const
{
    if (!isActive())
        throw fb::ClientError(QStringLiteral("Набор данных закрыт"));
}

void Dataset::checkEditing() const
{
    if (!isEditing())
        throw fb::ClientError(QStringLiteral("Набор данных не в режиме редактирования или вставки"));
}

void Dataset::setState(State s)
{
    if (m_state == s)
        return;
    m_state = s;
    emit stateChanged(s);
}

// ---------------------------------------------------------------- open and close

void Dataset::open()
{
    if (isActive())
        return;
    fire(BeforeOpen);
    m_idByKey.clear();
    doOpen(false, 0, 0, 0);
    fire(AfterOpen);
    fire(AfterScroll);
}

void Dataset::close()
{
    if (!isActive())
        return;
    fire(BeforeClose);
    doClose();
    fire(AfterClose);
}

void Dataset::describeFields()
{
    // A detail reopens for every master row with the same prepared statement: its fields stay.
    // The kept copy holds the described columns alive, so a new description cannot take their place.
    if (!m_fields.isEmpty() && m_describedColumns.constData() == m_select.columns().constData())
        return;
    m_describedColumns = m_select.columns();
    m_fields.clear();
    m_fieldIndex.clear();
    ++m_fieldsGeneration;
    for (const fb::ColumnInfo &c : m_select.columns()) {
        FieldInfo f;
        f.name = c.name;
        f.type = fb::valueType(c);
        f.binaryBlob = c.isBlob() && !c.isTextBlob();
        f.column = c;
        m_fields.append(f);
    }
    for (int i = 0; i < m_fields.size(); ++i)
        if (!m_fieldIndex.contains(m_fields.at(i).name.toUpper()))
            m_fieldIndex.insert(m_fields.at(i).name.toUpper(), i);
}

void Dataset::bindSelectParams()
{
    m_select.clearParams();
    m_openParams.clear();
    const bool masterHasRow = m_master && m_master->isActive() && m_master->currentRow() >= 0;
    // A detail binds its select for every master row: each name is looked up once.
    const QStringList &names = m_select.paramNames();
    for (int i = 0; i < names.size(); ++i) {
        const QString key = names.at(i).toUpper();
        const int field = m_master ? m_master->fieldIndex(key) : -1;
        QVariant v;
        if (field >= 0)
            v = masterHasRow ? m_master->value(m_master->currentRow(), field) : QVariant();
        else
            v = m_params.value(key);
        m_select.setParam(i, v);
        m_openParams.insert(key, v);
    }
}

void Dataset::doOpen(bool keepPosition, Bookmark keep, int keepIndex, int keepFetched)
{
    const State before = m_state;
    const int previous = m_current;
    emit aboutToReset();
    m_inReset = true;
    m_rows.clear();
    m_log.clear();
    m_buf.clear();
    m_modified = false;
    m_current = -1;
    m_cursorOpen = false;
    m_emptyByMaster = false;
    m_rest = Rest();
    try {
        if (isInMemory()) {
            m_describedColumns.clear();
            m_fields.clear();
            m_fieldIndex.clear();
            ++m_fieldsGeneration;
            for (const FieldInfo &f : std::as_const(m_memFields)) {
                if (!m_fieldIndex.contains(f.name.toUpper()))
                    m_fieldIndex.insert(f.name.toUpper(), m_fields.size());
                m_fields.append(f);
            }
        } else {
            if (!m_tr)
                throw fb::ClientError(QStringLiteral("Набор данных не связан с транзакцией"));
            m_select.close();
            if (m_master && (!m_master->isActive() || m_master->currentRow() < 0)) {
                // Nothing to select without a master row; no statement runs (the master may be
                // closing because its transaction ends).
                m_emptyByMaster = true;
                m_masterRow = 0;
            } else {
                bindSelectParams();
                m_select.setDeferBlobs(m_deferBlobs);
                m_select.execute();
                if (!m_select.isSelect()) {
                    m_select.close();
                    throw fb::ClientError(QStringLiteral("Запрос набора данных не является выборкой"));
                }
                describeFields();
                m_cursorOpen = true;
                m_masterRow = m_master ? m_master->bookmark() : 0;
            }
        }
        m_state = State::Browse;
        fetchRows(keepPosition ? qMax(m_openFetch, keepFetched) : m_openFetch);
        int row = m_rows.empty() ? -1 : 0;
        if (keepPosition) {
            row = keep ? rowOfId(keep) : -1;
            while (row < 0 && keep && canFetchMore()) {
                const int from = rowCount();
                fetchRows(m_batch);
                for (int r = from; r < rowCount() && row < 0; ++r)
                    if (m_rows[r].id == keep)
                        row = r;
            }
            if (row < 0)
                row = qMin(keepIndex, rowCount() - 1);
        }
        if (!m_sort.isEmpty()) {
            const quint64 id = rowId(row);
            fetchRows(std::numeric_limits<int>::max());
            sortRows();
            row = id ? rowOfId(id) : (m_rows.empty() ? -1 : 0);
        }
        m_current = row;
        m_bof = row <= 0;
        m_eof = m_rows.empty();
    } catch (...) {
        m_inReset = false;
        m_select.close();
        m_cursorOpen = false;
        m_rows.clear();
        m_current = -1;
        m_state = State::Inactive;
        emit reset();
        if (before != State::Inactive)
            emit stateChanged(State::Inactive);
        if (previous >= 0)
            emit currentRowChanged(-1, previous);
        throw;
    }
    m_inReset = false;
    emit reset();
    if (before != m_state)
        emit stateChanged(m_state);
    emit currentRowChanged(m_current, previous);
    emit dataChange(QString());
}

void Dataset::doClose()
{
    const int previous = m_current;
    emit aboutToReset();
    m_select.close();
    m_cursorOpen = false;
    m_rest = Rest();
    m_rows.clear();
    m_log.clear();
    m_buf.clear();
    m_modified = false;
    m_idByKey.clear();
    m_current = -1;
    m_emptyByMaster = false;
    m_appliedUncommitted = false;
    m_state = State::Inactive;
    emit reset();
    emit stateChanged(State::Inactive);
    emit currentRowChanged(-1, previous);
    emit dataChange(QString());
}

void Dataset::discardEdit()
{
    if (!isEditing())
        return;
    const int cur = m_current;
    const bool inserting = m_state == State::Insert;
    m_buf.clear();
    m_modified = false;
    // Browse first: while the new row goes, every row shows its own values.
    m_state = State::Browse;
    if (inserting && cur >= 0) {
        takeRow(cur);
        if (m_current >= rowCount())
            m_current = rowCount() - 1;
    }
    emit stateChanged(m_state);
    if (inserting)
        emit currentRowChanged(m_current, cur);
    else
        emit rowChanged(cur);
    emit dataChange(QString());
}

void Dataset::reread()
{
    if (!isActive() || isInMemory())
        return;
    discardEdit();
    m_idByKey.clear();
    const QVector<int> kc = keyColumns();
    if (!kc.isEmpty()) {
        // By the key the base holds: a changed row by its old values, a new row not at all.
        for (const auto &r : m_rows) {
            if (r.status == UpdateStatus::Inserted)
                continue;
            const QVector<QVariant> &held = r.status == UpdateStatus::Modified ? r.old : r.values;
            QVariantList key;
            for (int c : kc)
                key << held.at(c);
            m_idByKey.insert(keyString(key), r.id);
        }
    }
    doOpen(true, bookmark(), m_current, rowCount());
}

void Dataset::refresh()
{
    checkActive();
    checkBrowseMode();
    reread();
}

void Dataset::onMasterChanged()
{
    if (!isActive() || isInMemory())
        return;
    try {
        checkBrowseMode();
    } catch (const Abort &) {
        discardEdit();
    } catch (const std::exception &e) {
        discardEdit();
        reportError(errorMessage(e));
    }
    try {
        m_idByKey.clear();
        doOpen(false, 0, 0, 0);
        fire(AfterScroll);
    } catch (const Abort &) {
    } catch (const std::exception &e) {
        reportError(errorMessage(e));
    }
}

void Dataset::contextKeeping(fb::Transaction *tr)
{
    // The rows stay while the transaction ends: those its own cursor has still to give are read now.
    if (isActive() && canFetchMore() && m_select.runTransaction() == tr) {
        try {
            fetchAll();
        } catch (const std::exception &e) {
            reportError(errorMessage(e));
        }
    }
}

void Dataset::transactionEnding(fb::Transaction *, bool contextKept)
{
    // The transaction ends for good: the cursor goes with it, and so do the rows read in it.
    if (!contextKept && isActive())
        doClose();
}

void Dataset::dropStatements()
{
    m_insert.reset();
    m_modify.reset();
    m_delete.reset();
    m_refresh.reset();
    m_restQuery.reset();
    m_gen.reset();
    m_modifyLock.query.reset();
    m_deleteLock.query.reset();
}

void Dataset::databaseDetaching()
{
    if (isActive())
        doClose();
    dropStatements();
}

void Dataset::transactionDestroyed(fb::Transaction *)
{
    if (isActive())
        doClose();
    dropStatements();
    disconnect(m_endedConn);
    m_tr = nullptr;
}

void Dataset::onTransactionEnded(bool committed, bool retaining)
{
    if (committed) {
        m_appliedUncommitted = false;
        return;
    }
    if (!retaining || !m_appliedUncommitted || m_recovering || !isActive())
        return;
    // Our applied changes were rolled back with somebody else's work: show what the base holds.
    m_appliedUncommitted = false;
    try {
        m_log.clear();
        reread();
    } catch (const std::exception &e) {
        reportError(errorMessage(e));
    }
}

// ---------------------------------------------------------------- fetching

bool Dataset::canFetchMore() const
{
    return m_cursorOpen && m_select.isActive();
}

QVector<QVariant> Dataset::readRow()
{
    QVector<QVariant> v = m_select.row();
    if (m_deferBlobs) {
        for (int i = 0; i < v.size() && i < m_fields.size(); ++i) {
            if (isBlobId(v.at(i)) && !m_fields.at(i).binaryBlob) {
                const fb::BlobId id = v.at(i).value<fb::BlobId>();
                v[i] = id.isNull() ? QVariant() : QVariant(fb::fromWin1251(m_select.readBlob(id)));
            } else if (isBlobId(v.at(i)) && v.at(i).value<fb::BlobId>().isNull()) {
                v[i] = QVariant();
            }
        }
    }
    return v;
}

int Dataset::fetchRows(int n)
{
    // A listener told that rows are about to come may not fetch others in between.
    if (!canFetchMore() || n <= 0 || m_fetching)
        return 0;
    struct Guard {
        bool &flag;
        Guard(bool &f) : flag(f) { flag = true; }
        ~Guard() { flag = false; }
    };
    std::optional<Guard> guard(std::in_place, m_fetching);
    const QVector<int> kc = m_idByKey.isEmpty() ? QVector<int>() : keyColumns();
    std::vector<Row> got;
    std::exception_ptr failure;
    try {
        while (static_cast<int>(got.size()) < n) {
            if (!m_select.next()) {
                m_cursorOpen = false;
                break;
            }
            Row row;
            row.values = readRow();
            row.old = row.values;
            takeFromRest(row.values);
            quint64 id = 0;
            if (!kc.isEmpty()) {
                QVariantList key;
                for (int c : kc)
                    key << row.values.value(c);
                const auto it = m_idByKey.find(keyString(key));
                if (it != m_idByKey.end()) {
                    id = it.value();
                    m_idByKey.erase(it);
                }
            }
            row.id = id ? id : m_nextId++;
            got.push_back(std::move(row));
        }
    } catch (...) {
        m_cursorOpen = false;
        m_select.close();
        failure = std::current_exception();
    }
    const int count = static_cast<int>(got.size());
    if (count > 0) {
        const int first = rowCount();
        if (!m_inReset)
            emit rowsAboutToBeInserted(first, first + count - 1);
        for (auto &r : got)
            m_rows.push_back(std::move(r));
        guard.reset();
        if (!m_inReset)
            emit rowsInserted(first, first + count - 1);
    }
    if (failure)
        std::rethrow_exception(failure);
    return count;
}

int Dataset::fetchMore(int rows)
{
    return fetchRows(rows);
}

void Dataset::fetchAll()
{
    fetchRows(std::numeric_limits<int>::max());
}

int Dataset::recordCount()
{
    fetchAll();
    return rowCount();
}

namespace {

bool wholeValue(const QVariant &v)
{
    return v.typeId() != QMetaType::Double || std::floor(v.toDouble()) == v.toDouble();
}

} // namespace

bool Dataset::totalsAtHand(const QVector<int> &sumFields) const
{
    if (!canFetchMore())
        return true;
    if (!m_rest.known)
        return false;
    for (int f : sumFields)
        if (!m_rest.fields.contains(f))
            return false;
    return true;
}

Dataset::Totals Dataset::totals(const QVector<int> &sumFields)
{
    checkActive();
    if (!totalsAtHand(sumFields) && !readRest(sumFields))
        fetchAll();
    Totals t;
    t.sums = QVector<double>(sumFields.size(), 0.0);
    t.whole = QVector<bool>(sumFields.size(), true);
    t.rows = rowCount();
    for (int r = 0; r < rowCount(); ++r) {
        for (int k = 0; k < sumFields.size(); ++k) {
            const QVariant v = value(r, sumFields.at(k));
            t.sums[k] += v.toDouble();
            t.whole[k] = t.whole[k] && wholeValue(v);
        }
    }
    if (canFetchMore()) {
        t.rows += qMax<qint64>(0, m_rest.rows);
        for (int k = 0; k < sumFields.size(); ++k) {
            const RestSum rest = m_rest.fields.value(sumFields.at(k));
            t.sums[k] += rest.sum;
            t.whole[k] = t.whole[k] && rest.fractional <= 0;
        }
    }
    return t;
}

bool Dataset::readRest(const QVector<int> &fields)
{
    QVector<int> all = fields;
    if (m_rest.known)
        for (auto it = m_rest.fields.cbegin(); it != m_rest.fields.cend(); ++it)
            if (!all.contains(it.key()))
                all << it.key();
    for (int f : std::as_const(all)) {
        if (f < 0 || f >= fieldCount())
            return false;
        const FieldInfo &fi = m_fields.at(f);
        const bool number = fi.type == QMetaType::Int || fi.type == QMetaType::LongLong || fi.type == QMetaType::Double;
        if (!number || fi.column.isBlob())
            return false;
    }
    // Built from the dataset's own select and column numbers only; the select's parameters stay
    // parameters. The select's columns are renamed, since its own names may repeat or be missing.
    QStringList columns;
    for (int i = 0; i < fieldCount(); ++i)
        columns << QStringLiteral("C%1").arg(i + 1);
    QString sql = QStringLiteral("select count(*)");
    for (int f : std::as_const(all)) {
        const QString c = columns.at(f);
        sql += QStringLiteral(", sum(%1)").arg(c);
        if (m_fields.at(f).type == QMetaType::Double)
            sql += QStringLiteral(", count(case when %1 <> floor(%1) then 1 end)").arg(c);
    }
    // The newline ends a comment the select may end with.
    sql += QStringLiteral(" from (\n") + m_selectSql + QStringLiteral("\n) as Q (") + columns.join(QStringLiteral(", "))
        + QLatin1Char(')');
    Rest rest;
    try {
        if (!m_restQuery || m_restQuery->sql() != sql)
            m_restQuery = std::make_unique<fb::Query>(m_tr, sql);
        fb::Query &q = *m_restQuery;
        q.clearParams();
        for (const QString &name : q.paramNames())
            q.setParam(name, m_openParams.value(name.toUpper()));
        q.execute();
        if (!q.next())
            return false;
        int c = 0;
        rest.rows = q.value(c++).toLongLong();
        for (int f : std::as_const(all)) {
            RestSum &s = rest.fields[f];
            s.sum = q.value(c++).toDouble();
            if (m_fields.at(f).type == QMetaType::Double)
                s.fractional = q.value(c++).toLongLong();
        }
        q.close();
    } catch (const fb::Error &) {
        // Not every select can be a derived table (one with a lock clause cannot): counted by
        // fetching, as before.
        m_restQuery.reset();
        return false;
    }
    rest.known = true;
    m_rest = rest;
    // The query counted every row the base holds; the fetched ones are counted here as they stand.
    // The base holds a fetched row as it was read or last written, a deleted row until its delete
    // is applied, and no row inserted and not yet applied.
    for (const Row &r : m_rows)
        if (r.status != UpdateStatus::Inserted)
            takeFromRest(r.old);
    for (const Change &c : m_log)
        if (c.kind == Change::Delete && c.row.status != UpdateStatus::Inserted)
            takeFromRest(c.row.old);
    return true;
}

void Dataset::takeFromRest(const QVector<QVariant> &values)
{
    if (!m_rest.known)
        return;
    --m_rest.rows;
    for (auto it = m_rest.fields.begin(); it != m_rest.fields.end(); ++it) {
        const QVariant v = values.value(it.key());
        it->sum -= v.toDouble();
        if (!wholeValue(v))
            --it->fractional;
    }
}

Dataset::Row Dataset::takeRow(int row)
{
    emit rowsAboutToBeRemoved(row, row);
    Row r = std::move(m_rows[row]);
    m_rows.erase(m_rows.begin() + row);
    if (row < m_current)
        --m_current;
    else if (m_current >= rowCount())
        m_current = rowCount() - 1;
    emit rowsRemoved(row, row);
    return r;
}

void Dataset::insertRow(int index, Row row)
{
    index = qBound(0, index, rowCount());
    emit rowsAboutToBeInserted(index, index);
    m_rows.insert(m_rows.begin() + index, std::move(row));
    if (index <= m_current)
        ++m_current;
    emit rowsInserted(index, index);
}

quint64 Dataset::rowId(int row) const
{
    return row >= 0 && row < rowCount() ? m_rows[row].id : 0;
}

int Dataset::rowOfId(quint64 id) const
{
    if (!id)
        return -1;
    if (m_current >= 0 && m_current < rowCount() && m_rows[m_current].id == id)
        return m_current;
    for (int i = 0; i < rowCount(); ++i)
        if (m_rows[i].id == id)
            return i;
    return -1;
}

// ---------------------------------------------------------------- moving

void Dataset::moveTo(int row, bool fireHooks)
{
    checkActive();
    if (isEditing()) {
        // Leaving the row posts or drops it; rows may shift or be read again meanwhile.
        const quint64 id = rowId(row);
        checkBrowseMode();
        if (!isActive())
            return;
        const int now = id ? rowOfId(id) : -1;
        if (now >= 0)
            row = now;
        row = qBound(m_rows.empty() ? -1 : 0, row, rowCount() - 1);
    }
    if (fireHooks)
        fire(BeforeScroll);
    const int previous = m_current;
    const quint64 prevId = rowId(previous);
    m_current = row;
    if (rowId(row) != prevId || previous != row) {
        emit currentRowChanged(row, previous);
        emit dataChange(QString());
    }
    if (fireHooks)
        fire(AfterScroll);
}

void Dataset::setCurrentRow(int row)
{
    checkActive();
    while (row >= rowCount() && canFetchMore())
        fetchRows(qMax(m_batch, row - rowCount() + 1));
    const bool beyond = row >= rowCount();
    const bool before = row < 0;
    row = qBound(m_rows.empty() ? -1 : 0, row, rowCount() - 1);
    if (row == m_current && !isEditing() && !beyond && !before)
        return;
    moveTo(row, true);
    m_bof = before || m_rows.empty();
    m_eof = beyond || m_rows.empty();
}

void Dataset::first()
{
    checkActive();
    moveTo(m_rows.empty() ? -1 : 0, true);
    m_bof = true;
    m_eof = m_rows.empty();
}

void Dataset::last()
{
    checkActive();
    checkBrowseMode();
    fetchAll();
    moveTo(rowCount() - 1, true);
    m_eof = true;
    m_bof = m_rows.empty();
}

void Dataset::next()
{
    checkActive();
    checkBrowseMode();
    if (m_current + 1 >= rowCount())
        fetchRows(m_batch);
    if (m_current + 1 < rowCount()) {
        moveTo(m_current + 1, true);
        m_bof = false;
        m_eof = false;
    } else {
        moveTo(m_current, true);
        m_eof = true;
    }
}

void Dataset::prior()
{
    checkActive();
    checkBrowseMode();
    if (m_current > 0) {
        moveTo(m_current - 1, true);
        m_bof = false;
        m_eof = false;
    } else {
        moveTo(m_current, true);
        m_bof = true;
    }
}

void Dataset::moveBy(int distance)
{
    checkActive();
    checkBrowseMode();
    setCurrentRow(m_current + distance);
}

bool Dataset::gotoBookmark(Bookmark bm)
{
    checkActive();
    if (!bookmarkValid(bm))
        return false;
    checkBrowseMode();
    const int row = rowOfId(bm);
    if (row < 0)
        return false;
    moveTo(row, true);
    m_bof = m_eof = false;
    return true;
}

// ---------------------------------------------------------------- values

int Dataset::fieldIndex(const QString &name) const
{
    // Forms mostly ask with the upper-case name already.
    const auto it = m_fieldIndex.constFind(name);
    if (it != m_fieldIndex.cend())
        return it.value();
    return m_fieldIndex.value(name.toUpper(), -1);
}

const QVector<QVariant> &Dataset::rowValues(int row) const
{
    if (row == m_current && isEditing())
        return m_buf;
    return m_rows[row].values;
}

QVariant Dataset::resolved(int row, int field) const
{
    const QVariant &v = rowValues(row).at(field);
    if (!isBlobId(v))
        return v;
    const fb::BlobId id = v.value<fb::BlobId>();
    auto *self = const_cast<Dataset *>(this);
    const QVariant bytes = id.isNull() ? QVariant() : QVariant(self->m_select.readBlob(id));
    // Keep what was read: the row, its old values and the edit buffer may share the blob.
    Row &r = self->m_rows[row];
    auto replace = [&](QVector<QVariant> &vec) {
        if (field < vec.size() && isBlobId(vec.at(field))) {
            const fb::BlobId other = vec.at(field).value<fb::BlobId>();
            if (other.high == id.high && other.low == id.low)
                vec[field] = bytes;
        }
    };
    replace(r.values);
    replace(r.old);
    if (row == m_current && isEditing())
        replace(self->m_buf);
    return bytes;
}

QVariant Dataset::value(int row, int field) const
{
    if (row < 0 || row >= rowCount() || field < 0 || field >= fieldCount())
        return QVariant();
    return resolved(row, field);
}

QVariant Dataset::value(int field) const
{
    return value(m_current, field);
}

QVariant Dataset::value(const QString &field) const
{
    const int i = fieldIndex(field);
    if (i < 0)
        throw fb::ClientError(QStringLiteral("В наборе данных нет поля «%1»").arg(field));
    return value(m_current, i);
}

QVariant Dataset::oldValue(const QString &field) const
{
    const int i = fieldIndex(field);
    if (i < 0)
        throw fb::ClientError(QStringLiteral("В наборе данных нет поля «%1»").arg(field));
    if (m_current < 0)
        return QVariant();
    const QVariant v = m_rows[m_current].old.value(i);
    if (isBlobId(v)) {
        const fb::BlobId id = v.value<fb::BlobId>();
        return id.isNull() ? QVariant() : QVariant(const_cast<fb::Query &>(m_select).readBlob(id));
    }
    return v;
}

Dataset::UpdateStatus Dataset::updateStatus() const
{
    return m_current >= 0 ? m_rows[m_current].status : UpdateStatus::Unmodified;
}

QVariant Dataset::convert(int field, const QVariant &v) const
{
    const FieldInfo &f = m_fields.at(field);
    if (!v.isValid() || v.isNull() || isBlobId(v))
        return v.isValid() && isBlobId(v) ? v : QVariant();
    const bool isText = v.typeId() == QMetaType::QString;
    const QString text = isText ? v.toString().trimmed() : QString();
    if (isText && f.type != QMetaType::QString && text.isEmpty())
        return QVariant();
    auto bad = [&](const QString &what) {
        return fb::ClientError(QStringLiteral("«%1» не является %2 (поле «%3»)").arg(v.toString(), what, f.name));
    };
    switch (f.type) {
    case QMetaType::Int:
    case QMetaType::LongLong: {
        bool ok = false;
        qlonglong x = 0;
        if (isText) {
            x = text.toLongLong(&ok);
        } else if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float) {
            const double d = v.toDouble();
            ok = std::isfinite(d) && std::floor(d) == d && std::fabs(d) < 9.2e18;
            x = static_cast<qlonglong>(d);
        } else if (v.typeId() == QMetaType::Bool) {
            ok = true;
            x = v.toBool() ? 1 : 0;
        } else {
            x = v.toLongLong(&ok);
        }
        if (!ok)
            throw bad(QStringLiteral("целым числом"));
        if (f.type == QMetaType::Int) {
            if (x < std::numeric_limits<int>::min() || x > std::numeric_limits<int>::max())
                throw bad(QStringLiteral("допустимым целым числом"));
            return QVariant(static_cast<int>(x));
        }
        return QVariant(x);
    }
    case QMetaType::Double: {
        bool ok = false;
        double d = 0;
        if (isText) {
            // "," and "." alike, whatever the locale: a locale's group separator would drop them.
            const std::optional<double> typed = readTypedNumber(text);
            ok = typed.has_value();
            d = typed.value_or(0.0);
        } else {
            d = v.toDouble(&ok);
        }
        if (!ok || !std::isfinite(d))
            throw bad(QStringLiteral("числом"));
        return QVariant(d);
    }
    case QMetaType::Bool:
        if (isText)
            return QVariant(text == QLatin1String("1") || text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0);
        return QVariant(v.toBool());
    case QMetaType::QDate: {
        QDate d = isText ? QDate::fromString(text, Qt::ISODate) : v.toDate();
        if (isText && !d.isValid())
            d = QLocale().toDate(text, QLocale::ShortFormat);
        if (!d.isValid())
            throw bad(QStringLiteral("датой"));
        return QVariant(d);
    }
    case QMetaType::QTime: {
        const QTime t = isText ? QTime::fromString(text, Qt::ISODate) : v.toTime();
        if (!t.isValid())
            throw bad(QStringLiteral("временем"));
        return QVariant(t);
    }
    case QMetaType::QDateTime: {
        QDateTime t = isText ? QDateTime::fromString(text, Qt::ISODate) : v.toDateTime();
        if (isText && !t.isValid())
            t = QLocale().toDateTime(text, QLocale::ShortFormat);
        if (!t.isValid())
            throw bad(QStringLiteral("датой и временем"));
        return QVariant(t);
    }
    case QMetaType::QByteArray:
        return QVariant(v.toByteArray());
    default:
        return QVariant(v.toString());
    }
}

void Dataset::setValue(int field, const QVariant &value)
{
    checkEditing();
    if (field < 0 || field >= fieldCount())
        throw fb::ClientError(QStringLiteral("Нет поля с номером %1").arg(field));
    m_buf[field] = convert(field, value);
    m_modified = true;
    emit rowChanged(m_current);
    emit dataChange(m_fields.at(field).name);
}

int Dataset::maxLength(int field) const
{
    if (field < 0 || field >= fieldCount())
        return 0;
    const fb::ColumnInfo &c = m_fields.at(field).column;
    // Only a table's own column says what the table can hold.
    return c.relation.isEmpty() || c.field.isEmpty() ? 0 : fb::maxChars(c);
}

int Dataset::maxLength(const QString &field) const
{
    return maxLength(fieldIndex(field));
}

void Dataset::setValue(const QString &field, const QVariant &value)
{
    const int i = fieldIndex(field);
    if (i < 0)
        throw fb::ClientError(QStringLiteral("В наборе данных нет поля «%1»").arg(field));
    setValue(i, value);
}

// ---------------------------------------------------------------- editing

bool Dataset::canInsert() const
{
    return !m_readOnly && (isInMemory() || !m_insertSql.isEmpty());
}

bool Dataset::canUpdate() const
{
    return !m_readOnly && (isInMemory() || !m_modifySql.isEmpty());
}

bool Dataset::canDelete() const
{
    return !m_readOnly && (isInMemory() || !m_deleteSql.isEmpty());
}

void Dataset::insert()
{
    insertAt(false);
}

void Dataset::append()
{
    insertAt(true);
}

void Dataset::insertAt(bool atEnd)
{
    checkActive();
    if (!canInsert())
        throw fb::ClientError(QStringLiteral("Добавление записей в этот набор данных не предусмотрено"));
    checkBrowseMode();
    fire(BeforeInsert);
    fire(BeforeScroll);
    if (atEnd)
        fetchAll();
    const int pos = atEnd ? rowCount() : qMax(0, m_current);
    const int previous = m_current;
    Row row;
    row.id = m_nextId++;
    row.values = QVector<QVariant>(fieldCount());
    row.old = row.values;
    row.status = UpdateStatus::Inserted;
    m_buf = row.values;
    insertRow(pos, std::move(row));
    m_current = pos;
    m_modified = false;
    setState(State::Insert);
    try {
        if (!m_genField.isEmpty() && !isInMemory()) {
            const int g = fieldIndex(m_genField);
            if (g < 0)
                throw fb::ClientError(QStringLiteral("В наборе данных нет поля «%1»").arg(m_genField));
            // Prepared once: a dataset that appends many rows draws a value for each.
            if (!m_gen)
                m_gen = std::make_unique<fb::Query>(m_tr, fb::Query::generatorSql(m_genName, m_genIncrement));
            m_gen->execute();
            if (!m_gen->next())
                throw fb::ClientError(QStringLiteral("Генератор «%1» не вернул значения").arg(m_genName));
            const QVariant v = m_gen->value(0);
            m_gen->close();
            m_buf[g] = convert(g, v);
        }
        fire(NewRecord);
    } catch (...) {
        m_buf.clear();
        m_state = State::Browse;
        takeRow(m_current);
        m_current = qMin(previous, rowCount() - 1);
        emit stateChanged(m_state);
        emit currentRowChanged(m_current, pos);
        throw;
    }
    m_modified = false;
    m_bof = m_eof = false;
    emit rowChanged(pos);
    emit currentRowChanged(pos, previous);
    emit dataChange(QString());
    fire(AfterInsert);
    fire(AfterScroll);
}

void Dataset::edit()
{
    if (isEditing())
        return;
    checkActive();
    if (m_rows.empty() || m_current < 0) {
        insert();
        return;
    }
    if (!canUpdate())
        throw fb::ClientError(QStringLiteral("Изменение записей этого набора данных не предусмотрено"));
    fire(BeforeEdit);
    m_buf = m_rows[m_current].values;
    m_modified = false;
    setState(State::Edit);
    fire(AfterEdit);
}

void Dataset::post()
{
    if (!isEditing())
        return;
    fire(BeforePost);
    for (const QString &name : std::as_const(m_required)) {
        const int i = fieldIndex(name);
        if (i >= 0 && (m_buf.at(i).isNull() || (m_buf.at(i).typeId() == QMetaType::QString && m_buf.at(i).toString().isEmpty())))
            throw fb::ClientError(QStringLiteral("Поле «%1» должно иметь значение").arg(m_fields.at(i).name));
    }
    if (!isInMemory())
        checkBeforeSend(m_state == State::Insert);
    const int cur = m_current;
    Row &r = m_rows[cur];
    const bool inserting = m_state == State::Insert;
    bool stillThere = true;
    if (isInMemory()) {
        r.values = m_buf;
        r.old = r.values;
        r.status = UpdateStatus::Unmodified;
    } else if (!m_cached) {
        if (inserting)
            runStatement(m_insert, m_insertPlan, m_insertSql, QStringLiteral("добавления"), m_buf, r.old, nullptr);
        else
            runStatement(m_modify, m_modifyPlan, m_modifySql, QStringLiteral("изменения"), m_buf, r.old, &m_modifyLock);
        m_appliedUncommitted = true;
        r.values = m_buf;
        r.old = r.values;
        r.status = UpdateStatus::Unmodified;
        m_buf.clear();
        m_modified = false;
        setState(State::Browse);
        stillThere = refreshRow(cur);
    } else {
        Change c;
        c.id = r.id;
        if (inserting) {
            c.kind = Change::Insert;
            r.status = UpdateStatus::Inserted;
        } else {
            c.kind = Change::Modify;
            c.before = r.values;
            c.statusBefore = r.status;
            if (r.status == UpdateStatus::Unmodified)
                r.status = UpdateStatus::Modified;
        }
        r.values = m_buf;
        m_log.push_back(std::move(c));
    }
    m_buf.clear();
    m_modified = false;
    setState(State::Browse);
    if (stillThere)
        emit rowChanged(cur);
    emit dataChange(QString());
    fire(AfterPost);
}

void Dataset::checkBeforeSend(bool inserting) const
{
    // What the base would refuse anyway, refused while the row is still in editing; only the
    // fields the statement sends are looked at.
    const QString &sql = inserting ? m_insertSql : m_modifySql;
    if (sql.isEmpty())
        return;
    const StatementPlan &plan = planOf(inserting ? m_insertPlan : m_modifyPlan, sql);
    for (const int i : plan.sent) {
        const FieldInfo &f = m_fields.at(i);
        const QVariant &v = m_buf.at(i);
        if (v.isNull()) {
            if (!f.column.nullable && !plan.target.isEmpty() && !f.column.field.isEmpty()
                && f.column.relation.compare(plan.target, Qt::CaseInsensitive) == 0)
                throw fb::ClientError(QStringLiteral("Поле «%1» должно иметь значение").arg(f.name));
            continue;
        }
        if (v.typeId() != QMetaType::QString || f.binaryBlob)
            continue;
        const QString text = v.toString();
        if (!fb::fitsWin1251(text))
            fb::toWin1251(text); // names a character the code page lacks
        const int max = maxLength(i);
        if (max > 0 && text.size() > max)
            throw fb::ClientError(QStringLiteral("Текст поля «%1» длиннее %2 символов (в нём %3)")
                                      .arg(f.name)
                                      .arg(max)
                                      .arg(text.size()));
    }
}

void Dataset::cancel()
{
    if (!isEditing())
        return;
    fire(BeforeCancel);
    discardEdit();
    fire(AfterCancel);
}

void Dataset::remove()
{
    checkActive();
    if (m_state == State::Insert) {
        cancel();
        return;
    }
    if (m_rows.empty() || m_current < 0)
        throw fb::ClientError(QStringLiteral("Набор данных пуст"));
    if (!canDelete())
        throw fb::ClientError(QStringLiteral("Удаление записей этого набора данных не предусмотрено"));
    fire(BeforeDelete);
    fire(BeforeScroll);
    const int cur = m_current;
    if (!isInMemory() && !m_cached) {
        const Row &r = m_rows[cur];
        runStatement(m_delete, m_deletePlan, m_deleteSql, QStringLiteral("удаления"), r.values, r.old, &m_deleteLock);
        m_appliedUncommitted = true;
    }
    m_buf.clear();
    m_modified = false;
    setState(State::Browse);
    Row row = takeRow(cur);
    if (m_cached && !isInMemory()) {
        Change c;
        c.kind = Change::Delete;
        c.id = row.id;
        c.row = std::move(row);
        c.index = cur;
        m_log.push_back(std::move(c));
    }
    // The row that followed takes the place; fetch it when it was not read yet.
    if (cur >= rowCount() && canFetchMore())
        fetchRows(m_batch);
    m_current = qMin(cur, rowCount() - 1);
    m_eof = m_rows.empty();
    m_bof = m_current <= 0;
    emit currentRowChanged(m_current, cur);
    emit dataChange(QString());
    fire(AfterDelete);
    fire(AfterScroll);
}

void Dataset::checkBrowseMode()
{
    if (!isEditing())
        return;
    if (!m_modified) {
        cancel();
        return;
    }
    m_reentered = false;
    post();
    // The base refused it and the row is back in editing (its message shown): what was to follow
    // (a move, an insert) would leave it, so it does not happen.
    if (m_reentered && isEditing())
        throw Abort();
}

// ---------------------------------------------------------------- statements

const Dataset::StatementPlan &Dataset::planOf(StatementPlan &plan, const QString &sql) const
{
    if (plan.built && plan.fieldsGeneration == m_fieldsGeneration)
        return plan;
    QStringList positions;
    fb::Query::translate(sql, &positions);
    plan = StatementPlan();
    // Distinct names in first-use order, compared without case: the order fb::Query numbers them in.
    QSet<QString> seenNames;
    QSet<int> seenFields;
    for (const QString &name : std::as_const(positions)) {
        const QString upper = name.toUpper();
        if (seenNames.contains(upper))
            continue;
        seenNames.insert(upper);
        StatementPlan::Param p;
        if (upper.startsWith(QLatin1String("OLD_"))) {
            p.field = fieldIndex(upper.mid(4));
            if (p.field >= 0)
                p.kind = StatementPlan::Param::Old;
        }
        if (p.kind == StatementPlan::Param::Other) {
            p.field = fieldIndex(upper);
            if (p.field >= 0) {
                p.kind = StatementPlan::Param::Current;
                if (!seenFields.contains(p.field)) {
                    seenFields.insert(p.field);
                    plan.sent.append(p.field);
                }
            } else {
                p.name = name;
                p.upper = upper;
            }
        }
        plan.params.append(p);
    }
    plan.target = targetTable(sql);
    plan.affectsRows = affectsRows(sql);
    plan.fieldsGeneration = m_fieldsGeneration;
    plan.built = true;
    return plan;
}

void Dataset::bindRowParams(fb::Query &q, const StatementPlan &plan, const QVector<QVariant> &values,
                            const QVector<QVariant> &old)
{
    auto blobSafe = [this](const QVariant &v) {
        // A blob left unread is copied through its bytes; binding its id would store nothing.
        if (!isBlobId(v))
            return v;
        const fb::BlobId id = v.value<fb::BlobId>();
        return id.isNull() ? QVariant() : QVariant(m_select.readBlob(id));
    };
    if (plan.params.size() != q.paramNames().size())
        throw fb::ClientError(QStringLiteral("Параметры запроса не совпадают с его текстом"));
    for (int k = 0; k < plan.params.size(); ++k) {
        const StatementPlan::Param &p = plan.params.at(k);
        switch (p.kind) {
        case StatementPlan::Param::Old:
            q.setParam(k, blobSafe(old.value(p.field)));
            break;
        case StatementPlan::Param::Current:
            q.setParam(k, blobSafe(values.value(p.field)));
            break;
        case StatementPlan::Param::Other:
            // The master's fields and the given parameters may change between rows.
            if (m_master && m_master->hasField(p.upper))
                q.setParam(k, m_master->currentRow() >= 0 ? m_master->value(p.upper) : QVariant());
            else if (m_params.contains(p.upper))
                q.setParam(k, m_params.value(p.upper));
            else
                throw fb::ClientError(QStringLiteral("Параметр «%1» не найден среди полей набора данных").arg(p.name));
            break;
        }
    }
}

void Dataset::runStatement(std::unique_ptr<fb::Query> &q, StatementPlan &plan, const QString &sql,
                           const QString &what, const QVector<QVariant> &values, const QVector<QVariant> &old,
                           LockCheck *lock)
{
    if (sql.isEmpty())
        throw fb::ClientError(QStringLiteral("Для набора данных не задан запрос %1").arg(what));
    if (!m_tr)
        throw fb::ClientError(QStringLiteral("Набор данных не связан с транзакцией"));
    if (!q)
        q = std::make_unique<fb::Query>(m_tr, sql);
    const StatementPlan &p = planOf(plan, sql);
    if (lock && p.affectsRows)
        checkUnchanged(*lock, sql, values, old);
    q->clearParams();
    bindRowParams(*q, p, values, old);
    q->execute();
    if (lock && p.affectsRows && q->rowsAffected() == 0)
        throw fb::ClientError(kVanished);
}

void Dataset::checkUnchanged(LockCheck &lock, const QString &sql, const QVector<QVariant> &values,
                             const QVector<QVariant> &old)
{
    if (!lock.built || lock.fieldsGeneration != m_fieldsGeneration) {
        lock = LockCheck();
        lock.built = true;
        lock.fieldsGeneration = m_fieldsGeneration;
        const QString table = writtenTable(sql);
        const QString where = whereClause(sql);
        QStringList columns;
        for (int i = 0; i < fieldCount() && !table.isEmpty() && !where.isEmpty(); ++i) {
            const fb::ColumnInfo &c = m_fields.at(i).column;
            if (c.field.isEmpty() || c.relation.compare(table, Qt::CaseInsensitive) != 0
                || columns.contains(c.field, Qt::CaseInsensitive))
                continue;
            columns << c.field;
            lock.fields << i;
        }
        if (!columns.isEmpty()) {
            for (QString &c : columns)
                c = quotedName(c);
            lock.sql = QStringLiteral("select ") + columns.join(QStringLiteral(", ")) + QStringLiteral(" from ")
                + quotedName(table) + QStringLiteral("\nwhere ") + where + QStringLiteral("\nfor update with lock");
        }
    }
    if (lock.sql.isEmpty())
        return;
    if (!lock.query) {
        lock.query = std::make_shared<fb::Query>(m_tr, lock.sql);
        lock.query->setDeferBlobs(true);
    }
    fb::Query &q = *lock.query;
    q.clearParams();
    bindRowParams(q, planOf(lock.plan, lock.sql), values, old);
    q.execute();
    if (!q.next())
        throw fb::ClientError(kVanished);
    bool same = true;
    for (int k = 0; k < lock.fields.size() && same; ++k)
        same = sameAsBase(lock.fields.at(k), old.value(lock.fields.at(k)), q.value(k), q);
    q.close();
    if (!same)
        throw fb::ClientError(kChangedByOther);
}

bool Dataset::sameAsBase(int field, const QVariant &mine, const QVariant &base, fb::Query &q) const
{
    QVariant b = base;
    if (isBlobId(b)) {
        const fb::BlobId id = b.value<fb::BlobId>();
        if (isBlobId(mine)) {
            // Unread on both sides: the engine gives a blob a new id whenever it is written.
            const fb::BlobId m = mine.value<fb::BlobId>();
            return m.high == id.high && m.low == id.low;
        }
        if (id.isNull())
            b = QVariant();
        else if (m_fields.at(field).binaryBlob)
            b = q.readBlob(id);
        else
            b = fb::fromWin1251(q.readBlob(id));
    }
    QVariant m = mine;
    if (isBlobId(m)) {
        const fb::BlobId id = m.value<fb::BlobId>();
        m = id.isNull() ? QVariant() : QVariant(const_cast<fb::Query &>(m_select).readBlob(id));
        if (!m.isNull() && !m_fields.at(field).binaryBlob)
            m = fb::fromWin1251(m.toByteArray());
    }
    if (m.isNull() || b.isNull())
        return m.isNull() == b.isNull();
    if (isNumeric(m) && isNumeric(b)) {
        if (isIntegral(m) && isIntegral(b))
            return m.toLongLong() == b.toLongLong();
        return m.toDouble() == b.toDouble();
    }
    if (m.typeId() == QMetaType::QString || b.typeId() == QMetaType::QString)
        return m.toString() == b.toString();
    if (m.typeId() == QMetaType::QByteArray || b.typeId() == QMetaType::QByteArray)
        return m.toByteArray() == b.toByteArray();
    return QVariant::compare(m, b) == QPartialOrdering::Equivalent;
}

bool Dataset::refreshRow(int row)
{
    if (m_refreshSql.isEmpty() || row < 0 || row >= rowCount())
        return true;
    if (!m_refresh)
        m_refresh = std::make_unique<fb::Query>(m_tr, m_refreshSql);
    m_refresh->setDeferBlobs(m_deferBlobs);
    m_refresh->clearParams();
    Row &r = m_rows[row];
    bindRowParams(*m_refresh, planOf(m_refreshPlan, m_refreshSql), r.values, r.old);
    m_refresh->execute();
    if (!m_refresh->next()) {
        const int previous = m_current;
        const quint64 prevId = rowId(previous);
        takeRow(row);
        if (rowId(m_current) != prevId)
            emit currentRowChanged(m_current, previous);
        return false;
    }
    for (int c = 0; c < m_refresh->columnCount(); ++c) {
        const int i = fieldIndex(m_refresh->column(c).name);
        if (i < 0)
            continue;
        QVariant v = m_refresh->value(c);
        if (isBlobId(v)) {
            const fb::BlobId id = v.value<fb::BlobId>();
            if (id.isNull())
                v = QVariant();
            else if (!m_fields.at(i).binaryBlob)
                v = fb::fromWin1251(m_refresh->readBlob(id));
        }
        r.values[i] = v;
    }
    m_refresh->close();
    r.old = r.values;
    emit rowChanged(row);
    return true;
}

void Dataset::refreshRecord()
{
    refreshRecordAt(m_current);
}

void Dataset::refreshRecordAt(int row)
{
    checkActive();
    checkBrowseMode();
    if (row < 0 || row >= rowCount() || m_refreshSql.isEmpty())
        return;
    refreshRow(row);
    emit dataChange(QString());
}

void Dataset::takeRowFrom(int row, const Dataset &source, int sourceRow)
{
    checkActive();
    checkBrowseMode();
    if (row < 0 || row >= rowCount() || sourceRow < 0 || sourceRow >= source.rowCount())
        return;
    Row &r = m_rows[row];
    for (int i = 0; i < fieldCount(); ++i) {
        const int j = source.fieldIndex(m_fields.at(i).name);
        if (j >= 0)
            r.values[i] = source.value(sourceRow, j);
    }
    r.old = r.values;
    emit rowChanged(row);
    emit dataChange(QString());
}

void Dataset::setReadValue(int row, const QString &field, const QVariant &value)
{
    checkActive();
    checkBrowseMode();
    const int f = fieldIndex(field);
    if (row < 0 || row >= rowCount() || f < 0)
        return;
    Row &r = m_rows[row];
    r.values[f] = value;
    r.old[f] = value;
    {
        const QScopedValueRollback<bool> quiet(m_settingReadValue, true);
        emit rowChanged(row);
    }
    emit dataChange(m_fields.at(f).name);
}

// ---------------------------------------------------------------- cached updates

void Dataset::applyUpdates()
{
    checkActive();
    if (isEditing())
        post();
    if (isInMemory()) {
        m_log.clear();
        return;
    }
    struct Pending {
        Row *row;
        UpdateStatus kind;
    };
    std::vector<Pending> list;
    QSet<quint64> seen;
    for (const Change &c : m_log) {
        if (seen.contains(c.id))
            continue;
        seen.insert(c.id);
        const int r = rowOfId(c.id);
        if (r >= 0) {
            Row *row = &m_rows[r];
            if (row->status != UpdateStatus::Unmodified)
                list.push_back({row, row->status});
            continue;
        }
        for (auto it = m_log.rbegin(); it != m_log.rend(); ++it) {
            if (it->kind == Change::Delete && it->id == c.id) {
                if (it->row.status != UpdateStatus::Inserted)
                    list.push_back({&it->row, UpdateStatus::Deleted});
                break;
            }
        }
    }
    // A failing statement refuses its own row (a deletion comes back as read); a failing commit
    // refuses the last row posted.
    quint64 lastPosted = 0;
    for (auto it = m_log.rbegin(); it != m_log.rend() && !lastPosted; ++it)
        if (it->kind != Change::Delete && rowOfId(it->id) >= 0)
            lastPosted = it->id;
    // Nothing in the cache changes until every statement has run.
    for (const Pending &p : list) {
        if (p.kind == UpdateStatus::Deleted)
            m_refused.reset();
        else
            keepRow(p.row->id);
        switch (p.kind) {
        case UpdateStatus::Inserted:
            runStatement(m_insert, m_insertPlan, m_insertSql, QStringLiteral("добавления"), p.row->values, p.row->old, nullptr);
            break;
        case UpdateStatus::Modified:
            runStatement(m_modify, m_modifyPlan, m_modifySql, QStringLiteral("изменения"), p.row->values, p.row->old, &m_modifyLock);
            break;
        case UpdateStatus::Deleted:
            runStatement(m_delete, m_deletePlan, m_deleteSql, QStringLiteral("удаления"), p.row->values, p.row->old, &m_deleteLock);
            break;
        default:
            break;
        }
    }
    if (lastPosted)
        keepRow(lastPosted);
    else
        m_refused.reset();
    QList<quint64> changed;
    for (const Pending &p : list) {
        if (p.kind == UpdateStatus::Deleted)
            continue;
        p.row->status = UpdateStatus::Unmodified;
        p.row->old = p.row->values;
        changed << p.row->id;
    }
    m_log.clear();
    if (!list.empty())
        m_appliedUncommitted = true;
    for (quint64 id : std::as_const(changed))
        refreshRow(rowOfId(id));
}

void Dataset::cancelUpdates()
{
    checkActive();
    if (isEditing())
        cancel();
    if (m_log.empty())
        return;
    const int curIndex = m_current;
    const quint64 curId = rowId(m_current);
    for (auto it = m_log.rbegin(); it != m_log.rend(); ++it) {
        switch (it->kind) {
        case Change::Insert: {
            const int r = rowOfId(it->id);
            if (r >= 0)
                takeRow(r);
            break;
        }
        case Change::Modify: {
            const int r = rowOfId(it->id);
            if (r >= 0) {
                m_rows[r].values = it->before;
                m_rows[r].status = it->statusBefore;
                emit rowChanged(r);
            }
            break;
        }
        case Change::Delete:
            insertRow(it->index, it->row);
            break;
        }
    }
    m_log.clear();
    int row = rowOfId(curId);
    if (row < 0)
        row = qMin(qMax(curIndex, 0), rowCount() - 1);
    m_current = row;
    if (rowId(row) != curId)
        emit currentRowChanged(row, curIndex);
    emit dataChange(QString());
}

void Dataset::noteError(const std::exception &e)
{
    m_lastError = errorMessage(e);
    auto *se = dynamic_cast<const fb::ServerError *>(&e);
    m_lastErrorCode = se ? se->errorCode() : 0;
}

void Dataset::keepRow(quint64 id)
{
    const int r = rowOfId(id);
    if (r < 0) {
        m_refused.reset();
        return;
    }
    m_refused = KeptRow{id, m_rows[r].status == UpdateStatus::Inserted, m_rows[r].values, r};
}

void Dataset::reenter(const KeptRow &kept)
{
    if (!isActive() || isEditing() || kept.values.size() != fieldCount())
        return;
    const int previous = m_current;
    const quint64 prevId = rowId(previous);
    int row = -1;
    if (kept.inserted) {
        // A new row again, with the code it drew (a gap if it is never stored, never reused).
        Row r;
        r.id = m_nextId++;
        r.values = QVector<QVariant>(fieldCount());
        r.old = r.values;
        r.status = UpdateStatus::Inserted;
        row = qBound(0, kept.index, rowCount());
        insertRow(row, std::move(r));
    } else {
        row = rowOfId(kept.id);
        if (row < 0)
            return; // the base no longer holds it
    }
    m_current = row;
    m_buf = kept.values;
    m_modified = true;
    m_reentered = true;
    m_bof = m_eof = false;
    setState(kept.inserted ? State::Insert : State::Edit);
    emit rowChanged(row);
    if (rowId(row) != prevId || row != previous)
        emit currentRowChanged(row, previous);
    emit dataChange(QString());
}

void Dataset::recover(const std::exception &e, Report report, bool keepRefused)
{
    noteError(e);
    // Refused before anything was sent (still editing), or by the base.
    std::optional<KeptRow> kept;
    if (keepRefused && isEditing() && m_current >= 0)
        kept = KeptRow{rowId(m_current), m_state == State::Insert, m_buf, m_current};
    else if (keepRefused)
        kept = std::move(m_refused);
    m_refused.reset();
    m_recovering = true;
    if (m_tr && m_tr->isActive()) {
        try {
            m_tr->rollbackRetaining();
        } catch (const fb::Error &) {
            // The connection is gone or the transaction unusable: end it for good (this closes
            // the datasets on it, so none shows rows it cannot vouch for).
            try {
                if (m_tr->isActive())
                    m_tr->rollback();
            } catch (const fb::Error &) {
            }
        }
    }
    m_appliedUncommitted = false;
    if (isActive()) {
        discardEdit();
        m_log.clear(); // the rows are read again below; nothing cached survives the failure
        try {
            reread();
            if (kept)
                reenter(*kept);
        } catch (const std::exception &) {
            if (isActive())
                doClose();
        }
    }
    m_recovering = false;
    if (report == Report::Show)
        reportError(m_lastError);
}

bool Dataset::applyAndCommit(Report report)
{
    checkActive();
    m_refused.reset();
    try {
        applyUpdates();
        if (!isInMemory() && m_tr && m_tr->isActive())
            m_tr->commitRetaining();
        m_refused.reset();
        m_lastError.clear();
        m_lastErrorCode = 0;
        return true;
    } catch (const Abort &) {
        throw;
    } catch (const std::exception &e) {
        recover(e, report);
        return false;
    }
}

bool Dataset::cancelAndRollback(Report report)
{
    checkActive();
    m_refused.reset();
    try {
        cancelUpdates();
        if (!isInMemory() && m_tr && m_tr->isActive())
            m_tr->rollbackRetaining();
        return true;
    } catch (const Abort &) {
        throw;
    } catch (const std::exception &e) {
        recover(e, report, false);
        return false;
    }
}

// ---------------------------------------------------------------- locate and sort

QVector<int> Dataset::keyColumns() const
{
    QVector<int> out;
    for (const QString &f : keyFields()) {
        const int i = fieldIndex(f);
        if (i >= 0)
            out << i;
    }
    return out;
}

QVariantList Dataset::keyOf(const QVector<QVariant> &values) const
{
    QVariantList key;
    for (int c : keyColumns())
        key << values.value(c);
    return key;
}

bool Dataset::matches(const QVector<QVariant> &values, const QVector<int> &cols, const QVariantList &wanted,
                      LocateOptions options) const
{
    const Qt::CaseSensitivity cs = options.testFlag(CaseInsensitive) ? Qt::CaseInsensitive : Qt::CaseSensitive;
    for (int k = 0; k < cols.size(); ++k) {
        const QVariant &a = values.at(cols.at(k));
        const QVariant b = wanted.value(k);
        if (!b.isValid() || b.isNull()) {
            if (!a.isNull())
                return false;
            continue;
        }
        if (a.isNull() || isBlobId(a))
            return false;
        if (isNumeric(a)) {
            bool ok = false;
            if (isIntegral(a) && (isIntegral(b) || b.typeId() == QMetaType::QString)) {
                const qlonglong y = b.toLongLong(&ok);
                if (!ok || a.toLongLong() != y)
                    return false;
            } else {
                const double y = b.toDouble(&ok);
                if (!ok || a.toDouble() != y)
                    return false;
            }
            continue;
        }
        if (a.typeId() == QMetaType::QString) {
            const QString sa = a.toString(), sb = b.toString();
            const bool ok = options.testFlag(PartialKey) ? sa.startsWith(sb, cs) : sa.compare(sb, cs) == 0;
            if (!ok)
                return false;
            continue;
        }
        if (QVariant::compare(a, b) != QPartialOrdering::Equivalent)
            return false;
    }
    return true;
}

int Dataset::findRow(const QString &fields, const QVariantList &values, LocateOptions options, int from)
{
    checkActive();
    QVector<int> cols;
    for (const QString &f : fields.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const int i = fieldIndex(f.trimmed());
        if (i < 0)
            throw fb::ClientError(QStringLiteral("В наборе данных нет поля «%1»").arg(f.trimmed()));
        cols << i;
    }
    if (cols.size() != values.size())
        throw fb::ClientError(QStringLiteral("Число значений поиска не совпадает с числом полей"));
    for (int r = qMax(0, from);; ++r) {
        if (r >= rowCount() && (!canFetchMore() || fetchRows(m_batch * 4) == 0))
            return -1;
        if (matches(rowValues(r), cols, values, options))
            return r;
    }
}

bool Dataset::locate(const QString &fields, const QVariantList &values, LocateOptions options)
{
    checkActive();
    checkBrowseMode();
    const int row = findRow(fields, values, options);
    if (row < 0)
        return false;
    moveTo(row, true);
    m_bof = m_eof = false;
    return true;
}

void Dataset::sortRows()
{
    QVector<QPair<int, bool>> keys;
    for (const SortField &s : std::as_const(m_sort)) {
        const int i = fieldIndex(s.field);
        if (i < 0)
            throw fb::ClientError(QStringLiteral("В наборе данных нет поля «%1»").arg(s.field));
        keys.append({i, s.descending});
    }
    QCollator coll;
    coll.setCaseSensitivity(Qt::CaseInsensitive);
    std::stable_sort(m_rows.begin(), m_rows.end(), [&](const Row &a, const Row &b) {
        for (const auto &k : keys) {
            const int c = compareValues(a.values.at(k.first), b.values.at(k.first), coll);
            if (c != 0)
                return k.second ? c > 0 : c < 0;
        }
        return false;
    });
}

void Dataset::setSortOrder(const QList<SortField> &order)
{
    for (const SortField &s : order)
        if (isActive() && fieldIndex(s.field) < 0)
            throw fb::ClientError(QStringLiteral("В наборе данных нет поля «%1»").arg(s.field));
    const bool wasSorted = !m_sort.isEmpty();
    m_sort = order;
    if (!isActive())
        return;
    if (m_sort.isEmpty()) {
        // Back to the select's own order: read the rows again.
        if (wasSorted) {
            checkBrowseMode();
            reread();
        }
        return;
    }
    checkBrowseMode();
    fetchAll();
    const quint64 id = bookmark();
    emit layoutAboutToBeChanged();
    sortRows();
    m_current = id ? rowOfId(id) : m_current;
    emit layoutChanged();
}

void Dataset::setRows(const QList<QVector<QVariant>> &rows)
{
    checkActive();
    discardEdit();
    const int previous = m_current;
    emit aboutToReset();
    m_rows.clear();
    m_log.clear();
    m_rows.reserve(rows.size());
    for (const QVector<QVariant> &values : rows) {
        Row row;
        row.id = m_nextId++;
        row.values = values;
        row.values.resize(fieldCount());
        row.old = row.values;
        m_rows.push_back(std::move(row));
    }
    m_current = m_rows.empty() ? -1 : 0;
    m_bof = true;
    m_eof = m_rows.empty();
    emit reset();
    emit currentRowChanged(m_current, previous);
    emit dataChange(QString());
}

void Dataset::clearRows()
{
    checkActive();
    discardEdit();
    const int previous = m_current;
    emit aboutToReset();
    m_rows.clear();
    m_log.clear();
    m_current = -1;
    m_bof = m_eof = true;
    emit reset();
    emit currentRowChanged(-1, previous);
    emit dataChange(QString());
}
