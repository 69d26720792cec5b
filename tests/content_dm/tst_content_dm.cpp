// The shared datasets of the content data module and their editing protocol, on a real
// test-task base: new rows, posts and cancels, delete confirmations, failures the base reports.
#include "DialogDriver.h"
#include "Rows.h"
#include "TempBase.h"

#include "app/Application.h"
#include "common/account/DbAccount.h"
#include "content/dmMain.h"
#include "fb/Errors.h"
#include "fb/Query.h"
#include "fb/ScriptRunner.h"

#include <QElapsedTimer>
#include <QTest>

using testsupport::datasetRows;
using testsupport::DialogDriver;
using testsupport::scalar;
using testsupport::TempBase;

namespace {

// initTestCase hands this text to app::setTitle once. The boxes checked below are expected under
// "Внимание!" or "Ошибка", so no expectation in the tests depends on it.
const char *const kTitle = "ВЕЛТ - Модуль управления контентом";

// Themes in list order (TemaLevel, TemaCode): 5/1 (one question), 1/2 (two questions), 5/2 and 7/2
// (none). Documents 1/2 (three questions), 2/2, 3/2. Programs 1/2, 2/2, 3/2 by ProgNum. The
// generators of themes, documents and programs stand at 100, 200 and 300.
const char *const kSeed = R"(
insert into Tema (TemaCode, TemaLevel, TemaName) values (5, 1, 'Старая тема');
insert into Tema (TemaCode, TemaLevel, TemaName) values (1, 2, 'Тема с вопросами');
insert into Tema (TemaCode, TemaLevel, TemaName) values (5, 2, 'Пустая тема');
insert into Tema (TemaCode, TemaLevel, TemaName) values (7, 2, 'Последняя тема');
insert into Doc (DocCode, DocLevel, DocName, DocFile) values (1, 2, 'Документ с вопросами', 'doc1.htm');
insert into Doc (DocCode, DocLevel, DocName, DocFile) values (2, 2, 'Документ без вопросов', '');
insert into Doc (DocCode, DocLevel, DocName, DocFile) values (3, 2, 'Третий документ', 'doc3.htm');
insert into TemaDoc (TemaCode, TemaLevel, DocCode, DocLevel) values (1, 2, 1, 2);
insert into TemaDoc (TemaCode, TemaLevel, DocCode, DocLevel) values (5, 1, 1, 2);
insert into TemaDoc (TemaCode, TemaLevel, DocCode, DocLevel) values (7, 2, 2, 2);
insert into TemaDoc (TemaCode, TemaLevel, DocCode, DocLevel) values (7, 2, 3, 2);
insert into Quest (SysQuestCode, SysQuestLevel, TemaCode, TemaLevel, DocCode, DocLevel, RazdCode, GlavaCode,
                   ParaCode, QuestCode, QuestType, QuestText)
  values (10, 2, 1, 2, 1, 2, 1, 1, 1, 1, 1, 'Вопрос один');
insert into Quest (SysQuestCode, SysQuestLevel, TemaCode, TemaLevel, DocCode, DocLevel, RazdCode, GlavaCode,
                   ParaCode, QuestCode, QuestType, QuestText)
  values (11, 2, 1, 2, 1, 2, 1, 1, 1, 2, 1, 'Вопрос два');
insert into Quest (SysQuestCode, SysQuestLevel, TemaCode, TemaLevel, DocCode, DocLevel, RazdCode, GlavaCode,
                   ParaCode, QuestCode, QuestType, QuestText)
  values (12, 2, 5, 1, 1, 2, 1, 1, 1, 1, 1, 'Вопрос старой темы');
insert into Answer (SysQuestCode, SysQuestLevel, AnsCode, AnsText, Correct) values (10, 2, 1, 'Да', 1);
insert into Answer (SysQuestCode, SysQuestLevel, AnsCode, AnsText, Correct) values (10, 2, 2, 'Нет', 0);
insert into Answer (SysQuestCode, SysQuestLevel, AnsCode, AnsText, Correct) values (11, 2, 1, 'Да', 1);
insert into Answer (SysQuestCode, SysQuestLevel, AnsCode, AnsText, Correct) values (12, 2, 1, 'Да', 1);
insert into Programm (ProgCode, ProgLevel, ProgNum, ProgName) values (1, 2, 1, 'Первая программа');
insert into Programm (ProgCode, ProgLevel, ProgNum, ProgName) values (2, 2, 2, 'Вторая программа');
insert into Programm (ProgCode, ProgLevel, ProgNum, ProgName) values (3, 2, 3, 'Третья программа');
insert into QuestProg (ProgCode, ProgLevel, SysQuestCode, SysQuestLevel) values (1, 2, 10, 2);
insert into QuestProg (ProgCode, ProgLevel, SysQuestCode, SysQuestLevel) values (1, 2, 12, 2);
insert into Task (TaskCode, TaskName, ProgCode, ProgLevel) values (1, 'Шаблон первой', 1, 2);
insert into Task (TaskCode, TaskName, ProgCode, ProgLevel) values (2, 'Шаблон второй', 2, 2);
insert into TaskList (TaskCode, TemaCode, TemaLevel, DocCode, DocLevel, QuestCnt, Grp) values (1, 1, 2, 1, 2, 1, 0);
insert into TaskList (TaskCode, TemaCode, TemaLevel, DocCode, DocLevel, QuestCnt, Grp) values (1, 5, 1, 1, 2, 1, 0);
insert into TaskList (TaskCode, TemaCode, TemaLevel, DocCode, DocLevel, QuestCnt, Grp) values (2, 1, 2, 1, 2, 1, 0);
alter sequence GN_TEMACODE restart with 100;
alter sequence GN_DOCCODE restart with 200;
alter sequence GN_PROGCODE restart with 300;
commit;
)";

