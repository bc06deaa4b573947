#!/usr/bin/python3
"""The within-subjects listing of 1000 participants x 9800 conditions (levels 10, 10,
7, 7, 2) as a researcher would write it with numpy: one rng.permutation per
participant, each line joined with ",\\t". The yardstick the speed targets are set
against; numpy_within.py is the same listing from one argsort of a random matrix.

Usage: numpy_lean.py OUTPUT [SEED] [PARTICIPANTS]. Prints the seconds it took on
standard output.
"""
import sys
import time

import numpy as np

LEVELS = [10, 10, 7, 7, 2]


def main():
    out_path = sys.argv[1]
    seed = int(sys.argv[2]) if len(sys.argv) > 2 else 1
    participants = int(sys.argv[3]) if len(sys.argv) > 3 else 1000
    start = time.perf_counter()
    rng = np.random.default_rng(seed)
    conditions = int(np.prod(LEVELS))
    with open(out_path, "w", newline="") as out:
        out.write(" x ".join(map(str, LEVELS)) + " Within Subjects Design\r\n\r\n")
        out.write("SS = Participant Number\r\n")
        for v, levels in enumerate(LEVELS):
            out.write(f"V{v + 1} = Variable {v + 1} ({levels} Levels)\r\n")
        out.write("\r\n")
        for v, levels in enumerate(LEVELS):
            run = int(np.prod(LEVELS[v + 1:]))
            lead = "SS,\t" if v == len(LEVELS) - 1 else "-,\t"
            out.write(lead + ",\t".join(f"V{v + 1}({c // run % levels + 1})"
                                        for c in range(conditions)) + "\r\n")
        for p in range(1, participants + 1):
            order = rng.permutation(conditions) + 1
            out.write(f"{p},\t" + ",\t".join(map(str, order.tolist())) + "\r\n")
    print(f"{time.perf_counter() - start:.3f}")


if __name__ == "__main__":
    main()
