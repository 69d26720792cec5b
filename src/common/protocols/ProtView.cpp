/*
 * Shows one saved protocol in a window: the test's parameters on top, and below them either the
 * questions with their answers or the examination board, as FullView says. The constructor makes
 * the datasets, builds the panels on them, connects the two and opens the protocol last. The
 * question dataset is the master of the theme, document and answer datasets, so a move to another
 * question changes what they hold, and the hooks then choose the view that fits the question's
 * type. Printing hands over to rProtNew, and while m_building is set a second print and the
 * closing of the window are refused.
 */
#include "common/protocols/ProtView.h"

#include "app/MessageBox.h"
#include "common/frame/FormKit.h"
#include "common/frame/SharedState.h"
#include "common/library/LibraryLinks.h"
#include "data/Dataset.h"
#include "data/NamedDataset.h"
#include "data/NumberText.h"
#include "fb/Errors.h"
#include "report/Report.h"
#include "report/ReportPreview.h"
#include "widgets/DataGrid.h"
#include "widgets/StyleIcons.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSplitter>
#include <QStackedWidget>
#include <QTime>
#include <QVBoxLayout>

// A QPointer turns null by itself when its window is deleted, so code that holds on to it can test
// it instead of meeting a dangling pointer.
QPointer<TfmProtView> fmProtView;

namespace {

// The protocol and question queries get their ProtCode in setUpDatasets. The queries after them
// name their parameters after fields of ProtQuest and get no values by hand: these come from the
// current question, their master.
const QString SqlProtView = QStringLiteral("select * from Protocol where ProtCode = :ProtCode");
const QString SqlPQuest = QStringLiteral("select * from ProtQuest where ProtCode = :ProtCode order by SysQuestCode");
const QString SqlPTema = QStringLiteral(
    "select * from ProtTema where ProtCode = :ProtCode and TemaCode = :TemaCode and TemaLevel = :TemaLevel");
const QString SqlPDoc = QStringLiteral(
    "select * from ProtDoc where ProtCode = :ProtCode and TemaCode = :TemaCode and TemaLevel = :TemaLevel"
    " and DocCode = :DocCode and DocLevel = :DocLevel");
// The common head of the four answer queries. It has to stay above them: constants of one source
// file are initialised in the order they are written, and a query placed before it would be joined
// to a string not yet built.
const QString SqlAnsOf =
    QStringLiteral("select * from ProtAns where ProtCode = :ProtCode and SysQuestCode = :SysQuestCode"
                   " and SysQuestLevel = :SysQuestLevel");
// Only the answers that were selected, unlike the next query, which takes all answers of the
// question and so also serves the all-answers grids and the fields of a numeric question.
const QString SqlPAnswer = SqlAnsOf + QStringLiteral(" and flSelAns = 1 order by AnsCode");
const QString SqlPAnsSequence = SqlAnsOf + QStringLiteral(" order by AnsCode");
// A matching question keeps both its sides in ProtAns: AnsType 1 is the statements, AnsType 2 the
// associations, each shown in a grid of its own.
const QString SqlPAnsStatement = SqlAnsOf + QStringLiteral(" and AnsType = 1 order by AnsCode");
const QString SqlPAnsAssociative = SqlAnsOf + QStringLiteral(" and AnsType = 2 order by AnsCode");

const QColor Lime(0x00, 0xFF, 0x00);
const QColor Yellow(0xFF, 0xFF, 0x00);
const QColor Orange(0xFF, 0x80, 0x00);
const QColor Red(0xFF, 0x00, 0x00);

// Types 0 and 1 share a title, and an unknown type gives an empty one. The same numbering is used
// by the switches of dstPQuest1AfterScroll and SetViewAns, so a new type has to be added in all
// three places.
QString questTypeTitle(int type)
{
    switch (type) {
    case 0:
    case 1: return QStringLiteral("Множественный выбор");
    case 2: return QStringLiteral("Восстановление последовательности");
    case 3: return QStringLiteral("Установление соответствия");
    case 4: return QStringLiteral("Ввод числового ответа");
    default: return QString();
    }
}

// A read-only dataset of the protocol base, a detail of master when one is given.
Dataset *protocolDataset(const char *name, fb::Transaction *tr, const QString &sql, Dataset *master, QObject *owner)
{
    Dataset *ds = namedDataset(name, tr, owner);
    ds->setSelectSql(sql);
    ds->setReadOnly(true);
    if (master)
        ds->setMaster(master);
    return ds;
}

// Read-only rather than disabled, so the text can still be selected and copied.
QLineEdit *readOnlyEdit(const char *name, QWidget *parent)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setReadOnly(true);
    return e;
}

// Sets both roles so that it works for an edit field, whose background is Base, and for a label,
// whose background is Window. A label does not fill its background unless autoFillBackground is
// on, so without the last line lbMark would not show its colour.
void paint(QWidget *w, const QColor &color)
{
    QPalette p = w->palette();
    p.setColor(QPalette::Base, color);
    p.setColor(QPalette::Window, color);
    w->setPalette(p);
    w->setAutoFillBackground(true);
}

QString valueText(const QVariant &v)
{
    return v.isNull() ? QString() : ::numberText(v.toDouble(), 10);
}