// In these row queries the first two columns are the key, code then level, because the tests take
// fieldsOf(...).at(0) and .at(1) for locating and comparing. The sort order has to match the order
// of the dataset itself: deletes() and refusedByBase() compare the two lists without sorting.
const char *const kThemeRows = "select TemaCode, TemaLevel, TemaName from Tema order by TemaLevel, TemaCode";
const char *const kDocRows = "select DocCode, DocLevel, DocName, DocFile from Doc order by DocLevel, DocCode";
const char *const kProgRows = "select ProgCode, ProgLevel, ProgNum, ProgName from Programm order by ProgNum, ProgCode";
// Sorted by all four columns, so the expected link lists in questProgLinks_data are written in
// ascending order and can be compared directly.
const char *const kQuestProgRows =
    "select ProgCode, ProgLevel, SysQuestCode, SysQuestLevel from QuestProg order by 1, 2, 3, 4";

// The literals hold Cyrillic text in UTF-8, so they are decoded explicitly here. It also turns a
// const char * into the QString that the test data columns are declared with.
QString S(const char *text)
{
    return QString::fromUtf8(text);
}

// Works only for a plain column list written exactly as "select A, B from ...", in lower case and
// with single spaces. The 7 skips "select "; for "select A, B from T" the word from is found at
// 11, so 11 - 7 = 4 characters remain, "A, B". An expression containing a comma would be split
// into two fields.
QStringList fieldsOf(const QString &sql)
{
    // "select A, B, C from ..." -> {A, B, C}
    const QString list = sql.mid(7, sql.indexOf(QLatin1String(" from ")) - 7);
    QStringList out;
    for (const QString &f : list.split(QLatin1Char(',')))
        out << f.trimmed();
    return out;
}

// Gives the icon a readable name for the joined strings of shown(), which are compared with the
// expected texts in deletes_data. An icon outside the four listed comes out as NoIcon.
QString iconName(QMessageBox::Icon icon)
{
    switch (icon) {
    case QMessageBox::Information: return QStringLiteral("Information");
    case QMessageBox::Question: return QStringLiteral("Question");
    case QMessageBox::Warning: return QStringLiteral("Warning");
    case QMessageBox::Critical: return QStringLiteral("Critical");
    default: return QStringLiteral("NoIcon");
    }
}

// "caption|icon|buttons|text" of every box the driver answered.
QStringList shown(const DialogDriver &driver)
{
    QStringList out;
    for (const auto &d : driver.seen())
        out << d.caption + QLatin1Char('|') + iconName(d.icon) + QLatin1Char('|') + d.buttons.join(QLatin1Char(','))
                   + QLatin1Char('|') + d.text;
    return out;
}

// Turns the answer words of deletes_data into buttons. Any word other than Yes or No means Ok, so
// a misspelt answer does not fail here but presses Ok.
QMessageBox::StandardButton buttonOf(const QString &name)
{
    if (name == QLatin1String("Yes"))
        return QMessageBox::Yes;
    if (name == QLatin1String("No"))
        return QMessageBox::No;
    return QMessageBox::Ok;
}

// Does not commit; the caller decides how the transaction ends. editingProtocol and lockConflict
// rely on the change staying pending, while changedMeanwhile commits it on the next line.
void exec(fb::Transaction *tr, const QString &sql)
{
    fb::Query q(tr, sql);
    q.execute();
}

// Joins code and level in the form of the currentAfter column, such as "5|2". Both parts are
// needed, since themes 5/1 and 5/2 share a code.
QString currentKey(Dataset &ds, const QString &code, const QString &level)
{
    return ds.value(code).toString() + QLatin1Char('|') + ds.value(level).toString();
}

// A seeded test-task base at level 2, and the data module connected to it as the connection
// routine leaves it (CurLevel read from the base).
class Fixture {
public:
    // Fills the global dm and moduleState, so only one Fixture may live at a time. The extra
    // script runs after the seed in one go, which lets it refer to seeded tables and rows, such as
    // a foreign key to theme 7/2.
    explicit Fixture(const QString &extraScript = QString()) : base(DbKind::BTZ, 2)
    {
        {
            // The inner scope drops the seeding connection before the data module connects, so it
            // holds no transaction open during the test.
            auto c = base.connect();
            fb::ScriptRunner(&c->db, &c->tr).run(S(kSeed) + extraScript);
            // The seed ends with its own commit, but statements after it may leave a transaction
            // open. Without this commit their work would not be visible to the module's connection
            // or to rows().
            if (c->tr.isActive())
                c->tr.commit();
        }
        dm = new Tdm;
        const DbAccount account = DbAccount::load();
        dm->DB_BTZ->setConnectionString(base.path());
        dm->DB_BTZ->setUser(account.userName());
        dm->DB_BTZ->setPassword(account.password());
        dm->DB_BTZ->connect();
        // Has to equal the level the base is created with in the initializer above. The editing
        // tests expect new rows to carry level 2, and init() sets the value back to 0 before the
        // next test row.
        moduleState.CurLevel = 2;
    }
    // The destructor body runs before the members are destroyed, so the module and its connection
    // are gone by the time base is. Deleting it here also keeps a test that returns early on a
    // failed check from leaving a module behind for the next row.
    ~Fixture() { delete dm.data(); }

    // Finds the dataset by its QObject name, so the names in the test data have to match the
    // object names set in the module. The result is null when none matches; editingProtocol checks
    // for that before it goes on.
    Dataset *dataset(const QString &name) const { return dm->findChild<Dataset *>(name); }

    // Rows as another connection sees them (committed work only).
    QStringList rows(const QString &sql) const
    {
        // A new connection on each call starts its reading after everything committed so far, so
        // no older snapshot can hide the change under test.
        auto c = base.connect();
        fb::Query q(&c->tr, sql);
        q.execute();
        return testsupport::queryRows(q);
    }

    // Public because lockConflict and changedMeanwhile open a second connection on it to play the
    // other user.
    TempBase base;
};

} // namespace

// Qt Test runs these slots itself: initTestCase once, init before each data row, and a slot ending
// in _data fills the table from which its namesake fetches one row per run. The column names in
// addColumn and QFETCH have to agree. Each test builds its own Fixture, so no row sees the data
// changes of another.
class TestContentDm : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void editingProtocol_data();
    void editingProtocol();
    void deletes_data();
    void deletes();
    void themeScroll_data();
    void themeScroll();
    void docScrollSetsCurDocCode();
    void refusedByBase_data();
    void refusedByBase();
    void lockConflict_data();
    void lockConflict();
    void changedMeanwhile();
    void themeTextRefused_data();
    void themeTextRefused();
    void questProgLinks_data();
    void questProgLinks();
    void templateCleanUp_data();
    void templateCleanUp();
};

