// Testing regulations on a real base, driven through their widgets: the list opened from the menu
// and to choose, new rows, deletions, and the card in its view and edit modes.
#include "ContentChoiceBuilder.h"
#include "SetupFixture.h"
#include "TypedNumbers.h"

#include "app/UserSettings.h"
#include "common/lists/TestType.h"
#include "content/Main.h"
#include "content/setup/TestTypeList.h"
#include "widgets/NumberEdit.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

using namespace setuptest;
using testsupport::DialogDriver;

namespace {

// Regulations in list order; 4 is protected from deletion by the base. The generator stands at 10.
const QString Seed = QStringLiteral(R"(
insert into TestOpt (TestCode, TestName, TestType, Ex, Good, Satisf, TestTime, Examiner, KeepQuest, ShowAnsCnt,
                     NextDate, ShowNextDate)
  values (1, 'Первый', 1, 0.9, 0.75, 0.5, 30, 'Иванов' || ascii_char(10) || 'Петров', 1, 0, 2.5, 1);
insert into TestOpt (TestCode, TestName, TestType, Correct, Missed, TestTime) values (2, 'Второй', 2, 2, 1, 20);
insert into TestOpt (TestCode, TestName, TestType, Correct, Wrong, Missed, TestTime)
  values (3, 'Третий', 3, 3, -1, 0.5, 15);
insert into TestOpt (TestCode, TestName, TestType) values (4, 'Защищённый', 1);
insert into TestOpt (TestCode, TestName) values (5, 'Пустой тип');
insert into TestOpt (TestCode, TestName, TestType) values (6, 'Седьмой тип', 7);
alter sequence GN_TESTCODE restart with 10;
commit;
)");

const QString NameColumn = QStringLiteral("TESTNAME");

// The list on the choice as the menu would open it, without the modal loop.
TfmTestTypeList *openList(ContentChoice &choice, bool choose = false)
{
    choice.EditMode = choose ? 0 : 1;
    fmTestTypeList = new TfmTestTypeList(*dm, choice, fmMain);
    if (choose)
        fmTestTypeList->bSelect->show();
    fmTestTypeList->show();
    return fmTestTypeList;
}

// Runs a step once the driver's handler has returned, inside the card's own modal loop, so a
// message box it raises is answered by the driver too.
void later(std::function<void()> step)
{
    QTimer::singleShot(0, qApp, std::move(step));
}

QString number(double v)
{
    return QLocale().toString(v, 'f', QLocale::FloatingPointShortest);
}

void typeInto(QLineEdit *edit, const QString &text)
{
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, text);
}

QStringList codes(Dataset *ds)
{
    return rowsOf(ds, {QStringLiteral("TESTCODE")});
}

} // namespace

class TestTestType : public QObject {
    Q_OBJECT

private:
    SetupFixture m_fx;
    ContentChoice m_choice; // the list's, which it hands to its card

private slots:
    void initTestCase() { QVERIFY(m_fx.setUp()); }
    void init() { m_choice = ContentChoice(); }
    void cleanup() { m_fx.stop(); }

    void menuOpensListModally();
    void insertDrawsCodeAndCardWaits();
    void cardModes_data();
    void cardModes();
    void typeShowsItsBox_data();
    void typeShowsItsBox();
    void editingTheCard();
    void cardSaveSurvivesListPost();
    void cardOverEmptyTable();
    void refusedSaveKeepsCardOpen();
    void numberFields_data();
    void numberFields();
    void deleteCases_data();
    void deleteCases();
    void chooseMode_data();
    void chooseMode();
};

