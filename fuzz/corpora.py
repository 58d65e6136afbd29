#!/usr/bin/env python3
"""Seed corpora for the fuzz targets, cut from the default data archive.

usage: fuzz/corpora.py IMC ARCHIVE OUTDIR

IMC is the archive tool of a normal build, ARCHIVE its bindat.imc. Writes
OUTDIR/{archive,pcx,kit3d,module}/, each seed small enough to commit: the
targets reach deeper code from a few kilobytes than from the whole entries.
"""
import os
import struct
import subprocess
import sys
import tempfile

PCX_HEADER, PCX_PALETTE = 128, 768
PCX_WHOLE_LIMIT = 8 * 1024     # pictures up to this size are kept whole
PCX_DATA_KEPT = 4 * 1024       # run-length bytes kept from larger ones
MODULE_KEPT = 24 * 1024        # header and patterns; the samples are cut
ARCHIVE_ENTRY_KEPT = 16        # bytes of each entry in the archive seed
TDS_MAIN, TDS_MDATA, TDS_OBJECT = 0x4D4D, 0x3D3D, 0x4000


def entries(imc, archive):
    listing = subprocess.run([imc, "list", archive], check=True, capture_output=True, text=True).stdout
    return [line.split("\t")[0] for line in listing.splitlines() if line]


def chunks(data, start, end):
    """(id, bytes) of the 3DS chunks between start and end."""
    out = []
    while start + 6 <= end:
        cid, length = struct.unpack_from("<HI", data, start)
        if length < 6 or start + length > end:
            break
        out.append((cid, data[start:start + length]))
        start += length
    return out


def chunk(cid, children, head=b""):
    body = head + b"".join(children)
    return struct.pack("<HI", cid, 6 + len(body)) + body


def pcx_seed(data):
    """The harness's size prefix (pixels / 8) from the header, then the entry."""
    xmin, ymin, xmax, ymax = struct.unpack_from("<4H", data, 4)
    prefix = struct.pack("<H", min(0xFFFF, (xmax - xmin + 1) * (ymax - ymin + 1) // 8))
    if len(data) > PCX_WHOLE_LIMIT:
        data = data[:PCX_HEADER + PCX_DATA_KEPT] + data[-PCX_PALETTE:]
    return prefix + data


def tds_seeds(data):
    """The keyframer alone, and the meshes with only their smallest object."""
    top = chunks(data, 6, len(data))
    keys = chunk(TDS_MAIN, [c for cid, c in top if cid != TDS_MDATA])
    seeds = {"keys": keys}
    for cid, mdata in top:
        if cid != TDS_MDATA:
            continue
        inner = chunks(mdata, 6, len(mdata))
        objects = [c for i, c in inner if i == TDS_OBJECT]
        rest = [c for i, c in inner if i != TDS_OBJECT]
        if objects:
            smallest = min(objects, key=len)
            seeds["mesh"] = chunk(TDS_MAIN, [chunk(TDS_MDATA, rest + [smallest])] +
                                  [c for i, c in top if i != TDS_MDATA])
    return seeds


def write(path, data):
    with open(path, "wb") as f:
        f.write(data)


def main():
    if len(sys.argv) != 4:
        sys.exit(__doc__.strip().splitlines()[2])
    imc, archive, outdir = sys.argv[1:]
    for target in ("archive", "pcx", "kit3d", "module"):
        os.makedirs(os.path.join(outdir, target), exist_ok=True)
    with tempfile.TemporaryDirectory() as scratch:
        trimmed = os.path.join(scratch, "trimmed")
        os.mkdir(trimmed)
        pcx_kinds = set()
        for name in entries(imc, archive):
            path = os.path.join(scratch, "entry")
            subprocess.run([imc, "extract", archive, name, path], check=True)
            with open(path, "rb") as f:
                data = f.read()
            write(os.path.join(trimmed, name), data[:ARCHIVE_ENTRY_KEPT])
            stem, ext = os.path.splitext(name)
            if ext == ".pcx":
                # One seed for each picture size and for each way of keeping it.
                seed = pcx_seed(data)
                kind = (seed[:2], len(data) > PCX_WHOLE_LIMIT)
                if kind not in pcx_kinds:
                    pcx_kinds.add(kind)
                    write(os.path.join(outdir, "pcx", stem), seed)
            elif ext == ".3ds":
                for kind, seed in tds_seeds(data).items():
                    write(os.path.join(outdir, "kit3d", stem + "-" + kind), seed)
            elif ext == ".xm":
                write(os.path.join(outdir, "module", stem), data[:MODULE_KEPT])
        subprocess.run([imc, "pack", os.path.join(outdir, "archive", "every-entry"), trimmed],
                       check=True, capture_output=True)
        subprocess.run([imc, "pack", os.path.join(outdir, "archive", "one-entry"),
                        os.path.join(trimmed, "code.pcx")], check=True, capture_output=True)


if __name__ == "__main__":
    main()
