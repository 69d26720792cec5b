/*
 * Shows the data module's programs and documents in two grids and builds three printouts from
 * them: the documents of a program, its questions, and the programs of a document. A report method
 * takes the key from the current grid row, passes it to the form's own read-only datasets, walks
 * their rows and returns the finished report, or null when there is no current row. The click
 * handlers hand the result to the preview. For the two program printouts dstTema, dstTemaDoc and
 * dstQuest form a master-detail chain, so the row chosen in one decides what the next one holds.
 */
#include "content/print/ProgPrint.h"

#include "common/frame/FormKit.h"
#include "common/library/LibraryLinks.h"
#include "content/dmMain.h"
#include "content/print/PrintFonts.h"
#include "data/Dataset.h"
#include "report/Report.h"
#include "report/ReportPreview.h"
#include "widgets/DataGrid.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QPushButton>
#include <QSplitter>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

QPointer<TfmProgPrint> fmProgPrint;

namespace {

using report::Cell;
using report::Font;
using report::Row;
using report::Rule;

// Themes of a program that hold at least one of its questions, with their number.
const QString PrintTemaSql =
    QStringLiteral("select t.TemaCode, t.TemaLevel, t.TemaName, qp.ProgCode, qp.ProgLevel, count(*) as qCnt"
                   " from QuestProg qp"
                   " join Quest q on q.SysQuestCode = qp.SysQuestCode and q.SysQuestLevel = qp.SysQuestLevel"
                   " join Tema t on t.TemaCode = q.TemaCode and t.TemaLevel = q.TemaLevel"
                   " where qp.ProgCode = :ProgCode and qp.ProgLevel = :ProgLevel"
                   " group by t.TemaLevel, t.TemaCode, t.TemaName, qp.ProgCode, qp.ProgLevel"
                   " order by t.TemaLevel, t.TemaCode");

// Documents linked to the theme that hold questions of the theme in the program. The program's
// link of each question is looked up by its whole key (a question is in a program at most once):
// joined, the engine would walk every link of the program for each theme.
const QString PrintTemaDocSql = QStringLiteral(
    "select d.DocCode, d.DocLevel, d.DocName, td.TemaCode, td.TemaLevel, count(*) as qCnt"
    " from TemaDoc td"
    " join Doc d on d.DocCode = td.DocCode and d.DocLevel = td.DocLevel"
    " join Quest q on q.TemaCode = td.TemaCode and q.TemaLevel = td.TemaLevel"
    "   and q.DocCode = td.DocCode and q.DocLevel = td.DocLevel"
    " where td.TemaCode = :TemaCode and td.TemaLevel = :TemaLevel"
    "   and exists (select 1 from QuestProg qp where qp.ProgCode = :ProgCode and qp.ProgLevel = :ProgLevel"
    "     and qp.SysQuestCode = q.SysQuestCode and qp.SysQuestLevel = q.SysQuestLevel)"
    " group by d.DocLevel, d.DocCode, d.DocName, td.TemaCode, td.TemaLevel"
    " order by d.DocLevel, d.DocCode");

// Questions of the theme and document that are in the program.
const QString PrintQuestSql = QStringLiteral(
    "select q.* from Quest q"
    " where q.TemaCode = :TemaCode and q.TemaLevel = :TemaLevel and q.DocCode = :DocCode and q.DocLevel = :DocLevel"
    "   and exists (select 1 from QuestProg qp where qp.ProgCode = :ProgCode and qp.ProgLevel = :ProgLevel"
    "     and qp.SysQuestCode = q.SysQuestCode and qp.SysQuestLevel = q.SysQuestLevel)"
    " order by q.RazdCode, q.GlavaCode, q.ParaCode, q.QuestCode");

// Programs holding questions of the document, with their number.
const QString PrintProgSql =
    QStringLiteral("select p.ProgCode, p.ProgNum, p.ProgName, p.ProgLevel, count(*) as qCnt"
                   " from Programm p"
                   " join QuestProg qp on qp.ProgCode = p.ProgCode and qp.ProgLevel = p.ProgLevel"
                   " join Quest q on q.SysQuestCode = qp.SysQuestCode and q.SysQuestLevel = qp.SysQuestLevel"
                   " where q.DocCode = :DocCode and q.DocLevel = :DocLevel"
                   " group by p.ProgNum, p.ProgCode, p.ProgName, p.ProgLevel"
                   " order by p.ProgNum");

report::Block centred()
{
    report::Block b;
    b.align = Qt::AlignHCenter;
    return b;
}

// Reads the current row, so the report loops call setCurrentRow before using it. A null value
// prints as empty text.
QString text(const Dataset *ds, const char *field)
{
    return ds->value(QLatin1String(field)).toString();
}

// The dataset comes back closed; the report methods set its parameters and open it. It is a child
// of owner, so it needs no delete of its own.
Dataset *reportDataset(const char *name, const QString &sql, fb::Transaction *tr, QObject *owner)
{
    auto *ds = new Dataset(owner);
    ds->setObjectName(QLatin1String(name));
    ds->setTransaction(tr);
    ds->setSelectSql(sql);
    ds->setReadOnly(true);
    return ds;
}

// Every report page: A4 portrait, 10 mm margins, the 19 cm text width, Arial 10 pt.
std::unique_ptr<report::Report> newReport(const QString &title)
{
    auto r = std::make_unique<report::Report>();
    // arialFont sets no family and so relies on the default family of report::Font.
    r->setDefaultFont(arialFont());
    r->setTitle(title);
    return r;
}

// Closes the datasets given when the report is built or its building fails.
struct CloseAfter {
    // Closed in list order. The callers name details before their masters, such as dstQuest,
    // dstTemaDoc, dstTema, so that no detail is still open when its master closes.
    QList<Dataset *> list;
    ~CloseAfter()
    {
        for (Dataset *ds : list)
            ds->close();
    }
};

} // namespace

