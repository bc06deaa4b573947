#include "design/RandomSource.h"

#include <chrono>
#include <random>
#include <time.h>

namespace vexmo {

std::uint64_t splitmix64(std::uint64_t& state)
{
    std::uint64_t z = (state += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}

SeededRandomSource::SeededRandomSource(std::uint64_t seed)
{
    for (auto& word : m_state)
        word = splitmix64(seed);
}

SeededRandomSource SeededRandomSource::fromState(const std::array<std::uint64_t, 4>& state)
{
    SeededRandomSource generator;
    generator.m_state = state;
    return generator;
}

ClockReseededRandomSource::ClockReseededRandomSource()
    : m_generator(seedFromOperatingSystem() ^ timeOfDayNanoseconds())
{}

ClockReseededRandomSource::ClockReseededRandomSource(std::uint64_t seed) : m_generator(seed) {}

std::uint64_t ClockReseededRandomSource::timeOfDayNanoseconds()
{
#ifdef CLOCK_REALTIME_COARSE
    timespec now{};
    clock_gettime(CLOCK_REALTIME_COARSE, &now);
    return static_cast<std::uint64_t>(now.tv_sec) * 1'000'000'000ULL +
           static_cast<std::uint64_t>(now.tv_nsec);
#else
    return static_cast<std::uint64_t>(std::chrono::system_clock::now().time_since_epoch().count());
#endif
}

std::uint64_t seedFromOperatingSystem()
{
    std::random_device device;
    return (static_cast<std::uint64_t>(device()) << 32) ^ device();
}

} // namespace vexmo
