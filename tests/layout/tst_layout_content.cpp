// Every form of the content program at its own size on the forms' font, over seeded bases: no
// text cut or elided, every grid with rows showing three. A PNG of each lands in build/layout.
#include "ContentChoiceBuilder.h"
#include "DialogDriver.h"
#include "LayoutCheck.h"
#include "MainFixture.h"
#include "Seed.h"
#include "TempBase.h"
#include "TestSupport.h"

#include "app/Application.h"
#include "common/connect/SetDB_BTZConnect.h"
#include "common/connect/SetDB_PersConnect.h"
#include "common/connect/SetDB_ProtConnect.h"
#include "common/connect/SetLibraryConnect.h"
#include "common/frame/About.h"
#include "common/frame/SharedState.h"
#include "common/library/ViewLib.h"
#include "common/library/ViewPict.h"
#include "common/lists/TestType.h"
#include "common/protocols/ProtList.h"
#include "common/protocols/ProtView.h"
#include "content/Find.h"
#include "content/dmMain.h"
#include "content/library/SelectLibFile.h"
#include "content/print/ProgPrint.h"
#include "content/progcopy/ProgCopy.h"
#include "content/progcopy/QuestProg.h"
#include "content/programs/ProgList.h"
#include "content/programs/ProgQuest.h"
#include "content/quest/Quest.h"
#include "content/quest/ViewAllAns.h"
#include "content/setup/FirmList.h"
#include "content/setup/PersList.h"
#include "content/setup/PostList.h"
#include "content/setup/TestTypeList.h"
#include "content/templates/TaskCard.h"
#include "content/templates/TaskList.h"
#include "content/themes/DocList.h"
#include "content/themes/DocMove.h"
#include "content/themes/TemaDoc.h"
#include "content/themes/TemaList.h"
#include "content/tickets/QCard.h"
#include "content/tickets/QCardSet.h"
#include "data/Dataset.h"
#include "fb/ScriptRunner.h"
#include "report/Report.h"
#include "report/ReportWriters.h"
#include "widgets/DataGrid.h"

#include <QAbstractTextDocumentLayout>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QPointer>
#include <QProcess>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QStyle>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextLayout>
#include <QTextTable>
#include <QToolButton>

#include <functional>
#include <memory>
#include <utility>

using testsupport::ContentChoiceBuilder;