// Keeps a reference to dataModule, which therefore has to outlive the form.
TfmProgPrint::TfmProgPrint(Tdm &dataModule, QWidget *owner) : TBaseForm(owner), m_dm(dataModule)
{
    setObjectName(QStringLiteral("fmProgPrint"));
    setWindowTitle(QStringLiteral("Печать по программам обучения"));
    setMinimumSize(800, 600);
    resize(800, 600);

    // These two belong to the data module and feed the grids; the reports only read their current
    // row. The local prog is not the member dstProg, which lists the programs of one document for
    // frxReport2.
    Dataset *prog = m_dm.dstProg;
    Dataset *doc = m_dm.dstDoc;

    // Codes are unique only together with their level, so the queries join and filter on pairs.
    // ProgCode and ProgLevel are selected, though not printed, because dstTemaDoc needs them as
    // parameters from its master row. The inner joins leave out a question whose theme is not
    // found.
    dstTema = reportDataset("dstTema", PrintTemaSql, m_dm.IBTransaction1, this);
    dstTemaDoc = reportDataset("dstTemaDoc", PrintTemaDocSql, m_dm.IBTransaction1, this);
    // The theme row supplies all four parameters of PrintTemaDocSql: TemaCode, TemaLevel, ProgCode
    // and ProgLevel. A question whose document is not linked to its theme in TemaDoc is counted
    // for the theme but under no document.
    dstTemaDoc->setMaster(dstTema);
    dstQuest = reportDataset("dstQuest", PrintQuestSql, m_dm.IBTransaction1, this);
    // The document row supplies the theme and document keys but has no program columns, so
    // rAllQuest sets ProgCode and ProgLevel on dstQuest by hand.
    dstQuest->setMaster(dstTemaDoc);
    dstQuest->setDeferBlobs(true); // the picture is not printed
    // Has no master: frxReport2 sets its document key itself.
    dstProg = reportDataset("dstProg", PrintProgSql, m_dm.IBTransaction1, this);

    Splitter1 = new QSplitter(Qt::Vertical, this);
    Splitter1->setObjectName(QStringLiteral("Splitter1"));
    Splitter1->setChildrenCollapsible(false);

    Panel1 = new QWidget(Splitter1);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    ehProgList = makeGrid(QStringLiteral("ehProgList"), Panel1);
    ehProgList->addColumn(QStringLiteral("PROGCODE"), QStringLiteral("Код"), 60).setFooter(GridColumn::Footer::Count);
    ehProgList->addColumn(QStringLiteral("PROGLEVEL"), QStringLiteral("Ур."), 40);
    ehProgList->addColumn(QStringLiteral("PROGNUM"), QStringLiteral("Номер"), 60).setVisible(false);
    ehProgList->addColumn(QStringLiteral("PROGNAME"), QStringLiteral("Программа"), 520);
    ehProgList->addColumn(QStringLiteral("QCNT"), QStringLiteral("Заданий"), 80);
    // Asked for any row the grid shows, so the rule passes the row number on instead of relying on
    // the current row.
    ehProgList->setRowLockRule([this, prog](int row) { return rowBelowLevel(prog, "PROGLEVEL", row); });
    ehProgList->setDataset(prog);

    pnProgButtons = new QWidget(Panel1);
    pnProgButtons->setObjectName(QStringLiteral("pnProgButtons"));
    bAllQuestPrnt = namedButton("bAllQuestPrnt", QStringLiteral("Печать заданий"),
                                QStringLiteral("Печать списка заданий для текущей программы"), pnProgButtons);
    bPrintDoc = namedButton("bPrintDoc", QStringLiteral("Печать документов"),
                            QStringLiteral("Печать списка документов для текущей программы"), pnProgButtons);
    auto *progButtons = new QHBoxLayout(pnProgButtons);
    progButtons->setContentsMargins(0, 0, 0, 0);
    progButtons->addWidget(bAllQuestPrnt);
    progButtons->addWidget(bPrintDoc);
    progButtons->addStretch(1);
    auto *panel = new QVBoxLayout(Panel1);
    panel->setContentsMargins(0, 0, 0, 0);
    panel->addWidget(ehProgList, 1);
    panel->addWidget(pnProgButtons);

    ehDocList = makeGrid(QStringLiteral("ehDocList"), Splitter1);
    ehDocList->addColumn(QStringLiteral("DOCCODE"), QStringLiteral("Код"), 60).setFooter(GridColumn::Footer::Count);
    ehDocList->addColumn(QStringLiteral("DOCLEVEL"), QStringLiteral("Ур."), 40);
    GridColumn::Button view;
    view.name = QStringLiteral("bViewLib");
    view.hint = QStringLiteral("Просмотр документа из библиотеки");
    view.style = GridColumn::ButtonStyle::Glyph;
    view.icon = style()->standardIcon(QStyle::SP_FileDialogContentsView);
    // Enabled on the current row alone, because bViewLibClick opens the DOCFILE of the current row
    // whatever row number the click passes. A document without a file has nothing to open.
    view.enabled = [doc](int row) {
        return row == doc->currentRow() && !doc->value(QStringLiteral("DOCFILE")).toString().isEmpty();
    };
    view.clicked = [this](int) { bViewLibClick(); };
    ehDocList->addColumn(QStringLiteral("DOCNAME"), QStringLiteral("Документ"), 520).addButton(view);
    ehDocList->addColumn(QStringLiteral("QCNT"), QStringLiteral("Заданий"), 80).setFooter(GridColumn::Footer::Sum);
    ehDocList->setRowLockRule([this, doc](int row) { return rowBelowLevel(doc, "DOCLEVEL", row); });
    ehDocList->setDataset(doc);

    Splitter1->addWidget(Panel1);
    Splitter1->addWidget(ehDocList);
    // Extra height goes to the document list; the program list keeps its size until the user moves
    // the splitter.
    Splitter1->setStretchFactor(0, 0);
    Splitter1->setStretchFactor(1, 1);
    Splitter1->setSizes({280, 282});

    pnBottom = new QWidget(this);
    pnBottom->setObjectName(QStringLiteral("pnBottom"));
    pnBottom->setFixedHeight(38);
    bPrintProg = namedButton("bPrintProg", QStringLiteral("Печать программ"),
                             QStringLiteral("Печать программ в которые включен текущий документ"), pnBottom);
    bViewLib = new QToolButton(pnBottom);
    bViewLib->setObjectName(QStringLiteral("bViewLib"));
    bViewLib->setIcon(view.icon);
    bViewLib->setToolTip(view.hint);
    bViewLib->hide();
    BitBtn1 = namedButton("BitBtn1", QStringLiteral("Выход"), QStringLiteral("Закрыть окно"), pnBottom);
    auto *bottom = new QHBoxLayout(pnBottom);
    bottom->setContentsMargins(4, 2, 4, 2);
    bottom->addWidget(bViewLib);
    bottom->addStretch(1);
    bottom->addWidget(bPrintProg);
    bottom->addStretch(1);
    bottom->addWidget(BitBtn1);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Splitter1, 1);
    layout->addWidget(pnBottom);

    connect(bPrintDoc, &QPushButton::clicked, this, &TfmProgPrint::bPrintDocClick);
    connect(bAllQuestPrnt, &QPushButton::clicked, this, &TfmProgPrint::bAllQuestPrntClick);
    connect(bPrintProg, &QPushButton::clicked, this, &TfmProgPrint::bPrintProgClick);
    connect(bViewLib, &QToolButton::clicked, this, &TfmProgPrint::bViewLibClick);
    connect(BitBtn1, &QPushButton::clicked, this, &QWidget::close);

    keepLayouts({ehProgList, ehDocList}, {Splitter1});
    keepDatasets({prog, doc});

    prog->open();
    doc->open();
}