// The menu connects the base, opens the list over the main window in edit mode and shows it
// modally; its grid's layout is kept under the form's entry.
void TestTestType::menuOpensListModally()
{
    m_fx.start(Seed);
    dm->choice.CurTestCode = 3;
    DialogDriver driver;
    QString name, caption, hint, footer;
    bool modal = false, ownedByMain = false, selectHidden = false, readOnly = true, rowOfCode3 = true;
    QSize minimum;
    int code = -1;
    driver.handleNext([&](QWidget *w) {
        auto *list = qobject_cast<TfmTestTypeList *>(w);
        if (!list) {
            w->close();
            return;
        }
        name = w->objectName();
        caption = w->windowTitle();
        modal = w->isModal();
        ownedByMain = w->parentWidget() == fmMain;
        minimum = w->minimumSize();
        selectHidden = list->bSelect->isHidden();
        hint = list->bSelect->toolTip();
        readOnly = list->ehTestType->isReadOnly();
        list->ehTestType->updateFooters();
        footer = list->ehTestType->footerText(0);
        // The menu starts with no regulation chosen.
        code = dm->choice.CurTestCode;
        rowOfCode3 = list->dstTestType->value(QStringLiteral("TESTCODE")).toInt() == 3;
        list->bExit->click();
    });
    fmMain->findChild<QAction *>(QStringLiteral("nDataTestingReglam"))->trigger();

    QCOMPARE(driver.count(), 1);
    QCOMPARE(name, QStringLiteral("fmTestTypeList"));
    QCOMPARE(caption, QStringLiteral("Регламенты тестирования"));
    QVERIFY(modal);
    QVERIFY(ownedByMain);
    QCOMPARE(minimum, QSize(800, 600));
    QVERIFY(selectHidden);
    QCOMPARE(hint, QStringLiteral("Выбрать текущий тип тестирования"));
    QVERIFY(!readOnly);
    QCOMPARE(footer, QStringLiteral("6"));
    QCOMPARE(code, 0);
    QVERIFY(!rowOfCode3);
    QCOMPARE(dm->choice.EditMode, quint8(1));
    flushDeletes();
    QVERIFY(fmTestTypeList.isNull());
    const QString entry =
        app::UserSettings::readFormEntry(m_fx.settingsFile(), QStringLiteral("TfmTestTypeList")).toJson();
    QVERIFY2(entry.contains(QStringLiteral("\"ehTestType\":{")), qPrintable(entry));
}

// Insert appends a row with the generator's next code; its card waits until the row is posted.
void TestTestType::insertDrawsCodeAndCardWaits()
{
    m_fx.start(Seed);
    QVERIFY(m_fx.connect());
    TfmTestTypeList *list = openList(m_choice);
    QVERIFY(QTest::qWaitForWindowExposed(list));
    DataGrid *grid = list->ehTestType;
    Dataset *ds = list->dstTestType;

    QTest::mouseClick(nav(grid, "navInsert"), Qt::LeftButton);
    QCOMPARE(ds->state(), Dataset::State::Insert);
    QCOMPARE(ds->currentRow(), 6);
    QCOMPARE(ds->value(QStringLiteral("TESTCODE")).toInt(), 11);
    QVERIFY(grid->isInPlaceEditing());
    QVERIFY(!cellButtonEnabled(grid, ds->currentRow(), NameColumn));
    DialogDriver driver;
    clickCellButton(grid, ds->currentRow(), NameColumn);
    QCOMPARE(driver.count(), 0);

    ds->setValue(NameColumn, QStringLiteral("Новый"));
    QTest::mouseClick(nav(grid, "navPost"), Qt::LeftButton);
    QVERIFY(!grid->isInPlaceEditing());
    QCOMPARE(m_fx.btzRows(QStringLiteral("select TestCode, TestName from TestOpt where TestCode = 11")),
             QStringList{QStringLiteral("11|Новый")});
    QVERIFY(cellButtonEnabled(grid, ds->currentRow(), NameColumn));
}

void TestTestType::cardModes_data()
{
    QTest::addColumn<bool>("edit");
    QTest::newRow("browsed row") << false;
    QTest::newRow("after Edit") << true;
}