namespace {

// Finishes deletions requested with deleteLater(). processEvents() does not deliver deferred
// deletes by itself, so they are sent explicitly, for all objects, after the other queued events,
// which may have requested more of them.
void flushDeletes()
{
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Runs a script over a connection of its own, apart from the ones the program holds. The commit is
// added on a new line, so a script need not end with one, and the rows become visible to other
// transactions. A transaction still active after the script is committed too.
void seed(const testsupport::TempBase &base, const QString &script)
{
    auto c = base.connect();
    fb::ScriptRunner(&c->db, &c->tr).run(script + QStringLiteral("\ncommit;\n"));
    if (c->tr.isActive())
        c->tr.commit();
}

// The first shown grid of the window whose navigator offers the button.
DataGrid *gridOffering(QWidget *window, DataNavigator::Button b)
{
    // Looks for a button the user could press at this moment: the grid and the button must be
    // visible and the button enabled. The window has to be shown and settled first, or nothing
    // qualifies and the result is null.
    for (DataGrid *g : window->findChildren<DataGrid *>()) {
        QToolButton *button = g->navigator()->button(b);
        if (g->isVisible() && button && button->isVisible() && button->isEnabled())
            return g;
    }
    return nullptr;
}

// A line of text laid out on a page, in layout units of the document.
struct TextLine {
    // In document coordinates, which run on from page to page, so a line on the second page lies
    // more than one page height down.
    QRectF box;
    QString text;
};

// Collects the lines that carry text, each with the rectangle its glyphs take up and not the full
// width of the paragraph. Blank paragraphs are left out, as a rule may run through them without
// touching any text.
QList<TextLine> textLines(const QTextDocument *doc)
{
    // Asking for the layout makes sure there is one to read the block positions from.
    QAbstractTextDocumentLayout *layout = doc->documentLayout();
    QList<TextLine> out;
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
        const QTextLayout *tl = b.layout();
        if (!tl || b.text().trimmed().isEmpty())
            continue;
        const QRectF block = layout->blockBoundingRect(b);
        // Line rectangles are relative to the text layout, while the block rectangle is in
        // document coordinates. The difference of the two top left corners is the shift from one
        // to the other.
        const QPointF origin = block.topLeft() - tl->boundingRect().topLeft();
        for (int i = 0; i < tl->lineCount(); ++i) {
            const QTextLine line = tl->lineAt(i);
            if (line.naturalTextWidth() <= 0)
                continue;
            // A line's start and length count from the beginning of its block, so the text is cut
            // from the block and not from the document.
            out.append({line.naturalTextRect().translated(origin), b.text().mid(line.textStart(), line.textLength())});
        }
    }
    return out;
}

// Lines the document's tables draw: a cell's top and bottom borders, on the cell's edges.
QList<report::RuleLine> cellBorders(const QTextDocument *doc)
{
    // The result uses the same document coordinates as textLines(), so the two can be compared
    // directly.
    QAbstractTextDocumentLayout *layout = doc->documentLayout();
    QList<report::RuleLine> out;
    // A worklist instead of recursion: it begins with the root frame and ends when no frame is
    // left.
    QList<QTextFrame *> frames{doc->rootFrame()};
    while (!frames.isEmpty()) {
        QTextFrame *f = frames.takeFirst();
        // Children are queued before the frame's own kind is looked at, so a table inside a plain
        // frame or inside another table is reached as well.
        frames << f->childFrames();
        auto *table = qobject_cast<QTextTable *>(f);
        if (!table)
            continue;
        const double padding = table->format().cellPadding();
        for (int r = 0; r < table->rows(); ++r)
            for (int c = 0; c < table->columns(); ++c) {
                const QTextTableCell cell = table->cellAt(r, c);
                // For a merged cell cellAt() returns the same cell at each position it covers.
                // Taking it only at its own row and column counts it once.
                if (cell.row() != r || cell.column() != c)
                    continue;
                const QTextTableCellFormat cf = cell.format().toTableCellFormat();
                // A cell may hold several paragraphs, so its top is taken from the first block and
                // its bottom from the last.
                const QRectF first = layout->blockBoundingRect(cell.firstCursorPosition().block());
                const QRectF last = layout->blockBoundingRect(cell.lastCursorPosition().block());
                const double top = cf.topPadding() >= 0 ? cf.topPadding() : padding;
                const double bottom = cf.bottomPadding() >= 0 ? cf.bottomPadding() : padding;
                // The text block starts below the border and the padding, so the middle of the
                // border lies that far above it. With the block's top at 100, a padding of 4 and a
                // border of 1 the line is at 95.5. A border of zero width draws nothing and is
                // skipped.
                if (cf.topBorder() > 0)
                    out.append(
                        {report::Rule::Solid, first.left(), first.right(), first.top() - top - cf.topBorder() / 2});
                // The same downwards: a last block ending at 120 with a padding of 4 and a border
                // of 1 puts the line at 124.5.
                if (cf.bottomBorder() > 0)
                    out.append({report::Rule::Solid, last.left(), last.right(),
                                last.bottom() + bottom + cf.bottomBorder() / 2});
            }
    }
    return out;
}

// Every rule the report draws (its own and its cells') that runs through a line of text.
QStringList crossings(const report::Report &r)
{
    // Gathers both kinds of rules in one list and compares each with each line of text. An empty
    // result means that no rule runs through text; otherwise there is one message for each pair
    // that meets.
    const QTextDocument *doc = r.document();
    const double pageHeight = doc->pageSize().height();
    QList<report::RuleLine> lines = cellBorders(doc);
    for (int page = 0; page < r.pageCount(); ++page)
        for (report::RuleLine l : r.rules(page)) {
            // The report gives its rules page by page, while the text is measured over the whole
            // document. On a page 1000 high, a rule at 200 on the page with index 2 becomes 2200.
            // Cell borders need no such shift.
            l.y += page * pageHeight;
            lines.append(l);
        }
    QStringList out;
    const QList<TextLine> texts = textLines(doc);
    // A rule counts when it lies more than half a unit inside the line's height and overlaps it
    // sideways. For a box from 100 to 116 a rule at 108 is reported, while one at 100.4 is taken
    // as touching the edge.
    for (const report::RuleLine &l : std::as_const(lines))
        for (const TextLine &t : texts)
            if (l.y > t.box.top() + 0.5 && l.y < t.box.bottom() - 0.5 && l.x1 < t.box.right() && l.x2 > t.box.left())
                out << QStringLiteral("line at %1 through \"%2\" (%3..%4)")
                           .arg(l.y)
                           .arg(t.text)
                           .arg(t.box.top())
                           .arg(t.box.bottom());
    return out;
}

} // namespace

// Holds one set of seeded bases and one main form for the whole run, and a table of openers that
// bring up each form in a given state. A test picks an opener by name, shows the window, saves its
// picture and checks it. Openers record what they create, and closeOpened() takes it down again,
// so a row starts with no form left over from the row before.
class TestLayoutContent : public QObject {
    Q_OBJECT

    MainFixture m_main;
    // These own the databases and outlive the main form, which cleanupTestCase() destroys while
    // they still exist.
    std::unique_ptr<testsupport::TempBase> m_btz, m_person, m_prot;
    QTemporaryDir m_lib;
    // Keyed by the form's name, with a state after a slash where there are several, such as
    // "fmQuest/type2". The keys become the names of the test rows and, with the slash replaced, of
    // the pictures.
    QMap<QString, std::function<QWidget *()>> m_open;
    QList<QPointer<QWidget>> m_opened; // openers kept under the form

    template <class Form>
    Form *shown(Form *f)
    {
        // Records the form for closeOpened() and returns it; it does not show it, whatever its
        // name suggests. The order of the calls matters: a form that opens another has to be
        // recorded before it, because closing goes backwards.
        m_opened << f;
        return f;
    }

    void define();
    void closeOpened();
    // Column widths of the answer grids and the matching panel's split, as shown.
    QList<int> answerWidths(TfmQuest *f) const;

private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();
    void forms_data();
    void forms();
    void drift_data();
    void drift();
    void reports_data();
    void reports();
    void longNames_data();
    void longNames();
};

