// A read-only box given one text after the other repaints only what the texts cover: what is on
// screen afterwards must be what setPlainText leaves, scroll bars, cursor and all.
#include "widgets/ShownText.h"

#include <QPlainTextEdit>
#include <QScreen>
#include <QScrollBar>
#include <QTest>

namespace {

// Joins with newlines and adds none at the end, so lines(2) is exactly two blocks, "строка 1 …"
// and "строка 2 …"; the numbers make each line differ from the others.
QString lines(int n)
{
    QStringList l;
    for (int i = 1; i <= n; ++i)
        l << QStringLiteral("строка %1 текста вопроса").arg(i);
    return l.join(u'\n');
}

// One parentless editor, hence a window of its own that can be waited for and grabbed by its
// winId. Two boxes built from the same arguments start out in the same state.
struct Box {
    QPlainTextEdit edit;
    Box(const QString &text, int scroll, bool selected)
    {
        edit.setReadOnly(true);
        edit.resize(400, 160);
        edit.setPlainText(text);
        edit.show();
        // setValue clamps to the current range, so this must follow setPlainText: on an empty box
        // a scroll of 12 would end up as 0.
        edit.verticalScrollBar()->setValue(scroll);
        if (selected)
            edit.selectAll();
    }
    // What the window's backing store holds: parts not repainted keep their old pixels.
    QImage onScreen() const { return edit.screen()->grabWindow(edit.winId()).toImage(); }
};

} // namespace

class TestShownText : public QObject {
    Q_OBJECT
private slots:
    void leavesWhatSetPlainTextLeaves_data();
    void leavesWhatSetPlainTextLeaves();
};

void TestShownText::leavesWhatSetPlainTextLeaves_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<int>("scroll"); // of the text before
    QTest::addColumn<QString>("after");
    QTest::addColumn<bool>("selected"); // the text before, by the trainee
    QTest::newRow("one line to another") << QStringLiteral("Вопрос 1: какой ответ верен?") << 0
                                         << QStringLiteral("Вопрос 2: где?") << false;
    QTest::newRow("three lines to one") << lines(3) << 0 << QStringLiteral("одна") << false;
    QTest::newRow("one line to three") << QStringLiteral("одна") << 0 << lines(3) << false;
    QTest::newRow("to empty") << lines(2) << 0 << QString() << false;
    QTest::newRow("from empty") << QString() << 0 << lines(2) << false;
    // With equal texts, before and after differ at most in scroll position, cursor and selection,
    // so these rows show whether that state is reset too.
    QTest::newRow("same text") << lines(2) << 0 << lines(2) << false;
    QTest::newRow("same text, selected") << lines(2) << 0 << lines(2) << true;
    QTest::newRow("another text, selected") << lines(2) << 0 << lines(1) << true;
    QTest::newRow("long to short") << lines(30) << 0 << lines(1) << false;
    QTest::newRow("long scrolled to short") << lines(30) << 12 << lines(1) << false;
    QTest::newRow("long scrolled, same text") << lines(30) << 12 << lines(30) << false;
    QTest::newRow("short to long") << lines(1) << 0 << lines(30) << false;
    QTest::newRow("long to longer") << lines(30) << 5 << lines(40) << false;
    // Each group of four letters becomes "жж ж", so the length stays 300 but there are now 75
    // spaces to wrap at: a single block that takes up several rows on screen.
    QTest::newRow("one wrapped line")
        << QString(300, QChar(u'ж')).replace(QStringLiteral("жжжж"), QStringLiteral("жж ж")) << 0
        << QStringLiteral("короткий") << false;
}

void TestShownText::leavesWhatSetPlainTextLeaves()
{
    QFETCH(QString, before);
    QFETCH(int, scroll);
    QFETCH(QString, after);
    QFETCH(bool, selected);
    // Both boxes get the same start; set is the reference, and the expected values are read from
    // it rather than written down here.
    Box shown(before, scroll, selected), set(before, scroll, selected);
    QVERIFY(QTest::qWaitForWindowExposed(&shown.edit));
    QVERIFY(QTest::qWaitForWindowExposed(&set.edit));
    // Pending paints of the old text have to be done before the change, or a late full paint could
    // hide an area that showPlainText failed to repaint.
    QCoreApplication::processEvents();

    showPlainText(&shown.edit, after);
    set.edit.setPlainText(after);
    // Updates are only queued by the calls above; the events must run before the windows are
    // grabbed.
    QCoreApplication::processEvents();

    QCOMPARE(shown.edit.toPlainText(), after);
    QCOMPARE(shown.edit.verticalScrollBar()->maximum(), set.edit.verticalScrollBar()->maximum());
    QCOMPARE(shown.edit.verticalScrollBar()->value(), set.edit.verticalScrollBar()->value());
    QCOMPARE(shown.edit.textCursor().position(), set.edit.textCursor().position());
    QCOMPARE(shown.edit.textCursor().hasSelection(), set.edit.textCursor().hasSelection());
    // setPlainText clears the undo history, whereas edits made through a cursor would add to it.
    QCOMPARE(shown.edit.document()->isUndoAvailable(), set.edit.document()->isUndoAvailable());
    QCOMPARE(shown.onScreen(), set.onScreen());
}

QTEST_MAIN(TestShownText)
#include "tst_showntext.moc"
