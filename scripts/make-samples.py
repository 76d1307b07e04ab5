#!/usr/bin/env python3
"""Writes the sample OGF files of samples/: small synthetic files, one or more of every category.

Only the fields the program reads are meaningful: the type code at offset 12 and, by type, the
text pair at 20 (code 2) or 48 (code 17), or the entry count at 20 and the entry strings from 24
(code 5). Texts are Windows-1251, as in the files the program is made for.
"""
import pathlib
import struct
import sys

HEADER = b"SAMPLE-OGF\x00\x00"  # bytes 0..11: nothing reads them


def text(value):
    return value.encode("cp1251") + b"\x00"


def with_type(code, size=20):
    data = bytearray(HEADER + struct.pack("<i", code))
    data.extend(b"\x00" * (size - len(data)))
    return data


def put(data, offset, raw):
    if len(data) < offset + len(raw):
        data.extend(b"\x00" * (offset + len(raw) - len(data)))
    data[offset:offset + len(raw)] = raw
    return data


def model(first, second):
    return put(with_type(2), 20, text(first) + text(second))


def model17(first, second):
    return put(with_type(17, 48), 48, text(first) + text(second))


def container(entries):
    data = put(with_type(5), 20, bytes([len(entries), 0, 0, 0]))
    return put(data, 24, b"".join(text(entry) for entry in entries))


SAMPLES = {
    "barrel.ogf": model("objects\\barrel", "default"),
    "wooden_crate.ogf": model("Ящик деревянный", "wood_plank"),
    "lantern_17.ogf": model17("objects\\lantern", "metal_rust"),
    "gear_set.ogf": container(["gear_small", "gear_large", "Ось"]),
    "empty_box.ogf": container([]),
    "hall_light.ogf": with_type(6, 64),
    "unknown_kind.ogf": with_type(9, 32),
    "almost_model.ogf": put(with_type(0), 12, bytes([2, 0, 0, 1])),  # not 2 as a whole value
    "cut_short.ogf": bytearray(HEADER + bytes([5, 0])),  # 14 bytes: a container without entries
    "tiny.ogf": bytearray(b"OGF"),  # shorter than the type code: undefined
    "props/chair.ogf": model("objects\\chair", "Стул"),
    "props/deep/street_lamp.ogf": with_type(6, 40),
}


def main():
    root = pathlib.Path(sys.argv[1]) if len(sys.argv) > 1 else \
        pathlib.Path(__file__).resolve().parent.parent / "samples"
    for name, data in SAMPLES.items():
        path = root / name
        path.parent.mkdir(parents=True, exist_ok=True)
        path.write_bytes(bytes(data))
    print(f"make-samples: {len(SAMPLES)} files in {root}")


if __name__ == "__main__":
    main()
