#!/usr/bin/env bash
# Makes the word-processor certificates pedigree.docx and pedigree.odt from the OpenDocument
# source in sources/, laid out as pedigree.html is, by saving it with LibreOffice (Debian
# package libreoffice-writer-nogui) in a profile of its own.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
profile=$(mktemp -d)
scratch=$(mktemp -d)
trap 'rm -rf "$profile" "$scratch"' EXIT
for format in docx odt; do
  soffice -env:UserInstallation="file://$profile" --headless --convert-to "$format" \
    --outdir "$scratch" "$here/sources/pedigree.fodt" >/dev/null 2>&1
  mv "$scratch/pedigree.$format" "$here/pedigree.$format"
done