void TestContentDm::initTestCase()
{
    app::setTitle(S(kTitle));
}

void TestContentDm::init()
{
    // Clears the global level left by the previous row; the Fixture constructor then sets the one
    // the test works with.
    moduleState.CurLevel = 0;
}

// A new theme, document or program takes the next generator value when it is created and the
// base's level after the insert; a cancelled new row leaves its value used. A post is applied and
// committed at once, with the pending work of the transaction, while the other datasets on it stay
// open where they stood; a cancel rolls that work back.
void TestContentDm::editingProtocol_data()
{
    QTest::addColumn<QString>("dataset");
    QTest::addColumn<QString>("rowsSql");
    QTest::addColumn<QString>("nameField");
    QTest::addColumn<int>("generatorBefore");
    QTest::addColumn<QString>("action");
    QTest::addColumn<QStringList>("rowsAfter"); // rows that the base gains ("" for none)

    // One line per dataset for the rows built below. newRow writes the expected row as the row
    // query returns it, with an empty place for a null field, so its shape follows the column
    // order of kThemeRows, kDocRows or kProgRows.
    struct Kind {
        const char *ds, *rows, *name, *label;
        int gen;
        QString newRow(int code, const QString &rowName) const
        {
            // Wrapped in QByteArray to compare the characters; == on two const char * would
            // compare addresses. The trailing bar is the empty DocFile: code 201 with no name
            // gives "201|2||".
            if (QByteArray(ds) == "dstDoc")
                return QStringLiteral("%1|2|%2|").arg(code).arg(rowName);
            // ProgNum stands between level and name and is still null in a new program, hence the
            // two bars together: "302|2||Новая".
            if (QByteArray(ds) == "dstProg")
                return QStringLiteral("%1|2||%2").arg(code).arg(rowName);
            return QStringLiteral("%1|2|%2").arg(code).arg(rowName);
        }
    };
    // The last numbers repeat the restart values of the three sequences in kSeed and have to
    // change together with them. The first new theme is expected to get 100 + 1 = 101.
    const Kind kinds[] = {{"dstTema", kThemeRows, "TemaName", "theme", 100},
                          {"dstDoc", kDocRows, "DocName", "document", 200},
                          {"dstProg", kProgRows, "ProgName", "program", 300}};
    // Three rows for each of the three datasets. In the cancel case the abandoned theme has used
    // 101, so the posted one is expected as "102|2|Новая"; the edit that is cancelled adds
    // nothing.
    for (const Kind &k : kinds) {
        // Posted without touching any other field: the level is there all the same.
        QTest::addRow("%s: new row posted untouched", k.label)
            << k.ds << S(k.rows) << k.name << k.gen << "post" << QStringList{k.newRow(k.gen + 1, QString())};
        QTest::addRow("%s: cancelled new row, then one posted", k.label)
            << k.ds << S(k.rows) << k.name << k.gen << "cancel,post"
            << QStringList{k.newRow(k.gen + 2, QStringLiteral("Новая"))};
        QTest::addRow("%s: edit cancelled", k.label)
            << k.ds << S(k.rows) << k.name << k.gen << "edit,cancel" << QStringList();
    }
}

void TestContentDm::editingProtocol()
{
    QFETCH(QString, dataset);
    QFETCH(QString, rowsSql);
    QFETCH(QString, nameField);
    QFETCH(int, generatorBefore);
    QFETCH(QString, action);
    QFETCH(QStringList, rowsAfter);
    Fixture f;
    DialogDriver driver;
    Dataset *ds = f.dataset(dataset);
    QVERIFY(ds);
    const QString codeField = fieldsOf(rowsSql).at(0);
    const QString levelField = fieldsOf(rowsSql).at(1);
    const QStringList before = f.rows(rowsSql);

    QList<Dataset *> others;
    // All three datasets are opened on the module, and those not under test are moved to their
    // last row. Away from the start, a position lost through a commit or rollback can be noticed
    // by the bookmark comparison at the end.
    for (Dataset *o : {dm->dstTema, dm->dstDoc, dm->dstProg}) {
        o->open();
        if (o != ds) {
            o->last();
            others << o;
        }
    }
    QList<Dataset::Bookmark> otherRows;
    for (Dataset *o : others)
        otherRows << o->bookmark();
    // Work of somebody else on the same transaction, not yet committed.
    exec(dm->IBTransaction1, QStringLiteral("insert into TestOpt (TestCode, TestName) values (1, 'Ожидает')"));

    // Edits the first row and cancels, so the old name must come back in the dataset. This cancel
    // also rolls back the pending insert into TestOpt, which is checked further down.
    if (action == QLatin1String("edit,cancel")) {
        ds->first();
        const QString name = ds->value(nameField).toString();
        ds->edit();
        ds->setValue(nameField, QStringLiteral("Правка"));
        ds->cancel();
        QCOMPARE(ds->value(nameField).toString(), name);
    } else {
        // action is read as a script: a leading "cancel" adds one abandoned row before the posting
        // part that both insert cases share. Its code is checked first, to prove that the number
        // was taken when the row was created and not on posting.
        if (action.startsWith(QLatin1String("cancel"))) {
            ds->append();
            QCOMPARE(ds->value(codeField).toInt(), generatorBefore + 1);
            ds->cancel();
            QCOMPARE(ds->state(), Dataset::State::Browse);
        }
        ds->append();
        // With sequence value 100 the posted theme gets 101, or 102 when the cancelled row has
        // already taken 101.
        const int expected = generatorBefore + (action.startsWith(QLatin1String("cancel")) ? 2 : 1);
        QCOMPARE(ds->value(codeField).toInt(), expected);
        QCOMPARE(ds->value(levelField).toInt(), 2);
        // Only the cancel case types a name. In the plain post case the row goes to the base with
        // just the values the module gave it.
        if (action.startsWith(QLatin1String("cancel")))
            ds->setValue(nameField, QStringLiteral("Новая"));
        ds->post();
        QCOMPARE(ds->state(), Dataset::State::Browse);
        // Nothing may be left in the update cache after post, because the dataset is expected to
        // apply and commit within that call. The code is compared again next, since the row has
        // been read anew from the base.
        QVERIFY(!ds->updatesPending());
        QCOMPARE(ds->value(codeField).toInt(), expected);
        QCOMPARE(ds->value(QStringLiteral("qCnt")), QVariant(0)); // re-read with its count
    }

    // The successful paths show no box. A failure reported by the module would open one and be
    // counted here.
    QCOMPARE(driver.count(), 0);
    // A new program has no number yet and the base sorts it first: compare as sets.
    auto sorted = [](QStringList l) {
        l.sort();
        return l;
    };
    // The base is read through another connection and the dataset on the next line through its own
    // rows, so a change that reached only one of the two is caught.
    QCOMPARE(sorted(f.rows(rowsSql)), sorted(before + rowsAfter));
    QCOMPARE(sorted(datasetRows(*ds, fieldsOf(rowsSql))), sorted(before + rowsAfter));
    // The pending work went with the commit, or with the first rollback.
    const bool posted = action == QLatin1String("post");
    QCOMPARE(f.rows(QStringLiteral("select TestName from TestOpt")),
             posted ? QStringList{QStringLiteral("Ожидает")} : QStringList());
    // The check above cannot tell a row rolled back from one still uncommitted, as both are
    // invisible to another connection. Counting on the module's own transaction can: 0 means that
    // the row is really gone.
    QCOMPARE(scalar(dm->IBTransaction1, QStringLiteral("select count(*) from TestOpt")).toInt(), posted ? 1 : 0);
    // The transaction ended for good with the save or cancel (it holds nothing back in the base);
    // the datasets on it keep their rows and positions.
    QVERIFY(!dm->IBTransaction1->isActive());
    // others and otherRows were filled in the same order, so one index serves both.
    for (int i = 0; i < others.size(); ++i) {
        QVERIFY(others.at(i)->isActive());
        QCOMPARE(others.at(i)->bookmark(), otherRows.at(i));
    }
}

