#!/usr/bin/env python3
"""Plants a fault in the bytes of one file of an unpacked package.

    plant_bytes.py FILE noise SIZE          the file becomes SIZE bytes of noise (the same every run)
    plant_bytes.py FILE cut SIZE            the file keeps only its first SIZE bytes
    plant_bytes.py FILE bytes OFFSET HEX    the bytes at OFFSET become HEX
    plant_bytes.py FILE text FROM TO        the first FROM (text) becomes TO, of the same length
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
    elif how == "text" and len(argv) == 5:
        before, after = argv[3].encode(), argv[4].encode()
        at = data.find(before)
        if at < 0 or len(before) != len(after):
            sys.exit(f"{path}: no '{argv[3]}' to change into '{argv[4]}' of its length")
        data[at : at + len(before)] = after
    else:
        sys.exit(__doc__)
    with open(path, "wb") as file:
        file.write(data)


if __name__ == "__main__":
    main(sys.argv)
