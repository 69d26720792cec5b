// The dataset's parts that hold no connection: the rows with their ids, sort and locate, the
// row a failed save refuses, and the plan that binds a row statement's parameters.
#include "data/Dataset.h"
#include "data/RefusedRow.h"
#include "data/RowStore.h"
#include "data/StatementPlan.h"

#include <QTest>

namespace {

using Status = Dataset::UpdateStatus;

DatasetRow row(quint64 id, const QVariantList &values, Status status = Status::Unmodified)
{
    DatasetRow r;
    r.id = id;
    r.values = QVector<QVariant>(values.begin(), values.end());
    r.old = r.values;
    r.status = status;
    return r;
}

// Rows 1 (new), 2 (changed from code 20), 3 (as read).
RowStore threeRows()
{
    RowStore rows;
    rows.append(row(rows.newId(), {10, QStringLiteral("б")}, Status::Inserted));
    DatasetRow changed = row(rows.newId(), {21, QStringLiteral("а")}, Status::Modified);
    changed.old[0] = 20;
    rows.append(std::move(changed));
    rows.append(row(rows.newId(), {30, QVariant()}));
    return rows;
}

QList<int> codes(const RowStore &rows)
{
    QList<int> out;
    for (int i = 0; i < rows.size(); ++i)
        out << rows[i].values.at(0).toInt();
    return out;
}

// A plan's parameters as "C:1" (field 1's current value), "O:0" (field 0 as read), "X:Name"
// (a name of no field, as written), and its sent fields as "0 1".
QString paramsOf(const StatementPlan &plan)
{
    QStringList out;
    for (const StatementPlan::Param &p : plan.params) {
        switch (p.kind) {
        case StatementPlan::Param::Current: out << QStringLiteral("C:%1").arg(p.field); break;
        case StatementPlan::Param::Old: out << QStringLiteral("O:%1").arg(p.field); break;
        case StatementPlan::Param::Other: out << QStringLiteral("X:") + p.name; break;
        }
    }
    return out.join(QLatin1Char(' '));
}

QString sentOf(const StatementPlan &plan)
{
    QStringList out;
    for (int f : plan.sent)
        out << QString::number(f);
    return out.join(QLatin1Char(' '));
}

// An open in-memory dataset over fields CODE, NAME, LEVEL.
void openThreeFields(Dataset &ds)
{
    ds.setFields({{QStringLiteral("CODE"), QMetaType::Int},
                  {QStringLiteral("NAME"), QMetaType::QString},
                  {QStringLiteral("LEVEL"), QMetaType::Int}});
    ds.open();
}

} // namespace

class RowPartsTest : public QObject {
    Q_OBJECT
private slots:
    void refusedKeep_data()
    {
        QTest::addColumn<quint64>("id");
        QTest::addColumn<int>("hint");
        QTest::addColumn<bool>("has");
        QTest::addColumn<bool>("inserted");
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("code");
        QTest::newRow("new row") << quint64(1) << 0 << true << true << 0 << 10;
        QTest::newRow("changed row, its values as posted") << quint64(2) << 1 << true << false << 1 << 21;
        QTest::newRow("wrong hint still finds it") << quint64(3) << 0 << true << false << 2 << 30;
        QTest::newRow("row no longer held") << quint64(9) << 0 << false << false << 0 << 0;
        QTest::newRow("no row") << quint64(0) << 0 << false << false << 0 << 0;
    }
    void refusedKeep()
    {
        QFETCH(quint64, id);
        QFETCH(int, hint);
        QFETCH(bool, has);
        QFETCH(bool, inserted);
        QFETCH(int, index);
        QFETCH(int, code);
        const RowStore rows = threeRows();
        RefusedRow refused;
        refused.keep(RefusedRow::Kept{7, false, {}, 5}); // an earlier refusal is replaced
        refused.keep(rows, id, hint);
        QCOMPARE(refused.has(), has);
        const std::optional<RefusedRow::Kept> kept = refused.take();
        QCOMPARE(kept.has_value(), has);
        QVERIFY(!refused.has());
        QVERIFY(!refused.take());
        if (!has)
            return;
        QCOMPARE(kept->id, id);
        QCOMPARE(kept->inserted, inserted);
        QCOMPARE(kept->index, index);
        QCOMPARE(kept->values.at(0).toInt(), code);
    }

