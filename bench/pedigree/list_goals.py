#!/usr/bin/env python3
"""Times whole runs that write the list of every cat, `lynxvale q d REGISTRY l LIST`, against
reading the registry alone, `lynxvale q d REGISTRY`, on three exports of 1,000,000 cats, all
written by bench/pedigree/make_registry: a registry of 60 breeds whose cats are mated at random
within their breeds and years, with litters, studs and foundation cats (`--breeds`); a closed
breed of 40 generations (`--closed`); and a registry whose every cat has parents drawn at
random from all the cats before it, so that the whole registry descends from one pair (the
readers' benchmark export), the hardest case for the list. Times also `f` on a kitten of the
closed breed's last generation, which must show its F. Prints the goals, for the first two:
the list in at most 3 times the reading's time (2 times the aim) and in at most 2 times its
peak memory; for the third, the figures alone.

    bench/pedigree/list_goals.py [PROGRAM] [--rounds N] [--cats N]

PROGRAM defaults to build/lynxvale of a build with -DLYNXVALE_BENCHMARKS=ON. The runs alternate,
so a busy machine slows every side alike; the processor time (user and system) of each run is
shown too, as it varies less than the wall time on a shared machine, and the ratios are taken
round by round."""
import argparse
import os
import statistics
import subprocess
import sys
import tempfile

from whole_run import timed_run


def last_cat(path):
    """The name of the cat declared last in a data file."""
    with open(path, "rb") as data:
        data.seek(max(0, os.path.getsize(path) - 4096))
        lines = data.read().decode("utf-8").splitlines()
    return [line[4:] for line in lines if line.startswith("CAT ")][-1]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("program", nargs="?", default="build/lynxvale")
    parser.add_argument("--rounds", type=int, default=5)
    parser.add_argument("--cats", type=int, default=1_000_000)
    args = parser.parse_args()
    program = os.path.realpath(args.program)
    make_registry = os.path.join(os.path.dirname(program), "bench", "pedigree", "make_registry")

    results = {}
    with tempfile.TemporaryDirectory() as work:
        files = {"registry of breeds": os.path.join(work, "breeds.txt"),
                 "closed breed": os.path.join(work, "closed.txt"),
                 "registry of one pair": os.path.join(work, "registry.txt")}
        subprocess.run([make_registry, "--breeds", str(args.cats), files["registry of breeds"]],
                       check=True)
        subprocess.run([make_registry, "--closed", str(args.cats), files["closed breed"]],
                       check=True)
        subprocess.run([make_registry, str(args.cats), files["registry of one pair"]],
                       check=True)
        kitten = last_cat(files["closed breed"]).replace(" ", "_")
        runs = {}
        for name, path in files.items():
            runs[(name, "read")] = [program, "q", "d", path]
            runs[(name, "list")] = [program, "q", "d", path, "l", "list.csv"]
        runs[("closed breed", "f")] = [program, "q", "d", files["closed breed"], "c", kitten, "f"]
        for key in runs:
            results[key] = []
        for round_number in range(args.rounds):
            # Each round in the other order, so neither side always runs first.
            keys = list(runs) if round_number % 2 == 0 else list(runs)[::-1]
            for key in keys:
                # f must give the kitten its F, not say that its pedigree is too large.
                expect = "Inbreeding coefficient of" if key[1] == "f" else None
                results[key].append(timed_run(runs[key], work, expect=expect))

    print(f"{args.cats:,} cats, {args.rounds} rounds, medians (wall time; processor time)")
    goals = []
    for name in files:
        read, listed = results[(name, "read")], results[(name, "list")]
        sides = [("read", read), ("list", listed)]
        if name == "closed breed":
            sides.append((f"f on {kitten}", results[(name, "f")]))
        for label, rounds in sides:
            print(f"  {name}, {label}: {statistics.median(r[0] for r in rounds):.3f} s; "
                  f"{statistics.median(r[1] for r in rounds):.3f} s; "
                  f"peak {max(r[2] for r in rounds) / 1024:.1f} MiB")
        wall = statistics.median(b[0] / a[0] for a, b in zip(read, listed))
        processor = statistics.median(b[1] / a[1] for a, b in zip(read, listed))
        memory = max(r[2] for r in listed) / max(r[2] for r in read)
        extra = statistics.median(b[1] - a[1] for a, b in zip(read, listed)) / args.cats * 1e6
        print(f"  {name}: the list takes {wall:.2f} times the reading's time "
              f"({processor:.2f} in processor time), {extra:.2f} microseconds of processor time "
              f"a cat beyond the reading, and {memory:.2f} times its peak memory")
        if name == "registry of one pair":
            continue
        goals.append((f"{name}: list in at most 3 times the reading's time: {wall:.2f}",
                      wall <= 3))
        goals.append((f"{name}: list in at most 2 times the reading's memory: {memory:.2f}",
                      memory <= 2))
        goals.append((f"{name}: list in at most 2 times the reading's time (the aim): {wall:.2f}",
                      wall <= 2))
    print("anchors: Holsteins, every animal's F, 8.6 million in 7.2 s: 0.84 microseconds each "
          "(Huang and others, 2025)")
    for text, met in goals:
        print(f"goal {'met    ' if met else 'NOT met'}  {text}")
    return 0 if all(met for _, met in goals[:2] + goals[3:5]) else 1


sys.exit(main())