// "Верно?": 0 "Неверно" on red, 1 "Верно" on lime, other values as they are.
void addRightColumn(DataGrid *grid, Dataset *ds)
{
    // The field index is looked up at each call and not once here, because the grids are set up
    // before openProtocol opens the datasets.
    auto flag = [ds](int row) { return ds->value(row, ds->fieldIndex(QStringLiteral("FLSELCORRANS"))); };
    grid->addColumn(QStringLiteral("FLSELCORRANS"), QStringLiteral("Верно?"))
        .setAlignment(Qt::AlignCenter)
        .setCellText([flag](int row) {
            const QVariant v = flag(row);
            // The isNull test matters: toInt of a NULL is 0, so an answer without a verdict would
            // otherwise be shown as wrong. The colour below makes the same test, and the two have
            // to agree.
            if (!v.isNull() && v.toInt() == 0)
                return QStringLiteral("Неверно");
            if (!v.isNull() && v.toInt() == 1)
                return QStringLiteral("Верно");
            return v.toString();
        })
        .setCellColor([flag](int row) {
            const QVariant v = flag(row);
            if (!v.isNull() && v.toInt() == 0)
                return Red;
            if (!v.isNull() && v.toInt() == 1)
                return Lime;
            return QColor();
        });
}

// "Введено": nothing entered (a negative AnsNum) shows an empty cell.
void addEnteredColumn(DataGrid *grid, Dataset *ds)
{
    // An ANSNUM of -1 gives an empty cell, while 0 and 3 are shown as "0" and "3".
    grid->addColumn(QStringLiteral("ANSNUM"), QStringLiteral("Введено")).setCellText([ds](int row) {
        const QVariant v = ds->value(row, ds->fieldIndex(QStringLiteral("ANSNUM")));
        return v.isNull() || v.toInt() < 0 ? QString() : v.toString();
    });
}

DataGrid *answerGrid(const char *name, Dataset *ds, QWidget *parent, int lines)
{
    DataGrid *g = makeGrid(QString::fromLatin1(name), parent);
    g->setDataset(ds);
    g->setRowLines(lines);
    return g;
}

} // namespace

// An interval of 1:05:09 gives "01ч. 05м. 09с."; the letters are quoted in the format so that they
// are copied as they are. NULL gives an empty text. The value passes through QTime, so it has to
// lie within one day.
QString testIntervalText(const QVariant &interval)
{
    if (interval.isNull())
        return QString();
    const QTime t = interval.toTime();
    return t.toString(QStringLiteral("hh'ч. 'mm'м. 'ss'с.'"));
}

// The order of the steps matters. The grids are bound to the datasets, so those are made first;
// the connections use buttons and fields of all the panels, so they follow the last panel; and the
// protocol is opened at the end, because filling in the mark relies on edMarkChange being
// connected to colour it.
TfmProtView::TfmProtView(const DataModuleHost &dataModule, SharedChoice &choice, QWidget *owner, bool fullView)
    : TBaseForm(owner), FullView(fullView), m_choice(choice)
{
    setObjectName(QStringLiteral("fmProtView"));
    setWindowTitle(QStringLiteral("Протокол"));
    setMinimumSize(800, 600);
    resize(1024, 768);

    setUpDatasets(dataModule.protocolTransaction());

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    setUpTopPanel(layout);
    setUpClientPanel(layout);
    setUpBottomBar(layout);
    setUpConnections();

    // The question grid's height is the second splitter position, as the settings have always named it.
    keepLayouts({ehQuest});
    keepSplitter(Splitter2, 2);
    keepDatasets({dstPAnsAssociative, dstPAnsStatement, dstPAnsSequence, dstPAnswer, dstPQuest1, dstProtView, dstPTema,
                  dstPDoc});

    openProtocol();
}

void TfmProtView::setUpDatasets(fb::Transaction *tr)
{
    dstProtView = protocolDataset("dstProtView", tr, SqlProtView, nullptr, this);
    dstPQuest1 = protocolDataset("dstPQuest1", tr, SqlPQuest, nullptr, this);
    // The query selects all columns, PICTBODY among them, but a picture's body is wanted only when
    // bPictureClick opens it. Deferring the blobs keeps the question list from needing them.
    dstPQuest1->setDeferBlobs(true);
    dstPTema = protocolDataset("dstPTema", tr, SqlPTema, dstPQuest1, this);
    dstPDoc = protocolDataset("dstPDoc", tr, SqlPDoc, dstPQuest1, this);
    dstPAnswer = protocolDataset("dstPAnswer", tr, SqlPAnswer, dstPQuest1, this);
    dstPAnsSequence = protocolDataset("dstPAnsSequence", tr, SqlPAnsSequence, dstPQuest1, this);
    dstPAnsStatement = protocolDataset("dstPAnsStatement", tr, SqlPAnsStatement, dstPQuest1, this);
    dstPAnsAssociative = protocolDataset("dstPAnsAssociative", tr, SqlPAnsAssociative, dstPQuest1, this);
    // Both parameters must be set before openProtocol opens the datasets. The code is taken from
    // m_choice once, here, so a later change of CurProtCode does not by itself move the open
    // datasets to another protocol.
    dstProtView->setParam(QStringLiteral("ProtCode"), m_choice.CurProtCode);
    dstPQuest1->setParam(QStringLiteral("ProtCode"), m_choice.CurProtCode);
}

// Top: the parameters or, in their place, all answers of the current question.
void TfmProtView::setUpTopPanel(QVBoxLayout *layout)
{
    pnlTop = new QWidget(this);
    pnlTop->setObjectName(QStringLiteral("pnlTop"));
    auto *top = new QVBoxLayout(pnlTop);
    top->setContentsMargins(0, 0, 0, 0);
    setUpParameters(top);
    setUpAllAnswers(top);
    layout->addWidget(pnlTop);
}

