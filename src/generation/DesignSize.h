#pragma once

#include <cstdint>

namespace vexmo {

struct DesignParameters;

// The largest design Vexmo generates, in cells of the listing's data lines. It holds
// the largest within-subjects design (1000 participants x 9800 conditions) with room
// to spare; a split plot can reach 10^9 cells, which no window could show.
inline constexpr std::uint64_t kMaxDesignCells = 10'000'000;

struct DesignSize
{
    std::uint64_t rows = 0;    // data lines: participants, or rows of the square
    std::uint64_t columns = 0; // fields per data line
    std::uint64_t cells() const { return rows * columns; }
};

// The size of the listing's data lines, computed from the counts alone. Level counts
// are capped while multiplying, so absurd inputs cannot overflow.
DesignSize SizeOfDesign(const DesignParameters& parameters);

// Refuses, with DesignError and a message for the user, a design the wizard could
// not have produced (a count out of its list, a level count above what the wizard
// offers, arrays shorter than the counts) or one larger than kMaxDesignCells.
// Takes no memory for the design itself.
void CheckDesign(const DesignParameters& parameters);

} // namespace vexmo
