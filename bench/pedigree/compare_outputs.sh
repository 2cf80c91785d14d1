#!/usr/bin/env bash
# Runs two builds of the program on the same data and compares, byte for byte, what each shows,
# the exit code and the documents it writes: on a registry export of a million cats, and on many
# random data files (random_data.py) read with several command lines and expanded into a
# template that shows every field and into random raw templates (random_template.py), in both
# modes and under restrictions.
#
#   bench/pedigree/compare_outputs.sh OLD-PROGRAM NEW-PROGRAM [random files] [registry cats]
#
# Defaults: 150 random files and 1,000,000 cats; the registry comes from make_registry, beside
# NEW-PROGRAM in bench/pedigree/ of a build with -DLYNXVALE_BENCHMARKS=ON, or where the
# environment's MAKE_REGISTRY says.
set -eu
old=$(realpath "$1")
new=$(realpath "$2")
files=${3:-150}
cats=${4:-1000000}
here=$(cd "$(dirname "$0")" && pwd)
make_registry=${MAKE_REGISTRY:-$(dirname "$new")/bench/pedigree/make_registry}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Every field of the chosen cat and of its ancestors, with and without layout pictures.
python3 - "$work/dump.txt" <<'TEMPLATE'
import sys
lines = []
for path in ["", "S", "D", "SS", "SD", "DS", "DD", "SSD", "DDS"]:
    for letter in "NABCGRMWI":
        lines.append("[#" + path + letter + " " * (190 - len(path)) + "#]")
    lines.append("[#" + path + "A|@@ @@@ ??/?#] [#" + path + "N|?-?-?-?-@@@#] #" + path + "x#")

with open(sys.argv[1], "w") as out:
    out.write("\n".join(lines) + "\n")
TEMPLATE

# Runs one program with the given words in a fresh folder holding the inputs; leaves there
# what it showed, its exit code and its document.
run() {
  local program=$1 folder=$2
  shift 2
  mkdir -p "$folder"
  cp "$work"/dump.txt "$folder"/
  local status=0
  (cd "$folder" && "$program" "$@" </dev/null >screen 2>stderr) || status=$?
  echo "$status" >"$folder"/status
  rm -f "$folder"/dump.txt
}

echo "CAT Zz Chosen, SIRE T, DAM S, DOB 1.1.2000, PREFIX Grand" >"$work/chosen.txt"

differ=0
compare() {
  local label=$1
  shift
  rm -rf "$work/old" "$work/new"
  run "$old" "$work/old" "$@"
  run "$new" "$work/new" "$@"
  if ! diff -r "$work/old" "$work/new" >/dev/null; then
    echo "DIFFERENT: $label: $*"
    diff -r "$work/old" "$work/new" | head -20
    differ=1
  fi
}

for ((seed = 1; seed <= files; seed++)); do
  python3 "$here/random_data.py" "$seed" "$work/a.txt" "$work/names"
  python3 "$here/random_data.py" $((seed + 100000)) "$work/b.txt"
  mapfile -t names <"$work/names"
  python3 "$here/random_template.py" "$seed" "$work/template.bin"
  compare "seed $seed" d "$work/a.txt" d "$work/b.txt" c "${names[0]}" i dump.txt
  compare "seed $seed" q d "$work/a.txt" c "${names[1]}" p r S i dump.txt
  compare "seed $seed" d "$work/b.txt" d "$work/a.txt" c "${names[2]}" r d i dump.txt
  # A cat sure to be found, whose ancestors are whatever the random file made.
  compare "seed $seed" d "$work/a.txt" d "$work/chosen.txt" c Zz_Chosen i "$work/template.bin" \
    p i "$work/template.bin"
  compare "seed $seed" d "$work/b.txt" d "$work/chosen.txt" c zz r sd o out.bin \
    i "$work/template.bin"
done
echo "random data files: $files compared"

if [ "$cats" -gt 0 ]; then
  "$make_registry" "$cats" "$work/registry.txt"
  # A second file that goes back to cats all over the registry and shows them.
  python3 - "$cats" "$work/show.txt" <<'SHOW'
import sys
count = int(sys.argv[1])
def name(index):
    kCatteries = ["Bellavista", "Tovan", "Rusty", "Marla", "Silverpaw", "Kingsmead", "Oakholme",
                  "Zephyr"]
    kGiven = ["Tom", "Sue", "Fred", "Bella", "Max", "Luna", "Oscar", "Misty", "Shadow", "Ginger"]
    mixed = (index * 2654435761) & 0xFFFFFFFF
    mixed ^= mixed >> 15
    return "%s %s %08X" % (kCatteries[mixed % 8], kGiven[mixed % 10],
                           (index * 2654435761) & 0xFFFFFFFF)
with open(sys.argv[2], "w") as out:
    for index in range(0, count, max(1, count // 3000)):
        out.write("UPDATE %s, SHOW\n" % name(index))
        out.write("UPDATE %s, SHOW\n" % name(index)[:12])
    out.write("UPDATE Nobody\nCAT Bellavista Tom, SHOW, SIRE Zephyr, DAM T, SHOW\n")
SHOW
  newest=$(python3 -c "
m=(($cats-1)*2654435761)&0xFFFFFFFF;x=m^(m>>15)
c=['Bellavista','Tovan','Rusty','Marla','Silverpaw','Kingsmead','Oakholme','Zephyr']
g=['Tom','Sue','Fred','Bella','Max','Luna','Oscar','Misty','Shadow','Ginger']
print('%s_%s_%08X'%(c[x%8],g[x%10],m))")
  compare "registry of $cats cats" d "$work/registry.txt" d "$work/show.txt" c "$newest" i dump.txt
  echo "registry of $cats cats: compared"
fi

if [ "$differ" != 0 ]; then
  echo "outputs differ"
  exit 1
fi
echo "outputs identical"
