#include "design/DesignParameters.h"
#include "design/MatrixShuffles.h"
#include "design/RandomizeOrder.h"
#include "generation/GenerationContext.h"

namespace vexmo {

namespace {

// The between half: participants assigned at random to the between conditions, the
// same number to each, as in a between-subjects design.
void assignBetweenConditions(GenerationContext& context)
{
    const DesignParameters& p = context.parameters;

    context.phase("Generating Random Order...");
    RandomizeOrder(context.RandomOrder, context.random, context.yield, p.TotalParticipants());

    context.phase("Generating Design...");
    context.design.groupLevels = AssignGroupLevels(
        context, p.BetweenVariables, p.NumberOfBetweenConditions(), p.NumberOfParticipants);
    // The between half is complete; the desktop program announces its output here.
    context.phase("Formating Output...");
}

// The within half: every participant an independent random order of the within
// conditions, as in a within-subjects design.
void drawWithinOrders(GenerationContext& context)
{
    const DesignParameters& p = context.parameters;
    const std::int64_t participants = p.TotalParticipants();
    const std::int64_t conditions = p.NumberOfWithinConditions();

    context.phase("Generating Design...");
    CellMatrix inOrder = ConditionsInOrder(participants, conditions, context.yield);

    context.phase("Randomizing Columns...");
    RandomizeColumns(context.RandomOrder, ColumnOrders::DrawnPerRow, context.random, context.yield,
                     participants, conditions, inOrder, context.design.orders);

    context.design.conditionLevels =
        EnumerateConditionLevels(p.WithinVariables, conditions, context.yield);
}

} // namespace

void GenerateSplitPlotDesign(GenerationContext& context)
{
    assignBetweenConditions(context);
    drawWithinOrders(context);
}

} // namespace vexmo
