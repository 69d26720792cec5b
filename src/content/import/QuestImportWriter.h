#pragma once

#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QVector>

class Dataset;
class QObject;
namespace fb {
class Transaction;
}
namespace questtext {
struct Question;
}

// The write of a question text import, without widgets: the parsed questions and their answers
// go under one theme-document pair in one transaction of their own, numbered after the largest
// number of each section, chapter and paragraph of the place. Whatever the transaction held
// before is rolled back first (the editor's lists on it close with it); a failure rolls the
// whole import back.
class QuestImportWriter {
public:
    struct Outcome {
        bool ok = false;
        QVariant lastSys;  // SysQuestCode of the last question stored
        int questions = 0; // rows stored
        int answers = 0;
        QString message;   // on failure, the text of the error box
        int errorLine = 0; // the line the failure belongs to, 0 for none
    };

    // The datasets are made in tr and owned by owner.
    QuestImportWriter(fb::Transaction *tr, QObject *owner);

    // pair: TemaCode, TemaLevel, DocCode, DocLevel; level: SysQuestLevel of the rows written.
    Outcome write(const QVariantList &pair, int level, const QVector<questtext::Question> &questions);

    Dataset *dstAutoQuestCodeList = nullptr; // largest number of each question group, levels not considered
    Dataset *dstAutoQuest = nullptr;         // the questions are inserted through it
    // The answers are inserted through it; it reads a question's answers by its key as well.
    Dataset *dstAutoAnswer = nullptr;

private:
    void abandon();

    fb::Transaction *m_tr;
};
