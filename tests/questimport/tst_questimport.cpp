// The question editor's notepad, its import into a real base and its question search: what is
// stored, what is refused and rolled back, where the lists stand afterwards, and the search bar's
// states as the editor drives it.
#include "BtzFixture.h"
#include "ContentChoiceBuilder.h"

#include "content/Find.h"
#include "content/quest/Quest.h"
#include "widgets/NumberEdit.h"

#include <QAbstractItemView>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <sys/stat.h>

using namespace btztest;
using testsupport::DialogDriver;

namespace {

// Level 2 base. Theme 1/2 with documents 1/2 (questions 1 to 4 of 1.1.1) and 2/2 (none); theme
// 2/1 with document 3/1 (question 12 of level 1) and document 1/2 (question 16); theme 3/2
// without documents.
const QString Seed = QStringLiteral(R"(
insert into Tema (TemaCode, TemaLevel, TemaName) values (1, 2, 'Тема');
insert into Tema (TemaCode, TemaLevel, TemaName) values (2, 1, 'Другая');
insert into Tema (TemaCode, TemaLevel, TemaName) values (3, 2, 'Пустая');
insert into Doc (DocCode, DocLevel, DocName) values (1, 2, 'Документ');
insert into Doc (DocCode, DocLevel, DocName) values (2, 2, 'Пустой');
insert into Doc (DocCode, DocLevel, DocName) values (3, 1, 'Старый');
insert into TemaDoc (TemaCode, TemaLevel, DocCode, DocLevel) values (1, 2, 1, 2);
insert into TemaDoc (TemaCode, TemaLevel, DocCode, DocLevel) values (1, 2, 2, 2);
insert into TemaDoc (TemaCode, TemaLevel, DocCode, DocLevel) values (2, 1, 3, 1);
insert into TemaDoc (TemaCode, TemaLevel, DocCode, DocLevel) values (2, 1, 1, 2);
insert into Quest (SysQuestCode, SysQuestLevel, TemaCode, TemaLevel, DocCode, DocLevel, RazdCode, GlavaCode, ParaCode, QuestCode, QuestType, QuestText)
  values (12, 2, 1, 2, 1, 2, 1, 1, 1, 1, 1, 'Первый вопрос');
insert into Quest (SysQuestCode, SysQuestLevel, TemaCode, TemaLevel, DocCode, DocLevel, RazdCode, GlavaCode, ParaCode, QuestCode, QuestType, QuestText)
  values (13, 2, 1, 2, 1, 2, 1, 1, 1, 2, 1, 'пример 12a и -');
insert into Quest (SysQuestCode, SysQuestLevel, TemaCode, TemaLevel, DocCode, DocLevel, RazdCode, GlavaCode, ParaCode, QuestCode, QuestType, QuestText)
  values (14, 2, 1, 2, 1, 2, 1, 1, 1, 3, 2, 'Пример три');
insert into Quest (SysQuestCode, SysQuestLevel, TemaCode, TemaLevel, DocCode, DocLevel, RazdCode, GlavaCode, ParaCode, QuestCode, QuestType, QuestText)
  values (15, 2, 1, 2, 1, 2, 1, 1, 1, 4, 1, 'текст '';drop table Quest;--');
insert into Quest (SysQuestCode, SysQuestLevel, TemaCode, TemaLevel, DocCode, DocLevel, RazdCode, GlavaCode, ParaCode, QuestCode, QuestType, QuestText)
  values (12, 1, 2, 1, 3, 1, 1, 1, 1, 1, 3, 'Старый ПРИМЕР');
insert into Quest (SysQuestCode, SysQuestLevel, TemaCode, TemaLevel, DocCode, DocLevel, RazdCode, GlavaCode, ParaCode, QuestCode, QuestType, QuestText)
  values (16, 2, 2, 1, 1, 2, 1, 1, 1, 1, 1, 'Вопрос в другой теме');
alter sequence GN_SYSQUESTCODE restart with 100;
commit;
)");

// Written in the "caption|icon|text" form that boxes() produces, so it can be compared directly
// with the first box of an import.
const QString Ask = QStringLiteral("Внимание!|Question|Внести тестовые задания из файла в БД?\nВы уверенны?");
// The filter takes in imported questions alone: seeded codes stay below 100 and the sequence is
// restarted at 100. '~' stands for null, which keeps a null apart from an empty string. The
// picture body is reduced to 'body' or '~', and the cast to varchar keeps the shorter literal from
// being padded with blanks.
const QString QuestRows = QStringLiteral(
    "select SysQuestCode, SysQuestLevel, TemaCode, TemaLevel, DocCode, DocLevel, RazdCode, GlavaCode, ParaCode,"
    " QuestCode, QuestType, QuestText, coalesce(HelpFile, '~'), coalesce(PictFile, '~'),"
    " coalesce(PictComment, '~'), iif(PictBody is null, cast('~' as varchar(4)), 'body')"
    " from Quest where SysQuestCode > 100 order by SysQuestCode");
// Numbers are cast to varchar so that coalesce can put '~' in place of a null. The text of a
// floating-point number may carry extra digits, so importStores() compares those two rows by their
// beginning.
const QString AnswerRows = QStringLiteral(
    "select SysQuestCode, SysQuestLevel, AnsCode, coalesce(AnsText, '~'), coalesce(cast(Correct as varchar(11)), '~'),"
    " coalesce(cast(AnsType as varchar(11)), '~'), coalesce(cast(AnsNumber as varchar(30)), '~'),"
    " coalesce(cast(Prec as varchar(30)), '~')"
    " from Answer where SysQuestCode > 100 order by SysQuestCode, AnsCode");

// Message boxes only, "caption|icon|text".
QStringList boxes(const DialogDriver &driver)
{
    // The exact class name is the filter, so the file and search dialogs that the same driver
    // answered stay out of the list.
    QStringList out;
    for (const auto &d : driver.seen())
        if (d.className == QLatin1String("QMessageBox"))
            out << d.caption + QLatin1Char('|') + iconName(d.icon) + QLatin1Char('|') + d.text;
    return out;
}

// Answers the next file dialog with file (empty: cancel).
void chooseFile(DialogDriver &driver, const QString &file)
{
    // The handler runs later, inside the modal dialog that a button click opens, so it has to be
    // queued before that click. It captures by value because the caller's string may be gone by
    // then.
    driver.handleNext([=](QWidget *w) {
        auto *dialog = qobject_cast<QFileDialog *>(w);
        auto *name = dialog ? dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")) : nullptr;
        // Anything other than a Qt file dialog with a name field is closed too. The modal loop
        // then ends, and the caller's comparison fails instead of the test hanging.
        if (!name || file.isEmpty()) {
            w->close();
            return;
        }
        // A selected row takes precedence over the typed name in QFileDialog, and a change of
        // selection can rewrite the name field. The selections are therefore cleared before the
        // name is set.
        for (QAbstractItemView *view : dialog->findChildren<QAbstractItemView *>())
            if (view->selectionModel())
                view->clearSelection();
        name->setText(file);
        // QFileDialog declares accept() protected, but as a slot it can still be called by name
        // through the meta-object.
        QMetaObject::invokeMethod(dialog, "accept");
    });
}

// Answers the next search dialog with text (empty: cancel).
void findText(DialogDriver &driver, const QString &text)
{
    // Queued before the click that opens the dialog, as in chooseFile(). A window of another class
    // is closed, which ends its modal loop.
    driver.handleNext([=](QWidget *w) {
        auto *find = qobject_cast<TfmFind *>(w);
        if (!find) {
            w->close();
            return;
        }
        // The text goes in before the button is pressed. Because empty text selects Cancel, this
        // helper cannot submit an empty search.
        find->edCode->setText(text);
        (text.isEmpty() ? find->bCancel : find->bFind)->click();
    });
}

} // namespace

