#!/usr/bin/env bash
# What a reader sees in expanded spreadsheets: expands the spreadsheet fixtures (sheet_traps as
# .fods, .ods and .xlsx, saved by LibreOffice Calc, and sheet_rich.xlsx) in each mode and a
# restriction, has Calc turn each result into CSV, a file a sheet, cells as shown, and into PDF
# (with the headers and footers, read back with pdftotext), and compares the lines with the
# expected ones in expected/. Every fixture is also expanded again from its result: with no
# placeholder left it must come out unchanged, in both modes. Exit code 77 (skipped) when
# soffice, LibreOffice Calc or pdftotext is missing.
set -u
lynxvale=$(realpath "$1")
here=$(cd "$(dirname "$0")" && pwd)
for tool in soffice pdftotext; do
  if ! command -v "$tool" >/dev/null; then
    echo "SKIPPED: $tool is not installed (Debian packages libreoffice-calc-nogui, poppler-utils)"
    exit 77
  fi
done
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
profile="file://$scratch/profile"
mkdir -p "$scratch/out"

# csv FILE...: each sheet of each file as out/NAME-SHEET.csv, cells as shown, in UTF-8.
csv() {
  soffice -env:UserInstallation="$profile" --headless \
    --convert-to 'csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false,true,true,false,false,-1' \
    --outdir "$scratch/out" "$@" >/dev/null 2>&1
}
# Without Calc, soffice converts no spreadsheet at all.
printf 'a\n' >"$scratch/probe.csv"
if ! soffice -env:UserInstallation="$profile" --headless --convert-to ods --outdir "$scratch" \
  "$scratch/probe.csv" >/dev/null 2>&1 || [ ! -s "$scratch/probe.ods" ]; then
  echo "SKIPPED: LibreOffice Calc is not installed (Debian package libreoffice-calc-nogui)"
  exit 77
fi

# Plain lines: no byte-order mark, no carriage returns.
lines() { sed -e '1s/^\xEF\xBB\xBF//' -e 's/\r$//' "$1"; }

failed=0
results=()
for mode in keep pack sire; do
  case $mode in
    keep) options=() ;;
    pack) options=(p) ;;
    sire) options=(r S) ;;
  esac
  for fixture in sheet_traps.fods sheet_traps.ods sheet_traps.xlsx sheet_rich.xlsx; do
    name=${fixture%.*}
    result="$scratch/$name-$mode-${fixture##*.}.${fixture##*.}"
    if (cd "$scratch" && "$lynxvale" q "${options[@]}" d "$here/family.txt" c Zo o "$result" \
      i "$here/$fixture" >/dev/null); then
      results+=("$result")
    else
      echo "FAIL: $mode $fixture: lynxvale failed"
      failed=1
      continue
    fi
    # Expanded again, with no placeholder left, a workbook comes out as it went in.
    for again in keep pack; do
      [ "$mode" = keep ] || break
      packed=()
      [ "$again" = pack ] && packed=(p)
      second="$scratch/again-$again-$(basename "$result")"
      if ! (cd "$scratch" && "$lynxvale" q "${packed[@]}" d "$here/family.txt" c Zo \
        o "$second" i "$result" >/dev/null) || ! cmp -s "$result" "$second"; then
        echo "FAIL: $fixture expanded again with $again changed"
        failed=1
      fi
    done
  done
done
# soffice given no file would wait as a server.
[ "${#results[@]}" -gt 0 ] && csv "${results[@]}"

for result in "${results[@]}"; do
  name=$(basename "${result%.*}")
  kind=${name%%-*}
  mode=${name#*-}
  mode=${mode%-*}
  found=0
  for sheet in "$scratch/out/$name"-*.csv; do
    [ -e "$sheet" ] || continue
    found=1
    expected="$here/expected/$kind-$mode-${sheet##*"$name"-}"
    if ! diff -u "$expected" <(lines "$sheet") >"$scratch/diff"; then
      echo "FAIL: $(basename "$sheet"): the cells differ (expected, then shown):"
      cat "$scratch/diff"
      failed=1
    fi
  done
  if [ "$found" = 0 ]; then
    echo "FAIL: $name: LibreOffice Calc could not open it"
    failed=1
  fi
  [ "$mode" = sire ] && continue
  # The PDF shows the headers and footers. Where a cell's text lands among them follows the
  # fonts of the format, so the lines are compared sorted, their blanks squeezed.
  soffice -env:UserInstallation="$profile" --headless --convert-to pdf --outdir "$scratch/out" \
    "$result" >/dev/null 2>&1
  pdftotext "$scratch/out/$name.pdf" "$scratch/out/$name.pdf.txt"
  if ! diff -u "$here/expected/$kind-$mode.pdf.txt" \
    <(lines "$scratch/out/$name.pdf.txt" | tr -d '\f' | tr -s ' ' | sed -e 's/^ //' -e 's/ $//' |
      grep -v '^$' | LC_ALL=C sort) >"$scratch/diff"; then
    echo "FAIL: $name: the PDF's text differs (expected, then shown):"
    cat "$scratch/diff"
    failed=1
  fi
done
[ "$failed" = 0 ] && echo "Every spreadsheet, mode and the restriction show the expected cells"
exit "$failed"