void TestLayoutContent::initTestCase()
{
    // The font has to be set before the first window exists, since sizes are measured with it.
    app::useFormFont();
    QVERIFY(m_main.setUp());
    QVERIFY(m_lib.isValid());
    QDir().mkpath(m_lib.path());
    {
        // The inner block closes the file, and so writes it out, before it is copied below. The
        // heading's id is the anchor that the seeded questions link to, top.htm#p1.
        QFile f(m_lib.filePath(QStringLiteral("top.htm")));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("<html><body><h1 id=\"p1\">Документ</h1></body></html>");
    }
    QFile::copy(m_lib.filePath(QStringLiteral("top.htm")), m_lib.filePath(QStringLiteral("katalog.htm")));
    m_btz = std::make_unique<testsupport::TempBase>(DbKind::BTZ, 2);
    m_person = std::make_unique<testsupport::TempBase>(DbKind::Person, 1);
    m_prot = std::make_unique<testsupport::TempBase>(DbKind::Prot, 1);
    // The rows are committed before the program connects, so the forms find them from their first
    // query.
    seed(*m_btz, layoutseed::btz());
    seed(*m_person, layoutseed::person());
    seed(*m_prot, layoutseed::prot());
    // dm and fmMain are used only after this call, here and in the openers.
    m_main.create();
    dm->DB_BTZ->setConnectionString(m_btz->path());
    dm->DB_Person->setConnectionString(m_person->path());
    dm->DB_Prot->setConnectionString(m_prot->path());
    // cleanPath() drops a slash at the end, so exactly one is added; the next line joins the file
    // name on without a separator of its own.
    moduleState.LibraryDir = QDir::cleanPath(m_lib.path()) + QLatin1Char('/');
    moduleState.LibraryKatalog = moduleState.LibraryDir + QStringLiteral("katalog.htm");
    // The connection strings must be set by now. A failed connection ends the set-up, and Qt Test
    // then runs none of the tests.
    QVERIFY(fmMain->ConnectDB(DbKind::BTZ));
    QVERIFY(fmMain->ConnectDB(DbKind::Person));
    QVERIFY(fmMain->ConnectDB(DbKind::Prot));
    // The openers have to be in place before forms_data() builds its rows from them; Qt Test calls
    // the data functions after this one.
    define();
}

void TestLayoutContent::cleanupTestCase()
{
    // The forms go before the bases they read; the second call completes deletions that this has
    // queued.
    m_main.destroy();
    flushDeletes();
}

void TestLayoutContent::cleanup()
{
    // Runs after each data row, failed ones included. Closing comes first because a form may save
    // its settings as it closes; removing the file afterwards gives the next row a fresh
    // configuration.
    closeOpened();
    QFile::remove(m_main.settingsFile());
}

void TestLayoutContent::closeOpened()
{
    // The form first, then what opened it.
    for (int i = m_opened.size() - 1; i >= 0; --i)
        if (QWidget *w = m_opened.at(i)) {
            // The "edit" and "add" rows leave a record open for changing. Cancelling it lets the
            // form close with nothing pending and keeps the seeded rows as they were for later
            // tests.
            for (DataGrid *g : w->findChildren<DataGrid *>())
                if (g->dataset() && g->dataset()->isEditing())
                    g->navigator()->click(DataNavigator::Cancel);
            w->close();
            flushDeletes();
            // Closing may already have deleted the form, so the pointer is read again from the
            // QPointer and w is not used. If the form is gone this is a null pointer, and deleting
            // that does nothing.
            delete m_opened.at(i).data();
        }
    m_opened.clear();
    flushDeletes();
}

