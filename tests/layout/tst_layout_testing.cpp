// Every form of the testing program at its own size on the forms' font, over seeded bases; the
// test runner on a question of every type.
#include "DialogDriver.h"
#include "FormCase.h"
#include "TestChoiceBuilder.h"

#include "common/connect/SetDB_BTZConnect.h"
#include "common/connect/SetDB_PersConnect.h"
#include "common/connect/SetDB_ProtConnect.h"
#include "common/connect/SetLibraryConnect.h"
#include "common/frame/About.h"
#include "common/frame/SharedState.h"
#include "common/lists/TestType.h"
#include "common/protocols/ProtList.h"
#include "common/protocols/ProtView.h"
#include "data/Dataset.h"
#include "testing/FirmList.h"
#include "testing/Main.h"
#include "testing/PersList.h"
#include "testing/PostList.h"
#include "testing/TestTypeList.h"
#include "testing/Testing.h"
#include "testing/composer/Lessons.h"
#include "testing/composer/ProgList.h"
#include "testing/dmMain.h"
#include "testing/tickets/QCardSet.h"
#include "testing/tickets/TaskList.h"
#include "widgets/DataGrid.h"

#include <QCheckBox>
#include <QPointer>
#include <QPushButton>
#include <QSet>
#include <QTest>

#include <functional>

using layoutcase::look;
using testsupport::TestChoiceBuilder;

// Opens the testing program's windows over seeded bases and collects what the layout check finds
// in them as strings; a case passes when its list is empty. initTestCase creates the shared data
// module and main window and fills a table of form names and factories. forms_data turns that
// table into rows and forms opens each row through its factory, so a form added to the table is
// covered without further code. The test runner stays outside the table, as it has to be clicked
// from question to question. The forms are opened on one shared choice, which some factories
// change first.
class TestLayoutTesting : public QObject {
    Q_OBJECT
    layoutcase::Bases m_bases;
    // QMap iterates in key order, so the rows run alphabetically and not as listed in
    // initTestCase. That matters for m_choice: fmLessons sets it before fmPersList uses it, and
    // fmTestType replaces it before fmTestTypeList. A row run alone starts from whatever its own
    // factory sets.
    QMap<QString, std::function<QWidget *()>> m_open;
    TestChoice m_choice; // what each form is opened on

private slots:
    void initTestCase()
    {
        QVERIFY(m_bases.setUp(QStringLiteral("ВЕЛТ - Модуль тестирования")));
        // The factories dereference dm and pass fmMain on, so both must exist before a row runs
        // and stay until cleanupTestCase.
        dm = new Tdm;
        fmMain = new TfmMain;
        QVERIFY(fmMain->ConnectDB(DbKind::BTZ));
        QVERIFY(fmMain->ConnectDB(DbKind::Person));
        QVERIFY(fmMain->ConnectDB(DbKind::Prot));
        m_open[QStringLiteral("fmPersList")] = [this] { return new TfmPersList(*dm, m_choice, fmMain); };
        m_open[QStringLiteral("fmFirmList")] = [this] { return new TfmFirmList(*dm, m_choice, fmMain); };
        m_open[QStringLiteral("fmPostList")] = [this] { return new TfmPostList(*dm, m_choice, fmMain); };
        m_open[QStringLiteral("fmProgList")] = [this] { return new TfmProgList(dm->IBTransaction1, m_choice, fmMain); };
        m_open[QStringLiteral("fmQCardSet")] = [this] { return new TfmQCardSet(*dm, m_choice, fmMain); };
        m_open[QStringLiteral("fmTaskList")] = [this] { return new TfmTaskList(*dm, m_choice, fmMain); };
        m_open[QStringLiteral("fmTestTypeList")] = [this] { return new TfmTestTypeList(*dm, m_choice, fmMain); };
        m_open[QStringLiteral("fmTestType")] = [this] {
            // Assigns a whole new choice: the person and program set for fmLessons are gone for
            // the forms that follow.
            m_choice = TestChoiceBuilder().regulation(1);
            auto *f = new TfmTestType(*dm, m_choice, fmMain);
            f->ViewOnly = 1;
            return f;
        };
        m_open[QStringLiteral("fmLessons")] = [this] {
            m_choice = TestChoiceBuilder().regulation(1).person(1).program(1, 2);
            return new TfmLessons(*dm, m_choice, fmMain);
        };
        m_open[QStringLiteral("fmProtList")] = [this] {
            auto *f = new TfmProtList(*dm, m_choice, fmMain);
            f->setViewOnly(true);
            return f;
        };
        m_open[QStringLiteral("fmProtView")] = [this] {
            // Changes one field and keeps the rest of the choice as the earlier factories left it.
            m_choice.CurProtCode = 2;
            auto *f = new TfmProtView(*dm, m_choice, fmMain);
            f->FullView = false;
            return f;
        };
        m_open[QStringLiteral("fmAbout")] = [] { return new TfmAbout(QStringLiteral("Модуль тестирования"), fmMain); };
        m_open[QStringLiteral("fmSetDB_BTZConnect")] = [] { return new TfmSetDB_BTZConnect(fmMain, false); };
        m_open[QStringLiteral("fmSetDB_PersConnect")] = [] { return new TfmSetDB_PersConnect(fmMain); };
        m_open[QStringLiteral("fmSetDB_ProtConnect")] = [] { return new TfmSetDB_ProtConnect(fmMain); };
        m_open[QStringLiteral("fmSetLibraryConnect")] = [] { return new TfmSetLibraryConnect(fmMain); };
    }
    void cleanupTestCase()
    {
        // The window is closed and deleted while the data module still exists; the bases go last,
        // after the pending deletes have run.
        fmMain->close();
        delete fmMain;
        delete dm;
        layoutcase::flushDeletes();
        m_bases.tearDown();
    }
    // Runs after each data row, so a layout left by one row does not reach the next.
    void cleanup()
    {
        layoutcase::flushDeletes();
        m_bases.forgetLayouts();
    }