void TfmProtView::setUpParameters(QVBoxLayout *top)
{
    pnlParamTest = new QWidget(pnlTop);
    pnlParamTest->setObjectName(QStringLiteral("pnlParamTest"));
    auto *form = new QFormLayout(pnlParamTest);
    edFIO = readOnlyEdit("edFIO", pnlParamTest);
    edCurDate = readOnlyEdit("edCurDate", pnlParamTest);
    edFirmName = readOnlyEdit("edFirmName", pnlParamTest);
    edPostName = readOnlyEdit("edPostName", pnlParamTest);
    edProgName = readOnlyEdit("edProgName", pnlParamTest);
    edQCardName = readOnlyEdit("edQCardName", pnlParamTest);
    cbTestType = new QComboBox(pnlParamTest);
    cbTestType->setObjectName(QStringLiteral("cbTestType"));
    // The order of the items is tied to TESTTYPE: fillParameters selects item TESTTYPE - 1, so
    // types 1, 2 and 3 are items 0, 1 and 2.
    cbTestType->addItems({QStringLiteral("4-х бальная оценка"), QStringLiteral("Сумма балов за правильные ответы"),
                          QStringLiteral("Сумма балов и штрафов")});
    // A combo box has no read-only mode. Letting mouse events pass through and refusing the focus
    // keeps the user from changing the value without the greyed look of a disabled control.
    cbTestType->setAttribute(Qt::WA_TransparentForMouseEvents);
    cbTestType->setFocusPolicy(Qt::NoFocus);
    // Made as a label of its own, not as a caption string in addRow, because openProtocol hides it
    // together with its field.
    lbNextDate = new QLabel(QStringLiteral("Следующее тестирование:"), pnlParamTest);
    lbNextDate->setObjectName(QStringLiteral("lbNextDate"));
    edNextDate = readOnlyEdit("edNextDate", pnlParamTest);
    edTestInterval = readOnlyEdit("edTestInterval", pnlParamTest);
    edTemaName = readOnlyEdit("edTemaName", pnlParamTest);
    memDocName = new QPlainTextEdit(pnlParamTest);
    memDocName->setObjectName(QStringLiteral("memDocName"));
    memDocName->setReadOnly(true);
    memDocName->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memDocName->setMaximumHeight(48);
    lbMark = new QLabel(QStringLiteral("Результат:"), pnlParamTest);
    lbMark->setObjectName(QStringLiteral("lbMark"));
    edMark = readOnlyEdit("edMark", pnlParamTest);
    // The starting colour stays for a short mark that edMarkChange has no colour for: a sum of 37
    // points is left on yellow.
    paint(edMark, Yellow);
    edTestTime = readOnlyEdit("edTestTime", pnlParamTest);
    edTestTime->hide();
    edTestName = readOnlyEdit("edTestName", pnlParamTest);
    edTestName->hide();
    form->addRow(QStringLiteral("ФИО:"), edFIO);
    form->addRow(QStringLiteral("Дата тестирования:"), edCurDate);
    form->addRow(QStringLiteral("Предприятие:"), edFirmName);
    form->addRow(QStringLiteral("Должность:"), edPostName);
    form->addRow(QStringLiteral("Программа:"), edProgName);
    form->addRow(QStringLiteral("Комплект билетов/билет:"), edQCardName);
    form->addRow(QStringLiteral("Тип оценки:"), cbTestType);
    form->addRow(lbNextDate, edNextDate);
    form->addRow(QStringLiteral("Время тестирования:"), edTestInterval);
    form->addRow(QStringLiteral("По теме:"), edTemaName);
    form->addRow(QStringLiteral("По документу:"), memDocName);
    form->addRow(lbMark, edMark);
    top->addWidget(pnlParamTest);
}