void TestLayoutContent::define()
{
    // As the main menu opens a list: for changing.
    auto list = [this](auto make) {
        // Wraps a function that creates a form into an opener that switches on editing and records
        // the form. The mode is set first, at the time of opening, so the function can still
        // replace it, as the one for fmProgQuest does.
        return [this, make]() -> QWidget * {
            dm->choice.EditMode = 1;
            return shown(make());
        };
    };
    // The main form is not recorded, so closeOpened() leaves it open for the following rows.
    m_open[QStringLiteral("fmMain")] = [] { return static_cast<QWidget *>(fmMain.data()); };
    m_open[QStringLiteral("fmTemaList")] = list([] {
        dm->dstTema->open();
        dm->dstTema->locate(QStringLiteral("TEMACODE"), 1); // of the current level: it can be changed
        return new TfmTemaList(*dm, dm->choice, fmMain);
    });
    m_open[QStringLiteral("fmDocList")] = list([] {
        dm->dstDoc->open();
        return new TfmDocList(*dm, dm->choice, fmMain);
    });
    // Theme 1 at level 2 has three seeded documents, just enough for the grid to show three rows.
    m_open[QStringLiteral("fmTemaDoc")] = list([] {
        dm->choice = ContentChoiceBuilder(dm->choice).tema(1, 2);
        return new TfmTemaDoc(*dm, dm->choice, fmMain);
    });
    m_open[QStringLiteral("fmDocMove")] = list([] {
        dm->choice = ContentChoiceBuilder(dm->choice).tema(1, 2).doc(1, 2);
        return new TfmDocMove(*dm, dm->choice, fmMain);
    });
    // Theme 1 with document 1 is the pair whose six questions cover all four types. The form is
    // shown first and then moved to a question of the wanted type; the caller settles the window
    // once more, so the change of panels is laid out before the check. A form that fails to show
    // gives null, which fails the test.
    for (int type = 1; type <= 4; ++type)
        m_open[QStringLiteral("fmQuest/type%1").arg(type)] = [this, type]() -> QWidget * {
            dm->choice = ContentChoiceBuilder(dm->choice).tema(1, 2).doc(1, 2).locatePair();
            auto *f = shown(new TfmQuest(*dm, dm->choice, fmMain));
            if (!layoutcheck::showAndSettle(f))
                return nullptr;
            f->dstQuest->locate(QStringLiteral("QUESTTYPE"), type);
            return f;
        };
    // The same number serves as question code and as type, which holds for the first four seeded
    // questions. The answers are loaded before the form is shown.
    for (int type : {1, 3})
        m_open[QStringLiteral("fmViewAllAns/type%1").arg(type)] = [this, type]() -> QWidget * {
            // Question 1 is a choice, question 3 a matching.
            dm->choice = ContentChoiceBuilder(dm->choice).question(type, 2, type);
            fmViewAllAns = new TfmViewAllAns(dm->IBTransaction5, dm->choice, fmMain);
            fmViewAllAns->SetViewAllAns();
            return shown(fmViewAllAns.data());
        };
    m_open[QStringLiteral("fmProgList")] = list([] { return new TfmProgList(*dm, dm->choice, fmMain); });
    // The mode chosen here replaces the 1 that list() has set, so the same form is seen both for
    // changing and for viewing.
    for (int edit : {0, 1})
        m_open[QStringLiteral("fmProgQuest/%1").arg(edit ? "edit" : "view")] = list([edit] {
            dm->choice = ContentChoiceBuilder(dm->choice).program(1, 2).editMode(quint8(edit));
            return new TfmProgQuest(*dm, dm->choice, fmMain);
        });
    m_open[QStringLiteral("fmQuestProg")] = list([] { return new TfmQuestProg(*dm, dm->choice, fmMain); });
    m_open[QStringLiteral("fmProgCopy")] = list([] { return new TfmProgCopy(*dm, fmMain); });
    m_open[QStringLiteral("fmProgPrint")] = list([] { return new TfmProgPrint(*dm, fmMain); });
    m_open[QStringLiteral("fmTestTypeList")] = list([] { return new TfmTestTypeList(*dm, dm->choice, fmMain); });
    // The flag goes straight into ViewOnly, so 1 is the viewing state and 0 the editing one, the
    // reverse of the loops over edit. It is set before the form is shown.
    for (int view : {0, 1})
        m_open[QStringLiteral("fmTestType/%1").arg(view ? "view" : "edit")] = list([view] {
            dm->choice.CurTestCode = 1;
            auto *f = new TfmTestType(*dm, dm->choice, fmMain);
            f->ViewOnly = view;
            return f;
        });
    m_open[QStringLiteral("fmTaskList")] = list([] { return new TfmTaskList(*dm, dm->choice, fmMain); });
    // The card on the list's current row, as its ellipsis opens it.
    for (int edit : {0, 1})
        m_open[QStringLiteral("fmTaskCard/%1").arg(edit ? "edit" : "view")] = [this, edit]() -> QWidget * {
            fmTaskList = shown(new TfmTaskList(*dm, dm->choice, fmMain));
            if (!layoutcheck::showAndSettle(fmTaskList))
                return nullptr;
            Dataset *ds = fmTaskList->dstTask;
            dm->choice = ContentChoiceBuilder(dm->choice)
                             .regulation(ds->value(QStringLiteral("TESTCODE")).toInt(), QString())
                             .program(ds->value(QStringLiteral("PROGCODE")).toInt(),
                                      ds->value(QStringLiteral("PROGLEVEL")).toInt())
                             .editMode(quint8(edit));
            fmTaskCard = fmTaskList->makeCard();
            return shown(fmTaskCard.data());
        };
    m_open[QStringLiteral("fmQCardSet")] = list([] { return new TfmQCardSet(*dm, dm->choice, fmMain); });
    // Works like the template card: the ticket set is opened, its current row fills the choice,
    // and the card is made from it. The report test uses the viewing state to get at the tickets.
    for (int edit : {0, 1})
        m_open[QStringLiteral("fmQCard/%1").arg(edit ? "edit" : "view")] = [this, edit]() -> QWidget * {
            fmQCardSet = shown(new TfmQCardSet(*dm, dm->choice, fmMain));
            if (!layoutcheck::showAndSettle(fmQCardSet))
                return nullptr;
            Dataset *ds = fmQCardSet->dstQCardSet;
            dm->choice = ContentChoiceBuilder(dm->choice)
                             .ticketSet(ds->value(QStringLiteral("QCARDSETCODE")).toInt())
                             .program(ds->value(QStringLiteral("PROGCODE")).toInt(),
                                      ds->value(QStringLiteral("PROGLEVEL")).toInt())
                             .editMode(quint8(edit));
            fmQCard = fmQCardSet->makeCard();
            return shown(fmQCard.data());
        };
    m_open[QStringLiteral("fmPersList")] = list([] { return new TfmPersList(*dm, dm->choice, fmMain); });
    m_open[QStringLiteral("fmFirmList")] = list([] { return new TfmFirmList(*dm, dm->choice, fmMain); });
    m_open[QStringLiteral("fmPostList")] = list([] { return new TfmPostList(*dm, dm->choice, fmMain); });
    m_open[QStringLiteral("fmProtList")] = list([] { return new TfmProtList(*dm, dm->choice, fmMain); });
    // Protocol 1 holds questions of all four types, so each lookup finds a row. FullView is set
    // before the form is shown, and the move to the question follows after, when the data is
    // there.
    for (int type = 1; type <= 4; ++type)
        m_open[QStringLiteral("fmProtView/type%1").arg(type)] = [this, type]() -> QWidget * {
            dm->choice.CurProtCode = 1;
            auto *f = shown(new TfmProtView(*dm, dm->choice, fmMain));
            f->FullView = true;
            if (!layoutcheck::showAndSettle(f))
                return nullptr;
            f->dstPQuest1->locate(QStringLiteral("QUESTTYPE"), type);
            return f;
        };
    // Uses protocol 2, and the next opener protocol 3, so with protocol 1 above the three
    // assessment types are all seen. The box is clicked like a user would do it, so whatever is
    // connected to the click runs too.
    m_open[QStringLiteral("fmProtView/allAnswers")] = [this]() -> QWidget * {
        dm->choice.CurProtCode = 2;
        auto *f = shown(new TfmProtView(*dm, dm->choice, fmMain));
        f->FullView = true;
        if (!layoutcheck::showAndSettle(f))
            return nullptr;
        f->dstPQuest1->locate(QStringLiteral("QUESTTYPE"), 3);
        f->cbAllAnsQuest->click();
        return f;
    };
    m_open[QStringLiteral("fmProtView/short")] = list([] {
        dm->choice.CurProtCode = 3;
        auto *f = new TfmProtView(*dm, dm->choice, fmMain);
        f->FullView = false;
        return f;
    });
    m_open[QStringLiteral("fmFind")] = list([] { return new TfmFind(fmMain); });
    // The global pointer is set as well as the record, so code that reaches the viewer through
    // fmViewLib finds this window.
    m_open[QStringLiteral("fmViewLib")] = [this]() -> QWidget * {
        fmViewLib = new TfmViewLib(fmMain);
        return shown(fmViewLib.data());
    };
    m_open[QStringLiteral("fmViewPict")] = list([] { return new TfmViewPict(fmMain); });
    m_open[QStringLiteral("fmSelectLibFile")] = list([] {
        auto *f = new TfmSelectLibFile(fmMain);
        f->JustOpened = true;
        return f;
    });
    m_open[QStringLiteral("fmSetDB_BTZConnect")] = list([] { return new TfmSetDB_BTZConnect(fmMain); });
    m_open[QStringLiteral("fmSetDB_PersConnect")] = list([] { return new TfmSetDB_PersConnect(fmMain); });
    m_open[QStringLiteral("fmSetDB_ProtConnect")] = list([] { return new TfmSetDB_ProtConnect(fmMain); });
    m_open[QStringLiteral("fmSetLibraryConnect")] = list([] { return new TfmSetLibraryConnect(fmMain); });
    m_open[QStringLiteral("fmAbout")] =
        list([] { return new TfmAbout(QStringLiteral("Модуль управления контентом"), fmMain); });
}

