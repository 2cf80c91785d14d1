#!/usr/bin/env bash
# --help and --version with standard output closed or full: they end at once with exit status 1
# and say why on standard error, since the text that was asked for never arrived.
set -u
binary=$1
errors=$(mktemp)
trap 'rm -f "$errors"' EXIT

failed=0
for word in --help -h --version -V; do
  for screen in closed full; do
    if [ "$screen" = closed ]; then
      timeout 20 "$binary" "$word" </dev/null 2>"$errors" >&-
    else
      timeout 20 "$binary" "$word" </dev/null 2>"$errors" >/dev/full
    fi
    status=$?
    [ "$status" = 1 ] || { echo "FAIL: $word, output $screen: exit status $status, expected 1"; failed=1; }
    grep -q '^lynxvale: cannot write to standard output: ' "$errors" ||
      { echo "FAIL: $word, output $screen: standard error says: $(cat "$errors")"; failed=1; }
  done
done
exit "$failed"
