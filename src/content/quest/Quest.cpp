/*
 * Edits test questions and their answers in lists chained theme, document, question, answer, so
 * that a move in one decides what the next shows. Edits are cached and pass through dataset hooks,
 * which check the numbers and then commit each post or confirmed deletion, or roll it back. The
 * question's type, kept in m_curType, decides which answer panel is shown; a changed type discards
 * the stored answers, but not before the question itself is committed. Flags set in the Before
 * hooks are used in the After hooks. The text import writes through the same transaction as the
 * editing.
 */
#include "content/quest/Quest.h"

#include "app/FileRead.h"
#include "app/MessageBox.h"
#include "common/frame/FormKit.h"
#include "common/frame/SharedState.h"
#include "common/library/LibraryLinks.h"
#include "common/library/LibraryView.h"
#include "common/library/ViewLib.h"
#include "common/library/ViewPict.h"
#include "content/dmMain.h"
#include "content/import/QuestImportWriter.h"
#include "content/import/QuestText.h"
#include "content/library/SelectLibFile.h"
#include "content/quest/ChooseFile.h"
#include "content/quest/QuestChoicePanel.h"
#include "content/quest/QuestListSql.h"
#include "content/quest/QuestMatchPanel.h"
#include "content/quest/QuestNotepad.h"
#include "content/quest/QuestNumberPanel.h"
#include "content/quest/QuestSearch.h"
#include "content/quest/QuestSequencePanel.h"
#include "data/Abort.h"
#include "data/NamedDataset.h"
#include "fb/Errors.h"
#include "fb/Transaction.h"
#include "widgets/DataGrid.h"
#include "widgets/DataNavigator.h"
#include "widgets/StyleIcons.h"

#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QStyle>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

QPointer<TfmQuest> fmQuest;

namespace {

// The answer kind's title changes with nearly every move between questions, and each change
// would have the label measure its text again for the layout: the hints of the few titles are
// kept until the font, the style or the margins change.
class KindTitle : public QLabel {
public:
    using QLabel::QLabel;

    QSize sizeHint() const override { return hints().first; }
    QSize minimumSizeHint() const override { return hints().second; }

protected:
    void changeEvent(QEvent *e) override
    {
        // The hints are dropped before the base class handles the event, so that a layout it sets
        // off measures the text afresh.
        if (e->type() == QEvent::FontChange || e->type() == QEvent::StyleChange)
            m_hints.clear();
        QLabel::changeEvent(e);
    }
    bool event(QEvent *e) override
    {
        // The contents margins are part of both hints, so kept sizes are wrong once they change.
        if (e->type() == QEvent::ContentsRectChange)
            m_hints.clear();
        return QLabel::event(e);
    }

private:
    const QPair<QSize, QSize> &hints() const
    {
        auto it = m_hints.constFind(text());
        // The QLabel versions are named explicitly; a plain sizeHint() would call the override
        // above and recurse without end. One entry is kept per distinct text.
        if (it == m_hints.cend())
            it = m_hints.insert(text(), {QLabel::sizeHint(), QLabel::minimumSizeHint()});
        return *it;
    }
    // Mutable because the size hints are const functions and fill the cache on first use.
    mutable QHash<QString, QPair<QSize, QSize>> m_hints;
};

const QString SqlQuestInsert = QStringLiteral(
    "insert into Quest (DocCode, DocLevel, GlavaCode, HelpFile, ParaCode, PictBody, PictComment, PictFile, QuestCode,"
    " QuestText, RazdCode, SysQuestCode, SysQuestLevel, TemaCode, TemaLevel, QuestType)"
    " values (:DocCode, :DocLevel, :GlavaCode, :HelpFile, :ParaCode, :PictBody, :PictComment, :PictFile, :QuestCode,"
    " :QuestText, :RazdCode, :SysQuestCode, :SysQuestLevel, :TemaCode, :TemaLevel, :QuestType)");
// The row is found by the OLD_ values, its key as it was before the edit, so the statement can
// write the key columns as well.
const QString SqlQuestModify = QStringLiteral(
    "update Quest set DocCode = :DocCode, DocLevel = :DocLevel, GlavaCode = :GlavaCode, HelpFile = :HelpFile,"
    " ParaCode = :ParaCode, PictBody = :PictBody, PictComment = :PictComment, PictFile = :PictFile,"
    " QuestCode = :QuestCode, QuestText = :QuestText, RazdCode = :RazdCode, SysQuestCode = :SysQuestCode,"
    " SysQuestLevel = :SysQuestLevel, TemaCode = :TemaCode, TemaLevel = :TemaLevel, QuestType = :QuestType"
    " where SysQuestCode = :OLD_SysQuestCode and SysQuestLevel = :OLD_SysQuestLevel");
const QString SqlQuestDelete =
    QStringLiteral("delete from Quest where SysQuestCode = :OLD_SysQuestCode and SysQuestLevel = :OLD_SysQuestLevel");

const QString SqlAnswerInsert = QStringLiteral(
    "insert into Answer (AnsCode, AnsText, Correct, SysQuestCode, SysQuestLevel, AnsType, AnsNumber, Prec)"
    " values (:AnsCode, :AnsText, :Correct, :SysQuestCode, :SysQuestLevel, :AnsType, :AnsNumber, :Prec)");
// The answer number is part of the key and the user may retype it: an answer changed from 2 to 5
// is still found under OLD_AnsCode 2.
const QString SqlAnswerModify = QStringLiteral(
    "update Answer set AnsCode = :AnsCode, AnsText = :AnsText, Correct = :Correct, SysQuestCode = :SysQuestCode,"
    " SysQuestLevel = :SysQuestLevel, AnsType = :AnsType, AnsNumber = :AnsNumber, Prec = :Prec"
    " where AnsCode = :OLD_AnsCode and SysQuestCode = :OLD_SysQuestCode and SysQuestLevel = :OLD_SysQuestLevel");
const QString SqlAnswerDelete =
    QStringLiteral("delete from Answer where AnsCode = :OLD_AnsCode and SysQuestCode = :OLD_SysQuestCode"
                   " and SysQuestLevel = :OLD_SysQuestLevel");
// Without the answer number: one row's delete takes every answer of the question.
const QString SqlAnswerDeleteAll =
    QStringLiteral("delete from Answer where SysQuestCode = :OLD_SysQuestCode and SysQuestLevel = :SysQuestLevel");

// Question numbers are counted within one paragraph of one theme and document, so the same number
// may occur again in another paragraph.
const QString SqlQuestCodeList = QStringLiteral(
    "select QuestCode from Quest where TemaCode = :TemaCode and TemaLevel = :TemaLevel and DocCode = :DocCode"
    " and DocLevel = :DocLevel and RazdCode = :RazdCode and GlavaCode = :GlavaCode and ParaCode = :ParaCode"
    " order by QuestCode");
// There is no condition on AnsType: the statements and the associated answers of a matching
// question draw on one run of numbers.
const QString SqlAnsCodeList = QStringLiteral(
    "select AnsCode from Answer where SysQuestCode = :SysQuestCode and SysQuestLevel = :SysQuestLevel order by AnsCode");

const QString ErrorCaption = QStringLiteral("Ошибка");
const QString ParseCaption = QStringLiteral("Ошибка разбора документа");
const QString ChooseQuestionText = QStringLiteral("Выберите тестовое задание");

const QStringList TemaKey = {QStringLiteral("TEMACODE"), QStringLiteral("TEMALEVEL")};
const QStringList TemaDocKey = {QStringLiteral("TEMACODE"), QStringLiteral("TEMALEVEL"), QStringLiteral("DOCCODE"),
                                QStringLiteral("DOCLEVEL")};
const QStringList QuestKey = {QStringLiteral("SYSQUESTCODE"), QStringLiteral("SYSQUESTLEVEL")};
// The first three fields name the group in which the fourth must be unique, so a change to one of
// the four calls for a new check of the number.
const QStringList NumberFields = {QStringLiteral("RAZDCODE"), QStringLiteral("GLAVACODE"), QStringLiteral("PARACODE"),
                                  QStringLiteral("QUESTCODE")};

bool isEmptyValue(const QVariant &v)
{
    // A text of blanks counts as empty, while a 0 does not.
    return v.isNull() || v.toString().trimmed().isEmpty();
}

// Greys the whole grid, its current row too, or gives it back its own colours.
void setGrey(DataGrid *grid, bool grey)
{
    QTableView *view = grid->view();
    // A new palette restyles the whole view: only when the state changes.
    if (view->property("grey").toBool() == grey)
        return;
    view->setProperty("grey", grey);
    // The palette is taken from the grid and set on the view, so the grid keeps the original
    // colours. With grey false the copy goes to the view unchanged, which undoes an earlier
    // greying.
    QPalette p = grid->palette();
    if (grey) {
        const QBrush disabled = p.brush(QPalette::Disabled, QPalette::Text);
        for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive}) {
            p.setBrush(g, QPalette::Text, disabled);
            p.setBrush(g, QPalette::HighlightedText, disabled);
        }
    }
    view->setPalette(p);
}

} // namespace

