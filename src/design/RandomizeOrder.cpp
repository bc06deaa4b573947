#include "design/RandomizeOrder.h"

#include "design/RandomSource.h"
#include "platform/Yield.h"

namespace vexmo {

namespace {

// The sampling loop, instantiated for each concrete source so that the hundred
// million draws of the largest designs are not each a virtual call.
template <typename Source>
void sample(std::int32_t* order, std::uint8_t* used, Source& random, Yield& yield, std::int64_t n)
{
    std::int64_t placed = 0;
    while (placed < n) {
        const std::int64_t draw = DrawFromUniform(random.nextUniform(), n);
        const std::int64_t value = draw - 1;
        // Branch-free: late in the loop nearly every draw is thrown away. A rejected
        // value lands in the next free entry and is overwritten by the next kept one.
        const std::uint8_t fresh = used[value] ^ 1u;
        order[placed] = static_cast<std::int32_t>(value);
        used[value] = 1;
        placed += fresh;
        yield();
    }
}

// The seeded loop, where the largest designs spend their time: the generator copied
// into locals, so its state stays in registers; floor(u n) as one multiplication of
// the 53 random bits by n 2^-53, which rounds exactly as (m 2^-53) n does, scaling
// by a power of two being exact; the yields counted in a register and handed over in
// runs. The same draws, values and order as the loop above.
[[gnu::noinline]] void sampleSeeded(std::int32_t* order, std::uint8_t* used,
                                    SeededRandomSource& random, Yield& yield, std::int64_t n)
{
    SeededRandomSource generator = random;
    const double scale = static_cast<double>(n) * 0x1.0p-53;
    const std::int64_t last = n - 1;
    std::int64_t placed = 0;
    std::uint32_t pending = 0;
    while (placed < n) {
        const auto bits = static_cast<std::int64_t>(generator.nextBits() >> 11);
        auto value = static_cast<std::int64_t>(static_cast<double>(bits) * scale);
        value = value < last ? value : last;
        const std::uint8_t fresh = used[value] ^ 1u;
        order[placed] = static_cast<std::int32_t>(value);
        used[value] = 1;
        placed += fresh;
        if (++pending == 1024) [[unlikely]] {
            yield(pending);
            pending = 0;
        }
    }
    yield(pending);
    random = generator;
}

} // namespace

void RandomizeOrder(std::vector<std::int32_t>& RandomOrder, RandomSource& random, Yield& yield,
                    std::int64_t n)
{
    const auto entries = static_cast<std::size_t>(n + 1);
    RandomOrder.clear();
    RandomOrder.resize(entries, 0);
    // Flags of the numbers placed so far; gone when the order is complete.
    std::vector<std::uint8_t> usedValues(entries, 0);

    if (auto* seeded = dynamic_cast<SeededRandomSource*>(&random))
        sampleSeeded(RandomOrder.data(), usedValues.data(), *seeded, yield, n);
    else if (auto* reseeded = dynamic_cast<ClockReseededRandomSource*>(&random))
        sample(RandomOrder.data(), usedValues.data(), *reseeded, yield, n);
    else
        sample(RandomOrder.data(), usedValues.data(), random, yield, n);
}

} // namespace vexmo
