#!/usr/bin/env bash
# Times whole runs that expand a generated .docx whose word/document.xml is 64 MiB, with a
# placeholder about every kilobyte, and compares the run's peak memory with three times that
# part plus the archive's size.
#
#   bench/document/docx_run.sh [program] [part size in MiB] [runs]
#
# Defaults: build/lynxvale, 64 MiB, 3 runs; the median time is reported. The throughput of the
# text view and write-back alone is measured by docx_bench (build/bench/document/docx_bench).
set -eu
program=$(realpath "${1:-build/lynxvale}")
size_mib=${2:-64}
runs=${3:-3}

here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

cat >family.txt <<'DATA'
CAT Tom, MALE, PREFIX Grand, DOB 12Mar1994, REG AB123
CAT Mia, FEMALE, PREFIX Mia & Co <II>
CAT Kit, SIRE Tom, DAM Mia, MERITS 7
DATA

PYTHONPATH="$here" PYTHONDONTWRITEBYTECODE=1 python3 - "$size_mib" <<'GEN'
import sys

from office_templates import write_docx
size = int(sys.argv[1]) << 20
w = 'xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main"'
paragraphs = [
    '<w:p w:rsidR="00A1B2C3"><w:pPr><w:pStyle w:val="Normal"/></w:pPr><w:r><w:rPr><w:b/></w:rPr>'
    '<w:t xml:space="preserve">Sire: </w:t></w:r><w:r><w:rPr><w:b/></w:rPr><w:t>#</w:t></w:r>'
    '<w:proofErr w:type="spellStart"/><w:r w:rsidR="00D4E5F6"><w:t xml:space="preserve">'
    'SN                      #</w:t></w:r><w:proofErr w:type="spellEnd"/></w:p>',
    '<w:p><w:pPr><w:pStyle w:val="Normal"/></w:pPr><w:r><w:t xml:space="preserve">Born '
    '#SA|@@ @@@ @@@@# in the cattery of the breeder, &amp; registered</w:t></w:r>'
    '<w:bookmarkStart w:id="1" w:name="b"/><w:r><w:rPr><w:i/></w:rPr><w:t> with the club.</w:t>'
    '</w:r><w:bookmarkEnd w:id="1"/><w:r><w:tab/><w:t>Reg.</w:t></w:r></w:p>',
    '<w:p><w:pPr><w:pStyle w:val="Normal"/></w:pPr><w:r><w:t>Ordinary words of a pedigree '
    'certificate, without any placeholder at all, as a long paragraph of text that a reader '
    'sees and that the scan reads through to its end.</w:t></w:r></w:p>',
]
parts = ['<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n<w:document %s><w:body>' % w]
length = len(parts[0])
i = 0
while length < size:
    parts.append(paragraphs[i % 3])
    length += len(parts[-1])
    i += 1
parts.append('</w:body></w:document>')
document = ''.join(parts).encode()
write_docx('template.docx', document)
print(len(document), file=open('part.size', 'w'))
GEN
part_bytes=$(cat part.size)
zip_bytes=$(stat -c %s template.docx)

times=() peaks=()
for ((r = 0; r < runs; r++)); do
  /usr/bin/time -f "%e %U %M" -o lynx.time "$program" q d family.txt c Kit o out.docx \
    i template.docx >/dev/null
  read -r seconds user peak_kib <lynx.time
  times+=("$seconds/$user")
  peaks+=("$peak_kib")
  rm -f out.docx
done

python3 - "$part_bytes" "$zip_bytes" "${times[*]}" "${peaks[*]}" <<'REPORT'
import statistics, sys
part, archive = int(sys.argv[1]), int(sys.argv[2])
pairs = [tuple(map(float, t.split('/'))) for t in sys.argv[3].split()]
peak = max(int(p) for p in sys.argv[4].split()) * 1024
mib = 1 << 20
elapsed = statistics.median(p[0] for p in pairs)
user = statistics.median(p[1] for p in pairs)
limit = 3 * part + archive
print(f"document.xml    {part / mib:.1f} MiB, archive {archive / mib:.2f} MiB")
print(f"whole run       {elapsed:.2f} s elapsed, {user:.2f} s user (median): "
      f"{part / 1e6 / elapsed:.0f} MB of XML a second elapsed, {part / 1e6 / user:.0f} in user time")
print(f"peak memory     {peak / mib:.1f} MiB (goal: under 3 x part + archive = {limit / mib:.1f} MiB)")
print("memory goal     " + ("met" if peak < limit else "NOT met"))
REPORT