QString TfmQuest::questNumberTakenText(const QVariant &questCode, bool retype)
{
    // The second line depends on who acts next: with retype the user must enter another number,
    // because the base refused this one; without it questBeforePost() puts in a free number
    // itself.
    return QStringLiteral("Для выбранных \"Раздела\", \"Главы\" и \"Параграфа\" тестовое задание с № п/п ")
           + questCode.toString() + QStringLiteral(" уже существует.") + QStringLiteral("\n")
           + (retype ? QStringLiteral("Введите другой номер.")
                     : QStringLiteral("Автоматически устанавливается доступный номер."));
}

QString TfmQuest::answerNumberTakenText(const QVariant &ansCode)
{
    return QStringLiteral("Для выбранного тестового задания, ответ с №п/п ") + ansCode.toString()
           + QStringLiteral(" уже существует.") + QStringLiteral("\n")
           + QStringLiteral("Автоматически устанавливается доступный номер.");
}

TfmQuest::TfmQuest(Tdm &dataModule, ContentChoice &choice, QWidget *owner)
    : TBaseForm(owner), m_dm(dataModule), m_choice(choice)
{
    setObjectName(QStringLiteral("fmQuest"));
    setWindowTitle(QStringLiteral("Редактирование тестовых заданий"));
    setMinimumSize(800, 600);
    resize(1024, 768);

    dstTema = namedDataset("dstTema", m_dm.IBTransaction1, this);
    dstTema->setSelectSql(questsql::Tema);
    dstTema->setRefreshSql(questsql::TemaRefresh);
    dstTema->setKeyFields(TemaKey);
    dstTema->setReadOnly(true);

    dstTemaDoc = namedDataset("dstTemaDoc", m_dm.IBTransaction1, this);
    dstTemaDoc->setSelectSql(questsql::TemaDoc);
    dstTemaDoc->setRefreshSql(questsql::TemaDocRefresh);
    dstTemaDoc->setKeyFields({QStringLiteral("DOCCODE"), QStringLiteral("DOCLEVEL")});
    dstTemaDoc->setReadOnly(true);
    dstTemaDoc->setMaster(dstTema);

    // The questions come before the answers, because each answer dataset takes dstQuest as its
    // master. The layout follows both, as its grids and panels are handed these datasets.
    defineQuestions();
    defineAnswers();
    // The import writer supplies its own datasets in the editing transaction. The form keeps
    // pointers to them and uses dstAutoAnswer itself, to check the answers after one is posted.
    m_import = std::make_unique<QuestImportWriter>(m_dm.IBTransaction5, this);
    dstAutoQuestCodeList = m_import->dstAutoQuestCodeList;
    dstAutoQuest = m_import->dstAutoQuest;
    dstAutoAnswer = m_import->dstAutoAnswer;
    buildLayout();

    // dstFind is created by the search panel inside buildLayout(), so this list can be given only
    // after that call.
    keepDatasets({dstFind, dstAnswer, dstAnsStatement, dstAnsAssociative, dstQuest, dstTemaDoc, dstTema});
    keepLayouts({ehTemaList, ehDocList, ehQuestList, ehAnswerList, ehAnsSequence, ehAnsStatement, ehAnsAssociative},
                {Splitter1, Splitter2, Splitter3});

    dstTema->open();
    dstTemaDoc->open();
    // The opener's pair is found before the questions are read, so the first pair's are not read
    // for nothing; the first show still consumes the flags.
    locateOpenerPair();
    dstQuest->open();
    dstAnswer->open();
    dstAnsStatement->open();
    dstAnsAssociative->open();
    // These starting values must precede the call below: questAfterScroll() copies the current
    // type to m_typeBeforeEdit only while m_typeChanged is false.
    m_typeChanged = false;
    m_initialType = 0;
    m_typeBeforeEdit = 0;
    questAfterScroll();
}

TfmQuest::~TfmQuest()
{
    // closeEvent() may already have cleared the pointer and a new editor may have taken it, so it
    // is cleared only while it still names this form.
    if (fmQuest == this)
        fmQuest = nullptr;
}

void TfmQuest::defineQuestions()
{
    // Questions and answers are edited in IBTransaction5, while the theme and document lists read
    // in IBTransaction1. The counts in those lists therefore need recount() after a change here.
    fb::Transaction *tr = m_dm.IBTransaction5;
    dstQuest = namedDataset("dstQuest", tr, this);
    dstQuest->setSelectSql(questsql::Quest);
    dstQuest->setInsertSql(SqlQuestInsert);
    dstQuest->setModifySql(SqlQuestModify);
    dstQuest->setDeleteSql(SqlQuestDelete);
    dstQuest->setKeyFields(QuestKey);
    dstQuest->setCachedUpdates(true);
    dstQuest->setGenerator(QStringLiteral("SYSQUESTCODE"), QStringLiteral("GN_SYSQUESTCODE"));
    // Pictures are read when one is shown, not with every screen of questions.
    dstQuest->setDeferBlobs(true);
    dstQuest->setMaster(dstTemaDoc);

    // The hooks form pairs: BeforeInsert and BeforeEdit record the type at the start, BeforePost
    // checks the numbers, AfterPost commits. BeforeDelete asks and AfterDelete carries out the
    // answer.
    dstQuest->setHook(Dataset::AfterScroll, [this](Dataset &) { questAfterScroll(); });
    dstQuest->setHook(Dataset::BeforeInsert, [this](Dataset &) { questBeforeInsert(); });
    dstQuest->setHook(Dataset::AfterInsert, [this](Dataset &) { questAfterInsert(); });
    dstQuest->setHook(Dataset::BeforeEdit, [this](Dataset &) { questBeforeEdit(); });
    dstQuest->setHook(Dataset::BeforePost, [this](Dataset &) { questBeforePost(); });
    dstQuest->setHook(Dataset::AfterPost, [this](Dataset &) { questAfterPost(); });
    dstQuest->setHook(Dataset::AfterCancel, [this](Dataset &) { questAfterCancel(); });
    dstQuest->setHook(Dataset::BeforeDelete, [this](Dataset &) { questBeforeDelete(); });
    dstQuest->setHook(Dataset::AfterDelete, [this](Dataset &) { questAfterDelete(); });
    connect(dstQuest, &Dataset::dataChange, this, &TfmQuest::questFieldChanged);
    // Starting or ending an edit of the question changes whether its answers may be edited, even
    // when the cursor does not move.
    connect(dstQuest, &Dataset::stateChanged, this, [this] { updateAnswerAccess(); });

    // These two lists look up the numbers already stored. They are opened with the current
    // parameters for a single check and closed again, so no check works on an old result.
    dstQuestCodeList = namedDataset("dstQuestCodeList", tr, this);
    dstQuestCodeList->setSelectSql(SqlQuestCodeList);
    dstQuestCodeList->setReadOnly(true);
    dstAnsCodeList = namedDataset("dstAnsCodeList", tr, this);
    dstAnsCodeList->setSelectSql(SqlAnsCodeList);
    dstAnsCodeList->setReadOnly(true);
}

void TfmQuest::defineAnswers()
{
    fb::Transaction *tr = m_dm.IBTransaction5;
    // The three answer datasets differ in name and select statement alone. They share their hooks,
    // so each hook is passed the dataset it was called for.
    auto answers = [this, tr](const char *name, const QString &select) {
        Dataset *ds = namedDataset(name, tr, this);
        ds->setSelectSql(select);
        ds->setInsertSql(SqlAnswerInsert);
        ds->setModifySql(SqlAnswerModify);
        ds->setDeleteSql(SqlAnswerDelete);
        ds->setKeyFields({QStringLiteral("SYSQUESTCODE"), QStringLiteral("SYSQUESTLEVEL"), QStringLiteral("ANSCODE")});
        ds->setCachedUpdates(true);
        ds->setMaster(dstQuest);
        ds->setHook(Dataset::AfterInsert, [this](Dataset &d) { answerAfterInsert(d); });
        ds->setHook(Dataset::BeforePost, [this](Dataset &d) { answerBeforePost(d); });
        ds->setHook(Dataset::AfterPost, [this](Dataset &d) { answerAfterPost(d); });
        // Cancelling an answer drops the cached change and rolls the shared editing transaction
        // back.
        ds->setHook(Dataset::AfterCancel, [](Dataset &d) { d.cancelAndRollback(); });
        ds->setHook(Dataset::BeforeDelete, [this](Dataset &d) { answerBeforeDelete(d); });
        ds->setHook(Dataset::AfterDelete, [this](Dataset &d) { answerAfterDelete(d); });
        connect(ds, &Dataset::dataChange, this, [this, ds](const QString &field) {
            // Only a number typed by the user counts. m_settingNumber is set while the form itself
            // writes one; without that test a number just assigned would be checked again as if
            // typed.
            if (!m_settingNumber && ds->isEditing()
                && field.compare(QLatin1String("ANSCODE"), Qt::CaseInsensitive) == 0)
                m_answerNumberChanged = true;
        });
        connect(ds, &Dataset::stateChanged, this, [this] { updateAnswerAccess(); });
        return ds;
    };
    dstAnswer = answers("dstAnswer", questsql::Answer);
    dstAnsStatement = answers("dstAnsStatement", questsql::Statement);
    dstAnsAssociative = answers("dstAnsAssociative", questsql::Associative);

    // This dataset has no master: DelAnsType() gives it the question's key by hand, and it is open
    // only during that call.
    dstAnswerDel = namedDataset("dstAnswerDel", tr, this);
    dstAnswerDel->setSelectSql(questsql::Answer);
    dstAnswerDel->setDeleteSql(SqlAnswerDeleteAll);
    dstAnswerDel->setCachedUpdates(true);
}

