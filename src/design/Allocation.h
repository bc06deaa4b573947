#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vexmo {

class RandomSource;
class Yield;

// Allocation lists: a total of participants spread over the conditions as evenly as
// the total allows, randomized separately within each stratum, optionally in
// permuted blocks of random sizes so that every stopping point stays near balance.

// What to allocate. Every stratum size is at least the number of conditions; the
// block sizes (possibly none) are multiples of it. A size given twice in the list is
// drawn twice as often.
struct AllocationPlan
{
    std::int64_t conditions = 1;
    std::vector<std::int64_t> strata;     // participants in each stratum, in the order given
    std::vector<std::int64_t> blockSizes; // empty: the stratum is randomized as a whole
};

// A permuted block: each condition size / conditions times, in random order. Only the
// last block of a stratum can be cut, and only when the stratum's size is no sum of
// the block sizes: it then lists fewer participants than its size.
struct AllocationBlock
{
    std::int64_t first = 0; // position (from 0) of its first participant in the stratum
    std::int64_t size = 0;
    std::int64_t listed = 0;

    bool cut() const { return listed < size; }
};

struct StratumAllocation
{
    // The condition (0 .. conditions - 1) of each participant in enrolment order.
    std::vector<std::int32_t> conditions;
    // The conditions that get one participant more than the others (ascending);
    // empty when the size divides evenly.
    std::vector<std::int32_t> extraConditions;
    // In enrolment order, covering every participant; empty without blocks.
    std::vector<AllocationBlock> blocks;
};

// Allocates every stratum of the plan. The draws, which a seed replays, come in this
// order, stratum after stratum as given:
// - without blocks: if the size n leaves a remainder r = n mod conditions,
//   RandomizeOrder(conditions), whose first r values are the extra conditions; then
//   RandomizeOrder(n), which puts slot s at position RandomOrder(s). The slots are
//   the conditions 0, 1, ... repeated n div conditions times, then the extra
//   conditions ascending. (With no remainder this is the between-subjects design's
//   own assignment.)
// - with blocks: the complete blocks cover the largest sum t <= n of block sizes, in
//   enrolment order, each drawn as: the entries of the list (in its order, repeats
//   kept) whose size fits the rest of t and leaves a rest that is again a sum of block
//   sizes are the candidates; if there are c > 1 of them, one uniform number u picks
//   candidate DrawFromUniform(u, c) (from 1), else the one candidate is taken without
//   a draw; then RandomizeOrder(K) places the block's slots 0, 1, ..., conditions - 1,
//   repeated K / conditions times. If r = n - t > 0, a last block of the smallest
//   size is cut after r participants; those r are allocated as a stratum of size r
//   without blocks (above), so the group sizes still differ by at most one.
std::vector<StratumAllocation> AllocateParticipants(const AllocationPlan& plan,
                                                    RandomSource& random, Yield& yield);

// The largest sum of block sizes (each used any number of times) up to n: the part of
// a stratum of n participants that complete blocks fill.
std::int64_t FilledByCompleteBlocks(std::int64_t n, const std::vector<std::int64_t>& blockSizes);

// The number of participants each condition gets, per stratum: `conditions` entries.
std::vector<std::int64_t> GroupSizes(const StratumAllocation& stratum, std::int64_t conditions);

// One participant of an allocation list as the outputs show it and `check` reads it.
struct AllocationEntry
{
    std::int64_t stratum = 1;   // from 1
    std::int64_t sequence = 1;  // from 1 within the stratum: the order of enrolment
    std::int64_t block = 0;     // from 1 within the stratum; 0 without blocks
    std::int64_t blockSize = 0; // 0 without blocks
    std::int64_t condition = 0; // from 0
};

// The strata's participants, stratum after stratum.
std::vector<AllocationEntry> AllocationEntries(const std::vector<StratumAllocation>& strata);

struct AllocationFault
{
    std::size_t entry = 0; // the entry at which the fault shows
    std::string message;
};

// The first entry that breaks what an allocation list promises, if any: strata from 1
// in order, each with its sequence numbers counting from 1, its group sizes within one
// of each other; with blocks, blocks counted from 1 in each stratum, every entry of a
// block of the same size, a multiple of the conditions, every complete block holding
// each condition equally often, and only a stratum's last block cut short.
std::optional<AllocationFault> FindAllocationFault(const std::vector<AllocationEntry>& entries,
                                                   std::int64_t conditions, bool inBlocks);

} // namespace vexmo
