#!/usr/bin/env bash
# The list of every cat as LibreOffice Calc opens it: the list of a family whose names hold
# quotes, ampersands and letters beyond ASCII is opened as UTF-8 CSV, saved as a spreadsheet,
# and that is saved as CSV again; its cells must be those of expected/list.csv. Exit code 77
# (skipped) when soffice is missing.
set -u
lynxvale=$(realpath "$1")
here=$(cd "$(dirname "$0")" && pwd)
if ! command -v soffice >/dev/null; then
  echo "SKIPPED: soffice is not installed (Debian package libreoffice-calc-nogui)"
  exit 77
fi
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
profile="file://$scratch/profile"

if ! (cd "$scratch" && "$lynxvale" q d "$here/list_family.txt" l list.csv >/dev/null); then
  echo "FAIL: lynxvale failed"
  exit 1
fi
# 44 a comma, 34 a quote, 76 UTF-8, from the first line.
soffice -env:UserInstallation="$profile" --headless --infilter="CSV:44,34,76,1" \
  --convert-to ods --outdir "$scratch/sheet" "$scratch/list.csv" >/dev/null 2>&1
soffice -env:UserInstallation="$profile" --headless \
  --convert-to "csv:Text - txt - csv (StarCalc):44,34,76,1" --outdir "$scratch/back" \
  "$scratch/sheet/list.ods" >/dev/null 2>&1
if ! diff -u "$here/expected/list.csv" "$scratch/back/list.csv"; then
  echo "FAIL: Calc shows other cells (expected, then shown)"
  exit 1
fi
echo "Calc shows every cell of the list"