// A browsed row's card shows its regulation with the fifteen controls disabled and no "Сохранить";
// after the navigator's Edit the row is stored first and the card edits it.
void TestTestType::cardModes()
{
    QFETCH(bool, edit);
    m_fx.start(Seed);
    QVERIFY(m_fx.connect());
    TfmTestTypeList *list = openList(m_choice);
    QVERIFY(QTest::qWaitForWindowExposed(list));
    DataGrid *grid = list->ehTestType;
    Dataset *ds = list->dstTestType;
    QVERIFY(ds->locate(QStringLiteral("TESTCODE"), 1));
    if (edit) {
        QTest::mouseClick(nav(grid, "navEdit"), Qt::LeftButton);
        ds->setValue(NameColumn, QStringLiteral("Первый изменённый"));
    }

    DialogDriver driver;
    QString caption, code, name, examiner, hint;
    QSize size;
    bool ownedByList = false, saveShown = false, editing = false, headEnabled = true;
    QList<bool> enabled;
    int chosen = 0;
    driver.handleNext([&](QWidget *w) {
        auto *card = qobject_cast<TfmTestType *>(w);
        if (!card) {
            w->close();
            return;
        }
        caption = card->windowTitle();
        size = card->size();
        ownedByList = card->parentWidget() == list;
        saveShown = !card->bSave->isHidden();
        editing = card->dstTestType->isEditing();
        headEnabled = card->edTestCode->isEnabled() || card->edTestName->isEnabled();
        for (QWidget *c : card->parameterControls())
            enabled << c->isEnabled();
        code = card->edTestCode->text();
        name = card->edTestName->text();
        examiner = card->mExaminer->toPlainText();
        chosen = m_choice.CurTestCode;
        card->bExit->click();
    });
    QCOMPARE(grid->hintAt(grid->cellButtonRect(ds->currentRow(), columnOf(grid, NameColumn), 0).center()),
             QStringLiteral("Регламент тестирования"));
    clickCellButton(grid, ds->currentRow(), NameColumn);

    QCOMPARE(driver.count(), 1);
    QCOMPARE(caption, QStringLiteral("Регламент тестирования"));
    QCOMPARE(size, QSize(800, 600));
    QVERIFY(ownedByList);
    QCOMPARE(enabled.size(), 15);
    QCOMPARE(enabled, QList<bool>(15, edit));
    QCOMPARE(saveShown, edit);
    QCOMPARE(editing, edit);
    QVERIFY(!headEnabled);
    QCOMPARE(code, QStringLiteral("1"));
    QCOMPARE(name, edit ? QStringLiteral("Первый изменённый") : QStringLiteral("Первый"));
    QCOMPARE(examiner, QStringLiteral("Иванов\nПетров"));
    QCOMPARE(chosen, 1);
    QCOMPARE(m_fx.btzRows(QStringLiteral("select TestName from TestOpt where TestCode = 1")),
             QStringList{edit ? QStringLiteral("Первый изменённый") : QStringLiteral("Первый")});
    QCOMPARE(ds->state(), Dataset::State::Browse);
    QVERIFY(fmTestType.isNull());
}

void TestTestType::typeShowsItsBox_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("item");    // checked radio item, -1 none
    QTest::addColumn<QString>("box"); // the one box shown, empty: none
    QTest::newRow("four-point mark") << 1 << 1 << "gbType1";
    QTest::newRow("sum of points") << 2 << 2 << "gbType2";
    QTest::newRow("points and penalties") << 3 << 3 << "gbType3";
    QTest::newRow("empty type") << 5 << -1 << "";
    QTest::newRow("type 7") << 6 << -1 << "";
}

