// The rules of a refused save (RefusedRow) over a stand-in dataset that carries out what they
// return: which row comes back in editing with what was typed, what is rolled back and read
// again, what message is shown, and when leaving the row stops the caller. The save's transaction
// is a real one on the themes base.
#include "DataFixture.h"

#include "data/Abort.h"
#include "data/RefusedRow.h"
#include "data/RowStore.h"
#include "fb/Errors.h"
#include "fb/Query.h"
#include "fb/Transaction.h"

#include <QTest>

#include <memory>

using namespace datatest;

namespace {

using Status = Dataset::UpdateStatus;

const QString kTyped = QStringLiteral("Моя");
const QString kNew = QStringLiteral("Новая");

// The themes (TemaCode, TemaName) as a dataset holds them, each under its code as row id (a new
// row under 100 + its code): read from the base in the save's transaction, or, without one, the
// three rows the base is seeded with. What the rules return is carried out as a dataset does.
class ThemeRows {
public:
    explicit ThemeRows(fb::Transaction *tr) : m_tr(tr) { read(); }

    bool unreadable = false; // reading again fails
    QStringList shown;       // captions of the messages shown
    int cancels = 0;
    int posts = 0;
    // What post does: store the row, store it and start a new one (an AfterPost that appends), or
    // have the save refuse it (as the programs' AfterPost applies and commits), the row gone from
    // the rows read again when `gone`.
    enum class OnPost { Save, SaveThenInsert, Refuse } onPost = OnPost::Save;
    bool gone = false;
    RefusedRow *refused = nullptr;

    // The row in editing, posted into the rows when `posted`.
    void edit(quint64 id, const QString &name)
    {
        const int r = m_rows.indexOf(id, m_current);
        m_current = r;
        m_editing = RefusedRow::Kept{id, false, {m_rows[r].values.at(0), name}, r};
        m_modified = true;
    }
    void insert(int code)
    {
        DatasetRow row;
        row.id = 100 + quint64(code);
        row.values = {QVariant(), QVariant()};
        row.old = row.values;
        row.status = Status::Inserted;
        m_current = m_rows.size();
        m_rows.append(std::move(row));
        m_editing = RefusedRow::Kept{100 + quint64(code), true, {code, kNew}, m_current};
        m_modified = true;
    }
    void postToCache()
    {
        DatasetRow &r = m_rows[m_editing->index];
        r.values = m_editing->values;
        if (r.status == Status::Unmodified)
            r.status = Status::Modified;
        m_editing.reset();
        m_modified = false;
    }
    void removeRow(quint64 id)
    {
        m_rows.take(m_rows.indexOf(id, m_current));
        m_current = qMin(m_current, m_rows.size() - 1);
    }
    void setUnmodified() { m_modified = false; }

    // "insert 3: 7|Новая": the row in editing, its index and what it holds; empty while browsing.
    QString inEditing() const
    {
        if (!m_editing)
            return QString();
        return QStringLiteral("%1 %2: %3|%4")
            .arg(m_editing->inserted ? QStringLiteral("insert") : QStringLiteral("edit"))
            .arg(m_current)
            .arg(m_editing->values.at(0).toString(), m_editing->values.at(1).toString());
    }
    // The codes of the rows in their order, "-" for a new row's empty values.
    QString codes() const
    {
        QStringList out;
        for (int i = 0; i < m_rows.size(); ++i)
            out << (m_rows[i].values.at(0).isNull() ? QStringLiteral("-") : m_rows[i].values.at(0).toString());
        return out.join(QLatin1Char(' '));
    }

    bool isEditing() const { return m_editing.has_value(); }
    const RowStore &rows() const { return m_rows; }
    int currentRow() const { return m_current; }