void TfmProtView::setUpAllAnswers(QVBoxLayout *top)
{
    pnlAllAnswer = new QWidget(pnlTop);
    pnlAllAnswer->setObjectName(QStringLiteral("pnlAllAnswer"));
    auto *all = new QVBoxLayout(pnlAllAnswer);
    lbAllAnsTZ = new QLabel(pnlAllAnswer);
    lbAllAnsTZ->setObjectName(QStringLiteral("lbAllAnsTZ"));
    lbAllAnsTZ->setAlignment(Qt::AlignCenter);
    all->addWidget(lbAllAnsTZ);
    // This grid, ehAllAnsSequence and ehAnsSequence all show dstPAnsSequence, so they share its
    // current row: a move in one of them also runs dstPAnsSequenceAfterScroll.
    ehAllAnswer = answerGrid("ehAllAnswer", dstPAnsSequence, pnlAllAnswer, 1);
    ehAllAnswer->addColumn(QStringLiteral("ANSCODE"), QStringLiteral("№ п/п")).setFooter(GridColumn::Footer::Count);
    ehAllAnswer->addColumn(QStringLiteral("ANSTEXT"), QStringLiteral("Ответ"));
    ehAllAnswer->addColumn(QStringLiteral("CORRECT")).setVisible(false);
    all->addWidget(ehAllAnswer);
    ehAllAnsSequence = answerGrid("ehAllAnsSequence", dstPAnsSequence, pnlAllAnswer, 1);
    ehAllAnsSequence->addColumn(QStringLiteral("ANSTEXT"), QStringLiteral("Ответ"));
    ehAllAnsSequence->addColumn(QStringLiteral("CORRECT")).setVisible(false);
    all->addWidget(ehAllAnsSequence);
    pnlAllAnsEquivalent = new QWidget(pnlAllAnswer);
    pnlAllAnsEquivalent->setObjectName(QStringLiteral("pnlAllAnsEquivalent"));
    auto *eqAll = new QHBoxLayout(pnlAllAnsEquivalent);
    eqAll->setContentsMargins(0, 0, 0, 0);
    Splitter3 = new QSplitter(Qt::Horizontal, pnlAllAnsEquivalent);
    Splitter3->setObjectName(QStringLiteral("Splitter3"));
    ehAllAnsAnsStatement = answerGrid("ehAllAnsAnsStatement", dstPAnsStatement, Splitter3, 1);
    ehAllAnsAnsStatement->addColumn(QStringLiteral("ANSCODE"), QStringLiteral("№ п/п"));
    ehAllAnsAnsStatement->addColumn(QStringLiteral("ANSTEXT"), QStringLiteral("Утверждение"));
    ehAllAnsAnsStatement->addColumn(QStringLiteral("CORRECT")).setVisible(false);
    ehAllAnsAnsStatement->setMinimumWidth(200);
    ehAllAnsAnsAssociative = answerGrid("ehAllAnsAnsAssociative", dstPAnsAssociative, Splitter3, 1);
    ehAllAnsAnsAssociative->addColumn(QStringLiteral("ANSCODE"), QStringLiteral("№ п/п"));
    ehAllAnsAnsAssociative->addColumn(QStringLiteral("ANSTEXT"), QStringLiteral("Ассоциация"));
    ehAllAnsAnsAssociative->addColumn(QStringLiteral("CORRECT")).setVisible(false);
    eqAll->addWidget(Splitter3);
    all->addWidget(pnlAllAnsEquivalent);
    pnlAllAnsNumber = new QWidget(pnlAllAnswer);
    pnlAllAnsNumber->setObjectName(QStringLiteral("pnlAllAnsNumber"));
    auto *numAll = new QFormLayout(pnlAllAnsNumber);
    // Filled from the same row as the fields of pnlNumber, by dstPAnsSequenceAfterScroll, but
    // without the answer entered: this panel shows what is right, not what was given.
    edAllAnsEtalon = readOnlyEdit("edAllAnsEtalon", pnlAllAnsNumber);
    edAllAnsPrec = readOnlyEdit("edAllAnsPrec", pnlAllAnsNumber);
    numAll->addRow(QStringLiteral("Эталон:"), edAllAnsEtalon);
    numAll->addRow(QStringLiteral("Точность:"), edAllAnsPrec);
    all->addWidget(pnlAllAnsNumber);
    pnlAllAnswer->hide();
    top->addWidget(pnlAllAnswer);
}

// Lower area: questions and answers, or the examination board.
void TfmProtView::setUpClientPanel(QVBoxLayout *layout)
{
    pnlClient = new QWidget(this);
    pnlClient->setObjectName(QStringLiteral("pnlClient"));
    auto *client = new QVBoxLayout(pnlClient);
    client->setContentsMargins(0, 0, 0, 0);
    setUpQuestions(client);
    setUpExaminer(client);
    layout->addWidget(pnlClient, 1);
}

void TfmProtView::setUpQuestions(QVBoxLayout *client)
{
    pnlQuestAns = new QWidget(pnlClient);
    pnlQuestAns->setObjectName(QStringLiteral("pnlQuestAns"));
    auto *qa = new QVBoxLayout(pnlQuestAns);
    qa->setContentsMargins(0, 0, 0, 0);
    Splitter2 = new QSplitter(Qt::Vertical, pnlQuestAns);
    Splitter2->setObjectName(QStringLiteral("Splitter2"));
    setUpQuestGrid();
    setUpAnswerViews();
    // The order gives the indexes used below for the stretch factors and sizes: 0 is the
    // questions, 1 the answers.
    Splitter2->addWidget(ehQuest);
    Splitter2->addWidget(pnlAnswer);
    // Three questions of three lines above the answers at the form's size. Room gained or lost
    // (the all-answers panel in place of the test's parameters, a larger window) is the answers':
    // the questions keep the height the user gave them, which is the height kept for them.
    Splitter2->setStretchFactor(0, 0);
    Splitter2->setStretchFactor(1, 1);
    Splitter2->setSizes({195, 165});
    qa->addWidget(Splitter2);
    client->addWidget(pnlQuestAns);
}

void TfmProtView::setUpQuestGrid()
{
    ehQuest = makeGrid(QStringLiteral("ehQuest"), Splitter2);
    ehQuest->setDataset(dstPQuest1);
    ehQuest->setRowLines(3);
    ehQuest->setSearchPanelVisible(true);
    ehQuest->addColumn(QStringLiteral("SYSQUESTCODE"), QStringLiteral("Код")).setFooter(GridColumn::Footer::Count);
    ehQuest->addColumn(QStringLiteral("SYSQUESTLEVEL"), QStringLiteral("Ур."));
    // The row test of both buttons is questionHas, which holds for the current question alone. The
    // click handlers can therefore ignore the row they are given and work on the current one.
    ehQuest->addColumn(QStringLiteral("QUESTTEXT"), QStringLiteral("Вопрос"))
        .addButton({QStringLiteral("bDoc"), QStringLiteral("Посмотреть документ"), GridColumn::ButtonStyle::Glyph,
                    documentIcon(style()), QString(),
                    [this](int row) { return questionHas(row, QStringLiteral("HELPFILE")); },
                    [this](int) { bLibClick(); }})
        .addButton({QStringLiteral("bPict"), QStringLiteral("Посмотреть рисунок"), GridColumn::ButtonStyle::Glyph,
                    pictureIcon(), QString(), [this](int row) { return questionHas(row, QStringLiteral("PICTFILE")); },
                    [this](int) { bPictureClick(); }});
    // Here CORRECT is the state of the whole question, from 0 to 3. In the answer tables a field
    // of the same name has another use: for matching questions it is shown as the code that joins
    // the two sides.
    ehQuest->addColumn(QStringLiteral("CORRECT"), QStringLiteral("Состояние"))
        .setPickList({{0, QStringLiteral("Пропущен")},
                      {1, QStringLiteral("Верный")},
                      {2, QStringLiteral("Неверный")},
                      {3, QStringLiteral("Неполный")}});
    ehQuest->addColumn(QStringLiteral("BALL"), QStringLiteral("Баллы"));
    ehQuest->addColumn(QStringLiteral("CORRANSCNT"), QStringLiteral("Ответов"));
    ehQuest->addColumn(QStringLiteral("SELANSCNT"), QStringLiteral("Выбрано"));
    ehQuest->addColumn(QStringLiteral("SELCORRANSCNT"), QStringLiteral("Верных"));
}