// Deletes: the confirmations with their texts, then the row goes from the base or comes back;
// either way the cursor stands on the row that followed it.
void TestContentDm::deletes_data()
{
    QTest::addColumn<QString>("dataset");
    QTest::addColumn<QString>("rowsSql");
    QTest::addColumn<QVariantList>("key");
    QTest::addColumn<QStringList>("answers");
    QTest::addColumn<QStringList>("dialogs");
    QTest::addColumn<QStringList>("removed"); // rows that leave the base
    // Code and level of the row the cursor must stand on. It is the following row even when the
    // delete was declined, and the preceding one when the last row is deleted.
    QTest::addColumn<QString>("currentAfter");
    // Number of questions, then number of answers. The seed holds 3 and 4, so "3|4" means that
    // none was touched; all three questions belong to document 1/2, so deleting it leaves "0|0".
    QTest::addColumn<QString>("questionsAnswersAfter");

    const QString themes = S(kThemeRows), docs = S(kDocRows), progs = S(kProgRows);
    const QString refusal =
        QStringLiteral("Внимание!|Information|Ok|Нельзя удалить тему, так как она содержит несколько вопросов");
    const QString askEmptyTheme = QStringLiteral("Внимание!|Question|Yes,No|Удалить \"Пустая тема\"?");
    const QString warnDoc = QStringLiteral("Внимание!|Critical|Yes,No|Документ содержит тестовые задания.\n"
                                           "Все тестовые задания будут удалены.\nВсе равно удалить?");
    const QString askDoc1 = QStringLiteral("Внимание!|Question|Yes,No|Удалить\n\"Документ с вопросами\"?");
    const QString askDoc2 = QStringLiteral("Внимание!|Question|Yes,No|Удалить\n\"Документ без вопросов\"?");
    const QString askProg2 = QStringLiteral("Внимание!|Question|Yes,No|Удалить\n\"Вторая программа\"?");
    const QString askProg3 = QStringLiteral("Внимание!|Question|Yes,No|Удалить\n\"Третья программа\"?");

    // Theme 1/2 has questions 10 and 11, so a single Ok box appears and nothing is removed. The
    // cursor still moves on to 5/2.
    QTest::newRow("theme with questions: refused") << "dstTema" << themes << QVariantList{1, 2} << QStringList{"Ok"}
                                                   << QStringList{refusal} << QStringList() << "5|2"
                                                   << "3|4";
    // 5/1 of the same code has a question; 5/2 has none and may go.
    QTest::newRow("theme without questions, No") << "dstTema" << themes << QVariantList{5, 2} << QStringList{"No"}
                                                 << QStringList{askEmptyTheme} << QStringList() << "7|2"
                                                 << "3|4";
    QTest::newRow("theme without questions, Yes")
        << "dstTema" << themes << QVariantList{5, 2} << QStringList{"Yes"} << QStringList{askEmptyTheme}
        << QStringList{"5|2|Пустая тема"} << "7|2"
        << "3|4";
    // One answer and one expected box: declining the warning about questions must end the delete
    // before the ordinary confirmation is asked.
    QTest::newRow("document with questions, No")
        << "dstDoc" << docs << QVariantList{1, 2} << QStringList{"No"} << QStringList{warnDoc} << QStringList() << "2|2"
        << "3|4";
    QTest::newRow("document with questions, Yes then No")
        << "dstDoc" << docs << QVariantList{1, 2} << QStringList{"Yes", "No"} << QStringList{warnDoc, askDoc1}
        << QStringList() << "2|2"
        << "3|4";
    QTest::newRow("document with questions, Yes and Yes")
        << "dstDoc" << docs << QVariantList{1, 2} << QStringList{"Yes", "Yes"} << QStringList{warnDoc, askDoc1}
        << QStringList{"1|2|Документ с вопросами|doc1.htm"} << "2|2"
        << "0|0";
    // Document 2/2 is linked to theme 7/2 in TemaDoc but has no question. The warning is therefore
    // skipped, and the link does not stop the delete.
    QTest::newRow("document without questions, Yes")
        << "dstDoc" << docs << QVariantList{2, 2} << QStringList{"Yes"} << QStringList{askDoc2}
        << QStringList{"2|2|Документ без вопросов|"} << "3|2"
        << "3|4";
    QTest::newRow("program, No") << "dstProg" << progs << QVariantList{2, 2} << QStringList{"No"}
                                 << QStringList{askProg2} << QStringList() << "3|2"
                                 << "3|4";
    // Program 2/2 is used by the second template of the seed, yet one confirmation is enough and
    // the row goes.
    QTest::newRow("program, Yes") << "dstProg" << progs << QVariantList{2, 2} << QStringList{"Yes"}
                                  << QStringList{askProg2} << QStringList{"2|2|2|Вторая программа"} << "3|2"
                                  << "3|4";
    QTest::newRow("last program, Yes") << "dstProg" << progs << QVariantList{3, 2} << QStringList{"Yes"}
                                       << QStringList{askProg3} << QStringList{"3|2|3|Третья программа"} << "2|2"
                                       << "3|4";
}

