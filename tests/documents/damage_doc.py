#!/usr/bin/env python3
"""Makes the Word files of the error and fallback tests from a good one: IN.doc OUT.doc KIND.

KIND "loop": the WordDocument stream's chain of sectors comes back to its first sector.
KIND "word95": the FIB says Word 95, whose files are expanded as raw bytes.
"""
import struct
import sys

from make_8bit_doc import Compound


def main(source, target, kind):
    compound = Compound(open(source, 'rb').read())
    if kind == 'loop':
        index = 0
        while compound.entry(index)['name'] != 'WordDocument':
            index += 1
        chain = compound.chain(compound.entry(index)['start'])
        per = compound.size // 4
        fat_sector = struct.unpack_from('<I', compound.data, 0x4C + 4 * (chain[1] // per))[0]
        struct.pack_into('<I', compound.data, compound.offset(fat_sector) + 4 * (chain[1] % per),
                         chain[0])
    elif kind == 'word95':
        word = compound.read('WordDocument')
        struct.pack_into('<H', word, 2, 0x68)
        compound.write('WordDocument', word)
    open(target, 'wb').write(compound.data)


if __name__ == '__main__':
    main(*sys.argv[1:4])