    // The save failed with e: the rules say what follows and the rows take those steps.
    void recover(RefusedRow &rules, fb::Transaction *tr, const std::exception &e, bool keepRefused, bool show)
    {
        const RefusedRow::Recovery plan = rules.recover(e, m_editing, keepRefused, show);
        if (plan.rollBack && tr && tr->isActive())
            tr->rollbackRetaining();
        if (m_active) {
            dropEdit();
            try {
                if (plan.readAgain)
                    readAgain();
                if (plan.kept) {
                    if (const auto back =
                            rules.placeBack(*plan.kept, m_rows, m_current, 2, isEditing(), !plan.readAgain))
                        editAgain(back->row, back->inserted, back->placeNew, back->values);
                }
            } catch (const fb::ClientError &) {
                closeRows();
            }
        }
        if (plan.show)
            shown << QStringLiteral("its caption");
    }
    // Leaves the row in editing as the rules say.
    void leave(RefusedRow &rules)
    {
        switch (rules.leaveEditing(isEditing(), m_modified)) {
        case RefusedRow::Leave::Stay: return;
        case RefusedRow::Leave::Cancel: cancel(); return;
        case RefusedRow::Leave::Post:
            post();
            rules.posted(isEditing());
            return;
        }
    }

    void post()
    {
        ++posts;
        const quint64 id = m_editing->id;
        postToCache();
        if (onPost == OnPost::SaveThenInsert)
            insert(8);
        if (onPost != OnPost::Refuse)
            return;
        refused->statementRuns(m_rows, id, false, m_current);
        recover(*refused, nullptr, fb::Refusal(QStringLiteral("Запись изменена другим пользователем.")), true, true);
    }
    void cancel()
    {
        ++cancels;
        dropEdit();
    }
    void dropEdit()
    {
        if (m_editing && m_editing->inserted)
            removeRow(m_editing->id);
        m_editing.reset();
        m_modified = false;
    }
    void readAgain()
    {
        if (unreadable)
            throw fb::ClientError(QStringLiteral("Не прочитать"));
        read();
    }
    void closeRows()
    {
        m_active = false;
        m_rows.clear();
        m_current = -1;
    }
    void editAgain(int row, bool inserted, bool placeNew, const QVector<QVariant> &values)
    {
        if (placeNew) {
            DatasetRow r;
            r.id = 100 + quint64(values.at(0).toInt());
            r.values = {QVariant(), QVariant()};
            r.old = r.values;
            r.status = Status::Inserted;
            m_rows.insert(row, std::move(r));
        }
        m_current = row;
        m_editing = RefusedRow::Kept{m_rows.idAt(row), inserted, values, row};
        m_modified = true;
    }

private:
    void read()
    {
        m_rows.clear();
        QList<QPair<int, QString>> rows;
        if (m_tr) {
            fb::Query q(m_tr, QStringLiteral("select TemaCode, TemaName from Tema order by TemaCode"));
            q.execute();
            while (q.next())
                rows.append({q.value(0).toInt(), q.value(1).toString()});
            q.close();
        } else {
            rows = {{1, QStringLiteral("Первая")}, {2, QStringLiteral("Вторая")}, {3, QStringLiteral("Третья")}};
        }
        for (const auto &[code, name] : std::as_const(rows)) {
            if (gone && code == 3)
                continue;
            DatasetRow r;
            r.id = quint64(code);
            r.values = {code, name};
            r.old = r.values;
            m_rows.append(std::move(r));
        }
        m_current = qMin(qMax(m_current, 0), m_rows.size() - 1);
    }

