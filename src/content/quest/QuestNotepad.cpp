/*
 * Keeps the import text in a plain editor and moves it to and from files. Loading passes through a
 * bounded read and a UTF-8 decode, and the editor's text is replaced only when both succeed;
 * saving writes the result of lines(). selectLine() counts by that same splitting, so a line
 * number taken from lines() finds its text here. The import runs through a callback, and the
 * buttons that need text follow the editor's textChanged signal.
 */
#include "content/quest/QuestNotepad.h"

#include "app/FileRead.h"
#include "app/FileReplace.h"
#include "app/MessageBox.h"
#include "content/import/QuestText.h"
#include "content/quest/ChooseFile.h"
#include "widgets/StyleIcons.h"

#include <QDir>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QTextCursor>
#include <QVBoxLayout>

namespace {

const QString NotepadErrorCaption = QStringLiteral("Ошибка");

void notepadError(const QString &text, QWidget *parent)
{
    app::messageBox(text, NotepadErrorCaption, QMessageBox::Critical, QMessageBox::Ok, parent);
}

QPushButton *notepadButton(const char *name, const QString &hint, QIcon icon, QWidget *parent)
{
    auto *b = new QPushButton(icon, QString(), parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setToolTip(hint);
    return b;
}

} // namespace

// Its dialogs and messages stand over the editor's window.
QuestNotepad::QuestNotepad(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("pnlText"));
    mText = new QPlainTextEdit(this);
    mText->setObjectName(QStringLiteral("mText"));
    // Without wrapping, a line of the text stays on one row of the screen, however long, and the
    // horizontal bar reaches its end.
    mText->setLineWrapMode(QPlainTextEdit::NoWrap);
    mText->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    mText->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    bLoad = notepadButton("bLoad", QStringLiteral("Загрузить текст из файла"),
                          standardIcon(style(), QStyle::SP_DialogOpenButton), this);
    bSave = notepadButton("bSave", QStringLiteral("Сохранить текст в файл"),
                          standardIcon(style(), QStyle::SP_DialogSaveButton), this);
    bAutoInput = notepadButton("bAutoInput", QStringLiteral("Внести тестовые задания в базу данных"),
                               standardIcon(style(), QStyle::SP_ArrowUp), this);
    bClearText = notepadButton("bClearText", QStringLiteral("Стереть текст в блокноте"),
                               standardIcon(style(), QStyle::SP_DialogDiscardButton), this);
    auto *buttons = new QHBoxLayout;
    for (QPushButton *b : {bLoad, bSave, bAutoInput, bClearText})
        buttons->addWidget(b);
    buttons->addStretch(1);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(mText, 1);
    layout->addLayout(buttons);

    // Typing, loading and clearing all raise textChanged, so none of them has to update the
    // buttons itself.
    connect(mText, &QPlainTextEdit::textChanged, this, &QuestNotepad::updateTextButtons);
    connect(bLoad, &QPushButton::clicked, this, &QuestNotepad::bLoadClick);
    connect(bSave, &QPushButton::clicked, this, &QuestNotepad::bSaveClick);
    // The callback is looked up at the click, so it may be set after construction. Calling an
    // empty std::function would throw, hence the test.
    connect(bAutoInput, &QPushButton::clicked, this, [this] {
        if (m_import)
            m_import();
    });
    connect(bClearText, &QPushButton::clicked, this, &QuestNotepad::bClearTextClick);
    // No text has changed yet, so the first button state has to be set by hand.
    updateTextButtons();
}

void QuestNotepad::updateTextButtons()
{
    // Only a document without a single character counts as empty; one space or one line break
    // already enables the buttons.
    const bool has = !mText->document()->isEmpty();
    for (QPushButton *b : {bSave, bAutoInput, bClearText})
        b->setEnabled(has);
}

void QuestNotepad::bClearTextClick()
{
    // This also drops the undo history, so the text cannot be brought back with undo.
    mText->clear();
}

void QuestNotepad::bLoadClick()
{
    const QString chosen = chooseExistingFile(window(),
                                              {QStringLiteral("Текстовые файлы (*.txt)"),
                                               QStringLiteral("CSV-файлы (*.csv)"), QStringLiteral("Все файлы (*)")},
                                              QStringLiteral("Выбор файла"), QString(), QString(), false);
    // No name chosen leaves the current text as it is.
    if (chosen.isEmpty())
        return;
    QByteArray bytes;
    QString reason;
    const app::FileRead read =
        app::readRegularFile(chosen, app::FileReadRules{app::ImportFileBound, true, {}}, &bytes, &reason);
    // A missing file gets its wording here; other refusals show the reason filled in by the read.
    if (read != app::FileRead::Read) {
        if (read == app::FileRead::Missing)
            reason = QStringLiteral("такого файла нет");
        notepadError(app::refusedFileText(QDir::toNativeSeparators(chosen), reason), window());
        return;
    }
    // Decoding goes into a local string, so a file in another encoding leaves the notepad's text
    // untouched.
    QString text;
    // Another encoding would reach the base as replacement characters.
    if (!questtext::decodeFile(bytes, &text)) {
        notepadError(QStringLiteral("Файл должен быть в кодировке UTF-8"), window());
        return;
    }
    mText->setPlainText(text);
}

void QuestNotepad::bSaveClick()
{
    QFileDialog dialog(window());
    dialog.setObjectName(QStringLiteral("SaveDialog"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // AnyFile lets the user type the name of a file that does not exist yet.
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilters({QStringLiteral("Текстовые файлы (*.txt)"), QStringLiteral("Все файлы (*)")});
    if (dialog.exec() != QDialog::Accepted)
        return;
    // value(0) gives an empty string for an empty list, where indexing would be out of range.
    const QString name = dialog.selectedFiles().value(0);
    if (name.isEmpty())
        return;
    // Each line gets a line feed, the last one too: lines "a" and "b" give the four bytes of
    // "a\nb\n". The output is UTF-8, the encoding bLoadClick() accepts.
    QByteArray bytes;
    for (const QString &line : lines())
        bytes += line.toUtf8() + '\n';
    QString why;
    // The bytes are complete before the file is touched, and a failed write is reported while the
    // text stays in the notepad.
    if (!app::replaceFile(name, bytes, app::LinkMode::FollowLink, &why))
        notepadError(QStringLiteral("Не удалось записать файл ") + QDir::toNativeSeparators(name) + QStringLiteral(": ")
                         + why,
                     window());
}

QStringList QuestNotepad::lines() const
{
    return questtext::splitLines(mText->toPlainText());
}

void QuestNotepad::selectLine(int line)
{
    const QStringList all = lines();
    if (line < 1 || line > all.size())
        return;
    const int start = questtext::lineStart(all, line - 1);
    QTextCursor c = mText->textCursor();
    // The first call moves the anchor and the position together; the second moves only the
    // position, which makes the selection.
    c.setPosition(start);
    c.setPosition(start + int(all.at(line - 1).size()), QTextCursor::KeepAnchor);
    // textCursor() returned a copy, so the selection shows only once it is set back.
    mText->setTextCursor(c);
    mText->setFocus();
}
