// The link picker: the anchor list in document order, the link it composes relative to the
// library folder, and what "Выбрать" does to a question being edited in a real base.
#include "DialogDriver.h"
#include "LibraryFixture.h"
#include "TempBase.h"
#include "ViewerChecks.h"

#include "common/frame/SharedState.h"
#include "common/library/LibraryView.h"
#include "content/library/SelectLibFile.h"
#include "data/Dataset.h"
#include "fb/Query.h"

#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QSplitter>
#include <QTest>
#include <QToolButton>

using testsupport::DialogDriver;
using testsupport::TempBase;

namespace {

// Both key columns are read along with HelpFile because ModifyQuest finds its row again by their
// OLD_ values.
const QString SelectQuest = QStringLiteral("select SysQuestCode, SysQuestLevel, HelpFile from Quest");
const QString ModifyQuest =
    QStringLiteral("update Quest set HelpFile = :HelpFile "
                   "where SysQuestCode = :OLD_SysQuestCode and SysQuestLevel = :OLD_SysQuestLevel");
// The key 1, 1 is the one question that initTestCase inserts.
const QString ReadHelpFile = QStringLiteral("select HelpFile from Quest where SysQuestCode = 1 and SysQuestLevel = 1");

// Clicks the item whose whole text equals the argument. It must occur exactly once; otherwise
// QCOMPARE leaves this helper without a click, and the calling test goes on.
void clickItem(QListWidget *list, const QString &text)
{
    const QList<QListWidgetItem *> found = list->findItems(text, Qt::MatchExactly);
    QCOMPARE(found.size(), 1);
    // visualItemRect is in viewport coordinates, so the click goes to the viewport and not to the
    // list widget itself.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, list->visualItemRect(found.first()).center());
}

QStringList items(const QListWidget *list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out << list->item(i)->text();
    return out;
}

} // namespace

