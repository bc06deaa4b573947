#!/usr/bin/python3
"""The within-subjects listing of 1000 participants x 9800 conditions (levels 10, 10,
7, 7, 2) written by a plain numpy script: the yardstick for the design core's speed.

Usage: numpy_within.py OUTPUT [SEED]. Prints the seconds it took on standard output.
"""
import sys
import time

import numpy as np

LEVELS = [10, 10, 7, 7, 2]
PARTICIPANTS = 1000


def main():
    out_path = sys.argv[1]
    seed = int(sys.argv[2]) if len(sys.argv) > 2 else 1
    start = time.perf_counter()
    rng = np.random.default_rng(seed)
    conditions = int(np.prod(LEVELS))
    orders = np.argsort(rng.random((PARTICIPANTS, conditions)), axis=1) + 1

    with open(out_path, "w", newline="") as out:
        out.write(" x ".join(map(str, LEVELS)) + " Within Subjects Design\r\n\r\n")
        out.write("SS = Participant Number\r\n")
        for v, levels in enumerate(LEVELS):
            out.write(f"V{v + 1} = Variable {v + 1} ({levels} Levels)\r\n")
        out.write("\r\n")
        codes = np.arange(conditions)
        for v, levels in enumerate(LEVELS):
            run = int(np.prod(LEVELS[v + 1:]))
            level = codes // run % levels + 1
            lead = "SS,\t" if v == len(LEVELS) - 1 else "-,\t"
            out.write(lead + ",\t".join(f"V{v + 1}({x})" for x in level) + "\r\n")
        for p, row in enumerate(orders, start=1):
            out.write(f"{p},\t" + ",\t".join(map(str, row.tolist())) + "\r\n")
    print(f"{time.perf_counter() - start:.3f}")


if __name__ == "__main__":
    main()