// Each test function, and each data row of one, gets a freshly seeded base from init(), opens its
// own editor with open() and leaves closing it to cleanup(). The editor is reached through the
// global fmQuest, so one is open at a time.
class TestQuestImport : public QObject {
    Q_OBJECT

private:
    BtzFixture m_fx;
    ContentChoice m_choice; // the editor's: the pair it opens on, the picture folder
    // Lives for the whole run, not for one row, so file names must differ between rows or be
    // removed first.
    QTemporaryDir m_files;

    // The defaults open the pair 1/2 1/2, which holds questions 12 to 15 of level 2. Failure is
    // reported as a null pointer because QVERIFY returns without a value and cannot be used in a
    // function that returns one. Callers check the result before using it.
    TfmQuest *open(int tema = 1, int temaLevel = 2, int doc = 1, int docLevel = 2)
    {
        // Built on top of the present m_choice, so whatever an earlier call left there would carry
        // over; init() resets it for that reason.
        m_choice = testsupport::ContentChoiceBuilder(m_choice).tema(tema, temaLevel).doc(doc, docLevel).locatePair();
        fmQuest = new TfmQuest(*dm, m_choice, fmMain);
        fmQuest->show();
        if (!QTest::qWaitForWindowExposed(fmQuest))
            return nullptr;
        return fmQuest;
    }
    // Runs the import with the notepad holding text, answering its question yes.
    static QStringList import(TfmQuest *f, const QString &text)
    {
        // The text must come before the click: the import button is disabled while the notepad is
        // empty, and click() on a disabled button does nothing.
        f->mText->setPlainText(text);
        DialogDriver driver;
        // The answer is queued first because click() does not return until the modal question has
        // been closed.
        driver.pressNext(QMessageBox::Yes);
        f->bAutoInput->click();
        return boxes(driver);
    }
    // Code first, then level, as in "12/1". Both are needed: the seed has a question 12 at level 1
    // and another at level 2.
    static QString key(Dataset *ds, const char *code, const char *level)
    {
        return ds->value(QString::fromLatin1(code)).toString() + QLatin1Char('/')
               + ds->value(QString::fromLatin1(level)).toString();
    }
    // "theme pair question" where the editor's three lists stand.
    static QString position(TfmQuest *f)
    {
        // For example "1/2 1/2 104/2": theme 1 and document 1 of level 2, standing on question 104
        // of level 2.
        return key(f->dstTema, "TEMACODE", "TEMALEVEL") + QLatin1Char(' ') + key(f->dstTemaDoc, "DOCCODE", "DOCLEVEL")
               + QLatin1Char(' ') + key(f->dstQuest, "SYSQUESTCODE", "SYSQUESTLEVEL");
    }
    // "label prev next clear" of the search bar.
    static QString bar(TfmQuest *f)
    {
        // For example "1 из 3|off on on" on the first of three hits, and "|off off off" when there
        // are no results.
        auto on = [](QPushButton *b) { return b->isEnabled() ? QStringLiteral("on") : QStringLiteral("off"); };
        return f->lbFoundCnt->text() + QLatin1Char('|') + on(f->bPrev) + QLatin1Char(' ') + on(f->bNext)
               + QLatin1Char(' ') + on(f->bClear);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_fx.setUp());
        QVERIFY(m_files.isValid());
    }
    void init()
    {
        // Without this reset the theme and document chosen by the previous test would be the
        // starting point of the next open().
        m_choice = ContentChoice();
        // The 2 is the level of the base, the same as that of the imported questions. Starting
        // from the seed each time lets tests rely on fixed codes and counts.
        m_fx.start(2, Seed);
        QVERIFY(m_fx.connect());
    }
    void cleanup()
    {
        // Done here and not in the tests because cleanup() also runs after a failed check. The
        // order matters: the editor is closed and its deferred deletion carried out before the
        // base under its datasets is stopped.
        if (fmQuest)
            fmQuest->close();
        flushDeletes();
        m_fx.stop();
    }

    void notepad_data();
    void notepad();
    void loadRefused_data();
    void loadRefused();
    void importStores();
    void importNumbersByGroup();
    void importRefused_data();
    void importRefused();
    void search_data();
    void search();
    void searchSteps();
    void searchHitWithoutPair();
};

