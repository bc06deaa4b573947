#include "design/DesignParameters.h"
#include "design/RandomizeOrder.h"
#include "generation/GenerationContext.h"

namespace vexmo {

// Every condition repeated once per participant of a condition, laid out in slots;
// a random permutation decides which participant gets which slot.
void GenerateBetweenSubjectsDesign(GenerationContext& context)
{
    const DesignParameters& p = context.parameters;
    if (p.IsAllocationList()) {
        GenerateAllocationList(context);
        return;
    }

    context.phase("Generating Random Order...");
    RandomizeOrder(context.RandomOrder, context.random, context.yield, p.TotalParticipants());

    context.phase("Generating Design...");
    context.design.groupLevels =
        AssignGroupLevels(context, p.Variables, p.NumberOfConditions(), p.NumberOfParticipants);
}

} // namespace vexmo
