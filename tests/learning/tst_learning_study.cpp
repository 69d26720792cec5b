// The two studies on a real base: the program chooser, the study by program with its themes,
// documents and questions, the ticket chooser and the study by ticket, and the viewers that
// follow the current question.
#include "LearningFixture.h"
#include "TestSupport.h"

#include "common/library/LibraryView.h"
#include "common/library/ViewLib.h"
#include "common/library/ViewPict.h"
#include "data/Dataset.h"
#include "learning/LearnProg.h"
#include "learning/LearnQCard.h"
#include "learning/ProgList.h"
#include "learning/QCardSetSel.h"
#include "widgets/DataGrid.h"

#include <QBuffer>
#include <QCheckBox>
#include <QDateTime>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <functional>

using namespace learningtest;
using testsupport::DialogDriver;

namespace {

// Encodes a 4 by 3 image of one colour to PNG bytes in memory. The bytes go into the base and are
// later compared with cached files, so pictures that must be told apart need different colours.
QByteArray png(QRgb colour)
{
    QImage image(4, 3, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Two themes; theme 1 has documents 1 and 2 with questions of program 1 and document 3 with a
// question of no program; theme 2 has document 1 of level 2, whose questions 20/1 and 20/2 (one
// code, two levels, a picture each) are in program 3. Program 2 has no questions.
const char *const Rows = R"(
insert into Tema values (1, 1, 'Тема А');
insert into Tema values (2, 1, 'Тема Б');
insert into Doc (DocCode, DocLevel, DocName) values (1, 1, 'Документ 1');
insert into Doc (DocCode, DocLevel, DocName) values (2, 1, 'Документ 2');
insert into Doc (DocCode, DocLevel, DocName) values (3, 1, 'Документ 3');
insert into Doc (DocCode, DocLevel, DocName) values (1, 2, 'Документ 1, уровень 2');
insert into TemaDoc values (1, 1, 1, 1);
insert into TemaDoc values (1, 1, 2, 1);
insert into TemaDoc values (1, 1, 3, 1);
insert into TemaDoc values (2, 1, 1, 2);
insert into Quest (SysQuestCode, SysQuestLevel, TemaCode, TemaLevel, DocCode, DocLevel, RazdCode, GlavaCode, ParaCode, QuestCode, QuestText, HelpFile, PictFile)
  values (1, 1, 1, 1, 1, 1, 1, 1, 2, 1, 'Первый', 'sub/doc.htm#a', '.png');
insert into Quest (SysQuestCode, SysQuestLevel, TemaCode, TemaLevel, DocCode, DocLevel, RazdCode, GlavaCode, ParaCode, QuestCode, QuestText, HelpFile)
  values (2, 1, 1, 1, 1, 1, 1, 1, 1, 5, 'Второй', 'sub/none.htm#a');
insert into Quest (SysQuestCode, SysQuestLevel, TemaCode, TemaLevel, DocCode, DocLevel, RazdCode, GlavaCode, ParaCode, QuestCode, QuestText)
  values (3, 1, 1, 1, 1, 1, 2, 1, 1, 1, 'Третий');
insert into Quest (SysQuestCode, SysQuestLevel, TemaCode, TemaLevel, DocCode, DocLevel, RazdCode, GlavaCode, ParaCode, QuestCode, QuestText)
  values (4, 1, 1, 1, 1, 1, 1, 1, 1, 1, 'Не в программе');
insert into Quest (SysQuestCode, SysQuestLevel, TemaCode, TemaLevel, DocCode, DocLevel, RazdCode, GlavaCode, ParaCode, QuestCode, QuestText)
  values (5, 1, 1, 1, 2, 1, 1, 1, 1, 1, 'Пятый');
insert into Quest (SysQuestCode, SysQuestLevel, TemaCode, TemaLevel, DocCode, DocLevel, RazdCode, GlavaCode, ParaCode, QuestCode, QuestText)
  values (6, 1, 1, 1, 2, 1, 1, 1, 1, 2, 'Шестой');
insert into Quest (SysQuestCode, SysQuestLevel, TemaCode, TemaLevel, DocCode, DocLevel, RazdCode, GlavaCode, ParaCode, QuestCode, QuestText)
  values (7, 1, 1, 1, 3, 1, 1, 1, 1, 1, 'Седьмой');
insert into Quest (SysQuestCode, SysQuestLevel, TemaCode, TemaLevel, DocCode, DocLevel, RazdCode, GlavaCode, ParaCode, QuestCode, QuestText, PictFile)
  values (20, 1, 2, 1, 1, 2, 1, 1, 1, 1, 'Двадцатый, уровень 1', '.png');
insert into Quest (SysQuestCode, SysQuestLevel, TemaCode, TemaLevel, DocCode, DocLevel, RazdCode, GlavaCode, ParaCode, QuestCode, QuestText, PictFile)
  values (20, 2, 2, 1, 1, 2, 1, 1, 1, 2, 'Двадцатый, уровень 2', '.png');
insert into Programm values (1, 1, 1, 'Программа 1');
insert into Programm values (2, 1, 2, 'Пустая программа');
insert into Programm values (3, 1, 3, 'Программа 3');
insert into QuestProg values (1, 1, 1, 1);
insert into QuestProg values (1, 1, 2, 1);
insert into QuestProg values (1, 1, 3, 1);
insert into QuestProg values (1, 1, 5, 1);
insert into QuestProg values (1, 1, 6, 1);
insert into QuestProg values (3, 1, 20, 1);
insert into QuestProg values (3, 1, 20, 2);
insert into QCardSet values (1, 'Комплект 1', 1, 1);
insert into QCardSet values (2, 'Комплект без билетов', 1, 1);
insert into QCard values (1, 1, 'Билет 1');
insert into QCard values (1, 2, 'Билет без заданий');
insert into QCardList values (1, 1, 1, 1);
insert into QCardList values (1, 1, 3, 1);
insert into QCardList values (1, 1, 20, 2);
commit;
)";

// Reads one field from row 0 to the last by row number, as text, so that counts and codes can be
// compared with a plain string list. An empty dataset gives an empty list.
QStringList column(Dataset *ds, const QString &field)
{
    QStringList out;
    for (int r = 0; r < ds->rowCount(); ++r)
        out << ds->value(r, ds->fieldIndex(field)).toString();
    return out;
}

// Locates a question by both parts of its key. The code alone is not enough: 20 exists at levels 1
// and 2. The result is false when the dataset has no such row, and the callers check it.
bool moveTo(Dataset *ds, int code, int level = 1)
{
    return ds->locate(QStringLiteral("SYSQUESTCODE;SYSQUESTLEVEL"), {code, level});
}

// The order in which the viewers first appear.
class ShowOrder : public QObject {
public:
    // Installed on the application, the filter sees events of windows that do not exist yet. It
    // has to be created before the study opens.
    ShowOrder() { qApp->installEventFilter(this); }
    QStringList shown;

protected:
    bool eventFilter(QObject *o, QEvent *e) override
    {
        // Each show event adds an entry, so a viewer hidden and shown again would be listed twice,
        // and the comparison with the expected order would notice it.
        if (e->type() == QEvent::Show && (qobject_cast<TfmViewLib *>(o) || qobject_cast<TfmViewPict *>(o)))
            shown << QString::fromLatin1(o->metaObject()->className());
        // The event is only watched. Returning true would stop it from reaching the viewer.
        return false;
    }
};

} // namespace

// The rows and library files are made once in initTestCase() and shared by the tests, while the
// program is started and stopped around each one. A test therefore must leave the rows as it found
// them. Most tests open a study through studyProgram() or studyTicket(), copy what they need into
// locals while the form is open, and compare after it has closed.
class TestLearningStudy : public QObject {
    Q_OBJECT

private:
    LearningFixture m_fx;
    QTemporaryDir m_lib;
    // One colour for each stored picture, so a mix-up between questions or between levels shows up
    // as different bytes.
    QByteArray m_pict1 = png(qRgb(200, 0, 0));
    QByteArray m_pict20 = png(qRgb(0, 200, 0));
    QByteArray m_pict20b = png(qRgb(0, 0, 200));
    // Guarded pointers: they turn null when the form is deleted, so the helpers can test them for
    // reuse and cleanup() can delete them whether or not a test opened the form.
    QPointer<TfmProgList> m_list;
    QPointer<TfmQCardSetSel> m_chooser;