TfmProgPrint::~TfmProgPrint() = default;

// True for a row whose level is below the user's current one: with CurLevel 3, a row of level 2 is
// locked and a row of level 3 is not. A null level locks nothing, and neither does a closed
// dataset, whose values are not touched.
bool TfmProgPrint::rowBelowLevel(const Dataset *ds, const char *levelField, int row) const
{
    if (!ds->isActive())
        return false;
    const QVariant level = ds->value(row, ds->fieldIndex(QLatin1String(levelField)));
    return !level.isNull() && level.toInt() < moduleState.CurLevel;
}

bool TfmProgPrint::hasProgram() const
{
    return m_dm.dstProg->hasCurrentRow();
}

bool TfmProgPrint::hasDocument() const
{
    return m_dm.dstDoc->hasCurrentRow();
}

// Builds the list of a program's documents grouped by theme, as one small table per theme followed
// by one per document. A program without themes gives a report with just the headings.
std::unique_ptr<report::Report> TfmProgPrint::frxReport1()
{
    if (!hasProgram())
        return nullptr;
    const Dataset *prog = m_dm.dstProg;
    auto r = newReport(QStringLiteral("Список документов по программе"));
    r->paragraph(QStringLiteral("Список документов по программе:"), timesFont(14, true, false), centred());
    r->paragraph(text(prog, "PROGNAME"), timesFont(14, true, true), centred());

    // Runs on every way out, including an exception. The report was given strings, so it needs no
    // open dataset afterwards. dstQuest is not opened for this printout and so is not listed.
    CloseAfter closing{{dstTemaDoc, dstTema}};
    // The parameters must be in place before open. dstTemaDoc needs none set here, as it takes
    // them from the theme row.
    dstTema->setParam(QStringLiteral("ProgCode"), prog->value(QStringLiteral("PROGCODE")));
    dstTema->setParam(QStringLiteral("ProgLevel"), prog->value(QStringLiteral("PROGLEVEL")));
    dstTema->open();
    // rowCount is the bound of the loop below, so all rows have to be fetched before it is read.
    dstTema->fetchAll();
    dstTema->first();
    // Opened once, after the master has a row to stand on. From then on moving dstTema is what
    // changes its contents.
    dstTemaDoc->open();
    for (int t = 0; t < dstTema->rowCount(); ++t) {
        // Does two jobs: text() reads this row, and dstTemaDoc follows it to the documents of the
        // theme.
        dstTema->setCurrentRow(t);
        r->table({1.7, 17.3},
                 {Row{Cell(QStringLiteral("по теме:"), arialFont(10, true, true)),
                      Cell(QStringLiteral("Код: ") + text(dstTema, "TEMACODE") + QStringLiteral(";    Уровень: ")
                               + text(dstTema, "TEMALEVEL"),
                           arialFont())},
                  Row{Cell(text(dstTema, "TEMANAME"), arialFont(12, true, true), Qt::AlignHCenter)
                          .span(2)
                          .rules(Rule::None, Rule::Dotted)}},
                 0.4);
        // Needed again for each theme, because the rows of the previous theme have been replaced.
        dstTemaDoc->fetchAll();
        for (int d = 0; d < dstTemaDoc->rowCount(); ++d) {
            dstTemaDoc->setCurrentRow(d);
            // Column widths are in centimetres and add up to the text width: 16.9 + 2.1 = 19, as
            // 1.7 + 17.3 does for the theme.
            r->table({16.9, 2.1},
                     {Row{Cell(QStringLiteral("Код: ") + text(dstTemaDoc, "DOCCODE") + QStringLiteral(";   Уровень:")
                                   + text(dstTemaDoc, "DOCLEVEL"),
                               arialFont()),
                          Cell(QStringLiteral("Заданий"), arialFont())},
                      Row{Cell(text(dstTemaDoc, "DOCNAME"), arialFont(10, true)).rules(Rule::None, Rule::Dotted),
                          Cell(text(dstTemaDoc, "QCNT"), arialFont()).rules(Rule::None, Rule::Dotted)}});
        }
    }
    return r;
}

