#!/usr/bin/env bash
# What a reader sees: expands the LibreOffice fixtures in every format, mode and a restriction,
# has LibreOffice turn each result into plain text (the body) and into PDF (the body with
# headers, footers and text boxes, read back with pdftotext), and compares the lines with the
# expected ones in expected/. Exit code 77 (skipped) when soffice or pdftotext is missing.
set -u
lynxvale=$1
here=$(cd "$(dirname "$0")" && pwd)
for tool in soffice pdftotext; do
  if ! command -v "$tool" >/dev/null; then
    echo "SKIPPED: $tool is not installed (Debian packages libreoffice-writer-nogui, poppler-utils)"
    exit 77
  fi
done
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
profile="file://$scratch/profile"

# One document at a time: LibreOffice leaves headers out of a PDF when it converts several.
convert() {
  local format=$1
  shift
  soffice -env:UserInstallation="$profile" --headless --convert-to "$format" \
    --outdir "$scratch/out" "$@" >/dev/null 2>&1
}

# Plain lines: no byte-order mark, no carriage returns, no trailing blanks, no empty lines.
lines() { sed -e '1s/^\xEF\xBB\xBF//' -e 's/\r$//' -e 's/[[:space:]]*$//' "$1" | grep -v '^$'; }

failed=0
mkdir -p "$scratch/out"
results=()
for mode in keep pack sire; do
  case $mode in
    keep) options=() ;;
    pack) options=(p) ;;
    sire) options=(r S) ;;
  esac
  for format in docx odt fodt; do
    result="$scratch/$mode-$format.$format"
    if (cd "$scratch" && "$lynxvale" q "${options[@]}" d "$here/family.txt" c Zo o "$result" \
      i "$here/traps.$format" >/dev/null); then
      results+=("$result")
    else
      echo "FAIL: $mode $format: lynxvale failed"
      failed=1
    fi
  done
done
convert txt "${results[@]}"

for result in "${results[@]}"; do
  name=$(basename "${result%.*}")
  mode=${name%-*}
  if ! diff -u "$here/expected/$mode.txt" <(lines "$scratch/out/$name.txt") >"$scratch/diff"; then
    echo "FAIL: $name: the text differs (expected, then shown):"
    cat "$scratch/diff"
    failed=1
  fi
  [ "$mode" = sire ] && continue
  # PDF text keeps the words and their order; its spacing follows the fonts, so blanks are
  # squeezed.
  convert pdf "$result"
  pdftotext "$scratch/out/$name.pdf" "$scratch/out/$name.pdf.txt"
  if ! diff -u "$here/expected/$mode.pdf.txt" \
    <(lines "$scratch/out/$name.pdf.txt" | tr -d '\f' | tr -s ' ' | grep -v '^$') >"$scratch/diff"; then
    echo "FAIL: $name: the PDF's text differs (expected, then shown):"
    cat "$scratch/diff"
    failed=1
  fi
done
[ "$failed" = 0 ] && echo "Every format, mode and the restriction show the expected lines"
exit "$failed"