void TfmProtView::setUpAnswerViews()
{
    pnlAnswer = new QWidget(Splitter2);
    pnlAnswer->setObjectName(QStringLiteral("pnlAnswer"));
    pnlAnswer->setMinimumHeight(100);
    auto *ans = new QVBoxLayout(pnlAnswer);
    ans->setContentsMargins(0, 0, 0, 0);
    lbTZ = new QLabel(pnlAnswer);
    lbTZ->setObjectName(QStringLiteral("lbTZ"));
    lbTZ->setAlignment(Qt::AlignCenter);
    ans->addWidget(lbTZ);
    // One page for each way of answering; dstPQuest1AfterScroll chooses the page by its widget,
    // not by its index, so the order in which pages are added is free.
    answerViews = new QStackedWidget(pnlAnswer);
    answerViews->setObjectName(QStringLiteral("answerViews"));
    // Its dataset holds the selected answers only, so the count in the footer is the number of
    // answers selected, not of those offered.
    ehAnswer = answerGrid("ehAnswer", dstPAnswer, answerViews, 1);
    ehAnswer->addColumn(QStringLiteral("ANSCODE"), QStringLiteral("№ п/п")).setFooter(GridColumn::Footer::Count);
    ehAnswer->addColumn(QStringLiteral("ANSTEXT"), QStringLiteral("Ответ"));
    addRightColumn(ehAnswer, dstPAnswer);
    answerViews->addWidget(ehAnswer);
    ehAnsSequence = answerGrid("ehAnsSequence", dstPAnsSequence, answerViews, 1);
    ehAnsSequence->addColumn(QStringLiteral("ANSCODE"), QStringLiteral("№ в послед."))
        .setFooter(GridColumn::Footer::Count);
    ehAnsSequence->addColumn(QStringLiteral("ANSTEXT"), QStringLiteral("Ответ"));
    addEnteredColumn(ehAnsSequence, dstPAnsSequence);
    addRightColumn(ehAnsSequence, dstPAnsSequence);
    answerViews->addWidget(ehAnsSequence);
    pnlEquivalent = new QWidget(answerViews);
    pnlEquivalent->setObjectName(QStringLiteral("pnlEquivalent"));
    auto *eq = new QHBoxLayout(pnlEquivalent);
    eq->setContentsMargins(0, 0, 0, 0);
    Splitter5 = new QSplitter(Qt::Horizontal, pnlEquivalent);
    Splitter5->setObjectName(QStringLiteral("Splitter5"));
    // The two sides are paired by the code in CORRECT, not by their place: each grid is ordered by
    // its own AnsCode, so rows standing side by side need not belong together. What was entered
    // and whether it was right are shown on the association side.
    ehAnsStatement = answerGrid("ehAnsStatement", dstPAnsStatement, Splitter5, 2);
    ehAnsStatement->addColumn(QStringLiteral("CORRECT"), QStringLiteral("Код соотв."));
    ehAnsStatement->addColumn(QStringLiteral("ANSTEXT"), QStringLiteral("Утверждение"));
    ehAnsStatement->setMinimumWidth(200);
    ehAnsAssociative = answerGrid("ehAnsAssociative", dstPAnsAssociative, Splitter5, 2);
    ehAnsAssociative->addColumn(QStringLiteral("CORRECT"), QStringLiteral("Код соотв."));
    ehAnsAssociative->addColumn(QStringLiteral("ANSTEXT"), QStringLiteral("Ассоциация"));
    addEnteredColumn(ehAnsAssociative, dstPAnsAssociative);
    addRightColumn(ehAnsAssociative, dstPAnsAssociative);
    eq->addWidget(Splitter5);
    answerViews->addWidget(pnlEquivalent);
    pnlNumber = new QWidget(answerViews);
    pnlNumber->setObjectName(QStringLiteral("pnlNumber"));
    auto *num = new QFormLayout(pnlNumber);
    edAnsNumEtalon = readOnlyEdit("edAnsNumEtalon", pnlNumber);
    edAnsNumSet = readOnlyEdit("edAnsNumSet", pnlNumber);
    edAnsNumPrec = readOnlyEdit("edAnsNumPrec", pnlNumber);
    for (QLineEdit *e : {edAnsNumEtalon, edAnsNumSet, edAnsNumPrec})
        e->setEnabled(false);
    meSelCorrAns = readOnlyEdit("meSelCorrAns", pnlNumber);
    meSelCorrAns->setAlignment(Qt::AlignCenter);
    num->addRow(QStringLiteral("Эталон:"), edAnsNumEtalon);
    num->addRow(QStringLiteral("Ответ:"), edAnsNumSet);
    num->addRow(QStringLiteral("Точность:"), edAnsNumPrec);
    num->addRow(QString(), meSelCorrAns);
    answerViews->addWidget(pnlNumber);
    ans->addWidget(answerViews, 1);
}

