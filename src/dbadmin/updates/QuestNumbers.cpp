/*
 * Two maps change together in write(), one from question to its place and number, one tallying
 * numbers per place, so the lookups only read tallies.
 */
#include "dbadmin/updates/QuestNumbers.h"

namespace updates {

void QuestNumbers::write(const Values &key, const Values &place, qint64 code)
{
    auto was = m_of.find(key);
    if (was != m_of.end()) {
        QMap<qint64, int> &held = m_count[was->place];
        // A number at zero must leave the map, since highest() takes lastKey(): with 3 and 7 held
        // once, moving 7 away leaves 3.
        if (--held[was->code] == 0)
            held.remove(was->code);
        *was = Held{place, code};
    } else {
        m_of.insert(key, Held{place, code});
    }
    ++m_count[place][code];
}

bool QuestNumbers::takenByOther(const Values &key, const Values &place, qint64 code) const
{
    const auto held = m_count.constFind(place);
    if (held == m_count.constEnd())
        return false;
    int others = held->value(code);
    const auto own = m_of.constFind(key);
    // The tally includes the question itself, so a count of 1 that is its own gives 0 others.
    if (own != m_of.constEnd() && own->code == code && own->place == place)
        --others;
    return others > 0;
}

qint64 QuestNumbers::highest(const Values &place) const
{
    const auto held = m_count.constFind(place);
    return held == m_count.constEnd() || held->isEmpty() ? 0 : held->lastKey();
}

} // namespace updates
