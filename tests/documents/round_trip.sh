#!/usr/bin/env bash
# What a reader sees: expands the LibreOffice fixtures in every format (.docx, .odt, .fodt,
# .doc, RTF, HTML), and the packages that other producers write, in every mode and a
# restriction, has LibreOffice turn each result into plain text (the body) and into PDF (the
# body with headers, footers and text boxes, read back with pdftotext), and compares the lines
# with the expected ones in expected/. Exit code 77 (skipped) when soffice or pdftotext is
# missing.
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
  # traps as LibreOffice saves it, and as other producers write its packages.
  for fixture in traps.docx traps.odt traps.fodt odd_mimetype_last.odt odd_manifest_only.odt \
    odd_default_main.docx odd_local_extra.docx; do
    result="$scratch/$mode-${fixture%.*}-${fixture##*.}.${fixture##*.}"
    if (cd "$scratch" && "$lynxvale" q "${options[@]}" d "$here/family.txt" c Zo o "$result" \
      i "$here/$fixture" >/dev/null); then
      results+=("$result")
    else
      echo "FAIL: $mode $fixture: lynxvale failed"
      failed=1
    fi
  done
done
convert txt "${results[@]}"

for result in "${results[@]}"; do
  name=$(basename "${result%.*}")
  mode=${name%%-*}
  if ! diff -u "$here/expected/$mode.txt" <(lines "$scratch/out/$name.txt") >"$scratch/diff"; then
    echo "FAIL: $name: the text differs (expected, then shown):"
    cat "$scratch/diff"
    failed=1
  fi
  # The odd packages hold the same parts: their text is enough.
  [ "$mode" = sire ] || [[ "$name" != *-traps-* ]] && continue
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
# Word 97-2003, RTF and HTML: old_formats saved by LibreOffice as a .doc (and with 8-bit pieces,
# as Word writes them), as RTF and as HTML, for the family whose values hold RTF's and HTML's
# specials. A .doc keeps its length, so p changes nothing there; a browser collapses the spaces
# that keep a placeholder's room, so the page has lines of its own. Where a text box lands in a
# PDF's text depends on the format, so those lines are compared sorted.
old_results=()
for mode in keep pack sire; do
  case $mode in
    keep) options=() ;;
    pack) options=(p) ;;
    sire) options=(r S) ;;
  esac
  # LibreOffice's own, Word's 8-bit pieces, and pages and a .doc as other producers write them.
  for kind in doc doc8 rtf html xhtml saved fragment utf16 clx; do
    case $kind in
      doc8) fixture=old_formats_8bit.doc ;;
      xhtml) fixture=odd_xhtml.html ;;
      saved) fixture=odd_saved_page.html ;;
      fragment) fixture=odd_fragment.html ;;
      utf16) fixture=odd_utf16.html ;;
      clx) fixture=odd_empty_clx.doc ;;
      *) fixture=old_formats.$kind ;;
    esac
    result="$scratch/old-$mode-$kind.${fixture##*.}"
    if (cd "$scratch" && "$lynxvale" q "${options[@]}" d "$here/family_specials.txt" c Zo \
      o "$result" i "$here/$fixture" >/dev/null); then
      old_results+=("$result")
    else
      echo "FAIL: $mode $kind: lynxvale failed"
      failed=1
    fi
  done
done
convert txt "${old_results[@]}"

for result in "${old_results[@]}"; do
  name=$(basename "${result%.*}")
  kind=${name##*-}
  mode=${name#old-}
  mode=${mode%-*}
  expected=old-$mode
  case $kind in
    doc | doc8 | clx) [ "$mode" = pack ] && expected=old-keep ;;
    html | xhtml | saved | fragment | utf16) expected=$expected.html ;;
  esac
  if ! diff -u "$here/expected/$expected.txt" <(lines "$scratch/out/$name.txt") >"$scratch/diff"; then
    echo "FAIL: $name: the text differs (expected, then shown):"
    cat "$scratch/diff"
    failed=1
  fi
  # The other producers' documents hold the same text: their text is enough.
  case $kind in doc | doc8 | rtf | html) ;; *) continue ;; esac
  [ "$mode" = keep ] || continue
  convert pdf "$result"
  pdftotext "$scratch/out/$name.pdf" "$scratch/out/$name.pdf.txt"
  if ! diff -u "$here/expected/$expected.pdf.txt" \
    <(lines "$scratch/out/$name.pdf.txt" | tr -d '\f' | tr -s ' ' | grep -v '^$' | LC_ALL=C sort) \
    >"$scratch/diff"; then
    echo "FAIL: $name: the PDF's text differs (expected, then shown):"
    cat "$scratch/diff"
    failed=1
  fi
done
# '#' that begins no placeholder stays, in every format and mode, and a comment over a
# placeholder stays with the value: LibreOffice still finds it in the expanded document.
odd_results=()
for mode in keep pack; do
  options=()
  [ "$mode" = pack ] && options=(p)
  for kind in docx odt doc rtf html; do
    result="$scratch/odd-$mode-$kind.$kind"
    if (cd "$scratch" && "$lynxvale" q "${options[@]}" d "$here/family_specials.txt" c Zo \
      o "$result" i "$here/odd_text.$kind" >/dev/null); then
      odd_results+=("$result")
    else
      echo "FAIL: $mode odd_text.$kind: lynxvale failed"
      failed=1
    fi
  done
done
convert txt "${odd_results[@]}"
convert fodt "${odd_results[@]}"
for result in "${odd_results[@]}"; do
  name=$(basename "${result%.*}")
  kind=${name##*-}
  mode=${name#odd-}
  mode=${mode%-*}
  expected=odd-$mode
  case $kind in
    doc) expected=odd-keep ;;
    html) [ "$mode" = keep ] && expected=odd-keep.html ;;
  esac
  if ! diff -u "$here/expected/$expected.txt" <(lines "$scratch/out/$name.txt") >"$scratch/diff"; then
    echo "FAIL: $name: the text differs (expected, then shown):"
    cat "$scratch/diff"
    failed=1
  fi
  # A page's comment is no annotation.
  [ "$kind" = html ] && continue
  if ! tr -d '\n' <"$scratch/out/$name.fodt" |
    grep -Eq '<text:p[^>]*>Sire: Gr([^<]|<text:s[ />][^>]*>)*<office:annotation .*Check the sire'; then
    echo "FAIL: $name: the comment on the sire's name is gone"
    failed=1
  fi
done
[ "$failed" = 0 ] && echo "Every format, mode and the restriction show the expected lines"
exit "$failed"
