/*
 * Composes a test: the user picks a person, a program and a regulation, sets how many questions to
 * draw from each document, and starts the runner. The model holds the composition, two datasets
 * show it as a theme list and the document rows of the current theme, and publish copies its
 * themes into the shared TestChoice that the runner reads. A composition is put in before the
 * first showing by openTemplate or setComposition, or loaded later when a program is chosen.
 * ThemesLoaded is false while the tables are being filled, and the group buttons do nothing until
 * it is true. Changed counts pass through countsChanged, which brings the model, the choice, the
 * totals and the footers into step.
 */
#include "testing/composer/Lessons.h"

#include "app/Application.h"
#include "app/MessageBox.h"
#include "app/WaitCursor.h"
#include "common/compose/CompositionLoader.h"
#include "common/compose/CompositionSql.h"
#include "common/compose/DocCountGrid.h"
#include "common/compose/TemaScroll.h"
#include "common/frame/FormKit.h"
#include "common/frame/SharedState.h"
#include "data/Dataset.h"
#include "fb/Database.h"
#include "fb/Errors.h"
#include "testing/Testing.h"
#include "testing/composer/ProgList.h"
#include "testing/dmMain.h"
#include "testing/tickets/TestHeader.h"
#include "widgets/DataGrid.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDateTimeEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QSplitter>
#include <QStyle>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

// A QPointer turns null by itself when the form is deleted, so a test of it tells whether the form
// still exists.
QPointer<TfmLessons> fmLessons;

namespace {

QLabel *caption(const QString &name, const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(name);
    return label;
}

} // namespace

