#pragma once

#include "testing/TestEngine.h"

#include <QVector>

#include <stdexcept>

// A random source that answers from a script and notes every bound it was asked for. A bound of 1
// has only one answer, 0, and takes nothing from the script.
class ScriptedRandom final : public RandomSource {
public:
    explicit ScriptedRandom(QVector<int> script = {}) : m_script(std::move(script)) {}
    void seed(quint64) override { ++seeds; }
    int below(int n) override
    {
        bounds.append(n);
        if (n == 1)
            return 0;
        if (m_next >= m_script.size())
            throw std::logic_error("random script exhausted");
        const int r = m_script[m_next++];
        if (r < 0 || r >= n)
            throw std::logic_error("scripted answer out of bound");
        return r;
    }
    bool spent() const { return m_next == m_script.size(); }

    QVector<int> bounds;
    int seeds = 0;

private:
    QVector<int> m_script;
    int m_next = 0;
};
