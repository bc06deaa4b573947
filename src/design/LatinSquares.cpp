#include "design/LatinSquares.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "design/CounterbalancedOrders.h"
#include "design/RandomSource.h"
#include "design/RandomizeOrder.h"
#include "platform/Yield.h"

namespace vexmo {

namespace {

constexpr std::uint16_t kNone = 0xFFFF;

// A line of the incidence cube: the coordinates along it whose cell holds 1. A proper
// square has one on every line; an improper one has two on the three lines through
// its single -1 cell.
struct Line
{
    std::uint16_t first = kNone;
    std::uint16_t second = kNone;

    void add(std::uint16_t value)
    {
        if (first == kNone)
            first = value;
        else
            second = value;
    }
    void remove(std::uint16_t value)
    {
        if (first == value) {
            first = second;
            second = kNone;
        } else {
            second = kNone;
        }
    }
    bool holds(std::uint16_t value) const { return first == value || second == value; }
    std::uint16_t pick(bool other) const { return other ? second : first; }
};

// The Latin square as Jacobson and Matthews see it: the n x n x n cube with a 1 at
// (row, column, symbol) for every cell, every line of the cube summing to 1. Their
// moves add +1 and -1 around a 2 x 2 x 2 sub-cube; a move may leave one cell at -1
// (an "improper" square), which the next moves resolve. Every line is indexed three
// ways so a move costs a few table look-ups, not a scan.
class IncidenceCube
{
public:
    explicit IncidenceCube(int n)
        : m_n(n), m_symbols(std::size_t(n) * n), m_columns(std::size_t(n) * n),
          m_rows(std::size_t(n) * n)
    {
        for (int r = 0; r < n; ++r) {
            for (int c = 0; c < n; ++c)
                set(r, c, (c - r + n) % n, true);
        }
    }

    bool proper() const { return !m_improper; }

    // One step of the chain, driven by one uniform number.
    void move(double uniform)
    {
        int r, c, s, r2, c2, s2;
        if (!m_improper) {
            // A cell of the cube that holds 0, uniformly among the n^2 (n - 1).
            const std::int64_t n = m_n;
            const std::int64_t k = DrawFromUniform(uniform, n * n * (n - 1)) - 1;
            r = static_cast<int>(k / (n * (n - 1)));
            c = static_cast<int>(k / (n - 1) % n);
            const int t = static_cast<int>(k % (n - 1));
            s2 = symbols(r, c).first;
            s = t < s2 ? t : t + 1;
            c2 = columns(r, s).first;
            r2 = rows(c, s).first;
        } else {
            // From the -1 cell: one of the two 1s on each of its three lines.
            r = m_badRow;
            c = m_badColumn;
            s = m_badSymbol;
            const auto bits = DrawFromUniform(uniform, 8) - 1;
            r2 = rows(c, s).pick(bits & 1);
            c2 = columns(r, s).pick(bits & 2);
            s2 = symbols(r, c).pick(bits & 4);
        }

        const bool cornerHoldsOne = symbols(r2, c2).holds(static_cast<std::uint16_t>(s2));
        if (m_improper)
            m_improper = false; // (r, c, s) goes from -1 to 0
        else
            set(r, c, s, true);
        // Removals first, so no line ever holds more than two 1s.
        set(r, c, s2, false);
        set(r, c2, s, false);
        set(r2, c, s, false);
        if (cornerHoldsOne) {
            set(r2, c2, s2, false);
        } else {
            m_improper = true;
            m_badRow = r2;
            m_badColumn = c2;
            m_badSymbol = s2;
        }
        set(r, c2, s2, true);
        set(r2, c, s2, true);
        set(r2, c2, s, true);
    }

    CellMatrix square() const
    {
        CellMatrix result{std::size_t(m_n), std::size_t(m_n)};
        for (int r = 0; r < m_n; ++r) {
            for (int c = 0; c < m_n; ++c)
                result(std::size_t(r), std::size_t(c)) = symbols(r, c).first;
        }
        return result;
    }

private:
    Line& symbols(int r, int c) { return m_symbols[std::size_t(r) * m_n + c]; }
    Line& columns(int r, int s) { return m_columns[std::size_t(r) * m_n + s]; }
    Line& rows(int c, int s) { return m_rows[std::size_t(c) * m_n + s]; }
    const Line& symbols(int r, int c) const { return m_symbols[std::size_t(r) * m_n + c]; }

