// The Excel reader: BIFF2 to BIFF4 worksheet files and BIFF5/BIFF8 workbooks (the
// "Book" or "Workbook" stream of a compound document) read into the worksheet model.
//
// Every record is read from the bytes it owns: a field past a record's end reads as
// absent, whatever length the record claims, and texts are cut at the cell text limit.
// BIFF5 and BIFF8 keep names, labels and string results in different layouts (8-bit
// counted texts against Unicode strings with a flags byte); each version is read in its
// own. Dates follow the workbook's date system; the 1900 system's serials before
// 1 March 1900 count a day that never was and are moved back by it.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>

#include "foundation/charset.h"
#include "foundation/mbstring.h"
#include "tables/formats/worksheet/worksheet.h"
#include "tables/formats/worksheet/worksheet_bytes.h"

namespace cv {

namespace {
namespace excel_workbook {

using Bytes = WorksheetBytes;

// ---- The compound document -----------------------------------------------------------------

constexpr std::uint32_t kEndOfChain = 0xFFFFFFFE;
// The directory walk accepts this as an end of chain, while ReadChain fails on it because it lies
// past the table's end.
constexpr std::uint32_t kFreeSector = 0xFFFFFFFF;

// Follows a chain through an allocation table, appending each sector's bytes; the chain
// may visit each sector once only.
bool ReadChain(const Bytes &file, const std::vector<std::uint32_t> &table, std::uint32_t start,
               std::size_t sectorSize, std::size_t baseOffset, const Bytes *region, std::uint64_t want,
               std::string *out) {
  // A want of 0 gives an empty result and success without looking at the start sector.
  out->clear();
  std::vector<bool> seen(table.size(), false);
  std::uint32_t s = start;
  // The wanted size ends the walk as well as the end marker does, so a chain may be longer than
  // its stream. With 512-byte sectors a want of 1000 takes two sectors and is cut back from 1024
  // below.
  while (s != kEndOfChain && out->size() < want) {
    // A sector number past the table or one met before fails the read, so a chain that loops
    // cannot run on.
    if (s >= table.size() || seen[s]) return false;
    seen[s] = true;
    const Bytes &from = region ? *region : file;
    // The header takes up the first sector's place in the file, so sector 0 of 512 bytes starts at
    // 512. A region such as the mini stream has no header and starts at 0.
    const std::size_t at = region ? s * sectorSize : baseOffset + (static_cast<std::size_t>(s) + 1) * sectorSize;
    if (!from.Has(at, 0)) return false;
    // The last sector of a file cut short gives the bytes it has; the final size test decides
    // whether they are enough.
    std::size_t n = std::min(sectorSize, from.size - at);
    out->append(reinterpret_cast<const char *>(from.data + at), n);
    s = table[s];
  }
  if (out->size() > want) out->resize(static_cast<std::size_t>(want));
  // A chain that ended before the wanted size is a failure, though out still holds what was read.
  return out->size() == want;
}

// The 512 bytes asked for here cover the header fields that ExtractWorkbookStream reads, the last
// of the 109 table entries ending exactly at 0x4C + 4 * 109 = 512.
bool IsCompoundFile(const Bytes &b) {
  static const std::uint8_t kSignature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
  return b.Has(0, 512) && std::memcmp(b.data, kSignature, 8) == 0;
}

// The workbook stream ("Book", else "Workbook") of a compound document.
bool ExtractWorkbookStream(const Bytes &file, std::string *stream) {
  const unsigned shift = file.U16(0x1E);
  const unsigned miniShift = file.U16(0x20);
  // The limits allow sectors of 128 bytes to 64 KiB. They keep the shifts defined and leave room
  // for at least one entry and a link in a sector of the extra list.
  if (shift < 7 || shift > 16 || miniShift > shift) return false;
  const std::size_t sectorSize = std::size_t{1} << shift;
  const std::size_t miniSize = std::size_t{1} << miniShift;
  // The header is counted too, so this is an upper bound for sector numbers; reads at a sector's
  // place still test the file's end.
  const std::size_t sectorCount = file.size / sectorSize;
  // The sectors of the allocation table: 109 in the header, then the extra list.
  std::vector<std::uint32_t> fatSectors;
  const std::uint32_t fatCount = file.U32(0x2C);
  for (unsigned i = 0; i < 109 && fatSectors.size() < fatCount; ++i) fatSectors.push_back(file.U32(0x4C + 4 * i));
  std::uint32_t extra = file.U32(0x44);
  std::size_t guard = 0;
  // The guard ends a list of extra sectors that links back to itself, after at most sectorCount
  // rounds.
  while (fatSectors.size() < fatCount && extra < sectorCount && guard++ < sectorCount) {
    const std::size_t at = (static_cast<std::size_t>(extra) + 1) * sectorSize;
    // The last four bytes of an extra sector link to the next one: 512 bytes hold 127 table
    // sectors and the link.
    const std::size_t per = sectorSize / 4 - 1;
    for (std::size_t i = 0; i < per && fatSectors.size() < fatCount; ++i) fatSectors.push_back(file.U32(at + 4 * i));
    extra = file.U32(at + 4 * per);
  }
  // Checked before the table is reserved, so a count in the header cannot ask for more memory than
  // the file's size bears out.
  if (fatSectors.size() > sectorCount + 1) return false;
  std::vector<std::uint32_t> fat;
  fat.reserve(fatSectors.size() * (sectorSize / 4));
  for (std::uint32_t s : fatSectors) {
    const std::size_t at = (static_cast<std::size_t>(s) + 1) * sectorSize;
    if (s >= sectorCount || !file.Has(at, sectorSize)) return false;
    for (std::size_t i = 0; i < sectorSize / 4; ++i) fat.push_back(file.U32(at + 4 * i));
  }
  // Entries for sectors beyond the file are dropped, which makes the table's size a bound on
  // sector numbers when chains are followed.
  if (fat.size() > sectorCount) fat.resize(sectorCount);
  // The directory: 128-byte entries.
  std::string dir;
  {
    std::vector<bool> seen(fat.size(), false);
    std::uint32_t s = file.U32(0x30);
    // The directory comes without a size to stop at, so its chain is walked here to the end marker
    // instead of through ReadChain, which needs an exact size.
    while (s != kEndOfChain && s != kFreeSector) {
      if (s >= fat.size() || seen[s]) return false;
      seen[s] = true;
      const std::size_t at = (static_cast<std::size_t>(s) + 1) * sectorSize;
      if (!file.Has(at, sectorSize)) return false;
      dir.append(reinterpret_cast<const char *>(file.data + at), sectorSize);
      s = fat[s];
    }
  }
  const Bytes d{reinterpret_cast<const std::uint8_t *>(dir.data()), dir.size()};
  auto entryName = [&](std::size_t e) {
    std::string name;
    // The entry gives its name's length in bytes at offset 64. It is capped at the 64 bytes the
    // name field has, so a wrong length cannot run into the fields behind it.
    const unsigned bytes = std::min(d.U16(e * 128 + 64), 64u);
    for (unsigned i = 0; i + 1 < bytes; i += 2) {
      const unsigned c = d.U16(e * 128 + i);
      if (!c) break;
      // Characters outside ASCII become question marks; neither of the names looked for has one,
      // so such an entry cannot match.
      name += c < 128 ? static_cast<char>(c) : '?';
    }
    return name;
  };
  const std::size_t entries = dir.size() / 128;
  // Entry 0 has to be the root (type 5), because its start and size are used below for the mini
  // stream.
  if (entries == 0 || d.U8(66) != 5) return false;
  std::size_t found = entries;
  // All entries are searched for "Book" before "Workbook" is tried, so a document with both gives
  // its "Book". The scan goes through the entries in order and ignores the directory's tree, so a
  // stream inside a storage is found as well.
  for (const char *want : {"Book", "Workbook"}) {
    for (std::size_t e = 1; e < entries && found == entries; ++e)
      if (d.U8(e * 128 + 66) == 2 && StringsEqualNoCase(entryName(e).c_str(), want)) found = e;
    if (found != entries) break;
  }
  if (found == entries) return false;
  const std::uint32_t start = d.U32(found * 128 + 116);
  const std::uint64_t size = d.U32(found * 128 + 120);
  // A stream cannot be larger than the file that holds it; this also bounds what ReadChain may
  // gather.
  if (size > file.size) return false;
  const std::uint32_t cutoff = file.U32(0x38);
  // Streams from the cutoff size up lie in ordinary sectors. With a cutoff of 4096, one of 5000
  // bytes is read here and one of 3000 goes through the mini stream below.
  if (size >= cutoff) return ReadChain(file, fat, start, sectorSize, 0, nullptr, size, stream);
  // A small stream lives in the mini stream, held by the root entry.
  std::string mini;
  // The root entry is the first, so its start is at 116 and its size at 120 with no entry offset
  // added.
  const std::uint64_t miniStreamSize = d.U32(116 + 4);
  if (miniStreamSize > file.size) return false;
  if (!ReadChain(file, fat, d.U32(116), sectorSize, 0, nullptr, miniStreamSize, &mini)) return false;
  std::vector<std::uint32_t> miniFat;
  std::string miniFatBytes;
  // The header counts the mini table in whole sectors, so the size wanted is a multiple of the
  // sector size and ReadChain must deliver all of it.
  const std::uint64_t miniFatSize = static_cast<std::uint64_t>(file.U32(0x40)) * sectorSize;
  if (miniFatSize > file.size) return false;
  if (!ReadChain(file, fat, file.U32(0x3C), sectorSize, 0, nullptr, miniFatSize, &miniFatBytes)) return false;
  const Bytes mf{reinterpret_cast<const std::uint8_t *>(miniFatBytes.data()), miniFatBytes.size()};
  for (std::size_t i = 0; i + 4 <= miniFatBytes.size(); i += 4) miniFat.push_back(mf.U32(i));
  const Bytes region{reinterpret_cast<const std::uint8_t *>(mini.data()), mini.size()};
  // The start sector now counts mini sectors inside the gathered mini stream, and the links come
  // from the mini table rather than the main one.
  return ReadChain(file, miniFat, start, miniSize, 0, &region, size, stream);
}

// ---- Texts ------------------------------------------------------------------------------------

void AppendUtf8(std::string *out, std::uint32_t c) {
  // Three bytes are the longest form needed, since callers pass 16-bit units with surrogates
  // already replaced. U+20AC comes out as E2 82 AC.
  if (c < 0x80) {
    *out += static_cast<char>(c);
  } else if (c < 0x800) {
    *out += static_cast<char>(0xC0 | (c >> 6));
    *out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    *out += static_cast<char>(0xE0 | (c >> 12));
    *out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    *out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// Characters of a BIFF8 string (8-bit ones are the first 256 code points) as UTF-8.
struct WideText {
  std::string utf8;
  // Counts the 16-bit or 8-bit units added, not the bytes of utf8, which may be up to three times
  // as many.
  std::size_t characters = 0;
  void Add(unsigned c) {
    // Characters over the limit are dropped without a signal, so callers go on stepping through
    // the record and their position stays right.
    if (characters >= kWorksheetTextLimit) return;
    ++characters;
    // Surrogates are not joined: a pair becomes two question marks, which keeps one output
    // character for each unit.
    AppendUtf8(&utf8, c >= 0xD800 && c < 0xE000 ? '?' : c);
  }
};

// Gives -1 for a code page without a known charset; Run then keeps the charset it had.
int CharsetOfCodePage(unsigned cp) {
  switch (cp) {
    case 437: return kCharsetCodePage437;
    case 850: return kCharsetCodePage850;
    case 32768: return kCharsetMacRoman;
    case 32769: return kCharsetWindowsLatin1;
    case 1200: return kCharsetWindowsLatin1;  // BIFF8's own Unicode: texts carry their width
    default: {
      const int id = CharsetFromAnsiCodePage(static_cast<int>(cp));
      return id == kCharsetNeutral ? -1 : id;
    }
  }
}

// ---- Format classes ---------------------------------------------------------------------------

enum FormatClass : std::uint8_t { kFormatNone = 0, kFormatDate = 1, kFormatFiveZero = 2, kFormatTime = 3, kFormatDateTime = 4 };

// Finds out what a number format shows by looking for letters outside quotes, brackets and
// escapes. The letter m is passed over because it may mean months or minutes: "mm/dd/yyyy hh:mm"
// is a date and time through d, y and h, while "mmm" alone has no class.
std::uint8_t ClassifyFormat(const std::string &text) {
  bool date = false, time = false;
  int zeros = 0;
  bool fiveZero = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = static_cast<char>(std::tolower(static_cast<unsigned char>(text[i])));
    if (c == '"') {
      const std::size_t end = text.find('"', i + 1);
      // An unclosed quote ends the scan, and the letters seen before it still decide the class.
      if (end == std::string::npos) break;
      i = end;
      zeros = 0;
      continue;
    }
    if (c == '[') {
      const std::size_t end = text.find(']', i + 1);
      if (end == std::string::npos) break;
      // [h], [mm] and [ss] are elapsed times.
      const std::string inner = text.substr(i + 1, end - i - 1);
      if (!inner.empty() && std::strchr("hHmMsS", inner[0])) time = true;
      i = end;
      zeros = 0;
      continue;
    }
    if (c == '\\') {
      // The escaped character is skipped, so "\d" is a plain letter and makes no date.
      ++i;
      zeros = 0;
      continue;
    }
    if (c == '0') {
      ++zeros;
      // The run must be exactly five zeros: at the fifth zero of "000000" another one follows, so
      // it does not count.
      if (zeros == 5 && (i + 1 >= text.size() || text[i + 1] != '0')) fiveZero = true;
      continue;
    }
    if (zeros == 5) fiveZero = true;
    zeros = 0;
    if (c == 'd' || c == 'y') date = true;
    if (c == 'h' || c == 's') time = true;
  }
  // Date and time letters outweigh a run of five zeros, so the zeros matter only in a format
  // without them.
  if (date && time) return kFormatDateTime;
  if (date) return kFormatDate;
  if (time) return kFormatTime;
  if (fiveZero) return kFormatFiveZero;
  return kFormatNone;
}

// Classes of the formats known by number alone. ClassOfXf asks here only when the workbook has no
// FORMAT record for the index.
std::uint8_t BuiltinFormatClass(unsigned index) {
  if (index >= 14 && index <= 17) return kFormatDate;
  if ((index >= 18 && index <= 21) || (index >= 45 && index <= 47)) return kFormatTime;
  if (index == 22) return kFormatDateTime;
  return kFormatNone;
}

// ---- The workbook ----------------------------------------------------------------------------

struct Record {
  // A record is a view: body points into the stream and is valid only as long as the stream's
  // bytes are.
  unsigned type = 0;
  Bytes body;
  std::size_t offset = 0;  // of the header, in the stream
};

// Reads one stream into one worksheet model. Run first collects the charset, date system, formats,
// strings, names and sheet places, and ReadSheet then relies on them being complete. The stream's
// bytes and the model belong to the caller and must outlive the reader; the collected tables are
// not reset, so a reader serves for one Run.
class Reader {
 public:
  Reader(const Bytes &stream, Worksheet *w) : s_(stream), w_(w) {}

  bool Run();

 private:
  // Moves the position past a record only when one is returned. Fewer than four bytes left, too
  // few for a type and a length, end the walk.
  bool Next(std::size_t *at, Record *r) const {
    if (!s_.Has(*at, 4)) return false;
    r->offset = *at;
    r->type = s_.U16(*at);
    std::size_t length = s_.U16(*at + 2);
    // A record longer than what is left is read to the stream's end.
    if (!s_.Has(*at + 4, length)) length = s_.size - (*at + 4);
    r->body = Bytes{s_.data + *at + 4, length};
    *at += 4 + length;
    return true;
  }
  bool Biff8() const { return w_->family == Worksheet::kExcel8; }
  // Depends on the family constants rising with the version, as AddName's test against kExcel4
  // does.
  bool Biff5Up() const { return w_->family >= Worksheet::kExcel5; }
  // Text of the file's code page at [at, at + n) of a record, into the system set.
  std::string ByteText(const Bytes &b, std::size_t at, std::size_t n) const {
    // With the start known to lie within the record, the subtraction in the next step cannot wrap.
    if (!b.Has(at, 0)) return "";
    n = std::min({n, b.size - at, kWorksheetTextLimit});
    std::string raw(reinterpret_cast<const char *>(b.data + at), n);
    std::string out;
    // The raw bytes are returned when no conversion is needed and also when it fails, so a text is
    // not lost to an odd byte.
    if (charset_ != SystemCharset() && ConvertCharsetCopy(charset_, SystemCharset(), raw.data(), raw.size(), &out))
      return out;
    return raw;
  }
  static std::string FromUtf8(const std::string &utf8) {
    std::string out;
    if (Utf8ToCharset(SystemCharset(), utf8.data(), utf8.size(), &out)) return out;
    return utf8;
  }
  // A BIFF8 string whose flags byte is at `at` and whose character count is given.
  std::string WideAt(const Bytes &b, std::size_t at, std::size_t count, std::size_t *end = nullptr) const {
    const unsigned flags = b.U8(at);
    std::size_t p = at + 1;
    std::size_t runs = 0, ext = 0;
    // The run count and the extension size both stand before the characters, in this order, though
    // the data they describe follows them. Missing either would shift the text by 2 or 4 bytes.
    if (flags & 8) {
      runs = b.U16(p);
      p += 2;
    }
    if (flags & 4) {
      ext = b.U32(p);
      p += 4;
    }
    WideText t;
    const std::size_t width = (flags & 1) ? 2 : 1;
    // A count larger than the record ends at the record's last whole character, and the shorter
    // text is returned.
    for (std::size_t i = 0; i < count && b.Has(p, width); ++i, p += width) t.Add(width == 2 ? b.U16(p) : b.U8(p));
    if (end) *end = p + 4 * runs + ext;
    return FromUtf8(t.utf8);
  }
  // Counted texts: BIFF8 a u16 count then flags; before it a count of `countBytes`.
  std::string CountedText(const Bytes &b, std::size_t at, int countBytes) const {
    const std::size_t n = countBytes == 1 ? b.U8(at) : b.U16(at);
    if (Biff8()) return WideAt(b, at + static_cast<std::size_t>(countBytes), n);
    return ByteText(b, at + static_cast<std::size_t>(countBytes), n);
  }

  void ReadSst(const std::vector<Record> &parts);
  void AddName(const Bytes &b);
  bool ReadSheet(std::size_t offset, WorksheetSheet *sheet);
  void AddCell(WorksheetSheet *sheet, std::int32_t row, std::int32_t column, unsigned xf, double number,
               bool isNumber);
  void AddText(WorksheetSheet *sheet, std::int32_t row, std::int32_t column, const std::string &text);
  void AddLogical(WorksheetSheet *sheet, std::int32_t row, std::int32_t column, bool value);
  // In BIFF2 the cell carries the format index itself, so xf is looked up directly. Later versions
  // go from the cell to its XF and from there to the format; an XF past the table has no class.
  std::uint8_t ClassOfXf(unsigned xf) const {
    if (w_->family == Worksheet::kExcel2) {
      auto it = formatByIndex_.find(xf);
      return it == formatByIndex_.end() ? std::uint8_t{kFormatNone} : it->second;
    }
    if (xf >= xfFormats_.size()) return kFormatNone;
    const unsigned format = xfFormats_[xf];
    auto it = formatByIndex_.find(format);
    // A FORMAT record in the workbook wins over the built-in meaning of the same index.
    if (it != formatByIndex_.end()) return it->second;
    return Biff5Up() ? BuiltinFormatClass(format) : std::uint8_t{kFormatNone};
  }

  const Bytes s_;
  Worksheet *w_;
  // Starts as the system set, so without a usable CODEPAGE record 8-bit texts are taken over
  // unconverted.
  int charset_ = SystemCharset();
  bool date1904_ = false;
  std::map<unsigned, std::uint8_t> formatByIndex_;  // format index -> class
  unsigned formatCount_ = 0;                        // BIFF2-4 formats in record order
  std::vector<unsigned> xfFormats_;                 // XF -> format index
  std::vector<std::string> sst_;
  // A defined name held back until the sheets are read, because its tokens can be tied to a sheet
  // only then. The formula is kept as raw token bytes.
  struct PendingName {
    std::string name;
    std::string formula;
    int sheetIndex;  // 1-based local sheet, 0 global
  };
  std::vector<PendingName> pendingNames_;
  // One entry for each sheet of any kind in tab order, with 0xFFFFFFFF for those that are not
  // worksheets. The position plus one is the sheet number, so entries must not be left out.
  std::vector<std::uint32_t> sheetOffsets_;
  std::vector<std::pair<unsigned, unsigned>> externSheets_;  // BIFF8: first and last sheet tab
  // Set by the first cell out of order and cleared by ReadSheet, so one bad sheet does not stop
  // the next.
  bool stopped_ = false;
};

void Reader::ReadSst(const std::vector<Record> &parts) {
  // The strings run across CONTINUE records; a string's characters that are split start
  // the next part with a flags byte of their own.
  if (parts.empty()) return;
  // The record begins with two counts; the second, the number of distinct strings, is the one that
  // says how many follow. The strings start behind both, at 8.
  const std::uint32_t total = parts[0].body.U32(4);
  std::size_t part = 0;
  std::size_t at = 8;
  auto advance = [&]() -> bool {
    // A loop rather than a single step, so that empty parts are passed over too.
    while (part < parts.size() && at >= parts[part].body.size) {
      ++part;
      at = 0;
    }
    return part < parts.size();
  };
  while (sst_.size() < total && sst_.size() < 4000000) {
    if (!advance()) break;
    const Bytes *b = &parts[part].body;
    // A string's count and flags are expected together in one part; otherwise reading ends and the
    // strings gathered so far stay usable.
    if (!b->Has(at, 3)) break;
    const std::size_t count = b->U16(at);
    unsigned flags = b->U8(at + 2);
    at += 3;
    std::size_t runs = 0, ext = 0;
    if (flags & 8) {
      runs = b->U16(at);
      at += 2;
    }
    if (flags & 4) {
      ext = b->U32(at);
      at += 4;
    }
    WideText t;
    std::size_t done = 0;
    while (done < count) {
      if (at >= b->size) {
        ++part;
        if (part >= parts.size()) break;
        b = &parts[part].body;
        at = 0;
        // The flags byte that opens the next part changes only the character width. A string of
        // ten 8-bit characters split after six may go on with four 16-bit ones, while its run and
        // extension flags stay as first read.
        flags = (flags & ~1u) | (b->U8(0) & 1u);
        at = 1;
        continue;
      }
      const std::size_t width = (flags & 1) ? 2 : 1;
      // Half a character at a part's end is skipped, which sends the loop on to the next part.
      if (!b->Has(at, width)) {
        at = b->size;
        continue;
      }
      t.Add(width == 2 ? b->U16(at) : b->U8(at));
      at += width;
      ++done;
    }
    // The string is added even if the parts ran out within it, so that its index still stands for
    // what could be read.
    sst_.push_back(FromUtf8(t.utf8));
    // Formatting runs and the extension may run into the next part as well.
    std::size_t skip = 4 * runs + ext;
    // Three runs make 12 bytes to skip. With 5 left in this part, the other 7 are taken from the
    // start of the next, which has no flags byte here because no characters are being continued.
    while (skip > 0 && part < parts.size()) {
      const std::size_t left = parts[part].body.size > at ? parts[part].body.size - at : 0;
      const std::size_t n = std::min(left, skip);
      at += n;
      skip -= n;
      if (skip > 0) {
        ++part;
        at = 0;
      }
    }
  }
}

// Stores a name with its unread formula for Run to resolve. The versions differ in how many bytes
// stand before the name: 5 in BIFF2, 6 in BIFF3 and BIFF4, 14 from BIFF5 on.
void Reader::AddName(const Bytes &b) {
  const unsigned options = b.U16(0);
  // Built-in names (print areas ...), functions and macros are not ranges to offer.
  if (options & (0x02 | 0x04 | 0x08 | 0x20)) return;
  const std::size_t nameLength = b.U8(3);
  const std::size_t formulaLength = b.U16(4);
  PendingName n;
  std::size_t after = 0;
  if (w_->family == Worksheet::kExcel2) {
    n.name = ByteText(b, 5, nameLength);
    after = 5 + nameLength;
    n.sheetIndex = 0;
  } else if (w_->family <= Worksheet::kExcel4) {
    n.name = ByteText(b, 6, nameLength);
    after = 6 + nameLength;
    n.sheetIndex = 0;
  } else if (Biff8()) {
    // BIFF8: the name is a string without its count, its flags byte at 14.
    const std::size_t width = (b.U8(14) & 1) ? 2 : 1;
    n.name = WideAt(b, 14, nameLength);
    after = 15 + nameLength * width;
    n.sheetIndex = static_cast<int>(b.U16(8));
  } else {
    n.name = ByteText(b, 14, nameLength);
    after = 14 + nameLength;
    n.sheetIndex = static_cast<int>(b.U16(8));
  }
  // Besides dropping nameless entries, this makes sure that the formula starts within the record
  // before its length is worked out by subtraction.
  if (n.name.empty() || !b.Has(after, 0)) return;
  const std::size_t fl = std::min(formulaLength, b.size - after);
  n.formula.assign(reinterpret_cast<const char *>(b.data + after), fl);
  // The first of several names that differ only in case is kept, even when they are local to
  // different sheets.
  for (const PendingName &p : pendingNames_)
    if (StringsEqualNoCase(p.name.c_str(), n.name.c_str())) return;
  pendingNames_.push_back(n);
}

void Reader::AddCell(WorksheetSheet *sheet, std::int32_t row, std::int32_t column, unsigned xf, double number,
                     bool isNumber) {
  if (stopped_) return;
  if (!sheet->cells.empty()) {
    const WorksheetCell &last = sheet->cells.back();
    // The same position given twice counts as out of order too, so the cells of a sheet stay
    // strictly ascending by row and then column.
    if (row < last.row || (row == last.row && column <= last.column)) {
      // Out of row-major order: the cells before it stand, the rest are not read.
      w_->status = kWorksheetOutOfOrder;
      stopped_ = true;
      return;
    }
  }
  WorksheetCell c;
  c.row = row;
  c.column = column;
  // The cell goes in with its default type and no value; AddLogical fills in the rest afterwards.
  if (!isNumber) {
    sheet->cells.push_back(c);
    return;
  }
  // Infinities and NaNs have no value to show and become blank cells.
  if (!std::isfinite(number)) {
    c.type = kTagNone;
    sheet->cells.push_back(c);
    return;
  }
  switch (ClassOfXf(xf)) {
    case kFormatDate:
      c.type = kTagDate;
      c.width = 10;
      c.number = NormalizeSerial(number, date1904_);
      break;
    case kFormatTime:
      c.type = kTagTime;
      c.width = 11;
      // A time keeps its serial as read: the date system and the day that never was concern whole
      // days only.
      c.number = number;
      break;
    case kFormatDateTime:
      c.type = kTagDateTime;
      c.width = 22;
      c.number = NormalizeSerial(number, date1904_);
      break;
    // Five-zero formats are for codes whose leading zeros matter, so the number becomes text: 1234
    // gives "01234". Fractions, negative numbers and those above 99999 are written plainly, 12.5
    // as "12.5".
    case kFormatFiveZero: {
      char text[64];
      if (number >= 0 && number <= 99999 && number == std::floor(number))
        std::snprintf(text, sizeof text, "%05d", static_cast<int>(number));
      else
        std::snprintf(text, sizeof text, "%.9g", number);
      // AddText makes the cell in place of this one, and the return keeps a second cell from being
      // added at the same position. Its own order test passes, as nothing has been added since the
      // one above.
      AddText(sheet, row, column, text);
      return;
    }
    default:
      c.type = kTagFloat;
      c.width = 10;
      c.number = number;
      break;
  }
  sheet->cells.push_back(c);
}

void Reader::AddText(WorksheetSheet *sheet, std::int32_t row, std::int32_t column, const std::string &text) {
  if (stopped_) return;
  if (!sheet->cells.empty()) {
    const WorksheetCell &last = sheet->cells.back();
    if (row < last.row || (row == last.row && column <= last.column)) {
      w_->status = kWorksheetOutOfOrder;
      stopped_ = true;
      return;
    }
  }
  WorksheetCell c;
  c.row = row;
  c.column = column;
  c.type = kTagChar;
  // The cut falls between whole characters, so a multi-byte character is not split at the limit.
  const std::size_t n = WholeCharsPrefix(SystemCharset(), text.data(), text.size(), kWorksheetTextLimit);
  // Only the width stops at 254; the stored text may be longer.
  c.width = static_cast<std::uint16_t>(std::min<std::size_t>(n, 254));
  if (c.width == 0) c.type = kTagNone;  // an empty text is a blank cell
  // The cell refers to its text by index, taken before the text is appended. Cells and texts must
  // therefore be added together and texts not reordered.
  c.text = static_cast<std::uint32_t>(w_->texts.size());
  w_->texts.emplace_back(text, 0, n);
  sheet->cells.push_back(c);
}

void Reader::AddLogical(WorksheetSheet *sheet, std::int32_t row, std::int32_t column, bool value) {
  // AddCell may refuse the cell. Comparing the counts tells this apart from success; without it
  // the last cell of an earlier position would be turned into a logical.
  const std::size_t before = sheet->cells.size();
  AddCell(sheet, row, column, 0, 0, false);
  if (sheet->cells.size() == before) return;
  WorksheetCell &c = sheet->cells.back();
  c.type = kTagLogical;
  c.width = 1;
  c.number = value ? 1 : 0;
}

// Unpacks a number squeezed into 32 bits. Bit 1 marks a signed 30-bit integer, otherwise the upper
// 30 bits are the top of a double; bit 0 asks for a division by 100. The value 49383 is 12345 * 4
// + 3 and gives 123.45.
double RkValue(std::uint32_t v) {
  double d;
  if (v & 2) {
    // The shift is made on the signed value so that negative integers keep their sign.
    d = static_cast<double>(static_cast<std::int32_t>(v) >> 2);
  } else {
    // The two mark bits are cleared and the low half of the double is zero: 0x3FF00000 gives 1.0.
    std::uint64_t bits = static_cast<std::uint64_t>(v & 0xFFFFFFFCu) << 32;
    std::memcpy(&d, &bits, sizeof d);
  }
  if (v & 1) d /= 100;
  return d;
}

// Reads one sheet's records from its BOF at offset up to its EOF record or the stream's end. False
// means that no sheet starts there; a sheet stopped by a cell out of order still returns true and
// keeps its earlier cells, with the status telling of it.
bool Reader::ReadSheet(std::size_t offset, WorksheetSheet *sheet) {
  std::size_t at = offset;
  Record r;
  if (!Next(&at, &r)) {
    w_->status = kWorksheetSheetMissing;
    return false;
  }
  if (r.type != 0x809 && r.type != 0x409 && r.type != 0x209 && r.type != 9) {
    w_->status = kWorksheetSheetMissing;
    return false;
  }
  stopped_ = false;
  const bool biff2 = w_->family == Worksheet::kExcel2;
  // A FORMULA whose result is a string waits for the STRING record after it.
  bool wantString = false;
  std::int32_t stringRow = 0, stringColumn = 0;
  while (Next(&at, &r)) {
    const Bytes &b = r.body;
    if (r.type == 0x0A) break;  // EOF
    // The string result takes the position saved from its FORMULA record, since the STRING record
    // has none of its own.
    if (wantString && (r.type == 0x207 || (biff2 && r.type == 0x07))) {
      wantString = false;
      std::string text;
      if (r.type == 0x07) text = ByteText(b, 1, b.U8(0));
      else if (Biff8()) text = WideAt(b, 2, b.U16(0));
      else text = ByteText(b, 2, b.U16(0));
      AddText(sheet, stringRow, stringColumn, text);
      continue;
    }
    // Shared formula, array and table records may stand between a formula and its string, so they
    // leave the wait open.
    if (wantString && r.type != 0x4BC && r.type != 0x221 && r.type != 0x236) {
      // No STRING record came: the result is blank.
      wantString = false;
    }
    // Taken from each record before its type is looked at; the values mean something only in the
    // cell records, which begin with row and column.
    const std::int32_t row = static_cast<std::int32_t>(b.U16(0));
    const std::int32_t col = static_cast<std::int32_t>(b.U16(2));
    switch (r.type) {
      case 0x00:
      case 0x200:
        // The first DIMENSIONS record counts and later ones are ignored. The stored ends are one
        // past the last row and column, hence the subtractions; a sheet with both ends 0 gets -1
        // as its last.
        if (!sheet->hasDimensions) {
          sheet->hasDimensions = true;
          if (Biff8() && r.type == 0x200) {
            // BIFF8 has 32-bit rows here, which moves the columns to 8 and 10. The cap keeps a
            // wild value within the signed type.
            sheet->firstRow = static_cast<std::int32_t>(std::min<std::uint32_t>(b.U32(0), 0x7FFFFFF));
            sheet->lastRow = static_cast<std::int32_t>(std::min<std::uint32_t>(b.U32(4), 0x7FFFFFF)) - 1;
            sheet->firstColumn = static_cast<std::int32_t>(b.U16(8));
            sheet->lastColumn = static_cast<std::int32_t>(b.U16(10)) - 1;
          } else {
            sheet->firstRow = static_cast<std::int32_t>(b.U16(0));
            sheet->lastRow = static_cast<std::int32_t>(b.U16(2)) - 1;
            sheet->firstColumn = static_cast<std::int32_t>(b.U16(4));
            sheet->lastColumn = static_cast<std::int32_t>(b.U16(6)) - 1;
          }
        }
        break;
      case 0x01:  // BLANK (BIFF2)
      // Blank cells are not added, so a gap in the positions is how the model shows them.
      case 0x201:
        break;
      case 0x02:  // INTEGER (BIFF2)
        // The low six bits of the attribute byte are the BIFF2 format index, which ClassOfXf takes
        // in place of an XF.
        if (biff2 && b.Has(0, 9)) AddCell(sheet, row, col, b.U8(5) & 0x3F, b.U16(7), true);
        break;
      case 0x03:  // NUMBER (BIFF2)
        if (biff2 && b.Has(0, 15)) AddCell(sheet, row, col, b.U8(5) & 0x3F, b.F64(7), true);
        break;
      case 0x04:  // LABEL (BIFF2)
        if (biff2 && b.Has(0, 8)) AddText(sheet, row, col, ByteText(b, 8, b.U8(7)));
        break;
      case 0x05:  // BOOLERR (BIFF2)
        // The last byte tells an error code from a truth value; an error is stored as false. The
        // later BOOLERR record has the same pair one byte earlier.
        if (biff2 && b.Has(0, 9)) AddLogical(sheet, row, col, b.U8(8) == 0 && b.U8(7) != 0);
        break;
      case 0x203:
        if (b.Has(0, 14)) AddCell(sheet, row, col, b.U16(4), b.F64(6), true);
        break;
      case 0x27E:
        if (b.Has(0, 10)) AddCell(sheet, row, col, b.U16(4), RkValue(b.U32(6)), true);
        break;
      case 0xBD: {  // MULRK
        // Row and first column come before the groups and the last column after them, six bytes in
        // all; each group is an XF and a packed number. A body of 24 bytes holds (24 - 6) / 6 = 3
        // cells.
        const std::size_t n = b.size >= 6 ? (b.size - 6) / 6 : 0;
        for (std::size_t i = 0; i < n && !stopped_; ++i)
          AddCell(sheet, row, col + static_cast<std::int32_t>(i), b.U16(4 + 6 * i), RkValue(b.U32(6 + 6 * i)), true);
        break;
      }
      case 0xBE:  // MULBLANK
        break;
      case 0x204:
      case 0xD6:  // LABEL, RSTRING
        if (!b.Has(0, 8)) break;
        if (Biff8()) AddText(sheet, row, col, WideAt(b, 8, b.U16(6)));
        else AddText(sheet, row, col, ByteText(b, 8, b.U16(6)));
        break;
      case 0xFD: {  // LABELSST
        if (!b.Has(0, 10)) break;
        const std::uint32_t index = b.U32(6);
        // An index past the strings that were read leaves the cell out instead of adding an empty
        // one.
        if (index < sst_.size()) AddText(sheet, row, col, sst_[index]);
        break;
      }
      case 0x205:  // BOOLERR
        if (b.Has(0, 8)) AddLogical(sheet, row, col, b.U8(7) == 0 && b.U8(6) != 0);
        break;
      case 0x06:
      case 0x206:
      case 0x406: {  // FORMULA: its cached result
        const std::size_t result = biff2 ? 7 : 6;
        if (!b.Has(result, 8)) break;
        const unsigned xf = biff2 ? (b.U8(5) & 0x3F) : b.U16(4);
        // A result is a plain double unless its top two bytes are 0xFFFF. Then the first byte
        // tells the kind: 0 announces a string in a later record, 1 a truth value, and the
        // remaining kinds, such as errors, add no cell.
        if (b.U16(result + 6) != 0xFFFF) {
          AddCell(sheet, row, col, xf, b.F64(result), true);
        } else if (b.U8(result) == 0) {
          wantString = true;
          stringRow = row;
          stringColumn = col;
        } else if (b.U8(result) == 1) {
          AddLogical(sheet, row, col, b.U8(result + 2) != 0);
        }
        break;
      }
      default:
        break;
    }
  }
  return true;
}

// Works in passes: version, protection, globals, sheets, then names. False comes with a status
// that says why; true may still come with one, such as cells out of order in a sheet.
bool Reader::Run() {
  std::size_t at = 0;
  Record r;
  if (!Next(&at, &r)) {
    w_->status = kWorksheetUnknownFormat;
    return false;
  }
  const Bytes &bof = r.body;
  // The second BOF field gives the kind of stream: 16 is a worksheet, which the early versions
  // consist of, and 5 the globals of a workbook.
  if (r.type == 9 && bof.size >= 4 && bof.U16(2) == 16) {
    w_->family = Worksheet::kExcel2;
  } else if (r.type == 0x209 && bof.U16(2) == 16) {
    w_->family = Worksheet::kExcel3;
  } else if (r.type == 0x409 && bof.U16(2) == 16) {
    w_->family = Worksheet::kExcel4;
  } else if (r.type == 0x809 && bof.U16(0) == 0x0500 && bof.U16(2) == 5) {
    w_->family = Worksheet::kExcel5;
  } else if (r.type == 0x809 && bof.U16(0) == 0x0600 && bof.U16(2) == 5) {
    w_->family = Worksheet::kExcel8;
  } else {
    w_->status = kWorksheetUnknownFormat;
    return false;
  }
  // Looks ahead with a position of its own, so the loop over the globals still sees these records.
  // A write-protect record (0x86) may stand before the FILEPASS record (0x2F) that marks an
  // encrypted file.
  std::size_t look = at;
  Record second;
  if (Next(&look, &second) && second.type == 0x86) Next(&look, &second);
  if (second.type == 0x2F) {
    w_->status = kWorksheetProtected;
    return false;
  }
  // The globals (or, before BIFF5, the one sheet's leading records).
  std::vector<Record> sst;
  std::vector<std::string> sheetNames;
  bool inSst = false;
  std::size_t globalsEnd = at;
  while (Next(&at, &r)) {
    const Bytes &b = r.body;
    // CONTINUE records belong to the record before them, so another type in between ends the
    // string table's parts.
    if (r.type != 0x3C) inSst = false;
    if (!Biff5Up() && (r.type == 0 || r.type == 0x200)) break;  // the cells start
    switch (r.type) {
      case 0x0A:  // EOF of the globals
        globalsEnd = at;
        // A break would leave only the switch, and the loop would run on into the first sheet's
        // records.
        goto globalsDone;
      case 0x0F:
        if (b.U16(0) == 0) w_->r1c1 = true;
        break;
      case 0x22:
        date1904_ = b.U16(0) == 1;
        break;
      case 0x42: {
        const int cs = CharsetOfCodePage(b.U16(0));
        if (cs >= 0) charset_ = cs;
        break;
      }
      case 0x1E:
      case 0x41E: {
        std::string text;
        unsigned index;
        if (Biff8()) {
          index = b.U16(0);
          text = WideAt(b, 4, b.U16(2));
        } else if (Biff5Up()) {
          index = b.U16(0);
          text = ByteText(b, 3, b.U8(2));
        } else if (r.type == 0x41E) {
          // These versions number their formats by the order of the records, so each FORMAT record
          // must be counted even if its text has no class.
          index = formatCount_++;
          text = ByteText(b, 3, b.U8(2));
        } else {
          index = formatCount_++;
          text = ByteText(b, 1, b.U8(0));
        }
        formatByIndex_[index] = ClassifyFormat(text);
        break;
      }
      case 0xE0:
        // Records are added in order, as cells refer to them by position. The cap matches the
        // 16-bit index of a cell.
        if (xfFormats_.size() < 65536) xfFormats_.push_back(Biff8() || Biff5Up() ? b.U16(2) : b.U8(1));
        break;
      case 0x243:
      case 0x443:
        if (xfFormats_.size() < 65536) xfFormats_.push_back(b.U8(1));
        break;
      case 0x18:
      case 0x218:
        AddName(b);
        break;
      case 0x17:  // EXTERNSHEET (BIFF8): references of the 3-D tokens
        if (Biff8()) {
          const std::size_t n = b.U16(0);
          // Each entry has six bytes, of which the two sheet tabs are kept. A count larger than
          // the record ends at its last whole entry.
          for (std::size_t i = 0; i < n && b.Has(2 + 6 * i, 6); ++i)
            externSheets_.emplace_back(b.U16(2 + 6 * i + 2), b.U16(2 + 6 * i + 4));
        }
        break;
      case 0x85:
        if (Biff5Up()) {
          // Every sheet counts for the numbering; only worksheets are kept.
          sheetNames.push_back("");
          // The low four bits give the sheet's type, 0 being a worksheet. Others get a marker in
          // place of an offset and keep their empty name, so both lists stay in step.
          if ((b.U8(5) & 0x0F) != 0) {
            sheetOffsets_.push_back(0xFFFFFFFF);
            break;
          }
          std::string name = Biff8() ? WideAt(b, 7, b.U8(6)) : ByteText(b, 7, b.U8(6));
          sheetNames.back() = name;
          sheetOffsets_.push_back(b.U32(0));
        }
        break;
      case 0xFC:
        if (Biff8()) {
          sst.clear();
          sst.push_back(r);
          inSst = true;
        }
        break;
      case 0x3C:
        if (inSst) sst.push_back(r);
        break;
      default:
        break;
    }
  }
globalsDone:
  // Read only now that all parts are gathered, and before the sheets, whose cells refer to the
  // strings by index. Without a string table this does nothing.
  ReadSst(sst);
  if (!Biff5Up()) {
    WorksheetSheet sheet;
    sheet.number = 1;
    sheet.name = "Sheet1";
    // Starts again at the stream's first record, since the BOF that ReadSheet expects is there.
    // The records already used above are passed over by its switch.
    ReadSheet(0, &sheet);
    w_->sheets.push_back(std::move(sheet));
  } else {
    (void)globalsEnd;
    for (std::size_t i = 0; i < sheetOffsets_.size(); ++i) {
      if (sheetOffsets_[i] == 0xFFFFFFFF) continue;
      WorksheetSheet sheet;
      // The number counts charts and other sheets too: a worksheet, a chart and a worksheet give
      // the numbers 1 and 3.
      sheet.number = static_cast<int>(i) + 1;
      sheet.name = sheetNames[i];
      if (!ReadSheet(sheetOffsets_[i], &sheet) && w_->status == kWorksheetSheetMissing) {
        // The status is cleared only for this case, so that one missing sheet does not mark the
        // others as failed.
        w_->status = kWorksheetOk;  // a sheet that is not where the workbook says is left out
        continue;
      }
      w_->sheets.push_back(std::move(sheet));
    }
  }
  if (w_->sheets.empty()) {
    if (!w_->status) w_->status = kWorksheetRecordUnread;
    return false;
  }
  // Defined names: the tokens of a reference or area, 3-D ones naming their sheet.
  for (const PendingName &n : pendingNames_) {
    const Bytes f{reinterpret_cast<const std::uint8_t *>(n.formula.data()), n.formula.size()};
    const unsigned token = f.U8(0);
    // Reference tokens exist in three classes that differ in two bits. Folding them brings 0x45
    // and 0x65 to 0x25, and 0x5B to 0x3B, so one test serves for all three.
    const unsigned base = token >= 0x20 && token < 0x80 ? ((token & 0x1F) | 0x20) : token;
    int sheetNumber = n.sheetIndex;  // 1-based, 0 none
    std::int32_t r1 = 0, r2 = 0, c1 = 0, c2 = 0;
    bool ok = false;
    if (Biff8()) {
      if (base == 0x3B && f.size >= 11) {
        const unsigned ixti = f.U16(1);
        // The token holds an index into the EXTERNSHEET entries. Only an entry whose first and
        // last tab agree names one sheet; a span over several is not taken.
        if (ixti < externSheets_.size() && externSheets_[ixti].first == externSheets_[ixti].second) {
          sheetNumber = static_cast<int>(externSheets_[ixti].first) + 1;
          r1 = static_cast<std::int32_t>(f.U16(3));
          r2 = static_cast<std::int32_t>(f.U16(5));
          // The top two bits of a BIFF8 column mark relative references and are masked off: 0xC002
          // is column 2.
          c1 = static_cast<std::int32_t>(f.U16(7) & 0x3FFF);
          c2 = static_cast<std::int32_t>(f.U16(9) & 0x3FFF);
          ok = true;
        }
      } else if (base == 0x3A && f.size >= 7) {
        const unsigned ixti = f.U16(1);
        if (ixti < externSheets_.size() && externSheets_[ixti].first == externSheets_[ixti].second) {
          sheetNumber = static_cast<int>(externSheets_[ixti].first) + 1;
          r1 = r2 = static_cast<std::int32_t>(f.U16(3));
          c1 = c2 = static_cast<std::int32_t>(f.U16(5) & 0x3FFF);
          ok = true;
        }
      } else if (base == 0x25 && f.size >= 9) {
        r1 = static_cast<std::int32_t>(f.U16(1));
        r2 = static_cast<std::int32_t>(f.U16(3));
        c1 = static_cast<std::int32_t>(f.U16(5) & 0x3FFF);
        c2 = static_cast<std::int32_t>(f.U16(7) & 0x3FFF);
        ok = true;
      } else if (base == 0x24 && f.size >= 5) {
        r1 = r2 = static_cast<std::int32_t>(f.U16(1));
        c1 = c2 = static_cast<std::int32_t>(f.U16(3) & 0x3FFF);
        ok = true;
      }
    } else {
      if ((base == 0x3B && f.size >= 21) || (base == 0x3A && f.size >= 18)) {
        const auto ext = static_cast<std::int16_t>(f.U16(1));
        const auto first = static_cast<std::int16_t>(f.U16(11));
        const auto last = static_cast<std::int16_t>(f.U16(13));
        // A negative value marks a reference within this workbook, whose zero-based tabs follow.
        // Other workbooks, spans of sheets and deleted sheets (negative tabs) are left out.
        if (ext < 0 && first == last && first >= 0) {
          sheetNumber = first + 1;
          // Before BIFF8 the relative marks sit in the top bits of the row instead, and a column
          // is a single byte.
          r1 = static_cast<std::int32_t>(f.U16(15) & 0x3FFF);
          if (base == 0x3B) {
            r2 = static_cast<std::int32_t>(f.U16(17) & 0x3FFF);
            c1 = static_cast<std::int32_t>(f.U8(19));
            c2 = static_cast<std::int32_t>(f.U8(20));
          } else {
            r2 = r1;
            c1 = c2 = static_cast<std::int32_t>(f.U8(17));
          }
          ok = true;
        }
      } else if (base == 0x25 && f.size >= 7) {
        r1 = static_cast<std::int32_t>(f.U16(1) & 0x3FFF);
        r2 = static_cast<std::int32_t>(f.U16(3) & 0x3FFF);
        c1 = static_cast<std::int32_t>(f.U8(5));
        c2 = static_cast<std::int32_t>(f.U8(6));
        ok = true;
      } else if (base == 0x24 && f.size >= 4) {
        r1 = r2 = static_cast<std::int32_t>(f.U16(1) & 0x3FFF);
        c1 = c2 = static_cast<std::int32_t>(f.U8(3));
        ok = true;
      }
    }
    if (!ok) continue;
    int index = 0;
    if (Biff5Up()) {
      // Sheet numbers have to be turned into places in the list, as left-out sheets make them
      // differ: with sheets 1 and 3 kept, number 3 is at index 1. A name without a sheet goes to
      // the first one kept, which exists because an empty list has returned above.
      index = -1;
      for (std::size_t i = 0; i < w_->sheets.size(); ++i)
        if (w_->sheets[i].number == (sheetNumber > 0 ? sheetNumber : w_->sheets[0].number)) index = static_cast<int>(i);
      // The name's sheet is a chart or was not read, so there is nothing for it to refer to.
      if (index < 0) continue;
    }
    WorksheetName name;
    name.name = n.name;
    name.range.sheet = index;
    // The corners are put in order, so first is not above last whichever way the area was written.
    name.range.firstRow = std::min(r1, r2);
    name.range.lastRow = std::max(r1, r2);
    name.range.firstColumn = std::min(c1, c2);
    name.range.lastColumn = std::max(c1, c2);
    w_->names.push_back(name);
  }
  return true;
}

}  // namespace excel_workbook
}  // namespace

// Resets the model, tells the containers apart and hands the record stream to a Reader. A file
// without the compound signature is taken as a bare record stream, and its first record decides
// whether it is accepted.
bool ReadExcelWorkbook(const std::uint8_t *data, std::size_t size, Worksheet *w) {
  using namespace excel_workbook;
  *w = Worksheet{};
  if (IsZipOfXmlParts(data, size)) {
    w->status = kWorksheetXmlParts;
    return false;
  }
  const Bytes file{data, size};
  if (IsCompoundFile(file)) {
    std::string stream;
    if (!ExtractWorkbookStream(file, &stream)) {
      w->status = kWorksheetNotOpened;
      return false;
    }
    // The reader only views the extracted stream, so Run has to finish before the string goes out
    // of scope.
    Reader reader(Bytes{reinterpret_cast<const std::uint8_t *>(stream.data()), stream.size()}, w);
    // The model keeps no pointer into the stream.
    return reader.Run();
  }
  Reader reader(file, w);
  return reader.Run();
}

}  // namespace cv