// The marking type selects its radio item and shows only its parameter box; an empty type or
// one outside 1..3 selects nothing.
void TestTestType::typeShowsItsBox()
{
    QFETCH(int, code);
    QFETCH(int, item);
    QFETCH(QString, box);
    m_fx.start(Seed);
    QVERIFY(m_fx.connect());
    TfmTestTypeList *list = openList(m_choice);
    QVERIFY(QTest::qWaitForWindowExposed(list));
    QVERIFY(list->dstTestType->locate(QStringLiteral("TESTCODE"), code));

    DialogDriver driver;
    int checked = 0;
    QStringList shownBoxes;
    driver.handleNext([&](QWidget *w) {
        auto *card = qobject_cast<TfmTestType *>(w);
        if (!card) {
            w->close();
            return;
        }
        checked = card->rgTestTypeItems->checkedId();
        for (QGroupBox *b : {card->gbType1, card->gbType2, card->gbType3})
            if (!b->isHidden())
                shownBoxes << b->objectName();
        card->close();
    });
    clickCellButton(list->ehTestType, list->dstTestType->currentRow(), NameColumn);
    QCOMPARE(driver.count(), 1);
    QCOMPARE(checked, item);
    QCOMPARE(shownBoxes, box.isEmpty() ? QStringList() : QStringList{box});
}

// Editing a card: the two edits of one column show and change one value, switching the type
// keeps the other types' values, thresholds read back exactly, the numeric edits take numbers
// only and Enter moves on.
void TestTestType::editingTheCard()
{
    m_fx.start(Seed);
    QVERIFY(m_fx.connect());
    TfmTestTypeList *list = openList(m_choice);
    QVERIFY(QTest::qWaitForWindowExposed(list));
    QVERIFY(list->dstTestType->locate(QStringLiteral("TESTCODE"), 3));
    QTest::mouseClick(nav(list->ehTestType, "navEdit"), Qt::LeftButton);

    DialogDriver driver;
    QStringList seen;
    driver.handleNext([&](QWidget *w) {
        auto *card = qobject_cast<TfmTestType *>(w);
        if (!card) {
            w->close();
            return;
        }
        seen << card->edCorrect->text() + QLatin1Char('|') + card->edCorrect1->text() + QLatin1Char('|')
                    + card->edInexact->text() + QLatin1Char('|') + card->edMissed->text();
        typeInto(card->edCorrect1, number(4.25));
        typeInto(card->edInexact, number(-0.5));
        seen << card->edCorrect->text() + QLatin1Char('|') + card->edMissed->text();
        // Letters never reach a numeric edit.
        typeInto(card->edTestTime, QStringLiteral("4x5"));
        seen << card->edTestTime->text();

        QAbstractButton *fourPoint = card->rgTestTypeItems->button(1);
        QTest::mouseClick(fourPoint, Qt::LeftButton, {}, QPoint(8, fourPoint->height() / 2));
        seen << QString::number(!card->gbType1->isHidden()) + QString::number(!card->gbType3->isHidden());
        typeInto(card->edEx, number(0.3));
        QTest::keyClick(card->edEx, Qt::Key_Return);
        seen << QApplication::focusWidget()->objectName();
        typeInto(card->edGood, number(0.75));
        typeInto(card->edSatisf, number(0.9));
        card->bSave->click();
    });
    clickCellButton(list->ehTestType, list->dstTestType->currentRow(), NameColumn);

    QCOMPARE(driver.count(), 1);
    QCOMPARE(seen, (QStringList{number(3) + "|" + number(3) + "|" + number(0.5) + "|" + number(0.5),
                                number(4.25) + "|" + number(-0.5), QStringLiteral("45"), QStringLiteral("10"),
                                QStringLiteral("edGood")}));
    QVERIFY(fmTestType.isNull());
    QCOMPARE(m_fx.btzRows(
                 QStringLiteral("select TestType, Correct, Wrong, Missed, TestTime from TestOpt where TestCode = 3")),
             QStringList{QStringLiteral("1|4.25|-1|-0.5|45")});
    QCOMPARE(
        m_fx.btzRows(QStringLiteral("select count(*) from TestOpt where TestCode = 3 and Ex = 0.3e0 and Good = 0.75e0"
                                    " and Satisf = 0.9e0")),
        QStringList{QStringLiteral("1")});

    // Shown again, the stored values read as typed.
    QStringList again;
    driver.handleNext([&](QWidget *w) {
        auto *card = qobject_cast<TfmTestType *>(w);
        if (card)
            again << card->edEx->text() << card->edGood->text() << card->edSatisf->text();
        w->close();
    });
    clickCellButton(list->ehTestType, list->dstTestType->currentRow(), NameColumn);
    QCOMPARE(again, (QStringList{number(0.3), number(0.75), number(0.9)}));
}