void TestContentDm::deletes()
{
    QFETCH(QString, dataset);
    QFETCH(QString, rowsSql);
    QFETCH(QVariantList, key);
    QFETCH(QStringList, answers);
    QFETCH(QStringList, dialogs);
    QFETCH(QStringList, removed);
    QFETCH(QString, currentAfter);
    QFETCH(QString, questionsAnswersAfter);
    Fixture f;
    Dataset *ds = f.dataset(dataset);
    const QStringList fields = fieldsOf(rowsSql);
    QStringList expected = f.rows(rowsSql);
    // The expected list is the real content minus the rows named in the data. removeOne fails when
    // a named row is not there, so a mistyped row cannot pass unnoticed.
    for (const QString &r : removed)
        QVERIFY(expected.removeOne(r));

    ds->open();
    QVERIFY(ds->locate(fields.at(0) + QLatin1Char(';') + fields.at(1), key));
    // The answers have to be queued before remove(), because the boxes open while that call is
    // running and it cannot return until they are answered.
    DialogDriver driver;
    for (const QString &a : answers)
        driver.pressNext(buttonOf(a));
    ds->remove();

    QCOMPARE(shown(driver), dialogs);
    // A zero here proves that all queued answers were used; an answer left over would mean that an
    // expected box did not appear.
    QCOMPARE(driver.pending(), 0);
    QCOMPARE(f.rows(rowsSql), expected);
    QCOMPARE(datasetRows(*ds, fields), expected);
    QCOMPARE(currentKey(*ds, fields.at(0), fields.at(1)), currentAfter);
    // The module's saved position must be back to empty after the delete, whether the row went or
    // stayed.
    QCOMPARE(dm->SavedBookmark, Dataset::Bookmark(0));
    // rdb$database is the Firebird system table with exactly one row, which makes the two counts
    // come back as one line, such as "3|4".
    QCOMPARE(
        f.rows(QStringLiteral("select (select count(*) from Quest), (select count(*) from Answer) from rdb$database")),
        QStringList{questionsAnswersAfter});
    QVERIFY(!ds->updatesPending());
}

// Moving through the theme list sets CurTemaCode, never CurTemaLevel, and the theme-document
// links follow the current theme.
void TestContentDm::themeScroll_data()
{
    QTest::addColumn<int>("recNo");
    QTest::addColumn<int>("temaCode");
    QTest::addColumn<QStringList>("links");
    // Themes 5/1 and 5/2 differ only in level: the first has one link, the second none. A link
    // query matching the code alone would give 5/2 the document of 5/1 and fail the third row.
    QTest::newRow("5/1") << 1 << 5 << QStringList{"5|1|1|2"};
    QTest::newRow("1/2") << 2 << 1 << QStringList{"1|2|1|2"};
    QTest::newRow("5/2, no documents") << 3 << 5 << QStringList();
    QTest::newRow("7/2") << 4 << 7 << QStringList{"7|2|2|2", "7|2|3|2"};
}

void TestContentDm::themeScroll()
{
    QFETCH(int, recNo);
    QFETCH(int, temaCode);
    QFETCH(QStringList, links);
    Fixture f;
    // 99 is a level that no seeded theme has, so any write to CurTemaLevel while scrolling would
    // show.
    dm->choice.CurTemaLevel = 99;
    dm->dstTema->open();
    dm->dstTemaDoc->open();
    // Opening alone already sets the code, from the first theme in list order, 5/1.
    QCOMPARE(dm->choice.CurTemaCode, 5);
    // Going to the end first makes setRecNo(1) a real move. Otherwise the dataset would already
    // stand on 5/1 after opening, and the row for it would prove nothing about scrolling.
    dm->dstTema->last();
    dm->dstTema->setRecNo(recNo);
    QCOMPARE(dm->choice.CurTemaCode, temaCode);
    QCOMPARE(dm->choice.CurTemaLevel, 99);
    QVERIFY(dm->dsTema == dm->dstTema);
    // dstTemaDoc was opened once and is not reopened by the test, so the right rows can only come
    // from its following the theme. They are sorted because their order is not part of the check.
    QStringList got = datasetRows(*dm->dstTemaDoc, {"TemaCode", "TemaLevel", "DocCode", "DocLevel"});
    got.sort();
    QCOMPARE(got, links);
}

// Same rule as for themes: opening, next() and last() give codes 1, 2 and 3 from the seeded
// documents, while the level keeps the marker 99.
void TestContentDm::docScrollSetsCurDocCode()
{
    Fixture f;
    dm->choice.CurDocLevel = 99;
    dm->dstDoc->open();
    QCOMPARE(dm->choice.CurDocCode, 1);
    dm->dstDoc->next();
    QCOMPARE(dm->choice.CurDocCode, 2);
    dm->dstDoc->last();
    QCOMPARE(dm->choice.CurDocCode, 3);
    QCOMPARE(dm->choice.CurDocLevel, 99);
}