// Every theme beside the documents of the current theme, each with its question count.
void TfmQuest::buildThemeStrip(QWidget *parent)
{
    Splitter1 = new QSplitter(Qt::Horizontal, parent);
    Splitter1->setObjectName(QStringLiteral("Splitter1"));
    Splitter1->setChildrenCollapsible(false);
    // The grids are created before their columns and datasets are given to them, and placed in the
    // splitter at the end, themes on the left.
    ehTemaList = makeGrid(QStringLiteral("ehTemaList"), Splitter1);
    ehTemaList->addColumn(QStringLiteral("TEMACODE"), QStringLiteral("Код"), 50).setFooter(GridColumn::Footer::Count);
    ehTemaList->addColumn(QStringLiteral("TEMALEVEL"), QStringLiteral("Ур."), 35);
    ehTemaList->addColumn(QStringLiteral("TEMANAME"), QStringLiteral("Тема"), 250);
    ehTemaList->addColumn(QStringLiteral("QCNT"), QStringLiteral("Заданий"), 60).setFooter(GridColumn::Footer::Sum);
    ehTemaList->setDataset(dstTema);
    ehDocList = makeGrid(QStringLiteral("ehDocList"), Splitter1);
    ehDocList->addColumn(QStringLiteral("DOCCODE"), QStringLiteral("Код"), 50).setFooter(GridColumn::Footer::Count);
    ehDocList->addColumn(QStringLiteral("DOCLEVEL"), QStringLiteral("Ур."), 35);
    ehDocList->addColumn(QStringLiteral("DOCNAME"), QStringLiteral("Документ"), 250);
    ehDocList->addColumn(QStringLiteral("QCNT"), QStringLiteral("Заданий"), 60).setFooter(GridColumn::Footer::Sum);
    ehDocList->setDataset(dstTemaDoc);
    Splitter1->addWidget(ehTemaList);
    Splitter1->addWidget(ehDocList);
    Splitter1->setSizes({480, 520});
}

// The questions of the pair, three lines a row; the cell buttons of the document link and the
// picture act on the current row, the changing ones only while it is edited and not locked.
void TfmQuest::buildQuestionPanel(QWidget *parent)
{
    ehQuestList = new DataGrid(parent);
    ehQuestList->setObjectName(QStringLiteral("ehQuestList"));
    ehQuestList->addColumn(QStringLiteral("SYSQUESTCODE"), QStringLiteral("Код"), 50)
        .setReadOnly()
        .setFooter(GridColumn::Footer::Count);
    ehQuestList->addColumn(QStringLiteral("SYSQUESTLEVEL"), QStringLiteral("Ур."), 35).setReadOnly();
    ehQuestList->addColumn(QStringLiteral("RAZDCODE"), QStringLiteral("Раздел"), 55);
    ehQuestList->addColumn(QStringLiteral("GLAVACODE"), QStringLiteral("Глава"), 50);
    ehQuestList->addColumn(QStringLiteral("PARACODE"), QStringLiteral("Параграф"), 65);
    ehQuestList->addColumn(QStringLiteral("QUESTCODE"), QStringLiteral("№ п/п"), 50);
    // The pick list shows words for the stored numbers 1 to 4; the switch in SetAnsType() depends
    // on the same numbers.
    ehQuestList->addColumn(QStringLiteral("QUESTTYPE"), QStringLiteral("Тип ТЗ"), 70)
        .setPickList({{1, QStringLiteral("Выбор")},
                      {2, QStringLiteral("Послед.")},
                      {3, QStringLiteral("Соотв.")},
                      {4, QStringLiteral("Число")}});
    ehQuestList->addColumn(QStringLiteral("QUESTTEXT"), QStringLiteral("Вопрос"), 380);

    auto button = [this](const char *name, const QString &hint, QStyle::StandardPixmap icon,
                         std::function<bool()> enabled, void (TfmQuest::*click)()) {
        GridColumn::Button b;
        b.name = QString::fromLatin1(name);
        b.hint = hint;
        b.style = GridColumn::ButtonStyle::Glyph;
        b.icon = standardIcon(style(), icon);
        // The test for the current row is added here for all these buttons, because their handlers
        // take no row and read dstQuest at its cursor. The enabled function passed in needs to
        // state only the button's own condition.
        b.enabled = [this, enabled](int row) { return row == dstQuest->currentRow() && enabled(); };
        b.clicked = [this, click](int) { (this->*click)(); };
        return b;
    };
    // The two lambdas below are local, so the buttons capture them by copy; they hold nothing but
    // the form's pointer and stay valid after this method returns.
    auto text = [this](const char *field) { return dstQuest->value(QString::fromLatin1(field)).toString(); };
    // A locked question may still be viewed: the view buttons do not use this condition, the
    // attach and clear buttons do.
    auto changing = [this] { return dstQuest->isEditing() && !questRowLocked(dstQuest->currentRow()); };
    ehQuestList->addColumn(QStringLiteral("HELPFILE"), QStringLiteral("Адрес документа"), 150)
        .setNoTyping()
        .addButton(button(
            "bViewLink", QStringLiteral("Посмотреть документ"), QStyle::SP_FileDialogContentsView,
            [text] { return !text("HELPFILE").isEmpty(); }, &TfmQuest::viewLinkClick))
        .addButton(button("bAttachLink", QStringLiteral("Подключить документ"), QStyle::SP_DirOpenIcon, changing,
                          &TfmQuest::attachLinkClick))
        .addButton(button(
            "bClearLink", QStringLiteral("Очистить поле"), QStyle::SP_DialogDiscardButton,
            [text, changing] { return changing() && !text("HELPFILE").isEmpty(); }, &TfmQuest::clearLinkClick));
    // The column exists for its buttons. Its cell text is empty so that the picture's bytes are
    // not shown as text, and whether there is a picture is read from PICTFILE, not from the body.
    ehQuestList->addColumn(QStringLiteral("PICTBODY"), QStringLiteral("Рисунок"), 90)
        .setNoTyping()
        .setCellText([](int) { return QString(); })
        .addButton(button(
            "bViewPict", QStringLiteral("Посмотреть рисунок"), QStyle::SP_FileDialogContentsView,
            [text] { return !text("PICTFILE").isEmpty(); }, &TfmQuest::viewPictureClick))
        .addButton(button("bAttachPict", QStringLiteral("Подключить рисунок"), QStyle::SP_DirOpenIcon, changing,
                          &TfmQuest::attachPictureClick))
        .addButton(button(
            "bClearPict", QStringLiteral("Очистить поле"), QStyle::SP_DialogDiscardButton,
            [text, changing] { return changing() && !text("PICTFILE").isEmpty(); }, &TfmQuest::clearPictureClick));
    // All ten columns in sight at the editor's size, the question text the widest.
    ehQuestList->setColumnsFitWidth(true);
    ehQuestList->setRowLines(3);
    ehQuestList->setInsertAppends(true);
    ehQuestList->setRowLockRule([this](int row) { return questRowLocked(row); });
    // The navigator's post goes through the form, which catches a failed one and words the
    // message.
    ehQuestList->setNavigatorClickHandler([this](DataNavigator::Button b) { return questNavigatorClick(b); });
    ehQuestList->setDataset(dstQuest);
}