// The list writes every column when its row is posted: after a card saved, the list holds what
// the card stored, so renaming the regulation keeps the card's values.
void TestTestType::cardSaveSurvivesListPost()
{
    m_fx.start(Seed);
    QVERIFY(m_fx.connect());
    TfmTestTypeList *list = openList(m_choice);
    QVERIFY(QTest::qWaitForWindowExposed(list));
    Dataset *ds = list->dstTestType;
    QVERIFY(ds->locate(QStringLiteral("TESTCODE"), 1));
    QTest::mouseClick(nav(list->ehTestType, "navEdit"), Qt::LeftButton);

    DialogDriver driver;
    driver.handleNext([&](QWidget *w) {
        auto *card = qobject_cast<TfmTestType *>(w);
        if (!card) {
            w->close();
            return;
        }
        typeInto(card->edTestTime, QStringLiteral("45"));
        QTest::mouseClick(card->cbShowNextDate, Qt::LeftButton);
        card->bSave->click();
    });
    clickCellButton(list->ehTestType, ds->currentRow(), NameColumn);
    QCOMPARE(driver.count(), 1);

    QTest::mouseClick(nav(list->ehTestType, "navEdit"), Qt::LeftButton);
    ds->setValue(NameColumn, QStringLiteral("Переименованный"));
    QTest::mouseClick(nav(list->ehTestType, "navPost"), Qt::LeftButton);
    QCOMPARE(m_fx.btzRows(QStringLiteral("select TestName, TestTime, ShowNextDate from TestOpt where TestCode = 1")),
             QStringList{QStringLiteral("Переименованный|45|0")});
}

// A card for editing over an empty table starts a new row with the generator's code and the
// defaults, and "Сохранить" stores it.
void TestTestType::cardOverEmptyTable()
{
    m_fx.start(QString());
    QVERIFY(m_fx.connect());
    QPointer<TfmTestType> card = fmTestType = new TfmTestType(*dm, m_choice, fmMain);
    card->ViewOnly = 0;
    DialogDriver driver;
    QString state;
    driver.handleNext([&](QWidget *) {
        Dataset *ds = card->dstTestType;
        state = QStringLiteral("%1|%2|%3|%4|%5|%6|%7%8%9|%10")
                    .arg(ds->state() == Dataset::State::Insert)
                    .arg(ds->value(QStringLiteral("TESTCODE")).toInt())
                    .arg(ds->value(QStringLiteral("KEEPQUEST")).toInt())
                    .arg(ds->value(QStringLiteral("SHOWANSCNT")).toInt())
                    .arg(ds->value(QStringLiteral("TESTTYPE")).toInt())
                    .arg(ds->value(QStringLiteral("SHOWNEXTDATE")).toInt())
                    .arg(card->cbKeepQuest->isChecked())
                    .arg(card->cbShowAnsCnt->isChecked())
                    .arg(card->cbShowNextDate->isChecked())
                    .arg(card->rgTestTypeItems->checkedId());
        card->bSave->click();
    });
    card->exec();
    QCOMPARE(driver.count(), 1);
    QCOMPARE(state, QStringLiteral("1|1|1|1|1|0|110|1"));
    QVERIFY(card.isNull());
    QCOMPARE(
        m_fx.btzRows(QStringLiteral("select TestCode, KeepQuest, ShowAnsCnt, TestType, ShowNextDate from TestOpt")),
        QStringList{QStringLiteral("1|1|1|1|0")});
}

