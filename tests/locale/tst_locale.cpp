// The testing program's start under the environment CTest gives (LANG=C.UTF-8 or ru_RU.UTF-8):
// Qt's texts, numbers and dates come out the same, the Russian way, in both.
#include "ScriptedRandom.h"
#include "TestChoiceBuilder.h"
#include "TestingFixture.h"

#include "app/Application.h"
#include "data/NumberText.h"
#include "testing/Testing.h"
#include "widgets/NumberEdit.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QPushButton>
#include <QTreeView>
#include <QtTest>

using namespace testingtest;

namespace {

// The environment's locale variables as the program was started with them.
QByteArray startLang;
// Both are filled in main before the application object exists; environmentKept compares them with
// the environment as it is afterwards.
QByteArray startLcAll;

// One numeric question: 2.5 within 0.5.
const QString Seed = QStringLiteral(
    "insert into Tema values (1, 1, 'Тема');\n"
    "insert into Programm values (1, 1, 1, 'П');\n"
    "insert into Doc values (4, 1, 'Документ', '');\n"
    "insert into TemaDoc values (1, 1, 4, 1);\n"
    "insert into Quest (SysQuestCode, SysQuestLevel, TemaCode, TemaLevel, DocCode, DocLevel, RazdCode, GlavaCode,"
    " ParaCode, QuestCode, QuestType, QuestText) values (4, 1, 1, 1, 4, 1, 0, 0, 0, 4, 4, 'Вопрос');\n"
    "insert into QuestProg values (1, 1, 4, 1);\n"
    "insert into Answer values (4, 1, 1, '', 0, 0, 2.5, 0.5);\n"
    "commit;\n");

// Time stands still for the runner: elapsed is 0 however long the test takes, so a slow machine
// doesn't change the outcome.
class StillTime final : public TimeSource {
public:
    void start() override {}
    qint64 elapsedMs() const override { return 0; }
};

// The date, the time and the seed are constants, which makes each run of the runner start from the
// same state.
class FixedClock final : public Clock {
public:
    QDateTime now() const override { return QDateTime(QDate(2026, 3, 4), QTime(10, 0)); }
    quint64 seed() const override { return 7; }
};

} // namespace

// The slots run after main has built app::Application, so they see the locale as the program has
// set it up. One fixture with the seeded base serves the whole run.
class TestLocale : public QObject {
    Q_OBJECT

    TestingFixture m_fx;

private slots:
    void initTestCase()
    {
        // A failure here ends initTestCase, and QTest then skips the tests that need the base.
        QVERIFY(m_fx.setUp());
        m_fx.run(DbKind::BTZ, Seed);
    }

    // The Russian settings were Qt's alone: what the program starts and the C library keep the user's.
    void environmentKept()
    {
        QCOMPARE(qgetenv("LANG"), startLang);
        QCOMPARE(qgetenv("LC_ALL"), startLcAll);
        QCOMPARE(QLocale().name(), QStringLiteral("ru_RU"));
        // The system locale must be Russian too, even when the program was started with
        // LANG=C.UTF-8.
        QCOMPARE(QLocale::system().name(), QStringLiteral("ru_RU"));
    }

