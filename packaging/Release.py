#!/usr/bin/env python3
"""What makes two builds of one commit give the same release files, byte for byte:

    Release.py codes VERSION PLATFORM FILE...   prints the product code and the package code
    Release.py stamp MSI PACKAGE_CODE EPOCH     writes both into the package's summary information
    Release.py zip OUT EPOCH FILE...            writes a zip whose entries carry the time EPOCH; a
                                                FILE given as NAME=PATH goes in as NAME
    Release.py publisher                        prints the publisher, the executables' CompanyName
    Release.py upgrade-code [machine]           prints the upgrade code every per-user package
                                                shares, or every machine-wide one
    Release.py website                          prints the program's website, text 12 of its strings

The product code follows from the version and the platform alone: a package rebuilt from the
same version is the same product. The package code follows from everything that goes into the
package, so that two packages differ in it exactly when their contents differ, as Windows
Installer requires. The times come from the commit (SOURCE_DATE_EPOCH), not from the clock."""
import hashlib
import os
import re
import struct
import sys
import time
import uuid
import zipfile

HERE = os.path.dirname(os.path.abspath(__file__))
# The upgrade code, which every version and platform shares, is also the namespace of the codes.
UPGRADE_CODE = uuid.UUID("36078D52-3D82-4F37-88FE-E66DC8D234A2")
# The machine-wide packages are a product of their own: one Solvane per scope.
MACHINE_UPGRADE_CODE = uuid.UUID("2CBD90CF-EDF8-4683-9B3D-687E25DFE376")


def codes(version, platform, files):
    product = uuid.uuid5(UPGRADE_CODE, f"Solvane/{version}/{platform}")
    contents = hashlib.sha256(f"{version}/{platform}".encode())
    for name in files:
        with open(name, "rb") as f:
            contents.update(hashlib.sha256(f.read()).digest())
    package = uuid.uuid5(UPGRADE_CODE, contents.hexdigest())
    return str(product).upper(), str(package).upper()


