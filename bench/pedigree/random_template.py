#!/usr/bin/env python3
"""Writes a random raw template: bytes of every value with placeholders of every kind, broken
and overlong ones among them. Now and then a large one, which the expansion reads in several
blocks.

    random_template.py SEED PATH"""
import random
import sys

PIECES = [b"#SN   #", b"#DA|@@ @@@ ??#", b"#N|?-?-?-?#", b"#SSSG     #", b"#M  #", b"#dn#",
          b"#F     #", b"##", b"#", b"#Tom# ", b"#S", b"#|", b" ", b"x", b"\n", b"#DR|@@@-???#",
          b"#SX#", b"#D_B #", b"#SDC    #", b"#DDSI   #", b"#W     #", b"?@|"]


def main():
    seed, path = int(sys.argv[1]), sys.argv[2]
    rng = random.Random(seed)
    size = rng.choice([1, 2, 50, 3000, 20000]) if seed % 10 else rng.randrange(2 << 20, 3 << 20)
    out = bytearray()
    while len(out) < size:
        roll = rng.random()
        if roll < 0.02:
            out += b"#SN" + b" " * rng.randrange(190, 205) + b"#"
        elif roll < 0.3:
            out += rng.randbytes(rng.randrange(1, 40))
        elif roll < 0.4 and size > 100000:
            out += rng.randbytes(rng.randrange(1000, 20000)).replace(b"#", b"$")
        else:
            out += rng.choice(PIECES)
    with open(path, "wb") as f:
        f.write(bytes(out[:size]))


main()