    void rowStoreIndexOf()
    {
        const RowStore rows = threeRows();
        QCOMPARE(rows.indexOf(2, 1), 1);
        QCOMPARE(rows.indexOf(2, 0), 1);
        QCOMPARE(rows.indexOf(2, 99), 1);
        QCOMPARE(rows.indexOf(4, 0), -1);
        QCOMPARE(rows.indexOf(0, 0), -1);
        QCOMPARE(rows.idAt(-1), quint64(0));
        QCOMPARE(rows.idAt(3), quint64(0));
    }

    void rowStoreTakeInsert()
    {
        RowStore rows = threeRows();
        DatasetRow taken = rows.take(0);
        QCOMPARE(codes(rows), QList<int>({21, 30}));
        rows.insert(2, std::move(taken));
        QCOMPARE(codes(rows), QList<int>({21, 30, 10}));
        QCOMPARE(rows.indexOf(1, 0), 2);
    }

    // A refresh gives the rows read again their old ids by key: a changed row by the key it was
    // read with, a new row never.
    void rowStoreKeepsIds()
    {
        RowStore rows = threeRows();
        const QVector<int> key{0};
        rows.keepIds(key);
        QVERIFY(rows.keepsIds());
        QCOMPARE(rows.idFor({20, QString()}, key), quint64(2));
        QCOMPARE(rows.idFor({30, QString()}, key), quint64(3));
        QCOMPARE(rows.idFor({30, QString()}, key), quint64(4)); // each kept id is handed out once
        QCOMPARE(rows.idFor({10, QString()}, key), quint64(5));
        QCOMPARE(rows.idFor({21, QString()}, key), quint64(6));
        rows.forgetIds();
        QVERIFY(!rows.keepsIds());
    }

    void rowStoreSort_data()
    {
        QTest::addColumn<int>("field");
        QTest::addColumn<bool>("descending");
        QTest::addColumn<QList<int>>("expected");
        QTest::newRow("numbers") << 0 << false << QList<int>({10, 21, 30});
        QTest::newRow("numbers descending") << 0 << true << QList<int>({30, 21, 10});
        QTest::newRow("texts, nulls first") << 1 << false << QList<int>({30, 21, 10});
    }
    void rowStoreSort()
    {
        QFETCH(int, field);
        QFETCH(bool, descending);
        QFETCH(QList<int>, expected);
        RowStore rows = threeRows();
        rows.sort({{field, descending}});
        QCOMPARE(codes(rows), expected);
    }

    void rowStoreMatches_data()
    {
        QTest::addColumn<QVariantList>("values");
        QTest::addColumn<QVariantList>("wanted");
        QTest::addColumn<int>("options");
        QTest::addColumn<bool>("matches");
        const QString name = QStringLiteral("Охрана труда");
        QTest::newRow("same") << QVariantList{1, name} << QVariantList{1, name} << 0 << true;
        QTest::newRow("number as text") << QVariantList{1, name} << QVariantList{QStringLiteral("1"), name} << 0
                                        << true;
        QTest::newRow("other case") << QVariantList{1, name} << QVariantList{1, name.toUpper()} << 0 << false;
        QTest::newRow("other case, insensitive")
            << QVariantList{1, name} << QVariantList{1, name.toUpper()} << int(Dataset::CaseInsensitive) << true;
        QTest::newRow("start only") << QVariantList{1, name} << QVariantList{1, QStringLiteral("Охрана")} << 0 << false;
        QTest::newRow("start, partial key")
            << QVariantList{1, name} << QVariantList{1, QStringLiteral("Охрана")} << int(Dataset::PartialKey) << true;
        QTest::newRow("null wanted, null held")
            << QVariantList{1, QVariant()} << QVariantList{1, QVariant()} << 0 << true;
        QTest::newRow("null wanted, value held") << QVariantList{1, name} << QVariantList{1, QVariant()} << 0 << false;
        QTest::newRow("value wanted, null held")
            << QVariantList{QVariant(), name} << QVariantList{1, name} << 0 << false;
    }
    void rowStoreMatches()
    {
        QFETCH(QVariantList, values);
        QFETCH(QVariantList, wanted);
        QFETCH(int, options);
        QFETCH(bool, matches);
        const QVector<QVariant> held(values.begin(), values.end());
        QCOMPARE(RowStore::matches(held, {0, 1}, wanted, Dataset::LocateOptions(options)), matches);
    }

