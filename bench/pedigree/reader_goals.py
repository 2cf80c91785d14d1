#!/usr/bin/env python3
"""Times whole runs of `lynxvale q d REGISTRY` on registry exports of 100,000 and 1,000,000 cats
and prints the reading goals: a million cats in under 1.5 s (the median of the rounds) with a
peak memory under 320 MiB, and ten times the cats in at most twelve times the time.

    bench/pedigree/reader_goals.py [PROGRAM] [--against OTHER] [--rounds N]

PROGRAM defaults to build/lynxvale of a build with -DLYNXVALE_BENCHMARKS=ON, which also has the
registry writer (bench/pedigree/make_registry). The runs alternate, so a busy machine slows
every side alike; the processor time (user and system) of each run is shown too, as it varies
less than the wall time on a shared machine. With --against, OTHER (an older build, say) runs
in the same rounds and the time of PROGRAM is given as a share of its time, round by round."""
import argparse
import os
import statistics
import subprocess
import sys
import tempfile

from whole_run import timed_run

SIZES = [100_000, 1_000_000]


def run(program, registry, work):
    """Wall time, processor time and peak memory of reading `registry` alone."""
    return timed_run([program, "q", "d", registry], work)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("program", nargs="?", default="build/lynxvale")
    parser.add_argument("--against")
    parser.add_argument("--rounds", type=int, default=9)
    args = parser.parse_args()
    program = os.path.realpath(args.program)
    programs = [program] + ([os.path.realpath(args.against)] if args.against else [])
    make_registry = os.path.join(os.path.dirname(program), "bench", "pedigree", "make_registry")

    with tempfile.TemporaryDirectory() as work:
        registries = {}
        for size in SIZES:
            registries[size] = os.path.join(work, f"registry-{size}.txt")
            subprocess.run([make_registry, str(size), registries[size]], check=True)
        times = {(p, s): [] for p in programs for s in SIZES}
        peaks = {(p, s): [] for p in programs for s in SIZES}
        processor = {(p, s): [] for p in programs for s in SIZES}
        for round_number in range(args.rounds):
            # Each round starts with another program, so neither always runs first.
            order = programs if round_number % 2 == 0 else programs[::-1]
            for p in order:
                for size in SIZES:
                    seconds, used, peak = run(p, registries[size], work)
                    times[(p, size)].append(seconds)
                    processor[(p, size)].append(used)
                    peaks[(p, size)].append(peak)

    small, large = SIZES
    for p in programs:
        label = "program" if p == program else "against"
        print(f"{label}: {p}")
        for size in SIZES:
            median = statistics.median(times[(p, size)])
            peak = max(peaks[(p, size)]) / 1024
            print(f"  {size:>9,} cats  {median:6.3f} s median  "
                  f"({min(times[(p, size)]):.3f} to {max(times[(p, size)]):.3f})  "
                  f"{size / median:>11,.0f} cats/s  peak {peak:6.1f} MiB  "
                  f"processor {statistics.median(processor[(p, size)]):.3f} s median")
        ratios = [b / a for a, b in zip(times[(p, small)], times[(p, large)])]
        print(f"  ten times the cats: {statistics.median(ratios):.2f} times the time "
              f"(median of the rounds' ratios)")
    if args.against:
        for size in SIZES:
            shares = [a / b for a, b in zip(times[(program, size)], times[(programs[1], size)])]
            print(f"share of the other's time, {size:,} cats: {statistics.median(shares):.2f} "
                  f"(rounds {min(shares):.2f} to {max(shares):.2f})")

    million = statistics.median(times[(program, large)])
    peak = max(peaks[(program, large)]) / 1024
    ratio = statistics.median(
        [b / a for a, b in zip(times[(program, small)], times[(program, large)])])
    print(f"rounds: {args.rounds}")
    goals = [
        (f"1,000,000 cats in under 1.5 s: {million:.3f} s", million < 1.5),
        (f"peak memory under 320 MiB: {peak:.1f} MiB", peak < 320),
        (f"ten times the cats in at most 12 times the time: {ratio:.2f}", ratio <= 12),
    ]
    for text, met in goals:
        print(f"goal {'met    ' if met else 'NOT met'}  {text}")
    return 0 if all(met for _, met in goals) else 1


sys.exit(main())
