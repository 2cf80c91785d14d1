#!/usr/bin/env bash
# Times whole runs that expand a large binary template against `cat` copying the same file, in
# alternating rounds, and measures the runs' peak memory.
#
#   bench/document/expand_vs_copy.sh [program] [size in MiB] [rounds]
#
# Defaults: build/lynxvale, 256 MiB, 9 rounds. Goals: the run's median time within 1.4 times
# the median of `cat`, and its peak memory under 16 MiB whatever the template's size.
set -eu
program=$(realpath "${1:-build/lynxvale}")
size_mib=${2:-256}
rounds=${3:-9}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

cat >family.txt <<'DATA'
CAT Tom, MALE, PREFIX Grand, DOB 12Mar1994, REG AB123
CAT Mia, FEMALE
CAT Kit, SIRE Tom, DAM Mia, MERITS 7
DATA

# Binary bytes with a placeholder about every kilobyte; the blocks vary so that no two
# neighbouring placeholders are alike.
python3 - "$size_mib" <<'GEN'
import random, sys
size = int(sys.argv[1]) << 20
placeholders = [b"#SN            #", b"#SA|@@ @@@ @@@@#", b"#DN    #", b"#M  #", b"#SG     #",
                b"#N|?-?-?-?#", b"#Tom# ", b"#SSSN              #"]
rng = random.Random(1)
blocks = []
for i in range(64):
    body = bytes(b if b != 0x23 else 0x24 for b in rng.randbytes(1008))
    blocks.append(body + placeholders[i % len(placeholders)])
with open("template.bin", "wb") as out:
    written = 0
    i = 0
    while written < size:
        block = blocks[i % len(blocks)][: size - written]
        out.write(block)
        written += len(block)
        i += 1
GEN

python3 - "$program" "$rounds" <<'RUN'
import os, statistics, subprocess, sys, time
program, rounds = sys.argv[1], int(sys.argv[2])
size = os.path.getsize("template.bin")

def run(words, output):
    """Wall time and peak resident memory (KiB) of one run writing `output`. The peak comes from
    /usr/bin/time, a small program: a child's peak as the kernel counts it includes that of the
    process it was started from, which for this script would be the Python interpreter."""
    with open(output if words[0] == "cat" else os.devnull, "wb") as out:
        started = time.perf_counter()
        status = subprocess.call(["/usr/bin/time", "-f", "%M", "-o", "peak.txt"] + words,
                                 stdout=out, stdin=subprocess.DEVNULL)
        seconds = time.perf_counter() - started
    if status != 0:
        sys.exit(f"{words[0]} ended with status {status}")
    if os.path.getsize(output) != size:
        sys.exit("the output's length differs from the template's")
    os.remove(output)
    with open("peak.txt") as peak:
        return seconds, int(peak.read().split()[-1])

runs, copies, peaks = [], [], []
for r in range(rounds):
    # Each round starts with another side, so neither always runs first.
    sides = ["lynxvale", "cat"] if r % 2 == 0 else ["cat", "lynxvale"]
    for side in sides:
        if side == "lynxvale":
            seconds, peak = run([program, "q", "d", "family.txt", "c", "Kit", "o", "out.bin",
                                 "i", "template.bin"], "out.bin")
            runs.append(seconds)
            peaks.append(peak)
        else:
            seconds, _ = run(["cat", "template.bin"], "copy.bin")
            copies.append(seconds)

mib = 1 << 20
run_median, copy_median = statistics.median(runs), statistics.median(copies)
ratios = [a / b for a, b in zip(runs, copies)]
peak = max(peaks) / 1024
ratio = run_median / copy_median
print(f"template        {size / mib:.0f} MiB, {rounds} alternating rounds")
print(f"lynxvale run    {run_median:.3f} s median ({min(runs):.3f} to {max(runs):.3f}), "
      f"{size / mib / run_median:.0f} MiB/s")
print(f"cat copy        {copy_median:.3f} s median ({min(copies):.3f} to {max(copies):.3f})")
print(f"time ratio      {ratio:.2f} of the medians, rounds {min(ratios):.2f} to "
      f"{max(ratios):.2f} (goal: at most 1.4)")
print(f"peak memory     {peak:.1f} MiB (goal: under 16)")
print("goals           " + ("met" if ratio <= 1.4 and peak < 16 else "NOT met"))
sys.exit(0 if ratio <= 1.4 and peak < 16 else 1)
RUN
