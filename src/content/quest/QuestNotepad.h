#pragma once

#include <QStringList>
#include <QWidget>

#include <functional>

class QPlainTextEdit;
class QPushButton;

// The question editor's notepad: the text of a question import, loaded from a UTF-8 file, saved
// to one, cleared; its third button hands the import to the editor.
class QuestNotepad : public QWidget {
public:
    explicit QuestNotepad(QWidget *parent);

    QPlainTextEdit *mText = nullptr;
    QPushButton *bLoad = nullptr;
    QPushButton *bSave = nullptr;
    QPushButton *bAutoInput = nullptr;
    QPushButton *bClearText = nullptr;

    // What bAutoInput runs.
    void setImport(std::function<void()> import) { m_import = std::move(import); }

    void bLoadClick();
    void bSaveClick();
    void bClearTextClick();

    QStringList lines() const;
    // Selects line (1-based) and puts the focus on it; nothing for a line the text has not.
    void selectLine(int line);

private:
    void updateTextButtons();

    std::function<void()> m_import;
};
