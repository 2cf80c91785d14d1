#!/usr/bin/env bash
# Renders the built manual page as man shows it and fails on any warning of the formatter, on a
# marker the build left unfilled, and on a line that runs past an 80-column terminal.
set -u
page=$1

if ! command -v groff >/dev/null; then
  echo "FAIL: groff is needed to render the manual (Debian package groff-base)"
  exit 1
fi
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

failed=0
if grep -n '@[A-Z][A-Z_]*@' "$page"; then
  echo "FAIL: the build left these markers unfilled"
  failed=1
fi

# man-db renders an 80-column page with a line length of 78 ens.
groff -man -Tutf8 -ww -rLL=78n -z "$page" 2>"$scratch/warnings"
groff -man -Tascii -ww -rLL=78n -P-cbou "$page" >"$scratch/page" 2>>"$scratch/warnings"
if [ -s "$scratch/warnings" ]; then
  echo "FAIL: groff warns:"
  cat "$scratch/warnings"
  failed=1
fi
if awk 'length > 80 { print NR ": " $0; found = 1 } END { exit !found }' "$scratch/page"; then
  echo "FAIL: these lines are wider than 80 columns"
  failed=1
fi
exit "$failed"
