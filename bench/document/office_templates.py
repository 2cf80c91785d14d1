"""Writes the generated templates of the timing scripts: a Word document around a main part,
and a Word 97 document (a version 4 compound file of 4096-byte sectors, so that the FAT needs no
DIFAT) holding the FIB and then the text's pieces, UTF-16 and 8-bit in turn, with a piece table
that lists them."""
import struct
import zipfile

DOCX_TYPES = (
    '<?xml version="1.0" encoding="UTF-8"?><Types xmlns="http://schemas.openxmlformats.org/'
    'package/2006/content-types"><Default Extension="xml" ContentType="application/xml"/>'
    '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.'
    'relationships+xml"/><Override PartName="/word/document.xml" ContentType="application/'
    'vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml"/></Types>')
DOCX_RELS = (
    '<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats'
    '.org/package/2006/relationships"><Relationship Id="rId1" Type="http://schemas.'
    'openxmlformats.org/officeDocument/2006/relationships/officeDocument" '
    'Target="word/document.xml"/></Relationships>')


def write_docx(path, document):
    """Writes a Word document at `path` whose main part is the bytes `document`."""
    with zipfile.ZipFile(path, 'w', zipfile.ZIP_DEFLATED) as z:
        z.writestr('[Content_Types].xml', DOCX_TYPES)
        z.writestr('_rels/.rels', DOCX_RELS)
        z.writestr('word/document.xml', document)


def write_word97(path, pieces):
    """Writes `pieces` (strings of some 60,000 characters each) as the text of a Word 97
    document at `path`."""
    word = bytearray(1024)
    struct.pack_into('<HHxxxxxxH', word, 0, 0xA5EC, 0xC1, 0x0200)
    struct.pack_into('<H', word, 0x20, 14)
    struct.pack_into('<H', word, 0x3E, 22)
    struct.pack_into('<H', word, 0x98, 0x5D)
    cps, fcs, cp = [0], [], 0
    for piece in pieces:
        eight_bit = len(fcs) % 2 == 1
        fcs.append(len(word) * 2 | 0x40000000 if eight_bit else len(word))
        word += piece.encode('cp1252' if eight_bit else 'utf-16-le')
        cp += len(piece)
        cps.append(cp)
    plc = (struct.pack('<%dI' % len(cps), *cps) +
           b''.join(struct.pack('<HIH', 0, fc, 0) for fc in fcs))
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
        return (raw + bytes(64 - len(raw)) +
                struct.pack('<HBBIII', len(raw) + 2, kind, 1, 0xFFFFFFFF, right, child) +
                bytes(36) + struct.pack('<IQ', start, length))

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
    with open(path, 'wb') as out:
        out.write(header)
        out.write(word + bytes(word_sectors * sector - len(word)))
        out.write(table + bytes(table_sectors * sector - len(table)))
        out.write(directory)
        out.write(struct.pack('<%dI' % len(fat), *fat))
