#!/usr/bin/env python3
"""Rewrites a Word 97 file's UTF-16 text pieces as 8-bit (Windows-1252) pieces, as Word itself
writes them when every character fits: LibreOffice writes UTF-16 pieces only.

The 8-bit text takes the first half of each piece's old place; the formatting tables, which
mark runs by file offset, are moved along with it. Usage: make_8bit_doc.py IN.doc OUT.doc
"""
import struct
import sys

END, FREE = 0xFFFFFFFE, 0xFFFFFFFF


class Compound:
    def __init__(self, data):
        self.data = bytearray(data)
        self.shift = struct.unpack_from('<H', data, 0x1E)[0]
        self.size = 1 << self.shift
        fat_count, first_dir = struct.unpack_from('<II', data, 0x2C)
        self.mini_cutoff, first_minifat = struct.unpack_from('<II', data, 0x38)
        first_difat, difat_count = struct.unpack_from('<II', data, 0x44)
        fat_sectors = list(struct.unpack_from('<109I', data, 0x4C))[:fat_count]
        sector = first_difat
        while len(fat_sectors) < fat_count:
            entries = struct.unpack_from('<%dI' % (self.size // 4), data, self.offset(sector))
            fat_sectors += entries[:-1]
            sector = entries[-1]
        fat_sectors = fat_sectors[:fat_count]
        self.fat = []
        for sector in fat_sectors:
            self.fat += struct.unpack_from('<%dI' % (self.size // 4), data, self.offset(sector))
        self.directory = self.chain(first_dir)
        root = self.entry(0)
        self.mini_stream = self.chain(root['start'])
        minifat_sectors = self.chain(first_minifat) if first_minifat != END else []
        self.minifat = []
        for sector in minifat_sectors:
            self.minifat += struct.unpack_from('<%dI' % (self.size // 4), data, self.offset(sector))

    def offset(self, sector):
        return (sector + 1) * self.size

    def chain(self, first):
        sectors = []
        while first not in (END, FREE):
            sectors.append(first)
            first = self.fat[first]
        return sectors

    def entry(self, index):
        per = self.size // 128
        base = self.offset(self.directory[index // per]) + 128 * (index % per)
        length = struct.unpack_from('<H', self.data, base + 0x40)[0]
        name = self.data[base:base + max(length - 2, 0)].decode('utf-16-le')
        kind = self.data[base + 0x42]
        start, size = struct.unpack_from('<II', self.data, base + 0x74)
        return {'name': name, 'type': kind, 'start': start, 'size': size}

    def places(self, name):
        """The file offset of every byte of the stream `name`."""
        index = 0
        while True:
            entry = self.entry(index)
            if entry['name'] == name and entry['type'] == 2:
                break
            index += 1
        places = []
        if entry['size'] < self.mini_cutoff:
            sector = entry['start']
            while sector not in (END, FREE):
                at = sector * 64
                base = self.offset(self.mini_stream[at // self.size]) + at % self.size
                places += range(base, base + 64)
                sector = self.minifat[sector]
        else:
            for sector in self.chain(entry['start']):
                places += range(self.offset(sector), self.offset(sector) + self.size)
        return places[:entry['size']]

    def read(self, name):
        return bytearray(self.data[p] for p in self.places(name))

    def write(self, name, stream):
        for place, byte in zip(self.places(name), stream):
            self.data[place] = byte


def main(source, target):
    compound = Compound(open(source, 'rb').read())
    word = compound.read('WordDocument')
    flags = struct.unpack_from('<H', word, 0x0A)[0]
    table_name = '1Table' if flags & 0x0200 else '0Table'
    table = compound.read(table_name)
    pairs = 0x9A

    def pair(index):
        return struct.unpack_from('<II', word, pairs + 8 * index)

    fc_clx, lcb_clx = pair(33)
    at = fc_clx
    while table[at] == 1:
        at += 3 + struct.unpack_from('<H', table, at + 1)[0]
    assert table[at] == 2
    lcb = struct.unpack_from('<I', table, at + 1)[0]
    plc = at + 5
    count = (lcb - 4) // 12
    cps = struct.unpack_from('<%dI' % (count + 1), table, plc)
    moved = []  # (old start, old end, new start) of each rewritten piece
    for index in range(count):
        pcd = plc + 4 * (count + 1) + 8 * index
        fc = struct.unpack_from('<I', table, pcd + 2)[0]
        if fc & 0x40000000:
            continue
        length = cps[index + 1] - cps[index]
        text = word[fc:fc + 2 * length].decode('utf-16-le')
        try:
            narrow = text.encode('cp1252')
        except UnicodeEncodeError:
            continue
        word[fc:fc + length] = narrow
        struct.pack_into('<I', table, pcd + 2, (fc * 2) | 0x40000000)
        moved.append((fc, fc + 2 * length, fc))

    def remap(fc):
        for start, end, new in moved:
            if start <= fc <= end:
                return new + (fc - start) // 2
        return fc

    # The bin tables of character and paragraph formatting, and their pages, mark runs by
    # file offset.
    for index in (12, 13):
        fc_plc, lcb_plc = pair(index)
        runs = (lcb_plc - 4) // 8
        for k in range(runs + 1):
            old = struct.unpack_from('<I', table, fc_plc + 4 * k)[0]
            struct.pack_into('<I', table, fc_plc + 4 * k, remap(old))
        for k in range(runs):
            page = struct.unpack_from('<I', table, fc_plc + 4 * (runs + 1) + 4 * k)[0] & 0x3FFFFF
            base = page * 512
            crun = word[base + 511]
            for r in range(crun + 1):
                old = struct.unpack_from('<I', word, base + 4 * r)[0]
                struct.pack_into('<I', word, base + 4 * r, remap(old))
    compound.write('WordDocument', word)
    compound.write(table_name, table)
    open(target, 'wb').write(compound.data)


if __name__ == '__main__':
    main(sys.argv[1], sys.argv[2])