// A delete the base refuses: the engine's message in the program's error box, the row back, the
// dataset as the base holds it, and the transaction still usable.
void TestContentDm::refusedByBase_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("dataset");
    QTest::addColumn<QString>("rowsSql");
    QTest::addColumn<QVariantList>("key");
    QTest::addColumn<QString>("nameField");
    QTest::addColumn<qlonglong>("errorCode");
    QTest::addColumn<QString>("messagePart");
    QTest::addColumn<QString>("currentAfter");
    // Theme 7/2 has no questions, so the module's own check lets the delete through and only the
    // foreign key stops it. The message names the table HOLD because Firebird stores unquoted
    // names in upper case. 7/2 is last in the list, so the cursor ends on 5/2 before it.
    QTest::newRow("theme held by a foreign key")
        << "create table Hold (TemaCode integer not null, TemaLevel integer not null,\n"
           "  constraint FK_Hold foreign key (TemaCode, TemaLevel) references Tema (TemaCode, TemaLevel));\n"
           "commit;\ninsert into Hold values (7, 2);\ncommit;\n"
        << "dstTema" << S(kThemeRows) << QVariantList{7, 2} << "TemaName" << qlonglong(fb::codes::foreign_key)
        << "Запись нельзя удалить: на неё ссылаются записи таблицы «HOLD»."
        << "5|2";
    // set term changes the statement end to ^, so that the semicolons inside the trigger body do
    // not cut it short. The trigger fires on delete only, which leaves the rename at the end of
    // the test allowed.
    QTest::newRow("program kept by a trigger")
        << "create exception E_KEEP 'Программа используется';\ncommit;\nset term ^;\n"
           "create trigger Programm_Keep for Programm before delete as\n"
           "begin\n  if (old.ProgCode = 2) then exception E_KEEP;\nend^\nset term ;^\ncommit;\n"
        << "dstProg" << S(kProgRows) << QVariantList{2, 2} << "ProgName" << qlonglong(335544517)
        << "Программа используется"
        << "3|2";
}

void TestContentDm::refusedByBase()
{
    QFETCH(QString, script);
    QFETCH(QString, dataset);
    QFETCH(QString, rowsSql);
    QFETCH(QVariantList, key);
    QFETCH(QString, nameField);
    QFETCH(qlonglong, errorCode);
    QFETCH(QString, messagePart);
    QFETCH(QString, currentAfter);
    Fixture f(script);
    Dataset *ds = f.dataset(dataset);
    const QStringList fields = fieldsOf(rowsSql);
    const QStringList before = f.rows(rowsSql);
    ds->open();
    QVERIFY(ds->locate(fields.at(0) + QLatin1Char(';') + fields.at(1), key));

    DialogDriver driver;
    // Only the confirmation gets a queued answer. The error box that follows makes the count 2 and
    // is examined as the second one seen.
    driver.pressNext(QMessageBox::Yes);
    QElapsedTimer clock;
    clock.start();
    ds->remove();
    // The bound is generous for a slow machine but still fails a delete that hangs waiting for a
    // lock.
    QVERIFY(clock.elapsed() < 10000);

    QCOMPARE(driver.count(), 2);
    const auto error = driver.seen().at(1);
    QCOMPARE(error.caption, QStringLiteral("Ошибка"));
    QCOMPARE(error.icon, QMessageBox::Critical);
    QCOMPARE(error.buttons, QStringList{"Ok"});
    QVERIFY2(error.text.contains(messagePart), qPrintable(error.text));
    // The column is qlonglong so that the test table can carry it; the cast brings it back to the
    // type lastErrorCode() is compared in.
    QCOMPARE(ds->lastErrorCode(), intptr_t(errorCode));
    QCOMPARE(f.rows(rowsSql), before);
    QCOMPARE(datasetRows(*ds, fields), before);
    QCOMPARE(currentKey(*ds, fields.at(0), fields.at(1)), currentAfter);
    QVERIFY(!ds->updatesPending());

    // The transaction goes on: the next edit is committed as usual.
    QVERIFY(ds->locate(fields.at(0) + QLatin1Char(';') + fields.at(1), key));
    ds->edit();
    ds->setValue(nameField, QStringLiteral("Переименована"));
    ds->post();
    QCOMPARE(driver.count(), 2);
    QCOMPARE(f.rows(rowsSql), datasetRows(*ds, fields));
    QVERIFY(f.rows(rowsSql).join(QLatin1Char('\n')).contains(QStringLiteral("Переименована")));
}

// A row another connection has changed and not committed: the post or delete fails at once (no
// wait), the message is shown, and the dataset shows what the base holds; the refused edit stays
// in editing with its text until it is cancelled.
void TestContentDm::lockConflict_data()
{
    QTest::addColumn<bool>("deleteRow");
    QTest::newRow("post of an edit") << false;
    QTest::newRow("delete") << true;
}

void TestContentDm::lockConflict()
{
    QFETCH(bool, deleteRow);
    Fixture f;
    const QStringList fields = fieldsOf(S(kThemeRows));
    const QStringList before = f.rows(S(kThemeRows));
    // other must stay alive with its transaction open until the commit near the end: the
    // uncommitted update is what keeps theme 5/2 locked.
    auto other = f.base.connect();
    exec(&other->tr, QStringLiteral("update Tema set TemaName = 'Чужая правка' where TemaCode = 5 and TemaLevel = 2"));

    // Opened while the foreign change is uncommitted, so the dataset reads the old name, and its
    // rows can be compared with before.
    dm->dstTema->open();
    QVERIFY(dm->dstTema->locate(QStringLiteral("TemaCode;TemaLevel"), {5, 2}));
    DialogDriver driver;
    QElapsedTimer clock;
    clock.start();
    if (deleteRow) {
        driver.pressNext(QMessageBox::Yes);
        dm->dstTema->remove();
    } else {
        dm->dstTema->edit();
        dm->dstTema->setValue(QStringLiteral("TemaName"), QStringLiteral("Моя правка"));
        dm->dstTema->post();
    }
    QVERIFY(clock.elapsed() < 10000);

    // A delete shows the confirmation and then the error, 2 boxes; a post asks nothing and shows
    // only the error, 1 box.
    QCOMPARE(driver.count(), deleteRow ? 2 : 1);
    const auto error = driver.last();
    QCOMPARE(error.caption, QStringLiteral("Ошибка"));
    QCOMPARE(error.icon, QMessageBox::Critical);
    QCOMPARE(error.text, QStringLiteral("Запись изменяется другим пользователем. Повторите попытку позже."));
    QCOMPARE(dm->dstTema->lastErrorCode(), fb::codes::update_conflict);
    QCOMPARE(f.rows(S(kThemeRows)), before);
    // After a refused post the typed text must still be in the row. Cancelling then brings back
    // the stored name, so the comparison below holds for both cases.
    if (!deleteRow) {
        QCOMPARE(dm->dstTema->state(), Dataset::State::Edit);
        QCOMPARE(dm->dstTema->value(QStringLiteral("TemaName")).toString(), QStringLiteral("Моя правка"));
        dm->dstTema->cancel();
    }
    QCOMPARE(datasetRows(*dm->dstTema, fields), before);
    QCOMPARE(dm->dstTema->state(), Dataset::State::Browse);

    // Once the other side commits, a refresh shows its change.
    other->tr.commit();
    dm->dstTema->refresh();
    QVERIFY(datasetRows(*dm->dstTema, fields).contains(QStringLiteral("5|2|Чужая правка")));
}