// Builds the form from top to bottom and wires the helpers by callbacks. The choice and the data
// module are held by reference, so both must outlive the form, and what is chosen here is seen by
// whoever passed the choice in.
TfmLessons::TfmLessons(Tdm &dataModule, TestChoice &choice, QWidget *owner, Opening opening)
    : TBaseForm(owner), m_choice(choice), m_dm(dataModule), m_opening(opening),
      m_temas(new TemaScroll(m_model, ThemesLoaded))
{
    setObjectName(QStringLiteral("fmLessons"));
    setWindowTitle(m_opening == Opening::Template ? QStringLiteral("Формирование теста на основе шаблона")
                                                  : QStringLiteral("Формирование теста"));
    setMinimumSize(800, 600);
    resize(900, 700);
    // A template's regulation is already in the choice; a free test has none yet.
    if (m_opening == Opening::Free)
        m_choice.CurShowNextDate = false;

    dstTema = m_temas->makeDataset(this);

    // Person, program, regulation and dates.
    auto *pnTop = new QWidget(this);
    pnTop->setObjectName(QStringLiteral("pnTop"));
    auto button = [pnTop](const QString &name, const QString &hint) {
        auto *b = new QToolButton(pnTop);
        b->setObjectName(name);
        b->setText(QStringLiteral("..."));
        b->setToolTip(hint);
        return b;
    };
    lbFio = caption(QStringLiteral("lbFio"), QString(), pnTop);
    bPers = button(QStringLiteral("bPers"), QStringLiteral("Выбрать обучаемого"));
    lbFirm = caption(QStringLiteral("lbFirm"), QString(), pnTop);
    lbPost = caption(QStringLiteral("lbPost"), QString(), pnTop);
    lbProg = caption(QStringLiteral("lbProg"), QString(), pnTop);
    bProg = button(QStringLiteral("bProg"), QStringLiteral("Выбрать программу обучения"));
    lbTitle = caption(QStringLiteral("lbTitle"), QString(), pnTop);
    bTestType = button(QStringLiteral("bTestType"), QStringLiteral("Выбрать регламент тестирования"));
    stDate = caption(QStringLiteral("stDate"), QStringLiteral("Дата тестирования:"), pnTop);
    dtDate = makeDateField(QStringLiteral("dtDate"), pnTop);
    stNextDate = caption(QStringLiteral("stNextDate"), QStringLiteral("Следующее тестирование:"), pnTop);
    dtNextDate = makeDateField(QStringLiteral("dtNextDate"), pnTop);
    auto *heading = new QGridLayout(pnTop);
    heading->setContentsMargins(0, 0, 0, 0);
    int line = 0;
    // Puts a caption, a value and an optional button on the next grid row. A value without a
    // button spans two columns: lbFirm takes columns 1 and 2, while lbFio leaves column 2 to
    // bPers. The row counter is captured by reference, so the order of the calls is the order on
    // screen.
    auto addLine = [&](const char *name, const QString &text, QWidget *value, QWidget *b) {
        heading->addWidget(caption(QString::fromLatin1(name), text, pnTop), line, 0);
        heading->addWidget(value, line, 1, 1, b ? 1 : 2);
        if (b)
            heading->addWidget(b, line, 2);
        ++line;
    };
    addLine("stFIO", QStringLiteral("ФИО:"), lbFio, bPers);
    addLine("stFirm", QStringLiteral("Место работы:"), lbFirm, nullptr);
    addLine("stPost", QStringLiteral("Должность:"), lbPost, nullptr);
    addLine("stProg", QStringLiteral("Программа:"), lbProg, bProg);
    addLine("stTitle", QStringLiteral("Регламент тестирования:"), lbTitle, bTestType);
    auto *dates = new QHBoxLayout;
    dates->addWidget(stDate);
    dates->addWidget(dtDate);
    dates->addSpacing(20);
    dates->addWidget(stNextDate);
    dates->addWidget(dtNextDate);
    dates->addStretch(1);
    // The five addLine calls have left the counter at 5, so the dates take the sixth row, across
    // all three columns.
    heading->addLayout(dates, line, 0, 1, 3);
    heading->setColumnStretch(1, 1);

    Splitter1 = new QSplitter(Qt::Vertical, this);
    Splitter1->setObjectName(QStringLiteral("Splitter1"));
    Splitter1->setChildrenCollapsible(false);

    Panel1 = new QWidget(Splitter1);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setMinimumHeight(70);
    // The first callback gives the draw count shown for a theme, blank while no themes are
    // published. The current theme is counted from its document rows, which may be newer than the
    // count kept for the theme; the others use the kept count. The second callback takes the total
    // from the text of lbQuestSel, so that label must be set before the footers are updated.
    ehTemaList = m_temas->makeGrid(
        Panel1,
        [this](int tema) {
            if (m_choice.CurThemes.isEmpty())
                return QString();
            return QString::number(tema == m_model.currentTema() ? m_model.rowsDrawTotal()
                                                                 : m_model.temaDrawCount(tema));
        },
        [this] { return lbQuestSel->text(); });
    auto *top = new QVBoxLayout(Panel1);
    top->setContentsMargins(0, 0, 0, 0);
    top->addWidget(ehTemaList, 1);

    m_docs = new DocCountGrid(this, Splitter1, m_model, true);
    m_docs->countsChanged = [this] { countsChanged(); };
    m_temas->setDocs(m_docs);
    // Runs when the scroll leaves a theme. The choice and the overall total are refreshed here, so
    // they include the counts of the theme just left.
    m_temas->temaLeft = [this](int) {
        publish();
        lbQuestSel->setText(QString::number(m_model.drawTotal()));
    };
    // Only the per-theme figure changes when another theme is shown; the overall total was already
    // set on leaving the previous one.
    m_temas->temaShown = [this] {
        lbQuestTemSel->setText(QString::number(m_model.rowsDrawTotal()));
        ehTemaList->updateFooters();
    };
    // The table, the grid and the buttons are made by DocCountGrid; the form keeps pointers to
    // them for its own layout, connections and handlers.
    MTDoc = m_docs->MTDoc;
    QWidget *p2 = m_docs->p2;
    ehDoc = m_docs->ehDoc;
    bGruop = m_docs->bGruop;
    bUnGroup = m_docs->bUnGroup;

    Splitter1->addWidget(Panel1);
    Splitter1->addWidget(p2);
    Splitter1->setSizes({250, 300});

    // Totals and the start.
    BottomBar bar(this);
    QWidget *pnBottom = bar.panel;
    lbQuestCnt = caption(QStringLiteral("lbQuestCnt"), QStringLiteral("0"), pnBottom);
    lbQuestTemSel = caption(QStringLiteral("lbQuestTemSel"), QStringLiteral("0"), pnBottom);
    lbQuestSel = caption(QStringLiteral("lbQuestSel"), QStringLiteral("0"), pnBottom);
    bTest = bar.button("bTest", QStringLiteral("Тестирование"), QStringLiteral("Начать тестирование"));
    QHBoxLayout *bottom = bar.row;
    bottom->addWidget(caption(QStringLiteral("stQuestCnt"), QStringLiteral("Всего вопросов:"), pnBottom));
    bottom->addWidget(lbQuestCnt);
    bottom->addSpacing(20);
    bottom->addWidget(caption(QStringLiteral("stQuestTemSel"), QStringLiteral("Выбрано по теме:"), pnBottom));
    bottom->addWidget(lbQuestTemSel);
    bottom->addSpacing(20);
    bottom->addWidget(caption(QStringLiteral("stQuestSel"), QStringLiteral("Выбрано всего:"), pnBottom));
    bottom->addWidget(lbQuestSel);
    bExit = bar.end({bTest});

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(pnTop);
    layout->addWidget(Splitter1, 1);
    layout->addWidget(pnBottom);

    connect(bPers, &QToolButton::clicked, this, &TfmLessons::bPersClick);
    connect(bTestType, &QToolButton::clicked, this, &TfmLessons::bTestTypeClick);
    connect(bProg, &QToolButton::clicked, this, &TfmLessons::bProgClick);
    connect(bGruop, &QToolButton::clicked, this, &TfmLessons::bGruopClick);
    connect(bUnGroup, &QToolButton::clicked, this, &TfmLessons::bUnGroupClick);
    connect(bTest, &QPushButton::clicked, this, &TfmLessons::bTestClick);

    keepLayouts({ehTemaList, ehDoc}, {Splitter1});
    keepDatasets({MTDoc, dstTema});

    // The header works on these labels and date fields directly, so it is created after them.
    m_header = new TestHeader(m_dm, m_choice, this, {lbFio, lbFirm, lbPost, lbTitle, dtDate, stNextDate, dtNextDate});
    // A template fixes its program.
    if (m_opening == Opening::Template)
        bProg->hide();
}