void TestQuestImport::notepad_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("notepad"); // what the notepad holds afterwards
    QTest::addColumn<QStringList>("messages");

    // CR LF, a lone CR and a lone LF each end one line, so these bytes give three lines. The byte
    // order mark must not show up in the first one.
    QTest::newRow("CR LF and mark") << QByteArray("\xEF\xBB\xBF"
                                                  "а;б\r\nв\rг\n")
                                    << QStringLiteral("а;б\nв\nг\n") << QStringList();
    // The bytes are not valid UTF-8: C2 would have to be followed by a byte from 80 to BF, and
    // here EE follows. The earlier text must survive the refusal.
    QTest::newRow("windows-1251 refused")
        << QByteArray("1;1;1;1;\xC2\xEE\xEF\xF0\xEE\xF1;;;\n") << QStringLiteral("было")
        << QStringList{QStringLiteral("Ошибка|Critical|Файл должен быть в кодировке UTF-8")};
}

void TestQuestImport::notepad()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, notepad);
    QFETCH(QStringList, messages);
    TfmQuest *f = open();
    QVERIFY(f);
    // Saving, importing and clearing depend on there being text, so they start disabled, while
    // loading is available from the start.
    for (QPushButton *b : {f->bSave, f->bAutoInput, f->bClearText})
        QVERIFY(!b->isEnabled());
    QVERIFY(f->bLoad->isEnabled());
    QCOMPARE(f->mText->lineWrapMode(), QPlainTextEdit::NoWrap);
    // Known text put in beforehand shows whether a refused load leaves the notepad alone or
    // empties it.
    f->mText->setPlainText(QStringLiteral("было"));
    QVERIFY(f->bSave->isEnabled() && f->bAutoInput->isEnabled() && f->bClearText->isEnabled());

    const QString path = m_files.filePath(QStringLiteral("вопросы.txt"));
    {
        // The inner scope closes the file, which flushes its bytes to disk before the editor reads
        // it.
        QFile out(path);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(file);
    }
    DialogDriver driver;
    chooseFile(driver, path);
    f->bLoad->click();
    QCOMPARE(boxes(driver), messages);
    QCOMPARE(f->mText->toPlainText(), notepad);

    // Saved line by line, each with a line feed, under the name as typed.
    const QString saved = m_files.filePath(QStringLiteral("копия ") + QString::fromLatin1(QTest::currentDataTag()));
    // The data tag makes the name different for each row. The folder is shared by the rows, and
    // saving over an existing file could bring up an extra question.
    chooseFile(driver, saved);
    f->bSave->click();
    QFile in(saved);
    QVERIFY(in.open(QIODevice::ReadOnly));
    QString expected = notepad;
    // The last line gets a line feed if it has none, but no blank line is added: "было" is saved
    // as "было\n", while "а;б\nв\nг\n" stays as it is.
    if (!expected.endsWith(QLatin1Char('\n')))
        expected += QLatin1Char('\n');
    QCOMPARE(QString::fromUtf8(in.readAll()), expected);

    // Clearing has to disable the same three buttons again, which shows that they follow the text
    // in both directions.
    f->bClearText->click();
    QVERIFY(f->mText->toPlainText().isEmpty());
    for (QPushButton *b : {f->bSave, f->bAutoInput, f->bClearText})
        QVERIFY(!b->isEnabled());
}

