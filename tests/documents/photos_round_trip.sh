#!/usr/bin/env bash
# What a reader sees of photos: expands the picture fixtures (pictures.fodt saved by LibreOffice
# as .docx, .odt, .fodt, RTF and HTML) for Zo of family_photos.txt, whose frames are landscape
# and portrait and whose photos are a landscape JPEG, a portrait PNG and a square JPEG named by
# a path into a subfolder. Checks the warnings about the grandparents' photos (broken, missing,
# not given), has LibreOffice turn each result into PDF and checks with pdfimages that each
# photo is placed with its own pixels at the same resolution across and down (its aspect kept),
# and that the four other frames still show the template's picture. Exit code 77 (skipped) when
# soffice or pdfimages is missing.
set -u
lynxvale=$1
here=$(cd "$(dirname "$0")" && pwd)
for tool in soffice pdfimages; do
  if ! command -v "$tool" >/dev/null; then
    echo "SKIPPED: $tool is not installed (Debian packages libreoffice-writer-nogui, poppler-utils)"
    exit 77
  fi
done
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
profile="file://$scratch/profile"
mkdir "$scratch/out"

expected_screen="Photo of Broken: photos/broken.jpg cannot be read as a JPEG picture (its header is cut short)
Photo of Missing: photos/missing.jpg cannot be read (No such file or directory)
Photo of Plain: no IMAGE in the data"
# The photos by their pixels, and the template's picture; each line of pdfimages -list gives a
# picture's width, height and resolution across and down.
photos="192x128 120x160 144x144"
template=32x32

failed=0
fail() {
  echo "FAIL: $*"
  failed=1
}
for format in docx odt fodt rtf html; do
  result="$scratch/photos-$format.$format"
  screen=$(cd "$scratch" && "$lynxvale" q d "$here/family_photos.txt" c Zo o "$result" \
    i "$here/pictures.$format")
  status=$?
  [ "$status" = 0 ] || fail "$format: exit status $status"
  shown=$(printf '%s\n' "$screen" | grep '^Photo of')
  [ "$shown" = "$expected_screen" ] || fail "$format: the warnings differ: $shown"
  soffice -env:UserInstallation="$profile" --headless --convert-to pdf --outdir "$scratch/out" \
    "$result" >/dev/null 2>&1
  pdf="$scratch/out/photos-$format.pdf"
  if [ ! -s "$pdf" ]; then
    fail "$format: LibreOffice did not open the document"
    continue
  fi
  list=$(pdfimages -list "$pdf" | awk 'NR > 2 && $3 == "image" { print $4 "x" $5, $13, $14 }')
  for photo in $photos; do
    placed=$(printf '%s\n' "$list" | awk -v p="$photo" '$1 == p')
    if [ "$(printf '%s\n' "$placed" | grep -c .)" != 1 ]; then
      fail "$format: photo of $photo pixels placed $(printf '%s\n' "$placed" | grep -c .) times"
    elif ! printf '%s\n' "$placed" | awk '{ d = $2 - $3; exit !(d <= 2 && d >= -2) }'; then
      fail "$format: photo of $photo pixels placed out of its aspect (resolution $placed)"
    fi
  done
  kept=$(printf '%s\n' "$list" | awk -v p="$template" '$1 == p' | grep -c .)
  [ "$kept" = 4 ] || fail "$format: the template's picture shows $kept times, not 4"
done
[ "$failed" = 0 ] && echo "Every format places each photo in its frame, its aspect kept"
exit "$failed"