// One panel per kind of answer, each shown alone under the kind's title.
void TfmQuest::buildAnswerPanels(QWidget *parent)
{
    // Choice, sequence and number answers all live in dstAnswer, and just one of their panels is
    // visible at a time. Matching needs two datasets, one for each side.
    ehAnswerList = new QuestChoicePanel(dstAnswer, moduleState, parent);
    ehAnsSequence = new QuestSequencePanel(dstAnswer, moduleState, parent);
    m_match = new QuestMatchPanel(dstAnsStatement, dstAnsAssociative, moduleState, parent);
    pnlEquivalent = m_match;
    Splitter5 = m_match->Splitter5;
    ehAnsStatement = m_match->ehAnsStatement;
    ehAnsAssociative = m_match->ehAnsAssociative;
    // The number panel asks for the level rule through a callback, since the answer changes with
    // the current question.
    m_number = new QuestNumberPanel(
        dstAnswer, dstQuest, [this] { return questBelowLevel(); }, parent);
    pnlNumber = m_number;
    edAnsNumber = m_number->edAnsNumber;
    edPrec = m_number->edPrec;
    navNumber = m_number->navNumber;

    auto *answers = new QVBoxLayout(parent);
    answers->setContentsMargins(0, 0, 0, 0);
    answers->addWidget(lbTZ);
    // All four panels start hidden and share the same stretch; SetAnsType() then shows one, which
    // fills the space under the title.
    for (QWidget *panel :
         {static_cast<QWidget *>(ehAnswerList), static_cast<QWidget *>(ehAnsSequence), pnlEquivalent, pnlNumber}) {
        answers->addWidget(panel, 1);
        panel->hide();
    }
}

void TfmQuest::buildLayout()
{
    Splitter2 = new QSplitter(Qt::Vertical, this);
    Splitter2->setObjectName(QStringLiteral("Splitter2"));
    Splitter2->setChildrenCollapsible(false);

    buildThemeStrip(Splitter2);

    Splitter3 = new QSplitter(Qt::Vertical, Splitter2);
    Splitter3->setObjectName(QStringLiteral("Splitter3"));
    Splitter3->setChildrenCollapsible(false);

    buildQuestionPanel(Splitter3);

    // Answers, one panel per kind.
    Splitter4 = new QSplitter(Qt::Horizontal, Splitter3);
    Splitter4->setObjectName(QStringLiteral("Splitter4"));
    Splitter4->setChildrenCollapsible(false);
    pnlAnswers = new QWidget(Splitter4);
    pnlAnswers->setObjectName(QStringLiteral("pnlAnswers"));
    // The title must exist before buildAnswerPanels(), which puts it at the top of the answer
    // layout.
    lbTZ = new KindTitle(pnlAnswers);
    lbTZ->setObjectName(QStringLiteral("lbTZ"));
    lbTZ->setAlignment(Qt::AlignCenter);
    lbTZ->setFrameShape(QFrame::StyledPanel);

    buildAnswerPanels(pnlAnswers);

    m_notepad = new QuestNotepad(Splitter4);
    pnlText = m_notepad;
    // The notepad owns its controls; the form keeps direct pointers to them under its own names.
    mText = m_notepad->mText;
    bLoad = m_notepad->bLoad;
    bSave = m_notepad->bSave;
    bAutoInput = m_notepad->bAutoInput;
    bClearText = m_notepad->bClearText;
    m_notepad->setImport([this] { bAutoInputClick(); });
    Splitter4->addWidget(pnlAnswers);
    Splitter4->addWidget(pnlText);
    // When the window is resized, the answers take up the difference and the notepad keeps its
    // width.
    Splitter4->setStretchFactor(0, 1);
    Splitter4->setStretchFactor(1, 0);
    // The notepad opens wide enough to read a loaded file's lines; the answers keep the rest.
    Splitter4->setSizes({600, 400});

    Splitter3->addWidget(ehQuestList);
    Splitter3->addWidget(Splitter4);
    Splitter3->setSizes({300, 250});
    Splitter2->addWidget(Splitter1);
    Splitter2->addWidget(Splitter3);
    Splitter2->setStretchFactor(0, 0);
    Splitter2->setStretchFactor(1, 1);
    Splitter2->setSizes({160, 560});

    BottomBar bar(this, "pnlBottom");
    pnlBottom = bar.panel;
    // buildSearch() creates pnlFind, which the next line places in the bar, so the order matters.
    buildSearch(pnlBottom);
    bar.row->addWidget(pnlFind);
    bExit = bar.end();

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Splitter2, 1);
    layout->addWidget(pnlBottom);
}

// ---------------------------------------------------------------- level rule and access

bool TfmQuest::questRowLocked(int row) const
{
    // An index outside the list is not locked; the current row is such an index when the list is
    // empty.
    if (!dstQuest->isActive() || row < 0 || row >= dstQuest->rowCount())
        return false;
    const QVariant level = dstQuest->value(row, dstQuest->fieldIndex(QStringLiteral("SYSQUESTLEVEL")));
    // With CurLevel 3, a question of level 2 is locked and one of level 3 or 4 is not. A row whose
    // level is still null is not locked either.
    return !level.isNull() && level.toInt() < moduleState.CurLevel;
}

bool TfmQuest::questBelowLevel() const
{
    // False while the question is being edited: the answers are then blocked by being read only,
    // and this rule would add nothing.
    return dstQuest->isActive() && questRowLocked(dstQuest->currentRow()) && !dstQuest->isEditing();
}

int TfmQuest::storedQuestRows() const
{
    if (!dstQuest->isActive())
        return 0;
    // The row being inserted is counted by rowCount() but is not in the base yet. For the first
    // question of a document this gives 1 - 1 = 0, and attaching a link or picture is refused.
    return dstQuest->rowCount() - (dstQuest->state() == Dataset::State::Insert ? 1 : 0);
}

int TfmQuest::typeOf(const QVariant &value)
{
    bool ok = false;
    const int type = value.toString().trimmed().toInt(&ok);
    // A null, blank or unreadable type counts as 1, multiple choice. A stored 0 remains 0, and
    // numbers above 4 are returned as they are for SetAnsType() to ignore.
    return ok ? type : 1;
}

void TfmQuest::updateAnswerAccess()
{
    // While a question is edited its answers wait; a question below the level keeps them as they are.
    const bool questEditing = dstQuest->isEditing();
    const bool below = questBelowLevel();
    // Below the level the grid stays readable but offers no insert, update or delete. This is
    // separate from the read-only state, which marks a question being edited.
    const DataGrid::Operations ops =
        below ? DataGrid::Operations()
              : DataGrid::Operations(DataGrid::InsertOp | DataGrid::UpdateOp | DataGrid::DeleteOp);
    for (DataGrid *grid : {ehAnswerList, ehAnsSequence, ehAnsStatement, ehAnsAssociative}) {
        // This method runs with each move between questions and each change of state, so the grids
        // are touched only where a setting differs.
        if (grid->isReadOnly() != questEditing)
            grid->setReadOnly(questEditing);
        if (grid->allowedOperations() != ops)
            grid->setAllowedOperations(ops);
        setGrey(grid, questEditing);
    }
    // The numeric answer is edited in fields instead of a grid, so its panel applies the rule to
    // its own controls.
    m_number->updateAccess(below);
}

// ---------------------------------------------------------------- answer panels

void TfmQuest::SetAnsType()
{
    struct Panel {
        QWidget *widget;
        const char *title;
    };
    // The order matters: the index chosen in the switch below picks both the panel and its title.
    const Panel panels[] = {
        {ehAnswerList, "Множественный выбор"},
        {ehAnsSequence, "Восстановление последовательности"},
        {pnlEquivalent, "Установление соответствия"},
        {pnlNumber, "Ввод числового ответа"},
    };
    int shown = -1;
    // Types 0 and 1 share the choice panel, so a question without a type, or an empty list, still
    // shows one. An unknown type leaves the panel and its title as they were.
    switch (m_curType) {
    case 0:
    case 1: shown = 0; break;
    case 2: shown = 1; break;
    case 3: shown = 2; break;
    case 4: shown = 3; break;
    default: return;
    }
    // Hide before showing: shown beside the old panel, the new one would be laid out at half the
    // height and once more when the old one goes.
    for (int i = 0; i < 4; ++i)
        if (i != shown)
            panels[i].widget->hide();
    const QString title = QString::fromUtf8(panels[shown].title);
    if (lbTZ->text() != title)
        lbTZ->setText(title);
    panels[shown].widget->show();
}

// Removes all answers of the current question after its type has changed. It works on the cursor's
// question, so the caller must first make sure that the cursor is on the right one.
void TfmQuest::DelAnsType()
{
    m_typeChanged = false;
    if (!dstQuest->isActive() || dstQuest->currentRow() < 0)
        return;
    dstAnswerDel->close();
    dstAnswerDel->setParam(QStringLiteral("SysQuestCode"), dstQuest->value(QStringLiteral("SYSQUESTCODE")));
    dstAnswerDel->setParam(QStringLiteral("SysQuestLevel"), dstQuest->value(QStringLiteral("SYSQUESTLEVEL")));
    dstAnswerDel->open();
    dstAnswerDel->fetchAll();
    // With no stored answers nothing is closed or read again, and the open answer lists stay as
    // they are.
    if (dstAnswerDel->rowCount() > 0) {
        // The three lists are closed before the deletion and opened after its commit, so none of
        // them goes on showing, or tries to edit, rows that are gone.
        dstAnswer->close();
        dstAnsStatement->close();
        dstAnsAssociative->close();
        // A single remove() is enough even for five answers, because this dataset's delete
        // statement names the question and not the answer.
        dstAnswerDel->remove();
        dstAnswerDel->applyAndCommit();
        dstAnsStatement->open();
        dstAnsAssociative->open();
        dstAnswer->open();
    }
    dstAnswerDel->close();
}

