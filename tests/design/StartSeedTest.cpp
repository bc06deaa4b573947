// A run that names no seed draws one. Two starts in the same instant must differ even
// where the entropy source gives the same value every time (std::random_device may be
// deterministic), so the stub here is deterministic on purpose.
#include <cstdint>
#include <gtest/gtest.h>
#include <latch>
#include <set>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "design/RandomSource.h"

using namespace vexmo;

namespace {

std::uint64_t deterministicEntropy()
{
    return 42;
}

constexpr int kPairs = 500;

} // namespace

TEST(StartSeed, TwoThreadsStartingTogetherDrawDifferentSeeds)
{
    std::set<std::uint64_t> seeds;
    for (int pair = 0; pair < kPairs; ++pair) {
        std::uint64_t drawn[2][2] = {};
        std::latch start(2);
        auto draw = [&](int which) {
            start.arrive_and_wait();
            drawn[which][0] = DrawSeed(deterministicEntropy);
            drawn[which][1] = DrawSeed(deterministicEntropy);
        };
        std::thread first(draw, 0);
        std::thread second(draw, 1);
        first.join();
        second.join();
        for (const auto& thread : drawn)
            seeds.insert({thread[0], thread[1]});
    }
    EXPECT_EQ(seeds.size(), 4u * kPairs) << "every seed drawn differs from every other";
}

TEST(StartSeed, TwoProcessesStartingTogetherDrawDifferentSeeds)
{
    std::set<std::uint64_t> seeds;
    for (int pair = 0; pair < kPairs; ++pair) {
        int go[2];
        int results[2];
        ASSERT_EQ(::pipe(go), 0);
        ASSERT_EQ(::pipe(results), 0);
        pid_t children[2];
        for (pid_t& child : children) {
            child = ::fork();
            ASSERT_GE(child, 0);
            if (child == 0) {
                char byte = 0;
                const bool released = ::read(go[0], &byte, 1) == 1;
                const std::uint64_t seed = DrawSeed(deterministicEntropy);
                const bool sent = ::write(results[1], &seed, sizeof seed) == sizeof seed;
                ::_exit(released && sent ? 0 : 1);
            }
        }
        ::close(go[0]);
        ::close(results[1]);
        ASSERT_EQ(::write(go[1], "go", 2), 2); // both at once
        ::close(go[1]);
        for (int i = 0; i < 2; ++i) {
            std::uint64_t seed = 0;
            ASSERT_EQ(::read(results[0], &seed, sizeof seed), static_cast<ssize_t>(sizeof seed));
            seeds.insert(seed);
        }
        ::close(results[0]);
        for (const pid_t child : children) {
            int status = 0;
            ASSERT_EQ(::waitpid(child, &status, 0), child);
            ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        }
    }
    EXPECT_EQ(seeds.size(), 2u * kPairs) << "every seed drawn differs from every other";
}