TfmLessons::~TfmLessons() = default;

// Gives the choice a copy of the model's themes. The copy does not follow later changes, so each
// change of the counts has to be published again.
void TfmLessons::publish()
{
    m_choice.CurThemes = m_model.Themes();
}

// Loads a template's themes into the model and the theme table before the form is shown. firstShow
// then sees a model that already has themes and displays it without loading again.
void TfmLessons::openTemplate(int taskCode)
{
    // The scroll hooks stay off until the first showing fills the document table.
    ThemesLoaded = false;
    const int questions = CompositionLoader(m_dm.IBTransaction1)
                              .loadTemplate(m_model, *dstTema, taskCode, m_choice.CurProgCode, m_choice.CurProgLevel,
                                            CompositionLoader::Counts::HeldToPresent);
    lbQuestCnt->setText(QString::number(questions));
    // The number of the last theme decides, not the size of the list, because themes are numbered
    // from 1. An empty CurThemes is the sign of "no themes" that countsChanged and bTestClick test
    // for.
    m_choice.CurThemes = m_model.lastTema() > 0 ? m_model.Themes() : QList<TTema>();
    stNextDate->setVisible(m_choice.CurShowNextDate);
    dtNextDate->setVisible(m_choice.CurShowNextDate);
}

// Takes over a composition made elsewhere, for use before the first showing. It sets no totals:
// firstShow works them out from the model.
void TfmLessons::setComposition(const TemaDocModel &composition)
{
    ThemesLoaded = false;
    m_model = composition;
    CompositionLoader::showThemes(*dstTema, m_model);
    m_choice.CurThemes = m_model.lastTema() > 0 ? m_model.Themes() : QList<TTema>();
}