// A row another user changed and committed after it was read: the save is refused under the
// caption of the forms' own checks, and the edit stays in editing.
void TestContentDm::changedMeanwhile()
{
    Fixture f;
    // The order matters: the theme is read first, then changed and committed elsewhere, then
    // edited. Unlike in lockConflict no lock remains, so the refusal has to come from the row no
    // longer being as it was read.
    dm->dstTema->open();
    QVERIFY(dm->dstTema->locate(QStringLiteral("TemaCode;TemaLevel"), {5, 2}));
    {
        auto other = f.base.connect();
        exec(&other->tr,
             QStringLiteral("update Tema set TemaName = 'Чужая правка' where TemaCode = 5 and TemaLevel = 2"));
        other->tr.commit();
    }
    DialogDriver driver;
    dm->dstTema->edit();
    dm->dstTema->setValue(QStringLiteral("TemaName"), QStringLiteral("Моя правка"));
    dm->dstTema->post();
    QCOMPARE(driver.count(), 1);
    QCOMPARE(driver.last().caption, QStringLiteral("Ошибка"));
    QCOMPARE(driver.last().icon, QMessageBox::Critical);
    QVERIFY2(driver.last().text.startsWith(QStringLiteral("Запись изменена другим пользователем.")),
             qPrintable(driver.last().text));
    QCOMPARE(dm->dstTema->state(), Dataset::State::Edit);
    // Leaves editing before the Fixture deletes the module, so no unfinished edit is open at that
    // point.
    dm->dstTema->cancel();
}

// A theme name the base cannot hold is refused before it is sent: the new or edited theme stays in
// editing with its text; after correcting, the post stores it.
void TestContentDm::themeTextRefused_data()
{
    QTest::addColumn<bool>("inserting");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("messagePart");
    // The full set of refusals over insert and edit is the dataset's own test; here the real
    // theme list's columns and protocol.
    QTest::newRow("new theme: 600 letters") << true << QString(600, QChar(0x0431)) << "500";
    QTest::newRow("edited theme: A ≤ 5") << false << "A ≤ 5"
                                         << "«≤»";
}

void TestContentDm::themeTextRefused()
{
    QFETCH(bool, inserting);
    QFETCH(QString, typed);
    QFETCH(QString, messagePart);
    Fixture f;
    const QStringList fields = fieldsOf(S(kThemeRows));
    const QStringList before = f.rows(S(kThemeRows));
    Dataset *ds = dm->dstTema;
    ds->open();
    QCOMPARE(ds->maxLength(QStringLiteral("TemaName")), 500);
    if (inserting) {
        ds->append();
    } else {
        QVERIFY(ds->locate(QStringLiteral("TemaCode;TemaLevel"), {5, 2}));
        ds->edit();
    }
    // Kept for the final check. A new theme already has its generated code here, 101 with this
    // seed, while the edited one has 5.
    const QString code = ds->value(QStringLiteral("TemaCode")).toString();
    ds->setValue(QStringLiteral("TemaName"), typed);
    DialogDriver driver;
    QString message;
    // This refusal arrives as an exception from post(), not as a box as in lockConflict. If
    // nothing is thrown, message stays empty and the check below fails.
    try {
        ds->post();
    } catch (const fb::Error &e) {
        message = e.message();
    }
    QVERIFY2(message.contains(messagePart), qPrintable(message));
    QCOMPARE(driver.count(), 0);
    QCOMPARE(ds->state(), inserting ? Dataset::State::Insert : Dataset::State::Edit);
    QCOMPARE(ds->value(QStringLiteral("TemaName")).toString(), typed);
    QCOMPARE(f.rows(S(kThemeRows)), before);

    // Continues the same insert or edit, without a new append() or edit(). The stored row
    // therefore keeps the code noted above, such as "101|2|Исправленная тема".
    ds->setValue(QStringLiteral("TemaName"), QStringLiteral("Исправленная тема"));
    ds->post();
    QCOMPARE(driver.count(), 0);
    QCOMPARE(ds->state(), Dataset::State::Browse);
    const QStringList after = f.rows(S(kThemeRows));
    QVERIFY(after.contains(code + QStringLiteral("|2|Исправленная тема")));
    QCOMPARE(datasetRows(*ds, fields), after);
}

// The links of a program (dstPQ) and of a question (dstQP), written through their statements.
void TestContentDm::questProgLinks_data()
{
    QTest::addColumn<QString>("dataset");
    // These values choose which links the dataset opens with. They must cover the row named in
    // action, or the locate() before an update or delete would not find it.
    QTest::addColumn<QVariantList>("params"); // ProgCode, ProgLevel or SysQuestCode, SysQuestLevel
    QTest::addColumn<QString>("action");
    QTest::addColumn<QStringList>("linksAfter");
    QTest::newRow("dstPQ: insert") << "dstPQ" << QVariantList{2, 2} << "insert 2,2,11,2"
                                   << QStringList{"1|2|10|2", "1|2|12|2", "2|2|11|2"};
    QTest::newRow("dstPQ: delete") << "dstPQ" << QVariantList{1, 2} << "delete 1,2,12,2" << QStringList{"1|2|10|2"};
    QTest::newRow("dstQP: insert") << "dstQP" << QVariantList{10, 2} << "insert 3,2,10,2"
                                   << QStringList{"1|2|10|2", "1|2|12|2", "3|2|10|2"};
    // The test changes ProgCode to 3, so the link 1|2|10|2 becomes 3|2|10|2 and moves to the end
    // of the sorted list.
    QTest::newRow("dstQP: update") << "dstQP" << QVariantList{10, 2} << "update 1,2,10,2"
                                   << QStringList{"1|2|12|2", "3|2|10|2"};
    QTest::newRow("dstQP: delete") << "dstQP" << QVariantList{10, 2} << "delete 1,2,10,2" << QStringList{"1|2|12|2"};
}

