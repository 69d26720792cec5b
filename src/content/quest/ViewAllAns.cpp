/*
 * Shows the answers of one question in a window with four views, at most one of them visible,
 * picked by question type. dstAllAnswer feeds the choice grid, the sequence grid and the number
 * fields; the other two datasets hold the two sides of a matching question. AllAnswersFollower
 * drives the window: on a tick of the box or a change of question it writes key and type into the
 * shared choice, creates the viewer or takes the one in fmViewAllAns, and calls SetViewAllAns. The
 * viewer keeps a reference to the choice, which must therefore be filled first and outlive it.
 */
#include "content/quest/ViewAllAns.h"

#include "common/frame/FormKit.h"
#include "content/ContentChoice.h"
#include "data/Dataset.h"
#include "data/NumberText.h"
#include "widgets/DataGrid.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSplitter>
#include <QVBoxLayout>

QPointer<TfmViewAllAns> fmViewAllAns;

namespace {

// Ends inside the where clause, so a caller can append a further " and" condition or an order.
const QString SqlColumns =
    QStringLiteral("select SysQuestCode, SysQuestLevel, AnsCode, AnsText, Correct, AnsType, AnsNumber, Prec from Answer"
                   " where SysQuestCode = :SysQuestCode and SysQuestLevel = :SysQuestLevel");

QString answerNumberText(const QVariant &v)
{
    return v.isNull() ? QString() : numberText(v.toDouble());
}

DataGrid *answerGrid(const char *name, QWidget *parent)
{
    DataGrid *grid = makeGrid(QString::fromLatin1(name), parent);
    grid->setEmptyText(QStringLiteral("Нет данных"));
    return grid;
}

} // namespace