void TestQuestImport::loadRefused_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason");
    // A folder the open dialog enters instead of choosing it.
    QTest::newRow("FIFO") << "fifo"
                          << "это канал (FIFO), а не обычный файл";
    // The name looks like that of an ordinary text file. The message has to describe the link's
    // target, so the check must look through the link.
    QTest::newRow("link to /dev/zero") << "device"
                                       << "это устройство, а не обычный файл";
    QTest::newRow("too large") << "large"
                               << "он слишком велик (больше 64 МБ)";
}

// Only a regular text file within the bound is loaded: nothing waits on a pipe or fills memory.
void TestQuestImport::loadRefused()
{
    QFETCH(QString, kind);
    QFETCH(QString, reason);
    TfmQuest *f = open();
    QVERIFY(f);
    f->mText->setPlainText(QStringLiteral("было"));
    const QString path = m_files.filePath(kind + QStringLiteral(".txt"));
    // Both mkfifo() and QFile::link() fail if the name already exists.
    QFile::remove(path);
    if (kind == QLatin1String("fifo")) {
        // Opening a FIFO for reading blocks until a writer appears, and there is none here. A
        // loader that opened it before checking its kind would hang the test.
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    } else if (kind == QLatin1String("device")) {
        // /dev/zero has no end, so reading it to the end would go on without limit.
        QVERIFY(QFile::link(QStringLiteral("/dev/zero"), path));
    } else {
        QFile out(path);
        QVERIFY(out.open(QIODevice::WriteOnly));
        // One byte above the bound, 67108865 bytes. Resizing sets the length without the test
        // having to write that much data.
        QVERIFY(out.resize(64 * 1024 * 1024 + 1));
    }
    DialogDriver driver;
    chooseFile(driver, path);
    f->bLoad->click();
    QCOMPARE(boxes(driver), QStringList{QStringLiteral("Ошибка|Critical|Файл ") + path
                                        + QStringLiteral(" не прочитан: ") + reason + QLatin1Char('.')});
    QCOMPARE(f->mText->toPlainText(), QStringLiteral("было"));
    // For the link this removes the link itself, not the device it points to.
    QFile::remove(path);
}

