#!/usr/bin/python3
# Writes crc_vectors.tsv: byte strings with their checksums as computed by the
# crcmod package's predefined catalogue variants (Debian: python3-crcmod).
# Run by hand when the vectors need to change; the tests only read the file.
import random
import crcmod.predefined as catalogue

variants = ["crc-8", "crc-aug-ccitt", "modbus", "crc-32"]
funcs = [catalogue.mkCrcFun(name) for name in variants]

rng = random.Random(20240611)
inputs = [b"", b"\x00", b"\xff", b"123456789", b"\x00\x00\x00\x00", b"The quick brown fox"]
for n in [1, 2, 3, 5, 15, 16, 17, 64, 255, 256, 257]:
    inputs.append(bytes(rng.randrange(256) for _ in range(n)))

with open("crc_vectors.tsv", "w") as out:
    out.write("# hex bytes\tCRC-8/SMBUS\tCRC-16/SPI-FUJITSU\tCRC-16/MODBUS\tCRC-32/ISO-HDLC\n")
    for data in inputs:
        sums = ["%x" % f(data) for f in funcs]
        out.write("\t".join([data.hex() or "-"] + sums) + "\n")
