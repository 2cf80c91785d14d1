#!/usr/bin/env python3
"""Writes an Excel workbook with what real workbooks hold and LibreOffice does not write.

    make_rich_xlsx.py OUTPUT

Shared strings under a namespace prefix of their own, with rich-text runs that split a
placeholder and a phonetic guide; a string shown by two cells; inline strings, one of them in
CDATA; a header and a footer with their &-codes, a font size right before a placeholder among
them; a number format, numbers, a formula and a formula's text result; a sheet reached through
an absolute part name; and a member of macOS's archiver that is no XML.
"""
import sys
import zipfile

MAIN = "http://schemas.openxmlformats.org/spreadsheetml/2006/main"
RELATIONSHIPS = "http://schemas.openxmlformats.org/officeDocument/2006/relationships"
PACKAGE = "http://schemas.openxmlformats.org/package/2006"
TYPE = "application/vnd.openxmlformats-officedocument.spreadsheetml"
DECLARATION = '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\r\n'

CONTENT_TYPES = (
    f'<Types xmlns="{PACKAGE}/content-types">'
    '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>'
    '<Default Extension="xml" ContentType="application/xml"/>'
    f'<Override PartName="/xl/workbook.xml" ContentType="{TYPE}.sheet.main+xml"/>'
    f'<Override PartName="/xl/worksheets/sheet1.xml" ContentType="{TYPE}.worksheet+xml"/>'
    f'<Override PartName="/xl/styles.xml" ContentType="{TYPE}.styles+xml"/>'
    f'<Override PartName="/xl/sharedStrings.xml" ContentType="{TYPE}.sharedStrings+xml"/>'
    "</Types>")

PACKAGE_RELATIONSHIPS = (
    f'<Relationships xmlns="{PACKAGE}/relationships">'
    f'<Relationship Id="rId1" Type="{RELATIONSHIPS}/officeDocument" Target="xl/workbook.xml"/>'
    "</Relationships>")

WORKBOOK = (
    f'<workbook xmlns="{MAIN}" xmlns:r="{RELATIONSHIPS}">'
    '<sheets><sheet name="Kitten" sheetId="1" r:id="rId1"/></sheets>'
    '<definedNames><definedName name="Label">"#N#"</definedName></definedNames>'
    "</workbook>")

WORKBOOK_RELATIONSHIPS = (
    f'<Relationships xmlns="{PACKAGE}/relationships">'
    f'<Relationship Id="rId1" Type="{RELATIONSHIPS}/worksheet" Target="/xl/worksheets/sheet1.xml"/>'
    f'<Relationship Id="rId2" Type="{RELATIONSHIPS}/styles" Target="styles.xml"/>'
    f'<Relationship Id="rId3" Type="{RELATIONSHIPS}/sharedStrings" Target="sharedStrings.xml"/>'
    "</Relationships>")

STYLES = (
    f'<styleSheet xmlns="{MAIN}">'
    '<numFmts count="1"><numFmt numFmtId="164" formatCode="#,##0.00"/></numFmts>'
    '<fonts count="3"><font><sz val="11"/><name val="Calibri"/></font>'
    '<font><b/><sz val="11"/><name val="Calibri"/></font>'
    '<font><sz val="9"/><name val="MS PGothic"/></font></fonts>'
    '<fills count="1"><fill><patternFill patternType="none"/></fill></fills>'
    '<borders count="1"><border/></borders>'
    '<cellStyleXfs count="1"><xf numFmtId="0" fontId="0"/></cellStyleXfs>'
    '<cellXfs count="2"><xf numFmtId="0" fontId="0" xfId="0"/>'
    '<xf numFmtId="164" fontId="0" xfId="0" applyNumberFormat="1"/></cellXfs>'
    "</styleSheet>")

SHARED_STRINGS = [
    "<x:t>Name:</x:t>",
    # The '#' in bold, the rest in a run of its own.
    '<x:r><x:rPr><x:b/><x:sz val="11"/></x:rPr><x:t>#</x:t></x:r>'
    '<x:r><x:rPr><x:sz val="11"/></x:rPr><x:t xml:space="preserve">N                   #</x:t></x:r>',
    # A phonetic guide over the label is no text.
    '<x:t xml:space="preserve">Sire: #SN                  #</x:t>'
    '<x:rPh sb="0" eb="4"><x:t>#SN#</x:t></x:rPh><x:phoneticPr fontId="2" type="noConversion"/>',
    "<x:t>#A|@@ @@@ @@@@#</x:t>",
    "<x:t>Litter #5</x:t>",
    "<x:t>##</x:t>",
    "<x:t>#,##0</x:t>",
    '<x:t xml:space="preserve">Dam: #DN                         #</x:t>',
]


