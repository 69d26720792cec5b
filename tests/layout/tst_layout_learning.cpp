// Every form of the learning program at its own size on the forms' font, over a seeded base.
#include "DialogDriver.h"
#include "FormCase.h"

#include "common/connect/SetDB_BTZConnect.h"
#include "common/connect/SetLibraryConnect.h"
#include "common/frame/About.h"
#include "data/Dataset.h"
#include "learning/LearnProg.h"
#include "learning/LearnQCard.h"
#include "learning/Main.h"
#include "learning/ProgList.h"
#include "learning/QCardSetSel.h"
#include "learning/dmMain.h"

#include <QPointer>
#include <QPushButton>
#include <QTest>

using layoutcase::look;

// Opens the program's windows over one shared connection and fails on any layout problem reported.
// The simple dialogs are built and inspected directly, while the two study tests go through a
// selection form whose button brings up the study form, caught by a queued handler. Both study
// tests share the rows made by again() and delegate to byProgram and byTicket, which return
// problem texts instead of asserting. cleanup runs after each row, so what one row leaves behind
// does not reach the next.
class TestLayoutLearning : public QObject {
    Q_OBJECT
    layoutcase::Bases m_bases;

private slots:
    void initTestCase()
    {
        QVERIFY(m_bases.setUp(QStringLiteral("ВЕЛТ - Модуль обучения")));
        dm = new Tdm;
        fmMain = new TfmMain;
        // Verified because the later tests use dm's transaction; when initTestCase fails, Qt Test
        // skips the test functions.
        QVERIFY(fmMain->ConnectDB(DbKind::BTZ));
    }
    void cleanupTestCase()
    {
        fmMain->close();
        delete fmMain;
        delete dm;
        layoutcase::flushDeletes();
        m_bases.tearDown();
    }
    // Qt Test calls this after every row, not only after every function. The two passes of an
    // "again" row happen inside one row, so the layouts are not forgotten between them.
    void cleanup()
    {
        layoutcase::flushDeletes();
        m_bases.forgetLayouts();
    }

    void mainWindow()
    {
        const QStringList found = look(fmMain, "learning", "fmMain");
        QVERIFY2(found.isEmpty(), qPrintable(found.join('\n')));
    }

    void dialogs_data()
    {
        QTest::addColumn<QString>("form");
        for (const char *f : {"fmAbout", "fmSetDB_BTZConnect", "fmSetLibraryConnect"})
            QTest::newRow(f) << QString::fromLatin1(f);
    }
    // The final else takes whatever name is left, here fmSetLibraryConnect, so a new name in
    // dialogs_data needs its own branch. The unique_ptr deletes the dialog even when a check
    // returns early, and a deleted child detaches itself from its parent fmMain.
    void dialogs()
    {
        QFETCH(QString, form);
        std::unique_ptr<QWidget> w;
        if (form == QLatin1String("fmAbout"))
            w.reset(new TfmAbout(QStringLiteral("Модуль обучения"), fmMain));
        else if (form == QLatin1String("fmSetDB_BTZConnect"))
            w.reset(new TfmSetDB_BTZConnect(fmMain, false));
        else
            w.reset(new TfmSetLibraryConnect(fmMain));
        const QStringList found = look(w.get(), "learning", form);
        QVERIFY2(found.isEmpty(), qPrintable(found.join('\n')));
    }

    // The studies on a fresh configuration, and again after a session that closed them.
    void studyByProgram_data() { again(); }
    void studyByTicket_data() { again(); }

    // The program list, then the study of its current program, shown modally by its select button.
    void studyByProgram()
    {
        QFETCH(bool, again);
        // The first pass opens and closes the forms without a suffix; the second inspects them as
        // fmProgList_again and fmLearnProg_again.
        if (again)
            QVERIFY(byProgram(false, QString()).isEmpty());
        const QStringList found = byProgram(true, again ? QStringLiteral("_again") : QString());
        QVERIFY2(found.isEmpty(), qPrintable(found.join('\n')));
    }

    void studyByTicket()
    {
        QFETCH(bool, again);
        if (again)
            QVERIFY(byTicket(false, QString()).isEmpty());
        const QStringList found = byTicket(true, again ? QStringLiteral("_again") : QString());
        QVERIFY2(found.isEmpty(), qPrintable(found.join('\n')));
    }

private:
    // Kept outside the private slots, as are byProgram and byTicket, so Qt Test does not run it as
    // a test.
    static void again()
    {
        QTest::addColumn<bool>("again");
        QTest::newRow("fresh") << false;
        QTest::newRow("again") << true;
    }

    // Problems found; not looking, the forms are only opened and closed.
    QStringList byProgram(bool looking, const QString &suffix)
    {
        // QPointer turns null if the list is destroyed during the selection or the flush, which
        // makes the later delete harmless.
        QPointer<TfmProgList> list = new TfmProgList(dm->IBTransaction1, dm->choice, fmMain);
        QStringList found = look(list, "learning", QStringLiteral("fmProgList") + suffix);
        testsupport::DialogDriver driver;
        bool seen = false;
        // Has to be queued before bSelectClick, which does not return while the modal form is
        // open. The handler closes whatever widget it receives, so the call can end; one of
        // another class leaves seen false.
        driver.handleNext([&](QWidget *w) {
            if (auto *form = qobject_cast<TfmLearnProg *>(w)) {
                seen = true;
                if (looking)
                    found << look(form, "learning", QStringLiteral("fmLearnProg") + suffix);
            }
            w->close();
        });
        list->bSelectClick();
        layoutcase::flushDeletes();
        delete list.data();
        if (!seen)
            found << QStringLiteral("fmLearnProg not shown");
        // When not looking, layout findings of the list are dropped and only a study form that
        // failed to appear counts. For example, one finding on fmProgList with the study shown
        // gives an empty result.
        return looking ? found : found.filter(QStringLiteral("not shown"));
    }

    // The same course as byProgram, starting from the chooser, with fmLearnQCard as the expected
    // study form.
    QStringList byTicket(bool looking, const QString &suffix)
    {
        QPointer<TfmQCardSetSel> chooser = new TfmQCardSetSel(dm->IBTransaction1, fmMain);
        QStringList found = look(chooser, "learning", QStringLiteral("fmQCardSetSel") + suffix);
        testsupport::DialogDriver driver;
        bool seen = false;
        driver.handleNext([&](QWidget *w) {
            if (auto *form = qobject_cast<TfmLearnQCard *>(w)) {
                seen = true;
                if (looking)
                    found << look(form, "learning", QStringLiteral("fmLearnQCard") + suffix);
            }
            w->close();
        });
        // Goes through the button itself with mouse events, where byProgram calls the click method
        // directly.
        QTest::mouseClick(chooser->bSelect, Qt::LeftButton);
        layoutcase::flushDeletes();
        delete chooser.data();
        if (!seen)
            found << QStringLiteral("fmLearnQCard not shown");
        return looking ? found : found.filter(QStringLiteral("not shown"));
    }
};

QTEST_MAIN(TestLayoutLearning)
#include "tst_layout_learning.moc"
