#include "content/templates/TaskCard.h"

#include "app/Application.h"
#include "app/MessageBox.h"
#include "common/compose/CompositionLoader.h"
#include "common/compose/DocCountGrid.h"
#include "common/compose/TemaScroll.h"
#include "common/frame/FormKit.h"
#include "content/dmMain.h"
#include "content/setup/TestTypeList.h"
#include "data/Dataset.h"
#include "fb/Query.h"
#include "fb/Transaction.h"
#include "widgets/DataGrid.h"

#include <QCloseEvent>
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

QPointer<TfmTaskCard> fmTaskCard;

namespace {

const QString SqlTestName = QStringLiteral("Select TestName from TestOpt where TestCode = :TestCode");
const QString SqlProgName =
    QStringLiteral("Select ProgName from Programm where ProgCode = :ProgCode AND ProgLevel = :ProgLevel");

const QString SqlTaskUpdate = QStringLiteral(
    "update Task set PROGCODE = :ProgCode, PROGLEVEL = :ProgLevel, TESTCODE = :TestCode where TASKCODE = :TaskCode");
const QString SqlTaskListDelete = QStringLiteral("Delete from TaskList where TaskCode = :TaskCode");
const QString SqlTaskListInsert =
    QStringLiteral("Insert into TaskList (TaskCode, TemaCode, TemaLevel, DocCode, DocLevel, QuestCnt, Grp)"
                   " values (:TaskCode, :TemaCode, :TemaLevel, :DocCode, :DocLevel, :QuestCnt, :Grp)");

QString lookUp(fb::Transaction *tr, const QString &sql, const QVariantMap &params)
{
    fb::Query q(tr, sql);
    for (auto it = params.begin(); it != params.end(); ++it)
        q.setParam(it.key(), it.value());
    q.execute();
    const QString value = q.next() ? q.value(0).toString() : QString();
    q.close();
    return value;
}

} // namespace