    fb::Transaction *m_tr;
    RowStore m_rows;
    std::optional<RefusedRow::Kept> m_editing;
    bool m_modified = false;
    bool m_active = true;
    int m_current = 0;
};

QString themesIn(fb::Transaction &tr)
{
    fb::Query q(&tr, QStringLiteral("select TemaCode, TemaName from Tema order by TemaCode"));
    q.execute();
    QStringList out;
    while (q.next())
        out << q.value(0).toString() + QLatin1Char('|') + q.value(1).toString();
    q.close();
    return out.join(QLatin1Char(' '));
}

std::unique_ptr<std::exception> failure(const QString &kind)
{
    if (kind == QLatin1String("lost"))
        return std::make_unique<fb::ServerError>(QStringLiteral("connection lost to database"), fb::codes::conn_lost,
                                                 -902, QStringLiteral("08006"),
                                                 QVector<intptr_t>{fb::codes::conn_lost});
    if (kind == QLatin1String("other user"))
        return std::make_unique<fb::Refusal>(QStringLiteral("Запись изменена другим пользователем."));
    return std::make_unique<fb::ServerError>(QStringLiteral("violation of PRIMARY or UNIQUE KEY constraint"),
                                             fb::codes::unique_key, -803, QStringLiteral("23000"),
                                             QVector<intptr_t>{fb::codes::unique_key});
}

constexpr int kCommit = -1; // the commit fails, after every statement ran
constexpr int kTyping = -2; // refused before sending: the last change is still in editing

} // namespace