void TfmProtView::setUpExaminer(QVBoxLayout *client)
{
    pnlExaminer = new QWidget(pnlClient);
    pnlExaminer->setObjectName(QStringLiteral("pnlExaminer"));
    auto *ex = new QVBoxLayout(pnlExaminer);
    auto *lbEx = new QLabel(QStringLiteral("Комиссия:"), pnlExaminer);
    lbEx->setObjectName(QStringLiteral("lbExaminer"));
    ex->addWidget(lbEx);
    memEx = new QPlainTextEdit(pnlExaminer);
    memEx->setObjectName(QStringLiteral("memEx"));
    memEx->setReadOnly(true);
    // A fixed-pitch font keeps text that is lined up with spaces in its columns.
    memEx->setFont(QFont(QStringLiteral("Courier New")));
    ex->addWidget(memEx, 1);
    pnlExaminer->hide();
    client->addWidget(pnlExaminer);
}

void TfmProtView::setUpBottomBar(QVBoxLayout *layout)
{
    BottomBar bar(this);
    QWidget *bottom = bar.panel;
    // Two boxes bear the same caption. This one switches the top panel between the parameters and
    // all answers of the current question; cbAllAns below is an option of the printout, read by
    // rProtNew.
    cbAllAnsQuest = new QCheckBox(QStringLiteral("Все ответы"), bottom);
    cbAllAnsQuest->setObjectName(QStringLiteral("cbAllAnsQuest"));
    bPrint = new QPushButton(QStringLiteral("Печать"), bottom);
    bPrint->setObjectName(QStringLiteral("bPrint"));
    cbAllQuest = new QCheckBox(QStringLiteral("Все ТЗ"), bottom);
    cbAllQuest->setObjectName(QStringLiteral("cbAllQuest"));
    cbAllQuest->setChecked(true);
    cbAllAns = new QCheckBox(QStringLiteral("Все ответы"), bottom);
    cbAllAns->setObjectName(QStringLiteral("cbAllAns"));
    cbAllAns->setChecked(true);
    // Hidden until a printout is built: rProtNew then shows it while the two option boxes are
    // hidden, and puts them back when it ends, also when it ends with an exception.
    pb = new QProgressBar(bottom);
    pb->setObjectName(QStringLiteral("pb"));
    pb->hide();
    bLib = new QPushButton(QStringLiteral("Библиотека"), bottom);
    bLib->setObjectName(QStringLiteral("bLib"));
    bLib->hide();
    bPicture = new QPushButton(QStringLiteral("Рисунок"), bottom);
    bPicture->setObjectName(QStringLiteral("bPicture"));
    bPicture->hide();
    for (QWidget *w : std::initializer_list<QWidget *>{cbAllAnsQuest, bPrint, cbAllQuest, cbAllAns, pb, bLib, bPicture})
        bar.row->addWidget(w);
    // This form's "Выход" has no hint.
    bar.exitHint.clear();
    bar.onExit = [this] { bExitClick(); };
    // The hint and the exit handler are set before end(), which gives back the button that
    // rProtNew later disables during a build.
    bExit = bar.end();
    layout->addWidget(bottom);
}

void TfmProtView::setUpConnections()
{
    connect(bPrint, &QPushButton::clicked, this, &TfmProtView::bPrintClick);
    connect(bLib, &QPushButton::clicked, this, &TfmProtView::bLibClick);
    connect(bPicture, &QPushButton::clicked, this, &TfmProtView::bPictureClick);
    // Connected to clicked and not to toggled: clicked comes from the user's action, so the
    // setChecked(false) in showEvent does not run the handler. showEvent sets the two panels
    // itself.
    connect(cbAllAnsQuest, &QCheckBox::clicked, this, &TfmProtView::cbAllAnsQuestClick);
    // textChanged is raised by setText too, which is how the mark filled in by fillParameters gets
    // its colour.
    connect(edMark, &QLineEdit::textChanged, this, &TfmProtView::edMarkChange);

    dstPQuest1->setHook(Dataset::AfterScroll, [this](Dataset &) { dstPQuest1AfterScroll(); });
    dstPAnsSequence->setHook(Dataset::AfterScroll, [this](Dataset &) { dstPAnsSequenceAfterScroll(); });
    // Opening is hooked as well as scrolling, so the number fields are also filled when the rows
    // of a question are first there and nobody has moved in them.
    dstPAnsSequence->setHook(Dataset::AfterOpen, [this](Dataset &) { dstPAnsSequenceAfterScroll(); });
    for (Dataset *ds : {dstPQuest1, dstPTema, dstPDoc})
        connect(ds, &Dataset::reset, this, [this] { dsPQuestDataChange(); });
    // The theme and document names stand in plain fields, not in a grid bound to the dataset, so
    // they have to be set again each time their dataset is reset for another question.
    connect(dstPTema, &Dataset::reset, this, [this] {
        edTemaName->setText(dstPTema->isEmpty() ? QString() : dstPTema->value(QStringLiteral("TEMANAME")).toString());
    });
    connect(dstPDoc, &Dataset::reset, this, [this] {
        memDocName->setPlainText(dstPDoc->isEmpty() ? QString() : dstPDoc->value(QStringLiteral("DOCNAME")).toString());
    });
}