// Goes one level deeper than frxReport1: theme, document, then the questions in the order of
// section, chapter, paragraph and question code. The total in the heading comes from the program
// row of the grid and is not added up from the themes below.
std::unique_ptr<report::Report> TfmProgPrint::rAllQuest()
{
    if (!hasProgram())
        return nullptr;
    const Dataset *prog = m_dm.dstProg;
    auto r = newReport(QStringLiteral("Список заданий по программе"));
    r->paragraph(QStringLiteral("Список заданий по программе:"), timesFont(14, true, false), centred());
    r->paragraph(text(prog, "PROGNAME"), timesFont(14, true, true), centred());
    r->paragraph(QStringLiteral("(Всего тестовых заданий: ") + text(prog, "QCNT") + QStringLiteral(" )"),
                 arialFont(10, false, true), centred());

    // The deepest detail comes first, so each dataset is closed before the one it depends on.
    CloseAfter closing{{dstQuest, dstTemaDoc, dstTema}};
    const QVariant progCode = prog->value(QStringLiteral("PROGCODE"));
    const QVariant progLevel = prog->value(QStringLiteral("PROGLEVEL"));
    // Set before the chain is opened, since these two values do not come from the master row of
    // dstQuest.
    dstQuest->setParam(QStringLiteral("ProgCode"), progCode);
    dstQuest->setParam(QStringLiteral("ProgLevel"), progLevel);
    dstTema->setParam(QStringLiteral("ProgCode"), progCode);
    dstTema->setParam(QStringLiteral("ProgLevel"), progLevel);
    dstTema->open();
    dstTema->fetchAll();
    dstTema->first();
    dstTemaDoc->open();
    // Opened from the top of the chain down, so that each detail finds its master already open.
    dstQuest->open();

    report::Block codes;
    // Five stops for six runs: each run but the last ends in a tab, so the chapter starts at 2.1
    // cm, the paragraph at 4.2, the question code at 6.3, the level at 14.4 and the code at 16.4.
    codes.tabsCm = {2.1, 4.2, 6.3, 14.4, 16.4};
    codes.spaceBeforeCm = 0.3;
    report::Block questText;
    questText.below = Rule::Solid;
    const Font italic = arialFont(10, false, true);
    const Font themeName = arialFont(12, true, true);
    const Font boldItalic = arialFont(10, true, true);
    const Font bold = arialFont(10, true);
    const Font regular = arialFont();
    const QString tab = QStringLiteral("\t");

    // Looked up once, because the inner loop reads seven fields for every question and would
    // otherwise search them by name each time.
    const int fRazd = dstQuest->fieldIndex(QStringLiteral("RAZDCODE"));
    const int fGlava = dstQuest->fieldIndex(QStringLiteral("GLAVACODE"));
    const int fPara = dstQuest->fieldIndex(QStringLiteral("PARACODE"));
    const int fQuest = dstQuest->fieldIndex(QStringLiteral("QUESTCODE"));
    const int fLevel = dstQuest->fieldIndex(QStringLiteral("SYSQUESTLEVEL"));
    const int fCode = dstQuest->fieldIndex(QStringLiteral("SYSQUESTCODE"));
    const int fText = dstQuest->fieldIndex(QStringLiteral("QUESTTEXT"));

    for (int t = 0; t < dstTema->rowCount(); ++t) {
        dstTema->setCurrentRow(t);
        // The empty first cell moves the caption 2 cm to the right, while the name and the total
        // span all three columns (2.0 + 1.7 + 15.3 = 19) and are centred on the full width.
        r->table({2.0, 1.7, 15.3},
                 {Row{Cell(), Cell(QStringLiteral("по теме:"), boldItalic),
                      Cell(QStringLiteral("Код: ") + text(dstTema, "TEMACODE") + QStringLiteral(";    Уровень: ")
                               + text(dstTema, "TEMALEVEL"),
                           regular)},
                  Row{Cell(text(dstTema, "TEMANAME"), themeName, Qt::AlignHCenter).span(3)},
                  Row{Cell(QStringLiteral("(Всего тестовых заданий: ") + text(dstTema, "QCNT") + QStringLiteral(" )"),
                           italic, Qt::AlignHCenter)
                          .span(3)
                          .rules(Rule::None, Rule::Dotted)}},
                 0.4);
        dstTemaDoc->fetchAll();
        for (int d = 0; d < dstTemaDoc->rowCount(); ++d) {
            // Also moves dstQuest on to the questions of this document within the current theme.
            dstTemaDoc->setCurrentRow(d);
            // The name spans the first three columns, 2.0 + 2.8 + 12.1 = 16.9 cm, so the number of
            // questions lands under its caption in the last 2.1 cm, as in frxReport1.
            r->table({2.0, 2.8, 12.1, 2.1},
                     {Row{Cell(), Cell(QStringLiteral("по документу:"), boldItalic),
                          Cell(QStringLiteral("Код: ") + text(dstTemaDoc, "DOCCODE") + QStringLiteral(";   Уровень:")
                                   + text(dstTemaDoc, "DOCLEVEL"),
                               regular),
                          Cell(QStringLiteral("Заданий"), regular)},
                      Row{Cell(text(dstTemaDoc, "DOCNAME"), bold).span(3).rules(Rule::None, Rule::Dotted),
                          Cell(text(dstTemaDoc, "QCNT"), regular).rules(Rule::None, Rule::Dotted)}},
                     0.5);
            dstQuest->fetchAll();
            for (int q = 0; q < dstQuest->rowCount(); ++q) {
                // Reads by row number, so the current row of dstQuest need not move; nothing
                // depends on it, unlike the rows of dstTema and dstTemaDoc.
                auto v = [&](int f) { return dstQuest->value(q, f).toString(); };
                r->paragraph(report::Runs{{QStringLiteral("Разд: ") + v(fRazd) + tab},
                                          {QStringLiteral("Глава: ") + v(fGlava) + tab},
                                          {QStringLiteral("Пар.: ") + v(fPara) + tab},
                                          {QStringLiteral("Вопр.: ") + v(fQuest) + tab},
                                          {QStringLiteral("Ур: ") + v(fLevel) + tab, true},
                                          {QStringLiteral("Код: ") + v(fCode), true}},
                             italic, codes);
                // A paragraph of its own under the codes; the solid rule below it separates one
                // question from the next.
                r->paragraph(v(fText), regular, questText);
            }
        }
    }
    return r;
}

