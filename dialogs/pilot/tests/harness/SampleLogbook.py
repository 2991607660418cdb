#!/usr/bin/python3
# Writes a pilot file with a sample logbook of several entries, in the pilot file's layout:
# a 104-byte header (1 at 94, the co-pilot level at 96), a 16-bit count, 536-byte entries.
import struct
import sys

ENTRIES = [
    # month, day, year, aircraft, from, to, remarks, class, conditions, pilot time, hours
    (3, 14, 98, 5, "KPAO", "KHWD", "Pattern work", 0, 0, 0, 1.2),
    (4, 2, 98, 5, "KHWD", "KSQL", "Bay tour", 0, 0, 1, 1.5),
    (6, 21, 99, 1, "KSQL", "KMRY", "Coastal route", 0, 1, 1, 2.3),
    (9, 5, 0, 2, "KOAK", "KSMF", "Engine-out drills", 1, 2, 0, 1.8),
    (1, 11, 1, 4, "KSFO", "LFPG", "Long way round", 1, 2, 1, 10.5),
]


def date_key(month, day, year):
    return ((2000 + year) if year < 54 else (1900 + year)) * 10000 + month * 100 + day


def text(value, size):
    data = value.encode("cp1252")[: size - 1]
    return data + b"\0" * (size - len(data))


def entry(month, day, year, aircraft, start, end, remarks, klass, conditions, time, hours):
    return (struct.pack("<IHHHH", date_key(month, day, year), day, month, year, aircraft)
            + text(start, 128) + text(end, 128) + text(remarks, 256)
            + struct.pack("<HHHHf", klass, conditions, time, 0, hours))


header = bytearray(104)
struct.pack_into("<HI", header, 94, 1, 2)
body = b"".join(entry(*e) for e in ENTRIES)
with open(sys.argv[1], "wb") as out:
    out.write(bytes(header) + struct.pack("<h", len(ENTRIES)) + body)
