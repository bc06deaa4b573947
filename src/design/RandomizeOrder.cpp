#include "design/RandomizeOrder.h"

#include "design/DesignParameters.h"
#include "design/RandomSource.h"
#include "platform/Yield.h"

namespace vexmo {

namespace {

// The sampling loop, instantiated for each concrete source so that the hundred
// million draws of the largest designs are not each a virtual call.
template <typename Source>
void sample(DesignParameters& p, Source& random, Yield& yield, std::int64_t n)
{
    std::int32_t* order = p.RandomOrder.data();
    std::uint8_t* used = p.UsedValues.data();
    std::int64_t placed = 0;
    std::int64_t draw = 0;
    while (placed < n) {
        draw = DrawFromUniform(random.nextUniform(), n);
        const std::int64_t value = draw - 1;
        // Branch-free: late in the loop nearly every draw is thrown away. A rejected
        // value lands in the next free entry and is overwritten by the next kept one.
        const std::uint8_t fresh = used[value] ^ 1u;
        order[placed] = static_cast<std::int32_t>(value);
        used[value] = 1;
        placed += fresh;
        yield();
    }
    p.RandomDraw = draw;
    p.OrderCount = placed;
}

} // namespace

void RandomizeOrder(DesignParameters& p, RandomSource& random, Yield& yield, std::int64_t n)
{
    const auto entries = static_cast<std::size_t>(n + 1);
    p.RandomOrder.clear();
    p.RandomOrder.resize(entries, 0);
    p.UsedValues.clear();
    p.UsedValues.resize(entries, 0);
    p.OrderCount = 0;

    if (auto* seeded = dynamic_cast<SeededRandomSource*>(&random))
        sample(p, *seeded, yield, n);
    else if (auto* reseeded = dynamic_cast<ClockReseededRandomSource*>(&random))
        sample(p, *reseeded, yield, n);
    else
        sample(p, random, yield, n);

    p.UsedValues.clear();
    p.UsedValues.shrink_to_fit();
}

} // namespace vexmo