void TestQuestImport::importStores()
{
    TfmQuest *f = open();
    QVERIFY(f);
    // The counters are taken before the import because the lists are read again during it, and the
    // later checks need the difference.
    const int temaCount = f->dstTema->value(QStringLiteral("QCNT")).toInt();
    const int docCount = f->dstTemaDoc->value(QStringLiteral("QCNT")).toInt();
    // After the heading, a line with section, chapter, paragraph and type starts a question, and a
    // line with those four empty adds an answer to it. The blank line is skipped, and quotes keep
    // the semicolon inside "Порядок; шаги". The sixth and seventh fields depend on the type: for
    // type 3 they go to Correct and AnsType, for type 4 to AnsNumber and Prec.
    const QStringList messages = import(f, QStringLiteral("Раздел;Глава;Параграф;Тип;Текст;Эталон;Отклонение;Ссылка\n"
                                                          "1;1;1;1;Выбор;;;docs/a.htm#p1\n"
                                                          ";;;;Да;1\n"
                                                          ";;;;Нет;2\n"
                                                          "\n"
                                                          "1;1;1;2;\"Порядок; шаги\";;;\n"
                                                          ";;;;Первое;1\n"
                                                          "2;1;1;3;Пары;;;\n"
                                                          ";;;;У;1;1\n"
                                                          ";;;;А;1;2\n"
                                                          "2;1;1;4;Сколько;3,5;0,25;\n"
                                                          ";;;;;-4;1\n"));
    QCOMPARE(messages, (QStringList{Ask, QStringLiteral("|Information|В БД успешно внесено 4 вопросов.")}));

    // Appended to their groups: 1.1.1 held 1 to 4.
    QCOMPARE(m_fx.rows(QuestRows), (QStringList{
                                       "101|2|1|2|1|2|1|1|1|5|1|Выбор|docs/a.htm#p1|~|~|~",
                                       "102|2|1|2|1|2|1|1|1|6|2|Порядок; шаги|~|~|~|~",
                                       "103|2|1|2|1|2|2|1|1|1|3|Пары|~|~|~|~",
                                       "104|2|1|2|1|2|2|1|1|2|4|Сколько|~|~|~|~",
                                   }));
    QStringList answers = m_fx.rows(AnswerRows);
    // 2 + 1 + 2 + 2. The numeric question has two because its own line already carries the first
    // number, 3,5 with 0,25, and the line below it adds -4 with 1.
    QCOMPARE(answers.size(), 7);
    QCOMPARE(answers.mid(0, 5), (QStringList{
                                    "101|2|1|Да|1|~|~|~",
                                    "101|2|2|Нет|2|~|~|~",
                                    "102|2|1|Первое|1|~|~|~",
                                    "103|2|1|У|1|1|~|~",
                                    "103|2|2|А|1|2|~|~",
                                }));
    // The decimal comma of the file has become a real number in the base. Only the beginning is
    // compared, since the cast to text may append further digits.
    QVERIFY2(answers.at(5).startsWith(QStringLiteral("104|2|1|~|~|~|3.5")), qPrintable(answers.at(5)));
    QVERIFY2(answers.at(6).startsWith(QStringLiteral("104|2|2|~|~|~|-4")), qPrintable(answers.at(6)));

    // The lists were read again: on the last imported question, the counters with them.
    QCOMPARE(position(f), QStringLiteral("1/2 1/2 104/2"));
    QCOMPARE(f->dstTema->value(QStringLiteral("QCNT")).toInt(), temaCount + 4);
    QCOMPARE(f->dstTemaDoc->value(QStringLiteral("QCNT")).toInt(), docCount + 4);
    // The four seeded questions of this pair plus the four imported. Question 16 belongs to the
    // same document but to theme 2/1, so it is not listed here.
    QCOMPARE(f->dstQuest->recordCount(), 8);
    // A numeric question was met: numbers show with a decimal comma from now on.
    QVERIFY(f->pnlNumber->isVisible());
    QCOMPARE(f->edAnsNumber->text(), QStringLiteral("3,5"));
    QCOMPARE(f->edPrec->text(), QStringLiteral("0,25"));
}

