// The question import text as the parser reads it: lines, fields, numbers, line kinds, the checks
// of question and answer lines in their order, and the first error with its line.
#include "content/import/QuestText.h"

#include <QTest>

namespace {

// Null becomes ~ while an empty text prints as nothing, so the expected records can tell a field
// that was not set from one that was set empty.
QString shownValue(const QVariant &v)
{
    return v.isNull() ? QStringLiteral("~") : v.toString();
}

// "q line r.g.p type text|help" and "a line code text|correct|ansType|number|prec" per record,
// or the error's message with "@line".
QStringList describe(const questtext::Result &r)
{
    QStringList out;
    for (const questtext::Question &q : r.questions) {
        // The numbers are filled in first and the texts last, in a single arg call. That way a %
        // sequence inside a question's text is not taken for a placeholder.
        out << QStringLiteral("q %1 %2.%3.%4 %5 %6|%7")
                   .arg(q.line)
                   .arg(q.razdCode)
                   .arg(q.glavaCode)
                   .arg(q.paraCode)
                   .arg(q.questType)
                   .arg(q.questText, q.helpFile);
        // Answers follow their own question directly, so a record list also shows which question
        // an answer was attached to.
        for (const questtext::Answer &a : q.answers)
            out << QStringLiteral("a %1 %2 %3|%4|%5|%6|%7")
                       .arg(a.line)
                       .arg(a.ansCode)
                       .arg(shownValue(a.ansText), shownValue(a.correct), shownValue(a.ansType),
                            shownValue(a.ansNumber), shownValue(a.prec));
    }
    // The error comes last, after the records read before it; the parser is expected to keep
    // those.
    if (!r.ok())
        out << r.error.message() + QLatin1Char('@') + QString::number(r.error.line);
    return out;
}

// The error boxes' texts, with the line the error stands on.
QString question(const QString &line, int n, const QString &before = QString())
{
    return before + QStringLiteral("Ошибка в вопросе:\n\"") + line + QStringLiteral("\"\n Строка ") + QString::number(n)
           + QLatin1Char('@') + QString::number(n);
}

QString answer(const QString &line, int n)
{
    return QStringLiteral("Ошибка в ответе:\n\"") + line + QStringLiteral("\"\n Строка ") + QString::number(n)
           + QLatin1Char('@') + QString::number(n);
}

// This message quotes neither the line nor its number, so the cases add only "@n" to it.
const QString Unknown = QStringLiteral("Неизвестная ошибка");

} // namespace

class TestQuestText : public QObject {
    Q_OBJECT
private slots:
    void parse_data();
    void parse();
    void notUtf8();
    void numbers_data();
    void numbers();
};

