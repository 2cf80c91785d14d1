#!/usr/bin/env python3
"""Makes fixtures of documents as other producers write them, from the LibreOffice fixtures
beside this script: legal, opened by LibreOffice, but not written so by it; and binary files of
older word processors. Usage: make_odd_documents.py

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
odd_xhtml.html          old_formats.html as XHTML, with an XML declaration and XHTML's doctype
odd_saved_page.html     old_formats.html as a browser saves it, with a comment before all
odd_fragment.html       the body of old_formats.html alone, without html, head or body
odd_utf16.html          old_formats.html in UTF-16 (little-endian, with its byte-order mark)
odd_empty_clx.doc       old_formats_8bit.doc with its piece table (the CLX) all zeros, as some
                        converters write it: the main text is then read from the FIB's fcMin
odd_word2.doc           a file that begins as Word 2.0's do (DB A5), with text, placeholders,
                        '#' pairs in its binary data and zero bytes
odd_wordperfect.wpd     the same with WordPerfect's signature (FF 57 50 43)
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


def html_variants():
    page = open(os.path.join(HERE, 'old_formats.html'), 'rb').read().decode('utf-8')
    xhtml = page.replace('<!DOCTYPE html>\n<html>',
                         '<?xml version="1.0" encoding="utf-8"?>\n<!DOCTYPE html PUBLIC '
                         '"-//W3C//DTD XHTML 1.0 Transitional//EN" "http://www.w3.org/TR/xhtml1/'
                         'DTD/xhtml1-transitional.dtd">\n<html xmlns="http://www.w3.org/1999/'
                         'xhtml">', 1)
    saved = '<!-- saved from url=(0014)about:internet -->\r\n' + page
    body = page[page.index('>', page.index('<body')) + 1:page.index('</body>')]
    # A fragment declares no encoding: its letters beyond ASCII are written as references.
    fragment = ''.join(c if ord(c) < 0x80 else '&#%d;' % ord(c) for c in body)
    utf16 = page.replace('charset=utf-8', 'charset=utf-16')
    for name, text, encoding in [('odd_xhtml.html', xhtml, 'utf-8'),
                                 ('odd_saved_page.html', saved, 'utf-8'),
                                 ('odd_fragment.html', fragment, 'ascii'),
                                 ('odd_utf16.html', '\ufeff' + utf16, 'utf-16-le')]:
        open(os.path.join(HERE, name), 'wb').write(text.encode(encoding))


def empty_clx():
    from make_8bit_doc import Compound
    compound = Compound(open(os.path.join(HERE, 'old_formats_8bit.doc'), 'rb').read())
    word = compound.read('WordDocument')
    flags = struct.unpack_from('<H', word, 0x0A)[0]
    table_name = '1Table' if flags & 0x200 else '0Table'
    table = compound.read(table_name)
    clx_at, clx_length = struct.unpack_from('<II', word, 0x1A2)
    table[clx_at:clx_at + clx_length] = bytes(clx_length)
    compound.write(table_name, table)
    open(os.path.join(HERE, 'odd_empty_clx.doc'), 'wb').write(compound.data)


def old_binaries():
    """Text among binary data: '#' pairs and a placeholder's look-alike that must stay, offsets
    that must keep pointing where they point."""
    text = (b'Introduction to NEWS #1\r\rName: #N          #\rSire: #SN               #\r'
            b'Rule ## and #SD# stay.\r')
    data = bytearray(512)
    struct.pack_into('<I', data, 24, 512)  # where the text begins
    struct.pack_into('<I', data, 28, len(text))
    data[64:80] = b'\x22\0\0\0#\0\0\0\x24##\0#X#\0'
    for name, signature in [('odd_word2.doc', b'\xDB\xA5\x2D\x00'),
                            ('odd_wordperfect.wpd', b'\xFFWPC')]:
        data[0:4] = signature
        open(os.path.join(HERE, name), 'wb').write(bytes(data) + text + bytes(64))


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
    html_variants()
    empty_clx()
    old_binaries()
