// Multibyte text of the system character set: character stepping, bounded copies,
// comparisons, case, trimming, quoting, packed name lists, the tokenizer and Like.
//
// Text is 8-bit, NUL-terminated, in the system character set. In double-byte mode (a
// Chinese, Japanese or Korean system set) a character may be a lead byte and a trail
// byte, and a trail byte may look like "\", "." or a delimiter: every scan steps by
// character with these functions, and every bounded copy goes through strcpyn. In
// single-byte mode they behave like their plain byte counterparts.
#pragma once

#include <cstddef>
#include <cstdint>

#include "foundation/memory_handle.h"

namespace cv {

struct Value;

// True only in double-byte mode, for a lead byte of the system code page.
bool IsLeadByte(const char *p);
// Installs the lead-byte table of the system code page (256 flags), or clears double-
// byte mode with null. The character-set layer calls it when the system set changes.
void SetSystemLeadBytes(const unsigned char *table);
// True while double-byte mode is on.
bool IsDoubleByteMode();

// The code page whose case mapping, character classes and collation the comparisons
// and case functions use (1252 until the character-set layer sets the system set).
// Answers 0 when the code page has no converter (the previous one stays).
int SetStringCodePage(int codePage);
int StringCodePage();
// Whether the system set is WindowsJapanese (single-byte katakana count as letters).
void SetKatakanaLetters(bool on);

// --- Character stepping and searching ---------------------------------------------
// The next character (a NUL stays where it is; a lead byte before NUL steps once).
const char *NextChar(const char *p);
char *NextChar(char *p);
// The previous character, never before start.
const char *PrevChar(const char *start, const char *p);
char *PrevChar(char *start, char *p);
// The start of the last character (the text itself when empty).
const char *LastCharPointer(const char *s);
char *LastCharPointer(char *s);
// Characters in s (a double-byte character counts once).
int CountChars(const char *s);
// First / last occurrence of a single-byte character at character starts; null if absent.
const char *FindChar(const char *s, int c);
char *FindChar(char *s, int c);
const char *FindLastChar(const char *s, int c);
char *FindLastChar(char *s, int c);
// First character of s that is in set (a double-byte character of set matches only when
// both bytes match); null when none.
const char *FindAnyChar(const char *s, const char *set);
char *FindAnyChar(char *s, const char *set);
// Bytes before the first character of s that is in set (the whole length when none).
int CountCharsNotInSet(const char *s, const char *set);
// Bytes of the leading run of characters of s that are in set.
int CountCharsInSet(const char *s, const char *set);
// Byte offset of the last character of s that is in set; -1 when none.
int FindLastAnyChar(const char *s, const char *set);
// First occurrence of needle starting at a character start; an empty needle matches at
// the start; null when absent.
const char *FindSubstring(const char *hay, const char *needle);
char *FindSubstring(char *hay, const char *needle);
// The process-wide tokenizer: with s, scanning starts there, else where the last call
// stopped. Returns the next token (its ending delimiter overwritten by NUL) or null.
char *TokenizeString(char *s, const char *delimiters);
// Reverses the characters of s in place, keeping each double-byte character's bytes
// in order, and in UTF-8 text each character whole with the combining marks on it (see
// WholeCharLength). Returns s.
char *ReverseString(char *s);
// The bytes of the character at p as a reader sees one: a double-byte pair; in text of the
// UTF-8 code page its whole sequence with the combining marks that follow it (an accent
// typed after its letter stays on it); else one byte. 0 at the terminator; a byte that
// begins no well-formed sequence counts alone.
int WholeCharLength(const char *p);

// --- Copy ---------------------------------------------------------------------------
// The one cut of every bounded copy: the bytes of text[0..length) that fit in a buffer of
// size bytes with its terminator and end at a character boundary (0 when size is 0). It
// never leaves half a double-byte character (a lead byte that would end the copy is
// dropped, also at the end of the text), nor, in a single-byte set, half of a UTF-8
// sequence in text that is well-formed UTF-8 beyond ASCII (a name from the file system, a
// UTF-8 file's text the system set could not hold, which stays as its bytes). Any other
// text is cut at the byte: there every byte is a character.
std::size_t CharBoundaryLength(const char *text, std::size_t length, std::size_t size);
// Copies at most size - 1 bytes and always writes exactly size bytes (the rest zero),
// cut by CharBoundaryLength. A size of 0 writes nothing. Returns dst.
char *strcpyn(char *dst, const char *src, std::size_t size);
// As strcpyn, but writes only the copied bytes and their terminator: for path buffers of
// thousands of bytes, whose zeroing cost more than the copy (a tenth of the start-up's
// instructions).
char *strcpyt(char *dst, const char *src, std::size_t size);

// --- Comparison -----------------------------------------------------------------------
// Locale-aware order of the system code page (negative, zero, positive).
int CompareStrings(const char *a, const char *b);
int CompareNoCase(const char *a, const char *b);
int CompareNoCaseN(const char *a, const char *b, int n);
// 1 when equal, else 0.
int StringsEqual(const char *a, const char *b);
int StringsEqualNoCase(const char *a, const char *b);
int StringsEqualN(const char *a, const char *b, int n);
int StringsEqualNoCaseN(const char *a, const char *b, int n);
// 1 when text is exactly n bytes long and equals word ignoring case.
int EqualsNoCaseLen(const char *text, const char *word, int n);
// 1 when needle occurs in hay ignoring case; 0 when not or when memory runs out.
int ContainsTextNoCase(const char *hay, const char *needle);

// --- Case and character classes (single-byte characters of the system code page) ---------
int CharToUpper(int c);
int CharToLower(int c);
// In place, returns s. In text of the UTF-8 code page every character whose other case
// takes as many bytes is changed too (a sequence that is not well-formed stays as it is).
char *StringToUpper(char *s);
char *StringToLower(char *s);
bool IsUpperChar(int c);
bool IsLowerChar(int c);
bool IsLetterChar(int c);
bool IsLetterOrDigitChar(int c);
bool IsPrintableChar(int c);

// --- Trimming and replacing (in place) ----------------------------------------------
// Removes leading blanks and unprintable characters; returns the bytes removed.
int TrimLeadingSpace(char *s);
// Removes leading spaces only; returns their count.
int TrimLeadingBlanks(char *s);
// Cuts the trailing run of blanks and unprintable characters; returns the new length.
int TrimTrailingSpace(char *s);
// Every character of s in set becomes c (both bytes of a double-byte character).
void ReplaceAnyChar(char *s, const char *set, char c);
// Every unprintable character becomes a space.
void ReplaceUnprintable(char *s);
// Reverses n bytes (byte-order swap of a number).
void ReverseBytes(void *p, int n);

// --- Quoting ------------------------------------------------------------------------
// Writes quote, src with every quote character doubled, quote, within size bytes. A null
// quote means the double quote; an empty quote makes a plain bounded copy. dst may
// equal src. Returns dst.
char *QuoteTextWith(char *dst, const char *src, const char *quote, std::size_t size);
char *QuoteText(char *dst, const char *src, std::size_t size);
// When src starts with the quote character, copies up to the first undoubled quote
// (a doubled quote gives one); otherwise a plain bounded copy. Returns dst.
char *UnquoteText(char *dst, const char *src, const char *quote, std::size_t size);

// --- Packed name lists ----------------------------------------------------------------
// One MemHandle block: byte 0 is zero, then entries {data part of dataSize bytes,
// NUL-terminated name}, ended by an entry with an empty name. An entry is named by the
// offset of its data part (1 for the first). Names compare without regard to case.
// *handle null is an empty list; the caller frees the block with ffree2.
int NameListAdd(MemHandle *handle, const char *name, const void *data, int dataSize,
                int sorted);
int NameListGetAt(MemHandle *handle, int offset, char *name, int nameSize, void *data,
                  int dataSize);
int NameListGetNth(MemHandle *handle, int n, char *name, int nameSize, void *data,
                   int dataSize);
int NameListFind(MemHandle *handle, const char *name, void *data, int dataSize);

// --- Like -------------------------------------------------------------------------------
// Message ids of the Like operator.
// One pattern element.
enum LikeElementKind : int { kLikeEnd = 0, kLikeAny = 1, kLikeOne = 2, kLikeLiteral = 3 };
struct LikeElement {
  int kind;
  char ch[2];  // the literal character (ch[1] set for a double-byte character)
  int length;  // bytes of the literal character
};
// Reads the next pattern element at *pattern and advances past it; 0 on a pattern error
// (posts 1268), else 1.
int MatchPatternChar(const char **pattern, const char *escape, LikeElement *element);
// Matches text against a Like pattern. Returns 0 on a pattern error (1268), else 1 with
// *matched set. The work is bounded: a pattern with many "%" runs in polynomial time.
int MatchPattern(const char *text, const char *pattern, const char *escape, int *matched);
// The Like operator on texts: the escape must be at most one character (else 1267);
// the three texts are normalised (NormalizeText, table 0) before matching. Returns 0
// when an error was posted (*matched is then 0). The Value form of the operator is
// built on it.
int EvaluateLikeText(const char *text, const char *pattern, const char *escape,
                     int *matched);
// The Like operator on Values: result becomes a Logical Value. The escape is a text of
// at most one character (a Value that is no text counts as empty; longer: 1267); text and
// pattern must be texts (906). Returns 0 when an error was posted (result false).
int EvaluateLike(const Value *text, const Value *pattern, const Value *escape, Value *result);

}  // namespace cv
