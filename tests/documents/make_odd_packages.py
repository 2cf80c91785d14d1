#!/usr/bin/env python3
"""Makes zip fixtures as other producers write them, from the LibreOffice fixtures beside this
script: all legal, all opened by LibreOffice, none written so by it. Usage: make_odd_packages.py

odd_mimetype_last.odt   traps.odt with its member mimetype last and deflated
odd_manifest_only.odt   traps.odt without mimetype: the manifest's root entry says what it is
odd_default_main.docx   traps.docx whose main part has no Override: the Default for .xml
                        declares it, as some libraries write it
odd_local_extra.docx    traps.docx with a padding extra field (id 0xA220, 28 bytes of data) in every
                        local header and not in the central directory, as .NET's packaging
                        writes it
odd_book.epub           an e-book: a zip archive of XHTML that is no word-processor document
odd_default_main.xlsx   sheet_traps.xlsx whose workbook has no Override: the Default for .xml
                        declares it
odd_encrypted.ods       sheet_traps.ods whose manifest says that its content is encrypted, as a
                        spreadsheet saved with a password says it
"""
import os
import re
import struct
import zipfile

HERE = os.path.dirname(os.path.abspath(__file__))


def members(name):
    with zipfile.ZipFile(os.path.join(HERE, name)) as archive:
        return [(info, archive.read(info.filename)) for info in archive.infolist()]


def write(name, entries):
    """Writes (ZipInfo, data) pairs in order, each with its own method and date."""
    with zipfile.ZipFile(os.path.join(HERE, name), 'w') as archive:
        for info, data in entries:
            copy = zipfile.ZipInfo(info.filename, info.date_time)
            copy.compress_type = info.compress_type
            copy.external_attr = info.external_attr
            copy.create_system = info.create_system
            archive.writestr(copy, data)


def mimetype_last():
    entries = members('traps.odt')
    mimetype = [entry for entry in entries if entry[0].filename == 'mimetype'][0]
    mimetype[0].compress_type = zipfile.ZIP_DEFLATED
    write('odd_mimetype_last.odt',
          [entry for entry in entries if entry[0].filename != 'mimetype'] + [mimetype])


def manifest_only():
    write('odd_manifest_only.odt',
          [entry for entry in members('traps.odt') if entry[0].filename != 'mimetype'])


def default_main(source, main, main_type, target):
    entries = []
    for info, data in members(source):
        if info.filename == '[Content_Types].xml':
            text = data.decode()
            text = re.sub(r'<Override PartName="/%s" ContentType="[^"]*"/>' % main, '', text)
            text = re.sub(r'<Default Extension="xml" ContentType="[^"]*"/>',
                          '<Default Extension="xml" ContentType="application/vnd.openxmlformats-'
                          'officedocument.%s"/>' % main_type, text)
            data = text.encode()
        entries.append((info, data))
    write(target, entries)


def local_extra():
    """Copies traps.docx byte for byte but for the extra field added to each local header."""
    data = open(os.path.join(HERE, 'traps.docx'), 'rb').read()
    end = data.rindex(b'PK\x05\x06')
    count, directory_size, directory_at = struct.unpack_from('<HII', data, end + 10)
    padding = struct.pack('<HHHH', 0xA220, 28, 0xA028, 0) + bytes(24)
    out = bytearray()
    central = bytearray()
    at = directory_at
    for _ in range(count):
        name_length, extra_length, comment_length = struct.unpack_from('<HHH', data, at + 28)
        local = struct.unpack_from('<I', data, at + 42)[0]
        compressed = struct.unpack_from('<I', data, at + 20)[0]
        flags = struct.unpack_from('<H', data, at + 8)[0]
        local_name, local_extra_length = struct.unpack_from('<HH', data, local + 26)
        body = local + 30 + local_name + local_extra_length + compressed
        if flags & 8:  # a data descriptor follows, with its signature or without
            body += 16 if data[body:body + 4] == b'PK\x07\x08' else 12
        header = bytearray(data[local:local + 30 + local_name + local_extra_length])
        struct.pack_into('<H', header, 28, local_extra_length + len(padding))
        record = bytearray(data[at:at + 46 + name_length + extra_length + comment_length])
        struct.pack_into('<I', record, 42, len(out))
        out += header + padding + data[local + 30 + local_name + local_extra_length:body]
        central += record
        at += 46 + name_length + extra_length + comment_length
    tail = bytearray(data[end:])
    struct.pack_into('<I', tail, 16, len(out))
    out += central + tail
    open(os.path.join(HERE, 'odd_local_extra.docx'), 'wb').write(out)


def encrypted_sheet():
    entries = []
    for info, data in members('sheet_traps.ods'):
        if info.filename == 'META-INF/manifest.xml':
            text = data.decode()
            text = re.sub(r'(<manifest:file-entry manifest:full-path="content.xml"[^>]*)/>',
                          r'\1><manifest:encryption-data manifest:checksum-type="SHA1/1K" '
                          r'manifest:checksum="x"/></manifest:file-entry>', text)
            data = text.encode()
        entries.append((info, data))
    write('odd_encrypted.ods', entries)


def book():
    date = (2024, 5, 1, 12, 0, 0)
    stored = zipfile.ZipInfo('mimetype', date)
    container = ('<?xml version="1.0"?><container version="1.0" xmlns="urn:oasis:names:tc:'
                 'opendocument:xmlns:container"><rootfiles><rootfile full-path="book.opf" '
                 'media-type="application/oebps-package+xml"/></rootfiles></container>')
    package = ('<?xml version="1.0"?><package xmlns="http://www.idpf.org/2007/opf" version="2.0">'
               '<manifest><item id="c1" href="chapter.xhtml" media-type="application/xhtml+xml"/>'
               '</manifest><spine><itemref idref="c1"/></spine></package>')
    chapter = ('<?xml version="1.0" encoding="utf-8"?><html xmlns="http://www.w3.org/1999/xhtml">'
               '<head><title>Litter ##2</title></head><body><p>Sire: #SN          #</p>'
               '</body></html>')
    entries = [(stored, b'application/epub+zip')]
    for name, text in [('META-INF/container.xml', container), ('book.opf', package),
                       ('chapter.xhtml', chapter)]:
        info = zipfile.ZipInfo(name, date)
        info.compress_type = zipfile.ZIP_DEFLATED
        entries.append((info, text.encode()))
    write('odd_book.epub', entries)


if __name__ == '__main__':
    mimetype_last()
    manifest_only()
    default_main('traps.docx', 'word/document.xml', 'wordprocessingml.document.main+xml',
                 'odd_default_main.docx')
    default_main('sheet_traps.xlsx', 'xl/workbook.xml', 'spreadsheetml.sheet.main+xml',
                 'odd_default_main.xlsx')
    local_extra()
    book()
    encrypted_sheet()