    // Fills the picture of a row that already exists. The bytes are bound as a parameter since PNG
    // data cannot stand in the SQL text. For an unknown code and level the update would change
    // nothing and report no error here.
    void setPicture(int code, int level, const QByteArray &bytes)
    {
        auto c = m_fx.base().connect();
        fb::Query q(&c->tr, QStringLiteral("update Quest set PictBody = :PictBody "
                                           "where SysQuestCode = :Code and SysQuestLevel = :Lvl"));
        q.setParam(QStringLiteral("PictBody"), bytes);
        q.setParam(QStringLiteral("Code"), code);
        q.setParam(QStringLiteral("Lvl"), level);
        q.execute();
        // The picture is written on a connection of its own, and the program's connection can see
        // it only after this commit.
        c->tr.commit();
    }

    // The program list on the program, then its study, handed to inspect while it is open.
    void studyProgram(int progCode, const std::function<void(TfmLearnProg *)> &inspect)
    {
        // A list left from an earlier call in the same test is used again; pictureReused() goes
        // through here twice with one list.
        if (!m_list) {
            m_list = new TfmProgList(dm->IBTransaction1, dm->choice, fmMain);
            m_list->show();
        }
        // In a helper, a failed QVERIFY returns from the helper only. The test is marked failed,
        // but the caller goes on with its locals still at their initial values.
        QVERIFY(m_list->dstProg->locate(QStringLiteral("PROGCODE"), progCode));
        DialogDriver driver;
        // The handler is set before the click, because it has to be waiting when the study window
        // opens. A failed check inside inspect leaves only that lambda, so the window is still
        // closed below.
        driver.handleNext([&](QWidget *w) {
            if (auto *form = qobject_cast<TfmLearnProg *>(w))
                inspect(form);
            // Closes whatever window came, even if it is not the study. In that case inspect has
            // not run and the test fails on its untouched locals.
            w->close();
        });
        m_list->bSelectClick();
        // Tests check straight after this call that the viewers are gone, so deletions put off
        // while the form was closing must be finished here.
        flushDeletes();
    }

