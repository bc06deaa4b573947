// The two inner loops of the largest designs, as they are and as they could be:
// RandomizeOrder's draws (95.7 million for 1000 participants x 9800 conditions) and
// the formatting of the data lines (9.8 million numbers). Before any timing, the
// candidates are checked against the current code: the same permutations and the same
// generator state afterwards over many seeds and sizes, the same bytes for the lines.
// A difference ends the program with status 1.
//
// Usage: draw_loop_benchmark [--benchmark_filter=...]
#include <algorithm>
#include <array>
#include <benchmark/benchmark.h>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "design/Matrix.h"
#include "design/RandomSource.h"
#include "design/RandomizeOrder.h"
#include "generation/ListingFile.h"
#include "platform/Yield.h"

using namespace vexmo;

namespace {

constexpr std::int64_t kConditions = 9800;

// ---------------------------------------------------------------------------------
// Draws

// The candidate: the generator copied into locals (its state stays in registers),
// floor(u n) as one multiplication of the 53 random bits by n 2^-53 (the same single
// rounding as (m 2^-53) n, since scaling by 2^-53 is exact), the flags a byte array
// that the caller keeps for the whole design (n bytes: in L1 for every n offered),
// no branch on the flag, and the yields counted in a register and handed to the
// Yield in runs.
struct TightSampler
{
    std::vector<std::uint8_t> used;