void TestQuestText::parse_data()
{
    // Bytes rather than a QString, so that decoding and line splitting are tested along with the
    // parser.
    QTest::addColumn<QByteArray>("file"); // as loaded from a file
    QTest::addColumn<QStringList>("records");

    const QString q1 = QStringLiteral("q 1 1.1.1 1 Вопрос|");
    // The last answer ends in an extra semicolon; the empty field it adds changes nothing.
    QTest::newRow("choice") << QByteArray("1;1;1;1;Вопрос;;;\n;;;;Да;1\n;;;;Нет;0;\n")
                            << QStringList{q1, "a 2 1 Да|1|~|~|~", "a 3 2 Нет|0|~|~|~"};
    QTest::newRow("CR LF") << QByteArray("1;1;1;1;Вопрос;;;\r\n;;;;Да;1\r\n") << QStringList{q1, "a 2 1 Да|1|~|~|~"};
    QTest::newRow("CR") << QByteArray("1;1;1;1;Вопрос;;;\r;;;;Да;1\r") << QStringList{q1, "a 2 1 Да|1|~|~|~"};
    // The literal is split after \xBF because a hex escape takes every hex digit that follows, and
    // the 1 would become part of it. A mark left in the text would also keep field 0 from reading
    // as 1.
    QTest::newRow("byte-order mark") << QByteArray("\xEF\xBB\xBF"
                                                   "1;1;1;1;Вопрос;;;\n;;;;Да;1")
                                     << QStringList{q1, "a 2 1 Да|1|~|~|~"};
    // Field 5 is stored as it stands: 7 is kept although there is only one answer. The help file
    // is field 7, counting from 0.
    QTest::newRow("sequence, correct as written")
        << QByteArray("2;3;4;2;Порядок;;;docs/a.htm#p1\n;;;;Первый;7\n")
        << QStringList{"q 1 2.3.4 2 Порядок|docs/a.htm#p1", "a 2 1 Первый|7|~|~|~"};
    QTest::newRow("choice correct 2 kept")
        << QByteArray("1;1;1;1;В;;;\n;;;;А;2\n") << QStringList{"q 1 1.1.1 1 В|", "a 2 1 А|2|~|~|~"};
    // For type 3, field 5 goes to correct and field 6 to ansType, so "А;1;2" gives 1 and 2.
    QTest::newRow("matching") << QByteArray("1;1;1;3;Пары;;;\n;;;;У;1;1\n;;;;А;1;2\n")
                              << QStringList{"q 1 1.1.1 3 Пары|", "a 2 1 У|1|1|~|~", "a 3 2 А|1|2|~|~"};
    QTest::newRow("numeric: question line is answer 1")
        << QByteArray("1;1;1;4;Сколько;3,5;0,5;\n;;;;;-2;,25\n")
        << QStringList{"q 1 1.1.1 4 Сколько|", "a 1 1 ~|~|~|3.5|0.5", "a 2 2 ~|~|~|-2|0.25"};
    // Worded as an answer's error though it stands on the question's line, and the question itself
    // is not kept either.
    QTest::newRow("numeric with a point")
        << QByteArray("1;1;1;4;Сколько;3.5;0,5;\n") << QStringList{answer("1;1;1;4;Сколько;3.5;0,5;", 1)};
    QTest::newRow("numeric answer with exponent")
        << QByteArray("1;1;1;4;С;3;0;\n;;;;;1e3;0\n")
        << QStringList{"q 1 1.1.1 4 С|", "a 1 1 ~|~|~|3|0", answer(";;;;;1e3;0", 2)};
    // Inside quotes a semicolon is text, a doubled quote is one quote, and spaces stay. The x
    // after the closing quote moves the later fields on by one, so field 7, the help file, is 6
    // and not "help".
    QTest::newRow("quoted fields") << QByteArray("1;1;1;1;\"a;b\"\"c\"x;5;6;help\n;;;;\"  да \";1\n")
                                   << QStringList{"q 1 1.1.1 1 a;b\"c|6", "a 2 1   да |1|~|~|~"};
    // A quote counts as such only at the start of a field.
    QTest::newRow("quote inside a plain field") << QByteArray("1;1;1;1;a\"b;;;\n") << QStringList{"q 1 1.1.1 1 a\"b|"};
    QTest::newRow("quote never closed") << QByteArray("1;1;1;1;\"abc;d;e;f\n") << QStringList{Unknown + "@1"};
    QTest::newRow("headings and blank lines")
        << QByteArray("Раздел;Глава;Параграф;Тип;Текст;;;\n\n \t\x01\n  ;1;1;1;x;;;\n1;1;1;1;В;;;\n")
        << QStringList{"q 5 1.1.1 1 В|"};
    QTest::newRow("number heading on line 1 only")
        << QByteArray("1;Глава;x;1;Текст;;;\n1;1;1;1;В;;;\n1;Глава;x;1;Текст;;;\n")
        << QStringList{"q 2 1.1.1 1 В|", question("1;Глава;x;1;Текст;;;", 3)};
    QTest::newRow("spaces and signs around numbers")
        << QByteArray("  +7 ; 2 ;-3;1;t;;;\n") << QStringList{"q 1 7.2.-3 1 t|"};
    // 2147483648 is one more than a 32-bit int can hold.
    QTest::newRow("beyond 32 bits") << QByteArray("1;1;1;1;t;;;\n1;2147483648;1;1;t;;;\n")
                                    << QStringList{"q 1 1.1.1 1 t|", question("1;2147483648;1;1;t;;;", 2)};
    // A section number that looks like one but cannot be stored stops the import on its line, so
    // its answers never go to the question above; a real heading on line 1 is still skipped.
    QTest::newRow("section beyond 32 bits")
        << QByteArray("1;1;1;1;a;;;\n;;;;x;1\n99999999999;1;1;1;b;;;\n;;;;y;1\n")
        << QStringList{"q 1 1.1.1 1 a|", "a 2 1 x|1|~|~|~", question("99999999999;1;1;1;b;;;", 3)};
    // One below the smallest 32-bit int. The message quotes the line with its spaces untouched.
    QTest::newRow("section below 32 bits") << QByteArray("1;1;1;1;a;;;\n -2147483649 ;1;1;1;b;;;\n")
                                           << QStringList{"q 1 1.1.1 1 a|", question(" -2147483649 ;1;1;1;b;;;", 2)};
    QTest::newRow("section in fullwidth digits")
        << QByteArray("1;1;1;1;a;;;\n\xEF\xBC\x91\xEF\xBC\x92;1;1;1;b;;;\n;;;;y;1\n")
        << QStringList{"q 1 1.1.1 1 a|", question(QString::fromUtf8("\uFF11\uFF12;1;1;1;b;;;"), 2)};
    QTest::newRow("unstorable section on line 1, fields 1 to 3 whole")
        << QByteArray("99999999999;1;1;1;b;;;\n") << QStringList{question("99999999999;1;1;1;b;;;", 1)};
    QTest::newRow("unstorable section on line 1, a heading")
        << QByteArray("99999999999;Глава;x;1;Текст;;;\n1;1;1;1;В;;;\n") << QStringList{"q 2 1.1.1 1 В|"};
    QTest::newRow("unstorable section with fields missing")
        << QByteArray("1;1;1;1;a;;;\n99999999999;1\n") << QStringList{"q 1 1.1.1 1 a|", question("99999999999;1", 2)};
    QTest::newRow("digits and a word in field 0 is a heading")
        << QByteArray("1;1;1;1;a;;;\n12 Раздел;1;1;1;b;;;\n;;;;y;1\n")
        << QStringList{"q 1 1.1.1 1 a|", "a 3 1 y|1|~|~|~"};
    QTest::newRow("fields 1 to 3 missing")
        << QByteArray("1;1;1;1;t;;;\n1;1\n") << QStringList{"q 1 1.1.1 1 t|", question("1;1", 2)};
    QTest::newRow("fields missing on line 1 too") << QByteArray("1;1;1\n") << QStringList{question("1;1;1", 1)};
    QTest::newRow("type out of range") << QByteArray("\n1;1;1;5;t;;;\n")
                                       << QStringList{question("1;1;1;5;t;;;", 2,
                                                               QStringLiteral("Тип ТЗ должен быть в диапазоне 1-4\n"))};
    // The line is also too short, but the type is checked first and its message wins.
    QTest::newRow("type before field count")
        << QByteArray("1;1;1;0\n")
        << QStringList{question("1;1;1;0", 1, QStringLiteral("Тип ТЗ должен быть в диапазоне 1-4\n"))};
    // A question line needs 8 fields, even if the last ones are empty.
    QTest::newRow("question with 7 fields") << QByteArray("1;1;1;1;t;;\n") << QStringList{Unknown + "@1"};
    QTest::newRow("answer before any question")
        << QByteArray("Заголовок\n;;;;Да;1\n") << QStringList{answer(";;;;Да;1", 2)};
    // An empty field 0 makes this an answer line whatever stands in fields 1 to 3. It ends at
    // field 3, so the text is missing.
    QTest::newRow("answer without field 4")
        << QByteArray("1;1;1;1;t;;;\n;1;1;1\n") << QStringList{"q 1 1.1.1 1 t|", Unknown + "@2"};
    QTest::newRow("answer without field 5")
        << QByteArray("1;1;1;1;t;;;\n;;;;Да\n") << QStringList{"q 1 1.1.1 1 t|", Unknown + "@2"};
    QTest::newRow("answer field 5 not whole")
        << QByteArray("1;1;1;1;t;;;\n;;;;Да;да\n") << QStringList{"q 1 1.1.1 1 t|", answer(";;;;Да;да", 2)};
    QTest::newRow("matching without field 6")
        << QByteArray("1;1;1;3;t;;;\n;;;;У;1\n") << QStringList{"q 1 1.1.1 3 t|", Unknown + "@2"};
    // Both faults are present, x in field 5 and no field 6; the bad value is reported, not the
    // missing field.
    QTest::newRow("matching field 5 read before 6 is missing")
        << QByteArray("1;1;1;3;t;;;\n;;;;У;x\n") << QStringList{"q 1 1.1.1 3 t|", answer(";;;;У;x", 2)};
    QTest::newRow("matching kind 3") << QByteArray("1;1;1;3;t;;;\n;;;;У;1;3\n")
                                     << QStringList{"q 1 1.1.1 3 t|", answer(";;;;У;1;3", 2)};
    QTest::newRow("numeric answer without field 6")
        << QByteArray("1;1;1;4;t;1;0;\n;;;;;2\n") << QStringList{"q 1 1.1.1 4 t|", "a 1 1 ~|~|~|1|0", Unknown + "@2"};
    // Seven semicolons make 8 empty fields, so none is missing, but the empty field 5 is not a
    // whole number. With three semicolons, the next case, fields 4 and 5 do not exist and the
    // message differs.
    QTest::newRow("only semicolons, 8 fields")
        << QByteArray("1;1;1;1;t;;;\n;;;;;;;\n") << QStringList{"q 1 1.1.1 1 t|", answer(";;;;;;;", 2)};
    QTest::newRow("only semicolons, 4 fields")
        << QByteArray("1;1;1;1;t;;;\n;;;\n") << QStringList{"q 1 1.1.1 1 t|", Unknown + "@2"};
    // Answer codes start again at 1 under each question, while line numbers run on through the
    // file.
    QTest::newRow("answers numbered per question")
        << QByteArray("1;1;1;1;a;;;\n;;;;x;1\n1;1;1;2;b;;;\n;;;;y;1\n;;;;z;2\n")
        << QStringList{"q 1 1.1.1 1 a|", "a 2 1 x|1|~|~|~", "q 3 1.1.1 2 b|", "a 4 1 y|1|~|~|~", "a 5 2 z|2|~|~|~"};
}