// Each section, chapter and paragraph goes on from its own largest number in the place (theme and
// document codes, any level), not from another group's or another place's.
void TestQuestImport::importNumbersByGroup()
{
    // The groups reuse the digits 1, 2 and 3 in different orders, so mixing up section, chapter
    // and paragraph would give wrong numbers. Question 22 sits under theme 1 of level 1 and must
    // count, as theme levels are disregarded. Question 23 has number 50 in group 1.2.3 but under
    // theme 2, and must not count.
    m_fx.run(QStringLiteral(
        "insert into Tema (TemaCode, TemaLevel, TemaName) values (1, 1, 'Тема ниже');\n"
        "insert into TemaDoc (TemaCode, TemaLevel, DocCode, DocLevel) values (1, 1, 1, 2);\n"
        "insert into Quest (SysQuestCode, SysQuestLevel, TemaCode, TemaLevel, DocCode, DocLevel, RazdCode, GlavaCode,"
        " ParaCode, QuestCode, QuestType, QuestText) values (20, 2, 1, 2, 1, 2, 1, 2, 3, 7, 1, 'a');\n"
        "insert into Quest (SysQuestCode, SysQuestLevel, TemaCode, TemaLevel, DocCode, DocLevel, RazdCode, GlavaCode,"
        " ParaCode, QuestCode, QuestType, QuestText) values (21, 2, 1, 2, 1, 2, 3, 2, 1, 2, 1, 'b');\n"
        "insert into Quest (SysQuestCode, SysQuestLevel, TemaCode, TemaLevel, DocCode, DocLevel, RazdCode, GlavaCode,"
        " ParaCode, QuestCode, QuestType, QuestText) values (22, 2, 1, 1, 1, 2, 2, 3, 1, 9, 1, 'c');\n"
        "insert into Quest (SysQuestCode, SysQuestLevel, TemaCode, TemaLevel, DocCode, DocLevel, RazdCode, GlavaCode,"
        " ParaCode, QuestCode, QuestType, QuestText) values (23, 2, 2, 1, 1, 2, 1, 2, 3, 50, 1, 'd');\n"
        "commit;\n"));
    TfmQuest *f = open();
    QVERIFY(f);
    // Group 1.2.3 comes twice with other groups between, so its second question has to go on from
    // the number just given to the first.
    const QStringList messages = import(f, QStringLiteral("Раздел;Глава;Параграф;Тип;Текст;Эталон;Отклонение;Ссылка\n"
                                                          "1;2;3;1;А;;;\n;;;;Да;1\n"
                                                          "3;2;1;1;Б;;;\n;;;;Да;1\n"
                                                          "2;3;1;1;В;;;\n;;;;Да;1\n"
                                                          "1;2;3;1;Г;;;\n;;;;Да;1\n"
                                                          "3;1;2;1;Д;;;\n;;;;Да;1\n"));
    QCOMPARE(messages, (QStringList{Ask, QStringLiteral("|Information|В БД успешно внесено 5 вопросов.")}));
    // Group 1.2.3 held 7, so А gets 8 and Г gets 9. 3.2.1 held 2 and gives 3; 2.3.1 held 9 at the
    // other theme level and gives 10. 3.1.2 was empty and starts at 1.
    QCOMPARE(m_fx.rows(QStringLiteral("select QuestText, RazdCode, GlavaCode, ParaCode, QuestCode from Quest"
                                      " where SysQuestCode > 100 order by SysQuestCode")),
             (QStringList{"А|1|2|3|8", "Б|3|2|1|3", "В|2|3|1|10", "Г|1|2|3|9", "Д|3|1|2|1"}));
}

void TestQuestImport::importRefused_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("tema");
    QTest::addColumn<bool>("editing"); // a new question is being entered
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("line"); // selected in the notepad; 0: none

    const QString good = QStringLiteral("1;1;1;1;Один;;;\n;;;;Да;1\n1;1;1;1;Два;;;\n;;;;Нет;0\n");
    QTest::newRow("error after good lines")
        << good + QStringLiteral(";;;;Да;x\n") << 1 << false
        << QStringLiteral("Ошибка разбора документа|Critical|Ошибка в ответе:\n\";;;;Да;x\"\n Строка 5") << 5;
    // This line parses, and the failure comes from the base on storing the character. The expected
    // message stops at a line feed, which tells importRefused() to look for the character in the
    // engine's text that follows.
    QTest::newRow("base refuses a character")
        << good + QStringLiteral("1;1;1;1;Знак \u4e2d;;;\n") << 1 << false
        << QStringLiteral("Ошибка разбора документа|Critical|Неизвестная ошибка\n") << 5;
    QTest::newRow("single line") << QStringLiteral("1;1;1;1;Один;;;") << 1 << false
                                 << QStringLiteral("Внимание|Information|Загрузите текстовый файл") << 0;
    QTest::newRow("while editing") << good << 1 << true
                                   << QStringLiteral(
                                          "Внимание|Information|Завершите или отмените редактирование задания.")
                                   << 0;
    // Theme 3/2 has no documents, so the document 1/2 that open() asks for cannot be found under
    // it.
    QTest::newRow("no document") << good << 3 << false << QStringLiteral("Внимание|Information|Выберите документ") << 0;
}

