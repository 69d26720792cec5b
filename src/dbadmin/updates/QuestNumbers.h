#pragma once

#include <QHash>
#include <QMap>
#include <QVector>

namespace updates {

// The numbers the receiving base's questions hold at each place, read once before the question
// pass and kept up as it writes, so the numbering rule needs no search of a place's questions
// for every package question: whether another question holds a number at a place, and the
// place's highest number, come out as counting the base itself would give them.
class QuestNumbers {
public:
    using Values = QVector<qint64>; // a key (SysQuestLevel, SysQuestCode) or a place (questPlace())

    // The question key now holds number code at place; what it held before no longer counts.
    void write(const Values &key, const Values &place, qint64 code);
    // A question other than key holds number code at place.
    bool takenByOther(const Values &key, const Values &place, qint64 code) const;
    // The highest number at place; 0 when the place holds none.
    qint64 highest(const Values &place) const;

private:
    struct Held {
        Values place;
        qint64 code;
    };
    QHash<Values, Held> m_of;
    QHash<Values, QMap<qint64, int>> m_count; // per place: how many questions hold each number
};

} // namespace updates
