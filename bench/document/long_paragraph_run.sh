#!/usr/bin/env bash
# Times whole runs that expand generated templates whose text is one paragraph of 64 MiB, with a
# placeholder about every kilobyte: an RTF document, an HTML page, a Word 97 document, a .docx
# and an .odt, and reports each run's peak memory against the template's size unpacked (the
# document part of a .docx or an .odt).
#
#   bench/document/long_paragraph_run.sh [program] [size in MiB] [runs]
#
# Defaults: build/lynxvale, 64 MiB, 3 runs; the median time and the largest peak are reported.
set -eu
program=$(realpath "${1:-build/lynxvale}")
size_mib=${2:-64}
runs=${3:-3}

here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

cat >family.txt <<'DATA'
CAT Tom, MALE, PREFIX Grand, DOB 12Mar1994, REG AB123, COLOUR Red {Lux} & <White>
CAT Mia, FEMALE, PREFIX Mia & Co <II>
CAT Kit, SIRE Tom, DAM Mia, MERITS 7
DATA

PYTHONPATH="$here" PYTHONDONTWRITEBYTECODE=1 python3 - "$size_mib" <<'GEN'
import sys, zipfile

from office_templates import write_docx, write_word97
size = int(sys.argv[1]) << 20
plain = ('Ordinary words of a pedigree certificate, as one long paragraph of text that a reader '
         'sees and that the scan reads through to its end, the way a breeder writes about the '
         'lines of a cattery, the colours of the kittens and the shows where the parents won '
         'their titles over the years. ')

def paragraph(placeholder, filler=plain):
    # The paragraph's text: words, and a placeholder about every kilobyte.
    unit = filler * 4 + placeholder + ' '
    return unit * (size // len(unit) + 1)

open('template.rtf', 'w').write(
    '{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\froman Times New Roman;}}\n\\pard\\plain ' +
    paragraph('Sire: #SN                    # born #SA|@@ @@@ @@@@#') + '\\par}')
open('template.html', 'w').write(
    '<!DOCTYPE html>\n<html>\n<head><meta charset="utf-8"/></head>\n<body>\n<p>' +
    paragraph('Sire: <b>#</b>SN                    # born #SA|@@ @@@ @@@@#') +
    '</p>\n</body>\n</html>\n')

w = 'xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main"'
document = ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n<w:document %s><w:body>'
            '<w:p><w:r><w:t xml:space="preserve">%s</w:t></w:r></w:p></w:body></w:document>'
            % (w, paragraph('Sire: #SN                    # born #SA|@@ @@@ @@@@#'))).encode()
write_docx('template.docx', document)
open('template.docx.part', 'w').write(str(len(document)))

office = 'urn:oasis:names:tc:opendocument:xmlns:office:1.0'
content = ('<?xml version="1.0" encoding="UTF-8"?>\n<office:document-content xmlns:office="%s" '
           'xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" office:version="1.3">'
           '<office:body><office:text><text:p>%s</text:p></office:text></office:body>'
           '</office:document-content>'
           % (office, paragraph('Sire: #SN<text:s text:c="20"/># born #SA|@@ @@@ @@@@#'))).encode()
manifest = ('<?xml version="1.0" encoding="UTF-8"?><manifest:manifest xmlns:manifest="urn:oasis:'
            'names:tc:opendocument:xmlns:manifest:1.0" manifest:version="1.3"><manifest:file-entry '
            'manifest:full-path="/" manifest:media-type="application/vnd.oasis.opendocument.text"/>'
            '<manifest:file-entry manifest:full-path="content.xml" manifest:media-type="text/xml"/>'
            '</manifest:manifest>')
with zipfile.ZipFile('template.odt', 'w', zipfile.ZIP_DEFLATED) as z:
    z.writestr(zipfile.ZipInfo('mimetype'), 'application/vnd.oasis.opendocument.text')
    z.writestr('META-INF/manifest.xml', manifest)
    z.writestr('content.xml', content)
open('template.odt.part', 'w').write(str(len(content)))

# A Word 97 document whose text is one paragraph, in pieces of about 60,000 characters,
# UTF-16 and 8-bit in turn, with the paragraph's mark at the end.
text = paragraph('Sire: #SN                    # born #SA|@@ @@@ @@@@#')[:size // 3 * 2] + '\r'
write_word97('template.doc', (text[at:at + 60000] for at in range(0, len(text), 60000)))
GEN

for format in rtf html doc docx odt; do
  template=template.$format
  bytes=$(stat -c %s "$template")
  if [ -f "$template.part" ]; then bytes=$(cat "$template.part"); fi
  times=() peaks=()
  for ((r = 0; r < runs; r++)); do
    /usr/bin/time -f "%e %U %M" -o lynx.time "$program" q d family.txt c Kit o "out.$format" \
      i "$template" >/dev/null
    read -r seconds user peak_kib <lynx.time
    times+=("$seconds/$user")
    peaks+=("$peak_kib")
    rm -f "out.$format"
  done
  python3 - "$format" "$bytes" "${times[*]}" "${peaks[*]}" <<'REPORT'
import statistics, sys
name, size = sys.argv[1], int(sys.argv[2])
pairs = [tuple(map(float, t.split('/'))) for t in sys.argv[3].split()]
peak = max(int(p) for p in sys.argv[4].split()) * 1024
elapsed = statistics.median(p[0] for p in pairs)
user = statistics.median(p[1] for p in pairs)
print(f"{name:5} {size / (1 << 20):.1f} MiB unpacked, one paragraph: {elapsed:.2f} s elapsed, "
      f"{user:.2f} s user (median); peak memory {peak / (1 << 20):.1f} MiB = "
      f"{peak / size:.2f} x the template")
REPORT
done