// ---------------------------------------------------------------- questions

void TfmQuest::questAfterScroll()
{
    if (!dstQuest->isActive())
        return;
    // An empty question list gives type 0, which shows the choice panel.
    m_curType = dstQuest->currentRow() >= 0 ? typeOf(dstQuest->value(QStringLiteral("QUESTTYPE"))) : 0;
    // typeOf() turns a null into 1, which is corrected to 0 here. Both show the same panel, but
    // answerAfterPost() checks right and wrong answers for type 1 and not for 0.
    if (dstQuest->currentRow() >= 0 && dstQuest->value(QStringLiteral("QUESTTYPE")).isNull())
        m_curType = 0;
    // During an edit, or while a changed type waits to be dealt with, the earlier type must
    // survive: questAfterPost() compares with it to decide whether the answers go.
    if (!dstQuest->isEditing() && !m_typeChanged)
        m_typeBeforeEdit = m_curType;
    SetAnsType();
    updateAnswerAccess();
}

void TfmQuest::questBeforeInsert()
{
    // The type is read before the new row takes over the cursor, so a new question starts with the
    // type of the one the user was on, or 0 in an empty list.
    m_initialType =
        dstQuest->currentRow() >= 0 && !dstQuest->isEmpty() ? dstQuest->value(QStringLiteral("QUESTTYPE")).toInt() : 0;
}

void TfmQuest::questAfterInsert()
{
    const QVariantList pair = keyOf(dstTemaDoc, TemaDocKey);
    // While this is set, questFieldChanged() ignores the values written below, which would
    // otherwise look like the user's own changes.
    m_settingNumber = true;
    for (int i = 0; i < TemaDocKey.size(); ++i)
        dstQuest->setValue(TemaDocKey.at(i), pair.value(i));
    // The new question gets the current access level, so the level rule does not lock it for the
    // user who creates it.
    dstQuest->setValue(QStringLiteral("SYSQUESTLEVEL"), moduleState.CurLevel);
    dstQuest->setValue(QStringLiteral("QUESTTYPE"), m_initialType);
    m_settingNumber = false;
    // The starting type serves as the type before the edit, so a later choice in the type column
    // is measured against it.
    m_typeBeforeEdit = m_initialType;
    m_curType = m_initialType;
    m_typeChanged = false;
    m_questNumberChanged = false;
}

void TfmQuest::questBeforeEdit()
{
    // The type is remembered before the first keystroke, and both change flags start afresh for
    // this edit.
    m_typeBeforeEdit = m_curType;
    m_typeChanged = false;
    m_questNumberChanged = false;
}

void TfmQuest::questFieldChanged(const QString &field)
{
    // A signal without a field name, a change outside editing and a value set by the form itself
    // are not the user's typing.
    if (field.isEmpty() || !dstQuest->isEditing() || m_settingNumber)
        return;
    if (NumberFields.contains(field, Qt::CaseInsensitive)) {
        m_questNumberChanged = true;
        return;
    }
    if (field.compare(QLatin1String("QUESTTYPE"), Qt::CaseInsensitive) != 0)
        return;
    const int type = typeOf(dstQuest->value(QStringLiteral("QUESTTYPE")));
    // Both sides went through typeOf(), so a value that reads as the same type does not switch the
    // panel.
    if (type == m_curType)
        return;
    m_curType = type;
    // The comparison is with the type at the start of the edit, not with the last one chosen.
    // Going from 1 to 3 and back to 1 ends as unchanged, and the answers are kept.
    m_typeChanged = type != m_typeBeforeEdit;
    // The panel follows the choice at once, while the old answers stay in the base until the
    // question is posted.
    SetAnsType();
}

bool TfmQuest::questNavigatorClick(int button)
{
    if (button != DataNavigator::Post)
        return false;
    // Abort is swallowed without a message because questBeforePost() has already told the user
    // what is missing before throwing it.
    try {
        dstQuest->post();
    } catch (const Abort &) {
    } catch (const std::exception &e) {
        // The row stays in editing. A server gone or not answering is told as it is, once.
        if (fb::isConnectionLost(e) || fb::isServerNotAnswering(e)) {
            dstQuest->reportError(e);
            return true;
        }
        // Otherwise the cause follows the system's own first line.
        app::messageBox(QStringLiteral("Неизвестная ошибка.") + QStringLiteral("\n") + Dataset::errorMessage(e),
                        ErrorCaption, QMessageBox::Critical, QMessageBox::Ok, this);
    }
    return true;
}

void TfmQuest::questBeforePost()
{
    // The first empty field ends the check with one message for all four, and Abort keeps the row
    // in editing so that the user can fill it in.
    for (const QString &field : NumberFields) {
        if (isEmptyValue(dstQuest->value(field))) {
            app::messageBox(QStringLiteral("Поля \"Раздел\", \"Глава\", \"Параграф\" и \"№\" должны быть заполнены."),
                            ErrorCaption, QMessageBox::Critical, QMessageBox::Ok, this);
            throw Abort();
        }
    }
    // The list read below includes the question's own stored number. Without this test, saving
    // nothing but a new question text would find that number and report it as taken.
    if (!m_questNumberChanged)
        return;
    dstQuestCodeList->close();
    // These seven values define the group; the number itself is left out, so the list returns all
    // numbers used there.
    for (const QString &field : {QStringLiteral("TemaCode"), QStringLiteral("TemaLevel"), QStringLiteral("DocCode"),
                                 QStringLiteral("DocLevel"), QStringLiteral("RazdCode"), QStringLiteral("GlavaCode"),
                                 QStringLiteral("ParaCode")})
        dstQuestCodeList->setParam(field, dstQuest->value(field));
    dstQuestCodeList->open();
    QList<int> stored;
    for (int r = 0, n = dstQuestCodeList->recordCount(); r < n; ++r)
        stored << intAt(dstQuestCodeList, r, QStringLiteral("QUESTCODE"));
    dstQuestCodeList->close();
    std::sort(stored.begin(), stored.end());
    // The next number follows the greatest one and does not fill gaps: with 1, 2 and 5 stored it
    // is 6, and with none stored it is 1.
    const int next = stored.isEmpty() ? 1 : stored.last() + 1;
    const QVariant typed = dstQuest->value(QStringLiteral("QUESTCODE"));
    m_settingNumber = true;
    // With 1, 2 and 5 stored, a typed 2 is replaced by 6 after a message, while a typed 9 is kept
    // although it leaves a gap.
    if (stored.contains(typed.toInt())) {
        inform(questNumberTakenText(typed, false), AttentionCaption, this);
        dstQuest->setValue(QStringLiteral("QUESTCODE"), next);
    } else if (next == 1) {
        // The first question of its group is number 1, whatever was typed.
        dstQuest->setValue(QStringLiteral("QUESTCODE"), 1);
    }
    m_settingNumber = false;
}

QVariantList TfmQuest::temaDocKey() const
{
    return keyOf(dstTemaDoc, TemaDocKey);
}

void TfmQuest::recount(const QVariantList &pair)
{
    // The counts of the theme and of the pair; the lists below them are read again with them.
    if (dstTema->hasCurrentRow())
        dstTema->refreshRecord();
    // Refreshing the theme has the documents read again, which may move their cursor. The pair is
    // located anew so that refreshRecord() updates the right row; callers therefore take the key
    // before calling.
    if (pair.size() == 4 && dstTemaDoc->isActive()
        && dstTemaDoc->locate(QStringLiteral("TEMACODE;TEMALEVEL;DOCCODE;DOCLEVEL"), pair))
        dstTemaDoc->refreshRecord();
}

void TfmQuest::relocateQuestion(const QVariantList &questKey, int recNo)
{
    if (!dstQuest->isActive())
        return;
    // The key is tried first, because after a reread the same question may stand at another
    // position. An incomplete or null key goes straight to the position.
    if (questKey.size() == 2 && !questKey.at(0).isNull()
        && dstQuest->locate(QStringLiteral("SYSQUESTCODE;SYSQUESTLEVEL"), questKey))
        return;
    dstQuest->first();
    // Record numbers start at 1: a question that was fifth is reached by four steps from the
    // first.
    if (recNo > 1)
        dstQuest->moveBy(recNo - 1);
}