// A value the base refuses at "Сохранить": the engine's message, and the card stays open with
// its row in editing; nothing is stored.
void TestTestType::refusedSaveKeepsCardOpen()
{
    m_fx.start(Seed);
    QVERIFY(m_fx.connect());
    TfmTestTypeList *list = openList(m_choice);
    QVERIFY(QTest::qWaitForWindowExposed(list));
    QVERIFY(list->dstTestType->locate(QStringLiteral("TESTCODE"), 2));
    QTest::mouseClick(nav(list->ehTestType, "navEdit"), Qt::LeftButton);

    DialogDriver driver;
    bool openAfter = false, editingAfter = false;
    driver.handleNext([&](QWidget *w) {
        auto *card = qobject_cast<TfmTestType *>(w);
        if (!card) {
            w->close();
            return;
        }
        typeInto(card->edTestTime, QStringLiteral("-5"));
        later([&, card] {
            card->bSave->click(); // the driver answers the message
            openAfter = card->isVisible();
            editingAfter = card->dstTestType->isEditing();
            card->close();
        });
    });
    clickCellButton(list->ehTestType, list->dstTestType->currentRow(), NameColumn);

    QVERIFY(driver.waitFor(2));
    QVERIFY2(driver.seen().at(1).text.contains(RefusalText), qPrintable(driver.seen().at(1).text));
    QCOMPARE(driver.seen().at(1).icon, QMessageBox::Critical);
    QVERIFY(openAfter);
    QVERIFY(editingAfter);
    flushDeletes();
    QVERIFY(fmTestType.isNull());
    QCOMPARE(m_fx.btzRows(QStringLiteral("select TestTime from TestOpt where TestCode = 2")), QStringList{"20"});
}

// What is typed into a threshold, a point value or the years to the next testing: every
// character stays; a number with "," or "." in either locale is saved, anything else is refused
// by name at "Сохранить" and the card stays open with the text.
void TestTestType::numberFields_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("edit");
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("caption");
    testsupport::addTypedNumberColumns();
    const struct {
        int code;
        const char *edit, *column, *caption;
    } fields[] = {{1, "edEx", "Ex", "Отлично"},
                  {3, "edWrong", "Wrong", "Неправильный ответ"},
                  {1, "edNextDate", "NextDate", "Следующее тестирование через"}};
    for (const auto &f : fields)
        testsupport::addTypedNumberRows(QLatin1String(f.column) + QLatin1Char(' '), [&](QTestData &row) {
            row << f.code << QString::fromLatin1(f.edit) << QString::fromLatin1(f.column)
                << QString::fromUtf8(f.caption);
        });
}

void TestTestType::numberFields()
{
    QFETCH(int, code);
    QFETCH(QString, edit);
    QFETCH(QString, column);
    QFETCH(QString, caption);
    QFETCH(QString, localeName);
    QFETCH(QString, text);
    QFETCH(bool, reads);
    QFETCH(double, value);
    const testsupport::LocaleScope locale(localeName);
    m_fx.start(Seed);
    QVERIFY(m_fx.connect());
    const QString select = QStringLiteral("select %1 from TestOpt where TestCode = %2").arg(column).arg(code);
    const QStringList before = m_fx.btzRows(select);
    m_choice.CurTestCode = code;
    QPointer<TfmTestType> card = fmTestType = new TfmTestType(*dm, m_choice, fmMain);
    card->ViewOnly = 0;

    DialogDriver driver;
    QString typed, after;
    bool openAfter = false, editingAfter = false;
    driver.handleNext([&](QWidget *) {
        auto *ed = card->findChild<QLineEdit *>(edit);
        QVERIFY(ed && ed->isEnabled());
        typeInto(ed, text);
        typed = ed->text();
        later([&, ed] {
            card->bSave->click(); // a refusal's message is answered by the driver
            if (!card)
                return;
            openAfter = card->isVisible();
            editingAfter = card->dstTestType->isEditing();
            after = ed->text();
            card->close();
        });
    });
    card->exec();
    flushDeletes();

    QCOMPARE(typed, text);
    if (reads) {
        QCOMPARE(driver.count(), 1);
        QVERIFY(!openAfter);
        QCOMPARE(m_fx.btzRows(select), QStringList{QVariant(value).toString()});
    } else {
        QCOMPARE(driver.count(), 2);
        QCOMPARE(driver.seen().at(1).caption, QStringLiteral("Ошибка"));
        QCOMPARE(driver.seen().at(1).icon, QMessageBox::Critical);
        QCOMPARE(driver.seen().at(1).text,
                 QStringLiteral("«%1» не является числом (поле «%2»).\nВведите число, например 0,5 или 0.5.")
                     .arg(text, caption));
        QVERIFY(openAfter);
        QVERIFY(editingAfter);
        QCOMPARE(after, text);
        QCOMPARE(m_fx.btzRows(select), before);
    }
}

