/*
 * Shows programs and their test templates as master and detail grids, and turns the selected
 * template into the state the composer starts from. The dataset hooks keep the select button in
 * step with the current template row. A click first makes sure of the base connection, then
 * loadTemplate fills m_choice from two queries and prepares the composer behind the global
 * fmLessons. The modal loop starts only if that load succeeded. Both queries and both datasets
 * share one transaction.
 */
#include "testing/tickets/TaskList.h"

#include "app/Application.h"
#include "app/WaitCursor.h"
#include "common/frame/FormKit.h"
#include "common/frame/SharedState.h"
#include "data/Dataset.h"
#include "fb/Query.h"
#include "testing/TestTypeList.h"
#include "testing/composer/Lessons.h"
#include "testing/dmMain.h"
#include "testing/tickets/ProgSets.h"
#include "widgets/DataGrid.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDateTimeEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSplitter>
#include <QToolButton>
#include <QVBoxLayout>

QPointer<TfmTaskList> fmTaskList;

namespace {

// A program is identified by code and level together, so filtering by code alone would mix the
// templates of programs that share a code.
const QString SqlTask = QStringLiteral("Select ts.TaskCode, ts.TestCode, ts.TaskName,  ts.progcode, ts.proglevel\n"
                                       "from TASK ts\n"
                                       "where ts.ProgCode= :ProgCode AND ts.ProgLevel= :ProgLevel\n"
                                       "ORDER BY ts.TaskCode");

// The inner join returns no row when the template's program is absent, not a row with an empty
// name.
const QString SqlHeader =
    QStringLiteral("Select t.ProgCode, t.ProgLevel, t.TestCode, p.ProgName from Task t, Programm p"
                   " where t.ProgCode=p.ProgCode AND t.ProgLevel= p.ProgLevel AND TaskCode= :TaskCode");

const QString SqlRegulation = QStringLiteral("Select * from TestOpt where TestCode= :TestCode");

} // namespace

TfmTaskList::TfmTaskList(Tdm &dataModule, TestChoice &choice, QWidget *owner)
    : TBaseForm(owner), m_choice(choice), m_dm(dataModule)
{
    setObjectName(QStringLiteral("fmTaskList"));
    setWindowTitle(QStringLiteral("Шаблоны тестов"));
    setMinimumSize(800, 600);
    resize(800, 600);

    // The count uses the same code and level condition as SqlTask, so the number beside a program
    // agrees with the rows listed below it.
    const ProgramsAbove programs = makeProgramsAbove(
        this, m_dm.IBTransaction1,
        QStringLiteral("(Select count(*) from TASK ts where ts.ProgCode= p.ProgCode AND ts.ProgLevel= p.ProgLevel)"),
        QStringLiteral("Шаблонов"));
    dstProg = programs.dstProg;
    ehProgList = programs.ehProgList;
    Splitter1 = programs.Splitter1;

    dstTask = new Dataset(this);
    dstTask->setObjectName(QStringLiteral("dstTask"));
    dstTask->setTransaction(m_dm.IBTransaction1);
    dstTask->setSelectSql(SqlTask);
    dstTask->setKeyFields({QStringLiteral("TASKCODE")});
    dstTask->setReadOnly(true);
    dstTask->setMaster(dstProg);
    // bSelect is still null here and updateButtons dereferences it, so neither hook may run before
    // the button is made. The datasets are therefore opened at the end of the constructor.
    dstTask->setHook(Dataset::AfterOpen, [this](Dataset &) { updateButtons(); });
    dstTask->setHook(Dataset::AfterScroll, [this](Dataset &) { updateButtons(); });

    ehTaskList = makeGrid(QStringLiteral("ehTaskList"), Splitter1);
    ehTaskList->addColumn(QStringLiteral("TASKCODE"), QStringLiteral("Код"), 60)
        .setReadOnly()
        .setFooter(GridColumn::Footer::Count);
    ehTaskList->addColumn(QStringLiteral("TASKNAME"), QStringLiteral("Шаблон теста"), 600);
    ehTaskList->setDataset(dstTask);
    Splitter1->addWidget(ehTaskList);
    Splitter1->setSizes({300, 250});

    BottomBar bar(this);
    bSelect = bar.button("bSelect", QStringLiteral("Выбрать"), QStringLiteral("Выбрать тест"));
    bExit = bar.end({bSelect});
    connect(bSelect, &QPushButton::clicked, this, &TfmTaskList::bSelectClick);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Splitter1, 1);
    layout->addWidget(bar.panel);

    keepLayouts({ehTaskList, ehProgList}, {Splitter1});
    keepDatasets({dstTask, dstProg});
    // The master opens first because the detail query takes its ProgCode and ProgLevel from the
    // current program.
    dstProg->open();
    dstTask->open();
    updateButtons();
}

TfmTaskList::~TfmTaskList() = default;

void TfmTaskList::updateButtons()
{
    // A program without templates has no code to load.
    bSelect->setEnabled(dstTask->hasCurrentRow());
}

bool TfmTaskList::loadTemplate()
{
    // Pending events such as repaints are handled before the queries occupy this thread.
    QCoreApplication::processEvents();
    try {
        // Back to the arrow before an error is shown: the try block ends first.
        const app::WaitCursor wait;
        // Zero stands for no person: TestHeader shows one only for a code above zero, so a person
        // from an earlier test is not carried over.
        m_choice.CurPersCode = 0;
        const QVariant taskCode = dstTask->value(QStringLiteral("TASKCODE"));

        fb::Query dst(m_dm.IBTransaction1, SqlHeader);
        dst.setParam(QStringLiteral("TaskCode"), taskCode);
        dst.execute();
        if (dst.next()) {
            m_choice.CurProgCode = dst.value(QStringLiteral("PROGCODE")).toInt();
            m_choice.CurProgLevel = dst.value(QStringLiteral("PROGLEVEL")).toInt();
            m_choice.CurProgName = dst.value(QStringLiteral("PROGNAME")).toString();
            m_choice.CurTestCode = dst.value(QStringLiteral("TESTCODE")).toInt();
        }
        dst.close();

        fb::Query reg(m_dm.IBTransaction1, SqlRegulation);
        // This relies on the header query having run first, since that is what puts the template's
        // own TestCode into the choice.
        reg.setParam(QStringLiteral("TestCode"), m_choice.CurTestCode);
        reg.execute();
        if (reg.next()) {
            takeRegulation(
                m_choice, [&reg](const QString &field) { return reg.value(field); }, true);
        } else {
            // The composer then asks for a regulation instead of running under type 0 and no time.
            clearRegulation(m_choice);
        }
        reg.close();

        // The composer opens on the program and regulation now in the choice.
        if (fmLessons && fmLessons->opening() != TfmLessons::Opening::Template)
            delete fmLessons.data();
        // Deleting a composer of another mode has already reset the QPointer to null, so a new one
        // is made here. One already in template mode is kept and only given the new template.
        if (!fmLessons)
            fmLessons = new TfmLessons(m_dm, m_choice, this, TfmLessons::Opening::Template);
        fmLessons->openTemplate(taskCode.toInt());
    } catch (...) {
        // The handler catches every exception, and the false result keeps bSelectClick away from
        // fmLessons, which may be null if a query failed.
        app::showCurrentException();
        return false;
    }
    return true;
}

void TfmTaskList::bSelectClick()
{
    // The short-circuit order matters: without a connection host or an open base, loadTemplate
    // never runs and the choice stays unchanged.
    if (!(connectionHost && connectionHost->needBase(DbKind::BTZ)) || !loadTemplate())
        return;
    fmLessons->showModal();
    close();
}
