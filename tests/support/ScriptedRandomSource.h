#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <stdexcept>
#include <vector>

#include "design/RandomSource.h"

namespace vexmo::test {

// Hands out exactly the uniform numbers a test scripts, and fails loudly when the
// code under test draws more than the script holds.
class ScriptedRandomSource final : public RandomSource
{
public:
    ScriptedRandomSource() = default;
    explicit ScriptedRandomSource(std::vector<double> values) : m_values(std::move(values)) {}

    double nextUniform() override
    {
        if (m_next >= m_values.size())
            throw std::logic_error("the scripted random source ran out of draws");
        return m_values[m_next++];
    }

    void append(double value) { m_values.push_back(value); }

    // Scripts draws that make RandomizeOrder(n) produce `permutation` (values 0 .. n-1);
    // every value is preceded by `rejectionsEach` draws of an already placed value,
    // so the rejection path runs too.
    void appendPermutation(std::initializer_list<int> permutation, int rejectionsEach = 0)
    {
        appendPermutation(std::vector<int>(permutation), rejectionsEach);
    }
    void appendPermutation(const std::vector<int>& permutation, int rejectionsEach = 0)
    {
        const auto n = static_cast<double>(permutation.size());
        for (std::size_t i = 0; i < permutation.size(); ++i) {
            for (int r = 0; i > 0 && r < rejectionsEach; ++r)
                append(uniformFor(permutation[i - 1], n));
            append(uniformFor(permutation[i], n));
        }
    }

    // A uniform number in the middle of the interval that draws `value` (from 0) of n.
    static double uniformFor(int value, double n) { return (value + 0.5) / n; }

    std::size_t used() const { return m_next; }
    std::size_t remaining() const { return m_values.size() - m_next; }

private:
    std::vector<double> m_values;
    std::size_t m_next = 0;
};

} // namespace vexmo::test