void TestLayoutContent::forms_data()
{
    QTest::addColumn<QString>("form");
    QTest::addColumn<QString>("mode");
    // Lists are looked at browsing, editing their current row and adding a row: editors open in
    // the cells then, and the navigator's buttons change. Every form is looked at on a fresh
    // configuration and again after a session that closed it (a form of question types on
    // another type): what that session saved must look as designed too.
    const QStringList lists = {"fmTemaList", "fmDocList",  "fmProgList", "fmTestTypeList", "fmTaskList",
                               "fmQCardSet", "fmPersList", "fmFirmList", "fmPostList"};
    // The map is filled by define(). A list such as fmDocList gives four rows: itself, /again,
    // /edit and /add; other forms give two. An empty mode means browsing on a fresh configuration.
    for (auto it = m_open.cbegin(); it != m_open.cend(); ++it) {
        QTest::newRow(qPrintable(it.key())) << it.key() << QString();
        // The main form stays open for the whole run, so there is no earlier session of it to come
        // back from.
        if (it.key() != QLatin1String("fmMain"))
            QTest::newRow(qPrintable(it.key() + QStringLiteral("/again"))) << it.key() << QStringLiteral("again");
        if (lists.contains(it.key()))
            for (const char *mode : {"edit", "add"})
                QTest::newRow(qPrintable(it.key() + QLatin1Char('/') + QLatin1String(mode)))
                    << it.key() << QString::fromLatin1(mode);
    }
}

