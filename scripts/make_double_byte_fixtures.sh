#!/bin/sh
# Text in the double-byte code pages, made by iconv from one UTF-8 source:
#   text_utf8.txt   the source: ASCII, kanji/hanzi present in all three code pages (two
#                   of them with a trail byte of 0x5C, the backslash), CR LF and LF ends
#   text_932.txt    Shift-JIS (Windows code page 932)
#   text_936.txt    GBK (Windows code page 936)
#   text_950.txt    Big5 (Windows code page 950)
# Each file is the reference for the others: a file in one page read on a system whose set
# is another must give the characters of that other page's file. Run from the source
# tree; the outputs are committed, no test runs iconv.
set -eu
out=core/tests/foundation/data/double_byte
mkdir -p "$out"
printf 'AB 日本語 中文\r\n東京 表 功 第2行 漢字;x\n末' > "$out/text_utf8.txt"
iconv -f UTF-8 -t CP932 "$out/text_utf8.txt" > "$out/text_932.txt"
iconv -f UTF-8 -t CP936 "$out/text_utf8.txt" > "$out/text_936.txt"
iconv -f UTF-8 -t CP950 "$out/text_utf8.txt" > "$out/text_950.txt"