void TestQuestImport::importRefused()
{
    QFETCH(QString, text);
    QFETCH(int, tema);
    QFETCH(bool, editing);
    QFETCH(QString, message);
    QFETCH(int, line);
    TfmQuest *f = open(tema);
    QVERIFY(f);
    if (editing) {
        // Starts a new question through the navigator, leaving the dataset in edit state when the
        // import is pressed.
        nav(f->ehQuestList, "navInsert")->click();
        QVERIFY(f->dstQuest->isEditing());
    }
    const QStringList messages = import(f, text);
    // The question comes first and the refusal second in each of these cases, so even the refusals
    // that need no parsing are given after the answer yes.
    QCOMPARE(messages.size(), 2);
    QCOMPARE(messages.first(), Ask);
    QVERIFY2(messages.last().startsWith(message), qPrintable(messages.last()));
    if (message.endsWith(QLatin1Char('\n'))) // the engine's own words name the character
        QVERIFY2(messages.last().contains(QStringLiteral("\u4e2d")), qPrintable(messages.last()));
    // The six seeded questions and no answers: the two good questions before a bad line must not
    // remain in the base.
    QCOMPARE(m_fx.rows(QStringLiteral("select count(*) from Quest")), QStringList{"6"});
    QCOMPARE(m_fx.rows(QStringLiteral("select count(*) from Answer")), QStringList{"0"});
    QCOMPARE(f->mText->toPlainText(), text);
    if (line) {
        const QTextCursor c = f->mText->textCursor();
        // Line numbers in messages count from 1 and the split list from 0, hence the minus one.
        QCOMPARE(c.selectedText(), text.split(QLatin1Char('\n')).at(line - 1));
        QCOMPARE(c.selectionStart(), int(text.indexOf(c.selectedText())));
        // focusWidget() gives the child that would have the focus, so the check does not depend on
        // the editor being the active window.
        QCOMPARE(f->focusWidget(), static_cast<QWidget *>(f->mText));
        QVERIFY(!f->dstQuest->isEditing());
        QCOMPARE(f->dstQuest->recordCount(), 4);
    }
}

void TestQuestImport::search_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("hits"); // SysQuestCode/SysQuestLevel, in result order
    QTest::addColumn<QString>("message");

    QTest::newRow("code at every level") << "12" << QStringList{"12/1", "12/2"} << QString();
    // Surrounding spaces and a plus sign still leave a number, so this searches for code 16.
    // Question 16 is in another theme, so the search is not limited to the open pair.
    QTest::newRow("code with spaces and sign") << " +16 " << QStringList{"16/2"} << QString();
    // Input that is not wholly a number is searched as text, and so finds the "12a" inside
    // question 13 instead of code 12.
    QTest::newRow("12a is text") << "12a" << QStringList{"13/2"} << QString();
    QTest::newRow("lone minus is text") << "-" << QStringList{"13/2", "15/2"} << QString();
    // The three texts spell the word as "ПРИМЕР", "пример" and "Пример", so case must be ignored
    // for Cyrillic letters too.
    QTest::newRow("letter case") << "ПРИМЕР" << QStringList{"12/1", "13/2", "14/2"} << QString();
    // The seed doubles the quote for SQL, so the stored text contains this string with a single
    // quote. The quote and the semicolon have to reach the comparison as plain characters.
    QTest::newRow("quotes searched literally") << "';drop table Quest;--" << QStringList{"15/2"} << QString();
    QTest::newRow("no text") << "нет такого" << QStringList()
                             << QStringLiteral("Внимание|Information|Запись с текстом:\n\"нет такого\"\nне найдена");
    QTest::newRow("no code") << "999" << QStringList()
                             << QStringLiteral("Внимание|Information|Запись с кодом: 999 не найдена");
}

void TestQuestImport::search()
{
    QFETCH(QString, text);
    QFETCH(QStringList, hits);
    QFETCH(QString, message);
    TfmQuest *f = open();
    QVERIFY(f);
    // Remembered because a search without hits must leave the three lists where they stood.
    const QString before = position(f);
    DialogDriver driver;
    findText(driver, text);
    f->bFind->click();
    QCOMPARE(boxes(driver), message.isEmpty() ? QStringList() : QStringList{message});
    QVERIFY(!fmFind);
    if (hits.isEmpty()) {
        QCOMPARE(bar(f), QStringLiteral("|off off off"));
        QCOMPARE(position(f), before);
        return;
    }
    QStringList found;
    for (int r = 0, n = f->dstFind->recordCount(); r < n; ++r)
        found << f->dstFind->value(r, 0).toString() + QLatin1Char('/') + f->dstFind->value(r, 1).toString();
    if (text == QLatin1String("12"))
        found.sort(); // a code search has no order
    QCOMPARE(found, hits);
    // The question list has to stand on the result row that is current, not merely hold the right
    // results. The seeded texts all differ, so comparing them is enough to identify the question.
    QCOMPARE(f->dstQuest->value(QStringLiteral("QUESTTEXT")).toString(),
             f->dstFind->value(QStringLiteral("QUESTTEXT")).toString());
}