TfmViewAllAns::TfmViewAllAns(fb::Transaction *answers, const ContentChoice &choice, QWidget *owner)
    : TBaseForm(owner), m_choice(choice)
{
    setObjectName(QStringLiteral("fmViewAllAns"));
    setWindowTitle(QStringLiteral("Все варианты ответов"));
    setWindowFlag(Qt::WindowStaysOnTopHint);
    setMinimumSize(100, 100);
    resize(500, 350);

    auto dataset = [this, answers](const char *name, const QString &sql) {
        auto *ds = new Dataset(this);
        ds->setObjectName(QString::fromLatin1(name));
        ds->setTransaction(answers);
        ds->setSelectSql(sql);
        ds->setReadOnly(true);
        return ds;
    };
    dstAllAnswer = dataset("dstAllAnswer", SqlColumns + QStringLiteral(" order by SysQuestCode, AnsCode"));
    dstAllAnsStatement = dataset("dstAllAnsStatement", SqlColumns + QStringLiteral(" and AnsType = 1"));
    dstAllAnsAssociative = dataset("dstAllAnsAssociative", SqlColumns + QStringLiteral(" and AnsType = 2"));
    keepDatasets({dstAllAnswer, dstAllAnsStatement, dstAllAnsAssociative});

    lbAllAnsTZ = new QLabel(this);
    lbAllAnsTZ->setObjectName(QStringLiteral("lbAllAnsTZ"));
    lbAllAnsTZ->setAlignment(Qt::AlignCenter);
    lbAllAnsTZ->setFrameShape(QFrame::StyledPanel);

    ehAllAnswer = answerGrid("ehAllAnswer", this);
    ehAllAnswer->addColumn(QStringLiteral("ANSCODE"), QStringLiteral("№ п/п"), 50).setFooter(GridColumn::Footer::Count);
    ehAllAnswer->addColumn(QStringLiteral("ANSTEXT"), QStringLiteral("Ответ"), 400);
    ehAllAnswer->addColumn(QStringLiteral("CORRECT"), QStringLiteral("Верно?"), 60).setVisible(false);
    ehAllAnswer->setDataset(dstAllAnswer);

    ehAllAnsSequence = answerGrid("ehAllAnsSequence", this);
    ehAllAnsSequence->addColumn(QStringLiteral("ANSCODE"), QStringLiteral("№ в послед."), 80).setVisible(false);
    ehAllAnsSequence->addColumn(QStringLiteral("ANSTEXT"), QStringLiteral("Ответ"), 450);
    // Shares the dataset with ehAllAnswer, so one read serves both grids.
    ehAllAnsSequence->setDataset(dstAllAnswer);

    pnlAllAnsEquivalent = new QWidget(this);
    pnlAllAnsEquivalent->setObjectName(QStringLiteral("pnlAllAnsEquivalent"));
    Splitter1 = new QSplitter(Qt::Horizontal, pnlAllAnsEquivalent);
    Splitter1->setObjectName(QStringLiteral("Splitter1"));
    Splitter1->setChildrenCollapsible(false);
    // The splitter places the grids in the order of the calls, statements on the left and
    // associations on the right.
    auto matching = [this](const char *name, Dataset *ds, const QString &title) {
        DataGrid *grid = answerGrid(name, Splitter1);
        grid->addColumn(QStringLiteral("ANSCODE"), QStringLiteral("№ п/п"), 50).setFooter(GridColumn::Footer::Count);
        grid->addColumn(QStringLiteral("CORRECT"), QStringLiteral("Код соотв."), 70).setVisible(false);
        grid->addColumn(QStringLiteral("ANSTEXT"), title, 200);
        grid->setRowLines(2);
        grid->setMinimumWidth(200);
        grid->setDataset(ds);
        Splitter1->addWidget(grid);
        return grid;
    };
    ehAllAnsAnsStatement = matching("ehAllAnsAnsStatement", dstAllAnsStatement, QStringLiteral("Утверждение"));
    ehAllAnsAnsAssociative = matching("ehAllAnsAnsAssociative", dstAllAnsAssociative, QStringLiteral("Ассоциация"));
    auto *equivalent = new QVBoxLayout(pnlAllAnsEquivalent);
    equivalent->setContentsMargins(0, 0, 0, 0);
    equivalent->addWidget(Splitter1);

    pnlAllAnsNumber = new QWidget(this);
    pnlAllAnsNumber->setObjectName(QStringLiteral("pnlAllAnsNumber"));
    edAllAnsNumber = new QLineEdit(pnlAllAnsNumber);
    edAllAnsNumber->setObjectName(QStringLiteral("edAllAnsNumber"));
    edAllAnsPrec = new QLineEdit(pnlAllAnsNumber);
    edAllAnsPrec->setObjectName(QStringLiteral("edAllAnsPrec"));
    auto *number = new QGridLayout(pnlAllAnsNumber);
    number->addWidget(new QLabel(QStringLiteral("Эталон:"), pnlAllAnsNumber), 0, 0);
    number->addWidget(edAllAnsNumber, 0, 1);
    number->addWidget(new QLabel(QStringLiteral("Точность:"), pnlAllAnsNumber), 1, 0);
    number->addWidget(edAllAnsPrec, 1, 1);
    number->setRowStretch(2, 1);
    for (QLineEdit *edit : {edAllAnsNumber, edAllAnsPrec}) {
        edit->setReadOnly(true);
        edit->setEnabled(false);
    }
    // The line edits are not bound to a dataset, so they are refilled by hand on these signals.
    // The connections come before the first reopen so that it is noticed as well.
    connect(dstAllAnswer, &Dataset::reset, this, &TfmViewAllAns::showNumbers);
    connect(dstAllAnswer, &Dataset::dataChange, this, &TfmViewAllAns::showNumbers);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(lbAllAnsTZ);
    // The views start hidden until SetViewAllAns picks one. They have equal stretch, so the
    // visible one gets the space under the title.
    for (QWidget *view : {static_cast<QWidget *>(ehAllAnswer), static_cast<QWidget *>(ehAllAnsSequence),
                          pnlAllAnsEquivalent, pnlAllAnsNumber}) {
        layout->addWidget(view, 1);
        view->hide();
    }

    // Opening reads the key from the choice at once, so the choice has to be filled before the
    // constructor runs.
    reopen(dstAllAnswer);
    reopen(dstAllAnsStatement);
    reopen(dstAllAnsAssociative);
}

// The comparison protects a newer viewer: closeEvent may have emptied the pointer earlier, and
// another window may be in it by the time this one is destroyed.
TfmViewAllAns::~TfmViewAllAns()
{
    if (fmViewAllAns == this)
        fmViewAllAns = nullptr;
}

// Takes the key from the choice at the moment of the call, and closes first so that the next open
// reads with the new parameters.
void TfmViewAllAns::reopen(Dataset *ds)
{
    ds->close();
    ds->setParam(QStringLiteral("SysQuestCode"), m_choice.CurSysQuestCode);
    ds->setParam(QStringLiteral("SysQuestLevel"), m_choice.CurSysQuestLevel);
    ds->open();
}

// Shows the current row of dstAllAnswer; with no row both fields are cleared, so numbers of the
// previous question do not linger.
void TfmViewAllAns::showNumbers()
{
    const bool has = dstAllAnswer->hasCurrentRow();
    edAllAnsNumber->setText(has ? answerNumberText(dstAllAnswer->value(QStringLiteral("ANSNUMBER"))) : QString());
    edAllAnsPrec->setText(has ? answerNumberText(dstAllAnswer->value(QStringLiteral("PREC"))) : QString());
}

