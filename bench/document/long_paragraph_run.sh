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

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

cat >family.txt <<'DATA'
CAT Tom, MALE, PREFIX Grand, DOB 12Mar1994, REG AB123, COLOUR Red {Lux} & <White>
CAT Mia, FEMALE, PREFIX Mia & Co <II>
CAT Kit, SIRE Tom, DAM Mia, MERITS 7
DATA

python3 - "$size_mib" <<'GEN'
import struct, sys, zipfile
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
types = ('<?xml version="1.0" encoding="UTF-8"?><Types xmlns="http://schemas.openxmlformats.org/'
         'package/2006/content-types"><Default Extension="xml" ContentType="application/xml"/>'
         '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.'
         'relationships+xml"/><Override PartName="/word/document.xml" ContentType="application/'
         'vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml"/></Types>')
rels = ('<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats'
        '.org/package/2006/relationships"><Relationship Id="rId1" Type="http://schemas.'
        'openxmlformats.org/officeDocument/2006/relationships/officeDocument" '
        'Target="word/document.xml"/></Relationships>')
with zipfile.ZipFile('template.docx', 'w', zipfile.ZIP_DEFLATED) as z:
    z.writestr('[Content_Types].xml', types)
    z.writestr('_rels/.rels', rels)
    z.writestr('word/document.xml', document)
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

# A Word 97 document in a version 4 compound file (4096-byte sectors, so the FAT needs no DIFAT)
# whose text is one paragraph: the FIB, then pieces of about 60,000 characters, UTF-16 and 8-bit
# in turn, and the paragraph's mark at the end.
text = paragraph('Sire: #SN                    # born #SA|@@ @@@ @@@@#')[:size // 3 * 2] + '\r'
word = bytearray(1024)
struct.pack_into('<HHxxxxxxH', word, 0, 0xA5EC, 0xC1, 0x0200)
struct.pack_into('<H', word, 0x20, 14)
struct.pack_into('<H', word, 0x3E, 22)
struct.pack_into('<H', word, 0x98, 0x5D)
cps, fcs, cp = [0], [], 0
while cp < len(text):
    piece = text[cp:cp + 60000]
    eight_bit = len(fcs) % 2 == 1
    fcs.append(len(word) * 2 | 0x40000000 if eight_bit else len(word))
    word += piece.encode('cp1252' if eight_bit else 'utf-16-le')
    cp += len(piece)
    cps.append(cp)
plc = struct.pack('<%dI' % len(cps), *cps) + b''.join(struct.pack('<HIH', 0, fc, 0) for fc in fcs)
table = bytearray(struct.pack('<BI', 2, len(plc)) + plc)
struct.pack_into('<II', word, 0x1A2, 0, len(table))
table += bytes(max(0, 4096 - len(table)))
sector = 4096
def sectors(data):
    return (len(data) + sector - 1) // sector
word_sectors, table_sectors = sectors(word), sectors(table)
data_sectors = word_sectors + table_sectors + 1
fat_sectors = (data_sectors + 1023) // 1024
while (data_sectors + fat_sectors + 1023) // 1024 > fat_sectors:
    fat_sectors += 1
fat = []
for start, count in ((0, word_sectors), (word_sectors, table_sectors)):
    fat += [start + k + 1 for k in range(count - 1)] + [0xFFFFFFFE]
fat += [0xFFFFFFFE] + [0xFFFFFFFD] * fat_sectors
fat += [0xFFFFFFFF] * (fat_sectors * 1024 - len(fat))
def entry(name, kind, child, right, start, length):
    raw = name.encode('utf-16-le')
    return (raw + bytes(64 - len(raw)) + struct.pack('<HBBIII', len(raw) + 2, kind, 1, 0xFFFFFFFF,
            right, child) + bytes(36) + struct.pack('<IQ', start, length))
directory = (entry('Root Entry', 5, 1, 0xFFFFFFFF, 0xFFFFFFFE, 0) +
             entry('WordDocument', 2, 0xFFFFFFFF, 2, 0, len(word)) +
             entry('1Table', 2, 0xFFFFFFFF, 0xFFFFFFFF, word_sectors, len(table)))
directory += bytes(sector - len(directory))
header = bytearray(sector)
header[0:8] = bytes.fromhex('D0CF11E0A1B11AE1')
struct.pack_into('<HHHHH', header, 0x18, 0x3E, 4, 0xFFFE, 12, 6)
struct.pack_into('<IIIIIIIII', header, 0x28, 0, fat_sectors, data_sectors - 1, 0, 4096,
                 0xFFFFFFFE, 0, 0xFFFFFFFE, 0)
for k in range(109):
    struct.pack_into('<I', header, 0x4C + 4 * k,
                     data_sectors + k if k < fat_sectors else 0xFFFFFFFF)
with open('template.doc', 'wb') as out:
    out.write(header)
    out.write(word + bytes(word_sectors * sector - len(word)))
    out.write(table + bytes(table_sectors * sector - len(table)))
    out.write(directory)
    out.write(struct.pack('<%dI' % len(fat), *fat))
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
