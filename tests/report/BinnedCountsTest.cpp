/*
 * Checks how a grid of counts is folded into a limited number of bins along each axis. The first
 * test takes the bin ranges by themselves; the later ones add counts cell by cell and compare
 * sums, cell numbers and means with values worked out here from the same input. Grids whose
 * diagonal cannot occur and arguments outside the grid have tests of their own.
 */
#include "report/BinnedCounts.h"

#include <gtest/gtest.h>
#include <random>
#include <stdexcept>

namespace vexmo {
namespace {

TEST(BinnedCounts, BinsCoverEveryIndexOnceAndDifferInSizeByAtMostOne)
{
    // The sizes lie below, at and above both limits. A size of 2 with a limit of 100 must give 2
    // bins, never empty ones, while 150 gives 100 bins of one or two indices.
    for (std::int64_t bins : {100, 7}) {
        for (std::int64_t size : {1, 2, 7, 99, 100, 101, 150, 199, 1000, 9800}) {
            SCOPED_TRACE("size " + std::to_string(size) + ", at most " + std::to_string(bins));
            const BinnedCounts counts(size, 1, bins);
            EXPECT_EQ(counts.rowBins(), std::min(size, bins));
            // The index at which the next bin must start. Each range begins there and the last one
            // has to end at size - 1, so there can be no gap and no overlap.
            std::int64_t next = 0;
            std::int64_t smallest = size;
            std::int64_t largest = 0;
            for (std::int64_t b = 0; b < counts.rowBins(); ++b) {
                const auto range = counts.rowRange(b);
                ASSERT_EQ(range.first, next);
                ASSERT_LE(range.first, range.last);
                // binOf must undo rowRange: every index in the range of bin b has to lead back to
                // b.
                for (std::int64_t i = range.first; i <= range.last; ++i)
                    ASSERT_EQ(BinnedCounts::binOf(i, size, counts.rowBins()), b) << "index " << i;
                smallest = std::min(smallest, range.last - range.first + 1);
                largest = std::max(largest, range.last - range.first + 1);
                next = range.last + 1;
            }
            EXPECT_EQ(next, size);
            EXPECT_LE(largest - smallest, 1);
        }
    }
}

TEST(BinnedCounts, EachBinHoldsTheSumOfItsRangeAndItsMeanPerCell)
{
    // The fixed seed gives the same grid on every run, so a failure can be repeated.
    std::mt19937 random(5);
    const std::int64_t rows = 150;
    // 37 does not divide evenly by 10, so the column bins differ in width and each mean has to be
    // divided by its own bin's number of cells.
    const std::int64_t columns = 37;
    std::vector<std::uint64_t> grid(rows * columns);
    BinnedCounts counts(rows, columns, 10);
    std::uint64_t total = 0;
    for (std::int64_t r = 0; r < rows; ++r) {
        for (std::int64_t c = 0; c < columns; ++c) {
            const std::uint64_t n = random() % 20;
            grid[r * columns + c] = n;
            counts.add(r, c, n);
            total += n;
        }
    }
    ASSERT_TRUE(counts.binned());
    for (std::int64_t rb = 0; rb < counts.rowBins(); ++rb) {
        for (std::int64_t cb = 0; cb < counts.columnBins(); ++cb) {
            std::uint64_t sum = 0;
            std::int64_t cells = 0;
            for (std::int64_t r = counts.rowRange(rb).first; r <= counts.rowRange(rb).last; ++r)
                for (std::int64_t c = counts.columnRange(cb).first;
                     c <= counts.columnRange(cb).last; ++c) {
                    sum += grid[r * columns + c];
                    ++cells;
                }
            EXPECT_EQ(counts.sum(rb, cb), sum) << rb << ", " << cb;
            EXPECT_EQ(counts.cells(rb, cb), cells);
            EXPECT_DOUBLE_EQ(counts.mean(rb, cb),
                             static_cast<double>(sum) / static_cast<double>(cells));
        }
    }
    EXPECT_EQ(counts.total(), total);
    EXPECT_DOUBLE_EQ(counts.overallMean(), static_cast<double>(total) / (rows * columns));
}

TEST(BinnedCounts, AnImpossibleDiagonalIsLeftOutOfTheCells)
{
    // Five rows stay under the limit of 100, so each bin is a single cell. A diagonal bin then has
    // no cells at all, and its mean must be 0 rather than the result of dividing by zero.
    BinnedCounts exact(5, 5, 100, BinnedCounts::Diagonal::Impossible);
    for (std::int64_t r = 0; r < 5; ++r)
        for (std::int64_t c = 0; c < 5; ++c)
            if (r != c)
                exact.add(r, c, 3);
    for (std::int64_t r = 0; r < 5; ++r) {
        for (std::int64_t c = 0; c < 5; ++c) {
            EXPECT_EQ(exact.cells(r, c), r == c ? 0 : 1);
            EXPECT_DOUBLE_EQ(exact.mean(r, c), r == c ? 0.0 : 3.0);
        }
    }
    // The 20 possible cells hold 60 in all. Dividing by all 25 cells would give 2.4.
    EXPECT_DOUBLE_EQ(exact.overallMean(), 3.0);

    // Binned, a bin on the diagonal holds its width squared less its width cells, so a
    // perfectly even carry-over stays even there too.
    BinnedCounts binned(250, 250, 100, BinnedCounts::Diagonal::Impossible);
    for (std::int64_t r = 0; r < 250; ++r)
        for (std::int64_t c = 0; c < 250; ++c)
            if (r != c)
                binned.add(r, c, 2);
    // 250 rows in 100 bins make widths of 2 and 3. A diagonal bin of width 2 has 4 - 2 = 2 cells
    // holding 4 in all, which is a mean of 2; one of width 3 has 9 - 3 = 6 cells holding 12.
    for (std::int64_t b = 0; b < binned.rowBins(); ++b) {
        const std::int64_t w = binned.rowRange(b).last - binned.rowRange(b).first + 1;
        EXPECT_EQ(binned.cells(b, b), w * w - w);
        EXPECT_DOUBLE_EQ(binned.mean(b, b), 2.0);
        // The modulo pairs the last row bin with column bin 0, so the neighbour is always a bin
        // off the diagonal.
        EXPECT_DOUBLE_EQ(binned.mean(b, (b + 1) % binned.columnBins()), 2.0);
    }
    EXPECT_DOUBLE_EQ(binned.overallMean(), 2.0);
}

TEST(BinnedCounts, RefusesWhatLiesOutsideTheGrid)
{
    BinnedCounts counts(3, 4);
    EXPECT_THROW(counts.add(-1, 0), std::out_of_range);
    EXPECT_THROW(counts.add(3, 0), std::out_of_range);
    EXPECT_THROW(counts.add(0, 4), std::out_of_range);
    // A refused add must leave the total as it was.
    EXPECT_EQ(counts.total(), 0u);
    EXPECT_THROW(BinnedCounts(0, 4), std::invalid_argument);
    // A diagonal that cannot occur needs as many rows as columns, which 3 by 4 does not have.
    EXPECT_THROW(BinnedCounts(3, 4, 100, BinnedCounts::Diagonal::Impossible),
                 std::invalid_argument);
}

} // namespace
} // namespace vexmo
