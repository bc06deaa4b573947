#pragma once

#include <cstdint>

#include "design/Matrix.h"

namespace vexmo {

class RandomSource;
class Yield;

// Latin squares of order n hold the symbols 0 .. n - 1, each once in every row and
// every column. All squares here are CellMatrix tables, the first index the row.

// The cyclic square the Latin-square design starts from: square(i, c) = (c - i) mod n.
CellMatrix CyclicLatinSquare(int n);

// The number of moves from proper squares that the uniform sampler's chain makes for
// order n (see the .cpp for why); the moves through improper squares between them
// come on top.
std::uint64_t UniformLatinSquareMoves(int n);

// A square drawn uniformly from all Latin squares of order n (2 to 500): the
// Jacobson-Matthews Markov chain run from the cyclic square for
// UniformLatinSquareMoves(n) moves from proper squares. One uniform draw per move,
// so a seeded source reproduces the square. Yields after every move.
CellMatrix UniformLatinSquare(int n, RandomSource& random, Yield& yield);

// The chain's state after `moves` moves from the cyclic square (and on to the next
// proper square): UniformLatinSquare with a chosen length, to study its mixing.
CellMatrix LatinSquareAfterMoves(int n, std::uint64_t moves, RandomSource& random, Yield& yield);

// A Williams design: n rows for even n, 2n rows (two squares) for odd n, in which
// every treatment immediately follows every other equally often (once per square for
// even n, twice over the 2n rows for odd n). Randomized by a random relabelling of
// the treatments and a random order of the rows.
CellMatrix BalancedLatinSquare(int n, RandomSource& random, Yield& yield);

} // namespace vexmo