void TfmViewAllAns::SetViewAllAns()
{
    // Reads just the datasets that the view of this type shows: two for a matching question, one
    // for the others.
    if (m_choice.CurQuestType == 3) {
        reopen(dstAllAnsStatement);
        reopen(dstAllAnsAssociative);
    } else {
        reopen(dstAllAnswer);
    }
    showNumbers();
    QWidget *shown = nullptr;
    QString title;
    switch (m_choice.CurQuestType) {
    // 0 is what the follower writes when no question is current, and it is shown as a choice
    // question.
    case 0:
    case 1:
        shown = ehAllAnswer;
        title = QStringLiteral("Множественный выбор");
        break;
    case 2:
        shown = ehAllAnsSequence;
        title = QStringLiteral("Восстановление последовательности");
        break;
    case 3:
        shown = pnlAllAnsEquivalent;
        title = QStringLiteral("Установление соответствия");
        break;
    case 4:
        shown = pnlAllAnsNumber;
        title = QStringLiteral("Ввод числового ответа");
        break;
    // An unknown type returns before the views are touched: a new viewer stays without a view, and
    // an existing one keeps its former view and title.
    default: return;
    }
    for (QWidget *view : {static_cast<QWidget *>(ehAllAnswer), static_cast<QWidget *>(ehAllAnsSequence),
                          pnlAllAnsEquivalent, pnlAllAnsNumber})
        view->setVisible(view == shown);
    lbAllAnsTZ->setText(title);
}

// The pointer is emptied at closing, not just at destruction. The follower refills a viewer it
// finds there without calling show on it, so a closed window left in the pointer would stay out of
// sight.
void TfmViewAllAns::closeEvent(QCloseEvent *e)
{
    TBaseForm::closeEvent(e);
    if (fmViewAllAns == this)
        fmViewAllAns = nullptr;
}

namespace {

// Keeps one opener's viewer in step with its box and its current question.
class AllAnswersFollower : public QObject {
public:
    // The opener is the QObject parent, so the follower is deleted with it. It must not be null,
    // as the event filter is installed on it.
    AllAnswersFollower(fb::Transaction *answers, ContentChoice &choice, QCheckBox *box, Dataset *quests,
                       QWidget *opener)
        : QObject(opener), m_answers(answers), m_choice(choice), m_box(box), m_quests(quests), m_opener(opener)
    {
        // Toggled, not clicked: a form that unticks the box itself (printing, closing) closes the
        // viewer too.
        connect(box, &QCheckBox::toggled, this, [this](bool checked) {
            if (checked)
                show();
            else
                closeViewer();
        });
        // With the box unticked a move reads nothing. Both signals are needed because reopening
        // the list can change the current question as well as moving in it.
        auto moved = [this] {
            if (m_box && m_box->isChecked())
                show();
        };
        connect(quests, &Dataset::currentRowChanged, this, moved);
        connect(quests, &Dataset::reset, this, moved);
        opener->installEventFilter(this);
    }

    // Sees the Close event before the opener handles it, and returns false so that the opener
    // still gets it.
    bool eventFilter(QObject *watched, QEvent *e) override
    {
        if (watched == m_opener && e->type() == QEvent::Close)
            closeViewer();
        return false;
    }

private:
    void show()
    {
        // The choice is filled before the viewer is created or refreshed, because both read the
        // key from it. Without a current row the key and type become 0, so the former question is
        // not shown any longer.
        const bool has = m_quests && m_quests->hasCurrentRow();
        m_choice.CurSysQuestCode = has ? m_quests->value(QStringLiteral("SYSQUESTCODE")).toInt() : 0;
        m_choice.CurSysQuestLevel = has ? m_quests->value(QStringLiteral("SYSQUESTLEVEL")).toInt() : 0;
        m_choice.CurQuestType = has ? m_quests->value(QStringLiteral("QUESTTYPE")).toInt() : 0;
        if (fmViewAllAns) {
            fmViewAllAns->SetViewAllAns();
            return;
        }
        // The owner is the opener's top-level window, since the opener itself may be a widget
        // inside it.
        fmViewAllAns = new TfmViewAllAns(m_answers, m_choice, m_opener ? m_opener->window() : nullptr);
        fmViewAllAns->SetViewAllAns();
        fmViewAllAns->show();
    }

    static void closeViewer()
    {
        if (fmViewAllAns)
            fmViewAllAns->close();
        // closeEvent has usually emptied the pointer by now; doing it here as well makes the next
        // show start with a new viewer whatever close did.
        fmViewAllAns = nullptr;
    }

    // The transaction and the choice are not guarded and must outlive the follower. The three
    // QPointers turn null if their objects go first, which is why they are tested before use.
    fb::Transaction *m_answers;
    ContentChoice &m_choice;
    QPointer<QCheckBox> m_box;
    QPointer<Dataset> m_quests;
    QPointer<QWidget> m_opener;
};

} // namespace

// The follower is not returned, since the opener owns it. Call this once for a form: a second call
// would add a second follower reacting to the same signals.
void followAllAnswers(fb::Transaction *answers, ContentChoice &choice, QCheckBox *cbAllAnsQuest, Dataset *quests,
                      QWidget *opener)
{
    new AllAnswersFollower(answers, choice, cbAllAnsQuest, quests, opener);
}
