// Normalisation tables: 256-byte maps that fold characters (case, accents) so that
// comparison, Like and Find treat equivalent characters alike. Their contents are
// resource texts in a small grammar; a table's id is the CRC-16 of its bytes, so stored
// data such as index keys can tell which table built them.
#include <cstdlib>
#include <cstring>
#include <string>

#include "foundation/charset.h"
#include "foundation/error_stack.h"
#include "foundation/mbstring.h"
#include "foundation/message_box.h"
#include "foundation/numbers.h"
#include "foundation/res_string.h"
#include "foundation/message_ids.h"

namespace cv {

namespace {

struct NormEntry {
  unsigned char *table;  // 256 bytes, a MemHandle block
  std::uint16_t id;
  std::uint16_t flag;    // CRC-16 of the bytes of the characters 32..126
};

NormEntry *g_entries = nullptr;  // kNormalizationEntries, or null before loading
bool g_loadTried = false;        // the tables of the system set were asked for once
// WindowsLatin1's five further tables are built when a text is first folded by one of
// them or their ids are first asked for: most runs fold by the first table alone.
bool g_extrasWanted = false;
bool g_renamed = false;  // a table already goes by the earlier releases' id
int g_tablesCharset = -1;  // the set whose tables are loaded

constexpr unsigned kLatin1ExtraIds[5] = {15000, 15200, 17000, 17100, 17200};
constexpr std::uint16_t kLatin1EarlierId = 5607;
constexpr std::uint16_t kLatin1TableId = 44414;

// The tables in use, those of the system set loaded on first need (the start leaves them
// to the first fold): every program that folds text (an index key, a comparison) folds it
// alike, so that index keys written by one program are found by another.
NormEntry *Entries() {
  if (!g_entries && !g_loadTried) {
    LoadNormalizationTables(SystemCharset());
    g_loadTried = true;  // a failed load was shown once; it is not retried on every text
  }
  return g_entries;
}

void SetIds(NormEntry *e) {
  e->id = Crc16(e->table, 256);
  e->flag = Crc16(e->table + 32, 95);
  // Index files made by earlier releases know this WindowsLatin1 table by 5607.
  if (g_tablesCharset == kCharsetWindowsLatin1 && !g_renamed && e->id == kLatin1TableId) {
    e->id = kLatin1EarlierId;
    g_renamed = true;
  }
}

// Every table of the set, the further ones built now when they were left for later. A
// further table that cannot be built leaves the first one working alone (the fault was
// shown), and is not tried again.
NormEntry *AllEntries() {
  NormEntry *entries = Entries();
  if (!entries || !g_extrasWanted) return entries;
  g_extrasWanted = false;
  for (int i = 0; i < 5; ++i) {
    MemHandle h = nullptr;
    if (BuildNormalizationTable(kLatin1ExtraIds[i], &h) < 0) {
      for (int j = 1; j <= i; ++j)
        if (entries[j].table) ffree2(&entries[j].table);
      return entries;
    }
    entries[i + 1].table = static_cast<unsigned char *>(h);
  }
  for (int i = 1; i < kNormalizationEntries; ++i)
    if (entries[i].table) SetIds(&entries[i]);
  return entries;
}

void ShowSyntaxError() { ShowMessage("%s", LoadResString(kMsgNormalizationSyntax)); }

bool IsHexDigit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

long HexDigitValue(char c) { return c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10; }

// An entry of the text as its characters come: "0x" followed by hexadecimal digits is a
// number, anything else stands for its first character. The value is taken as the digits
// come, so that an entry is never held as a string (a table's text is some 1,400
// characters, read at the first fold of every run).
struct Entry {
  std::size_t size = 0;
  char first = 0;
  char second = 0;
  long value = 0;
  bool capped = false;  // far out of range: stays so whatever follows
  bool bad = false;     // a character after "0x" that is no hexadecimal digit

  void Add(char c) {
    if (size == 0) {
      first = c;
    } else if (size == 1) {
      second = c;
    } else if (!capped && !bad) {
      if (!IsHexDigit(c)) {
        bad = true;
      } else {
        value = value * 16 + HexDigitValue(c);
        if (value > 0x10000) capped = true;
      }
    }
    ++size;
  }
  bool Empty() const { return size == 0; }
  bool HexForm() const { return size >= 3 && first == '0' && (second == 'x' || second == 'X'); }
  // The number, or -1 when the entry is not of that form.
  long Hex() const {
    if (!HexForm()) return -1;
    if (capped) return 0x10000;
    return bad ? -1 : value;
  }
  void Clear() { *this = Entry{}; }
};

struct TableBuilder {
  unsigned char *table;
  bool mapped[256] = {};
  long value = 1;
  bool group = false;
  bool valueNext = false;
  Entry entry;

