#include "generation/CounterbalancedDesigns.h"

#include "design/CounterbalancedOrders.h"
#include "design/DesignParameters.h"
#include "design/LatinSquares.h"
#include "generation/GenerateDesign.h"
#include "generation/GenerationContext.h"
#include "generation/GenerationError.h"
#include "generation/ListingFile.h"
#include "platform/GenerationHost.h"
#include "platform/Yield.h"

namespace vexmo {

namespace {

void requireDesignType(const DesignParameters& p, DesignTypeValue type, const char* what)
{
    if (p.DesignType != type)
        throw DesignError(std::string("The design is not a ") + what + ".");
}

void writeSquare(GenerationContext& context, LatinSquareMethod method)
{
    DesignParameters& p = context.parameters;
    const auto listing = context.file("data.tmp");
    const CellMatrix& square = p.ShuffledMatrix;

    context.host.setStatusText("Formating Output...");
    context.yield.now();
    ListingFileWriter out(listing, ListingFileWriter::Mode::Create);
    p.DesignTitle = LatinSquareTitle(method, p.LatinSquareSize);
    out.writeLine(p.DesignTitle);
    out.writeLine("");
    WriteLatinSquareRows(p, context.yield, out, square);
    out.close();
    HandOverListing(context, listing);
}

void generateSquare(GenerationContext& context, LatinSquareMethod method)
{
    DesignParameters& p = context.parameters;
    context.host.startFeedback();
    if (method == LatinSquareMethod::Uniform) {
        context.host.setStatusText("Generating Design...");
        context.yield.now();
        p.ShuffledMatrix = UniformLatinSquare(p.LatinSquareSize, context.random, context.yield);
    } else {
        context.host.setStatusText("Generating Random Order...");
        context.yield.now();
        p.ShuffledMatrix = BalancedLatinSquare(p.LatinSquareSize, context.random, context.yield);
    }
    writeSquare(context, method);
}

void generateCounterbalancedWithin(GenerationContext& context, CounterbalancingMethod method,
                                   WithinSubjectsOrder order)
{
    DesignParameters& p = context.parameters;
    Yield& yield = context.yield;
    GenerationHost& host = context.host;
    const auto listing = context.file("data.tmp");

    host.startFeedback();
    CalculateNumberOfConditions(p, yield);
    const std::int64_t conditions = p.NumberOfConditions;
    const auto columns = static_cast<std::size_t>(conditions);
    const auto rows = static_cast<std::size_t>(p.NumberOfParticipants);

    host.setStatusText("Generating Random Order...");
    yield.now();
    const CounterbalancedOrders orders(method, conditions, context.random, yield);

    host.setStatusText("Generating Design...");
    yield.now();
    p.ShuffledMatrix.reset(rows, columns);
    for (std::size_t i = 0; i < rows; ++i) {
        orders.orderOf(static_cast<std::int64_t>(i), p.ShuffledMatrix.row(i));
        yield.setProgress(i + 1, rows);
        yield();
    }
    FillConditionLevels(p, yield, p.VariableLevels, p.NumberOfVariables, conditions);

    host.setStatusText("Formating Output...");
    yield.now();
    ListingFileWriter out(listing, ListingFileWriter::Mode::Create);
    p.DesignTitle = BuildDesignTitle(p.VariableLevels, p.NumberOfVariables,
                                     " way Within Subjects Design", " Within Subjects Design");
    p.DesignTitle += WithinSubjectsOrderSuffix(order);
    out.writeLine(p.DesignTitle);
    WriteWithinSubjectsHead(p, yield, out);
    WriteNumberedRows(p, yield, out, p.ShuffledMatrix);
    out.close();
    HandOverListing(context, listing);
}

} // namespace

std::optional<LatinSquareMethod> LatinSquareMethodFromName(std::string_view name)
{
    if (name == "cyclic")
        return LatinSquareMethod::Cyclic;
    if (name == "uniform")
        return LatinSquareMethod::Uniform;
    if (name == "balanced")
        return LatinSquareMethod::Balanced;
    return std::nullopt;
}

std::optional<WithinSubjectsOrder> WithinSubjectsOrderFromName(std::string_view name)
{
    if (name == "random")
        return WithinSubjectsOrder::Random;
    if (name == "latin")
        return WithinSubjectsOrder::Latin;
    if (name == "balanced")
        return WithinSubjectsOrder::Balanced;
    return std::nullopt;
}

std::string_view LatinSquareMethodHelp()
{
    return "cyclic (the default): the desktop program's square, a cyclic square with its "
           "columns and rows in random order. Quick, but it reaches only a small share of the "
           "squares (144 of the 576 of order 4).\n"
           "uniform: every Latin square of the order equally likely. Drawn by the "
           "Jacobson-Matthews Markov chain from the cyclic square, run for 40 n ln n moves "
           "from proper squares (about 40 n^2 ln n moves in all): twenty times as long as the "
           "statistics we measured take to settle, since no bound on its mixing time is "
           "known. Order 500 takes a few seconds. Use it when the analysis assumes a square "
           "chosen at random from all squares.\n"
           "balanced: a Williams design, in which every treatment immediately follows every "
           "other equally often (n rows for an even order, 2n rows for an odd one), with the "
           "treatments relabelled at random and the rows in random order. Use it when one "
           "treatment may carry over into the next.";
}

std::string_view WithinSubjectsOrderHelp()
{
    return "random (the default): every participant an independent random order of the "
           "conditions.\n"
           "latin: participant p takes row p of a randomized cyclic Latin square over the "
           "conditions, so with a multiple of n participants (n conditions) every condition "
           "takes every position equally often.\n"
           "balanced: participant p takes row p of a randomized Williams square, so in "
           "addition every condition immediately follows every other equally often; this "
           "takes a multiple of n participants for an even n and of 2n for an odd n. Use it "
           "when one condition may carry over into the next.\n"
           "With latin or balanced and a number of participants that is no such multiple, "
           "the orders are counterbalanced only in part, and a warning says so.";
}

std::optional<std::string> CounterbalancingWarning(const DesignParameters& p,
                                                   WithinSubjectsOrder order)
{
    if (order == WithinSubjectsOrder::Random)
        return std::nullopt;
    std::int64_t conditions = 1;
    for (int v = 0; v < p.NumberOfVariables && v < static_cast<int>(p.VariableLevels.size()); ++v)
        conditions *= p.VariableLevels[static_cast<std::size_t>(v)];
    const auto method = order == WithinSubjectsOrder::Latin ? CounterbalancingMethod::Latin
                                                            : CounterbalancingMethod::Balanced;
    if (IsCompletelyCounterbalanced(method, conditions, p.NumberOfParticipants))
        return std::nullopt;
    const std::int64_t rows = RowsForCompleteCounterbalancing(method, conditions);
    const bool one = p.NumberOfParticipants == 1;
    return "warning: " + std::to_string(p.NumberOfParticipants) +
           (one ? " participant is" : " participants are") + " not a multiple of " +
           std::to_string(rows) + ", the " + std::to_string(rows) +
           " orders that complete counterbalancing of " + std::to_string(conditions) +
           " conditions takes; the orders are counterbalanced " + "only in part";
}

std::string LatinSquareTitle(LatinSquareMethod method, int size)
{
    std::string title;
    const int rows = method == LatinSquareMethod::Balanced && size % 2 == 1 ? 2 * size : size;
    appendNumber(title, rows);
    title += " x ";
    appendNumber(title, size);
    if (method == LatinSquareMethod::Uniform)
        title += " Uniform";
    else if (method == LatinSquareMethod::Balanced)
        title += " Balanced";
    title += " Latin Square Design";
    return title;
}

std::string_view WithinSubjectsOrderSuffix(WithinSubjectsOrder order)
{
    switch (order) {
    case WithinSubjectsOrder::Latin:
        return " in Latin Square Orders";
    case WithinSubjectsOrder::Balanced:
        return " in Balanced Latin Square Orders";
    case WithinSubjectsOrder::Random:
        break;
    }
    return {};
}

void GenerateLatinSquare(DesignParameters& p, LatinSquareMethod method, RandomSource& random,
                         GenerationHost& host)
{
    requireDesignType(p, LatinSquare, "Latin square");
    if (method == LatinSquareMethod::Cyclic) {
        GenerateDesign(p, random, host);
        return;
    }
    RunGeneration(p, random, host,
                  [method](GenerationContext& context) { generateSquare(context, method); });
}

std::string GenerateLatinSquareListing(DesignParameters& p, LatinSquareMethod method,
                                       RandomSource& random)
{
    ListingCapture host;
    GenerateLatinSquare(p, method, random, host);
    return std::move(host.listing);
}

void GenerateWithinSubjects(DesignParameters& p, WithinSubjectsOrder order, RandomSource& random,
                            GenerationHost& host)
{
    requireDesignType(p, WithinSubjects, "within-subjects design");
    if (order == WithinSubjectsOrder::Random) {
        GenerateDesign(p, random, host);
        return;
    }
    const auto method = order == WithinSubjectsOrder::Latin ? CounterbalancingMethod::Latin
                                                            : CounterbalancingMethod::Balanced;
    RunGeneration(p, random, host, [method, order](GenerationContext& context) {
        generateCounterbalancedWithin(context, method, order);
    });
}

std::string GenerateWithinSubjectsListing(DesignParameters& p, WithinSubjectsOrder order,
                                          RandomSource& random)
{
    ListingCapture host;
    GenerateWithinSubjects(p, order, random, host);
    return std::move(host.listing);
}

} // namespace vexmo
