#!/usr/bin/env python3
"""Plants a fault in the bytes of one file of an unpacked package.

    plant_bytes.py FILE noise SIZE          the file becomes SIZE bytes of noise (the same every run)
    plant_bytes.py FILE cut SIZE            the file keeps only its first SIZE bytes
    plant_bytes.py FILE bytes OFFSET HEX    the bytes at OFFSET become HEX
"""
import random
import sys


def main(argv):
    if len(argv) < 4:
        sys.exit(__doc__)
    path, how = argv[1], argv[2]
    with open(path, "rb") as file:
        data = bytearray(file.read())
    if how == "noise":
        rng = random.Random(116)
        data = bytearray(rng.getrandbits(8) for _ in range(int(argv[3])))
    elif how == "cut":
        data = data[: int(argv[3])]
    elif how == "bytes" and len(argv) == 5:
        offset = int(argv[3])
        patch = bytes.fromhex(argv[4])
        if offset + len(patch) > len(data):
            sys.exit(f"{path}: {len(data)} bytes, none at {offset} to change")
        data[offset : offset + len(patch)] = patch
    else:
        sys.exit(__doc__)
    with open(path, "wb") as file:
        file.write(data)


if __name__ == "__main__":
    main(sys.argv)