  // Applies the pending entry; 0 on an error (shown).
  int Finish(bool raise) {
    if (entry.Empty()) {
      return 1;
    }
    if (valueNext) {
      long v = entry.Hex();
      entry.Clear();
      valueNext = false;
      if (v < 0 || v > 256) {
        ShowSyntaxError();
        return 0;
      }
      value = v;
      return 1;
    }
    long code = entry.HexForm() ? entry.Hex() : static_cast<unsigned char>(entry.first);
    entry.Clear();
    if (code <= 0 || code >= 256) {
      ShowSyntaxError();
      return 0;
    }
    if (mapped[code]) {
      ShowMessage(LoadResString(kMsgNormalizationSetTwice), static_cast<unsigned long>(code),
                  static_cast<unsigned>(table[code]), static_cast<unsigned>(value & 0xff));
      return 0;
    }
    table[code] = static_cast<unsigned char>(value & 0xff);
    mapped[code] = true;
    if (raise && !group && value < 255) ++value;
    return 1;
  }
};

}  // namespace

int BuildNormalizationTableFromText(const char *text, unsigned char table[256]) {
  if (!text || !table) return -1;
  std::memset(table, 0, 256);
  TableBuilder b;
  b.table = table;
  // (Without double-byte characters every byte is a character of its own.)
  const bool doubleByte = IsDoubleByteMode();
  for (const char *p = text; *p;) {
    const char c = *p;
    // Nearly every entry is "0x" and two hexadecimal digits: taken whole, as the four
    // characters one at a time would make it (all four are single bytes in every set).
    if (c == '0' && b.entry.Empty() && (p[1] == 'x' || p[1] == 'X') && IsHexDigit(p[2]) && IsHexDigit(p[3])) {
      Entry &e = b.entry;
      e.size = 4;
      e.first = '0';
      e.second = p[1];
      e.value = HexDigitValue(p[2]) * 16 + HexDigitValue(p[3]);
      p += 4;
      continue;
    }
    const char *n = doubleByte ? NextChar(p) : p + 1;
    if (n - p > 1) {
      ShowSyntaxError();
      return -1;
    }
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
      // blanks separate nothing
    } else if (c == '@') {
      if (!b.Finish(false)) return -1;
      b.valueNext = true;
    } else if (c == '(') {
      b.group = true;
    } else if (c == ')') {
      b.group = false;
    } else if (c == ';') {
      if (!b.Finish(true)) return -1;
    } else if (IsHexDigit(c) || c == 'x' || c == 'X') {
      b.entry.Add(c);
    } else {
      ShowSyntaxError();
      return -1;
    }
    p = n;
  }
  if (!b.Finish(false)) return -1;
  int result = 1;
  for (int i = 1; i < 256; ++i) {
    if (!b.mapped[i]) {
      ShowMessage(LoadResString(kMsgNormalizationNeverSet), static_cast<unsigned>(i));
      result = -1;
    }
  }
  return result;
}

int BuildNormalizationTable(unsigned firstStringId, MemHandle *handle) {
  if (handle) *handle = nullptr;
  if (!handle || !ResStringExists(firstStringId)) return 0;
  std::string joined;
  for (unsigned id = firstStringId; ResStringExists(id); ++id) {
    const char *s = LoadResString(id);
    if (s[0] == ' ' || s[0] == '\t') break;  // a text that begins with a blank ends it
    joined += s;
  }
  if (!AllocHandle(256, handle, nullptr)) return -1;
  if (BuildNormalizationTableFromText(joined.c_str(), static_cast<unsigned char *>(*handle)) < 0) {
    ffree2(handle);
    *handle = nullptr;
    return -1;
  }
  return 1;
}

void FreeNormalizationTables() {
  g_loadTried = false;
  g_extrasWanted = false;
  g_renamed = false;
  if (!g_entries) return;
  for (int i = 0; i < kNormalizationEntries; ++i)
    if (g_entries[i].table) ffree2(&g_entries[i].table);
  std::free(g_entries);
  g_entries = nullptr;
}

