#pragma once

#include <QString>

class DataGrid;
class Dataset;
class QObject;
class QPushButton;
class QWidget;
namespace fb {
class Transaction;
}

// Pieces the forms over programs and their question sets share.

// The columns of a program list over "Programm p": its key, number, name and qCnt, the number of
// its QuestProg rows.
#define PROG_LIST_COLUMNS                                                                                              \
    "p.ProgCode, p.ProgNum, p.ProgName, p.ProgLevel,"                                                                  \
    " (select count(*) from QuestProg c where c.ProgCode = p.ProgCode AND c.ProgLevel = p.ProgLevel) as qCnt"

// A read-only list of the select given in tr, the detail of master when there is one.
Dataset *readOnlyList(const char *name, const QString &select, fb::Transaction *tr, Dataset *master, QObject *owner);
// A narrow button between two lists, such as ">" or "<<".
QPushButton *moveButton(const char *name, const QString &text, const QString &hint, QWidget *parent);

// A list of themes or documents ("TEMA"/"DOC"): "Код" (row count), "Ур.", the name, the count
// (sum) with the titles given.
void setCodeListColumns(DataGrid *grid, const char *prefix, const QString &nameTitle,
                        const QString &countTitle = QStringLiteral("Заданий"));
// A list of programs: "Код" (row count), "Ур.", "Номер" (hidden), the name, the count.
void setProgListColumns(DataGrid *grid, const QString &nameTitle,
                        const QString &countTitle = QStringLiteral("Заданий"));
// The question list, three lines a row, with the glyph buttons "Посмотреть документ" and
// "Посмотреть рисунок" in the text column (titled textTitle), each enabled on the current row
// when the question has a link or a picture.
void setQuestColumns(DataGrid *grid, Dataset *quests, QWidget *opener,
                     const QString &textTitle = QStringLiteral("Задание"));
// The library link and the picture of the current question of quests.
void viewQuestLink(Dataset *quests, QWidget *opener);
void viewQuestPicture(Dataset *quests, QWidget *opener);

// A change of QuestProg rows through ds (the data module's dstQP or dstPQ) that failed: its
// cached rows dropped, tr (IBTransaction2) rolled back, ds closed.
void dropQuestProgChanges(Dataset *ds, fb::Transaction *tr);

// Moves the chained theme, document and question lists to the question of the search hit found;
// false when one of them does not list it.
bool locateQuestion(Dataset &found, Dataset *tema, Dataset *doc, Dataset *quests);