void TestContentDm::questProgLinks()
{
    QFETCH(QString, dataset);
    QFETCH(QVariantList, params);
    QFETCH(QString, action);
    QFETCH(QStringList, linksAfter);
    Fixture f;
    Dataset *ds = f.dataset(dataset);
    const bool byProgram = dataset == QLatin1String("dstPQ");
    // dstPQ is opened for one program and dstQP for one question, so the same two values go to
    // differently named parameters.
    ds->setParam(byProgram ? QStringLiteral("ProgCode") : QStringLiteral("SysQuestCode"), params.at(0));
    ds->setParam(byProgram ? QStringLiteral("ProgLevel") : QStringLiteral("SysQuestLevel"), params.at(1));
    ds->open();
    const QStringList fields = fieldsOf(S(kQuestProgRows));
    // "insert 2,2,11,2" splits into the verb and four numbers, which stand in the column order of
    // kQuestProgRows. The insert branch relies on that when it pairs fields and values by index.
    const QStringList verbAndRow = action.split(QLatin1Char(' '));
    QVariantList row;
    for (const QString &v : verbAndRow.at(1).split(QLatin1Char(',')))
        row << v.toInt();
    if (verbAndRow.at(0) == QLatin1String("insert")) {
        ds->append();
        for (int i = 0; i < fields.size(); ++i)
            ds->setValue(fields.at(i), row.at(i));
        ds->post();
    } else {
        // All four columns are needed to name one link, since a program has many questions and a
        // question may belong to several programs.
        QVERIFY(ds->locate(fields.join(QLatin1Char(';')), row));
        if (verbAndRow.at(0) == QLatin1String("delete")) {
            ds->remove();
        } else {
            ds->edit();
            ds->setValue(QStringLiteral("ProgCode"), 3);
            ds->post();
        }
    }
    // The save is asked for explicitly here, since the check that follows reads through another
    // connection and sees only committed links.
    QVERIFY(ds->applyAndCommit(Dataset::Report::Silent));
    QCOMPARE(f.rows(S(kQuestProgRows)), linksAfter);
    if (byProgram)
        QVERIFY(!ds->canUpdate()); // a program's links are added and removed, never changed
}

// The template clean-up: the count matches code and level of program, theme and document, and the
// delete takes only that pair's rows from the templates of that program.
void TestContentDm::templateCleanUp_data()
{
    QTest::addColumn<QVariantList>("values"); // ProgCode, ProgLevel, DocCode, DocLevel, TemaCode, TemaLevel
    QTest::addColumn<int>("count");
    QTest::addColumn<QStringList>("taskListAfter");
    // Rows of TaskList as the final query prints them: template, theme code and level, document
    // code and level. t1 and t1old belong to the template of program 1/2, t2 to that of program
    // 2/2.
    const QString t1 = QStringLiteral("1|1|2|1|2"), t1old = QStringLiteral("1|5|1|1|2"),
                  t2 = QStringLiteral("2|1|2|1|2");
    // Program 1/2 has questions 10 (theme 1/2) and 12 (theme 5/1), so each theme counts 1. The
    // delete then takes only t1 here and only t1old in the next row; t2 stays although it names
    // the same theme and document as t1.
    QTest::newRow("program 1/2, theme 1/2") << QVariantList{1, 2, 1, 2, 1, 2} << 1 << QStringList{t1old, t2};
    QTest::newRow("program 1/2, theme 5/1") << QVariantList{1, 2, 1, 2, 5, 1} << 1 << QStringList{t1, t2};
    QTest::newRow("program 1/1: another level") << QVariantList{1, 1, 1, 2, 1, 2} << 0 << QStringList{t1, t1old, t2};
    // No question is linked to program 2/2, so the count is 0, yet t2 is removed: the delete goes
    // by the template's program and does not depend on the count.
    QTest::newRow("program 2/2: no questions") << QVariantList{2, 2, 1, 2, 1, 2} << 0 << QStringList{t1, t1old};
}

void TestContentDm::templateCleanUp()
{
    QFETCH(QVariantList, values);
    QFETCH(int, count);
    QFETCH(QStringList, taskListAfter);
    Fixture f;
    const QStringList names{"ProgCode", "ProgLevel", "DocCode", "DocLevel", "TemaCode", "TemaLevel"};
    for (int i = 0; i < names.size(); ++i)
        dm->dstQuestProgCnt->setParam(names.at(i), values.at(i));
    // The six parameters must be set before opening, as they select what is counted. The same six
    // values then go to the delete, so both work on one program, document and theme.
    dm->dstQuestProgCnt->open();
    QCOMPARE(dm->dstQuestProgCnt->value(QStringLiteral("qCnt")).toInt(), count);
    dm->dstQuestProgCnt->close();

    for (int i = 0; i < names.size(); ++i)
        dm->qTaskListDel->setParam(names.at(i), values.at(i));
    dm->qTaskListDel->execute();
    // The delete is made permanent through IBTransaction2; without this commit the check through
    // another connection would still find the old rows.
    dm->IBTransaction2->commit();
    QCOMPARE(f.rows(QStringLiteral(
                 "select TaskCode, TemaCode, TemaLevel, DocCode, DocLevel from TaskList order by 1, 2, 3")),
             taskListAfter);
}

// Supplies main(). The moc file has to be included after the class because Q_OBJECT is used in a
// .cpp; without it the test slots would not link.
QTEST_MAIN(TestContentDm)
#include "tst_content_dm.moc"
