#!/usr/bin/python3
"""Seeded output is a promise: the same command line with the same seed gives the same
bytes in every later version. recorded-outputs.json holds the SHA-256 and length of
the standard output of a table of seeded command lines, recorded once by a build that
was known to be right; this test runs them again and compares.

Usage: seeded_outputs.py VEXMO_CLI verify
       seeded_outputs.py VEXMO_CLI record   (only when a change of output is intended)
"""
import hashlib
import json
import os
import subprocess
import sys
from concurrent.futures import ThreadPoolExecutor

HERE = os.path.dirname(os.path.abspath(__file__))
RECORD = os.path.join(HERE, "recorded-outputs.json")

SEEDS = ["0", "42", "20261218", "18446744073709551615"]
LARGEST_WITHIN = ["--variable", "A=10", "--variable", "B=10", "--variable", "C=7",
                  "--variable", "D=7", "--variable", "E=2"]
ODD_NAMES = ["--variable", "Task type=3", "--variable", 'say "hi", then=2',
             "--variable", "Lärm=2", "--variable", "=2"]


def cases():
    """(name, arguments without --seed/--format, seeds, formats)"""
    all_formats = ["listing", "csv", "json"]
    yield "between one", ["between-subjects", "--participants", "1", "--variable", "A=2"], SEEDS, all_formats
    yield "between 10 x 3 x 2", ["between-subjects", "--participants", "10", "--variable", "Dose=3",
                                 "--variable", "Noise=2"], SEEDS, all_formats
    yield "between odd names", ["between-subjects", "--participants", "3"] + ODD_NAMES, SEEDS[:2], all_formats
    yield "between largest", (["between-subjects", "--participants", "100"]
                              + [a for i in range(10) for a in ("--variable", f"V{i}=2")]), SEEDS[1:2], all_formats
    for order in (None, "latin", "balanced"):
        extra = ["--order", order] if order else []
        for participants in ("1", "7", "24"):
            yield f"within {participants} {order}", ["within-subjects", "--participants", participants,
                                                     "--variable", "Time=2", "--variable", "Task=3"] + extra, \
                SEEDS[:3], all_formats
        yield f"within odd names {order}", ["within-subjects", "--participants", "5"] + ODD_NAMES + extra, \
            SEEDS[1:2], all_formats
        yield f"within largest {order}", ["within-subjects", "--participants", "1000"] + LARGEST_WITHIN + extra, \
            SEEDS[1:2], all_formats
    yield "split small", ["split-plot", "--participants", "5", "--between", "Group=2", "--within", "Time=2",
                          "--within", "Task=2"], SEEDS, all_formats
    yield "split odd names", ["split-plot", "--participants", "2", "--between", "Task type=3",
                              "--between", "=2", "--within", "Lärm=2", "--within", 'say "hi", then=3'], \
        SEEDS[:2], all_formats
    yield "split largest", ["split-plot", "--participants", "100", "--between", "G=2", "--between", "H=2",
                            "--between", "I=2", "--within", "A=10", "--within", "B=10", "--within", "C=7",
                            "--within", "D=7", "--within", "E=2"], SEEDS[1:2], all_formats
    for order in ("latin", "balanced"):
        extra = ["--order", order]
        yield f"split small {order}", ["split-plot", "--participants", "5", "--between", "Group=2",
                                       "--within", "Time=2", "--within", "Task=2"] + extra, \
            SEEDS, all_formats
        yield f"split complete {order}", ["split-plot", "--participants", "12", "--between", "Group=2",
                                          "--between", "Site=3", "--within", "Dose=3"] + extra, \
            SEEDS[:2], all_formats
        yield f"split odd names {order}", ["split-plot", "--participants", "2", "--between", "Task type=3",
                                           "--between", "=2", "--within", "Lärm=2",
                                           "--within", 'say "hi", then=3'] + extra, SEEDS[:2], all_formats
        yield f"split largest {order}", ["split-plot", "--participants", "100", "--between", "G=2",
                                         "--between", "H=2", "--between", "I=2", "--within", "A=10",
                                         "--within", "B=10", "--within", "C=7", "--within", "D=7",
                                         "--within", "E=2"] + extra, SEEDS[1:2], all_formats
    for size, symbols in (("2", None), ("5", None), ("26", "letters"), ("26", "numbers"), ("27", None),
                          ("500", None)):
        for method in (None, "uniform", "balanced"):
            if method == "uniform" and size == "500":
                seeds = SEEDS[1:2]
            else:
                seeds = SEEDS[:2]
            args = ["latin-square", "--size", size]
            if symbols:
                args += ["--symbols", symbols]
            if method:
                args += ["--method", method]
            yield f"latin {size} {symbols} {method}", args, seeds, all_formats
    yield "allocation total", ["between-subjects", "--variable", "Dose=3", "--variable", "Noise=2",
                               "--total", "50"], SEEDS, all_formats
    yield "allocation strata", ["between-subjects", "--variable", "Arm=2", "--stratum", "Site A=40",
                                "--stratum", "Site B=25"], SEEDS[:2], all_formats
    yield "allocation blocks", ["between-subjects", "--variable", "Dose=3", "--total", "31",
                                "--block-sizes", "3,6,6"], SEEDS[:2], all_formats
    yield "allocation strata in blocks", ["between-subjects", "--variable", "Dose=3", "--variable", "Lärm=2",
                                          "--stratum", "Site A=20", "--stratum", 'say "hi", then=13',
                                          "--stratum", "=9", "--block-sizes", "6,12"], SEEDS, all_formats
    yield "allocation largest", (["between-subjects", "--variable", "Arm=2"]
                                 + [a for k in range(50) for a in ("--stratum", f"S{k}=200")]
                                 + ["--block-sizes", "2,4,6"]), SEEDS[1:2], all_formats
    yield "latin 7 balanced", ["latin-square", "--size", "7", "--method", "balanced"], SEEDS, all_formats


def run(exe, args):
    result = subprocess.run([exe] + args, stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=600)
    return result.returncode, result.stdout


def main():
    exe, mode = sys.argv[1], sys.argv[2]
    recorded = {} if mode == "record" else json.load(open(RECORD, encoding="utf-8"))
    commands = [args + ["--seed", seed, "--format", fmt]
                for _, args, seeds, formats in cases() for seed in seeds for fmt in formats]

    def outcome(full):
        status, out = run(exe, full)
        return " ".join(full), {"status": status, "bytes": len(out), "sha256": hashlib.sha256(out).hexdigest()}

    with ThreadPoolExecutor(max_workers=min(8, os.cpu_count() or 1)) as pool:
        results = dict(pool.map(outcome, commands))
    failures = []
    if mode == "verify":
        for key, entry in results.items():
            if key not in recorded:
                failures.append(f"{key}: not recorded")
            elif recorded[key] != entry:
                failures.append(f"{key}: {entry} differs from the recorded {recorded[key]}")
    if mode == "record":
        with open(RECORD, "w", encoding="utf-8") as f:
            json.dump(results, f, indent=1, sort_keys=True, ensure_ascii=False)
            f.write("\n")
        print(f"recorded {len(results)} outputs")
        return 0
    for failure in failures:
        print(failure)
    print(f"{len(results) - len(failures)} passed, {len(failures)} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