void TfmQuest::questAfterPost()
{
    // Position, keys and number are taken now, because recount() below reads the questions again
    // and the cursor may then stand elsewhere.
    const int recNo = dstQuest->recNo();
    const QVariantList questKey = keyOf(dstQuest, QuestKey);
    const QVariantList pair = temaDocKey();
    const QVariant questCode = dstQuest->value(QStringLiteral("QUESTCODE"));
    // Reporting is silent so that a duplicate number can be told in the form's own words; other
    // errors are reported below as they are.
    if (!dstQuest->applyAndCommit(Dataset::Report::Silent)) {
        // The refused question is back in editing with what the user typed.
        const intptr_t code = dstQuest->lastErrorCode();
        // The number was checked before writing, but another user may have stored the same one in
        // between. The unique key then refuses the row, and the user is asked for a different
        // number.
        if (code == fb::codes::unique_key || code == fb::codes::no_dup)
            inform(questNumberTakenText(questCode, true), AttentionCaption, this);
        else
            dstQuest->reportLastError();
        return;
    }
    // Both values are copied first: moving through the reread list calls questAfterScroll(), which
    // overwrites m_typeBeforeEdit once m_typeChanged is false.
    const bool typeChanged = m_typeChanged;
    const int typeBefore = m_typeBeforeEdit;
    m_questNumberChanged = false;
    m_typeChanged = false;
    recount(pair);
    relocateQuestion(questKey, recNo);
    questAfterScroll();
    // DelAnsType() deletes for whichever question is current. If the posted one was not found
    // again, the cursor is on a neighbour whose answers must stay, so the key is compared first,
    // and then whether the stored type really differs.
    if (typeChanged && dstQuest->currentRow() >= 0 && keyOf(dstQuest, QuestKey) == questKey
        && dstQuest->value(QStringLiteral("QUESTTYPE")).toInt() != typeBefore)
        DelAnsType();
    // From here the stored type is the one the next edit is measured against.
    m_typeChanged = false;
    m_typeBeforeEdit = m_curType;
    updateAnswerAccess();
}

void TfmQuest::questAfterCancel()
{
    dstQuest->cancelAndRollback();
    // The flags are cleared before questAfterScroll(), which otherwise would not take the restored
    // type as the starting one. That call also brings back the panel of the stored type when the
    // user had picked another.
    m_questNumberChanged = false;
    m_typeChanged = false;
    questAfterScroll();
}

void TfmQuest::questBeforeDelete()
{
    // A refusal does not stop the deletion here. The answer is kept, the row leaves the cached
    // list, and questAfterDelete() either commits that or brings the row back.
    m_deleteConfirmed = ask(QStringLiteral("Удалить вопрос\n\"")
                                + dstQuest->value(QStringLiteral("QUESTTEXT")).toString() + QStringLiteral("\"?"),
                            QMessageBox::Question, this);
    // This is where the cursor returns if the deletion is refused or fails.
    m_returnQuest = keyOf(dstQuest, QuestKey);
    m_returnRecNo = dstQuest->recNo();
}

void TfmQuest::questAfterDelete()
{
    if (m_deleteConfirmed) {
        const QVariantList pair = temaDocKey();
        // On success the cursor stands on a neighbour of the deleted row. That neighbour becomes
        // the place to return to, and it is noted before recount() reads the list again.
        if (dstQuest->applyAndCommit()) {
            m_returnQuest = keyOf(dstQuest, QuestKey);
            m_returnRecNo = dstQuest->recNo();
            recount(pair);
        }
    } else {
        // Undoing the cached deletion puts the question back into the list, and the key noted
        // beforehand finds it again.
        dstQuest->cancelAndRollback();
    }
    relocateQuestion(m_returnQuest, m_returnRecNo);
    m_deleteConfirmed = false;
}

// ---------------------------------------------------------------- answers

QList<int> TfmQuest::storedAnswerCodes() const
{
    // The numbers are read from the base for the whole question. The grid's dataset would not do:
    // for a matching question it holds one of the two sides only.
    dstAnsCodeList->close();
    dstAnsCodeList->setParam(QStringLiteral("SysQuestCode"), dstQuest->value(QStringLiteral("SYSQUESTCODE")));
    dstAnsCodeList->setParam(QStringLiteral("SysQuestLevel"), dstQuest->value(QStringLiteral("SYSQUESTLEVEL")));
    dstAnsCodeList->open();
    QList<int> codes;
    for (int r = 0, n = dstAnsCodeList->recordCount(); r < n; ++r)
        codes << intAt(dstAnsCodeList, r, QStringLiteral("ANSCODE"));
    dstAnsCodeList->close();
    // The callers take last() as the greatest number, so the list has to be in ascending order.
    std::sort(codes.begin(), codes.end());
    return codes;
}

void TfmQuest::answerAfterInsert(Dataset &ds)
{
    int n = ds.recordCount(); // the stored rows and the new one
    const QList<int> stored = storedAnswerCodes();
    // With 1, 2 and 3 stored the new row gets 4. With 1, 2 and 4 stored the count is 4 again,
    // which is taken, so it gets 5. A matching question with statements 1 and 2 and associated
    // answers 3 and 4 likewise gives a third statement 5.
    if (stored.contains(n))
        n = stored.last() + 1;
    m_settingNumber = true;
    ds.setValue(QStringLiteral("SYSQUESTCODE"), dstQuest->value(QStringLiteral("SYSQUESTCODE")));
    ds.setValue(QStringLiteral("SYSQUESTLEVEL"), dstQuest->value(QStringLiteral("SYSQUESTLEVEL")));
    ds.setValue(QStringLiteral("ANSCODE"), n);
    // A new answer counts as wrong until the user marks it as correct.
    ds.setValue(QStringLiteral("CORRECT"), 0);
    // In a matching question the type tells the sides apart, 1 for a statement and 2 for an
    // associated answer. For the other kinds the field is left alone.
    if (m_curType == 3)
        ds.setValue(QStringLiteral("ANSTYPE"), &ds == dstAnsStatement ? 1 : 2);
    m_settingNumber = false;
    // The number just assigned is known to be free, so it needs no check unless the user types
    // another.
    m_answerNumberChanged = false;
}

void TfmQuest::answerBeforePost(Dataset &ds)
{
    // The number panel edits dstAnswer, so its typed values are checked for that dataset and not
    // for the two sides of a matching question.
    if (&ds == dstAnswer)
        m_number->checkTyped();
    // An answer edited without touching its number would otherwise find that number among the
    // stored ones and be renumbered.
    if (!m_answerNumberChanged)
        return;
    m_answerNumberChanged = false;
    const QList<int> stored = storedAnswerCodes();
    const QVariant typed = ds.value(QStringLiteral("ANSCODE"));
    if (!stored.contains(typed.toInt()))
        return;
    inform(answerNumberTakenText(typed), AttentionCaption, this);
    m_settingNumber = true;
    // The typed number was found in the list, so the list is not empty and last() is valid; its
    // greatest number plus one is free.
    ds.setValue(QStringLiteral("ANSCODE"), stored.last() + 1);
    m_settingNumber = false;
}

void TfmQuest::answerAfterPost(Dataset &ds)
{
    m_answerNumberChanged = false;
    if (!ds.applyAndCommit())
        return;
    // What follows is only a warning about right and wrong answers. It makes sense for multiple
    // choice alone and is skipped for questions below the user's level.
    if (m_curType != 1 || ds.isEmpty() || ds.currentRow() < 0
        || ds.value(QStringLiteral("SYSQUESTLEVEL")).toInt() < moduleState.CurLevel)
        return;
    // The answers are read again through a separate dataset after the commit, so the new state is
    // counted without moving the cursor of the grid.
    dstAutoAnswer->close();
    dstAutoAnswer->setParam(QStringLiteral("SysQuestCode"), dstQuest->value(QStringLiteral("SYSQUESTCODE")));
    dstAutoAnswer->setParam(QStringLiteral("SysQuestLevel"), dstQuest->value(QStringLiteral("SYSQUESTLEVEL")));
    dstAutoAnswer->open();
    const int count = dstAutoAnswer->recordCount();
    int right = 0;
    // CORRECT is added up as 0 or 1: for three answers a sum of 0 means that none is right and a
    // sum of 3 that none is wrong.
    for (int r = 0; r < count; ++r)
        right += intAt(dstAutoAnswer, r, QStringLiteral("CORRECT"));
    dstAutoAnswer->close();
    // A single answer would give a warning whatever its mark, since the sum is then either 0 or
    // equal to the count. The check waits for the second one.
    if (count < 2)
        return;
    if (right == 0)
        inform(QStringLiteral("Не указано ни одного верного ответа."), AttentionMarkCaption, this);
    else if (right == count)
        inform(QStringLiteral("Не указано ни одного неверного ответа."), AttentionMarkCaption, this);
}

void TfmQuest::answerBeforeDelete(Dataset &ds)
{
    // As with questions, the reply is only noted, and answerAfterDelete() commits or undoes the
    // cached deletion accordingly.
    m_answerDeleteConfirmed =
        ask(QStringLiteral("Удалить\n\"") + ds.value(QStringLiteral("ANSTEXT")).toString() + QStringLiteral("\"?"),
            QMessageBox::Question, this);
}