void TfmProtView::openProtocol()
{
    // The question dataset is opened before its details, which need its current row for their
    // parameters.
    for (Dataset *ds : {dstProtView, dstPQuest1, dstPAnswer, dstPAnsSequence, dstPAnsStatement, dstPAnsAssociative,
                        dstPTema, dstPDoc})
        ds->open();
    fillParameters();
    // Kept in m_choice, where rProtNew reads it for the printout's byTicketSet option. An empty
    // protocol, or a flag other than 1, gives 0.
    m_choice.ByTicketSet =
        dstProtView->isEmpty() || dstProtView->value(QStringLiteral("FLQCARDSET")).toInt() != 1 ? 0 : 1;
    m_hasNextDate = !dstProtView->isEmpty() && dstProtView->value(QStringLiteral("SHOWNEXTDATE")).toInt() == 1;
    lbNextDate->setVisible(m_hasNextDate);
    edNextDate->setVisible(m_hasNextDate);
    // The handlers are run once by hand so that the first state of the window does not depend on
    // which events the opening raised. They only set widgets from the current rows, so a second
    // run gives the same result.
    dstPQuest1AfterScroll();
    dsPQuestDataChange();
    edTemaName->setText(dstPTema->isEmpty() ? QString() : dstPTema->value(QStringLiteral("TEMANAME")).toString());
    memDocName->setPlainText(dstPDoc->isEmpty() ? QString() : dstPDoc->value(QStringLiteral("DOCNAME")).toString());
    dstPAnsSequenceAfterScroll();
}

TfmProtView::~TfmProtView() = default;

// Copies the protocol's row into the fields at the top and the board's text. Without a row the
// fields are left empty and no test type is selected, so a protocol that is not found still gives
// a window.
void TfmProtView::fillParameters()
{
    Dataset *p = dstProtView;
    auto text = [p](const char *field) {
        return p->isEmpty() ? QString() : p->value(QString::fromLatin1(field)).toString();
    };
    edFIO->setText(text("FIO"));
    const QVariant date = p->isEmpty() ? QVariant() : p->value(QStringLiteral("CURDATE"));
    edCurDate->setText(date.isNull() ? QString() : date.toDate().toString(QStringLiteral("dd.MM.yyyy")));
    edFirmName->setText(text("FIRMNAME"));
    edPostName->setText(text("POSTNAME"));
    edProgName->setText(text("PROGNAME"));
    edQCardName->setText(text("QCARDNAME"));
    const int type = p->isEmpty() ? 0 : p->value(QStringLiteral("TESTTYPE")).toInt();
    // TESTTYPE 2 selects item 1. Values outside 1 to 3, and the 0 used for an empty protocol,
    // select nothing (-1).
    cbTestType->setCurrentIndex(type >= 1 && type <= 3 ? type - 1 : -1);
    edNextDate->setText(text("NEXTDATE"));
    edTestInterval->setText(testIntervalText(p->isEmpty() ? QVariant() : p->value(QStringLiteral("TESTINTERVAL"))));
    edTestTime->setText(text("TESTTIME"));
    edTestName->setText(text("TESTNAME"));
    memEx->setPlainText(text("EXAMINER"));
    edMark->setText(p->isEmpty() ? QString() : valueText(p->value(QStringLiteral("MARK"))));
}

// Colours the mark. A text under nine characters is taken as it stands, and only "5", "4", "3" and
// "2" have a colour; other short texts leave the present one. A longer text is a fraction written
// with many digits: it gets neutral colours and is rounded.
void TfmProtView::edMarkChange()
{
    const QString text = edMark->text();
    if (text.size() < 9) {
        const QColor color = text == QLatin1String("5")   ? Lime
                             : text == QLatin1String("4") ? Yellow
                             : text == QLatin1String("3") ? Orange
                             : text == QLatin1String("2") ? Red
                                                          : QColor();
        if (color.isValid()) {
            paint(edMark, color);
            paint(lbMark, color);
        }
        return;
    }
    paint(edMark, QApplication::palette().color(QPalette::Button));
    paint(lbMark, QApplication::palette().color(QPalette::Window));
    // The mark is read from the dataset again rather than parsed from the field, so the rounding
    // starts from the stored value.
    const double mark = dstProtView->isEmpty() ? 0.0 : dstProtView->value(QStringLiteral("MARK")).toDouble();
    // This raises textChanged and enters the method again. For 66.6666667, ten characters long,
    // the text with two decimals is short, so the inner call returns at once and leaves the
    // neutral colours. If the rounded text still has nine characters or more, the inner call sets
    // the same text, which raises no signal, and the repetition ends.
    edMark->setText(fixedNumberText(mark, 2));
}

// False for every row but the current one, and for -1, which stands for no row. The handlers open
// the document or picture of the current question, so a button offered on another row would open
// the wrong one.
bool TfmProtView::questionHas(int row, const QString &field) const
{
    return row >= 0 && row == dstPQuest1->currentRow()
           && !dstPQuest1->value(row, dstPQuest1->fieldIndex(field)).toString().isEmpty();
}

// Chooses the answer page and its title by the question's type. With no current question, or with
// a type that has no page, the previous page and title stay.
void TfmProtView::dstPQuest1AfterScroll()
{
    if (dstPQuest1->currentRow() >= 0) {
        const int type = dstPQuest1->value(QStringLiteral("QUESTTYPE")).toInt();
        QWidget *view = nullptr;
        switch (type) {
        case 0:
        case 1: view = ehAnswer; break;
        case 2: view = ehAnsSequence; break;
        case 3: view = pnlEquivalent; break;
        case 4: view = pnlNumber; break;
        default: break;
        }
        if (view) {
            answerViews->setCurrentWidget(view);
            lbTZ->setText(questTypeTitle(type));
        }
    }
    // The all-answers panel always follows the current question, shown or not.
    SetViewAns();
    dsPQuestDataChange();
}

// Without a current question the row is -1, for which questionHas is false, so both buttons are
// disabled.
void TfmProtView::dsPQuestDataChange()
{
    const int row = dstPQuest1->currentRow();
    bLib->setEnabled(questionHas(row, QStringLiteral("HELPFILE")));
    bPicture->setEnabled(questionHas(row, QStringLiteral("PICTFILE")));
}

