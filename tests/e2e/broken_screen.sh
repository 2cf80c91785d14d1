#!/usr/bin/env bash
# Standard output closed, full, or a pipe whose reader went away: --help and --version end at
# once with exit status 1, and so does a run that makes a document, without the document or a
# working file; each says why on standard error, since the text never arrived.
set -u
binary=$1
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
errors="$scratch/errors"
work="$scratch/work"
mkdir "$work"
printf 'CAT Kit\n' >"$work/fam"
printf '[#N#]\n' >"$work/t.txt"

# Runs the words with standard output as `screen` says; gives the exit status.
run() {
  local screen=$1
  shift
  case $screen in
    closed) (cd "$work" && timeout 20 "$binary" "$@" </dev/null 2>"$errors" >&-) ;;
    full) (cd "$work" && timeout 20 "$binary" "$@" </dev/null 2>"$errors" >/dev/full) ;;
    pipe)
      # A pipe whose only reader has gone: opened for reading and writing, then for writing
      # alone, and the first closed.
      rm -f "$scratch/pipe"
      mkfifo "$scratch/pipe"
      exec 3<>"$scratch/pipe" 4>"$scratch/pipe" 3<&-
      (cd "$work" && timeout 20 "$binary" "$@" </dev/null 2>"$errors" >&4)
      local status=$?
      exec 4>&-
      return "$status"
      ;;
  esac
}

failed=0
check() {
  local what=$1 status=$2
  [ "$status" = 1 ] || { echo "FAIL: $what: exit status $status, expected 1"; failed=1; }
  grep -q '^lynxvale: cannot write to standard output: ' "$errors" ||
    { echo "FAIL: $what: standard error says: $(cat "$errors")"; failed=1; }
}

for screen in closed full pipe; do
  for word in --help -h --version -V; do
    run "$screen" "$word"
    check "$word, output $screen" $?
  done
  run "$screen" d fam c Kit i t.txt
  check "a document, output $screen" $?
  left=$(cd "$work" && echo *)
  [ "$left" = "fam t.txt" ] || { echo "FAIL: a document, output $screen, left: $left"; failed=1; }
done
exit "$failed"