    // The chooser on the program, set and ticket; then the study of the ticket.
    void studyTicket(int set, int ticket, const std::function<void(TfmLearnQCard *)> &inspect)
    {
        // The order matters: the sets shown depend on the current program and the tickets on the
        // current set, so each locate works on rows chosen by the one before. Both sets in the
        // data belong to program 1, which is why it is fixed.
        openChooser();
        QVERIFY(m_chooser->dstProg->locate(QStringLiteral("PROGCODE"), 1));
        QVERIFY(m_chooser->dstQCardSet->locate(QStringLiteral("QCARDSETCODE"), set));
        QVERIFY(m_chooser->dstQCard->locate(QStringLiteral("QCARDCODE"), ticket));
        DialogDriver driver;
        driver.handleNext([&](QWidget *w) {
            if (auto *form = qobject_cast<TfmLearnQCard *>(w))
                inspect(form);
            w->close();
        });
        // A mouse click, unlike the direct call in studyProgram(), also depends on the button
        // being enabled: with bSelect disabled no study would open.
        QTest::mouseClick(m_chooser->bSelect, Qt::LeftButton);
        flushDeletes();
    }

    // Opens the chooser once per test and keeps it for later calls; cleanup() deletes it.
    void openChooser()
    {
        if (!m_chooser) {
            m_chooser = new TfmQCardSetSel(dm->IBTransaction1, fmMain);
            m_chooser->show();
        }
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_fx.setUp());
        QVERIFY(m_lib.isValid());
        // The rows have to be in place before the pictures, since setPicture() only updates.
        m_fx.run(QString::fromUtf8(Rows));
        setPicture(1, 1, m_pict1);
        setPicture(20, 1, m_pict20);
        setPicture(20, 2, m_pict20b);
        // QFile creates files but not folders, so "sub" must exist before sub/doc.htm is opened
        // for writing.
        QVERIFY(QDir(m_lib.path()).mkpath(QStringLiteral("sub")));
        // The file sub/none.htm, named by question 2, is left out on purpose: viewers() needs a
        // document that cannot be found.
        for (const char *name : {"index.htm", "sub/doc.htm"}) {
            QFile f(m_lib.filePath(QString::fromLatin1(name)));
            QVERIFY(f.open(QIODevice::WriteOnly));
            // The anchor "a" is the one that question 1 names in 'sub/doc.htm#a'.
            f.write("<html><body><p>top</p><a name=\"a\"></a><p>anchor</p></body></html>");
        }
    }

