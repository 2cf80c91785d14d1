#!/usr/bin/env bash
# Makes the document fixtures and the example certificates from the sources in sources/, each
# saved by LibreOffice, so that they hold the markup a word processor writes: traps.fodt as a
# Word document (.docx), an OpenDocument text (.odt) and a flat one (.fodt) beside this script;
# pictures.fodt, whose frames ask for photos, in the five formats whose pictures receive them
# (.docx, .odt, .fodt, RTF, HTML with its pictures embedded);
# old_formats.fodt as a Word 97-2003 document (.doc), an RTF document and an HTML page, and the
# .doc again with 8-bit pieces as Word writes them, with a chain of sectors that loops and with
# the FIB of Word 95; certificate.fodt, laid out as examples/pedigree.html is, as
# examples/pedigree.docx, .odt and .doc; odd_text.fodt, text with '#' that begins no placeholder
# and a comment over one, in every format. For spreadsheets, saved by LibreOffice Calc:
# sheet_traps.fods as an Excel workbook (.xlsx), an OpenDocument spreadsheet (.ods) and a flat
# one (.fods), and certificate.fods, the five-generation grid, as examples/pedigree.ods and
# .xlsx; make_rich_xlsx.py writes sheet_rich.xlsx, with what Excel and other programs write
# that Calc does not. Then the documents as other producers write them (make_odd_documents.py),
# traps.fodt saved as a Word document with a password to open (odd_encrypted.docx) and a
# spreadsheet (odd_sheet.ods). Run it from anywhere; it needs soffice (Debian packages
# libreoffice-writer-nogui, libreoffice-calc-nogui), python3 and the system's Python with
# LibreOffice's bridge (python3-uno).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
profile=$(mktemp -d)
scratch=$(mktemp -d)
trap 'rm -rf "$profile" "$scratch"' EXIT

# save SOURCE FORMAT TARGET [FILTER]: SOURCE is a file of sources/.
save() {
  soffice -env:UserInstallation="file://$profile" --headless --convert-to "$2${4:+:$4}" \
    --outdir "$scratch" "$here/sources/$1" >/dev/null 2>&1
  mv "$scratch/${1%.*}.$2" "$3"
}
for format in docx odt fodt; do
  save traps.fodt "$format" "$here/traps.$format"
done
for format in docx odt fodt rtf; do
  save pictures.fodt "$format" "$here/pictures.$format"
done
save pictures.fodt html "$here/pictures.html" 'HTML (StarWriter):EmbedImages'
for format in doc rtf html; do
  save old_formats.fodt "$format" "$here/old_formats.$format"
done
for format in xlsx ods fods; do
  save sheet_traps.fods "$format" "$here/sheet_traps.$format"
done
export PYTHONDONTWRITEBYTECODE=1
python3 "$here/make_8bit_doc.py" "$here/old_formats.doc" "$here/old_formats_8bit.doc"
python3 "$here/damage_doc.py" "$here/old_formats.doc" "$here/old_formats_looping.doc" loop
python3 "$here/damage_doc.py" "$here/old_formats.doc" "$here/old_formats_word95.doc" word95
python3 "$here/make_rich_xlsx.py" "$here/sheet_rich.xlsx"
for format in docx odt doc; do
  save certificate.fodt "$format" "$here/../../examples/pedigree.$format"
done
for format in ods xlsx; do
  save certificate.fods "$format" "$here/../../examples/pedigree.$format"
done
# '#' that begins no placeholder, and a comment over a placeholder, in every format.
for format in docx odt doc rtf html; do
  save odd_text.fodt "$format" "$here/odd_text.$format"
done
python3 "$here/make_odd_documents.py"
/usr/bin/python3 "$here/save_with_password.py" "$here/sources/traps.fodt" "$here/odd_encrypted.docx" \
  "MS Word 2007 XML"
printf 'Sire,#SN          #\nLitter,##2\n' >"$scratch/odd_sheet.csv"
soffice -env:UserInstallation="file://$profile" --headless --convert-to ods --outdir "$scratch" \
  "$scratch/odd_sheet.csv" >/dev/null 2>&1
mv "$scratch/odd_sheet.ods" "$here/odd_sheet.ods"
