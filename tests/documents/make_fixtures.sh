#!/usr/bin/env bash
# Makes the document fixtures and the example certificates from the sources in sources/, each
# saved by LibreOffice, so that they hold the markup a word processor writes: traps.fodt as a
# Word document (.docx), an OpenDocument text (.odt) and a flat one (.fodt) beside this script;
# certificate.fodt, laid out as examples/pedigree.html is, as examples/pedigree.docx and
# examples/pedigree.odt. Run it from anywhere; it needs soffice (Debian package
# libreoffice-writer-nogui).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
profile=$(mktemp -d)
scratch=$(mktemp -d)
trap 'rm -rf "$profile" "$scratch"' EXIT

# save SOURCE FORMAT TARGET
save() {
  soffice -env:UserInstallation="file://$profile" --headless --convert-to "$2" \
    --outdir "$scratch" "$here/sources/$1.fodt" >/dev/null 2>&1
  mv "$scratch/$1.$2" "$3"
}
for format in docx odt fodt; do
  save traps "$format" "$here/traps.$format"
done
for format in docx odt; do
  save certificate "$format" "$here/../../examples/pedigree.$format"
done