void TestLayoutContent::forms()
{
    QFETCH(QString, form);
    QFETCH(QString, mode);
    testsupport::DialogDriver driver;
    if (mode == QLatin1String("again")) {
        // The session before: on another question type where the form has types.
        QString before = form;
        // Picks a different type for the earlier session: type1 is preceded by type3, and any
        // other type by type1, so "fmQuest/type2" follows "fmQuest/type1". Both exist for each
        // form that has types.
        if (const int at = form.indexOf(QStringLiteral("/type")); at >= 0)
            before =
                form.left(at) + (form.endsWith(QLatin1Char('1')) ? QStringLiteral("/type3") : QStringLiteral("/type1"));
        if (!m_open.contains(before))
            before = form;
        QWidget *first = m_open.value(before)();
        QVERIFY(first);
        QVERIFY(layoutcheck::showAndSettle(first));
        // Has to be read before closeOpened(), which deletes the form.
        const bool keeps = qobject_cast<TBaseForm *>(first);
        closeOpened();
        // Proves that the earlier session did save something, without which opening again would be
        // the same as the fresh case. Forms not derived from TBaseForm are not held to this.
        QVERIFY(QFile::exists(m_main.settingsFile()) || !keeps);
    }
    QWidget *w = m_open.value(form)();
    QVERIFY(w);
    QVERIFY(layoutcheck::showAndSettle(w));
    if (!mode.isEmpty() && mode != QLatin1String("again")) {
        const auto b = mode == QLatin1String("edit") ? DataNavigator::Edit : DataNavigator::Insert;
        // A missing button fails the row by name and not silently, since a list without a grid to
        // change would otherwise be checked only in its browsing state.
        DataGrid *g = gridOffering(w, b);
        QVERIFY2(g, qPrintable(form + QStringLiteral(": no grid to ") + mode));
        g->navigator()->click(b);
        // The click opens editors in the cells and changes the navigator, so the window needs
        // another round of layout before it is measured.
        QVERIFY(layoutcheck::showAndSettle(w));
    }
    // Slashes would make folders, so they become underscores: "fmQuest/type1" with mode "again" is
    // saved as content_fmQuest_type1_again.
    QString name = QStringLiteral("content_") + form + (mode.isEmpty() ? QString() : QLatin1Char('_') + mode);
    name.replace(QLatin1Char('/'), QLatin1Char('_'));
    // Saved before the check, so the picture is there to look at when the check fails.
    layoutcheck::savePng(w, name);
    const QStringList found = layoutcheck::problems(w);
    QVERIFY2(found.isEmpty(), qPrintable(QStringLiteral("%1 at %2x%3:\n  ").arg(name).arg(w->width()).arg(w->height())
                                         + found.join(QStringLiteral("\n  "))));
}

QList<int> TestLayoutContent::answerWidths(TfmQuest *f) const
{
    // Puts the shown grids' measures into one flat list. Hidden grids add nothing, so a different
    // set of visible grids gives a different list and fails the comparison as well.
    QList<int> out;
    for (DataGrid *g : {f->ehAnsSequence, f->ehAnsStatement, f->ehAnsAssociative}) {
        if (!g->isVisible())
            continue;
        QHeaderView *h = g->view()->horizontalHeader();
        // A hidden column is noted as -1 and not left out, so a column that appears or disappears
        // counts as a change too.
        for (int i = 0; i < h->count(); ++i)
            out << (h->isSectionHidden(i) ? -1 : h->sectionSize(i));
        // The grid's own width follows the splitter, which the column widths alone would not show.
        out << g->width();
    }
    return out;
}

void TestLayoutContent::drift_data()
{
    QTest::addColumn<int>("type");
    QTest::newRow("sequence") << 2;
    QTest::newRow("matching") << 3;
}

// The question editor closed on a choice question keeps the layouts of the answer panels it did
// not show: session after session the sequence and matching grids open at their designed widths.
void TestLayoutContent::drift()
{
    QFETCH(int, type);
    testsupport::DialogDriver driver;
    const QString form = QStringLiteral("fmQuest/type%1").arg(type);
    // The opener has shown the form and then moved to a question of the type; settling again lets
    // the matching panel take its final size before it is measured. Null is passed on for the
    // caller to check.
    auto open = [&](const QString &name) {
        auto *f = qobject_cast<TfmQuest *>(m_open.value(name)());
        if (f)
            layoutcheck::showAndSettle(f);
        return f;
    };
    TfmQuest *f = open(form);
    QVERIFY(f);
    // The reference is taken on a fresh configuration, as the settings file is removed after each
    // row. An empty list would make the later comparisons meaningless, so it is ruled out.
    const QList<int> designed = answerWidths(f);
    QVERIFY(!designed.isEmpty());
    closeOpened();
    // Closing this form has saved the layouts of the panels it showed. Without removing them, the
    // sessions below would restore good widths and prove nothing about panels that were never
    // shown.
    QFile::remove(m_main.settingsFile());
    // Repeated because a small error made on each saving and restoring adds up; the settings file
    // is kept from one round to the next.
    for (int session = 1; session <= 3; ++session) {
        // A session that shows only choice questions: it stands on one before it is shown.
        dm->choice = ContentChoiceBuilder(dm->choice).tema(1, 2).doc(1, 2).locatePair();
        auto *choice = shown(new TfmQuest(*dm, dm->choice, fmMain));
        // The move comes before showing, unlike in the openers, so that the other panels are not
        // shown even for a moment.
        QVERIFY(choice->dstQuest->locate(QStringLiteral("QUESTTYPE"), 1));
        QVERIFY(layoutcheck::showAndSettle(choice));
        // Guards the premise of the test: if either panel were visible, its layout would be saved
        // from real sizes.
        QVERIFY(!choice->ehAnsSequence->isVisible() && !choice->pnlEquivalent->isVisible());
        closeOpened();
        f = open(form);
        QVERIFY(f);
        QCOMPARE(answerWidths(f), designed);
        // Saves the settings again, now with the panel shown, and the next round starts from them.
        closeOpened();
    }
}

void TestLayoutContent::longNames_data()
{
    QTest::addColumn<QString>("form");
    QTest::addColumn<QString>("regulation");
    // Every text fits beside the others once the number columns give up the room they spare.
    QTest::newRow("protocol list") << "fmProtList"
                                   << "Ежегодная проверка";
    // The regulation's 41 characters cannot: it gives way, the person and the program stay whole.
    QTest::newRow("protocol list, a long regulation") << "fmProtList"
                                                      << "Ежегодная проверка знаний по охране труда";
    QTest::newRow("copy form") << "fmProgCopy" << QString();
}