void TestQuestImport::searchSteps()
{
    TfmQuest *f = open();
    QVERIFY(f);
    QCOMPARE(bar(f), QStringLiteral("|off off off"));
    DialogDriver driver;
    findText(driver, QStringLiteral("пример"));
    f->bFind->click();
    // On the first hit there is nothing to go back to, so only the previous button is off.
    QCOMPARE(bar(f), QStringLiteral("1 из 3|off on on"));
    // The first hit lies under another theme than the one opened, so the theme and document lists
    // have to move along with the question list.
    QCOMPARE(position(f), QStringLiteral("2/1 3/1 12/1"));
    // The type label follows the question: 12/1 is of type 3, and the next hit, 13/2, is of type
    // 1.
    QCOMPARE(f->lbTZ->text(), QStringLiteral("Установление соответствия"));
    f->bNext->click();
    QCOMPARE(bar(f), QStringLiteral("2 из 3|on on on"));
    QCOMPARE(position(f), QStringLiteral("1/2 1/2 13/2"));
    QCOMPARE(f->lbTZ->text(), QStringLiteral("Множественный выбор"));
    f->bNext->click();
    QCOMPARE(bar(f), QStringLiteral("3 из 3|on off on"));
    QCOMPARE(position(f), QStringLiteral("1/2 1/2 14/2"));
    f->bPrev->click();
    QCOMPARE(bar(f), QStringLiteral("2 из 3|on on on"));
    QCOMPARE(position(f), QStringLiteral("1/2 1/2 13/2"));

    // A cancelled dialog changes nothing.
    findText(driver, QString());
    f->bFind->click();
    QCOMPARE(bar(f), QStringLiteral("2 из 3|on on on"));
    QVERIFY(f->dstFind->isActive());

    // No hit after a hit: the earlier results are gone too.
    findText(driver, QStringLiteral("нет такого"));
    // The old results are dropped but the lists do not jump back: they stay on 13/2, the last hit
    // shown.
    f->bFind->click();
    QCOMPARE(bar(f), QStringLiteral("|off off off"));
    QCOMPARE(position(f), QStringLiteral("1/2 1/2 13/2"));

    findText(driver, QStringLiteral("12"));
    f->bFind->click();
    // Just the part after the bar is compared, the states of the three buttons, without the
    // counter.
    QCOMPARE(bar(f).section(QLatin1Char('|'), 1), QStringLiteral("off on on"));
    f->bClear->click();
    QCOMPARE(bar(f), QStringLiteral("|off off off"));
    // Clearing closes the result set, whereas the cancelled dialog above left it open.
    QVERIFY(!f->dstFind->isActive());
    // No queued handler is left over, so a search dialog did open for each findText() call.
    QVERIFY(driver.pending() == 0);
}

void TestQuestImport::searchHitWithoutPair()
{
    TfmQuest *f = open();
    QVERIFY(f);
    DialogDriver driver;
    findText(driver, QStringLiteral("вопрос"));
    // Finds 12/2 in the open pair and 16/2 under theme 2/1 with document 1/2.
    f->bFind->click();
    QCOMPARE(bar(f), QStringLiteral("1 из 2|off on on"));
    QCOMPARE(position(f), QStringLiteral("1/2 1/2 12/2"));
    // The results do not follow later changes: the second hit's pair goes away.
    m_fx.run(QStringLiteral("delete from TemaDoc where TemaCode = 2 and DocCode = 1; commit;"));
    // Moves to 16/2, whose pair has just been deleted. Theme 2/1 now has document 3/1 alone.
    f->bNext->click();
    // The counter still advances, since the result set keeps the row it read earlier.
    QCOMPARE(bar(f), QStringLiteral("2 из 2|on off on"));
    // The theme is found; its document and question are not, and those lists stay on what they show.
    QCOMPARE(position(f), QStringLiteral("2/1 3/1 12/1"));
    // A hit that cannot be reached in the lists is passed over without a message.
    QCOMPARE(boxes(driver), QStringList());
}

QTEST_MAIN(TestQuestImport)
#include "tst_questimport.moc"
