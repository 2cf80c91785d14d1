#!/usr/bin/env bash
# Makes the Word 97-2003, RTF and HTML fixtures from old_formats.fodt with LibreOffice 7.4
# (Debian's libreoffice-writer-nogui), and the .doc with 8-bit pieces from its .doc. Run it here
# after changing the source; the fixtures are committed.
set -euo pipefail
cd "$(dirname "$0")"
export PYTHONDONTWRITEBYTECODE=1
profile=$(mktemp -d)
trap 'rm -rf "$profile"' EXIT
for format in doc rtf html; do
  soffice -env:UserInstallation="file://$profile" --headless --convert-to "$format" \
    old_formats.fodt >/dev/null
done
# The text box's picture for browsers is not needed by any test.
rm -f old_formats_html_*.gif
python3 make_8bit_doc.py old_formats.doc old_formats_8bit.doc
python3 damage_doc.py old_formats.doc old_formats_looping.doc loop
python3 damage_doc.py old_formats.doc old_formats_word95.doc word95
