#!/usr/bin/env bash
# Makes the document fixtures from the hand-written sources in sources/: each source is saved by
# LibreOffice as a Word document (.docx), an OpenDocument text (.odt) and a flat one (.fodt), so
# the fixtures hold the markup a word processor writes. Run it from anywhere; it needs soffice
# (Debian package libreoffice-writer-nogui) and writes beside itself.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
profile=$(mktemp -d)
scratch=$(mktemp -d)
trap 'rm -rf "$profile" "$scratch"' EXIT

for source in "$here"/sources/*.fodt; do
  name=$(basename "$source" .fodt)
  for format in docx odt fodt; do
    soffice -env:UserInstallation="file://$profile" --headless --convert-to "$format" \
      --outdir "$scratch" "$source" >/dev/null 2>&1
    mv "$scratch/$name.$format" "$here/$name.$format"
  done
done