    void init()
    {
        // The catalogue path fixes the library folder: HelpFile values such as 'sub/doc.htm' are
        // found relative to the folder of index.htm.
        m_fx.start(QStringLiteral("[Library]\nKatalog=") + m_lib.filePath(QStringLiteral("index.htm")));
        QVERIFY(fmMain->ConnectDB());
    }

    void cleanup()
    {
        // The forms go before the program stops, since they were built on its transaction and main
        // window.
        delete m_list;
        delete m_chooser;
        m_fx.stop();
        // No viewer may be left for the next test, which would otherwise find one already open.
        QVERIFY(fmViewLib.isNull() && fmViewPict.isNull());
    }

    // Refused: the list stays and no study opens.
    void programWithoutQuestions()
    {
        m_list = new TfmProgList(dm->IBTransaction1, dm->choice, fmMain);
        m_list->show();
        QVERIFY(m_list->dstProg->locate(QStringLiteral("PROGCODE"), 2));
        // The driver exists before the click so that it can answer the message and record its
        // text, caption and icon.
        DialogDriver driver;
        m_list->bSelectClick();
        // Exactly one window: the message, with no study form after it.
        QCOMPARE(driver.count(), 1);
        QCOMPARE(driver.last().text, QStringLiteral("По выбранной программе нет заданий"));
        QCOMPARE(driver.last().caption, QStringLiteral("Внимание"));
        QCOMPARE(driver.last().icon, QMessageBox::Information);
        QVERIFY(m_list->isVisible());
        QVERIFY(fmLearnProg.isNull());
    }

