// Generation plus the listing file for the largest design of each kind, seeded and
// re-seeded from the clock before every draw. Run one case per process
// (--benchmark_filter) for a meaningful peak_rss_mb.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <sys/resource.h>

#include "design/DesignParameters.h"
#include "design/RandomSource.h"
#include "generation/GenerateDesign.h"
#include "platform/GenerationHost.h"

using namespace vexmo;

namespace {

class SizingHost final : public GenerationHost
{
public:
    void handOver(const std::filesystem::path& listingFile) override
    {
        bytes = std::filesystem::file_size(listingFile);
    }
    std::uintmax_t bytes = 0;
};

void fill(std::vector<int>& levels, std::vector<std::string>& labels, const char* prefix,
          std::vector<int> counts)
{
    levels = std::move(counts);
    labels.clear();
    for (std::size_t i = 0; i < levels.size(); ++i)
        labels.push_back(VariableLabel(prefix, static_cast<int>(i + 1), "Variable"));
}

DesignParameters largest(std::int16_t kind)
{
    DesignParameters p;
    p.DesignType = kind;
    switch (kind) {
    case BetweenSubjects:
        p.NumberOfParticipants = 100;
        p.NumberOfVariables = 10;
        fill(p.VariableLevels, p.VariableLabels, "V", std::vector<int>(10, 2));
        break;
    case WithinSubjects:
        p.NumberOfParticipants = 1000;
        p.NumberOfVariables = 5;
        fill(p.VariableLevels, p.VariableLabels, "V", {10, 10, 7, 7, 2});
        break;
    case SplitPlot:
        p.NumberOfParticipants = 100;
        p.NumberOfBetweenVariables = 3;
        p.NumberOfWithinVariables = 5;
        fill(p.BetweenVariableLevels, p.BetweenVariableLabels, "BV", {2, 2, 2});
        fill(p.WithinVariableLevels, p.WithinVariableLabels, "WV", {10, 10, 7, 7, 2});
        break;
    case LatinSquare:
        p.LatinSquareSize = 500;
        p.LatinSquareFormat = 1;
        break;
    }
    return p;
}

template <typename Source>
void generate(benchmark::State& state)
{
    const auto kind = static_cast<std::int16_t>(state.range(0));
    SizingHost host;
    Source random(12345);
    for (auto _ : state) {
        DesignParameters p = largest(kind);
        GenerateDesign(p, random, host);
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["listing_mb"] = static_cast<double>(host.bytes) / 1e6;
    state.counters["peak_rss_mb"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
}

void kinds(benchmark::internal::Benchmark* b)
{
    b->ArgName("design");
    for (int kind = 0; kind <= 3; ++kind)
        b->Arg(kind);
    b->Unit(benchmark::kMillisecond)->UseRealTime();
}

} // namespace

BENCHMARK(generate<SeededRandomSource>)->Name("Seeded")->Apply(kinds);
BENCHMARK(generate<ClockReseededRandomSource>)->Name("ClockReseeded")->Apply(kinds);

BENCHMARK_MAIN();