    void statementPlan_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("params");
        QTest::addColumn<QString>("sent");
        QTest::addColumn<QString>("target");
        QTest::addColumn<bool>("affectsRows");
        QTest::newRow("modify: current values, the key as read")
            << "update Tema set TemaName = :NAME where TemaCode = :OLD_CODE and TemaLevel = :OLD_LEVEL"
            << "C:1 O:0 O:2"
            << "1"
            << "TEMA" << true;
        QTest::newRow("names without case, each once, in first-use order")
            << "insert into Tema (TemaName, TemaCode, TemaLevel) values (:Name, :code, :NAME + :Level)"
            << "C:1 C:0 C:2"
            << "1 0 2"
            << "TEMA" << false;
        QTest::newRow("a field as read and as changed") << "update Tema set TemaCode = :CODE where TemaCode = :OLD_CODE"
                                                        << "C:0 O:0"
                                                        << "0"
                                                        << "TEMA" << true;
        QTest::newRow("a name of no field, as written")
            << "delete from QuestProg where ProgCode = :OLD_CODE and ProgLevel = :ProgLevel"
            << "O:0 X:ProgLevel"
            << ""
            << "" << true;
        QTest::newRow("OLD_ of no field is a name of its own") << "delete from Tema where TemaCode = :OLD_Other"
                                                               << "X:OLD_Other"
                                                               << ""
                                                               << "" << true;
        QTest::newRow("no parameter in a literal or a comment")
            << "update Tema set TemaName = ':NAME' where TemaCode = :OLD_CODE -- :LEVEL"
            << "O:0"
            << ""
            << "TEMA" << true;
        QTest::newRow("a refresh") << "select TemaName from Tema where TemaCode = :CODE"
                                   << "C:0"
                                   << "0"
                                   << "" << false;
    }
    void statementPlan()
    {
        QFETCH(QString, sql);
        Dataset ds;
        openThreeFields(ds);
        StatementPlan plan;
        plan.update(sql, ds);
        QTEST(paramsOf(plan), "params");
        QTEST(sentOf(plan), "sent");
        QTEST(plan.target, "target");
        QTEST(plan.affectsRows, "affectsRows");
    }
    // A plan made before the dataset's fields were made anew follows them.
    void statementPlanFollowsFields()
    {
        Dataset ds;
        openThreeFields(ds);
        StatementPlan plan;
        const QString sql = QStringLiteral("update Tema set TemaName = :NAME where TemaCode = :OLD_CODE");
        plan.update(sql, ds);
        QCOMPARE(paramsOf(plan), QStringLiteral("C:1 O:0"));
        ds.close();
        ds.setFields({{QStringLiteral("NAME"), QMetaType::QString}, {QStringLiteral("CODE"), QMetaType::Int}});
        ds.open();
        plan.update(sql, ds);
        QCOMPARE(paramsOf(plan), QStringLiteral("C:0 O:1"));
    }
};

QTEST_GUILESS_MAIN(RowPartsTest)
#include "tst_rowparts.moc"