void TfmQuest::answerAfterDelete(Dataset &ds)
{
    // The place is noted before the commit or rollback, which may rebuild the rows. Afterwards it
    // is used only if the dataset is still open and the bookmark still leads to a row.
    const Dataset::Bookmark bm = ds.bookmark();
    if (m_answerDeleteConfirmed)
        ds.applyAndCommit();
    else
        ds.cancelAndRollback();
    if (ds.isActive() && ds.bookmarkValid(bm))
        ds.gotoBookmark(bm);
    m_answerDeleteConfirmed = false;
}

// ---------------------------------------------------------------- pictures and library links

void TfmQuest::viewLinkClick()
{
    const QString link = dstQuest->value(QStringLiteral("HELPFILE")).toString();
    if (!link.isEmpty())
        OpenLibraryLink(link, this, true);
}

void TfmQuest::attachLinkClick()
{
    if (!dstQuest->isEditing() || questRowLocked(dstQuest->currentRow()))
        return;
    // The row being edited may be the very first and not yet stored; a link can be attached only
    // once the document has a stored question.
    if (storedQuestRows() == 0) {
        inform(ChooseQuestionText, AttentionCaption, this);
        return;
    }
    // One selection window exists at a time. If it is already open it is brought to the front, and
    // no second dialog starts.
    if (fmSelectLibFile) {
        fmSelectLibFile->raise();
        fmSelectLibFile->activateWindow();
        return;
    }
    if (moduleState.LibraryDir.isEmpty()) {
        inform(QStringLiteral("Не задан каталог библиотеки"), AttentionCaption, this);
        return;
    }
    // An absolute path without dots or doubled separators is needed, because the test below
    // compares plain text.
    const QString library = QDir::cleanPath(QFileInfo(moduleState.LibraryDir).absoluteFilePath());
    // The dialog starts inside the library, whatever a stored link says.
    auto inLibrary = [&library](const QString &path) {
        // The slash is added so that only whole folder names match: with the library at /lib, the
        // folder /library/a is not taken to be inside it.
        return path.compare(library, Qt::CaseInsensitive) == 0
               || path.startsWith(library + QLatin1Char('/'), Qt::CaseInsensitive);
    };
    QString anchor;
    QString dir = library;
    QString file;
    const QString link = dstQuest->value(QStringLiteral("HELPFILE")).toString();
    const QString docFile =
        dstTemaDoc->currentRow() >= 0 ? dstTemaDoc->value(QStringLiteral("DOCFILE")).toString() : QString();
    QString start;
    if (!link.isEmpty()) {
        // A link is a path with an optional anchor: "a/b.htm#p3" gives the path "a/b.htm" and the
        // anchor "#p3", which is put back when the file is opened.
        const int hash = link.indexOf(QLatin1Char('#'));
        anchor = hash >= 0 ? link.mid(hash) : QString();
        start = hash >= 0 ? link.left(hash) : link;
    } else {
        // A question without a link starts at the file of its document, when the document has one.
        start = docFile;
    }
    if (!start.isEmpty()) {
        // cleanPath() resolves the dots first, so a stored "../x/y.htm" shows itself to be
        // outside; the dialog then starts at the library folder with no file selected.
        const QFileInfo target(QDir::cleanPath(library + QLatin1Char('/') + start));
        if (inLibrary(target.absolutePath())) {
            dir = target.absolutePath();
            file = target.fileName();
        }
    }
    const QString chosen =
        chooseExistingFile(this, {QStringLiteral("Файлы HTML (*.htm *.html)"), QStringLiteral("Все файлы (*)")},
                           QStringLiteral("Выбор документа"), dir, file);
    if (chosen.isEmpty())
        return;
    // The start folder does not bind the user, who can browse anywhere in the dialog. Links are
    // kept relative to the library, so a file outside it cannot be stored.
    if (libraryRelativePath(chosen).isEmpty() || !isLibraryFile(chosen)) {
        inform(outsideLibraryText(), AttentionCaption, this);
        return;
    }
    // The window is given dstQuest, the dataset whose current row is in editing. The link is
    // therefore not set in this method.
    fmSelectLibFile = new TfmSelectLibFile(this, dstQuest);
    fmSelectLibFile->openFile(chosen + anchor);
}

void TfmQuest::clearLinkClick()
{
    if (!dstQuest->isEditing() || questRowLocked(dstQuest->currentRow()))
        return;
    // An empty field is left untouched, so the row does not register a change that is none.
    if (!dstQuest->value(QStringLiteral("HELPFILE")).toString().isEmpty())
        dstQuest->setValue(QStringLiteral("HELPFILE"), QVariant());
}

void TfmQuest::viewPictureClick()
{
    if (!dstQuest->isActive() || dstQuest->currentRow() < 0)
        return;
    const QString pictFile = dstQuest->value(QStringLiteral("PICTFILE")).toString();
    if (pictFile.isEmpty())
        return;
    // Picture bodies are deferred, so reading PICTBODY may have to go to the server; a failure
    // there ends in a message and the editor stays open.
    try {
        ShowQuestPicture(dstQuest->value(QStringLiteral("SYSQUESTCODE")).toInt(), pictFile,
                         dstQuest->value(QStringLiteral("PICTBODY")).toByteArray(), this);
    } catch (const std::exception &e) {
        app::messageBox(Dataset::errorMessage(e), ErrorCaption, QMessageBox::Critical, QMessageBox::Ok, this);
    }
}

void TfmQuest::attachPictureClick()
{
    if (!dstQuest->isEditing() || questRowLocked(dstQuest->currentRow()))
        return;
    if (storedQuestRows() == 0) {
        inform(ChooseQuestionText, AttentionCaption, this);
        return;
    }
    // With filesOnly false, a chosen name that is no plain file comes back too, and the read below
    // can tell the user why it is refused instead of doing nothing.
    const QString chosen = chooseExistingFile(
        this, {QStringLiteral("Графические файлы (*.jpg *.bmp *.gif *.png)"), QStringLiteral("Все файлы (*)")},
        QStringLiteral("Выбор рисунка"), m_choice.LastPictDir, QString(), false);
    if (chosen.isEmpty())
        return;
    const QFileInfo picked(chosen);
    // The dot is part of what is stored: "plan.v2.png" gives ".png", and a name without a suffix
    // gives an empty string, which the next test refuses.
    const QString extension = picked.suffix().isEmpty() ? QString() : QLatin1Char('.') + picked.suffix();
    // The cached copy is named by the code and this extension: without a usable one the picture
    // could be neither shown nor cleared.
    if (!isPictureExtension(extension)) {
        inform(QStringLiteral("Рисунок не подключен: у файла нет допустимого расширения."), AttentionCaption, this);
        return;
    }
    // A pipe would hang the editor and a device fill the memory: only a plain file within the
    // bound is read.
    QByteArray bytes;
    QString reason;
    const app::FileRead read =
        app::readRegularFile(chosen, app::FileReadRules{app::PictureFileBound, true, {}}, &bytes, &reason);
    if (read != app::FileRead::Read) {
        // The reader's reason is replaced for a missing file; for the other refusals the text it
        // supplied is shown.
        if (read == app::FileRead::Missing)
            reason = QStringLiteral("файл не найден");
        app::messageBox(app::refusedFileText(QDir::toNativeSeparators(chosen), reason)
                            + QStringLiteral(" Рисунок не подключен."),
                        ErrorCaption, QMessageBox::Critical, QMessageBox::Ok, this);
        return;
    }
    // Only what can be shown is stored: a file that is no picture is refused at once.
    if (QImage::fromData(bytes).isNull()) {
        app::messageBox(QStringLiteral("Не удалось показать рисунок из файла ") + QDir::toNativeSeparators(chosen)
                            + QStringLiteral(": файл не является рисунком. Рисунок не подключен."),
                        ErrorCaption, QMessageBox::Critical, QMessageBox::Ok, this);
        return;
    }
    // Body and extension are set together, because the buttons and viewPictureClick() judge by
    // PICTFILE whether there is a picture. Both reach the base when the question is posted.
    dstQuest->setValue(QStringLiteral("PICTBODY"), bytes);
    dstQuest->setValue(QStringLiteral("PICTFILE"), extension);
    // The folder is remembered only after a picture was accepted, so a refused file does not
    // change where the next dialog starts.
    m_choice.LastPictDir = picked.absolutePath();
}

void TfmQuest::clearPictureClick()
{
    if (!dstQuest->isEditing() || questRowLocked(dstQuest->currentRow()))
        return;
    if (dstQuest->value(QStringLiteral("PICTFILE")).toString().isEmpty())
        return;
    if (!ask(QStringLiteral("Рисунок будет удален из БД.\nВосстановить его будет невозможно.\nВсе равно удалить?"),
             QMessageBox::Question, this))
        return;
    // Extension, comment and body go together, so no comment stays behind without its picture. The
    // change belongs to the row being edited and is written when that row is posted.
    dstQuest->setValue(QStringLiteral("PICTFILE"), QVariant());
    dstQuest->setValue(QStringLiteral("PICTCOMMENT"), QVariant());
    dstQuest->setValue(QStringLiteral("PICTBODY"), QVariant());
}