    void set(int r, int c, int s, bool one)
    {
        const auto rr = static_cast<std::uint16_t>(r);
        const auto cc = static_cast<std::uint16_t>(c);
        const auto ss = static_cast<std::uint16_t>(s);
        if (one) {
            symbols(r, c).add(ss);
            columns(r, s).add(cc);
            rows(c, s).add(rr);
        } else {
            symbols(r, c).remove(ss);
            columns(r, s).remove(cc);
            rows(c, s).remove(rr);
        }
    }

    int m_n;
    std::vector<Line> m_symbols; // (row, column) -> symbol
    std::vector<Line> m_columns; // (row, symbol) -> column
    std::vector<Line> m_rows;    // (column, symbol) -> row
    bool m_improper = false;
    int m_badRow = 0;
    int m_badColumn = 0;
    int m_badSymbol = 0;
};

// Instantiated for each concrete source so the moves are not each a virtual call.
//
// The chain is uniform over the proper squares only as watched at its proper
// squares: the squares it passes through when moving from one proper square to the
// next form a chain of their own whose stationary law is uniform. So the length is
// counted in moves made from proper squares, and the square returned is the proper
// one reached after the last of them. (Stopping after a fixed number of all moves
// and going on to the next proper square would favour squares with few intercalates,
// from which more moves lead into improper squares: a chi-square test of order 4
// shows that bias plainly.)
template <typename Source>
void runChain(IncidenceCube& cube, std::uint64_t moves, Source& random, Yield& yield)
{
    std::uint64_t fromProper = 0;
    for (;;) {
        if (cube.proper()) {
            if (fromProper == moves)
                break;
            ++fromProper;
            if ((fromProper & 0x3FF) == 0)
                yield.setProgress(fromProper, moves);
        }
        cube.move(random.nextUniform());
        yield();
    }
}

} // namespace

CellMatrix CyclicLatinSquare(int n)
{
    CellMatrix square{std::size_t(n), std::size_t(n)};
    for (int i = 0; i < n; ++i) {
        for (int c = 0; c < n; ++c)
            square(std::size_t(i), std::size_t(c)) = static_cast<std::uint16_t>((c - i + n) % n);
    }
    return square;
}

std::uint64_t UniformLatinSquareMoves(int n)
{
    // No bound on the mixing time of the Jacobson-Matthews chain is proven, so the
    // length is set by measurement. The unit is n ln n moves from proper squares:
    // each of them is followed by about n moves through improper squares, so it is
    // n^2 ln n moves in all, the coupon-collector time for a move that changes the
    // square in a 2 x 2 corner to reach all n^2 cells. Started from the cyclic square,
    // the slowest statistic we watched, the number of cells still as in the start
    // square (n for a uniform square, n^2 at the start), settles at its stationary
    // level after about 2 units for n = 31, 100, 201 and 500; the number of
    // intercalates (2 x 2 subsquares, none at the start for odd n) after 0.5 units.
    // We run twenty times the slower, 40 units, and at least 1000 moves for the small
    // orders, where the chi-square tests of orders 3 and 4 check the result. Order 500
    // then makes 124,000 moves from proper squares, 62 million moves in all, in
    // about 2.5 s.
    const double size = n;
    const double moves = 40.0 * size * std::log(size);
    return std::max<std::uint64_t>(1000, static_cast<std::uint64_t>(moves));
}

CellMatrix UniformLatinSquare(int n, RandomSource& random, Yield& yield)
{
    return LatinSquareAfterMoves(n, UniformLatinSquareMoves(n), random, yield);
}

CellMatrix LatinSquareAfterMoves(int n, std::uint64_t moves, RandomSource& random, Yield& yield)
{
    IncidenceCube cube(n);
    if (auto* seeded = dynamic_cast<SeededRandomSource*>(&random))
        runChain(cube, moves, *seeded, yield);
    else if (auto* reseeded = dynamic_cast<ClockReseededRandomSource*>(&random))
        runChain(cube, moves, *reseeded, yield);
    else
        runChain(cube, moves, random, yield);
    return cube.square();
}

CellMatrix BalancedLatinSquare(int n, RandomSource& random, Yield& yield)
{
    const CounterbalancedOrders orders(CounterbalancingMethod::Balanced, n, random, yield);
    CellMatrix square(static_cast<std::size_t>(orders.rows()), std::size_t(n));
    for (std::int64_t i = 0; i < orders.rows(); ++i) {
        for (int j = 0; j < n; ++j) {
            square(std::size_t(i), std::size_t(j)) = static_cast<std::uint16_t>(orders.at(i, j));
            yield();
        }
    }
    return square;
}

} // namespace vexmo
