// The question editor's notepad with the question text import, and its search bar.
#include "content/quest/Quest.h"

#include "app/FileRead.h"
#include "app/FileReplace.h"
#include "app/MessageBox.h"
#include "common/frame/FormKit.h"
#include "common/frame/SharedState.h"
#include "content/dmMain.h"
#include "content/import/QuestText.h"
#include "content/quest/QuestSearch.h"
#include "data/NamedDataset.h"
#include "fb/Transaction.h"
#include "widgets/StyleIcons.h"

#include <QFile>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHash>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QTextCursor>
#include <QVBoxLayout>

namespace {

// The largest number of every section, chapter and paragraph of the place, read once: the import
// runs in one transaction, and a query per group was a fifth of its time.
const QString SqlAutoQuestCodeList = QStringLiteral(
    "select RazdCode, GlavaCode, ParaCode, max(QuestCode) as mQCode from Quest"
    " where TemaCode = :TemaCode and DocCode = :DocCode group by RazdCode, GlavaCode, ParaCode");
// Reads one question by its full key. The import opens it to give dstAutoQuest its fields; the
// rows it then stores come from append, not from this select.
const QString SqlAutoQuest = QStringLiteral(
    "select SysQuestCode, SysQuestLevel, TemaCode, TemaLevel, DocCode, DocLevel, RazdCode, GlavaCode, ParaCode,"
    " QuestCode, QuestType, QuestText, HelpFile from Quest"
    " where SysQuestCode = :SysQuestCode and SysQuestLevel = :SysQuestLevel");
// A column added here also needs a field in SqlAutoQuest and a value set in writeImport.
const QString SqlAutoQuestInsert = QStringLiteral(
    "insert into Quest (SysQuestCode, SysQuestLevel, TemaCode, TemaLevel, DocCode, DocLevel, RazdCode, GlavaCode,"
    " ParaCode, QuestCode, QuestType, QuestText, HelpFile)"
    " values (:SysQuestCode, :SysQuestLevel, :TemaCode, :TemaLevel, :DocCode, :DocLevel, :RazdCode, :GlavaCode,"
    " :ParaCode, :QuestCode, :QuestType, :QuestText, :HelpFile)");
// The first two columns repeat the key of the owning question, so its row has to be stored before
// its answers.
const QString SqlAutoAnswerInsert = QStringLiteral(
    "insert into Answer (SysQuestCode, SysQuestLevel, AnsCode, AnsText, Correct, AnsType, AnsNumber, Prec)"
    " values (:SysQuestCode, :SysQuestLevel, :AnsCode, :AnsText, :Correct, :AnsType, :AnsNumber, :Prec)");

// A section, chapter and paragraph of the place.
struct QuestGroup {
    // The three codes together are the key of the counter map in writeImport: question numbers run
    // separately within each combination.
    int razd;
    int glava;
    int para;
    // QHash needs this next to qHash, and both have to cover the same three fields; otherwise
    // equal groups could get separate counters and numbers would repeat.
    bool operator==(const QuestGroup &o) const { return razd == o.razd && glava == o.glava && para == o.para; }
};

// Stands in the same namespace as QuestGroup so that QHash finds it by argument-dependent lookup.
size_t qHash(const QuestGroup &g, size_t seed = 0)
{
    return qHashMulti(seed, g.razd, g.glava, g.para);
}

// Heads a failed parse and a failed write alike; bAutoInputClick reports both with a line to
// select.
const QString ParseCaption = QStringLiteral("Ошибка разбора документа");

void error(const QString &text, const QString &caption, QWidget *parent)
{
    app::messageBox(text, caption, QMessageBox::Critical, QMessageBox::Ok, parent);
}

// Makes an icon-only button: its caption is empty, so the tooltip carries the words. The parent
// owns it.
QPushButton *textButton(const char *name, const QString &hint, QIcon icon, QWidget *parent)
{
    auto *b = new QPushButton(icon, QString(), parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setToolTip(hint);
    return b;
}

} // namespace

// Puts the import's datasets on IBTransaction5, so that one commit or rollback in writeImport
// covers them together. dstAutoAnswer is not made here: it has to exist already and receives just
// its insert statement.
void TfmQuest::defineImport()
{
    fb::Transaction *tr = dm->IBTransaction5;
    dstAutoQuestCodeList = namedDataset("dstAutoQuestCodeList", tr, this);
    dstAutoQuestCodeList->setSelectSql(SqlAutoQuestCodeList);
    dstAutoQuestCodeList->setReadOnly(true);
    dstAutoQuest = namedDataset("dstAutoQuest", tr, this);
    dstAutoQuest->setSelectSql(SqlAutoQuest);
    dstAutoQuest->setInsertSql(SqlAutoQuestInsert);
    dstAutoQuest->setKeyFields({QStringLiteral("SYSQUESTCODE"), QStringLiteral("SYSQUESTLEVEL")});
    // The question code comes from this generator, so writeImport does not set SYSQUESTCODE itself
    // and reads it back after the post.
    dstAutoQuest->setGenerator(QStringLiteral("SYSQUESTCODE"), QStringLiteral("GN_SYSQUESTCODE"));
    dstAutoAnswer->setInsertSql(SqlAutoAnswerInsert);
}

// Fills pnlText, which has to exist before the call: the text takes the spare height and the
// buttons stand in a row below it.
void TfmQuest::buildNotepad()
{
    mText = new QPlainTextEdit(pnlText);
    mText->setObjectName(QStringLiteral("mText"));
    mText->setLineWrapMode(QPlainTextEdit::NoWrap);
    mText->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    mText->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    bLoad = textButton("bLoad", QStringLiteral("Загрузить текст из файла"),
                       standardIcon(style(), QStyle::SP_DialogOpenButton), pnlText);
    bSave = textButton("bSave", QStringLiteral("Сохранить текст в файл"),
                       standardIcon(style(), QStyle::SP_DialogSaveButton), pnlText);
    bAutoInput = textButton("bAutoInput", QStringLiteral("Внести тестовые задания в базу данных"),
                            standardIcon(style(), QStyle::SP_ArrowUp), pnlText);
    bClearText = textButton("bClearText", QStringLiteral("Стереть текст в блокноте"),
                            standardIcon(style(), QStyle::SP_DialogDiscardButton), pnlText);
    auto *buttons = new QHBoxLayout;
    for (QPushButton *b : {bLoad, bSave, bAutoInput, bClearText})
        buttons->addWidget(b);
    buttons->addStretch(1);
    auto *layout = new QVBoxLayout(pnlText);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(mText, 1);
    layout->addLayout(buttons);

    connect(mText, &QPlainTextEdit::textChanged, this, &TfmQuest::updateTextButtons);
    connect(bLoad, &QPushButton::clicked, this, &TfmQuest::bLoadClick);
    connect(bSave, &QPushButton::clicked, this, &TfmQuest::bSaveClick);
    connect(bAutoInput, &QPushButton::clicked, this, &TfmQuest::bAutoInputClick);
    connect(bClearText, &QPushButton::clicked, this, &TfmQuest::bClearTextClick);
    // The empty text has sent no change signal yet, so the buttons get their first state here,
    // after all of them have been made.
    updateTextButtons();
}

// The form's members are pointed at the search bar's own controls and dataset, so both names lead
// to the same objects.
void TfmQuest::buildSearch(QWidget *parent)
{
    pnlFind = new QuestSearch(dm->IBTransaction1, parent);
    bPrev = pnlFind->bPrev;
    bFind = pnlFind->bFind;
    bNext = pnlFind->bNext;
    bClear = pnlFind->bClear;
    lbFoundCnt = pnlFind->lbFoundCnt;
    dstFind = pnlFind->dstFind;
    // The search bar reaches the editor's lists through these callbacks. They capture the form,
    // which therefore has to live as long as pnlFind can call them.
    pnlFind->setLocate([this](Dataset &found) { return locateFound(found); });
    pnlFind->setAfterLocate([this] { SetAnsType(); });
}

// Walks from theme to document to question by the keys in the found row. The last step alone
// decides the answer: true means the question list stands on the question found.
bool TfmQuest::locateFound(Dataset &found)
{
    // Builds a key in the order code, level, which has to match the field order in the locate
    // strings.
    auto key = [&found](const char *code, const char *level) {
        return QVariantList{found.value(QString::fromLatin1(code)), found.value(QString::fromLatin1(level))};
    };
    // A locate that finds nothing leaves its grid where it is; the next works on what is shown.
    dstTema->locate(QStringLiteral("TEMACODE;TEMALEVEL"), key("TEMACODE", "TEMALEVEL"));
    // The document list holds the rows of the current theme, so the theme has to be located first.
    dstTemaDoc->locate(QStringLiteral("DOCCODE;DOCLEVEL"), key("DOCCODE", "DOCLEVEL"));
    // A closed question list is not searched and counts as not found.
    return dstQuest->isActive()
           && dstQuest->locate(QStringLiteral("SYSQUESTCODE;SYSQUESTLEVEL"), key("SYSQUESTCODE", "SYSQUESTLEVEL"));
}

// Runs on each change of the text. bLoad is left out, because loading makes sense with an empty
// notepad too.
void TfmQuest::updateTextButtons()
{
    // Asks the document instead of copying the whole text at each keystroke. A single space
    // already counts as text.
    const bool has = !mText->document()->isEmpty();
    for (QPushButton *b : {bSave, bAutoInput, bClearText})
        b->setEnabled(has);
}

void TfmQuest::bClearTextClick()
{
    // This clears the undo history as well, so the text cannot be brought back with undo.
    mText->clear();
}

// The notepad changes in the last step, so a cancelled dialog, a refused file or a wrong encoding
// leaves the present text as it was.
void TfmQuest::bLoadClick()
{
    const QString chosen = openFile({QStringLiteral("Текстовые файлы (*.txt)"), QStringLiteral("CSV-файлы (*.csv)"),
                                     QStringLiteral("Все файлы (*)")},
                                    QStringLiteral("Выбор файла"), QString(), QString(), false);
    if (chosen.isEmpty())
        return;
    QByteArray bytes;
    QString reason;
    const app::FileRead read =
        app::readRegularFile(chosen, app::FileReadRules{app::ImportFileBound, true, {}}, &bytes, &reason);
    if (read != app::FileRead::Read) {
        // A missing file gets its wording here; for other refusals the reason passed back by
        // readRegularFile is shown.
        if (read == app::FileRead::Missing)
            reason = QStringLiteral("такого файла нет");
        error(app::refusedFileText(QDir::toNativeSeparators(chosen), reason), QStringLiteral("Ошибка"), this);
        return;
    }
    QString text;
    // Another encoding would reach the base as replacement characters.
    if (!questtext::decodeFile(bytes, &text)) {
        error(QStringLiteral("Файл должен быть в кодировке UTF-8"), QStringLiteral("Ошибка"), this);
        return;
    }
    mText->setPlainText(text);
}

// Writes UTF-8, the encoding bLoadClick asks for, so a saved text can be read back without
// conversion.
void TfmQuest::bSaveClick()
{
    QFileDialog dialog(this);
    dialog.setObjectName(QStringLiteral("SaveDialog"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilters({QStringLiteral("Текстовые файлы (*.txt)"), QStringLiteral("Все файлы (*)")});
    if (dialog.exec() != QDialog::Accepted)
        return;
    const QString name = dialog.selectedFiles().value(0);
    if (name.isEmpty())
        return;
    QByteArray bytes;
    // The last line gets a line feed too: the two lines ab and c become five bytes.
    for (const QString &line : questtext::splitLines(mText->toPlainText()))
        bytes += line.toUtf8() + '\n';
    QString why;
    if (!app::replaceFile(name, bytes, app::LinkMode::FollowLink, &why))
        error(QStringLiteral("Не удалось записать файл ") + QDir::toNativeSeparators(name) + QStringLiteral(": ") + why,
              QStringLiteral("Ошибка"), this);
}

// Lines count from 1. A 0, used for a failure tied to no line, falls outside the range and leaves
// cursor and focus alone.
void TfmQuest::selectLine(int line)
{
    const QStringList lines = questtext::splitLines(mText->toPlainText());
    if (line < 1 || line > lines.size())
        return;
    const int start = questtext::lineStart(lines, line - 1);
    QTextCursor c = mText->textCursor();
    // The first call moves cursor and anchor together, the second leaves the anchor behind, which
    // makes the selection. textCursor returned a copy, so it has to be set back.
    c.setPosition(start);
    c.setPosition(start + int(lines.at(line - 1).size()), QTextCursor::KeepAnchor);
    mText->setTextCursor(c);
    mText->setFocus();
}

// Gives the program a decimal comma unless its default locale has one already. The change applies
// to the whole program and is not undone after the import.
void TfmQuest::useDecimalComma()
{
    if (QLocale().decimalPoint() == QLatin1String(","))
        return;
    QLocale comma(QLocale::Russian, QLocale::Russia);
    // With these options a thousand is written 1000, without a separator, and typed group
    // separators are rejected.
    comma.setNumberOptions(QLocale::OmitGroupSeparator | QLocale::RejectGroupSeparator);
    QLocale::setDefault(comma);
    // The new default reaches locale objects made from now on, so numbers already on screen have
    // to be shown again.
    showNumberFields();
}

// Nothing is written until the whole text has parsed. From writeImport on, the lists are opened
// again on success and failure alike, because the import ends their transaction either way.
void TfmQuest::bAutoInputClick()
{
    if (!ask(QStringLiteral("Внести тестовые задания из файла в БД?\nВы уверенны?"), QMessageBox::Question, this))
        return;
    const QStringList lines = questtext::splitLines(mText->toPlainText());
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
    // The document row supplies the place of the questions. An open list without a current row is
    // refused like a closed one.
    if (!dstTemaDoc->isActive() || dstTemaDoc->currentRow() < 0) {
        inform(QStringLiteral("Выберите документ"), AttentionCaption, this);
        return;
    }
    const questtext::Result parsed = questtext::parse(lines);
    // Stands before the error check, so a question of type 4 in the result switches the comma even
    // when the text is then refused. One such question is enough, hence the break.
    for (const questtext::Question &q : parsed.questions) {
        if (q.questType == 4) {
            useDecimalComma();
            break;
        }
    }
    if (!parsed.ok()) {
        error(parsed.error.message(), ParseCaption, this);
        selectLine(parsed.error.line);
        return;
    }
    const QVariantList pair = temaDocKey();
    QVariant lastSys;
    QString message;
    int errorLine = 0;
    const bool ok = writeImport(parsed.questions, &lastSys, &message, &errorLine);
    // Comes before the messages, so the lists are filled again while a box is open. After a
    // failure lastSys may hold the key of a question that was rolled back, so a null goes in its
    // place.
    reopenAfterImport(pair, ok ? lastSys : QVariant());
    if (!ok) {
        error(message, ParseCaption, this);
        selectLine(errorLine);
        return;
    }
    inform(QStringLiteral("В БД успешно внесено ") + QString::number(parsed.questions.size())
             + QStringLiteral(" вопросов."),
         QString(), this);
}

// Stores all the questions or none. On a caught failure it fills message and errorLine and returns
// false; lastSys counts only with true, as it is written before the commit. The caller has to make
// sure first that no editor list holds an open edit.
bool TfmQuest::writeImport(const QVector<questtext::Question> &questions, QVariant *lastSys, QString *message,
                           int *errorLine)
{
    fb::Transaction *tr = dm->IBTransaction5;
    const QVariantList pair = temaDocKey();
    // Declared outside the try block so that the handler can still tell which source line was
    // being stored.
    int line = 0;
    try {
        // The editor's lists on this transaction close with it and are read again afterwards.
        if (tr->isActive())
            tr->rollback();
        tr->start();
        dstAutoQuest->close();
        dstAutoQuest->open();
        dstAutoAnswer->close();
        // The nulls replace the key of the question shown last, whose answers are not wanted here.
        dstAutoAnswer->setParam(QStringLiteral("SysQuestCode"), QVariant());
        dstAutoAnswer->setParam(QStringLiteral("SysQuestLevel"), QVariant());
        dstAutoAnswer->open();
        // Fields by index: a name lookup for every value of 50,000 rows is the import's largest cost.
        auto indexes = [](Dataset *ds, const QStringList &names) {
            QVector<int> out;
            for (const QString &n : names)
                out << ds->fieldIndex(n);
            return out;
        };
        const QVector<int> qf = indexes(
            dstAutoQuest, {QStringLiteral("SYSQUESTLEVEL"), QStringLiteral("TEMACODE"), QStringLiteral("TEMALEVEL"),
                           QStringLiteral("DOCCODE"), QStringLiteral("DOCLEVEL"), QStringLiteral("RAZDCODE"),
                           QStringLiteral("GLAVACODE"), QStringLiteral("PARACODE"), QStringLiteral("QUESTCODE"),
                           QStringLiteral("QUESTTYPE"), QStringLiteral("QUESTTEXT"), QStringLiteral("HELPFILE")});
        const QVector<int> af =
            indexes(dstAutoAnswer, {QStringLiteral("SYSQUESTCODE"), QStringLiteral("SYSQUESTLEVEL"),
                                    QStringLiteral("ANSCODE"), QStringLiteral("ANSTEXT"), QStringLiteral("CORRECT"),
                                    QStringLiteral("ANSTYPE"), QStringLiteral("ANSNUMBER"), QStringLiteral("PREC")});
        const int sysField = dstAutoQuest->fieldIndex(QStringLiteral("SYSQUESTCODE"));
        // Next number of each section, chapter and paragraph, counting this import's questions.
        QHash<QuestGroup, int> next;
        dstAutoQuestCodeList->close();
        // Positions 0 and 2 are the codes. The levels at 1 and 3 are left out, so numbering goes
        // on from the largest number across levels.
        dstAutoQuestCodeList->setParam(QStringLiteral("TemaCode"), pair.at(0));
        dstAutoQuestCodeList->setParam(QStringLiteral("DocCode"), pair.at(2));
        dstAutoQuestCodeList->open();
        dstAutoQuestCodeList->fetchAll();
        {
            const int fr = dstAutoQuestCodeList->fieldIndex(QStringLiteral("RAZDCODE"));
            const int fg = dstAutoQuestCodeList->fieldIndex(QStringLiteral("GLAVACODE"));
            const int fp = dstAutoQuestCodeList->fieldIndex(QStringLiteral("PARACODE"));
            const int fm = dstAutoQuestCodeList->fieldIndex(QStringLiteral("MQCODE"));
            for (int r = 0; r < dstAutoQuestCodeList->rowCount(); ++r)
                next.insert({dstAutoQuestCodeList->value(r, fr).toInt(), dstAutoQuestCodeList->value(r, fg).toInt(),
                             dstAutoQuestCodeList->value(r, fp).toInt()},
                            dstAutoQuestCodeList->value(r, fm).toInt() + 1);
        }
        dstAutoQuestCodeList->close();
        for (const questtext::Question &q : questions) {
            line = q.line;
            // A group not in the map starts at 1. If the largest stored number is 7, the map holds
            // 8, and two questions of that group get 8 and 9.
            auto it = next.find({q.razdCode, q.glavaCode, q.paraCode});
            if (it == next.end())
                it = next.insert({q.razdCode, q.glavaCode, q.paraCode}, 1);
            const int questCode = (*it)++;

            dstAutoQuest->append();
            dstAutoQuest->setValue(qf[0], moduleState.CurLevel);
            dstAutoQuest->setValue(qf[1], pair.at(0));
            dstAutoQuest->setValue(qf[2], pair.at(1));
            dstAutoQuest->setValue(qf[3], pair.at(2));
            dstAutoQuest->setValue(qf[4], pair.at(3));
            dstAutoQuest->setValue(qf[5], q.razdCode);
            dstAutoQuest->setValue(qf[6], q.glavaCode);
            dstAutoQuest->setValue(qf[7], q.paraCode);
            dstAutoQuest->setValue(qf[8], questCode);
            dstAutoQuest->setValue(qf[9], q.questType);
            dstAutoQuest->setValue(qf[10], q.questText);
            // A question without a help file stores null, not an empty text.
            dstAutoQuest->setValue(qf[11], q.helpFile.isEmpty() ? QVariant() : QVariant(q.helpFile));
            dstAutoQuest->post();
            // The answers below need this key to belong to their question, so the question is
            // posted first.
            const QVariant sys = dstAutoQuest->value(sysField);
            *lastSys = sys;

            for (const questtext::Answer &a : q.answers) {
                // If an answer fails, its own line is selected, not that of its question.
                line = a.line;
                dstAutoAnswer->append();
                dstAutoAnswer->setValue(af[0], sys);
                dstAutoAnswer->setValue(af[1], moduleState.CurLevel);
                dstAutoAnswer->setValue(af[2], a.ansCode);
                dstAutoAnswer->setValue(af[3], a.ansText);
                dstAutoAnswer->setValue(af[4], a.correct);
                dstAutoAnswer->setValue(af[5], a.ansType);
                dstAutoAnswer->setValue(af[6], a.ansNumber);
                dstAutoAnswer->setValue(af[7], a.prec);
                dstAutoAnswer->post();
            }
        }
        // A failing commit concerns the whole import; 0 keeps selectLine from marking the last
        // answer.
        line = 0;
        // Reported as done only once it is committed.
        tr->commit();
        return true;
    } catch (const std::exception &e) {
        *message = QStringLiteral("Неизвестная ошибка") + QStringLiteral("\n") + Dataset::errorMessage(e);
        *errorLine = line;
    }
    // Reached after a caught failure, as success has returned above. The rollback has its own try,
    // so a second error cannot skip the cleanup below.
    try {
        if (tr->isActive())
            tr->rollback();
    } catch (const std::exception &) {
        // The engine drops the transaction in any case; the first error is the one to show.
    }
    // A failure between append and post leaves an unfinished row, which is dropped before its
    // dataset is closed.
    for (Dataset *ds : {dstAutoQuest, dstAutoAnswer})
        if (ds->isEditing())
            ds->cancel();
    dstAutoQuest->close();
    dstAutoAnswer->close();
    return false;
}

// Brings the editor back after writeImport. A null lastSys means that there is no imported
// question to select.
void TfmQuest::reopenAfterImport(const QVariantList &pair, const QVariant &lastSys)
{
    recount(pair);
    for (Dataset *ds : {dstQuest, dstAnswer, dstAnsStatement, dstAnsAssociative})
        if (!ds->isActive())
            ds->open();
    // CurLevel is the level writeImport gave the rows, so together with the code it makes the full
    // key.
    if (!lastSys.isNull())
        dstQuest->locate(QStringLiteral("SYSQUESTCODE;SYSQUESTLEVEL"), QVariantList{lastSys, moduleState.CurLevel});
    // Called directly, because it has to run even when no locate has moved the row.
    questAfterScroll();
}