// Fills the fields of a numeric question, on the answer page and in the all-answers panel, from
// the current answer row. It runs for questions of other types too, but the pages holding these
// fields are chosen for type 4 alone.
void TfmProtView::dstPAnsSequenceAfterScroll()
{
    Dataset *ds = dstPAnsSequence;
    const bool any = ds->currentRow() >= 0;
    // With no answer row this gives a null value, which valueText turns into an empty text and the
    // verdict below counts as not right.
    auto value = [ds, any](const char *field) { return any ? ds->value(QString::fromLatin1(field)) : QVariant(); };
    edAnsNumEtalon->setText(valueText(value("ANSNUMETALON")));
    edAnsNumSet->setText(valueText(value("ANSNUMSET")));
    edAnsNumPrec->setText(valueText(value("ANSNUMPREC")));
    edAllAnsEtalon->setText(valueText(value("ANSNUMETALON")));
    edAllAnsPrec->setText(valueText(value("ANSNUMPREC")));
    const bool right = value("FLSELCORRANS").toInt() == 1;
    meSelCorrAns->setText(right ? QStringLiteral("Верно") : QStringLiteral("Неверно"));
    paint(meSelCorrAns, right ? Lime : Red);
}

// Shows the one view of the all-answers panel that fits the question's type. It also works while
// pnlAllAnswer is hidden: setVisible then only marks the child, which appears once the panel is
// shown. An unknown type changes nothing.
void TfmProtView::SetViewAns()
{
    if (dstPQuest1->currentRow() < 0)
        return;
    const int type = dstPQuest1->value(QStringLiteral("QUESTTYPE")).toInt();
    QWidget *view = nullptr;
    switch (type) {
    case 0:
    case 1: view = ehAllAnswer; break;
    case 2: view = ehAllAnsSequence; break;
    case 3: view = pnlAllAnsEquivalent; break;
    case 4: view = pnlAllAnsNumber; break;
    default: return;
    }
    for (QWidget *w :
         std::initializer_list<QWidget *>{ehAllAnswer, ehAllAnsSequence, pnlAllAnsEquivalent, pnlAllAnsNumber})
        w->setVisible(w == view);
    lbAllAnsTZ->setText(questTypeTitle(type));
}

void TfmProtView::cbAllAnsQuestClick()
{
    const bool on = cbAllAnsQuest->isChecked();
    pnlAllAnswer->setVisible(on);
    pnlParamTest->setVisible(!on);
    if (on)
        SetViewAns();
}

// Puts the window into its starting state at each show: FullView decides between the questions and
// the board, and the parameters take the place of the all-answers panel whatever was chosen
// before.
void TfmProtView::showEvent(QShowEvent *e)
{
    pnlQuestAns->setVisible(FullView);
    pnlExaminer->setVisible(!FullView);
    // The print and answer controls belong to the full view. bPrintClick tests FullView as well,
    // so it does not depend on its button being hidden.
    for (QWidget *w : std::initializer_list<QWidget *>{bPrint, cbAllQuest, cbAllAns, cbAllAnsQuest})
        w->setVisible(FullView);
    cbAllAnsQuest->setChecked(false);
    pnlAllAnswer->hide();
    pnlParamTest->show();
    dsPQuestDataChange();
    TBaseForm::showEvent(e);
}

// Called by the push button and by the button in the question grid, so it tests the row and the
// link itself instead of relying on either being disabled.
void TfmProtView::bLibClick()
{
    if (dstPQuest1->currentRow() < 0)
        return;
    const QString link = dstPQuest1->value(QStringLiteral("HELPFILE")).toString();
    if (!link.isEmpty())
        OpenLibraryLink(link, this, true);
}

void TfmProtView::bPictureClick()
{
    if (dstPQuest1->currentRow() < 0)
        return;
    const QString pictFile = dstPQuest1->value(QStringLiteral("PICTFILE")).toString();
    if (pictFile.isEmpty())
        return;
    // The picture's body is read only here, for the one question being looked at, which is why the
    // question dataset can defer its blobs.
    ShowQuestPicture(dstPQuest1->value(QStringLiteral("SYSQUESTCODE")).toInt(), pictFile,
                     dstPQuest1->value(QStringLiteral("PICTBODY")).toByteArray(), this);
}

void TfmProtView::bPrintClick()
{
    // rProtNew lets events through after each theme, so a print request could arrive in the middle
    // of a build. The flag keeps a second build from starting inside the first.
    if (m_building || !FullView)
        return;
    // Declared outside the try so that the catch covers the building alone and the preview runs
    // after it. By either way out rProtNew has already restored the buttons and options, so the
    // message and the preview both appear over a usable window.
    std::unique_ptr<report::Report> r;
    try {
        r = rProtNew();
    } catch (const std::exception &e) {
        app::messageBox(fb::userMessage(e), QStringLiteral("Ошибка"), QMessageBox::Critical, QMessageBox::Ok, this);
        return;
    }
    report::ReportPreview::showReport(*r, this);
}

void TfmProtView::bExitClick()
{
    // Goes through closeEvent, so the exit button is subject to the same refusal during a build as
    // the window's own close button.
    close();
}

void TfmProtView::closeEvent(QCloseEvent *e)
{
    // The report is built in this window's event loop: closing under it is refused.
    if (m_building) {
        // Ignoring the event keeps the window open, and with it the datasets, progress bar and
        // buttons that the running build still uses.
        e->ignore();
        return;
    }
    TBaseForm::closeEvent(e);
}