class TestRefusedRow : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { Dataset::setDefaultErrorHandler({}); }

    // A save posts `changes` in order ("edit:2" renames theme 2, "insert:7" adds theme 7,
    // "delete:3" removes theme 3) and runs their statements in the base in that order until
    // statement `failing` fails with `error` (or the commit, or a check before sending). Another
    // user may have deleted theme 3 meanwhile. Then the rules recover.
    void recover_data()
    {
        QTest::addColumn<QString>("changes");
        QTest::addColumn<int>("failing");
        QTest::addColumn<QString>("error");
        QTest::addColumn<bool>("keepRefused");
        QTest::addColumn<bool>("show");
        QTest::addColumn<bool>("unreadable");
        QTest::addColumn<bool>("goneMeanwhile");
        QTest::addColumn<QString>("cameBack"); // the row in editing after (see ThemeRows::inEditing)
        QTest::addColumn<QString>("rows");     // codes of the rows after; empty: closed
        QTest::addColumn<bool>("appliedKept"); // the statements run stay in the transaction
        QTest::addColumn<QString>("shown");    // caption of the message; empty: none shown

        const QString own = QStringLiteral("its caption");
        QTest::newRow("insert refused: a new row again where it stood")
            << "edit:1 insert:7" << 1 << "base" << true << true << false << false << "insert 3: 7|Новая"
            << "1 2 3 -" << false << own;
        QTest::newRow("edit refused: the row as the base holds it, with the typing")
            << "edit:2" << 0 << "base" << true << true << false << false << "edit 1: 2|Моя"
            << "1 2 3" << false << own;
        QTest::newRow("delete refused: the row back as read, nothing in editing")
            << "edit:1 delete:3" << 1 << "base" << true << true << false << false << QString() << "1 2 3" << false
            << own;
        QTest::newRow("commit refused: the last row posted")
            << "edit:2 insert:7 edit:1" << kCommit << "base" << true << true << false << false << "edit 0: 1|Моя"
            << "1 2 3" << false << own;
        QTest::newRow("commit refused after a deletion: the last row still held")
            << "edit:2 delete:3" << kCommit << "base" << true << true << false << false << "edit 1: 2|Моя"
            << "1 2 3" << false << own;
        QTest::newRow("refused before sending: the row in editing, not the one posted")
            << "edit:1 edit:2" << kTyping << "base" << true << true << false << false << "edit 1: 2|Моя"
            << "1 2 3" << false << own;
        QTest::newRow("new row refused before sending")
            << "insert:7" << kTyping << "base" << true << true << false << false << "insert 3: 7|Новая"
            << "1 2 3 -" << false << own;
        QTest::newRow("another user's newer change: refused, the typing kept")
            << "edit:3" << 0 << "other user" << true << true << false << false << "edit 2: 3|Моя"
            << "1 2 3" << false << own;
        QTest::newRow("another user deleted the row: it cannot come back")
            << "edit:3" << 0 << "other user" << true << true << false << true << QString() << "1 2" << false << own;
        QTest::newRow("lost connection: nothing rolled back or read again, the row in editing")
            << "edit:1 edit:3" << 1 << "lost" << true << true << false << true << "edit 2: 3|Моя"
            << "1 2 3" << true << own;
        QTest::newRow("lost connection on a new row: the cached row itself in editing again")
            << "insert:7" << 0 << "lost" << true << true << false << false << "insert 3: 7|Новая"
            << "1 2 3 7" << false << own;
        QTest::newRow("keepRefused false: the statement's row does not come back")
            << "edit:1 edit:2" << 1 << "base" << false << true << false << false << QString() << "1 2 3" << false
            << own;
        QTest::newRow("keepRefused false: nor the row in editing")
            << "edit:2" << kTyping << "base" << false << true << false << false << QString() << "1 2 3" << false << own;
        QTest::newRow("rows that cannot be read again close")
            << "edit:2" << 0 << "base" << true << true << true << false << QString() << QString() << false << own;
        QTest::newRow("silent: no message")
            << "edit:2" << 0 << "base" << true << false << false << false << "edit 1: 2|Моя"
            << "1 2 3" << false << QString();
    }
    void recover()
    {
        QFETCH(QString, changes);
        QFETCH(int, failing);
        QFETCH(QString, error);
        QFETCH(bool, keepRefused);
        QFETCH(bool, show);
        QFETCH(bool, unreadable);
        QFETCH(bool, goneMeanwhile);
        TestBase base;
        QVERIFY(base.isValid());
        const QString seeded = themesIn(base.tr);
        ThemeRows rows(&base.tr);
        rows.unreadable = unreadable;
        RefusedRow refused;

        struct Change {
            quint64 id;
            bool deleting;
            QString sql;
        };
        QList<Change> posted;
        const QStringList words = changes.split(QLatin1Char(' '));
        for (int i = 0; i < words.size(); ++i) {
            const QString kind = words.at(i).section(QLatin1Char(':'), 0, 0);
            const int code = words.at(i).section(QLatin1Char(':'), 1).toInt();
            if (kind == QLatin1String("delete")) {
                rows.removeRow(quint64(code));
                posted << Change{quint64(code), true, QStringLiteral("delete from Tema where TemaCode = %1").arg(code)};
                continue;
            }
            if (kind == QLatin1String("insert")) {
                rows.insert(code);
                posted << Change{100 + quint64(code), false,
                                 QStringLiteral("insert into Tema values (%1, 1, '%2')").arg(code).arg(kNew)};
            } else {
                rows.edit(quint64(code), kTyped);
                posted << Change{
                    quint64(code), false,
                    QStringLiteral("update Tema set TemaName = '%1' where TemaCode = %2").arg(kTyped).arg(code)};
            }
            if (failing == kTyping && i == words.size() - 1) {
                posted.removeLast(); // still in editing
                break;
            }
            rows.postToCache();
        }
        if (failing != kTyping) {
            for (int i = 0; i < posted.size() && i != failing; ++i) {
                refused.statementRuns(rows.rows(), posted.at(i).id, posted.at(i).deleting, rows.currentRow());
                fb::Query q(&base.tr, posted.at(i).sql);
                q.execute();
            }
            if (failing >= 0) {
                refused.statementRuns(rows.rows(), posted.at(failing).id, posted.at(failing).deleting,
                                      rows.currentRow());
            } else {
                quint64 last = 0;
                for (const Change &c : std::as_const(posted))
                    if (!c.deleting && rows.rows().indexOf(c.id, rows.currentRow()) >= 0)
                        last = c.id;
                refused.commitRuns(rows.rows(), last, rows.currentRow());
            }
        }
        const bool applied = themesIn(base.tr) != seeded;
        if (goneMeanwhile) {
            auto other = base.connect();
            fb::Query q(&other->tr, QStringLiteral("delete from Tema where TemaCode = 3"));
            q.execute();
            other->tr.commit();
            rows.gone = true;
        }

        rows.recover(refused, &base.tr, *failure(error), keepRefused, show);
        QTEST(rows.inEditing(), "cameBack");
        QTEST(rows.codes(), "rows");
        QVERIFY(base.tr.isActive()); // rolled back with its context kept, or not touched
        QFETCH(bool, appliedKept);
        if (appliedKept)
            QVERIFY(applied);
        auto reader = base.connect();
        QCOMPARE(themesIn(base.tr) != themesIn(reader->tr), appliedKept);
        QFETCH(QString, shown);
        QCOMPARE(rows.shown, shown.isEmpty() ? QStringList() : QStringList{shown});
        QVERIFY(!refused.has());
        base.tr.rollback();
    }

    // Leaving a row in editing: a changed row is posted, an unchanged one cancelled; the caller
    // is stopped only when the post was refused and its row came back in editing, never for a
    // refusal before that post.
    void leaveEditing_data()
    {
        QTest::addColumn<QString>("row");         // "browse", "unchanged", "changed"
        QTest::addColumn<QString>("post");        // "saved", "saved, a new row follows", "refused", "refused, row gone"
        QTest::addColumn<bool>("cameBackBefore"); // an earlier refusal brought the row back
        QTest::addColumn<int>("posts");
        QTest::addColumn<int>("cancels");
        QTest::addColumn<bool>("stopped");
        QTest::addColumn<QString>("editingAfter");

        QTest::newRow("browsing: nothing") << "browse"
                                           << "saved" << false << 0 << 0 << false << QString();
        QTest::newRow("unchanged row: cancelled") << "unchanged"
                                                  << "saved" << false << 0 << 1 << false << QString();
        QTest::newRow("changed row saved") << "changed"
                                           << "saved" << false << 1 << 0 << false << QString();
        QTest::newRow("changed row refused, back in editing")
            << "changed"
            << "refused" << false << 1 << 0 << true << "edit 2: 3|Моя";
        QTest::newRow("changed row refused, the base no longer holds it")
            << "changed"
            << "refused, row gone" << false << 1 << 0 << false << QString();
        QTest::newRow("came back before, saved now") << "changed"
                                                     << "saved" << true << 1 << 0 << false << QString();
        QTest::newRow("came back before, saved now, a new row follows")
            << "changed"
            << "saved, a new row follows" << true << 1 << 0 << false << "insert 3: 8|Новая";
    }
    void leaveEditing()
    {
        QFETCH(QString, row);
        QFETCH(QString, post);
        QFETCH(bool, cameBackBefore);
        ThemeRows rows(nullptr);
        RefusedRow refused;
        rows.refused = &refused;
        if (row != QLatin1String("browse")) {
            rows.edit(3, kTyped);
            if (cameBackBefore) {
                // The row was refused once and is back in editing with its typing.
                rows.onPost = ThemeRows::OnPost::Refuse;
                QVERIFY_THROWS_EXCEPTION(Abort, rows.leave(refused));
                rows.posts = 0;
                rows.shown.clear();
                QCOMPARE(rows.inEditing(), QStringLiteral("edit 2: 3|Моя"));
            }
            if (row == QLatin1String("unchanged"))
                rows.setUnmodified();
        }
        rows.onPost = post == QLatin1String("saved")                      ? ThemeRows::OnPost::Save
                      : post == QLatin1String("saved, a new row follows") ? ThemeRows::OnPost::SaveThenInsert
                                                                          : ThemeRows::OnPost::Refuse;
        rows.gone = post == QLatin1String("refused, row gone");
        bool stopped = false;
        try {
            rows.leave(refused);
        } catch (const Abort &) {
            stopped = true;
        }
        QTEST(rows.posts, "posts");
        QTEST(rows.cancels, "cancels");
        QTEST(stopped, "stopped");
        QTEST(rows.inEditing(), "editingAfter");
    }
};

QTEST_GUILESS_MAIN(TestRefusedRow)
#include "tst_refusedrow.moc"