int LoadNormalizationTables(int charset) {
  FreeNormalizationTables();
  auto *entries = static_cast<NormEntry *>(std::calloc(kNormalizationEntries, sizeof(NormEntry)));
  if (!entries) {
    PostError(4, 632, nullptr, nullptr);
    return 0;
  }
  MemHandle h = nullptr;
  int r = 0;
  if (charset >= 0 && charset < kCharsetCount)
    r = BuildNormalizationTable(static_cast<unsigned>(charset + 100) * 100, &h);
  if (r == 0) r = BuildNormalizationTable(kNormalizationDefaultFirstId, &h);
  if (r == 0) ShowMessage("%s", LoadResString(kMsgMissingResource));
  if (r <= 0) {
    std::free(entries);
    return 0;
  }
  entries[0].table = static_cast<unsigned char *>(h);
  g_tablesCharset = charset;
  SetIds(&entries[0]);
  g_extrasWanted = charset == kCharsetWindowsLatin1;
  g_entries = entries;
  g_loadTried = true;
  return 1;
}

int CheckNormalizationTablesPresent(int charset) {
  FreeNormalizationTables();
  if ((charset >= 0 && charset < kCharsetCount &&
       ResStringExists(static_cast<unsigned>(charset + 100) * 100)) ||
      ResStringExists(kNormalizationDefaultFirstId))
    return 1;
  ShowMessage("%s", LoadResString(kMsgMissingResource));
  return 0;
}

const unsigned char *DefaultNormalizationTable() {
  NormEntry *entries = Entries();
  return entries ? entries[0].table : nullptr;
}

void ApplyByteTable(char *text, const unsigned char *table) {
  if (!text || !table) return;
  for (char *p = text; *p;) {
    char *n = NextChar(p);
    if (n - p == 1) {
      unsigned char m = table[static_cast<unsigned char>(*p)];
      // A byte never becomes the terminator: that would cut the text short.
      if (m) *p = static_cast<char>(m);
    }
    p = n;
  }
}

void NormalizeText(char *text, int tableId) {
  if (!text || !Entries()) return;
  if (tableId == 0 || SystemCharset() != kCharsetWindowsLatin1) {
    ApplyByteTable(text, g_entries[0].table);
    return;
  }
  // Text keyed by the first table is folded by it alone: the further tables differ
  // from it, so their ids are other ids.
  if (static_cast<std::uint16_t>(tableId) == g_entries[0].id) {
    ApplyByteTable(text, g_entries[0].table);
    return;
  }
  AllEntries();
  bool any = false;
  for (int i = 0; i < kNormalizationEntries; ++i) {
    if (g_entries[i].table && g_entries[i].id == static_cast<std::uint16_t>(tableId)) {
      ApplyByteTable(text, g_entries[i].table);
      any = true;
    }
  }
  if (!any) ApplyByteTable(text, g_entries[0].table);
}

int CompareTextNormalized(const char *a, const char *b) {
  if (!a) a = "";
  if (!b) b = "";
  std::size_t la = std::strlen(a), lb = std::strlen(b);
  char local[512 + 2];
  char *work = local;
  if (la + lb > 512) work = static_cast<char *>(std::malloc(la + lb + 2));
  const char *ca = a, *cb = b;
  if (work) {
    std::memcpy(work, a, la + 1);
    std::memcpy(work + la + 1, b, lb + 1);
    if (Entries()) {
      ApplyByteTable(work, g_entries[0].table);
      ApplyByteTable(work + la + 1, g_entries[0].table);
    }
    ca = work;
    cb = work + la + 1;
  }
  int r = std::strcmp(ca, cb);  // unsigned byte order; a prefix orders first
  if (work && work != local) std::free(work);
  return r < 0 ? -1 : r > 0 ? 1 : 0;
}

int HasNormalizationTable(int id) {
  if (!Entries()) return 0;
  if (static_cast<std::uint16_t>(id) == g_entries[0].id) return 1;
  AllEntries();
  for (int i = 0; i < kNormalizationEntries; ++i)
    if (g_entries[i].table && g_entries[i].id == static_cast<std::uint16_t>(id)) return 1;
  return 0;
}

int NormalizationTableId(int i) {
  if (!(i == 0 ? Entries() : AllEntries()) || i < 0 || i >= kNormalizationEntries || !g_entries[i].table) return 0;
  return g_entries[i].id;
}

int NormalizationTableFlag(int i) {
  if (!(i == 0 ? Entries() : AllEntries()) || i < 0 || i >= kNormalizationEntries || !g_entries[i].table) return 0;
  return g_entries[i].flag;
}

}  // namespace cv
