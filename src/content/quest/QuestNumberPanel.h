#pragma once

#include <QWidget>

#include <functional>

class DataNavigator;
class Dataset;
class NumberEdit;

// The answer of a number question: the reference value and the allowed deviation, edited only
// after the navigator's Edit and only while the question itself is not edited or locked.
class QuestNumberPanel : public QWidget {
public:
    // questLocked: the current question is below the access level.
    QuestNumberPanel(Dataset *dstAnswer, Dataset *dstQuest, std::function<bool()> questLocked, QWidget *parent);

    NumberEdit *edAnsNumber = nullptr;
    NumberEdit *edPrec = nullptr;
    DataNavigator *navNumber = nullptr;

    // Shows the current answer's values, typable while the number edits are open.
    void showNumberFields();
    // The navigator's Edit for a question that can be changed.
    void updateAccess(bool questBelowLevel);
    // Before the answer is stored: a number edit holding what does not read as a number refuses
    // the post and keeps its text.
    void checkTyped();

private:
    void numberEdited(const QVariant &value, const char *field);

    Dataset *m_answer;
    Dataset *m_quest;
    std::function<bool()> m_questLocked;
    bool m_numberEditing = false; // navNumber's Edit opened the number edits
    bool m_showingNumbers = false;
};