    // Counts per theme and document, only the documents with questions of the program, and the
    // questions in the order of section, chapter, paragraph and number.
    void byProgram()
    {
        QStringList themes, docs, quests, footers;
        QString caption, prog;
        // Everything is copied out while the form is open, because it is gone once studyProgram()
        // returns.
        studyProgram(1, [&](TfmLearnProg *f) {
            caption = f->windowTitle();
            prog = f->lbProg->text();
            // Codes and counts are joined into one list, codes first. Documents 1 and 2 with 3 and
            // 2 questions give "1", "2", "3", "2".
            themes = column(f->dstTema, QStringLiteral("TEMACODE")) + column(f->dstTema, QStringLiteral("QCNT"));
            docs = column(f->dstTemaDoc, QStringLiteral("DOCCODE")) + column(f->dstTemaDoc, QStringLiteral("QCNT"));
            quests = column(f->dstProgQuest, QStringLiteral("SYSQUESTCODE"));
            // The totals are recalculated before they are read, so the texts below do not depend
            // on whether the grid has already done it.
            f->ehTemaList->updateFooters();
            f->ehDocList->updateFooters();
            footers << f->ehTemaList->footerText(3) << f->ehDocList->footerText(0) << f->ehDocList->footerText(3);
        });
        QCOMPARE(caption, QStringLiteral("Обучение по программам"));
        QCOMPARE(prog, QStringLiteral("Программа 1"));
        // Only theme 1 has questions of program 1: 1, 2, 3, 5 and 6, which makes 5. Theme 2
        // belongs to program 3 and is absent.
        QCOMPARE(themes, (QStringList{"1", "5"}));
        // Document 3 is missing since its question 7 is in no program. Question 4 is likewise not
        // counted, which leaves document 1 with 3.
        QCOMPARE(docs, (QStringList{"1", "2", "3", "2"}));
        // These are the questions of document 1 only. By section, chapter, paragraph and number,
        // question 2 is 1/1/1/5, question 1 is 1/1/2/1 and question 3 is 2/1/1/1, so paragraph
        // outranks number and section outranks both.
        QCOMPARE(quests, (QStringList{"2", "1", "3"}));
        // In turn: questions over all themes, the number of documents, and questions over the
        // documents, 3 + 2.
        QCOMPARE(footers, (QStringList{"5", "2", "5"}));
        // The choice outlives the study form; lastProgramSelected() relies on that.
        QCOMPARE(dm->choice.CurProgCode, 1);
        QCOMPARE(dm->choice.CurProgName, QStringLiteral("Программа 1"));
    }

    // The program studied last is where the list opens next time.
    void lastProgramSelected()
    {
        studyProgram(3, [](TfmLearnProg *) {});
        // The first list is deleted so that the new one can learn the program only from
        // dm->choice, not from a position it still holds.
        delete m_list;
        flushDeletes();
        auto *list = new TfmProgList(dm->IBTransaction1, dm->choice, fmMain);
        m_list = list;
        list->show();
        QCOMPARE(list->dstProg->value(QStringLiteral("PROGCODE")).toInt(), 3);
    }

    // The program stays read-only and holds no transaction of the base back: with its lists open
    // and moved through while other users save, the oldest active transaction follows them.
    void openListsLetTheBaseCollect()
    {
        studyProgram(1, [&](TfmLearnProg *f) {
            // A separate connection reads the transaction marks, apart from the program's own.
            auto monitor = m_fx.base().connect();
            const testsupport::TransactionMarks before = testsupport::transactionMarks(monitor->db);
            for (int i = 0; i < 8; ++i) {
                // Stands in for another user saving. Each run commits, so the transaction counter
                // moves on, while setting the name to itself leaves the data unchanged for the
                // other tests.
                m_fx.run(QStringLiteral("update Programm set ProgName = ProgName;\ncommit;\n"));
                // Visits questions 1, 2, 3, 1, 2, 3, 1, 2, so the lists keep working during the
                // saves.
                QVERIFY(moveTo(f->dstProgQuest, 1 + i % 3));
            }
            const testsupport::TransactionMarks after = testsupport::transactionMarks(monitor->db);
            // Eight commits must move the mark by at least eight, from 100 to 108 or more, say. A
            // transaction kept open by the lists would hold it near its old place.
            QVERIFY2(after.oldestActive >= before.oldestActive + 8,
                     qPrintable(QStringLiteral("%1 -> %2").arg(before.oldestActive).arg(after.oldestActive)));
            // The gap to the next transaction must stay small as well, at most 3, so that nothing
            // old is left behind.
            QVERIFY2(after.next - after.oldestActive <= 3,
                     qPrintable(QStringLiteral("%1 of %2").arg(after.oldestActive).arg(after.next)));
            QVERIFY(dm->IBTransaction1->options().readOnly);
        });
    }