// Fills the form from the choice. Without a program it empties the composition, with a program but
// no themes it stops after the name, and with themes it shows the first document rows and the
// totals. ThemesLoaded becomes true only in the last case.
void TfmLessons::firstShow()
{
    m_header->showChoice();
    MTDoc->open();
    if (m_choice.CurProgCode <= 0) {
        // The list stays empty: no program has a code of 0 or below.
        m_choice.CurThemes.clear();
        m_model.clear();
        CompositionLoader::showThemes(*dstTema, m_model);
        return;
    }
    lbProg->setText(m_choice.CurProgName);
    // A composition handed in (a template, or one made elsewhere) is shown as it is.
    if (m_model.lastTema() == 0)
        return;
    int questions = 0;
    // Themes are read from index 1 to lastTema inclusive. With two themes of 10 and 15 questions
    // the loop adds entries 1 and 2 and shows 25.
    for (int i = 1; i <= m_model.lastTema(); ++i)
        questions += m_model.Themes().at(i).qCnt;
    // The template or the composition handed in filled the theme list already.
    m_model.FillTemaDocMem(m_temas->temaOfCurrentRow());
    showDocRows();
    // Set only after the document rows are in place, so filling them does not run the scroll hooks
    // on a half-filled table.
    ThemesLoaded = true;
    lbQuestCnt->setText(QString::number(questions));
    lbQuestSel->setText(QString::number(m_model.drawTotal()));
    ehTemaList->updateFooters();
}

void TfmLessons::bPersClick()
{
    m_header->choosePerson();
}

void TfmLessons::bTestTypeClick()
{
    m_header->chooseRegulation();
}

// Posts the edited document row first and stops if that fails, since loading a program replaces
// the rows. The code left in the choice, not a result of the dialog, decides whether a program is
// loaded.
void TfmLessons::bProgClick()
{
    if (!postDocRow() || !(connectionHost && connectionHost->needBase(DbKind::BTZ)))
        return;
    if (!fmProgList)
        fmProgList = new TfmProgList(m_dm.IBTransaction1, m_choice, this);
    fmProgList->showModal();
    if (m_choice.CurProgCode <= 0)
        return;
    loadProgram();
}

// Loads the program in the choice and returns whether it worked. After a failure ThemesLoaded
// stays false, so the group buttons remain inactive.
bool TfmLessons::loadProgram()
{
    ThemesLoaded = false;
    lbProg->setText(m_choice.CurProgName);
    // Moving through the themes while loading neither repaints nor runs the theme handlers.
    ehTemaList->setUpdatesEnabled(false);
    // Events already queued are handled now, because the load that follows blocks the event loop.
    QCoreApplication::processEvents();
    bool loaded = false;
    {
        const app::WaitCursor wait;
        loaded = loadComposition();
    }
    // This line must be reached on failure too, or the grid would stay frozen; loadComposition
    // catches standard exceptions and returns false instead.
    ehTemaList->setUpdatesEnabled(true);
    if (loaded)
        ThemesLoaded = true;
    return loaded;
}

// Replaces the whole composition with the chosen program's. The steps depend on each other: the
// theme row is chosen, its documents are filled, the themes are published, and only then are the
// rows, labels and footers shown.
bool TfmLessons::loadComposition()
{
    m_model.clear();
    try {
        // Every document with questions of the theme in the program, whether or not TemaDoc links it.
        const int questions =
            CompositionLoader(m_dm.IBTransaction1)
                .loadProgram(m_model, *dstTema, m_choice.CurProgCode, m_choice.CurProgLevel, composition::Docs::Any);
        // The document rows are filled for the theme under the cursor, so the cursor is put on the
        // first theme beforehand.
        dstTema->first();
        m_model.FillTemaDocMem(m_temas->temaOfCurrentRow());
        // Comes before the footers are updated, because the theme list's count callback returns
        // blank text while CurThemes is empty.
        publish();
        showDocRows();
        lbQuestCnt->setText(QString::number(questions));
        lbQuestSel->setText(QStringLiteral("0"));
        ehTemaList->updateFooters();
        return true;
    } catch (const std::exception &e) {
        // Nothing half-loaded stays behind: the start is refused until a program loads.
        clearComposition();
        app::showError(e);
        return false;
    }
}

// Empties the model, the choice, the theme table and the totals together. The program code stays
// in the choice, so it is the empty CurThemes that makes bTestClick refuse to start.
void TfmLessons::clearComposition()
{
    m_model.clear();
    m_choice.CurThemes.clear();
    dstTema->close();
    showDocRows();
    lbQuestCnt->setText(QStringLiteral("0"));
    lbQuestTemSel->setText(QStringLiteral("0"));
    lbQuestSel->setText(QStringLiteral("0"));
}

