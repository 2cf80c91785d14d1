#!/usr/bin/env python3
"""Times the data check: whole runs of `lynxvale q d REGISTRY v` against `lynxvale q d REGISTRY`
on tidy registry exports of 100,000 and 1,000,000 cats (dates of birth that agree with the
parents', so that the check finds nothing), and prints the goal: with the check, a million cats
in at most 1.5 times the time of reading them alone (the median of the rounds' ratios).

    bench/pedigree/check_goals.py [PROGRAM] [--rounds N] [--with-findings]

PROGRAM defaults to build/lynxvale of a build with -DLYNXVALE_BENCHMARKS=ON, which also has the
registry writer (bench/pedigree/make_registry). The two kinds of run alternate within each
round, each round starting with the other, so a busy machine slows both alike; the processor
time (user and system) and the peak memory of each are shown too. With --with-findings the
registry whose dates are drawn at random is timed as well, on which the check reports about a
million findings: what a registry full of mistakes costs."""
import argparse
import os
import statistics
import subprocess
import sys
import tempfile

from whole_run import timed_run as run

SIZES = [100_000, 1_000_000]
GOAL = 1.5


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("program", nargs="?", default="build/lynxvale")
    parser.add_argument("--rounds", type=int, default=9)
    parser.add_argument("--with-findings", action="store_true")
    args = parser.parse_args()
    program = os.path.realpath(args.program)
    make_registry = os.path.join(os.path.dirname(program), "bench", "pedigree", "make_registry")

    with tempfile.TemporaryDirectory() as work:
        # (label, registry file, status of a checking run)
        registries = []
        for size in SIZES:
            path = os.path.join(work, f"tidy-{size}.txt")
            subprocess.run([make_registry, str(size), path, "tidy"], check=True)
            registries.append((f"{size:,} cats, tidy", path, 0))
        if args.with_findings:
            path = os.path.join(work, f"random-{SIZES[-1]}.txt")
            subprocess.run([make_registry, str(SIZES[-1]), path], check=True)
            registries.append((f"{SIZES[-1]:,} cats, random dates", path, 2))

        results = {(label, kind): [] for label, _, _ in registries for kind in ("read", "check")}
        for round_number in range(args.rounds):
            kinds = ["read", "check"] if round_number % 2 == 0 else ["check", "read"]
            for label, path, status in registries:
                for kind in kinds:
                    words = [program, "q", "d", path] + (["v"] if kind == "check" else [])
                    results[(label, kind)].append(
                        run(words, work, status if kind == "check" else 0))

    ratios = {}
    for label, _, _ in registries:
        print(label)
        for kind in ("read", "check"):
            rounds = results[(label, kind)]
            walls = [wall for wall, _, _ in rounds]
            used = statistics.median(cpu for _, cpu, _ in rounds)
            peak = max(peak for _, _, peak in rounds) / 1024
            print(f"  {kind:>5}  {statistics.median(walls):6.3f} s median  "
                  f"({min(walls):.3f} to {max(walls):.3f})  processor {used:.3f} s median  "
                  f"peak {peak:6.1f} MiB")
        per_round = [check[0] / read[0]
                     for read, check in zip(results[(label, "read")], results[(label, "check")])]
        ratios[label] = statistics.median(per_round)
        print(f"  check / read: {ratios[label]:.2f} (rounds {min(per_round):.2f} to "
              f"{max(per_round):.2f})")
    print(f"rounds: {args.rounds}")
    million = ratios[registries[len(SIZES) - 1][0]]
    met = million <= GOAL
    print(f"goal {'met    ' if met else 'NOT met'}  checking 1,000,000 cats in at most {GOAL} "
          f"times the reading: {million:.2f}")
    return 0 if met else 1


sys.exit(main())