class CompoundFile:
    """Just enough of the compound file format (MS-CFB) that a package is stored in to rewrite
    one stream in place, with the same length."""

    def __init__(self, data):
        self.data = data
        shift, mini_shift = struct.unpack_from("<HH", data, 0x1E)
        self.sector = 1 << shift
        self.mini_sector = 1 << mini_shift
        (self.mini_cutoff,) = struct.unpack_from("<I", data, 0x38)
        first_directory, = struct.unpack_from("<I", data, 0x30)
        first_mini_fat, mini_fat_count, first_difat, difat_count = struct.unpack_from("<IIII", data, 0x3C)
        fat_sectors = [s for s in struct.unpack_from("<109I", data, 0x4C) if s < 0xFFFFFFFA]
        next_difat = first_difat
        for _ in range(difat_count):
            entries = struct.unpack_from(f"<{self.sector // 4}I", data, self.offset(next_difat))
            fat_sectors += [s for s in entries[:-1] if s < 0xFFFFFFFA]
            next_difat = entries[-1]
        self.fat = []
        for s in fat_sectors:
            self.fat += struct.unpack_from(f"<{self.sector // 4}I", data, self.offset(s))
        self.mini_fat = []
        for s in self.chain(first_mini_fat)[:mini_fat_count]:
            self.mini_fat += struct.unpack_from(f"<{self.sector // 4}I", data, self.offset(s))
        self.directory = b"".join(data[self.offset(s):self.offset(s) + self.sector] for s in self.chain(first_directory))
        root_start, = struct.unpack_from("<I", self.directory, 0x74)
        self.mini_stream = [self.offset(s) for s in self.chain(root_start)]

    def offset(self, sector):
        return (sector + 1) * self.sector

    def chain(self, start, table=None):
        table = self.fat if table is None else table
        sectors = []
        while start < 0xFFFFFFFA:
            sectors.append(start)
            start = table[start]
        return sectors

    def places(self, name):
        """The file offsets of the stream's bytes, in order."""
        for at in range(0, len(self.directory), 128):
            length, = struct.unpack_from("<H", self.directory, at + 0x40)
            if length and self.directory[at:at + length - 2].decode("utf-16-le") == name:
                start, size = struct.unpack_from("<IQ", self.directory, at + 0x74)
                break
        else:
            raise SystemExit(f"Release.py: no stream {name!r} in the package")
        if size < self.mini_cutoff:
            per_sector = self.sector // self.mini_sector
            starts = [self.mini_stream[m // per_sector] + (m % per_sector) * self.mini_sector
                      for m in self.chain(start, self.mini_fat)]
            unit = self.mini_sector
        else:
            starts, unit = [self.offset(s) for s in self.chain(start)], self.sector
        return [s + i for s in starts for i in range(unit)][:size]

    def read(self, name):
        return bytes(self.data[p] for p in self.places(name))

    def write(self, name, content):
        places = self.places(name)
        assert len(places) == len(content)
        for p, byte in zip(places, content):
            self.data[p] = byte


# The summary information property set (MS-OLEPS): revision number (the package code) and the
# times the package was created and last saved.
PID_REVNUMBER, PID_CREATE_DTM, PID_LASTSAVE_DTM = 9, 12, 13
VT_LPSTR, VT_FILETIME = 0x1E, 0x40


def stamp(msi, package_code, epoch):
    with open(msi, "rb") as f:
        package = CompoundFile(bytearray(f.read()))
    name = "\x05SummaryInformation"
    summary = bytearray(package.read(name))
    section, = struct.unpack_from("<I", summary, 44)
    _, count = struct.unpack_from("<II", summary, section)
    found = set()
    filetime = (int(epoch) + 11644473600) * 10_000_000
    for i in range(count):
        pid, at = struct.unpack_from("<II", summary, section + 8 + 8 * i)
        at += section
        kind, = struct.unpack_from("<I", summary, at)
        if pid == PID_REVNUMBER and kind == VT_LPSTR:
            length, = struct.unpack_from("<I", summary, at + 4)
            code = ("{" + package_code + "}").encode("ascii") + b"\0"
            assert length == len(code), "a package code is always 38 characters"
            summary[at + 8:at + 8 + length] = code
            found.add(pid)
        elif pid in (PID_CREATE_DTM, PID_LASTSAVE_DTM) and kind == VT_FILETIME:
            struct.pack_into("<Q", summary, at + 4, filetime)
            found.add(pid)
    if found != {PID_REVNUMBER, PID_CREATE_DTM, PID_LASTSAVE_DTM}:
        raise SystemExit(f"Release.py: {msi} lacks a package code or a time in its summary information")
    package.write(name, summary)
    with open(msi, "wb") as f:
        f.write(package.data)


def write_zip(out, epoch, files):
    when = max(int(epoch), 315532800)  # a zip cannot hold a time before 1980
    stamp_time = time.gmtime(when)[:6]
    with zipfile.ZipFile(out, "w", zipfile.ZIP_DEFLATED, compresslevel=9) as archive:
        for given in files:
            inside, _, name = given.rpartition("=")
            entry = zipfile.ZipInfo(inside or os.path.basename(name), date_time=stamp_time)
            entry.create_system = 0  # as Windows' own zip folders write it
            entry.external_attr = 0x20  # the archive attribute, no Unix mode of the build machine
            entry.compress_type = zipfile.ZIP_DEFLATED
            with open(name, "rb") as f:
                archive.writestr(entry, f.read(), compresslevel=9)


def publisher():
    with open(os.path.join(HERE, "..", "resources", "Solvane.rc"), encoding="utf-8") as f:
        found = re.search(r'VALUE "CompanyName", "([^"]+)"', f.read())
    if not found:
        raise SystemExit("Release.py: no CompanyName in Solvane.rc")
    return found.group(1)


def website():
    with open(os.path.join(HERE, "..", "resources", "Strings.rc"), encoding="utf-8") as f:
        for line in f:
            parts = line.strip().split(",", 1)
            if parts[0] == "12":
                return parts[1].strip().strip('"')
    raise SystemExit("Release.py: no website (text 12) in Strings.rc")


def main():
    command, arguments = sys.argv[1], sys.argv[2:]
    if command == "codes":
        print(*codes(arguments[0], arguments[1], arguments[2:]))
    elif command == "stamp":
        stamp(*arguments)
    elif command == "zip":
        write_zip(arguments[0], arguments[1], arguments[2:])
    elif command == "publisher":
        print(publisher())
    elif command == "website":
        print(website())
    elif command == "upgrade-code":
        print(str(MACHINE_UPGRADE_CODE if arguments[:1] == ["machine"] else UPGRADE_CODE).upper())
    else:
        raise SystemExit(__doc__)


if __name__ == "__main__":
    main()
