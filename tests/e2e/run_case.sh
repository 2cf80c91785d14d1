#!/usr/bin/env bash
# Runs one end-to-end case of the program and compares what it did, byte for byte.
#
# A case is a folder:
#   args     the command-line words, one a line (an empty line is an empty word)
#   keys     optional: what standard input holds (absent: nothing, as /dev/null)
#   limits   optional: arguments of bash's ulimit for the run alone, such as `-f 1` (no file
#            written beyond 1 KiB: the write fails as on a full disk)
#   input/   optional: files laid in the empty working folder before the run
#   shared   optional: paths in the repository, one a line, laid at the same paths in the
#            working folder (so a case can run on the shipped examples themselves)
#   screen   what the program must write on standard output
#   status   optional: the exit status it must end with (absent: 0)
#   output/  optional: files the run must leave in the working folder; any other file that
#            appears or changes there is a failure
set -u
binary=$1
case_dir=$2
repository=$3

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
work="$scratch/work"
mkdir "$work" "$scratch/before"
if [ -d "$case_dir/input" ]; then
  cp -R "$case_dir/input/." "$work/"
fi
if [ -f "$case_dir/shared" ]; then
  while IFS= read -r path; do
    [ -n "$path" ] || continue
    mkdir -p "$work/$(dirname "$path")"
    cp "$repository/$path" "$work/$path"
  done <"$case_dir/shared"
fi
cp -R "$work/." "$scratch/before/"

words=()
if [ -f "$case_dir/args" ]; then mapfile -t words <"$case_dir/args"; fi
keys=/dev/null
if [ -f "$case_dir/keys" ]; then keys="$case_dir/keys"; fi
limits=()
if [ -f "$case_dir/limits" ]; then read -r -a limits <"$case_dir/limits"; fi

(cd "$work" && { [ ${#limits[@]} -eq 0 ] || ulimit "${limits[@]}"; } &&
  "$binary" "${words[@]}" <"$keys" >"$scratch/screen" 2>"$scratch/stderr")
status=$?

failed=0
fail() {
  echo "FAIL: $*"
  failed=1
}

expected_status=0
if [ -f "$case_dir/status" ]; then expected_status=$(tr -d '[:space:]' <"$case_dir/status"); fi
[ "$status" = "$expected_status" ] || fail "exit status $status, expected $expected_status"

if ! cmp -s "$scratch/screen" "$case_dir/screen"; then
  fail "screen output differs (expected, then actual):"
  diff -u --text "$case_dir/screen" "$scratch/screen" | sed -n '3,60p'
fi

# Every file now in the working folder must be an untouched input or an expected output.
while IFS= read -r -d '' path; do
  name=${path#"$work/"}
  if [ -f "$case_dir/output/$name" ]; then
    cmp -s "$path" "$case_dir/output/$name" || fail "file $name differs from output/$name"
  elif [ -f "$scratch/before/$name" ]; then
    cmp -s "$path" "$scratch/before/$name" || fail "input file $name was changed"
  else
    fail "unexpected file $name"
  fi
done < <(find "$work" -type f -print0)
if [ -d "$case_dir/output" ]; then
  while IFS= read -r -d '' path; do
    name=${path#"$case_dir/output/"}
    [ -f "$work/$name" ] || fail "expected file $name was not written"
  done < <(find "$case_dir/output" -type f -print0)
fi

if [ "$failed" != 0 ] && [ -s "$scratch/stderr" ]; then
  echo "standard error:"
  head -c 4000 "$scratch/stderr"
fi
exit "$failed"