// Shows the model's rows for the current theme and sets that theme's total from them. The overall
// total is left to the caller.
void TfmLessons::showDocRows()
{
    m_docs->showDocRows();
    lbQuestTemSel->setText(QString::number(m_model.rowsDrawTotal()));
}

// Finishes an edit in the document table. Callers stop on false, so the row being edited is not
// replaced under the user.
bool TfmLessons::postDocRow()
{
    return m_docs->postDocRow();
}

// Carries a changed document count through to everything that shows or uses it. If two themes draw
// 3 and 4 questions and the first is raised to 5, the theme total becomes 5 and the overall total
// 9. The rows' total is applied before publishing, so the choice receives the new figure.
void TfmLessons::countsChanged()
{
    if (m_choice.CurThemes.isEmpty())
        return;
    m_model.applyRowsTotal();
    publish();
    lbQuestTemSel->setText(QString::number(m_model.rowsDrawTotal()));
    lbQuestSel->setText(QString::number(m_model.drawTotal()));
    ehTemaList->updateFooters();
    // The counts in the theme list come from a callback, so the view is told to repaint them.
    ehTemaList->view()->viewport()->update();
    ehDoc->updateFooters();
}

// Posts the open edit, lets the model regroup its rows, then shows them again. The totals are
// recomputed last, from the regrouped rows.
void TfmLessons::bGruopClick()
{
    if (!ThemesLoaded || !postDocRow())
        return;
    m_model.bGruopClick();
    showDocRows();
    countsChanged();
}

// Follows the same order as bGruopClick: post, change the model, show the rows, recompute the
// totals.
void TfmLessons::bUnGroupClick()
{
    if (!ThemesLoaded || !postDocRow())
        return;
    m_model.bUnGroupClick();
    showDocRows();
    countsChanged();
}

// Starts the test if the choice is complete. The checks run in a fixed order and stop at the first
// one that fails, so the user sees one message at a time and the form stays open for correction.
void TfmLessons::bTestClick()
{
    if (ThemesLoaded) {
        if (!postDocRow())
            return;
        // Leaves the current theme before the checks, because the check for a zero total reads
        // lbQuestSel, which the temaLeft hook refreshes.
        m_temas->leave();
        ehTemaList->updateFooters();
        ehTemaList->view()->viewport()->update();
    }
    if (m_choice.CurTestCode <= 0)
        return inform(QStringLiteral("Выберите РЕГЛАМЕНТ ТЕСТИРОВАНИЯ"), AttentionCaption, this);
    if (m_choice.CurPersCode <= 0)
        return inform(QStringLiteral("Выберите ТЕСТИРУЕМОГО"), AttentionCaption, this);
    if (m_choice.CurProgCode <= 0)
        return inform(QStringLiteral("Выберите ПРОГРАММУ"), AttentionCaption, this);
    if (m_choice.CurThemes.isEmpty())
        return inform(QStringLiteral("Выберите ТЕМЫ"), AttentionCaption, this);
    // The total counts a negative count as 0, as the draw does.
    if (lbQuestSel->text() == QLatin1String("0"))
        return inform(QStringLiteral("Задайте количество вопросов по документам"), AttentionCaption, this);
    if (!ask(QStringLiteral("Вы готовы начать тестирование?"), QMessageBox::Question, this))
        return;
    // The draw reads the test-task base at once and the end writes the protocol: a connection a
    // restart dropped while the test was composed is made again first.
    if (!(connectionHost && connectionHost->needBase(DbKind::BTZ) && connectionHost->needBase(DbKind::Prot)))
        return;
    // A free test after a ticket-set test is drawn by composition.
    m_choice.ByTicketSet = false;
    // The runner reads this form while it runs; the form closes when the runner returns.
    m_choice.testDate = dtDate->date();
    m_choice.nextDate = dtNextDate->date();
    // The pointer is null once a runner has been deleted; one that still exists is used again.
    if (!fmTesting)
        fmTesting = new TfmTesting(m_dm, m_choice, this);
    fmTesting->showModal();
    close();
}
