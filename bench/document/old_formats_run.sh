#!/usr/bin/env bash
# Times whole runs that expand generated templates of 64 MiB in the older formats, with a
# placeholder about every kilobyte: an RTF document, an HTML page and a Word 97 document (its
# text half in UTF-16 pieces, half in 8-bit ones), and reports each run's peak memory against
# the template's size.
#
#   bench/document/old_formats_run.sh [program] [size in MiB] [runs]
#
# Defaults: build/lynxvale, 64 MiB, 3 runs; the median time is reported. The throughput of the
# text view and write-back alone is measured by old_formats_bench
# (build/bench/document/old_formats_bench).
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
import sys

from office_templates import write_word97
size = int(sys.argv[1]) << 20

def repeated(head, paragraphs, tail):
    parts, length, i = [head], len(head), 0
    while length < size:
        parts.append(paragraphs[i % len(paragraphs)])
        length += len(parts[-1])
        i += 1
    parts.append(tail)
    return ''.join(parts)

style = ('\\pard\\plain \\s0\\rtlch\\af5\\afs24\\alang1081 \\ltrch\\lang2057\\langfe2052\\hich\\af3'
         '\\loch\\nowidctlpar\\hyphpar0\\sb0\\sa0\\ltrpar\\cf0\\f3\\fs22\\lang2057\\kerning1\\dbch'
         '\\af5\\langfe2052\\ql\\ltrpar')
plain = ('Ordinary words of a pedigree certificate, without any placeholder at all, as a long '
         'paragraph of text that a reader sees and that the scan reads through to its end, the '
         'way a breeder writes about the lines of a cattery, the colours of the kittens and the '
         'shows where the parents won their titles over the years.')
rtf = repeated('{\\rtf1\\ansi\\deff3\\adeflang1025\n{\\fonttbl{\\f0\\froman Times New Roman;}}\n', [
    style + '{\\loch\nSire: }{\\loch\\b\\loch\n#}{\\loch\nSN                      #}\n\\par ',
    style + '{\\loch\n' + plain + '}\n\\par ',
    style + '{\\loch\nBorn #SA|@@ @@@ @@@@# in the cattery of Zo\\u235\\\'eb, colour #SC'
    '                         #}{\\loch\\i\\loch\n with the club.}{\\loch\n\\tab Reg.}\n\\par ',
    style + '{\\loch\n' + plain + '}\n\\par '], '}')
open('template.rtf', 'w').write(rtf)

p = '<p style="line-height: 100%; margin-bottom: 0in">'
html = repeated('<!DOCTYPE html>\n<html>\n<head>\n\t<meta http-equiv="content-type" content="text/'
                'html; charset=utf-8"/>\n</head>\n<body lang="en-GB" link="#000080">\n', [
    p + 'Sire: <b>#</b>SN          \n            #</p>\n',
    p + plain[:90] + '\n' + plain[90:180] + '\n' + plain[180:] + '</p>\n',
    p + 'Born #SA|@@ @@@ @@@@# in the cattery of Zo&euml;, colour #SC             \n'
    '            # <i>registered</i>\nwith the club.<br/>Reg.</p>\n',
    p + plain[:90] + '\n' + plain[90:180] + '\n' + plain[180:] + '</p>\n'], '</body>\n</html>\n')
open('template.html', 'w').write(html)

# A Word 97 document: pieces of about 60,000 characters, UTF-16 and 8-bit in turn, until the
# text takes the size.
text = ['Sire: #SN                      #\r', plain + '\r',
        'Born #SA|@@ @@@ @@@@# in the cattery of Zo\u00eb, colour #SC                       #\tReg.\r',
        plain + '\r']


def pieces():
    length, i, count = 1024, 0, 0
    while length < size:
        piece = ''
        while len(piece) < 60000:
            piece += text[i % 4]
            i += 1
        length += len(piece) * (1 if count % 2 == 1 else 2)
        count += 1
        yield piece


write_word97('template.doc', pieces())
GEN

for format in rtf html doc; do
  template=template.$format
  bytes=$(stat -c %s "$template")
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
print(f"{name:5} {size / (1 << 20):.1f} MiB: {elapsed:.2f} s elapsed, {user:.2f} s user (median), "
      f"{size / 1e6 / elapsed:.0f} MB/s elapsed, {size / 1e6 / user:.0f} MB/s user; "
      f"peak memory {peak / (1 << 20):.1f} MiB = {peak / size:.2f} x the template")
REPORT
done