// At their own sizes, with a person's full name and a program and documents of ordinary length,
// no text is cut while the texts fit: every column gives way by what it can spare.
void TestLayoutContent::longNames()
{
    QFETCH(QString, form);
    QFETCH(QString, regulation);
    // Doubles quotes and wraps the text as an SQL literal; the parameter is taken by value because
    // replace() changes it in place.
    auto quoted = [](QString text) {
        return QLatin1Char('\'') + text.replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\'');
    };
    // Without a condition this changes all six protocols. The copy form has no regulation of its
    // own in the data and gets a short one.
    QString prot = QStringLiteral("update Protocol set FIO = 'Кузнецова Мария Петровна', ProgName = 'Работы на высоте',"
                                  " TestName = %1;\n")
                       .arg(quoted(regulation.isEmpty() ? QStringLiteral("Ежегодная") : regulation));
    // Restores what prot() wrote. Names come from the shared list, but the program and regulation
    // texts are repeated here and must stay equal to those in the seed, or later tests run on
    // other data.
    QString protBack;
    for (int p = 1; p <= 6; ++p)
        protBack +=
            QStringLiteral("update Protocol set FIO = %1, ProgName = %2, TestName = %3 where ProtCode = %4;\n")
                .arg(quoted(layoutseed::fioNames().at(p - 1)),
                     quoted(QStringLiteral("Подготовка электромонтёров по ремонту и обслуживанию электрооборудования")),
                     quoted(QStringLiteral("Ежегодная проверка знаний по охране труда")))
                .arg(p);
    QString btz = QStringLiteral("update Programm set ProgName = 'Работы на высоте' where ProgCode = 1;\n");
    QString btzBack =
        QStringLiteral("update Programm set ProgName = %1 where ProgCode = 1;\n")
            .arg(quoted(QStringLiteral("Подготовка электромонтёров по ремонту и обслуживанию электрооборудования")));
    // Gives the five documents names of ordinary length that differ in their number, and builds
    // the script that brings back the original ones alongside.
    for (int d = 1; d <= layoutseed::docNames().size(); ++d) {
        btz += QStringLiteral("update Doc set DocName = 'Инструкция по охране труда №%1' where DocCode = %1;\n").arg(d);
        btzBack += QStringLiteral("update Doc set DocName = %1 where DocCode = %2;\n")
                       .arg(quoted(layoutseed::docNames().at(d - 1)))
                       .arg(d);
    }
    seed(*m_prot, prot);
    seed(*m_btz, btz);
    // Runs on every way out, including a failed check, which returns from the function at once.
    // The forms are closed first, so the rows are put back with no form open on them.
    auto back = qScopeGuard([&] {
        closeOpened();
        seed(*m_prot, protBack);
        seed(*m_btz, btzBack);
    });
    testsupport::DialogDriver driver;
    QWidget *w = m_open.value(form)();
    QVERIFY(w);
    QVERIFY(layoutcheck::showAndSettle(w));
    QString name = QStringLiteral("content_%1_longNames_%2").arg(form, QString::fromUtf8(QTest::currentDataTag()));
    // The row's name becomes part of a file name: "protocol list, a long regulation" turns into
    // protocol_list_a_long_regulation.
    name.replace(QLatin1Char(' '), QLatin1Char('_')).remove(QLatin1Char(','));
    layoutcheck::savePng(w, name);
    const QStringList found = layoutcheck::problems(w);
    QVERIFY2(found.isEmpty(), qPrintable(QStringLiteral("%1 at %2x%3:\n  ").arg(name).arg(w->width()).arg(w->height())
                                         + found.join(QStringLiteral("\n  "))));
    // What was checked is there to see: the long names stand in the grids.
    bool person = false, program = false;
    // Reads the models and not the screen, so a text counts in full however wide its column is. It
    // shows that the changed rows did reach the form; without this an empty grid could pass the
    // check for cut texts.
    for (DataGrid *g : w->findChildren<DataGrid *>()) {
        QAbstractItemModel *m = g->view()->model();
        for (int r = 0; r < m->rowCount(); ++r)
            for (int c = 0; c < m->columnCount(); ++c) {
                const QString text = m->index(r, c).data().toString();
                person = person || text == QStringLiteral("Кузнецова Мария Петровна");
                program = program || text == QStringLiteral("Работы на высоте");
            }
    }
    QVERIFY(program);
    // The person's name must be found in the protocol list and must not be in the copy form, which
    // shows programs and documents.
    QCOMPARE(person, form == QLatin1String("fmProtList"));
    if (form != QLatin1String("fmProtList"))
        return;
    // A column that gave up its marker's room gets it back when its title is clicked, and the
    // names still read whole.
    DataGrid *g = w->findChild<DataGrid *>(QStringLiteral("ehProt"));
    QHeaderView *h = g->view()->horizontalHeader();
    // The column is found by its field, since its position is not fixed here. Reaching the end
    // means it is missing, and the next check stops before it is used.
    int count = 0;
    while (count < g->columnCount() && g->column(count).field() != QLatin1String("QUESTCNT"))
        ++count;
    QVERIFY(count < g->columnCount());
    // Clicks the middle of the column's title. The position is taken relative to the viewport,
    // which allows for a header that is scrolled sideways.
    QTest::mouseClick(h->viewport(), Qt::LeftButton, {},
                      QPoint(h->sectionViewportPosition(count) + h->sectionSize(count) / 2, h->height() / 2));
    QCOMPARE(g->sortMarkers().size(), 1);
    QVERIFY(layoutcheck::showAndSettle(w));
    const int margin = h->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, h);
    // The least width that shows the title with its arrow: the text plus the style's margin on
    // both sides. A text 80 wide with margins of 4 needs 88.
    const int titled = h->fontMetrics().horizontalAdvance(g->column(count).title() + QStringLiteral("▲")) + 2 * margin;
    QVERIFY2(h->sectionSize(count) >= titled,
             qPrintable(QStringLiteral("%1 < %2").arg(h->sectionSize(count)).arg(titled)));
    // The column has grown at the others' expense, so the whole window is checked once more for
    // cut texts.
    layoutcheck::savePng(w, name + QStringLiteral("_sorted"));
    const QStringList sorted = layoutcheck::problems(w);
    QVERIFY2(sorted.isEmpty(), qPrintable(sorted.join(QStringLiteral("\n  "))));
}