    void cellButtons()
    {
        QList<bool> states;
        studyProgram(1, [&](TfmLearnProg *f) {
            DataGrid *g = f->ehQuestList;
            // The question text is the last column, and its cells carry the two buttons: 0 for the
            // document, 1 for the picture.
            const int text = g->columnCount() - 1;
            auto state = [&](int row) {
                const auto &buttons = g->column(text).buttons();
                states << buttons.at(0).enabled(row) << buttons.at(1).enabled(row);
            };
            // The rows stand in the order 2, 1, 3, as byProgram() shows, so row 0 is question 2,
            // row 1 question 1 and row 2 question 3.
            QVERIFY(moveTo(f->dstProgQuest, 1));
            state(0); // question 2, not current
            state(1); // question 1, current: a document and a picture
            QVERIFY(moveTo(f->dstProgQuest, 2));
            state(0); // question 2, current: a document only
            QVERIFY(moveTo(f->dstProgQuest, 3));
            state(2); // question 3, current: neither
            QCOMPARE(g->column(text).title(), QStringLiteral("Задание"));
            QCOMPARE(g->column(text).buttons().at(0).hint, QStringLiteral("Посмотреть документ"));
            QCOMPARE(g->column(text).buttons().at(1).hint, QStringLiteral("Посмотреть рисунок"));
        });
        // Four calls with two buttons each. Question 2 has its document button enabled although
        // the file is missing: the button follows the question's field, and the missing file is
        // reported only on opening.
        QCOMPARE(states, (QList<bool>{false, false, true, true, true, false, false, false}));
    }

    void viewers_data()
    {
        QTest::addColumn<bool>("byTicket");
        QTest::addColumn<bool>("doc");
        QTest::addColumn<bool>("pict");
        QTest::addColumn<QStringList>("order");
        const QString lib = QStringLiteral("TfmViewLib"), pict = QStringLiteral("TfmViewPict");
        // The same box settings give a different order in the two studies: by program the document
        // comes first, by ticket the picture.
        QTest::newRow("by program, both off") << false << false << false << QStringList();
        QTest::newRow("by program, document") << false << true << false << QStringList{lib};
        QTest::newRow("by program, both") << false << true << true << QStringList{lib, pict};
        QTest::newRow("by ticket, both off") << true << false << false << QStringList();
        QTest::newRow("by ticket, picture") << true << false << true << QStringList{pict};
        QTest::newRow("by ticket, both") << true << true << true << QStringList{pict, lib};
    }

    // Moving to question 1 (a document and a picture) from question 3 (neither) shows what the
    // boxes ask for, in the study's order; a missing document is reported. The viewers go with
    // the study form.
    void viewers()
    {
        QFETCH(bool, byTicket);
        QFETCH(bool, doc);
        QFETCH(bool, pict);
        QFETCH(QStringList, order);
        ShowOrder shows;
        QString docFile, pictFile, missing;
        // The two forms hold their questions in differently named datasets, so the dataset is
        // passed beside the common base form.
        auto drive = [&](StudyForm *f, Dataset *quests) {
            // Starting from a question with neither file means that ticking the boxes opens
            // nothing yet; the move to question 1 is what brings the viewers up.
            QVERIFY(moveTo(quests, 3));
            f->cbLib->setChecked(doc);
            f->cbPict->setChecked(pict);
            QVERIFY(moveTo(quests, 1));
            // The buttons follow what the question has, not the boxes, so they are enabled even in
            // the rows with both boxes off.
            QVERIFY(f->bbLib->isEnabled() && f->bbPict->isEnabled());
            // Read now, since the viewers are destroyed with the form. A viewer that never opened
            // gives an empty string.
            docFile = fmViewLib ? fmViewLib->HtmlViewer->currentFile() : QString();
            pictFile = fmViewPict ? fmViewPict->currentFile() : QString();
            // Ticket 1 holds questions 1, 3 and 20/2 but not question 2, so the missing document
            // can be tried only by program.
            if (!byTicket && doc) {
                // A second driver, inside the one that is handling the study window, takes the
                // message raised by the move.
                DialogDriver driver;
                QVERIFY(moveTo(quests, 2));
                missing = driver.last().text + QLatin1Char('|') + driver.last().caption;
            }
        };
        if (byTicket)
            studyTicket(1, 1, [&](TfmLearnQCard *f) { drive(f, f->dstQuest); });
        else
            studyProgram(1, [&](TfmLearnProg *f) { drive(f, f->dstProgQuest); });
        QCOMPARE(shows.shown, order);
        // The current file is the path alone, without the "#a" of the question's HelpFile.
        QCOMPARE(docFile, doc ? QDir::cleanPath(m_lib.filePath(QStringLiteral("sub/doc.htm"))) : QString());
        QCOMPARE(pictFile.isEmpty(), !pict);
        if (!byTicket && doc)
            QCOMPARE(missing, QStringLiteral("Файл библиотеки не найден|Ошибка"));
        QVERIFY(fmViewLib.isNull() && fmViewPict.isNull());
    }