    // The main window has no factory because it already exists for the whole run.
    void mainWindow()
    {
        const QStringList found = look(fmMain, "testing", "fmMain");
        QVERIFY2(found.isEmpty(), qPrintable(found.join('\n')));
    }

    void forms_data()
    {
        QTest::addColumn<QString>("form");
        QTest::addColumn<bool>("again");
        // On a fresh configuration, and again after a session that closed the form.
        for (auto it = m_open.cbegin(); it != m_open.cend(); ++it) {
            QTest::newRow(qPrintable(it.key())) << it.key() << false;
            // Each form gives two rows, for example fmAbout and fmAbout/again.
            QTest::newRow(qPrintable(it.key() + QStringLiteral("/again"))) << it.key() << true;
        }
    }
    void forms()
    {
        QFETCH(QString, form);
        QFETCH(bool, again);
        // The session uses a form of its own; the one looked at below comes from a second call of
        // the factory.
        if (again)
            QVERIFY(layoutcase::session(m_open.value(form)));
        const QStringList found =
            layoutcase::lookAtOpened(m_open.value(form), "testing", again ? form + QStringLiteral("_again") : form);
        QVERIFY2(found.isEmpty(), qPrintable(found.join('\n')));
    }

    // The runner over the first theme's first document: every question drawn is looked at, each
    // question type once, on a fresh configuration and again after that first test, which ended
    // on another question type.
    void runner_data()
    {
        QTest::addColumn<bool>("again");
        QTest::newRow("fresh") << false;
        QTest::newRow("again") << true;
    }
    void runner()
    {
        QFETCH(bool, again);
        // A fresh row starts at pass 1 and runs once, looking. An "again" row runs pass 0 without
        // looking and then pass 1, which sees what the first run left behind.
        for (int pass = again ? 0 : 1; pass < 2; ++pass)
            runOnce(pass == 1, again ? QStringLiteral("_again") : QString());
    }

private:
    void runOnce(bool looking, const QString &suffix)
    {
        TTema t;
        t.TemaCode = 1;
        t.TemaLevel = 2;
        TDoc d;
        d.DocCode = 1;
        d.DocLevel = 2;
        d.qCnt = 6;
        d.SelQuest = 6;
        t.Docs << d;
        // An empty TTema comes first in the list, so the real theme is at index 1.
        m_choice = TestChoiceBuilder().themes({TTema(), t}).minutes(45).program(1, 2).testType(1).showAnsCnt(true);
        testsupport::DialogDriver driver;
        QPointer<TfmTesting> r = new TfmTesting(*dm, m_choice, fmMain);
        fmTesting = r;
        r->show();
        // The wait ends when the questions are drawn, but also when the runner is deleted or its
        // test stops, so that those cases do not use up the timeout. The next line accepts only
        // the first outcome.
        QVERIFY(QTest::qWaitFor([r] { return !r || r->DrawDone || !r->TestRunning; }));
        QVERIFY(r && r->DrawDone);
        QStringList found;
        QSet<int> types;
        // The counter only limits the number of steps; the question looked at is the runner's own
        // CurQuestIdx. Two questions of one type give one look, as the second finds its type in
        // the set.
        for (int i = 0; i < r->QuestEls.size(); ++i) {
            const int type = r->QuestEls.at(r->CurQuestIdx).QuestType;
            if (looking && !types.contains(type)) {
                types << type;
                found << look(r, "testing", QStringLiteral("fmTesting_type%1").arg(type) + suffix);
            }
            if (r->bNext->isEnabled())
                QTest::mouseClick(r->bNext, Qt::LeftButton);
        }
        // The trainee's mark ticked: light red beside the light green of "Авто показ".
        if (looking && r->cbLabel->isEnabled()) {
            QTest::mouseClick(r->cbLabel, Qt::LeftButton);
            found << look(r, "testing", QStringLiteral("fmTesting_marked") + suffix);
        }
        QVERIFY2(found.isEmpty(), qPrintable(found.join('\n')));
        r->TestRunning = false;
        r->close();
        layoutcase::flushDeletes();
        // If closing already deleted the runner, the QPointer is null and this does nothing.
        delete r.data();
    }
};

QTEST_MAIN(TestLayoutTesting)
#include "tst_layout_testing.moc"
