#pragma once

#include <QString>
#include <QVariant>
#include <QWidget>

#include <functional>

class Dataset;
class QLabel;
class QPushButton;
namespace fb {
class Transaction;
}

// The question search bar the question editor and the program and ticket forms share: asks a
// string in TfmFind, finds the questions by code (a whole number) or by a piece of their text,
// and moves the owner's lists to each hit through the locate callback.
class QuestSearch : public QWidget {
    Q_OBJECT
public:
    // Which questions a search can find.
    enum class Scope {
        All,        // every question of the base
        Members,    // those in the program set with setProgram
        NonMembers, // those not in it
    };
    // When a hit that the owner's lists cannot show is reported as "недоступна в текущем режиме".
    enum class Check {
        Off,
        EveryLocate, // the first hit and every Previous and Next
        FirstOnly,   // the first hit only
    };

    QuestSearch(fb::Transaction *tr, QWidget *parent = nullptr);

    QPushButton *bPrev = nullptr;
    QPushButton *bFind = nullptr;
    QPushButton *bNext = nullptr;
    QPushButton *bClear = nullptr;
    QLabel *lbFoundCnt = nullptr;
    Dataset *dstFind = nullptr; // the result set: SysQuestCode, SysQuestLevel, QuestText and the pair

    void setScope(Scope scope) { m_scope = scope; }
    void setProgram(const QVariant &progCode, const QVariant &progLevel);
    void setCheck(Check check) { m_check = check; }
    // Moves the owner's lists to the current row of dstFind; true when its question was found.
    void setLocate(std::function<bool(Dataset &found)> locate) { m_locate = std::move(locate); }
    // Runs after every search that was not cancelled and after each step.
    void setAfterLocate(std::function<void()> after) { m_after = std::move(after); }

    void bFindClick();
    void bPrevClick();
    void bNextClick();
    void bClearClick();
    // The search itself, without the dialog.
    void search(const QString &text);

    // The statement of a search: by code when isCode, else by text.
    static const QString &statement(Scope scope, bool isCode);

private:
    void step(int distance);
    void showPosition();
    void locateCurrent(bool check);

    Scope m_scope = Scope::All;
    Check m_check = Check::Off;
    QVariant m_progCode, m_progLevel;
    std::function<bool(Dataset &)> m_locate;
    std::function<void()> m_after;
    int m_count = 0;
};