TfmTaskCard::TfmTaskCard(Tdm &dataModule, ContentChoice &choice, int taskCode, QWidget *owner)
    : TBaseForm(owner), m_dm(dataModule), m_choice(choice), m_taskCode(taskCode),
      m_temas(new TemaScroll(m_model, ThemesLoaded))
{
    setObjectName(QStringLiteral("fmTaskCard"));
    setWindowTitle(QStringLiteral("Формирование шаблона теста"));
    setMinimumSize(800, 600);
    resize(900, 650);

    dstTema = m_temas->makeDataset(this);

    Splitter1 = new QSplitter(Qt::Vertical, this);
    Splitter1->setObjectName(QStringLiteral("Splitter1"));
    Splitter1->setChildrenCollapsible(false);

    p1 = new QWidget(Splitter1);
    p1->setObjectName(QStringLiteral("p1"));
    auto *progCaption = new QLabel(QStringLiteral("Программа:"), p1);
    lbProg = new QLabel(p1);
    lbProg->setObjectName(QStringLiteral("lbProg"));
    auto *testCaption = new QLabel(QStringLiteral("Регламент тестирования:"), p1);
    lbTitle = new QLabel(p1);
    lbTitle->setObjectName(QStringLiteral("lbTitle"));
    bTestType = new QToolButton(p1);
    bTestType->setObjectName(QStringLiteral("bTestType"));
    bTestType->setText(QStringLiteral("..."));
    bTestType->setToolTip(QStringLiteral("Выбрать регламент тестирования"));
    auto *heading = new QGridLayout;
    heading->addWidget(progCaption, 0, 0);
    heading->addWidget(lbProg, 0, 1, 1, 2);
    heading->addWidget(testCaption, 1, 0);
    heading->addWidget(lbTitle, 1, 1);
    heading->addWidget(bTestType, 1, 2);
    heading->setColumnStretch(1, 1);

    ehTemaList = m_temas->makeGrid(
        p1, [this](int tema) { return QString::number(m_model.Themes().at(tema).SelQuest); },
        [this] { return lbQuestSel->text(); });
    auto *top = new QVBoxLayout(p1);
    top->setContentsMargins(0, 0, 0, 0);
    top->addLayout(heading);
    top->addWidget(ehTemaList, 1);

    m_docs = new DocCountGrid(this, Splitter1, m_model, false);
    m_docs->mayEdit = [this] { return CardEditMode == 1; };
    m_docs->countsChanged = [this] { countsChanged(); };
    m_temas->setDocs(m_docs);
    m_temas->temaLeft = [this](int total) { lbQuestSel->setText(QString::number(total)); };
    m_temas->temaShown = [this] { ehTemaList->updateFooters(); };
    MTDoc = m_docs->MTDoc;
    p2 = m_docs->p2;
    ehDoc = m_docs->ehDoc;
    bGruop = m_docs->bGruop;
    bUnGroup = m_docs->bUnGroup;

    Splitter1->addWidget(p1);
    Splitter1->addWidget(p2);
    Splitter1->setSizes({300, 300});

    BottomBar bar(this);
    lbQuestSel = new QLabel(QStringLiteral("0"), bar.panel);
    lbQuestSel->setObjectName(QStringLiteral("lbQuestSel"));
    lbQuestSel->hide();
    bSave = bar.button("bSave", QStringLiteral("Сохранить"), QStringLiteral("Сохранить тест"));
    bar.row->addWidget(lbQuestSel);
    bExit = bar.end({bSave});

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Splitter1, 1);
    layout->addWidget(bar.panel);

    connect(bTestType, &QToolButton::clicked, this, &TfmTaskCard::bTestTypeClick);
    connect(bGruop, &QToolButton::clicked, this, &TfmTaskCard::bGruopClick);
    connect(bUnGroup, &QToolButton::clicked, this, &TfmTaskCard::bUnGroupClick);
    connect(bSave, &QPushButton::clicked, this, &TfmTaskCard::bSaveClick);

    keepLayouts({ehTemaList, ehDoc}, {Splitter1});
    keepDatasets({MTDoc, dstTema});

    CardEditMode = m_choice.EditMode;
    if (CardEditMode == 0) {
        setWindowTitle(QStringLiteral("Просмотр шаблона теста"));
        bTestType->setEnabled(false);
        bSave->hide();
        ehDoc->setReadOnly(true);
    }
    ehDoc->setRowMarksEnabled(CardEditMode == 1);

    if (m_choice.CurTestCode > 0)
        lbTitle->setText(
            lookUp(m_dm.IBTransaction1, SqlTestName, {{QStringLiteral("TestCode"), m_choice.CurTestCode}}));
    MTDoc->open();
    if (m_choice.CurProgCode < 1) {
        dstTema->open();
        return;
    }
    lbProg->setText(lookUp(
        m_dm.IBTransaction1, SqlProgName,
        {{QStringLiteral("ProgCode"), m_choice.CurProgCode}, {QStringLiteral("ProgLevel"), m_choice.CurProgLevel}}));
    loadComposition();
}

TfmTaskCard::~TfmTaskCard() = default;

void TfmTaskCard::loadComposition()
{
    ThemesLoaded = false;
    // The counts stay as stored: editing shows what the template keeps.
    CompositionLoader(m_dm.IBTransaction1)
        .loadTemplate(m_model, *dstTema, m_taskCode, m_choice.CurProgCode, m_choice.CurProgLevel,
                      CompositionLoader::Counts::AsStored);
    ThemesLoaded = true;
    m_model.FillTemaDocMem(m_temas->temaOfCurrentRow());
    showDocRows();
    lbQuestSel->setText(QString::number(m_model.overallTotal()));
    ehTemaList->updateFooters();
}

void TfmTaskCard::showDocRows()
{
    m_docs->showDocRows();
}

bool TfmTaskCard::postDocRow()
{
    return m_docs->postDocRow();
}

void TfmTaskCard::countsChanged()
{
    lbQuestSel->setText(QString::number(m_model.applyRowsTotal()));
    ehTemaList->updateFooters();
    ehTemaList->view()->viewport()->update();
    ehDoc->updateFooters();
}

void TfmTaskCard::bGruopClick()
{
    if (CardEditMode != 1 || !postDocRow())
        return;
    m_model.bGruopClick();
    showDocRows();
    countsChanged();
}