// ---------------------------------------------------------------- search and import

void TfmQuest::buildSearch(QWidget *parent)
{
    pnlFind = new QuestSearch(m_dm.IBTransaction1, parent);
    bPrev = pnlFind->bPrev;
    bFind = pnlFind->bFind;
    bNext = pnlFind->bNext;
    bClear = pnlFind->bClear;
    lbFoundCnt = pnlFind->lbFoundCnt;
    dstFind = pnlFind->dstFind;
    // The search panel finds the question, but moving the three lists to it is the form's part, so
    // it is passed in. Afterwards the panel matching the question's type is shown again.
    pnlFind->setLocate([this](Dataset &found) { return locateFound(found); });
    pnlFind->setAfterLocate([this] { SetAnsType(); });
}

bool TfmQuest::locateFound(Dataset &found)
{
    // The keys come from the found record, and the moves go from the top down, because a move in
    // one list decides what the next one contains.
    auto key = [&found](const char *code, const char *level) {
        return QVariantList{found.value(QString::fromLatin1(code)), found.value(QString::fromLatin1(level))};
    };
    // A locate that finds nothing leaves its grid where it is; the next works on what is shown.
    dstTema->locate(QStringLiteral("TEMACODE;TEMALEVEL"), key("TEMACODE", "TEMALEVEL"));
    dstTemaDoc->locate(QStringLiteral("DOCCODE;DOCLEVEL"), key("DOCCODE", "DOCLEVEL"));
    return dstQuest->isActive()
           && dstQuest->locate(QStringLiteral("SYSQUESTCODE;SYSQUESTLEVEL"), key("SYSQUESTCODE", "SYSQUESTLEVEL"));
}

void TfmQuest::useDecimalComma()
{
    if (QLocale().decimalPoint() == QLatin1String(","))
        return;
    // With the group separator left out and rejected, numbers are neither written nor accepted
    // with grouped thousands.
    QLocale comma(QLocale::Russian, QLocale::Russia);
    comma.setNumberOptions(QLocale::OmitGroupSeparator | QLocale::RejectGroupSeparator);
    // The default locale holds for the whole application, but only for locale objects made from
    // now on, so the number fields are filled again to show the comma.
    QLocale::setDefault(comma);
    m_number->showNumberFields();
}

void TfmQuest::bAutoInputClick()
{
    if (!ask(QStringLiteral("Внести тестовые задания из файла в БД?\nВы уверенны?"), QMessageBox::Question, this))
        return;
    const QStringList lines = m_notepad->lines();
    if (lines.size() < 2) {
        inform(QStringLiteral("Загрузите текстовый файл"), AttentionCaption, this);
        return;
    }
    // The import ends the editing transaction: an open edit would be lost without a word.
    for (Dataset *ds : {dstQuest, dstAnswer, dstAnsStatement, dstAnsAssociative}) {
        if (ds->isEditing()) {
            inform(QStringLiteral("Завершите или отмените редактирование задания."), AttentionCaption, this);
            return;
        }
    }
    if (!dstTemaDoc->isActive() || dstTemaDoc->currentRow() < 0) {
        inform(QStringLiteral("Выберите документ"), AttentionCaption, this);
        return;
    }
    // The whole text is parsed before anything is written, so an error in its last question leaves
    // the base unchanged.
    const questtext::Result parsed = questtext::parse(lines);
    // One question with a numeric answer is enough to need the decimal comma. This comes before
    // the test for errors, so it applies even when the text is refused.
    for (const questtext::Question &q : parsed.questions) {
        if (q.questType == 4) {
            useDecimalComma();
            break;
        }
    }
    if (!parsed.ok()) {
        app::messageBox(parsed.error.message(), ParseCaption, QMessageBox::Critical, QMessageBox::Ok, this);
        m_notepad->selectLine(parsed.error.line);
        return;
    }
    // The target pair is taken before writing, so that the lists can be brought back to it
    // afterwards.
    const QVariantList pair = temaDocKey();
    const QuestImportWriter::Outcome written = m_import->write(pair, moduleState.CurLevel, parsed.questions);
    // The lists are reopened before the result is looked at, because a failed import ends the
    // transaction they read in just as a successful one does.
    reopenAfterImport(pair, written.lastSys);
    if (!written.ok) {
        app::messageBox(written.message, ParseCaption, QMessageBox::Critical, QMessageBox::Ok, this);
        // The line that caused the failure is selected in the notepad, so the user can correct it
        // and start the import again.
        m_notepad->selectLine(written.errorLine);
        return;
    }
    inform(QStringLiteral("В БД успешно внесено ") + QString::number(parsed.questions.size())
               + QStringLiteral(" вопросов."),
           QString(), this);
}

void TfmQuest::reopenAfterImport(const QVariantList &pair, const QVariant &lastSys)
{
    recount(pair);
    // Questions are opened before the answers, which depend on them; a dataset that recount() has
    // left open is not opened twice.
    for (Dataset *ds : {dstQuest, dstAnswer, dstAnsStatement, dstAnsAssociative})
        if (!ds->isActive())
            ds->open();
    // The cursor goes to the last question the import reports. Imported questions carry the
    // current level, which completes the key; without a code the cursor stays where it is.
    if (!lastSys.isNull())
        dstQuest->locate(QStringLiteral("SYSQUESTCODE;SYSQUESTLEVEL"), QVariantList{lastSys, moduleState.CurLevel});
    questAfterScroll();
}

// ---------------------------------------------------------------- life cycle

void TfmQuest::LoadSettings(const app::SettingsNode &keeper)
{
    // Answers always come in their number order.
    for (DataGrid *grid : {ehAnswerList, ehAnsSequence, ehAnsStatement, ehAnsAssociative})
        grid->clearSortMarkers();
    int v = 0;
    // The width is only noted here and applied in firstShow(), when the splitter has its real
    // size. A missing, zero or negative value becomes -1, which leaves the default split.
    m_pendingText = keeper.intValue(QStringLiteral("SplitterPosition4"), &v) && v > 0 ? v : -1;
    // Unlike the width above, a stored 0 is passed on here; only a missing value becomes -1.
    m_match->setKeptSplit(keeper.intValue(QStringLiteral("SplitterPosition5"), &v) ? v : -1);
}

void TfmQuest::SaveSettings(app::SettingsNode &keeper)
{
    keeper.setValue(QStringLiteral("SplitterPosition4"), pnlText->width());
    // The matching panel's split as last seen, or as read when no matching question was shown.
    const int associative = m_match->splitToKeep();
    // A negative result means that there is no split worth keeping, and the entry in the settings
    // is then left as it is.
    if (associative >= 0)
        keeper.setValue(QStringLiteral("SplitterPosition5"), associative);
}

void TfmQuest::firstShow()
{
    // The second pane of these two splitters is the one the user sizes.
    auto second = [](QSplitter *splitter, int size) {
        if (size <= 0)
            return;
        // The handle takes width as well: 1000 wide with a handle of 5 and a kept size of 400
        // gives 595 and 400. In a window too narrow for that, the first pane still gets 1.
        const int total = splitter->width() - splitter->handleWidth();
        splitter->setSizes({qMax(1, total - size), size});
    };
    second(Splitter4, m_pendingText);

    locateOpenerPair();
    // The choice is shared with the opener, so its requests are cleared once met; otherwise a
    // later editor would jump to this pair again without being asked.
    m_choice.LocateCurTema = false;
    m_choice.LocateCurDoc = false;
}

void TfmQuest::locateOpenerPair()
{
    // The theme goes first, because the document is looked for among those of the current theme.
    // Either step may be requested without the other.
    if (m_choice.LocateCurTema)
        dstTema->locate(QStringLiteral("TEMACODE;TEMALEVEL"),
                        QVariantList{m_choice.CurTemaCode, m_choice.CurTemaLevel});
    if (m_choice.LocateCurDoc)
        dstTemaDoc->locate(QStringLiteral("DOCCODE;DOCLEVEL"), QVariantList{m_choice.CurDocCode, m_choice.CurDocLevel});
}

void TfmQuest::closeEvent(QCloseEvent *e)
{
    TBaseForm::closeEvent(e);
    // The windows opened beside the editor go with it.
    delete fmSelectLibFile.data();
    // Deleting through an empty QPointer does nothing, so windows that were never opened or are
    // already gone need no test.
    delete fmViewLib.data();
    delete fmViewPict.data();
    // With the pointer cleared, the next call of openQuestEditor() builds a new form even if this
    // one has not been destroyed yet.
    if (fmQuest == this)
        fmQuest = nullptr;
}

bool openQuestEditor(Tdm &dataModule, ContentChoice &choice, QWidget *owner)
{
    // An editor that still exists is shown again as it stands; the data module, choice and owner
    // passed in count only when a new one is made.
    if (!fmQuest)
        fmQuest = new TfmQuest(dataModule, choice, owner);
    fmQuest->showModal();
    return true;
}
