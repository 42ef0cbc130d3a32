// Inside the foundation: the per-code-page tables behind the case and class functions
// and the comparisons, and the ICU converters of Windows code page numbers.
#pragma once

#include <unicode/ucnv.h>
#include <unicode/utypes.h>

namespace cv {

enum CharClassFlag : unsigned char {
  kCharUpper = 1,
  kCharLower = 2,
  kCharLetter = 4,
  kCharDigit = 8,
};

struct CodePageTables {
  int codePage;
  unsigned char upper[256];
  unsigned char lower[256];
  unsigned char flags[256];
  UChar toUnicode[256];  // single-byte characters; 0xFFFF for lead and unmapped bytes
  bool singleByte;       // every byte is a whole character
};

// The tables of the string functions' code page (built on first use for 1252).
const CodePageTables &CurrentCodePageTables();
// The tables to read for one byte: an ASCII byte of a page that agrees with ASCII is
// answered without building the page's tables (upper, lower and flags only).
const CodePageTables &CodePageTablesForByte(unsigned char b);
bool KatakanaLetters();

// A converter for a Windows code page number (cached for the process; null when the
// conversion library has none). The caller must not close it.
UConverter *CodePageConverter(int codePage);
// Closes the cached converters (exit and tests).
void CloseCodePageConverters();
// How many converters are open (tests: what a run has opened of the conversion library).
int OpenCodePageConverterCount();
// The tables of the string functions made again when next wanted (tests).
void ForgetCodePageTables();

// Pages whose bytes below 0x80 are ASCII characters: the Windows single-byte pages and
// ISO 8859-1 (every byte one character, no lead bytes) and UTF-8. Text of those bytes
// alone is the same in all of them and in Unicode, with no conversion.
bool AsciiCodePage(int codePage);

// Text of the string functions' code page as UTF-16; answers the length written, or
// -1 when it does not fit (cap is the buffer size in UChars).
int DecodeSystemText(const char *text, int length, UChar *out, int cap);

}  // namespace cv