// The library, the base and its connection serve the whole run, while the dataset and the editor
// window are built anew in init for each test. A test opens the picker with openPicker, works it
// with the mouse, then checks the dataset and, where a save matters, the base itself.
class TestSelectLibFile : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<LibraryFixture> m_lib;
    std::unique_ptr<TempBase> m_base;
    std::unique_ptr<testsupport::BaseConnection> m_conn;
    // Works on the transaction of m_conn, so it has to go before the connection does.
    std::unique_ptr<Dataset> m_quest;
    std::unique_ptr<QWidget> m_editor; // stands for the question editor that opens the picker
    QTemporaryDir m_settings;

    // Reads the column with a query of its own, past the dataset's cached row. It uses the same
    // transaction as the dataset, so a committed value is proved only after applyAndCommit has
    // succeeded. A missing row gives "<no row>", which can't be mistaken for an empty HelpFile.
    QString storedHelpFile() const
    {
        fb::Query q(&m_conn->tr, ReadHelpFile);
        q.execute();
        return q.next() ? q.toString(QStringLiteral("HelpFile")) : QStringLiteral("<no row>");
    }

    // The editor's attach-link command: the picker for the chosen file.
    TfmSelectLibFile *openPicker(const QString &relative)
    {
        // A picker that is still alive is used again, as reopeningForgetsTheLink expects. A new
        // one gets the editor as its parent and is destroyed with it.
        if (!fmSelectLibFile)
            fmSelectLibFile = new TfmSelectLibFile(m_editor.get());
        fmSelectLibFile->questDataset = m_quest.get();
        // The flag has to be set before show: showing a hidden picker with it clears the link and
        // the flag. The file is loaded after that, so its link is the one that stays.
        fmSelectLibFile->JustOpened = true;
        fmSelectLibFile->show();
        fmSelectLibFile->raise();
        fmSelectLibFile->HtmlViewer->loadFile(m_lib->file(relative));
        return fmSelectLibFile;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_settings.isValid());
        moduleState.FormSettingsFile = m_settings.filePath(QStringLiteral("user.cfg"));
        m_lib = std::make_unique<LibraryFixture>();
        m_base = std::make_unique<TempBase>(DbKind::BTZ);
        m_conn = m_base->connect();
        // The theme and the document come first, then the rows that carry their codes. The
        // question starts with 'old.htm', a value none of the select rows writes.
        for (const char *sql :
             {"insert into Tema (TemaCode, TemaLevel, TemaName) values (1, 1, 'Тема')",
              "insert into Doc (DocCode, DocLevel, DocName) values (1, 1, 'Документ')",
              "insert into TemaDoc (TemaCode, TemaLevel, DocCode, DocLevel) values (1, 1, 1, 1)",
              "insert into Quest (SysQuestCode, SysQuestLevel, TemaCode, TemaLevel, DocCode, DocLevel,"
              " RazdCode, GlavaCode, ParaCode, QuestCode, QuestType, HelpFile)"
              " values (1, 1, 1, 1, 1, 1, 0, 0, 0, 1, 1, 'old.htm')"}) {
            fb::Query q(&m_conn->tr, QString::fromUtf8(sql));
            q.execute();
        }
        // Without the commit the rollback in cleanup would take these rows away after the first
        // test.
        m_conn->tr.commit();
    }

    void init()
    {
        m_lib->use();
        m_quest = std::make_unique<Dataset>();
        m_quest->setTransaction(&m_conn->tr);
        m_quest->setSelectSql(SelectQuest);
        m_quest->setModifySql(ModifyQuest);
        // With cached updates post() keeps the change in memory and applyAndCommit() writes it.
        // The select test goes through both steps, and selectWhileNotEditing checks that nothing
        // is pending.
        m_quest->setCachedUpdates(true);
        m_quest->open();
        m_editor = std::make_unique<QWidget>();
        m_editor->show();
    }

    void cleanup()
    {
        m_editor.reset(); // takes the picker with it
        // The global pointer must be empty again, or the next openPicker would take over a picker
        // from the test before.
        QVERIFY(!fmSelectLibFile);
        m_quest.reset();
        // Ends a transaction left open by reads. What select has committed stays, so HelpFile
        // carries its last saved value into the tests that follow.
        if (m_conn->tr.isActive())
            m_conn->tr.rollback();
    }

    void cleanupTestCase()
    {
        // The connection is closed before the temporary base it is attached to goes.
        m_conn.reset();
        m_base.reset();
    }

    void components()
    {
        TfmSelectLibFile *p = openPicker(QStringLiteral("anchors.htm"));
        QCOMPARE(p->windowTitle(), QStringLiteral("Выбор раздела в документе"));
        QCOMPARE(p->minimumSize(), QSize(800, 600));
        QCOMPARE(p->lbTags->width(), 121);
        // The picker has the editor as parent and is still a window of its own, not a widget laid
        // inside it.
        QCOMPARE(p->parentWidget(), m_editor.get());
        QVERIFY(p->isWindow());
        QCOMPARE(p->bNoSelect->text(), QStringLiteral("В начало"));
        QCOMPARE(p->bNoSelect->toolTip(), QStringLiteral("В начало текущего документа"));
        QCOMPARE(p->bSelect->text(), QStringLiteral("Выбрать"));
        QCOMPARE(p->bSelect->toolTip(), QStringLiteral("Выбрать раздел документа для задания"));
        QCOMPARE(p->bExit->text(), QStringLiteral("Выход"));
        QCOMPARE(p->bExit->toolTip(), QStringLiteral("Закрыть окно"));
        QVERIFY(!p->ProgressBar->isVisible());
        QCOMPARE(p->HtmlViewer->historyMaxCount(), 6);
    }

    void anchorsInDocumentOrder()
    {
        TfmSelectLibFile *p = openPicker(QStringLiteral("anchors.htm"));
        // z1, a2, m3 is not alphabetical, so a sorted list would fail here.
        QCOMPARE(items(p->lbTags), (QStringList{"z1", "a2", "m3"}));
        p->HtmlViewer->loadFile(m_lib->file(QStringLiteral("sub/doc.htm")));
        // Loading another file in the same viewer replaces the list; no anchor of anchors.htm is
        // left in it.
        QCOMPARE(items(p->lbTags), (QStringList{"p1", "p2", "p3"}));

        // A click in the list goes to that anchor.
        clickItem(p->lbTags, QStringLiteral("p3"));
        QVERIFY(shownAtAnchor(p->HtmlViewer, QStringLiteral("p3")));
        // The viewer's link is the full path with the anchor, unlike the picker's currentLink,
        // which is relative to the library folder.
        QCOMPARE(p->HtmlViewer->currentLink(), m_lib->file(QStringLiteral("sub/doc.htm#p3")));

        // "В начало": nothing selected, the top of the document.
        QTest::mouseClick(p->bNoSelect, Qt::LeftButton);
        QVERIFY(p->lbTags->selectedItems().isEmpty());
        QCOMPARE(p->HtmlViewer->verticalScrollBar()->value(), 0);
    }

    // "file" is relative to the library folder, and "link" is the exact text expected in HelpFile:
    // the file, then "#" and the anchor if one is selected.
    void select_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("anchor"); // the item selected in lbTags; empty: none
        QTest::addColumn<QString>("link");
        QTest::newRow("no anchor") << "anchors.htm"
                                   << ""
                                   << "anchors.htm";
        QTest::newRow("anchor") << "anchors.htm"
                                << "a2"
                                << "anchors.htm#a2";
        QTest::newRow("subfolder, anchor") << "sub/doc.htm"
                                           << "p3"
                                           << "sub/doc.htm#p3";
        // The folder name must reach the base as plain Cyrillic text, not percent-encoded.
        QTest::newRow("Cyrillic folder") << "Раздел/page.htm"
                                         << ""
                                         << "Раздел/page.htm";
    }

    // Follows the link all the way: composed by the picker, put into the dataset's field, posted,
    // applied, and read back from the base.
    void select()
    {
        QFETCH(QString, file);
        QFETCH(QString, anchor);
        QFETCH(QString, link);
        TfmSelectLibFile *p = openPicker(file);
        QCOMPARE(p->currentLink(), file);
        if (!anchor.isEmpty())
            clickItem(p->lbTags, anchor);

        // The dataset must be in edit mode before the click; otherwise the picker only shows the
        // message that selectWhileNotEditing expects.
        m_quest->edit();
        DialogDriver driver;
        QTest::mouseClick(p->bSelect, Qt::LeftButton);
        QCOMPARE(driver.count(), 0);
        QCOMPARE(m_quest->value(QStringLiteral("HelpFile")).toString(), link);
        QCOMPARE(p->currentLink(), file); // back to the file part
        QVERIFY(p->isVisible());          // the picker stays open

        m_quest->post();
        QVERIFY(m_quest->applyAndCommit());
        QCOMPARE(storedHelpFile(), link);
    }

    void selectWhileNotEditing()
    {
        TfmSelectLibFile *p = openPicker(QStringLiteral("anchors.htm"));
        // Read here and not written as 'old.htm', because the select rows have already saved other
        // links: after a full run of them it is "Раздел/page.htm".
        const QString before = m_quest->value(QStringLiteral("HelpFile")).toString();
        clickItem(p->lbTags, QStringLiteral("m3"));
        DialogDriver driver;
        QTest::mouseClick(p->bSelect, Qt::LeftButton);
        QCOMPARE(driver.count(), 1);
        QCOMPARE(driver.last().text, QStringLiteral("Включите режим редактирования текстового задания"));
        QCOMPARE(driver.last().caption, QStringLiteral("Внимание!"));
        QCOMPARE(driver.last().icon, QMessageBox::Information);
        QCOMPARE(m_quest->state(), Dataset::State::Browse);
        QCOMPARE(m_quest->value(QStringLiteral("HelpFile")).toString(), before);
        // A refused click must leave no trace in the field, in the cached updates or in the base.
        QVERIFY(!m_quest->updatesPending());
        QCOMPARE(storedHelpFile(), before);
    }

    void reopeningForgetsTheLink()
    {
        TfmSelectLibFile *p = openPicker(QStringLiteral("sub/doc.htm"));
        QCOMPARE(p->currentLink(), QStringLiteral("sub/doc.htm"));
        // Hiding first matters: show() on a window that is already visible would not open it
        // again.
        p->hide();
        p->JustOpened = true;
        p->show();
        QVERIFY(p->currentLink().isEmpty());
        QVERIFY(!p->JustOpened);
        // Reopened on a file while it was still shown: the loaded file's link holds.
        openPicker(QStringLiteral("Раздел/page.htm"));
        QCOMPARE(fmSelectLibFile.data(), p);
        // Lets queued events run first, so a late reset of the link would show up in the next
        // check.
        QCoreApplication::processEvents();
        QCOMPARE(p->currentLink(), QStringLiteral("Раздел/page.htm"));
    }

    void catalogueAndExit()
    {
        TfmSelectLibFile *p = openPicker(QStringLiteral("sub/doc.htm"));
        QTest::mouseClick(p->Panel1->sbtCatalog, Qt::LeftButton);
        QCOMPARE(p->HtmlViewer->currentFile(), moduleState.LibraryKatalog);
        QCOMPARE(p->currentLink(), QStringLiteral("katalog.htm"));
        QTest::mouseClick(p->Panel1->sbtBack, Qt::LeftButton);
        QCOMPARE(p->currentLink(), QStringLiteral("sub/doc.htm"));

        // A pointer apart from the global one, to tell "the global is cleared" from "the window is
        // destroyed".
        QPointer<TfmSelectLibFile> guard(p);
        QTest::mouseClick(p->bExit, Qt::LeftButton);
        QVERIFY(!fmSelectLibFile);
        // No event loop runs here to carry out the deferred deletion, so it is delivered by hand.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!guard);
    }
};

QTEST_MAIN(TestSelectLibFile)
#include "tst_selectlibfile.moc"