void TestTestType::deleteCases_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("left"); // codes in the list and in the base afterwards
    QTest::addColumn<int>("current");
    QTest::addColumn<bool>("refused");
    QTest::addColumn<QString>("task"); // a template that names the regulation
    const QStringList all{"1", "2", "3", "4", "5", "6"};
    QTest::newRow("first, yes") << 1 << "Yes"
                                << "Первый" << QStringList{"2", "3", "4", "5", "6"} << 2 << false << "";
    QTest::newRow("middle, yes") << 3 << "Yes"
                                 << "Третий" << QStringList{"1", "2", "4", "5", "6"} << 2 << false << "";
    QTest::newRow("last, yes") << 6 << "Yes"
                               << "Седьмой тип" << QStringList{"1", "2", "3", "4", "5"} << 5 << false << "";
    QTest::newRow("first, no") << 1 << "No"
                               << "Первый" << all << 1 << false << "";
    QTest::newRow("middle, no") << 3 << "No"
                                << "Третий" << all << 3 << false << "";
    QTest::newRow("last, no") << 6 << "No"
                              << "Седьмой тип" << all << 6 << false << "";
    QTest::newRow("refused by the base") << 4 << "Yes"
                                         << "Защищённый" << all << 4 << true << "";
    QTest::newRow("named by a template") << 3 << "Yes"
                                         << "Третий" << all << 3 << true << "Зачёт мастеров";
}

// "Удалить "name"?": yes deletes and moves to the row before (the first row after the first
// went), no brings the row back; a deletion the base refuses says so with the engine's code and
// the refusal's own text (the schema's when a template names the regulation) and brings the row
// back, the list on it.
void TestTestType::deleteCases()
{
    QFETCH(int, code);
    QFETCH(QString, answer);
    QFETCH(QString, name);
    QFETCH(QStringList, left);
    QFETCH(int, current);
    QFETCH(bool, refused);
    QFETCH(QString, task);
    m_fx.start(Seed);
    if (!task.isEmpty())
        m_fx.runBtz(QStringLiteral("insert into Task (TaskCode, TaskName, TestCode) values (1, '%1', %2);\ncommit;\n")
                        .arg(task)
                        .arg(code));
    QVERIFY(m_fx.connect());
    TfmTestTypeList *list = openList(m_choice);
    QVERIFY(QTest::qWaitForWindowExposed(list));
    Dataset *ds = list->dstTestType;
    QVERIFY(ds->locate(QStringLiteral("TESTCODE"), code));

    DialogDriver driver;
    driver.pressNext(buttonNamed(answer));
    QTest::mouseClick(nav(list->ehTestType, "navDelete"), Qt::LeftButton);

    QStringList boxes = shown(driver);
    QCOMPARE(boxes.value(0), QStringLiteral("Внимание!|Question|Удалить \"%1\"?").arg(name));
    QCOMPARE(boxes.size(), refused ? 2 : 1);
    if (refused) {
        QVERIFY2(boxes.at(1).startsWith(QStringLiteral("Ошибка|Critical|Ошибка удаления №335544517\n")),
                 qPrintable(boxes.at(1)));
        if (task.isEmpty())
            QVERIFY2(boxes.at(1).contains(RefusalText), qPrintable(boxes.at(1)));
        else
            QCOMPARE(boxes.at(1), QStringLiteral("Ошибка|Critical|Ошибка удаления №335544517\nНельзя удалить регламент "
                                                 "тестирования, пока его называет шаблон теста \"%1\"")
                                      .arg(task));
    }
    QCOMPARE(codes(ds), left);
    QCOMPARE(ds->value(QStringLiteral("TESTCODE")).toInt(), current);
    QCOMPARE(m_fx.btzRows(QStringLiteral("select TestCode from TestOpt order by TestCode")), left);
}