void TestLayoutContent::reports_data()
{
    QTest::addColumn<QString>("report");
    // The names choose the branch in reports() and also become the file names of the exports.
    for (const char *r : {"progDocs", "progQuests", "docProgs", "tickets", "protocol", "protocolWrong"})
        QTest::newRow(r) << QString::fromLatin1(r);
}

// Each report from the seeded bases, exported as the user exports it: no rule through its text,
// checked from the laid-out document; its first page rendered by pdftoppm for a person to see.
void TestLayoutContent::reports()
{
    QFETCH(QString, report);
    testsupport::DialogDriver driver;
    std::unique_ptr<report::Report> r;
    // The prefix covers progDocs and progQuests; both protocol reports begin with "prot" and fall
    // through to the last branch.
    if (report.startsWith(QLatin1String("prog")) || report == QLatin1String("docProgs")) {
        auto *f = shown(new TfmProgPrint(*dm, fmMain));
        QVERIFY(layoutcheck::showAndSettle(f));
        r = report == QLatin1String("progDocs")     ? f->frxReport1()
            : report == QLatin1String("progQuests") ? f->rAllQuest()
                                                    : f->frxReport2();
    } else if (report == QLatin1String("tickets")) {
        // The opener sets fmQCard, from which the report is then taken; the ticket set window
        // stays open beneath it until cleanup.
        QWidget *w = m_open.value(QStringLiteral("fmQCard/view"))();
        QVERIFY(w && layoutcheck::showAndSettle(w));
        r = fmQCard->rProt();
    } else {
        dm->choice.CurProtCode = 1;
        auto *f = shown(new TfmProtView(*dm, dm->choice, fmMain));
        f->FullView = true;
        QVERIFY(layoutcheck::showAndSettle(f));
        // The one difference between the two protocol reports: the box is ticked for "protocol"
        // and cleared for "protocolWrong".
        f->cbAllQuest->setChecked(report == QLatin1String("protocol"));
        r = f->rProtNew();
    }
    QVERIFY(r);
    // A report without pages has no rules or text to compare and would pass the next check
    // unnoticed.
    QVERIFY(r->pageCount() > 0);
    // Measured on the document itself, so this check does not depend on the exports or on an
    // outside program.
    const QStringList crossed = crossings(*r);
    QVERIFY2(crossed.isEmpty(), qPrintable(crossed.join(QLatin1Char('\n'))));

    // The build folder comes from the environment; when that is not set, as in a run by hand, the
    // current folder is used.
    const QString dir = qEnvironmentVariable("VELT_BUILD_DIR", QDir::currentPath()) + QStringLiteral("/layout");
    QDir().mkpath(dir);
    const QString pdf = dir + QStringLiteral("/report_") + report + QStringLiteral(".pdf");
    QString error;
    QVERIFY2(report::exportTo(*r, report::Format::Pdf, pdf, &error), qPrintable(error));
    // The other two exports beside it, for a person to open in a word processor and a browser.
    for (const auto &[format, ext] : {std::pair{report::Format::Rtf, "rtf"}, std::pair{report::Format::Html, "html"}})
        QVERIFY2(report::exportTo(*r, format,
                                  dir + QStringLiteral("/report_") + report + QLatin1Char('.') + QLatin1String(ext),
                                  &error),
                 qPrintable(error));
    // The checks and the three exports are done by now, so a missing tool costs only the picture.
    // On a developer's machine the row is skipped; in CI it fails, so that the gap is not
    // overlooked.
    if (QStandardPaths::findExecutable(QStringLiteral("pdftoppm")).isEmpty()) {
        if (testsupport::inCi())
            QFAIL("pdftoppm (poppler-utils) is missing");
        QSKIP("pdftoppm (poppler-utils) is missing");
    }
    QProcess p;
    // Renders page 1 alone, at 80 dpi. With -singlefile the tool adds no page number to the name,
    // just the extension, so the file is found under the exact name checked below.
    p.start(QStringLiteral("pdftoppm"),
            {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("80"), QStringLiteral("-f"),
             QStringLiteral("1"), QStringLiteral("-l"), QStringLiteral("1"), QStringLiteral("-singlefile"), pdf,
             dir + QStringLiteral("/report_") + report});
    // False when the program could not be started or has not ended within a minute.
    QVERIFY(p.waitForFinished(60000));
    QCOMPARE(p.exitCode(), 0);
    QVERIFY(QFile::exists(dir + QStringLiteral("/report_") + report + QStringLiteral(".png")));
}

// The class is declared in a .cpp file, so the code that moc generates for it is included below,
// after the declaration it needs.
QTEST_MAIN(TestLayoutContent)
#include "tst_layout_content.moc"
