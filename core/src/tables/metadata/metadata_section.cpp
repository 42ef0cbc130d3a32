// The metadata section of a .TAB file: "begin_metadata", one "key" = "value" line per
// value chunk, "end_metadata". Further chunks of a long value follow under the key with
// "\+1", "\+2" ... appended, and are joined again when read.
#include <cstdio>
#include <cstring>
#include <string>

#include "foundation/error_stack.h"
#include "language/lexer/keywords.h"
#include "foundation/mbstring.h"
#include "foundation/memory_handle.h"
#include "foundation/res_string.h"
#include "tables/metadata/table_metadata.h"
#include "language/lexer/token.h"
#include "foundation/vfile.h"
#include "foundation/message_ids.h"

namespace cv {

namespace {

constexpr const char kReadOnlyKey[] = "\\IsReadOnly";
// Scanner uses this size for both its raw line and its decoded token; a token is cut from one line
// and is no longer than it, so the two sizes must stay equal.
constexpr int kLineSize = 8192;
constexpr int kChunkDigits = 10;  // "\+" and at most 10 digits after the key

// Appends text with every double quote doubled, between double quotes.
void PutQuoted(std::string *out, const char *text, int length) {
  *out += '"';
  for (int i = 0; i < length; ++i) {
    if (text[i] == '"') *out += '"';
    *out += text[i];
  }
  *out += '"';
}

void PutKey(std::string *out, const char *indent, const char *parent, const char *name, int chunk) {
  // The extra 32 bytes cover the separators, the plus sign, a chunk number of up to ten digits and
  // the terminator.
  char key[kMetadataNameSize * 2 + 32];
  if (chunk > 0) std::snprintf(key, sizeof key, "%s\\%s\\+%d", parent, name, chunk);
  else std::snprintf(key, sizeof key, "%s\\%s", parent, name);
  *out += indent;
  PutQuoted(out, key, static_cast<int>(std::strlen(key)));
}

// Depth first: a node's value lines, then its children by recursion with the longer path, then the
// next sibling. The path starts empty, so a top node A gives \A and its child B gives \A\B.
void WriteNodes(const MetadataNode *node, std::string *out, const char *indent, const char *parent) {
  for (; node; node = node->nextSibling) {
    int parentLength = static_cast<int>(std::strlen(parent));
    int nameLength = static_cast<int>(std::strlen(node->name));
    // A node without a value still gets a line, so its key is there again after reading.
    if (node->valueLength <= 0 || !node->valueBlock) {
      PutKey(out, indent, parent, node->name, 0);
      *out += " = \"\"\n";
    } else {
      const char *p = node->valueBlock;
      int chunk = 0;
      // Newlines in the value separate the chunks: "ab", newline, "cd" under \A gives \A = "ab"
      // and \A\+1 = "cd". A newline at the very end starts no further chunk.
      while (*p) {
        const char *end = std::strchr(p, '\n');
        int length = end ? static_cast<int>(end - p) : static_cast<int>(std::strlen(p));
        PutKey(out, indent, parent, node->name, chunk);
        // A long entry puts its value on the next line, which Scan accepts because it crosses line
        // ends between tokens. With parent and name 48 bytes together, a 199-byte value stays on
        // the key's line (255) and a 200-byte one moves down (256).
        if (length + parentLength + nameLength + 8 < 256) {
          *out += " = ";
        } else {
          *out += " =\n";
          *out += indent;
        }
        PutQuoted(out, p, length);
        *out += '\n';
        ++chunk;
        p += length;
        if (*p == '\n') ++p;
      }
    }
    if (node->firstChild) {
      char path[kMetadataNameSize * 2];
      std::snprintf(path, sizeof path, "%s\\%s", parent, node->name);
      WriteNodes(node->firstChild, out, indent, path);
    }
  }
}

// ---- A small scanner with the statement scanner's rules for the tokens a section holds.

enum ScanKind { kScanEnd, kScanString, kScanWord, kScanEquals, kScanOther, kScanBad };

// pos points into line and counts only while haveLine is set. text holds the latest token and is
// overwritten by the next one, so a caller copies what it still needs.
struct Scanner {
  int file;
  const char *prefix;
  char line[kLineSize];
  const char *pos;
  bool haveLine;
  char text[kLineSize];
};

bool NextLine(Scanner *s) {
  for (;;) {
    if (!VFileGetLine(s->line, sizeof s->line, s->file)) return false;
    std::size_t n = std::strlen(s->line);
    // A full buffer without a newline means the line goes on. An empty line fails the first test,
    // so n - 1 is not reached with n at 0.
    if (n + 1 >= sizeof s->line && s->line[n - 1] != '\n') {
      // A line longer than any entry can be: the rest is dropped with the line.
      char rest[512];
      while (VFileGetLine(rest, sizeof rest, s->file)) {
        std::size_t m = std::strlen(rest);
        if (m > 0 && rest[m - 1] == '\n') break;
      }
    }
    const char *p = s->line;
    if (s->prefix && *s->prefix) {
      std::size_t k = std::strlen(s->prefix);
      // A line that lacks the prefix is scanned from its first character instead of being refused.
      if (std::strncmp(p, s->prefix, k) == 0) p += k;
    }
    s->pos = p;
    s->haveLine = true;
    return true;
  }
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f'; }

ScanKind Scan(Scanner *s) {
  for (;;) {
    if (!s->haveLine && !NextLine(s)) return kScanEnd;
    while (*s->pos && IsBlank(*s->pos)) ++s->pos;
    // The end of the line, or an apostrophe outside a string, sends the loop to the next line.
    if (!*s->pos || *s->pos == '\'') {
      s->haveLine = false;
      continue;
    }
    const char *p = s->pos;
    if (*p == '"') {
      int n = 0;
      ++p;
      bool closed = false;
      while (*p && *p != '\n' && *p != '\r') {
        if (*p == '"') {
          // Undoes PutQuoted: "a""b" is read as a"b. The pair takes two bytes of the line for one
          // of text, so this store needs no bound of its own.
          if (p[1] == '"') {
            s->text[n++] = '"';
            p += 2;
            continue;
          }
          closed = true;
          ++p;
          break;
        }
        // The bytes of one character are copied together, so a later byte of a multibyte character
        // is not tested as a quote.
        const char *next = NextChar(p);
        while (p < next && n < kLineSize - 1) s->text[n++] = *p++;
      }
      s->text[n] = 0;
      s->pos = p;
      if (!closed) {
        // The error is posted here, so callers that get kScanBad stop without posting a second
        // one.
        PostError(4, kMsgUnterminatedString, nullptr, nullptr);
        return kScanBad;
      }
      return kScanString;
    }
    if (*p == '=') {
      s->pos = p + 1;
      std::strcpy(s->text, "=");
      return kScanEquals;
    }
    int n = 0;
    if (IsLetterOrDigitChar(static_cast<unsigned char>(*p)) || *p == '_') {
      while (*p && (IsLetterOrDigitChar(static_cast<unsigned char>(*p)) || *p == '_') &&
             n < kLineSize - 1)
        s->text[n++] = *p++;
      s->text[n] = 0;
      s->pos = p;
      return kScanWord;
    }
    const char *next = NextChar(p);
    while (p < next) s->text[n++] = *p++;
    s->text[n] = 0;
    s->pos = p;
    return kScanOther;
  }
}

}  // namespace

void PostMetadataSyntaxError(unsigned expected, const char *found) {
  char what[128];
  // Ids above 1000 are looked up as keywords, the others, 1000 included, as resource strings.
  if (expected > 1000) strcpyn(what, KeywordText(expected), sizeof what);
  else strcpyn(what, LoadResString(expected), sizeof what);
  PostError(4, kMsgSyntaxError, what, found ? found : "");
}

std::string MetadataSectionText(MetadataNode *tree, const char *indent) {
  std::string out;
  if (!tree) return out;
  if (!indent) indent = "";
  // A tree kept read-only only while its file could not be written is recorded as
  // writable.
  char mark[32] = "";
  bool suspended = GetMetadataValue(tree, kReadOnlyKey, mark, sizeof mark) > 0 &&
                   StringsEqualNoCase(mark, "SUSPEND_FALSE");
  if (suspended) SetMetadataKeyPath(tree, kReadOnlyKey, "FALSE");
  out += KeywordText(kKwBeginMetadata);
  out += '\n';
  WriteNodes(tree->firstChild, &out, indent, "");
  out += indent;
  out += KeywordText(kKwEndMetadata);
  out += '\n';
  // The tree was changed only for the text; a return added between the two calls would have to
  // restore the mark as well.
  if (suspended) SetMetadataKeyPath(tree, kReadOnlyKey, "SUSPEND_FALSE");
  return out;
}

int WriteMetadataSection(MetadataNode *tree, int file, const char *indent) {
  if (!tree) return 0;
  std::string text = MetadataSectionText(tree, indent);
  return VFileWrite(file, text.data(), static_cast<int>(text.size())) ==
                 static_cast<int>(text.size())
             ? 1
             : 0;
}

void BeginMetadataSectionReader(MetadataSectionReader *r, MetadataNode *tree) {
  std::memset(r, 0, sizeof *r);
  r->tree = tree;
}

// Entries must come in file order, since a chunk is recognised by the key before it. Returns 0
// when the tree could not take the value; a passed-over key still counts as success.
int AddMetadataSectionEntry(MetadataSectionReader *r, const char *key, const char *value) {
  if (!r || !r->tree || !key) return 0;
  char kept[kMetadataNameSize + 1];
  strcpyn(kept, key, sizeof kept);
  // A further chunk of the key just read: the key, "\+" and only digits.
  std::size_t last = std::strlen(r->lastKey);
  if (last > 0 && std::strncmp(kept, r->lastKey, last) == 0 && kept[last] == '\\' &&
      kept[last + 1] == '+') {
    const char *digits = kept + last + 2;
    std::size_t n = std::strlen(digits);
    bool allDigits = n > 0 && n <= kChunkDigits;
    for (std::size_t i = 0; allDigits && i < n; ++i)
      allDigits = digits[i] >= '0' && digits[i] <= '9';
    // lastKey stays the base key, so \A\+2 after \A\+1 is matched against \A too. The number
    // itself is not compared: chunks join in the order they arrive.
    if (allDigits) return AppendMetadataValue(r->tree, r->lastKey, value ? value : "") ? 1 : 0;
  }
  if (!IsValidMetadataPath(kept) || std::strcmp(kept, "\\") == 0) {
    // A key no tree can hold is passed over, as an absent key.
    r->lastKey[0] = 0;
    return 1;
  }
  if (!SetMetadataKeyPath(r->tree, kept, value ? value : "")) return 0;
  strcpyn(r->lastKey, kept, sizeof r->lastKey);
  return 1;
}

// With skipToStart zero the caller has already consumed the begin word, and the next token must be
// a key or the end word. Returns 1 only when the end word is reached; entries stored before an
// error stay in the tree.
int ReadMetadataSection(MetadataNode *tree, int file, const char *prefix, int skipToStart) {
  if (!tree) return 0;
  Scanner *s = nullptr;
  if (!falloc2(sizeof(Scanner), &s, nullptr)) return 0;
  s->file = file;
  s->prefix = prefix;
  const char *begin = KeywordText(kKwBeginMetadata);
  const char *end = KeywordText(kKwEndMetadata);
  int ok = 0;
  ScanKind k;
  if (skipToStart) {
    do {
      k = Scan(s);
    } while (k != kScanEnd && k != kScanBad && !(k == kScanWord && StringsEqualNoCase(s->text, begin)));
    if (k != kScanWord) {
      if (k == kScanEnd) PostMetadataSyntaxError(kKwBeginMetadata, "");
      ffree2(&s);
      return 0;
    }
  }
  MetadataSectionReader reader;
  BeginMetadataSectionReader(&reader, tree);
  char key[kMetadataNameSize + 1];
  for (;;) {
    k = Scan(s);
    // Tested before the string check and for unquoted words only, so a quoted key with the same
    // spelling does not end the section.
    if (k == kScanWord && StringsEqualNoCase(s->text, end)) {
      ok = 1;
      break;
    }
    if (k == kScanBad) break;
    if (k != kScanString) {
      PostMetadataSyntaxError(kResExpectedString, k == kScanEnd ? "" : s->text);
      break;
    }
    // The key is copied because the next Scan overwrites s->text.
    strcpyn(key, s->text, sizeof key);
    k = Scan(s);
    if (k != kScanEquals) {
      if (k != kScanBad) PostMetadataSyntaxError(kKwEqualSign, k == kScanEnd ? "" : s->text);
      break;
    }
    k = Scan(s);
    if (k != kScanString) {
      if (k != kScanBad) PostMetadataSyntaxError(kResExpectedString, k == kScanEnd ? "" : s->text);
      break;
    }
    if (!AddMetadataSectionEntry(&reader, key, s->text)) break;
  }
  ffree2(&s);
  return ok;
}

}  // namespace cv