def shared_strings():
    items = "".join(f"<x:si>{item}</x:si>" for item in SHARED_STRINGS)
    return (f'<x:sst xmlns:x="{MAIN}" count="{len(SHARED_STRINGS) + 1}" '
            f'uniqueCount="{len(SHARED_STRINGS)}">{items}</x:sst>')


def cell(reference, inner, kind=None, style=None):
    attributes = f' r="{reference}"'
    if style is not None:
        attributes += f' s="{style}"'
    if kind is not None:
        attributes += f' t="{kind}"'
    return f"<c{attributes}>{inner}</c>"


def shared(reference, index):
    return cell(reference, f"<v>{index}</v>", "s")


ROWS = [
    [shared("A1", 0), shared("B1", 1)],
    [shared("A2", 2),
     cell("B2", "<is><t xml:space=\"preserve\">#SC                #</t></is>", "inlineStr")],
    [shared("A3", 3),
     cell("B3", "<is><t><![CDATA[Reg. #R             # <ok>]]></t></is>", "inlineStr")],
    [shared("A4", 4), shared("B4", 5), shared("C4", 6)],
    [cell("A5", "<v>1234.5</v>", style=1), cell("B5", "<v>42</v>"),
     cell("C5", "<f>B5*2</f><v>84</v>")],
    [cell("A6", '<f>"#N#"</f><v>#N#</v>', "str")],
    # One shared string shown by two cells.
    [shared("A7", 7), shared("B7", 7)],
]

HEADER_FOOTER = (
    "<headerFooter>"
    '<oddHeader>&amp;L&amp;P&amp;C&amp;"Arial,Bold"Pedigree of #N                   #'
    "&amp;R&amp;12#A|@@ @@@ @@@@#</oddHeader>"
    "<oddFooter>&amp;LDam: #DN                           #&amp;RLitter #5 &amp;&amp; ##</oddFooter>"
    "</headerFooter>")


def worksheet():
    rows = "".join(f'<row r="{number}">{"".join(cells)}</row>'
                   for number, cells in enumerate(ROWS, start=1))
    return (f'<worksheet xmlns="{MAIN}" xmlns:r="{RELATIONSHIPS}">'
            '<cols><col min="1" max="1" width="14" customWidth="1"/>'
            '<col min="2" max="3" width="36" customWidth="1"/></cols>'
            f"<sheetData>{rows}</sheetData>"
            '<pageMargins left="0.7" right="0.7" top="0.75" bottom="0.75" header="0.3" footer="0.3"/>'
            f"{HEADER_FOOTER}</worksheet>")


def main():
    members = [
        ("[Content_Types].xml", CONTENT_TYPES),
        ("_rels/.rels", PACKAGE_RELATIONSHIPS),
        ("xl/workbook.xml", WORKBOOK),
        ("xl/_rels/workbook.xml.rels", WORKBOOK_RELATIONSHIPS),
        ("xl/styles.xml", STYLES),
        ("xl/sharedStrings.xml", shared_strings()),
        ("xl/worksheets/sheet1.xml", worksheet()),
    ]
    with zipfile.ZipFile(sys.argv[1], "w", zipfile.ZIP_DEFLATED) as archive:
        for name, text in members:
            info = zipfile.ZipInfo(name, date_time=(2024, 5, 1, 12, 0, 0))
            info.compress_type = zipfile.ZIP_DEFLATED
            archive.writestr(info, DECLARATION + text)
        # What macOS's archiver adds beside a file: resource data, no XML.
        info = zipfile.ZipInfo("__MACOSX/xl/._sharedStrings.xml", date_time=(2024, 5, 1, 12, 0, 0))
        archive.writestr(info, b"\x00\x05\x16\x07\x00\x02\x00\x00Mac OS X        #N#\x00\x00")


if __name__ == "__main__":
    main()