// Goes the other way round from the two reports above: it starts at the current document and lists
// the programs that hold its questions, each with the number of questions from that document.
std::unique_ptr<report::Report> TfmProgPrint::frxReport2()
{
    if (!hasDocument())
        return nullptr;
    const Dataset *doc = m_dm.dstDoc;
    auto r = newReport(QStringLiteral("Программы документа"));
    r->paragraph(QStringLiteral("Документ"), timesFont(14, true, false), centred());
    report::Block name;
    // An indent of 1 cm and a width of 17 leave 1 cm free on the right as well, out of the 19 cm
    // of text.
    name.indentCm = 1.0;
    name.widthCm = 17.0;
    r->paragraph(text(doc, "DOCNAME"), timesFont(12, true, true), name);
    r->paragraph(QStringLiteral("входит в программы:"), arialFont(10, true));

    CloseAfter closing{{dstProg}};
    // Both halves of the document's key are needed, as the same code may occur at another level. A
    // single flat query serves this report, so no master is moved.
    dstProg->setParam(QStringLiteral("DocCode"), doc->value(QStringLiteral("DOCCODE")));
    dstProg->setParam(QStringLiteral("DocLevel"), doc->value(QStringLiteral("DOCLEVEL")));
    dstProg->open();
    dstProg->fetchAll();
    for (int p = 0; p < dstProg->rowCount(); ++p) {
        dstProg->setCurrentRow(p);
        // The empty cell in the second row indents the program name by 1 cm under the line with
        // its level and code, which spans that column too.
        r->table({1.0, 16.0, 2.0},
                 {Row{Cell(QStringLiteral("Уровень: ") + text(dstProg, "PROGLEVEL") + QStringLiteral(";      Код: ")
                               + text(dstProg, "PROGCODE"),
                           arialFont())
                          .span(2)
                          .rules(Rule::Solid, Rule::None),
                      Cell(QStringLiteral("Заданий:"), arialFont(10, false, true)).rules(Rule::Solid, Rule::None)},
                  Row{Cell(), Cell(text(dstProg, "PROGNAME"), arialFont(12)),
                      Cell(text(dstProg, "QCNT"), arialFont(10, false, true))}});
    }
    return r;
}

void TfmProgPrint::bPrintDocClick()
{
    // r is null when no program is current, and then nothing is shown. The report is destroyed at
    // the end of the if, so it is available to the preview only during the showReport call.
    if (auto r = frxReport1())
        report::ReportPreview::showReport(*r, this);
}

void TfmProgPrint::bAllQuestPrntClick()
{
    if (auto r = rAllQuest())
        report::ReportPreview::showReport(*r, this);
}

void TfmProgPrint::bPrintProgClick()
{
    if (auto r = frxReport2())
        report::ReportPreview::showReport(*r, this);
}

void TfmProgPrint::bViewLibClick()
{
    // Checked again here although the grid button is enabled only for a document with a file,
    // because the slot is also connected to the bViewLib button, which has no such rule.
    if (!hasDocument())
        return;
    const QString link = m_dm.dstDoc->value(QStringLiteral("DOCFILE")).toString();
    if (link.isEmpty())
        return;
    // A document link: the file is loaded again even when the viewer shows it already.
    OpenLibraryLink(link, this, false);
}