    // The main window's library viewer is reused by a study and outlives it.
    void mainLibraryViewerStays()
    {
        fmMain->nStudyLib->trigger();
        // Remembers this very viewer, so that the test can tell reuse from a new one put in its
        // place.
        QPointer<TfmViewLib> own = fmViewLib;
        QVERIFY(own);
        QString file;
        studyProgram(1, [&](TfmLearnProg *f) {
            QVERIFY(moveTo(f->dstProgQuest, 1));
            // The buttons are called directly, so the viewers open whatever the boxes say.
            f->bbLibClick();
            f->bbPictClick();
            file = fmViewLib->HtmlViewer->currentFile();
            QCOMPARE(fmViewLib.data(), own.data());
            QVERIFY(fmViewPict);
        });
        QVERIFY(file.endsWith(QStringLiteral("sub/doc.htm")));
        QVERIFY(own);
        // The picture viewer was opened by the study and goes with it, unlike the library viewer.
        QVERIFY(fmViewPict.isNull());
        // The study left this viewer alone, so the test removes it itself before cleanup() looks
        // for leftovers.
        delete own;
    }

    // A cached picture is written once and used again by the next study form.
    void pictureReused()
    {
        // The cached file is named by the question code with the ending from PictFile: question 1
        // with '.png' gives 1.png.
        const QString cached = moduleState.TempDir + QStringLiteral("Pict/1.png");
        // A time one day back serves as a mark: writing the file again would replace it with the
        // present time.
        const QDateTime old = QDateTime::currentDateTime().addDays(-1);
        auto show = [](TfmLearnProg *f) {
            QVERIFY(moveTo(f->dstProgQuest, 1));
            f->bbPictClick();
        };
        studyProgram(1, show);
        QFile file(cached);
        // The file has to be open for its time to be set, and ReadWrite does not truncate it, so
        // the picture stays whole.
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.setFileTime(old, QFileDevice::FileModificationTime));
        file.close();
        studyProgram(1, show);
        // Compared in whole seconds, since a file system may not keep the finer part of the time.
        QCOMPARE(QFileInfo(cached).lastModified().toSecsSinceEpoch(), old.toSecsSinceEpoch());
    }

    // One code at two levels: each question shows its own picture.
    void oneCodeTwoLevels()
    {
        QList<QByteArray> shown;
        studyProgram(3, [&](TfmLearnProg *f) {
            // Going back to level 1 matters: by then both pictures have been shown, and a cache
            // keyed by the code alone would bring up the wrong one.
            for (int level : {1, 2, 1}) {
                QVERIFY(moveTo(f->dstProgQuest, 20, level));
                f->bbPictClick();
                QFile cached(fmViewPict->currentFile());
                QVERIFY(cached.open(QIODevice::ReadOnly));
                shown << cached.readAll();
            }
        });
        // Equal bytes also show that the picture goes from the base to the file unchanged, without
        // being encoded again.
        QCOMPARE(shown, (QList<QByteArray>{m_pict20, m_pict20b, m_pict20}));
    }

    // "Выбрать" follows whether the current set has tickets.
    void ticketChooser()
    {
        openChooser();
        QCOMPARE(m_chooser->windowTitle(), QStringLiteral("Комплекты билетов"));
        QVERIFY(m_chooser->dstProg->locate(QStringLiteral("PROGCODE"), 2));
        // Program 2 has no sets, so moving to it must also empty the ticket list rather than leave
        // the tickets of an earlier set.
        QVERIFY(m_chooser->dstQCardSet->isEmpty() && m_chooser->dstQCard->isEmpty());
        QVERIFY(!m_chooser->bSelect->isEnabled());
        QVERIFY(m_chooser->dstProg->locate(QStringLiteral("PROGCODE"), 1));
        // Set 1 has two tickets and set 2 none. The tickets in the next check are those of set 1,
        // the current one: 3 questions and 0.
        QCOMPARE(column(m_chooser->dstQCardSet, QStringLiteral("QCNT")), (QStringList{"2", "0"}));
        QCOMPARE(column(m_chooser->dstQCard, QStringLiteral("QCNT")), (QStringList{"3", "0"}));
        // One ticket is enough to enable the button, even in a set where another ticket has no
        // questions; ticketWithoutQuestions() opens such a ticket.
        QVERIFY(m_chooser->bSelect->isEnabled());
        // Moves within one program, so the button must react to a change of set as well as of
        // program.
        QVERIFY(m_chooser->dstQCardSet->locate(QStringLiteral("QCARDSETCODE"), 2));
        QVERIFY(!m_chooser->bSelect->isEnabled());
        QVERIFY(m_chooser->dstQCardSet->locate(QStringLiteral("QCARDSETCODE"), 1));
        QVERIFY(m_chooser->bSelect->isEnabled());
    }

    void ticketWithoutQuestions()
    {
        // The value -1 tells a study that never opened from one that opened with 0 rows; the empty
        // fields alone would look the same in both cases.
        int rows = -1;
        QString fields;
        studyTicket(1, 2, [&](TfmLearnQCard *f) {
            // Both boxes are ticked to show that without a current question there is nothing to
            // open.
            f->cbLib->setChecked(true);
            f->cbPict->setChecked(true);
            rows = f->dstQuest->rowCount();
            fields = f->edTema->toPlainText() + f->edDoc->toPlainText();
        });
        QCOMPARE(rows, 0);
        QCOMPARE(fields, QString());
        QVERIFY(fmViewLib.isNull() && fmViewPict.isNull());
    }

    // The fields name the ticket and the current question's theme and its own level's document.
    void ticketFields()
    {
        QStringList fields;
        studyTicket(1, 1, [&](TfmLearnQCard *f) {
            // Question 20/2 has document 1 of level 2, which shares its code with document 1 of
            // level 1. Looking it up by code alone could give the wrong name.
            QVERIFY(moveTo(f->dstQuest, 20, 2));
            fields << f->windowTitle() << f->edProg->text() << f->edCardSet->text() << f->edCard->text()
                   << f->edTema->toPlainText() << f->edDoc->toPlainText();
            // The same document code at level 1: the field has to change with the question.
            QVERIFY(moveTo(f->dstQuest, 1, 1));
            fields << f->edDoc->toPlainText();
        });
        // The program is that of the set, although question 20/2 itself is listed under program 3.
        // The ticket field shows the number "1", not the name.
        QCOMPARE(fields, (QStringList{"Обучение по билетам", "Программа 1", "Комплект 1", "1", "Тема Б",
                                      "Документ 1, уровень 2", "Документ 1"}));
    }
};

// The macro creates the application before the test object, as widgets and the filter in ShowOrder
// need. The moc file is included below because the class with Q_OBJECT is declared in this source
// and not in a header.
QTEST_MAIN(TestLearningStudy)
#include "tst_learning_study.moc"
