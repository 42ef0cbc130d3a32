#!/usr/bin/python3
# Reads the pictures of a window's data object as a peer application would, with readers
# of the published layouts written here (no metafile library): the metafile picture (the
# METAFILEPICT fields, then a Windows metafile walked record by record), the enhanced
# metafile (walked record by record from EMR_HEADER to EMR_EOF) and the DIB
# (BITMAPINFOHEADER and bottom-up rows), which it writes as a BMP file beside the PNG given
# and compares with it through ImageMagick's `compare` (pixels that differ).
#
#   check_window_pictures.py METAFILEPICT EMF DIB PNG
#
# Prints one line per picture, "kind key=value ...", and exits 1 on a layout it rejects.
import struct
import subprocess
import sys


def fail(why):
    print('error ' + why)
    sys.exit(1)


def check_wmf(data):
    """The Windows metafile: header, records up to the end record; answers their count."""
    if len(data) < 18:
        fail('wmf shorter than its header')
    kind, header_words, version, size_words, objects, largest, params = struct.unpack_from('<HHHIHIH', data, 0)
    if kind not in (1, 2) or header_words != 9 or version not in (0x100, 0x300):
        fail('wmf header %d %d %x' % (kind, header_words, version))
    if size_words * 2 != len(data):
        fail('wmf size %d words for %d bytes' % (size_words, len(data)))
    at, records, biggest, ended = 18, 0, 0, False
    while at < len(data):
        if at + 6 > len(data):
            fail('wmf record header past the end')
        words, function = struct.unpack_from('<IH', data, at)
        if words < 3 or at + words * 2 > len(data):
            fail('wmf record of %d words at %d' % (words, at))
        records += 1
        biggest = max(biggest, words)
        at += words * 2
        if function == 0:
            ended = True
            break
    if not ended or at != len(data):
        fail('wmf without its end record')
    if biggest != largest:
        fail('wmf largest record %d, header says %d' % (biggest, largest))
    return records


def check_metafilepict(data):
    if len(data) < 12:
        fail('metafile picture shorter than its fields')
    mm, xext, yext = struct.unpack_from('<iii', data, 0)
    records = check_wmf(data[12:])
    print('metafilepict mm=%d xext=%d yext=%d records=%d' % (mm, xext, yext, records))


def check_emf(data):
    if len(data) < 88:
        fail('emf shorter than its header')
    kind, size = struct.unpack_from('<II', data, 0)
    bounds = struct.unpack_from('<iiii', data, 8)
    frame = struct.unpack_from('<iiii', data, 24)
    signature, version, nbytes, nrecords = struct.unpack_from('<IIII', data, 40)
    if kind != 1 or signature != 0x464D4520:
        fail('emf header type %d signature %x' % (kind, signature))
    if nbytes != len(data):
        fail('emf says %d bytes, holds %d' % (nbytes, len(data)))
    at, records, last = 0, 0, None
    while at < len(data):
        if at + 8 > len(data):
            fail('emf record header past the end')
        rtype, rsize = struct.unpack_from('<II', data, at)
        if rsize < 8 or rsize % 4 or at + rsize > len(data):
            fail('emf record %d of %d bytes at %d' % (rtype, rsize, at))
        records += 1
        last = rtype
        at += rsize
    if last != 14:
        fail('emf does not end with EMR_EOF')
    if records != nrecords:
        fail('emf says %d records, holds %d' % (nrecords, records))
    print('emf records=%d bounds=%s frame=%s' % (records, ','.join(map(str, bounds)), ','.join(map(str, frame))))


def check_dib(data, png):
    if len(data) < 40:
        fail('dib shorter than its header')
    size, width, height, planes, bits, compression, image = struct.unpack_from('<IiiHHII', data, 0)
    if size != 40 or planes != 1 or bits != 24 or compression != 0:
        fail('dib header %d %d %d %d' % (size, planes, bits, compression))
    stride = (width * 3 + 3) & ~3
    if height <= 0 or image != stride * height or len(data) != 40 + image:
        fail('dib of %d x %d holds %d bytes' % (width, height, len(data)))
    bmp = png + '.dib.bmp'
    with open(bmp, 'wb') as f:
        f.write(b'BM' + struct.pack('<IHHI', 14 + len(data), 0, 0, 54) + data)
    run = subprocess.run(['compare', '-metric', 'AE', bmp, png, 'null:'], capture_output=True, text=True)
    if run.returncode not in (0, 1):
        fail('compare: ' + run.stderr.strip())
    print('dib width=%d height=%d differing=%s' % (width, height, run.stderr.strip().split()[0]))


def main():
    if len(sys.argv) != 5:
        fail('usage: check_window_pictures.py METAFILEPICT EMF DIB PNG')
    read = lambda path: open(path, 'rb').read()
    check_metafilepict(read(sys.argv[1]))
    check_emf(read(sys.argv[2]))
    check_dib(read(sys.argv[3]), sys.argv[4])


main()