    void randomizeOrder(SeededRandomSource& source, Yield& yield, std::int32_t* order,
                        std::int64_t n)
    {
        used.assign(static_cast<std::size_t>(n), 0);
        std::uint8_t* const flags = used.data();
        SeededRandomSource generator = source;
        const double scale = static_cast<double>(n) * 0x1.0p-53;
        const std::int64_t last = n - 1;
        std::int64_t placed = 0;
        std::uint32_t pending = 0;
        while (placed < n) {
            const auto bits = static_cast<std::int64_t>(generator.nextBits() >> 11);
            std::int64_t value = static_cast<std::int64_t>(static_cast<double>(bits) * scale);
            value = value < last ? value : last;
            const std::uint8_t fresh = flags[value] ^ 1u;
            order[placed] = static_cast<std::int32_t>(value);
            flags[value] = 1;
            placed += fresh;
            if (++pending == 1024) [[unlikely]] {
                yield(pending);
                pending = 0;
            }
        }
        yield(pending);
        source = generator;
    }
};

// As RandomizeColumns calls it: one permutation per participant.
std::vector<std::int32_t> currentStream(std::uint64_t seed, std::int64_t n, int calls,
                                        std::array<std::uint64_t, 2>& after)
{
    std::vector<std::int32_t> order;
    SeededRandomSource random(seed);
    Yield yield;
    std::vector<std::int32_t> stream;
    for (int i = 0; i < calls; ++i) {
        RandomizeOrder(order, random, yield, n);
        stream.insert(stream.end(), order.begin(), order.begin() + n);
    }
    after = {random.nextBits(), random.nextBits()};
    return stream;
}

std::vector<std::int32_t> tightStream(std::uint64_t seed, std::int64_t n, int calls,
                                      std::array<std::uint64_t, 2>& after)
{
    TightSampler sampler;
    SeededRandomSource random(seed);
    Yield yield;
    std::vector<std::int32_t> stream(static_cast<std::size_t>(n) * calls);
    for (int i = 0; i < calls; ++i)
        sampler.randomizeOrder(random, yield, stream.data() + static_cast<std::size_t>(n) * i, n);
    after = {random.nextBits(), random.nextBits()};
    return stream;
}

bool drawsAgree()
{
    int cases = 0;
    for (std::int64_t n : {1, 2, 3, 4, 5, 7, 10, 24, 100, 500, 1000, 1024, 4096, 9800, 9999}) {
        const int calls = n <= 100 ? 200 : (n <= 1024 ? 20 : 3);
        const int seeds = n <= 1024 ? 50 : 8;
        for (int s = 0; s < seeds; ++s) {
            const std::uint64_t seed =
                0x9E3779B97F4A7C15ULL * static_cast<std::uint64_t>(s + 1) + n;
            std::array<std::uint64_t, 2> currentAfter{}, tightAfter{};
            if (currentStream(seed, n, calls, currentAfter) !=
                    tightStream(seed, n, calls, tightAfter) ||
                currentAfter != tightAfter) {
                std::fprintf(stderr, "draws differ: n %lld, seed %llu\n", static_cast<long long>(n),
                             static_cast<unsigned long long>(seed));
                return false;
            }
            ++cases;
        }
    }
    std::fprintf(stderr, "draws: %d seeds and sizes give the same permutations\n", cases);
    return true;
}

void drawsCounter(benchmark::State& state, std::int64_t draws)
{
    state.counters["ns_per_draw"] = benchmark::Counter(
        static_cast<double>(draws), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// Draws per permutation of n, counted once (the loops below take the same draws).
std::int64_t countDraws(std::uint64_t seed, std::int64_t n, int calls)
{
    struct Counting final : RandomSource
    {
        explicit Counting(std::uint64_t seed) : source(seed) {}
        SeededRandomSource source;
        std::int64_t draws = 0;
        double nextUniform() override
        {
            ++draws;
            return source.nextUniform();
        }
    } counting(seed);
    std::vector<std::int32_t> order;
    Yield yield;
    for (int i = 0; i < calls; ++i)
        RandomizeOrder(order, counting, yield, n);
    return counting.draws;
}

constexpr int kCalls = 100;

void currentRandomizeOrder(benchmark::State& state)
{
    std::vector<std::int32_t> order;
    SeededRandomSource random(12345);
    Yield yield;
    for (auto _ : state) {
        for (int i = 0; i < kCalls; ++i)
            RandomizeOrder(order, random, yield, kConditions);
        benchmark::DoNotOptimize(order.data());
    }
    drawsCounter(state, countDraws(12345, kConditions, kCalls) *
                            static_cast<std::int64_t>(state.iterations()));
}
BENCHMARK(currentRandomizeOrder)->Unit(benchmark::kMillisecond);

void tightRandomizeOrder(benchmark::State& state)
{
    TightSampler sampler;
    SeededRandomSource random(12345);
    Yield yield;
    std::vector<std::int32_t> order(kConditions);
    for (auto _ : state) {
        for (int i = 0; i < kCalls; ++i)
            sampler.randomizeOrder(random, yield, order.data(), kConditions);
        benchmark::DoNotOptimize(order.data());
    }
    drawsCounter(state, countDraws(12345, kConditions, kCalls) *
                            static_cast<std::int64_t>(state.iterations()));
}
BENCHMARK(tightRandomizeOrder)->Unit(benchmark::kMillisecond);

// The floor: the generator and the conversion alone, no flags.
void generatorAlone(benchmark::State& state)
{
    SeededRandomSource random(12345);
    const double scale = static_cast<double>(kConditions) * 0x1.0p-53;
    std::int64_t sum = 0;
    for (auto _ : state) {
        SeededRandomSource generator = random;
        for (int i = 0; i < 1 << 20; ++i)
            sum +=
                static_cast<std::int64_t>(static_cast<double>(generator.nextBits() >> 11) * scale);
        random = generator;
        benchmark::DoNotOptimize(sum);
    }
    drawsCounter(state, (std::int64_t(1) << 20) * static_cast<std::int64_t>(state.iterations()));
}
BENCHMARK(generatorAlone)->Unit(benchmark::kMillisecond);

// ---------------------------------------------------------------------------------
// Numbers

// A design's rows: 100 participants' orders of 1 .. 9800 (a tenth of the largest).
CellMatrix sampleRows()
{
    CellMatrix rows(100, kConditions);
    std::vector<std::int32_t> order;
    SeededRandomSource random(7);
    Yield yield;
    for (std::size_t i = 0; i < rows.rows(); ++i) {
        RandomizeOrder(order, random, yield, kConditions);
        for (std::size_t j = 0; j < rows.columns(); ++j)
            rows(i, j) = static_cast<std::uint16_t>(order[j] + 1);
    }
    return rows;
}

// As the listing is written now: each number through to_chars into the line, the line
// appended to the output with its CR LF.
void currentLines(const CellMatrix& rows, std::string& out)
{
    std::string line;
    for (std::size_t i = 0; i < rows.rows(); ++i) {
        line.clear();
        appendNumber(line, static_cast<std::int64_t>(i + 1));
        const std::uint16_t* cells = rows.row(i);
        for (std::size_t j = 0; j < rows.columns(); ++j) {
            line += kSeparator;
            appendNumber(line, cells[j]);
        }
        out += line;
        out += kLineEnd;
    }
}

// The candidate: every cell value's text and its separator made once, in an 8-byte
// slot; a cell is one 8-byte copy and an advance by its length, straight into the
// output block. The last cell's ",\t" is overwritten by the line's CR LF.
class NumberTable
{
public:
    explicit NumberTable(std::size_t largest) : m_slots(largest + 1)
    {
        for (std::size_t v = 0; v <= largest; ++v) {
            Slot& slot = m_slots[v];
            char* end = std::to_chars(slot.text, slot.text + 6, v).ptr;
            *end++ = ',';
            *end++ = '\t';
            slot.length = static_cast<std::uint8_t>(end - slot.text);
        }
    }

    // Writes the line "first,\tcells...\r\n" at `to` (which has room for 8 bytes more
    // than the line) and returns its end.
    char* line(char* to, std::size_t first, const std::uint16_t* cells, std::size_t count) const
    {
        to = std::to_chars(to, to + 20, first).ptr;
        *to++ = ',';
        *to++ = '\t';
        for (std::size_t j = 0; j < count; ++j) {
            const Slot& slot = m_slots[cells[j]];
            std::memcpy(to, slot.text, 8);
            to += slot.length;
        }
        std::memcpy(to - 2, "\r\n", 2);
        return to;
    }

    static constexpr std::size_t kLongestCell = 7; // "65535,\t"

private:
    struct alignas(8) Slot
    {
        char text[7];
        std::uint8_t length;
    };
    std::vector<Slot> m_slots;
};

void tableLines(const NumberTable& table, const CellMatrix& rows, std::string& out)
{
    const std::size_t most = 24 + rows.columns() * NumberTable::kLongestCell + 8;
    std::vector<char> block(rows.rows() * most);
    char* to = block.data();
    for (std::size_t i = 0; i < rows.rows(); ++i)
        to = table.line(to, i + 1, rows.row(i), rows.columns());
    out.append(block.data(), to);
}

bool linesAgree()
{
    const CellMatrix rows = sampleRows();
    std::string current, candidate;
    currentLines(rows, current);
    tableLines(NumberTable(kConditions), rows, candidate);
    // Every width of number, first and last column values included.
    CellMatrix edges(3, 6);
    const std::uint16_t values[3][6] = {
        {1, 9, 10, 99, 100, 999}, {1000, 9999, 9800, 5, 42, 1}, {7, 9800, 10, 100, 1000, 9999}};
    for (std::size_t i = 0; i < 3; ++i)
        std::copy(values[i], values[i] + 6, edges.row(i));
    currentLines(edges, current);
    tableLines(NumberTable(9999), edges, candidate);
    if (current != candidate) {
        std::fprintf(stderr, "lines differ\n");
        return false;
    }
    std::fprintf(stderr, "lines: %zu bytes the same\n", current.size());
    return true;
}

void currentFormatting(benchmark::State& state)
{
    const CellMatrix rows = sampleRows();
    std::string out;
    out.reserve(rows.rows() * rows.columns() * 7);
    for (auto _ : state) {
        out.clear();
        currentLines(rows, out);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(out.size()) * state.iterations());
    state.counters["ns_per_cell"] = benchmark::Counter(
        static_cast<double>(rows.rows() * rows.columns()) * static_cast<double>(state.iterations()),
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(currentFormatting)->Unit(benchmark::kMillisecond);

void tableFormatting(benchmark::State& state)
{
    const CellMatrix rows = sampleRows();
    const NumberTable table(kConditions);
    const std::size_t most = 24 + rows.columns() * NumberTable::kLongestCell + 8;
    std::vector<char> block(rows.rows() * most);
    std::size_t bytes = 0;
    for (auto _ : state) {
        char* to = block.data();
        for (std::size_t i = 0; i < rows.rows(); ++i)
            to = table.line(to, i + 1, rows.row(i), rows.columns());
        bytes = static_cast<std::size_t>(to - block.data());
        benchmark::DoNotOptimize(block.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(bytes) * state.iterations());
    state.counters["ns_per_cell"] = benchmark::Counter(
        static_cast<double>(rows.rows() * rows.columns()) * static_cast<double>(state.iterations()),
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(tableFormatting)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    if (!drawsAgree() || !linesAgree())
        return 1;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