void TestQuestText::parse()
{
    QFETCH(QByteArray, file);
    QFETCH(QStringList, records);
    QString text;
    QVERIFY(questtext::decodeFile(file, &text));
    // The whole lists are compared, so an extra record after an error fails the case as well.
    QCOMPARE(describe(questtext::parse(questtext::splitLines(text))), records);
}

void TestQuestText::notUtf8()
{
    // The text is filled beforehand to show that a failed decode leaves the caller's string alone.
    // C2 opens a two-byte UTF-8 sequence, and EE cannot continue it.
    QString text = QStringLiteral("kept");
    QVERIFY(!questtext::decodeFile(QByteArray("1;1;1;1;\xC2\xEE\xEF\xF0\xEE\xF1;;;\n"), &text)); // windows-1251
    QCOMPARE(text, QStringLiteral("kept"));
}

void TestQuestText::numbers_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QVariant>("whole");    // null: not a whole number
    QTest::addColumn<QVariant>("fraction"); // null: not a number

    QTest::newRow("digits") << " 12 " << QVariant(12) << QVariant(12.0);
    // Written as a subtraction because 2147483648 does not fit an int: the plain literal would
    // have a wider type, and so would the QVariant.
    QTest::newRow("minus") << "-2147483648" << QVariant(-2147483647 - 1) << QVariant(-2147483648.0);
    QTest::newRow("lone sign") << "-" << QVariant() << QVariant();
    QTest::newRow("empty") << "" << QVariant() << QVariant();
    QTest::newRow("spaces") << "  " << QVariant() << QVariant();
    QTest::newRow("hex") << "0x1A" << QVariant() << QVariant();
    QTest::newRow("12a") << "12a" << QVariant() << QVariant();
    // The comma is the only decimal separator: 3,5 is a fraction but not a whole number, while 3.5
    // below is neither.
    QTest::newRow("comma") << "3,5" << QVariant() << QVariant(3.5);
    QTest::newRow("leading comma") << ",5" << QVariant() << QVariant(0.5);
    // Digits may be missing on one side of the comma, but not on both.
    QTest::newRow("trailing comma") << "5," << QVariant() << QVariant(5.0);
    QTest::newRow("comma alone") << "," << QVariant() << QVariant();
    QTest::newRow("two commas") << "1,2,3" << QVariant() << QVariant();
    QTest::newRow("point") << "3.5" << QVariant() << QVariant();
    QTest::newRow("inner space") << "1 2" << QVariant() << QVariant();
    // A digit to Unicode, but only 0 to 9 are read.
    QTest::newRow("Arabic-Indic digit") << QString::fromUtf8("\u0661") << QVariant() << QVariant();
}

void TestQuestText::numbers()
{
    QFETCH(QString, field);
    QFETCH(QVariant, whole);
    QFETCH(QVariant, fraction);
    int w = 0;
    double d = 0;
    // A refused field turns into a null QVariant, so it cannot be confused with a field that reads
    // as 0. The condition is evaluated first, so w is already filled when it is wrapped.
    QCOMPARE(questtext::readWhole(field, &w) ? QVariant(w) : QVariant(), whole);
    QCOMPARE(questtext::readFraction(field, &d) ? QVariant(d) : QVariant(), fraction);
}

// No application object is created; the functions under test are called directly and need no event
// loop.
QTEST_APPLESS_MAIN(TestQuestText)
#include "tst_questtext.moc"
