#!/usr/bin/env bash
# Times a whole run that expands a large binary template against `cat` copying the same file,
# and compares the run's peak memory with the template's size.
#
#   bench/document/expand_vs_copy.sh [program] [size in MiB] [runs]
#
# Defaults: build/lynxvale, 256 MiB, 3 runs; the best time of each side is compared.
# Goals: the run within 2 times the copy's time, its peak memory within the template's size
# plus 16 MiB.
set -eu
program=$(realpath "${1:-build/lynxvale}")
size_mib=${2:-256}
runs=${3:-3}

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
template_bytes=$(stat -c %s template.bin)

best() { sort -n | head -1; }
run_times=() copy_times=() peaks=()
for ((r = 0; r < runs; r++)); do
  /usr/bin/time -f "%e %M" -o lynx.time "$program" q d family.txt c Kit o out.bin i template.bin \
    >/dev/null
  read -r seconds peak_kib <lynx.time
  run_times+=("$seconds")
  peaks+=("$peak_kib")
  /usr/bin/time -f "%e %M" -o copy.time cat template.bin >copy.bin
  read -r seconds _ <copy.time
  copy_times+=("$seconds")
  [ "$(stat -c %s out.bin)" = "$template_bytes" ] || { echo "output length differs" >&2; exit 1; }
  rm -f out.bin copy.bin
done

run_best=$(printf '%s\n' "${run_times[@]}" | best)
copy_best=$(printf '%s\n' "${copy_times[@]}" | best)
peak_max=$(printf '%s\n' "${peaks[@]}" | sort -n | tail -1)
python3 - "$template_bytes" "$run_best" "$copy_best" "$peak_max" <<'REPORT'
import sys
size, run, copy, peak_kib = int(sys.argv[1]), float(sys.argv[2]), float(sys.argv[3]), int(sys.argv[4])
mib = 1 << 20
over = peak_kib * 1024 - size
ratio = run / copy if copy > 0 else float("inf")
print(f"template        {size / mib:.0f} MiB")
print(f"lynxvale run    {run:.2f} s (best)")
print(f"cat copy        {copy:.2f} s (best)")
print(f"time ratio      {ratio:.2f}  (goal: at most 2)")
print(f"peak memory     {peak_kib / 1024:.1f} MiB, {over / mib:+.1f} MiB over the template (goal: at most +16)")
print("goals           " + ("met" if ratio <= 2 and over <= 16 * mib else "NOT met"))
REPORT
