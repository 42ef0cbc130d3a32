#!/usr/bin/env python3
"""Makes the damaged ERDAS Imagine grids of the tests and fuzz corpora from
core/tests/rasters/data/grid/heights.img (6 x 5 Float32 cells in one block of 64 x 64):

  core/tests/rasters/data/bad/oversized_blocks.img   its layer declares blocks of 8000 x 8000
                                                     cells (256 MB a block for 30 cells)
  core/tests/rasters/data/bad/false_compression.img  its one block marked run-length
                                                     compressed, which its bytes are not: GDAL
                                                     cannot read it
  fuzz/corpus/grid_file/regress-oversized-blocks.img both damages at once: each failed read
  fuzz/corpus/raster_image/regress-oversized-blocks.img  allocated a whole 256 MB block

The places patched are found in the file: the layer's width, height, types and block size
(6, 5, ..., 64, 64) and the block's size, validity and compression (16384, 1, 0).
"""
import os
import struct

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")


def find_layer(data):
    for at in range(len(data) - 20):
        if struct.unpack_from("<ii", data, at) == (6, 5) and struct.unpack_from("<ii", data, at + 12) == (64, 64):
            return at
    raise SystemExit("no 6 x 5 layer of 64 x 64 blocks")


def find_block(data):
    at = data.find(struct.pack("<iHH", 16384, 1, 0))
    if at < 0:
        raise SystemExit("no uncompressed block of 16384 bytes")
    return at


def write(relative, data):
    path = os.path.join(ROOT, relative)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)
    print(relative, len(data))


def main():
    with open(os.path.join(ROOT, "core/tests/rasters/data/grid/heights.img"), "rb") as f:
        source = f.read()
    layer, block = find_layer(source), find_block(source)
    oversized = bytearray(source)
    struct.pack_into("<ii", oversized, layer + 12, 8000, 8000)
    write("core/tests/rasters/data/bad/oversized_blocks.img", oversized)
    compressed = bytearray(source)
    struct.pack_into("<H", compressed, block + 6, 1)
    write("core/tests/rasters/data/bad/false_compression.img", compressed)
    both = bytearray(oversized)
    struct.pack_into("<H", both, block + 6, 1)
    write("fuzz/corpus/grid_file/regress-oversized-blocks.img", both)
    write("fuzz/corpus/raster_image/regress-oversized-blocks.img", both)


if __name__ == "__main__":
    main()
