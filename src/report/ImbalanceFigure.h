#pragma once

#include <cstdint>
#include <vector>

#include "report/Figure.h"

namespace vexmo {

// The running imbalance along the enrolment sequence (the largest minus the smallest
// group after each participant) as a line; permuted blocks bring it back to 0 at the end
// of every block. Long sequences are drawn as the band between the least and the most
// imbalance within each stretch of enrolments, so no peak is lost.
class ImbalanceFigure final : public Figure
{
public:
    static constexpr std::size_t kMostPoints = 400;

    // imbalance[i]: the imbalance after participant i + 1 is enrolled.
    explicit ImbalanceFigure(std::vector<std::int64_t> imbalance);

    double width() const override;
    double height() const override;
    std::string description() const override;
    void draw(cairo_t* cr, std::vector<FigureRegion>* regions) const override;

    struct Stretch
    {
        std::int64_t first = 0; // enrolments, from 1
        std::int64_t last = 0;
        std::int64_t least = 0;
        std::int64_t most = 0;
    };
    // The sequence in at most kMostPoints stretches of nearly equal length.
    const std::vector<Stretch>& stretches() const { return m_stretches; }
    std::int64_t largest() const { return m_largest; }

private:
    std::vector<Stretch> m_stretches;
    std::int64_t m_enrolments;
    std::int64_t m_largest = 0;
    std::int64_t m_top = 1;
};

// The imbalance after each enrolment, from the conditions (0 .. conditions - 1) in the
// order participants are enrolled.
std::vector<std::int64_t> RunningImbalance(const std::vector<std::int64_t>& enrolmentConditions,
                                           std::int64_t conditions);

} // namespace vexmo
