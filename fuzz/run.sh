#!/usr/bin/env bash
# Runs fuzz targets of a build made with -DLYNXVALE_FUZZ=ON, one after another.
#
#   fuzz/run.sh BUILD_FOLDER SECONDS [TARGET ...]
#
# Each target (all of them when none is named: one for every fuzz/*.cc) runs for SECONDS with
# its dictionary, starting from its seed corpus in the repository; the data-file readers take
# inputs of up to 64 KiB. What a run learns goes into BUILD_FOLDER/fuzz/corpus/TARGET, so a
# later run goes on from there and the repository's seeds stay as they are. An input that makes a target fail is kept as
# BUILD_FOLDER/fuzz/findings/TARGET-crash-... (or -leak-, -timeout-, -oom-); reproduce it with
#   BUILD_FOLDER/fuzz/fuzz_TARGET BUILD_FOLDER/fuzz/findings/TARGET-crash-...
# Exits with 1 when any target failed.
set -u
if [ $# -lt 2 ]; then
  echo "usage: $0 BUILD_FOLDER SECONDS [TARGET ...]" >&2
  exit 2
fi
build=$1
seconds=$2
shift 2
here=$(cd "$(dirname "$0")" && pwd)

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for source in "$here"/*.cc; do
    targets+=("$(basename "$source" .cc)")
  done
fi

failed=0
mkdir -p "$build/fuzz/findings"
for name in "${targets[@]}"; do
  binary="$build/fuzz/fuzz_$name"
  if [ ! -x "$binary" ]; then
    echo "FAIL: $binary is not built (cmake --build $build --target lynxvale_fuzzers)"
    failed=1
    continue
  fi
  corpus="$build/fuzz/corpus/$name"
  mkdir -p "$corpus"
  seeds=()
  [ -d "$here/corpus/$name" ] && seeds=("$here/corpus/$name")
  dictionary=()
  [ -f "$here/$name.dict" ] && dictionary=(-dict="$here/$name.dict")
  # The data readers' faults hide in files of many long lines (the reader takes up to 64 lines
  # of 511 characters ahead), far beyond the length libFuzzer would grow its inputs to.
  lengths=()
  case $name in
    data_line | data_file) lengths=(-max_len=65536) ;;
  esac
  log="$build/fuzz/$name.log"
  # No single allocation of the program comes near 64 MiB: a larger one is a finding.
  "$binary" -max_total_time="$seconds" -timeout=10 -malloc_limit_mb=64 -print_final_stats=1 \
    -artifact_prefix="$build/fuzz/findings/$name-" "${dictionary[@]}" "${lengths[@]}" \
    "$corpus" "${seeds[@]}" >"$log" 2>&1
  status=$?
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
  coverage=$(grep -o 'cov: [0-9]*' "$log" | tail -1)
  if [ "$status" = 0 ]; then
    echo "fuzz_$name: ${runs:-?} runs in ${seconds} s, ${coverage:-cov: ?}, no finding"
  else
    echo "FAIL: fuzz_$name (exit status $status); the end of $log:"
    tail -n 40 "$log"
    failed=1
  fi
done
exit "$failed"