void TestTestType::chooseMode_data()
{
    QTest::addColumn<QString>("seed");
    QTest::addColumn<QString>("steps"); // c: view the current row's card, s: "Выбрать", x: "Выход"
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("name");
    QTest::newRow("select the row it opened on") << Seed << "s" << 3 << "Третий";
    QTest::newRow("exit") << Seed << "x" << 3 << "Прежний";
    QTest::newRow("exit after viewing a card") << Seed << "cx" << 3 << "Прежний";
    QTest::newRow("select after viewing a card") << Seed << "cs" << 3 << "Третий";
    QTest::newRow("select on an empty list") << QString() << "s" << 0 << "";
}

// Opened to choose, the list is read-only and stands on CurTestCode; "Выбрать" hands back the
// current row (0 and an empty name on an empty list), "Выход" and viewing cards change nothing.
void TestTestType::chooseMode()
{
    QFETCH(QString, seed);
    QFETCH(QString, steps);
    QFETCH(int, code);
    QFETCH(QString, name);
    m_fx.start(seed);
    QVERIFY(m_fx.connect());
    m_choice = testsupport::ContentChoiceBuilder().regulation(3, QStringLiteral("Прежний"));
    TfmTestTypeList *list = openList(m_choice, true);
    QVERIFY(QTest::qWaitForWindowExposed(list));
    QPointer<TfmTestTypeList> guard(list);
    Dataset *ds = list->dstTestType;
    QVERIFY(list->ehTestType->isReadOnly());
    if (!seed.isEmpty())
        QCOMPARE(ds->value(QStringLiteral("TESTCODE")).toInt(), 3);

    DialogDriver driver;
    for (const QChar step : steps) {
        if (step == QLatin1Char('c')) {
            // The card of another regulation: the list moves there, the card shows it read-only.
            QVERIFY(ds->locate(QStringLiteral("TESTCODE"), 1));
            bool viewOnly = false;
            driver.handleNext([&](QWidget *w) {
                auto *card = qobject_cast<TfmTestType *>(w);
                viewOnly = card && card->ViewOnly == 1 && card->bSave->isHidden();
                w->close();
            });
            clickCellButton(list->ehTestType, ds->currentRow(), NameColumn);
            QVERIFY(viewOnly);
            QCOMPARE(m_choice.CurTestCode, 3);
            QVERIFY(ds->locate(QStringLiteral("TESTCODE"), 3));
        } else if (step == QLatin1Char('s')) {
            QVERIFY(list->bSelect->isEnabled());
            QTest::mouseClick(list->bSelect, Qt::LeftButton);
        } else {
            QTest::mouseClick(list->bExit, Qt::LeftButton);
        }
    }
    flushDeletes();
    QVERIFY(guard.isNull());
    QCOMPARE(m_choice.CurTestCode, code);
    QCOMPARE(m_choice.CurTestName, name);
}

QTEST_MAIN(TestTestType)
#include "tst_testtype.moc"