    // "shown" is the shortest text of the value, "fixed2" the text with exactly two decimals: 0.5
    // gives "0,5" and "0,50", 12 gives "12" and "12,00".
    void numbers_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("fixed2");
        QTest::newRow("a half") << 0.5 << "0,5"
                                << "0,50";
        QTest::newRow("whole") << 12.0 << "12"
                               << "12,00";
        QTest::newRow("thousands, no group separator") << 12345.25 << "12345,25"
                                                       << "12345,25";
        // -0.125 is exact in binary, so two decimals are a true tie; it goes away from zero, to
        // "-0,13" and not "-0,12".
        QTest::newRow("negative") << -0.125 << "-0,125"
                                  << "-0,13";
    }

    // The formatter the windows and printouts use, and a number field of the editors.
    void numbers()
    {
        QFETCH(double, value);
        QFETCH(QString, shown);
        QCOMPARE(numberText(value), shown);
        QTEST(fixedNumberText(value, 2), "fixed2");
        NumberEdit edit(NumberEdit::Kind::Fractional);
        edit.showValue(value, false);
        QCOMPARE(edit.text(), shown);
        // What the user types reads with a comma or a point.
        edit.setText(QString(shown).replace(QLatin1Char(','), QLatin1Char('.')));
        const std::optional<QVariant> typed = edit.value();
        QVERIFY(typed);
        QCOMPARE(typed->toDouble(), value);
    }

    // The runner's hint for a numeric question and the number its field starts with.
    void runnerHint()
    {
        m_fx.start();
        // The base has to be connected before the runner is built on dm.
        QVERIFY(fmMain->ConnectDB(DbKind::BTZ));
        // The codes are those of Seed: theme 1, document 4 and its one question, which is asked
        // for through qCnt and SelQuest.
        TTema t;
        t.TemaCode = 1;
        t.TemaLevel = 1;
        TDoc d;
        d.DocCode = 4;
        d.DocLevel = 1;
        d.qCnt = 1;
        d.SelQuest = 1;
        t.Docs << d;
        // The list of themes begins with a default TTema; the theme that holds the question comes
        // second.
        TestChoice choice = testsupport::TestChoiceBuilder()
                                .program(1, 1)
                                .keepQuest(false)
                                .showAnsCnt(true)
                                .testType(1)
                                .bounds(0.9, 0.75, 0.5)
                                .themes({TTema(), t})
                                .minutes(45);
        // The runner gets pointers to these three locals, so it is deleted before the function
        // ends.
        ScriptedRandom random;
        StillTime time;
        FixedClock clock;
        auto *r = new TfmTesting(*dm, choice, fmMain);
        r->setRandomSource(&random);
        r->setTimeSource(&time);
        r->setClock(&clock);
        fmTesting = r;
        r->show();
        QPointer<TfmTesting> guard(r);
        // The wait also ends when the runner is gone or has stopped, so a failed start shows at
        // once instead of using up the timeout. The next line then accepts only a drawn question.
        QVERIFY(QTest::qWaitFor([guard] { return !guard || guard->DrawDone || !guard->TestRunning; }));
        QVERIFY(guard && guard->DrawDone);
        // 0,5 is the last number of the Answer row in Seed, the tolerance, and it must come with a
        // comma.
        QCOMPARE(r->stAnsCnt->text(), QStringLiteral("Введите число с допустимым отклонением: 0,5"));
        delete fmTesting.data();
        m_fx.stop();
    }

    // Qt's own file dialog: labels, buttons, the kind, size and date of its rows.
    void fileDialog()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("sub")));
        QFile f(dir.filePath(QStringLiteral("a.txt")));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("abc");
        f.close();
        // The time is set in a second opening, after the content has been written and closed; a
        // later flush of the text would otherwise move the modification time.
        const QDateTime changed(QDate(2026, 3, 4), QTime(10, 5));
        QVERIFY(f.open(QIODevice::ReadWrite));
        QVERIFY(f.setFileTime(changed, QFileDevice::FileModificationTime));
        f.close();

        QFileDialog dialog(nullptr, QStringLiteral("Открыть"), dir.path());
        // Only Qt's own dialog has the child widgets that are looked up by name below.
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.show();
        auto *view = dialog.findChild<QTreeView *>(QStringLiteral("treeView"));
        QVERIFY(view);
        QAbstractItemModel *m = view->model();
        // The file system model fills in the background, so the two rows, "sub" and "a.txt", are
        // waited for.
        QTRY_COMPARE(m->rowCount(view->rootIndex()), 2);
        QStringList headers;
        for (int c = 0; c < 4; ++c)
            headers << m->headerData(c, Qt::Horizontal).toString();
        QCOMPARE(headers.join(QLatin1Char('|')), QStringLiteral("Имя|Размер|Тип|Дата изменения"));
        // Rows are kept by file name, which makes the checks independent of their order. The cells
        // start at column 1: 0 is the size, 1 the kind, 2 the date.
        QMap<QString, QStringList> rows;
        for (int r = 0; r < 2; ++r) {
            QStringList cells;
            for (int c = 1; c < 4; ++c)
                cells << m->index(r, c, view->rootIndex()).data().toString();
            rows.insert(m->index(r, 0, view->rootIndex()).data().toString(), cells);
        }
        QCOMPARE(rows.value(QStringLiteral("sub")).value(1), QStringLiteral("Папка"));
        // Qt's own Russian word for bytes, from its locale data.
        QCOMPARE(rows.value(QStringLiteral("a.txt")).value(0), QStringLiteral("3 байты"));
        QCOMPARE(rows.value(QStringLiteral("a.txt")).value(2), QStringLiteral("04.03.2026 10:05"));
        auto *box = dialog.findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"));
        QVERIFY(box);
        QCOMPARE(box->button(QDialogButtonBox::Cancel)->text(), QStringLiteral("Отмена"));
        auto *fileLabel = dialog.findChild<QLabel *>(QStringLiteral("fileNameLabel"));
        QVERIFY(fileLabel);
        // The ampersand marks the shortcut letter and is part of the label's text.
        QCOMPARE(fileLabel->text(), QStringLiteral("&Имя файла:"));
    }
};

// Written out instead of QTEST_MAIN for two reasons: the variables must be read before the
// application is built, and the application must be the program's own class, since its start is
// what is tested. The test object is created after it and destroyed before it.
int main(int argc, char **argv)
{
    startLang = qgetenv("LANG");
    startLcAll = qgetenv("LC_ALL");
    app::Application application(argc, argv);
    TestLocale test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_locale.moc"