void TfmTaskCard::bUnGroupClick()
{
    if (CardEditMode != 1 || !postDocRow())
        return;
    m_model.bUnGroupClick();
    showDocRows();
    countsChanged();
}

void TfmTaskCard::bTestTypeClick()
{
    if (CardEditMode != 1)
        return;
    m_choice.EditMode = 0;
    if (!fmTestTypeList)
        fmTestTypeList = new TfmTestTypeList(m_dm, m_choice, this);
    bool chosen = false;
    const QMetaObject::Connection select =
        connect(fmTestTypeList->bSelect, &QPushButton::clicked, this, [&chosen] { chosen = true; });
    fmTestTypeList->showModal();
    disconnect(select);
    if (m_choice.CurTestCode <= 0)
        return;
    lbTitle->setText(
        chosen ? m_choice.CurTestName
               : lookUp(m_dm.IBTransaction1, SqlTestName, {{QStringLiteral("TestCode"), m_choice.CurTestCode}}));
}

void TfmTaskCard::bSaveClick()
{
    if (CardEditMode != 1 || !postDocRow())
        return;
    lbQuestSel->setText(QString::number(m_model.writeBack()));
    ehTemaList->updateFooters();
    ehTemaList->view()->viewport()->update();

    if (m_choice.CurTestCode <= 0) {
        inform(QStringLiteral("Выберите РЕГЛАМЕНТ ТЕСТИРОВАНИЯ"), AttentionCaption, this);
        return;
    }
    if (m_choice.CurProgCode <= 0) {
        inform(QStringLiteral("Выберите ПРОГРАММУ"), AttentionCaption, this);
        return;
    }
    // Refused when nothing would be stored, whatever the total: negative counts are not stored.
    if (m_model.rowsToStore().isEmpty()) {
        inform(QStringLiteral("Задайте количество вопросов по документам"), AttentionCaption, this);
        return;
    }
    // Every theme's groups are stored as 1..n in their order.
    for (int i = 1; i <= m_model.lastTema(); ++i)
        m_model.RenGroup(i);
    const QList<TaskListRow> rows = m_model.rowsToStore();

    // The rows are taken from the model, so the theme grid stays where it is.
    ThemesLoaded = false;
    const int taskCode = m_taskCode;
    fb::Transaction *tr = m_dm.IBTransaction2;
    try {
        if (tr->isActive())
            tr->rollback();
        tr->start();
        fb::Query task(tr, SqlTaskUpdate);
        task.setParam(QStringLiteral("ProgCode"), m_choice.CurProgCode);
        task.setParam(QStringLiteral("ProgLevel"), m_choice.CurProgLevel);
        task.setParam(QStringLiteral("TestCode"), m_choice.CurTestCode);
        task.setParam(QStringLiteral("TaskCode"), taskCode);
        task.execute();
        fb::Query del(tr, SqlTaskListDelete);
        del.setParam(QStringLiteral("TaskCode"), taskCode);
        del.execute();
        fb::Query ins(tr, SqlTaskListInsert);
        ins.prepare();
        for (const TaskListRow &r : rows) {
            ins.setParam(QStringLiteral("TaskCode"), taskCode);
            ins.setParam(QStringLiteral("TemaCode"), r.TemaCode);
            ins.setParam(QStringLiteral("TemaLevel"), r.TemaLevel);
            ins.setParam(QStringLiteral("DocCode"), r.DocCode);
            ins.setParam(QStringLiteral("DocLevel"), r.DocLevel);
            ins.setParam(QStringLiteral("QuestCnt"), r.QuestCnt);
            ins.setParam(QStringLiteral("Grp"), r.Grp);
            ins.execute();
        }
        tr->commit();
    } catch (const std::exception &) {
        try {
            if (tr->isActive())
                tr->rollback();
        } catch (const std::exception &) {
            // A connection that cannot roll back has lost the work anyway.
        }
        app::messageBox(QStringLiteral("Сохранение прервано!"), QStringLiteral("Ошибка"), QMessageBox::Critical,
                        QMessageBox::Ok, this);
        // The groups were renumbered: the table shows them as they are now.
        m_model.FillTemaDocMem(m_model.currentTema());
        showDocRows();
        ThemesLoaded = true;
        return;
    }
    emit saved();
    close();
}
