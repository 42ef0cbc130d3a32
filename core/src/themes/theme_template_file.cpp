// Theme template files: the byte layout of every record, the writer that picks records by
// the save options and the reader that fills a new theme record by record.
#include "themes/theme_template_file.h"
#include "themes/theme_templates.h"

#include <strings.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "byte_order.h"
#include "foundation/error_stack.h"
#include "foundation/mbstring.h"
#include "foundation/paths.h"
#include "render/style_records.h"
#include "themes/grid_theme_part.h"
#include "themes/theme_record.h"
#include "foundation/value.h"
#include "foundation/vfile.h"
#include "foundation/message_ids.h"

namespace cv {

namespace {

// Record types.
enum : std::uint16_t {
  // These numbers are written into the file, so changing one makes existing templates read
  // wrongly. A number the reader has no case for is stepped over by its length.
  kRecRanges = 0, kRecValues = 1, kRecGraduated = 2, kRecPie = 3, kRecBar = 4, kRecDensity = 5,
  kRecLegend = 6, kRecLabels = 7, kRecPieBrushes = 8, kRecBarBrushes = 9, kRecRangeStyles = 10,
  kRecRangeBounds = 11, kRecValueStyles = 12, kRecValueTexts = 13, kRecValueNumbers = 14,
  kRecGrid = 18, kRecGridProperties = 19, kRecGridInflections = 20, kRecMoreValueStyles = 21,
  kRecCustomOrder = 22, kRecMoreValueTexts = 23, kRecMoreLabels = 24,
};

// Fixed record sizes and list element sizes.
constexpr int kSizeRanges = 236, kSizeValues = 94, kSizeGraduated = 104, kSizePie = 28, kSizeBar = 42;
constexpr int kSizeDensity = 20, kSizeLegend = 136, kSizeGrid = 208;
// Lists carry their element size in the file, so these values are what the writer stores and what
// the reader pads or cuts each element to. A label is 81 bytes of text and two flag bytes, 83 in
// all.
constexpr int kElemLabel = 83, kElemBrush = 8, kElemStyle = 110, kElemBounds = 16, kElemText = 81;
constexpr int kElemNumber = 8, kElemProperty = 172, kElemInflection = 12, kElemOrder = 4;

// Presence flags of a stored style block.
constexpr std::uint8_t kBlockBrush = 1, kBlockBorderPen = 2, kBlockLinePen = 4, kBlockSymbol = 8, kBlockFont = 16;

using Bytes = std::vector<std::uint8_t>;

// ---- Writing ----

void AddU8(Bytes *b, unsigned v) { b->push_back(static_cast<std::uint8_t>(v)); }
// Low byte first: 0x0104 goes out as 04 01. Bits above the sixteenth are dropped silently, so
// 65536 would be stored as 0; counts and lengths must be limited before they get here.
void AddU16(Bytes *b, unsigned v) {
  b->push_back(static_cast<std::uint8_t>(v & 0xFF));
  b->push_back(static_cast<std::uint8_t>((v >> 8) & 0xFF));
}
// Four bytes, lowest first: 0x00010203 becomes 03 02 01 00.
void AddU32(Bytes *b, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b->push_back(static_cast<std::uint8_t>((v >> (8 * i)) & 0xFF));
}
// Eight bytes in the layout PutDouble gives; the reader takes them back with GetDouble, so the two
// must stay a pair.
void AddF64(Bytes *b, double d) {
  std::uint8_t p[8];
  PutDouble(p, d);
  b->insert(b->end(), p, p + 8);
}
void AddZeros(Bytes *b, int n) { b->insert(b->end(), static_cast<std::size_t>(n), 0); }
// A text zero-padded to width (at most width - 1 characters kept).
void AddText(Bytes *b, const char *text, int width) {
  // The buffer starts zeroed, so the bytes after a short text are zeros and not leftovers. It also
  // sets the limit for width, which must not exceed 256.
  char field[256] = {};
  strcpyn(field, text ? text : "", static_cast<std::size_t>(width));
  b->insert(b->end(), reinterpret_cast<std::uint8_t *>(field), reinterpret_cast<std::uint8_t *>(field) + width);
}
// The four style writers work alike: the style is packed into its stored form and those bytes are
// appended unchanged. Pen, Brush, Symbol and Font below undo them.
void AddPen(Bytes *b, const PenStyle &pen) {
  StoredPen s{};
  PackPen(pen, &s);
  b->insert(b->end(), s.bytes, s.bytes + sizeof s.bytes);
}
void AddBrush(Bytes *b, const BrushStyle &brush) {
  StoredBrush s{};
  PackBrush(brush, &s);
  b->insert(b->end(), s.bytes, s.bytes + sizeof s.bytes);
}
void AddSymbol(Bytes *b, const SymbolStyle &symbol) {
  StoredSymbol s{};
  PackSymbol(symbol, &s);
  b->insert(b->end(), s.bytes, s.bytes + sizeof s.bytes);
}
void AddFont(Bytes *b, const FontStyle &font) {
  StoredFont s{};
  PackFont(font, &s);
  b->insert(b->end(), s.bytes, s.bytes + sizeof s.bytes);
}
// A 110-byte style block with the parts of `flags`; the other parts stay zero.
void AddStyleBlock(Bytes *b, const StyleSet &set, std::uint8_t flags) {
  // Parts sit at fixed places, so an absent one is replaced by exactly as many zeros as its stored
  // form takes: symbol at 0, brush at 46, border pen at 54, line pen at 60, font at 66, flags at
  // 108. A wrong filler size would shift everything after it.
  if (flags & kBlockSymbol) AddSymbol(b, set.symbol);
  else AddZeros(b, 46);
  if (flags & kBlockBrush) AddBrush(b, set.brush);
  else AddZeros(b, 8);
  if (flags & kBlockBorderPen) AddPen(b, set.borderPen);
  else AddZeros(b, 6);
  if (flags & kBlockLinePen) AddPen(b, set.linePen);
  else AddZeros(b, 6);
  if (flags & kBlockFont) AddFont(b, set.font);
  else AddZeros(b, 42);
  // The flags byte lets ReadBlock tell a part that is absent from one whose bytes happen to be
  // zero. The byte after it fills the block to 110.
  AddU8(b, flags);
  AddU8(b, 0);
}
// Turns a bin's "this part is set" bits into block bits, so that parts not set on the bin are
// stored as absent, and stay absent after reading.
std::uint8_t BinBlockFlags(std::uint32_t binFlags) {
  std::uint8_t f = 0;
  if (binFlags & kBinBrushSet) f |= kBlockBrush;
  if (binFlags & kBinBorderPenSet) f |= kBlockBorderPen;
  if (binFlags & kBinLinePenSet) f |= kBlockLinePen;
  if (binFlags & kBinSymbolSet) f |= kBlockSymbol;
  if (binFlags & kBinFontSet) f |= kBlockFont;
  return f;
}

// A record: its header and body. The body must fit 16 bits (the callers split lists).
void AddRecord(Bytes *out, std::uint16_t type, const Bytes &body) {
  // The length counts the body only, without these four header bytes: a 236-byte body takes 240
  // bytes in the file. WalkRecords relies on this to find the next record.
  AddU16(out, type);
  AddU16(out, static_cast<unsigned>(body.size()));
  out->insert(out->end(), body.begin(), body.end());
}
// Starts a list with its count and element size. The caller must then append exactly count
// elements of elementSize bytes; nothing here checks it, and the reader refuses a list that claims
// more than its body holds.
Bytes ListBody(int count, int elementSize) {
  Bytes b;
  b.reserve(static_cast<std::size_t>(count) * elementSize + 4);
  AddU16(&b, static_cast<unsigned>(count));
  AddU16(&b, static_cast<unsigned>(elementSize));
  return b;
}

// Number of records needed for n items, rounded up: 7 items at 3 per record give (7 + 2) / 3 = 3.
// Zero or negative n needs no record.
int Ceil(int n, int per) { return n <= 0 ? 0 : (n + per - 1) / per; }

// There are rangeCount + 1 bins, numbered 0 to rangeCount, so the upper limit is inclusive. Ranges
// and values use bins from 1 on; bin 0 takes part in styles, labels and custom order.
const ThemeBin *Bin(const ThemeRecord *t, int i) { return t->bins && i >= 0 && i <= t->rangeCount ? &t->bins[i] : nullptr; }

// Offsets the reader depends on: count 0, method 1, ignore flag 2, ignore number 3 to 10, then
// five single bytes to 15, base styles at 16 and use styles at 126. A new field can only go at the
// end without breaking them.
void AddRangesRecord(Bytes *out, const ThemeRecord *t) {
  Bytes b;
  // The count has one byte here, which is why CheckTemplateFits limits the ranges before this
  // runs.
  AddU8(&b, static_cast<unsigned>(t->rangeCount) & 0xFF);
  AddU8(&b, t->rangeMethod);
  const int ignore = GetIgnoreSet(t);
  AddU8(&b, ignore ? 1 : 0);
  // Stays 0 when nothing is ignored; the eight bytes are written either way, so the later offsets
  // hold.
  double number = 0;
  if (ignore) GetIgnoreNumber(t, &number);
  AddF64(&b, number);
  AddU8(&b, t->useWhat);
  AddU8(&b, t->spreadBy);
  AddU8(&b, (t->spreadFlags & kSpreadInflect) ? 1 : 0);
  AddU8(&b, static_cast<unsigned>(t->spreadAt) & 0xFF);
  AddU8(&b, t->applyWhat);
  AddStyleBlock(&b, t->baseStyles, kBlockSymbol | kBlockBrush | kBlockLinePen);
  // Only three parts of this set are filled, and the flags passed with it name just those three.
  // The pens and font left out are stored as absent.
  StyleSet use{};
  use.symbol = t->useSymbol;
  use.brush = t->useBrush;
  use.linePen = t->usePen;
  AddStyleBlock(&b, use, kBlockSymbol | kBlockBrush | kBlockLinePen);
  AddRecord(out, kRecRanges, b);
}

void AddValuesRecord(Bytes *out, const ThemeRecord *t) {
  Bytes b;
  // Two bytes for the count, unlike the single byte of a ranges record, so the offsets after it
  // differ by one: ignore flag 2, numeric flag 3, applyWhat 4, text 5, number 86.
  AddU16(&b, static_cast<unsigned>(t->rangeCount));
  const int ignore = GetIgnoreSet(t);
  const int numeric = GetValuesFlag(t);
  AddU8(&b, ignore ? 1 : 0);
  AddU8(&b, numeric ? 1 : 0);
  AddU8(&b, t->applyWhat);
  char text[kTemplateTextSize] = {};
  double number = 0;
  // At most one of the two is filled, chosen by the numeric flag; the other goes out as zeros. The
  // reader makes the same choice from the same flag.
  if (ignore && !numeric) GetIgnoreText(t, text, sizeof text);
  if (ignore && numeric) GetIgnoreNumber(t, &number);
  AddText(&b, text, kTemplateTextSize);
  AddF64(&b, number);
  AddRecord(out, kRecValues, b);
}

// Two symbols of 46 bytes fill 0 to 91, then come the inflection flag at 92, the method at 93, the
// ignore flag at 94 and the number at 95. One zero byte fills the record to 104.
void AddGraduatedRecord(Bytes *out, const ThemeRecord *t) {
  Bytes b;
  AddSymbol(&b, t->graduatedSymbol);
  AddSymbol(&b, t->inflectSymbol);
  AddU8(&b, (t->rangeFlags & kRangeInflectNegative) ? 1 : 0);
  AddU8(&b, t->graduationMethod);
  const int ignore = GetIgnoreSet(t);
  AddU8(&b, ignore ? 1 : 0);
  double number = 0;
  if (ignore) GetIgnoreNumber(t, &number);
  AddF64(&b, number);
  AddZeros(&b, 1);
  AddRecord(out, kRecGraduated, b);
}

// One brush for each expression, in expression order, in a single record. It is not split, so it
// relies on the expression limit in CheckTemplateFits.
void AddChartBrushes(Bytes *out, const ThemeRecord *t, std::uint16_t type) {
  Bytes b = ListBody(t->exprCount, kElemBrush);
  for (int i = 0; i < t->exprCount; ++i) AddBrush(&b, t->exprs[i].brush);
  AddRecord(out, type, b);
}

void AddPieRecords(Bytes *out, const ThemeRecord *t) {
  Bytes b;
  AddU8(&b, static_cast<unsigned>(t->exprCount));
  AddPen(&b, t->chartBorderPen);
  AddF64(&b, t->chartMaxSize);
  AddZeros(&b, 1);
  AddU16(&b, t->sizeUnit);
  AddU16(&b, t->pieAngle);
  // Three two-bit fields are unpacked from chartFlags into bytes of their own: bits 0-1, 2-3 and
  // 7-8. With chartFlags 0x86 they give 2, 1 and 1. The bar record does the same.
  AddU8(&b, t->chartFlags & 3u);
  AddU8(&b, (t->chartFlags >> 2) & 3u);
  AddU8(&b, (t->chartFlags & kChartHalfPie) ? 1 : 0);
  AddU8(&b, (t->chartFlags >> 7) & 3u);
  AddU8(&b, (t->chartFlags & kChartClockwise) ? 1 : 0);
  AddU8(&b, t->graduationMethod);
  AddZeros(&b, 2);
  AddRecord(out, kRecPie, b);
  AddChartBrushes(out, t, kRecPieBrushes);
}

// Differs from the pie record from byte 7 on: the frame brush is at 7, the bar width at 15, the
// largest size at 23 and the unit at 32. The one unit serves both sizes when read back.
void AddBarRecords(Bytes *out, const ThemeRecord *t) {
  Bytes b;
  AddU8(&b, static_cast<unsigned>(t->exprCount));
  AddPen(&b, t->chartBorderPen);
  AddBrush(&b, t->barFrameBrush);
  AddF64(&b, t->barWidth);
  AddF64(&b, t->chartMaxSize);
  AddZeros(&b, 1);
  AddU16(&b, t->sizeUnit);
  AddU8(&b, t->chartFlags & 3u);
  AddU8(&b, (t->chartFlags >> 2) & 3u);
  AddU8(&b, (t->chartFlags & kChartStacked) ? 1 : 0);
  AddU8(&b, (t->chartFlags & kChartBarFrame) ? 1 : 0);
  AddU8(&b, (t->chartFlags >> 7) & 3u);
  AddU8(&b, t->graduationMethod);
  AddZeros(&b, 2);
  AddRecord(out, kRecBar, b);
  AddChartBrushes(out, t, kRecBarBrushes);
}

void AddDensityRecord(Bytes *out, const ThemeRecord *t) {
  Bytes b;
  AddF64(&b, t->dotValue);
  // A marker for the reader: 0xFF says that the size at 12 and the shape at 16 are given. With
  // another value there it derives both from this byte alone.
  AddU8(&b, 0xFF);
  // Red, green, blue order: the color 0x102030 is stored as 10 20 30, and Rgb puts it together
  // again.
  AddU8(&b, (t->dotColor >> 16) & 0xFF);
  AddU8(&b, (t->dotColor >> 8) & 0xFF);
  AddU8(&b, t->dotColor & 0xFF);
  AddU32(&b, t->dotSize);
  AddU8(&b, t->dotShape ? 1 : 0);
  AddZeros(&b, 3);
  AddRecord(out, kRecDensity, b);
}

// Style lists of bins from..to, split into records of at most kTemplateStylesPerRecord.
void AddStyleRecords(Bytes *out, const ThemeRecord *t, std::uint16_t first, std::uint16_t more) {
  // Bin 0 has styles too, hence one more than the ranges. If a record held 3 blocks, 7 bins would
  // go out as 3, 3 and 1: the first under type `first`, the others under `more`, which tells the
  // reader to continue its index.
  const int n = t->rangeCount + 1;
  for (int start = 0, r = 0; start < n; start += kTemplateStylesPerRecord, ++r) {
    const int count = std::min(kTemplateStylesPerRecord, n - start);
    Bytes b = ListBody(count, kElemStyle);
    for (int i = start; i < start + count; ++i) AddStyleBlock(&b, t->bins[i].styles, BinBlockFlags(t->bins[i].binFlags));
    AddRecord(out, r == 0 ? first : more, b);
  }
}

void AddValueRecords(Bytes *out, const ThemeRecord *t) {
  const int n = t->rangeCount;
  // Numbers go into one unsplit record, kept short enough by CheckTemplateFits; texts are split as
  // needed. With no values at all the numeric form still writes an empty record, while the text
  // form writes none, and CountTemplateRecords counts accordingly.
  if (GetValuesFlag(t)) {
    Bytes b = ListBody(n, kElemNumber);
    for (int i = 1; i <= n; ++i) {
      double number = 0;
      GetBinRangeNumber(t, i, &number);
      AddF64(&b, number);
    }
    AddRecord(out, kRecValueNumbers, b);
    return;
  }
  // Values begin at bin 1, so the last start is n itself and the rest is n - start + 1. For n = 7
  // and 3 per record the starts are 1, 4 and 7, with 3, 3 and 1 texts.
  for (int start = 1, r = 0; start <= n; start += kTemplateTextsPerRecord, ++r) {
    const int count = std::min(kTemplateTextsPerRecord, n - start + 1);
    Bytes b = ListBody(count, kElemText);
    for (int i = start; i < start + count; ++i) {
      char text[kTemplateTextSize] = {};
      GetBinText(t, i, text, sizeof text);
      AddText(&b, text, kTemplateTextSize);
    }
    AddRecord(out, r == 0 ? kRecValueTexts : kRecMoreValueTexts, b);
  }
}

// Three fonts of 42 bytes take 0 to 125, the single bytes 126 to 131, and the column count 132 to
// 135. Grid templates use this same record for their legend.
void AddLegendRecord(Bytes *out, const ThemeRecord *t) {
  Bytes b;
  AddFont(&b, t->legendTitleFont);
  AddFont(&b, t->legendSubtitleFont);
  AddFont(&b, t->legendRangeFont);
  AddU8(&b, (t->rangeFlags & kRangeAscending) ? 1 : 0);
  AddU8(&b, (t->legendFlags & kLegendCounts) ? 1 : 0);
  AddU8(&b, 0);
  AddU8(&b, t->legendStyleSize & 0xFF);
  AddU8(&b, HasCustomOrder(t) ? 1 : 0);
  AddU8(&b, 0);
  AddU32(&b, static_cast<std::uint32_t>(t->legendColumns));
  AddRecord(out, kRecLegend, b);
}

void AddLabelElement(Bytes *b, const char *text, bool a, bool c) {
  AddText(b, text, kTemplateTextSize);
  AddU8(b, a ? 1 : 0);
  AddU8(b, c ? 1 : 0);
}

void AddLabelRecords(Bytes *out, const ThemeRecord *t, int rows) {
  // The title and subtitle lead the first record as two extra elements on top of its rows, so the
  // per-record limit must leave room for them in 16 bits. With no rows the loop does not run, and
  // the titles are not stored either.
  for (int start = 0, r = 0; start < rows; start += kTemplateLabelsPerRecord, ++r) {
    const int count = std::min(kTemplateLabelsPerRecord, rows - start);
    Bytes b = ListBody(count + (r == 0 ? 2 : 0), kElemLabel);
    if (r == 0) {
      AddLabelElement(&b, t->legendTitle, true, (t->legendFlags & kLegendTitleExplicit) != 0);
      AddLabelElement(&b, t->legendSubtitle, true, (t->legendFlags & kLegendSubtitleExplicit) != 0);
    }
    for (int i = start; i < start + count; ++i) {
      const ThemeBin *bin = Bin(t, i);
      // A row without a bin still gets an element, with empty text and both flags clear. Leaving
      // it out would move the labels after it to the wrong rows.
      AddLabelElement(&b, bin ? bin->label : "", bin && (bin->binFlags & kBinShown), bin && (bin->binFlags & kBinLabelSet));
    }
    AddRecord(out, r == 0 ? kRecLabels : kRecMoreLabels, b);
  }
}

void AddCustomOrderRecord(Bytes *out, const ThemeRecord *t) {
  // The list is stored in its own sequence, one bin number for each node. The reader accepts it
  // only if it has rangeCount + 1 entries.
  const int n = ListCount(&t->orderList);
  Bytes b = ListBody(n, kElemOrder);
  for (const ListNode *node = t->orderList.first; node; node = node->next) {
    // The cast is valid only while the ListNode is at the very start of ThemeOrderNode.
    AddU32(&b, static_cast<std::uint32_t>(reinterpret_cast<const ThemeOrderNode *>(node)->bin));
  }
  AddRecord(out, kRecCustomOrder, b);
}

// Both the record count in the header and the label writer take their rows from here, so they
// cannot disagree. A negative bin count becomes 0.
int LegendRows(const ThemeRecord *t) { return std::max(0, GetThemeBinCount(t)); }

// The theme fits the format: counts that land in bytes and sizes that land in 16 bits.
int CheckTemplateFits(const ThemeRecord *t, const TemplateSaveOptions &o) {
  // Runs before a byte is encoded. Beyond these limits a count or length would be cut to its low
  // bits and the file would describe a different theme. Texts and value styles need no limit here
  // because they are split over several records.
  char number[32];
  if (t->themeType == kThemeRanges && t->rangeCount > kTemplateMaxRanges) {
    std::snprintf(number, sizeof number, "%d", t->rangeCount);
    PostError(4, kMsgTooManyRanges, number, nullptr);
    return 0;
  }
  if ((t->themeType == kThemeBar || t->themeType == kThemePie) && t->exprCount > kTemplateMaxExprs) {
    std::snprintf(number, sizeof number, "%d", t->exprCount);
    PostError(4, kMsgTooManyExprs, number, nullptr);
    return 0;
  }
  if (t->themeType == kThemeValues && o.saveValues && GetValuesFlag(t) && t->rangeCount > kTemplateMaxNumbers) {
    std::snprintf(number, sizeof number, "%d", t->rangeCount);
    PostError(4, kMsgTooManyNumbers, number, nullptr);
    return 0;
  }
  return 1;
}

// ---- Reading ----

// A bounded view of the bytes: every read checks the end.
struct Reader {
  // pos must not pass size: then size - pos cannot wrap around, whereas a test of pos + n could.
  // Take moves pos only after the test succeeds, so a failed read leaves it where it was.
  const std::uint8_t *data;
  std::size_t size;
  std::size_t pos;
  bool Take(std::size_t n, const std::uint8_t **p) {
    if (n > size - pos) return false;
    *p = data + pos;
    pos += n;
    return true;
  }
  bool U16(std::uint16_t *v) {
    const std::uint8_t *p = nullptr;
    if (!Take(2, &p)) return false;
    *v = GetU16(p);
    return true;
  }
};

// The first min(size, width) bytes of a field into a zeroed buffer of width bytes.
void Fixed(const std::uint8_t *body, int size, std::uint8_t *buffer, int width) {
  // Lets a record differ in length from the layout: a legend body of 130 bytes becomes 136 with
  // six zeros at the end, and bytes past the known width are ignored. Field offsets can then be
  // read without further checks.
  std::memset(buffer, 0, static_cast<std::size_t>(width));
  std::memcpy(buffer, body, static_cast<std::size_t>(std::min(size, width)));
}
// A fixed-width text field, terminated inside its width whatever the file holds.
void TextField(const std::uint8_t *p, char *out) {
  // Copies 80 bytes and sets the last one itself, so p must have at least that many bytes behind
  // it. The out buffer must hold kTemplateTextSize characters.
  std::memcpy(out, p, kTemplateTextSize - 1);
  out[kTemplateTextSize - 1] = 0;
}
std::uint32_t Rgb(const std::uint8_t *p) {
  return (static_cast<std::uint32_t>(p[0]) << 16) | (static_cast<std::uint32_t>(p[1]) << 8) | p[2];
}
// This and the next three copy the stored bytes out before unpacking. They take no length, so the
// caller must pass a padded buffer with the whole stored form in it.
PenStyle Pen(const std::uint8_t *p) {
  StoredPen s{};
  std::memcpy(s.bytes, p, sizeof s.bytes);
  PenStyle pen{};
  UnpackPen(s, &pen);
  return pen;
}
BrushStyle Brush(const std::uint8_t *p) {
  StoredBrush s{};
  std::memcpy(s.bytes, p, sizeof s.bytes);
  BrushStyle brush{};
  UnpackBrush(s, &brush);
  return brush;
}
SymbolStyle Symbol(const std::uint8_t *p) {
  StoredSymbol s{};
  std::memcpy(s.bytes, p, sizeof s.bytes);
  SymbolStyle symbol{};
  UnpackSymbol(s, &symbol);
  return symbol;
}
FontStyle Font(const std::uint8_t *p) {
  StoredFont s{};
  std::memcpy(s.bytes, p, sizeof s.bytes);
  FontStyle font{};
  UnpackFont(s, &font);
  return font;
}

// The parts of a style block, and its flags.
struct Block {
  std::uint8_t flags;
  StyleSet set;
};
Block ReadBlock(const std::uint8_t *p) {
  Block b{};
  // Flags come first because they decide which parts are unpacked; the others keep their zeroed
  // defaults. The offsets repeat the order in AddStyleBlock and must change together with it.
  b.flags = p[108];
  if (b.flags & kBlockSymbol) b.set.symbol = Symbol(p);
  if (b.flags & kBlockBrush) b.set.brush = Brush(p + 46);
  if (b.flags & kBlockBorderPen) b.set.borderPen = Pen(p + 54);
  if (b.flags & kBlockLinePen) b.set.linePen = Pen(p + 60);
  if (b.flags & kBlockFont) b.set.font = Font(p + 66);
  return b;
}
void ApplyBinBlock(ThemeRecord *t, int bin, const std::uint8_t *p) {
  // Blocks for bins the theme does not have are dropped without an error, so a style list longer
  // than the theme does not make the file unreadable.
  if (bin < 0 || bin > t->rangeCount) return;
  const Block b = ReadBlock(p);
  // A part without its flag is passed as null and not as a zeroed style, so the setter can tell
  // "not given" from "given as zero".
  SetBinStyles(t, bin, (b.flags & kBlockFont) ? &b.set.font : nullptr, (b.flags & kBlockBrush) ? &b.set.brush : nullptr,
               (b.flags & kBlockLinePen) ? &b.set.linePen : nullptr, (b.flags & kBlockSymbol) ? &b.set.symbol : nullptr,
               (b.flags & kBlockBorderPen) ? &b.set.borderPen : nullptr);
}

// The running indexes of continuation records.
struct ReadState {
  // Each index is the bin where the next continuation record goes on. Texts start at 1 since bin 0
  // has no value; labels and styles start at 0.
  int labelIndex = 0;
  int styleIndex = 0;
  int textIndex = 1;
  bool labelsStarted = false;
};

// A list record's elements: count and element size read, each element handed (padded to
// `known` bytes) to `each` with its index; elements that do not fit the body fail.
template <typename Each>
int ForEachElement(const std::uint8_t *body, int size, int known, Each each) {
  // Returns 0 for an empty list as well as for a failure, so callers ask ListCountOf which it was.
  // Elements before a failing one have already been handled, so the result must be thrown away
  // then.
  if (size < 4) return 0;
  const int count = GetU16(body), elementSize = GetU16(body + 2);
  // Tested before any element is touched. With a 170-byte body and 83-byte elements, two fit (166
  // of 166 bytes) and a claim of three (249) is refused. An element size of zero is refused too,
  // unless the list is empty.
  if (count > 0 && (elementSize <= 0 || static_cast<long>(count) * elementSize > size - 4)) return 0;
  std::vector<std::uint8_t> element(static_cast<std::size_t>(known), 0);
  for (int k = 0; k < count; ++k) {
    // Steps by the file's element size but hands over `known` bytes, so larger elements lose their
    // tail and smaller ones end in zeros.
    Fixed(body + 4 + static_cast<std::size_t>(k) * elementSize, elementSize, element.data(), known);
    if (!each(k, element.data())) return 0;
  }
  return count;
}
// A body too short for a list header counts as an empty list, which the callers accept, apart from
// the custom order.
int ListCountOf(const std::uint8_t *body, int size) { return size >= 4 ? GetU16(body) : 0; }

constexpr int kLargestFixed = kSizeRanges;  // the fixed records of theme kinds 0..5 and the legend

int HandleRecord(ThemeRecord *t, int type, const std::uint8_t *body, int size, ReadState *st) {
  // Shared by all fixed records and not initialized here: each case must call Fixed first and read
  // only inside the width it gave.
  std::uint8_t f[kLargestFixed];
  switch (type) {
    case kRecRanges: {
      // A record that belongs to another kind of theme is skipped, not refused. Returning 0 from
      // this function rejects the whole file.
      if (t->themeType != kThemeRanges) return 1;
      Fixed(body, size, f, kSizeRanges);
      // The bin count must be set before the lists arrive: styles, labels and bounds beyond
      // rangeCount are dropped. The writer therefore puts this record ahead of them.
      if (!ResizeThemeBinsKeepInflect(t, f[0])) return 0;
      SetRangeMethod(t, f[1]);
      SetIgnoreNumber(t, f[2] ? 1 : 0, f[2] ? GetDouble(f + 3) : 0);
      SetApplyWhat(t, f[15]);
      SetSpread(t, f[11], f[12], f[13], f[14]);
      for (int k = 0; k < 2; ++k) {
        // Two blocks in a row: k = 0 reads the base styles at 16, k = 1 the use styles at 126.
        const Block b = ReadBlock(f + 16 + 110 * k);
        const SymbolStyle *symbol = (b.flags & kBlockSymbol) ? &b.set.symbol : nullptr;
        const PenStyle *pen = (b.flags & kBlockLinePen) ? &b.set.linePen : nullptr;
        const BrushStyle *brush = (b.flags & kBlockBrush) ? &b.set.brush : nullptr;
        if (k == 0) SetBaseStyles(t, brush, pen, symbol, nullptr, nullptr);
        else SetUseStyles(t, symbol, pen, brush);
      }
      return 1;
    }
    case kRecValues: {
      if (t->themeType != kThemeValues) return 1;
      Fixed(body, size, f, kSizeValues);
      if (!ResizeThemeBins(t, GetU16(f))) return 0;
      // Has to come before the ignore value, because GetValuesFlag below decides whether the
      // number at 86 or the text at 5 is read.
      SetValuesFlag(t, f[3] ? 1 : 0);
      SetApplyWhat(t, f[4]);
      if (f[2]) {
        if (GetValuesFlag(t)) return SetIgnoreNumber(t, 1, GetDouble(f + 86));
        char text[kTemplateTextSize];
        TextField(f + 5, text);
        return SetIgnoreText(t, 1, text);
      }
      return SetIgnoreText(t, 0, nullptr);
    }
    case kRecGraduated:
      if (t->themeType != kThemeGraduated) return 1;
      Fixed(body, size, f, kSizeGraduated);
      SetIgnoreNumber(t, f[94] ? 1 : 0, GetDouble(f + 95));
      {
        // Both symbols are unpacked whatever the flag at 92 says; the flag only goes along with
        // the inflection symbol.
        const SymbolStyle g = Symbol(f), inflect = Symbol(f + 46);
        SetGraduatedSymbol(t, &g);
        SetInflectSymbol(t, &inflect, f[92] ? 1 : 0);
      }
      SetGraduation(t, 1, f[93]);
      return 1;
    case kRecPie: {
      if (t->themeType != kThemePie) return 1;
      Fixed(body, size, f, kSizePie);
      // Sets how many expressions exist. The brush record that follows drops brushes at or beyond
      // this count, so it must come later in the file.
      if (!SetChartExprCount(t, f[0])) return 0;
      const PenStyle pen = Pen(f + 1);
      SetChartBorderPen(t, &pen);
      SetChartMaxSize(t, GetDouble(f + 7), GetU16(f + 16));
      SetPieAngle(t, GetU16(f + 18));
      SetChartPosition(t, f[20], f[21]);
      SetHalfPie(t, f[22] ? 1 : 0);
      SetGraduation(t, f[23], f[25]);
      SetChartFlag9(t, f[24] ? 1 : 0);
      return 1;
    }
    case kRecBar: {
      if (t->themeType != kThemeBar) return 1;
      Fixed(body, size, f, kSizeBar);
      if (!SetChartExprCount(t, f[0])) return 0;
      const PenStyle pen = Pen(f + 1);
      SetChartBorderPen(t, &pen);
      const BrushStyle frame = Brush(f + 7);
      SetBarFrame(t, &frame, f[37] ? 1 : 0);
      // Size and bar width are stored as separate numbers but share the unit at 32, so it is read
      // for both.
      SetChartMaxSize(t, GetDouble(f + 23), GetU16(f + 32));
      SetBarWidth(t, GetDouble(f + 15), GetU16(f + 32));
      SetChartPosition(t, f[34], f[35]);
      SetGraduation(t, f[38], f[39]);
      SetStackedBars(t, f[36] ? 1 : 0);
      return 1;
    }
    case kRecDensity:
      if (t->themeType != kThemeDensity) return 1;
      Fixed(body, size, f, kSizeDensity);
      SetDotColor(t, Rgb(f + 9));
      // Only the marker 0xFF brings a size and shape of its own. Otherwise the shape is 1 and the
      // size follows from this byte: 2 if it is nonzero, 3 if it is zero.
      if (f[8] == 0xFF) {
        SetDotShape(t, f[16] ? 1 : 0);
        SetDotSize(t, GetU32(f + 12));
      } else {
        SetDotShape(t, 1);
        SetDotSize(t, f[8] ? 2 : 3);
      }
      return 1;
    case kRecLegend: {
      Fixed(body, size, f, kSizeLegend);
      // Byte 129 exists only in bodies of at least 130 bytes. Without this line a shorter body
      // would give the padding's 0 as the style size instead of 2.
      if (size < 130) f[129] = 2;
      const FontStyle title = Font(f), subtitle = Font(f + 42), range = Font(f + 84);
      SetLegendTitleFont(t, &title);
      SetLegendSubtitleFont(t, &subtitle);
      SetLegendRangeFont(t, &range);
      SetAscending(t, f[126] ? 1 : 0);
      SetLegendCount(t, f[127] ? 1 : 0);
      SetLegendStyleSize(t, f[129]);
      t->customOrder = f[130] ? 1 : 0;
      SetLegendColumns(t, static_cast<int>(GetU32(f + 132)));
      return 1;
    }
    case kRecLabels:
    case kRecMoreLabels: {
      const bool first = type == kRecLabels;
      // The first label record restarts the numbering; the others continue it. They must follow in
      // file order, since no record says which row it begins with.
      if (first) st->labelIndex = 0;
      const int base = st->labelIndex;
      const int n = ForEachElement(body, size, kElemLabel, [&](int k, const std::uint8_t *e) {
        char text[kTemplateTextSize];
        TextField(e, text);
        if (first && k == 0) SetLegendTitle(t, text, e[82] ? 1 : 0);
        else if (first && k == 1) SetLegendSubtitle(t, text, e[82] ? 1 : 0);
        else {
          // The two titles take up elements 0 and 1 of the first record, so element 2 is row 0. If
          // that record has 52 elements, labelIndex becomes 50 and the next record's element 0 is
          // row 50.
          const int row = base + k - (first ? 2 : 0);
          if (row <= t->rangeCount) {
            SetThemeRangeLabel(t, row, text, e[82] ? 1 : 0);
            SetBinShown(t, row, 1);
          }
        }
        return 1;
      });
      // Tells a damaged list from an empty one: it claims elements but none came through. The
      // other list records make the same test.
      if (ListCountOf(body, size) > 0 && n == 0) return 0;
      st->labelIndex += std::max(0, n - (first ? 2 : 0));
      return 1;
    }
    case kRecPieBrushes:
    case kRecBarBrushes: {
      const int n = ForEachElement(body, size, kElemBrush, [&](int k, const std::uint8_t *e) {
        // Brushes beyond the theme's expressions are ignored without failing the record.
        if (k < t->exprCount) {
          const BrushStyle brush = Brush(e);
          SetExprStyle(t, k, &brush);
        }
        return 1;
      });
      return ListCountOf(body, size) > 0 && n == 0 ? 0 : 1;
    }
    case kRecRangeStyles:
    case kRecValueStyles:
    case kRecMoreValueStyles: {
      if (type == kRecValueStyles) st->styleIndex = 0;
      // Range styles are one record and start at bin 0 each time. Value styles may go on in
      // further records, so they start where the last one ended.
      const int base = type == kRecRangeStyles ? 0 : st->styleIndex;
      const int n = ForEachElement(body, size, kElemStyle, [&](int k, const std::uint8_t *e) {
        ApplyBinBlock(t, base + k, e);
        return 1;
      });
      if (ListCountOf(body, size) > 0 && n == 0) return 0;
      if (type != kRecRangeStyles) st->styleIndex += n;
      return 1;
    }
    case kRecRangeBounds: {
      const int n = ForEachElement(body, size, kElemBounds, [&](int k, const std::uint8_t *e) {
        // Bounds belong to ranges 1 and up, so element k is range k + 1; elements past the last
        // range are passed over.
        if (k + 1 > t->rangeCount) return 1;
        // A bound that is no number (damaged bytes) could be neither drawn nor written
        // back as a statement: the file is refused.
        const double low = GetDouble(e), high = GetDouble(e + 8);
        if (!std::isfinite(low) || !std::isfinite(high)) return 0;
        Value lo{}, hi{};
        // The chain stops at the first failure. Both values are freed on every outcome, which
        // works because they were zeroed before it.
        int ok = MakeValue(&lo, kTagFloat, low) && MakeValue(&hi, kTagFloat, high) && SetBinBounds(t, k + 1, &lo, &hi);
        FreeValue(&lo);
        FreeValue(&hi);
        return ok;
      });
      return ListCountOf(body, size) > 0 && n == 0 ? 0 : 1;
    }
    case kRecValueTexts:
    case kRecMoreValueTexts: {
      if (type == kRecValueTexts) st->textIndex = 1;
      // Marks that the theme's values came from a template, and the next line that they are texts.
      // The numeric record sets the same pair the other way.
      t->hasTemplateValues = 1;
      t->templateValuesNumeric = 0;
      const int base = st->textIndex;
      const int n = ForEachElement(body, size, kElemText, [&](int k, const std::uint8_t *e) {
        if (base + k > t->rangeCount) return 1;
        char text[kTemplateTextSize];
        TextField(e, text);
        return SetBinText(t, base + k, text);
      });
      if (ListCountOf(body, size) > 0 && n == 0) return 0;
      st->textIndex += n;
      return 1;
    }
    case kRecValueNumbers: {
      t->hasTemplateValues = 1;
      t->templateValuesNumeric = 1;
      const int n = ForEachElement(body, size, kElemNumber, [&](int k, const std::uint8_t *e) {
        if (k + 1 > t->rangeCount) return 1;
        return SetBinRangeNumber(t, k + 1, GetDouble(e));
      });
      return ListCountOf(body, size) > 0 && n == 0 ? 0 : 1;
    }
    case kRecCustomOrder: {
      // The order must name as many entries as there are bins: a theme of 4 ranges needs 5. A
      // different count would leave bins without a place, so the file is refused.
      if (ListCountOf(body, size) != t->rangeCount + 1) return 0;
      bool appended = true;
      const int n = ForEachElement(body, size, kElemOrder, [&](int, const std::uint8_t *e) {
        const int bin = GetI32(e);
        if (appended && (bin < 0 || bin > t->rangeCount)) return 0;
        // After a failed append the remaining entries are neither added nor checked, yet the
        // record still passes. DecodeThemeTemplate calls CheckCustomOrder afterwards on whatever
        // order was built.
        if (appended && !AppendCustomOrder(t, bin)) appended = false;
        return 1;
      });
      return n == t->rangeCount + 1 ? 1 : 0;
    }
    default:
      return 1;  // records of other kinds, and those of grid themes, only move on
  }
}

// Walks the records after the header; `handle` (type, body, size) decides each.
template <typename Handle>
int WalkRecords(const std::uint8_t *data, std::size_t size, Handle handle) {
  // Five bytes are the smallest template: the magic number, the type and the record count. The
  // reader then starts at 3, just behind the type.
  if (TemplateTypeOfBytes(data, size) < 0 || size < 5) return 0;
  Reader r{data, size, 3};
  std::uint16_t count = 0;
  if (!r.U16(&count)) return 0;
  // The count in the header decides when to stop, so it must match what was written. Bytes after
  // the last counted record are not looked at.
  for (int i = 0; i < count; ++i) {
    std::uint16_t type = 0, length = 0;
    if (!r.U16(&type) || !r.U16(&length)) return 0;
    const std::uint8_t *body = nullptr;
    if (!r.Take(length, &body)) return 0;  // the record's end lies beyond the file
    if (!handle(type, body, static_cast<int>(length))) return 0;
  }
  return 1;
}

// Writes the bytes beside the path and renames them over it.
int WriteFileWhole(const std::string &path, const Bytes &bytes) {
  // The temporary file is in the same directory, so the rename stays on one file system and
  // replaces the old template in one step. If writing fails, the old file is still whole.
  const std::string temp = path + ".new";
  FILE *f = std::fopen(temp.c_str(), "wb");
  if (!f) return 0;
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  // Buffered bytes may reach the disk only on closing, so its result counts too. It stands before
  // `ok` so that the file is closed even after a short write.
  ok = std::fclose(f) == 0 && ok;
  if (ok && std::rename(temp.c_str(), path.c_str()) == 0) return 1;
  std::remove(temp.c_str());
  return 0;
}

// The whole file, when it is no longer than a template can be (every record at most
// 64 KB, and at most 65,535 of them).
constexpr long kMaxTemplateFile = 5L + 65535L * 65539L;
int ReadFileWhole(const std::string &path, Bytes *out) {
  FILE *f = std::fopen(path.c_str(), "rb");
  if (!f) return 0;
  // Earlier contents are dropped only once the file has opened. On a later failure the buffer may
  // hold part of the file and must not be used.
  out->clear();
  std::uint8_t chunk[65536];
  std::size_t n = 0;
  bool ok = true;
  while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) {
    out->insert(out->end(), chunk, chunk + n);
    // Checked after each 64 KB chunk, so an endless or huge file stops soon after passing the
    // limit and does not fill memory.
    if (static_cast<long>(out->size()) > kMaxTemplateFile) {
      ok = false;
      break;
    }
  }
  ok = ok && !std::ferror(f);
  std::fclose(f);
  return ok ? 1 : 0;
}

// The cast keeps bytes of 128 and above, such as those of UTF-8 names, from turning negative and
// counting as control characters. A zero character would also match, because strchr finds the
// terminator; the caller stops before it.
bool IsBadNameCharacter(char c) { return std::strchr("/\\:*?\"<>|", c) != nullptr || static_cast<unsigned char>(c) < 32; }

}  // namespace

// ---- Public: bytes ----

std::uint16_t CountTemplateRecords(const ThemeRecord *t, const TemplateSaveOptions &o) {
  if (!t) return 0;
  // Must follow the same conditions as EncodeThemeTemplate, because the header is written from
  // this number before the records. A new record there needs its count here, or the reader stops
  // early or runs off the end.
  int n = 0;
  switch (t->themeType) {
    case kThemeRanges: n = 1 + (o.saveBounds ? 1 : 0) + (o.saveStyles ? 1 : 0); break;
    case kThemeBar:
    case kThemePie: n = 2; break;
    case kThemeGraduated:
    case kThemeDensity: n = 1; break;
    case kThemeValues:
      n = 1;
      if (o.saveValues) {
        n += GetValuesFlag(t) ? 1 : Ceil(t->rangeCount, kTemplateTextsPerRecord);
        // Custom order goes with the values option, not with the legend or labels, although its
        // record is the last one written.
        if (HasCustomOrder(t)) n += 1;
      }
      if (o.saveStyles) n += Ceil(t->rangeCount + 1, kTemplateStylesPerRecord);
      break;
    default: return 0;
  }
  if (o.saveLegend) n += 1;
  if (o.saveLabels) n += Ceil(LegendRows(t), kTemplateLabelsPerRecord);
  return static_cast<std::uint16_t>(n);
}

int EncodeThemeTemplate(const ThemeRecord *t, const TemplateSaveOptions &o, std::vector<std::uint8_t> *out) {
  if (!t || !out || t->themeType > kThemeValues) return 0;
  if (!CheckTemplateFits(t, o)) return 0;
  Bytes b;
  // The header is magic number, theme type and record count, 5 bytes in all. The kind's main
  // record follows first, since it sets the sizes that the lists need on reading.
  AddU16(&b, kTemplateMagic);
  AddU8(&b, t->themeType);
  AddU16(&b, CountTemplateRecords(t, o));
  switch (t->themeType) {
    case kThemeRanges:
      AddRangesRecord(&b, t);
      if (o.saveBounds) {
        Bytes body = ListBody(t->rangeCount, kElemBounds);
        // From 1, because bin 0 has no bounds; the list therefore has rangeCount elements while
        // the style list has one more.
        for (int i = 1; i <= t->rangeCount; ++i) {
          double lo = 0, hi = 0;
          GetBinBounds(t, i, &lo, &hi);
          AddF64(&body, lo);
          AddF64(&body, hi);
        }
        AddRecord(&b, kRecRangeBounds, body);
      }
      if (o.saveStyles) {
        Bytes body = ListBody(t->rangeCount + 1, kElemStyle);
        for (int i = 0; i <= t->rangeCount; ++i) AddStyleBlock(&body, t->bins[i].styles, BinBlockFlags(t->bins[i].binFlags));
        AddRecord(&b, kRecRangeStyles, body);
      }
      break;
    case kThemeBar: AddBarRecords(&b, t); break;
    case kThemePie: AddPieRecords(&b, t); break;
    case kThemeGraduated: AddGraduatedRecord(&b, t); break;
    case kThemeDensity: AddDensityRecord(&b, t); break;
    case kThemeValues:
      AddValuesRecord(&b, t);
      if (o.saveValues) AddValueRecords(&b, t);
      if (o.saveStyles) AddStyleRecords(&b, t, kRecValueStyles, kRecMoreValueStyles);
      break;
    default: return 0;
  }
  if (o.saveLegend) AddLegendRecord(&b, t);
  if (o.saveLabels) AddLabelRecords(&b, t, LegendRows(t));
  if (o.saveValues && t->themeType == kThemeValues && HasCustomOrder(t)) AddCustomOrderRecord(&b, t);
  *out = std::move(b);
  return 1;
}

int EncodeGridTemplate(const GridTemplateSettings &g, const TemplateSaveOptions &o, const ThemeRecord *legend,
                       std::vector<std::uint8_t> *out) {
  if (!out) return 0;
  // Holds pointers into g.properties, which stays unchanged while they are in use. Filtering first
  // gives the true count for both the header and the grid record.
  std::vector<const GridTemplateProperty *> kept;
  for (const GridTemplateProperty &p : g.properties) {
    // The property keys are plain ASCII: no collation needed (start-up writes the grid
    // defaults, and must not load the locale's collation library for it).
    if (strcasecmp(p.name.c_str(), "CELL SIZE") == 0 || strcasecmp(p.name.c_str(), "GRID HEIGHT") == 0 ||
        strcasecmp(p.name.c_str(), "GRID WIDTH") == 0)
      continue;
    kept.push_back(&p);
  }
  // 380 is the most that fits: 4 + 380 * 172 = 65364 bytes, while 381 would need 65536, one more
  // than a 16-bit length can say. For inflections, 5000 give 60004 bytes.
  if (kept.size() > 380 || g.inflections.size() > 5000) return 0;  // lists beyond one record
  const bool withLegend = o.saveLegend && legend;
  Bytes b;
  AddU16(&b, kTemplateMagic);
  AddU8(&b, kThemeGrid);
  // The grid and inflection records are written even if the latter is empty; properties only if
  // some were kept, the legend only if asked for and given. This sum has to match the calls to
  // AddRecord below.
  AddU16(&b, (kept.empty() ? 2 : 3) + (withLegend ? 1 : 0));
  Bytes r;
  AddText(&r, g.interpolatorName.c_str(), kTemplateTextSize);
  AddText(&r, g.interpolatorVersion.c_str(), kTemplateTextSize);
  AddU16(&r, static_cast<std::uint16_t>(g.brightness));
  AddU16(&r, static_cast<std::uint16_t>(g.contrast));
  AddU16(&r, static_cast<std::uint16_t>(g.inflections.size()));
  AddU16(&r, static_cast<unsigned>(kept.size()));
  AddZeros(&r, 2);
  AddU32(&r, g.gridWord);
  AddU8(&r, g.grayscale ? 1 : 0);
  AddZeros(&r, 3);
  AddU8(&r, g.inflectionMode);
  AddZeros(&r, 3);
  AddF64(&r, g.reliefHorizontal);
  AddF64(&r, g.reliefVertical);
  AddF64(&r, g.reliefScale);
  AddRecord(&b, kRecGrid, r);
  if (!kept.empty()) {
    Bytes body = ListBody(static_cast<int>(kept.size()), kElemProperty);
    for (const GridTemplateProperty *p : kept) {
      AddText(&body, p->name.c_str(), kTemplateTextSize);
      AddF64(&body, p->value);
      // An unused 81-byte field between the value and the flag; it keeps the flag at byte 170,
      // where the reader looks.
      AddZeros(&body, 81);
      AddU8(&body, p->present ? 1 : 0);
      AddU8(&body, 0);
    }
    AddRecord(&b, kRecGridProperties, body);
  }
  Bytes body = ListBody(static_cast<int>(g.inflections.size()), kElemInflection);
  // Modes 0 and 2 mark every inflection as a percentage. The reader uses this byte to work out a
  // mode when the grid record has none.
  const bool percent = g.inflectionMode == 0 || g.inflectionMode == 2;
  for (const GridTemplateInflection &in : g.inflections) {
    AddF64(&body, in.number);
    AddU8(&body, percent ? 1 : 0);
    AddU8(&body, (in.color >> 16) & 0xFF);
    AddU8(&body, (in.color >> 8) & 0xFF);
    AddU8(&body, in.color & 0xFF);
  }
  AddRecord(&b, kRecGridInflections, body);
  if (withLegend) AddLegendRecord(&b, legend);
  *out = std::move(b);
  return 1;
}

namespace {

// Custom ranges are their bounds. A template of custom ranges that holds no bounds for
// some of its ranges (saved without them, or by a writer that leaves them out) gives none
// to use: such ranges are computed from the data, by equal counts as a new ranges theme's
// are, keeping the template's count and styles. Left custom, the wizard would make a
// theme whose ranges have no values, which no Shade statement can say.
void GiveComputedRangesWhereNoBounds(ThemeRecord *t) {
  if (t->themeType != kThemeRanges || t->rangeMethod != kRangeCustom || !t->bins) return;
  // One missing bound is enough to change the method for the whole theme. This must run after all
  // records are read, since the bounds arrive in a later record than the method.
  for (int i = 1; i <= t->rangeCount; ++i)
    if (t->bins[i].minValue.tag == kTagNone || t->bins[i].maxValue.tag == kTagNone) {
      SetRangeMethod(t, kRangeEqualCount);
      return;
    }
}

}  // namespace

int TemplateTypeOfBytes(const std::uint8_t *data, std::size_t size) {
  // Only recognizes the file: three bytes are enough, and the type is returned as it stands.
  // Callers have to check that it is a kind they handle.
  if (!data || size < 3 || GetU16(data) != kTemplateMagic) return -1;
  return data[2];
}

int DecodeThemeTemplate(const std::uint8_t *data, std::size_t size, ThemeRecord **out) {
  if (!out) return 0;
  *out = nullptr;
  const int type = TemplateTypeOfBytes(data, size);
  if (type == kThemeGrid) {
    // A grid template's settings make a grid theme of their own.
    GridTemplateSettings grid;
    if (!DecodeGridTemplate(data, size, &grid)) return 0;
    *out = NewGridThemeFromTemplate(grid);
    return *out != nullptr;
  }
  // Grid themes were dealt with above, so what remains must be one of the kinds up to
  // kThemeValues. This also catches the -1 of bytes that are no template.
  if (type < 0 || type > kThemeValues) return 0;
  ThemeRecord *t = NewThemeOfType(type);
  if (!t) return 0;
  ReadState st;
  const int ok = WalkRecords(data, size, [&](int rec, const std::uint8_t *body, int length) {
    return HandleRecord(t, rec, body, length, &st);
  });
  if (!ok) {
    // A refused record may leave the theme half filled, so it is freed and the caller keeps the
    // null set at the start. On success the caller gets the record.
    FreeThemeHandle(&t);
    return 0;
  }
  CheckCustomOrder(t);
  GiveComputedRangesWhereNoBounds(t);
  *out = t;
  return 1;
}

int DecodeGridTemplate(const std::uint8_t *data, std::size_t size, GridTemplateSettings *out) {
  if (!out || TemplateTypeOfBytes(data, size) != kThemeGrid) return 0;
  // Filled apart from *out, which is assigned only at the end, so a failed read leaves the
  // caller's settings as they were.
  GridTemplateSettings g;
  g.properties.clear();
  g.inflections.clear();
  bool sawGrid = false;
  const int ok = WalkRecords(data, size, [&](int rec, const std::uint8_t *body, int length) {
    if (rec == kRecGrid) {
      std::uint8_t f[kSizeGrid];
      Fixed(body, length, f, kSizeGrid);
      char text[kTemplateTextSize];
      TextField(f, text);
      g.interpolatorName = text;
      TextField(f + 81, text);
      g.interpolatorVersion = text;
      g.brightness = GetI16(f + 162);
      g.contrast = GetI16(f + 164);
      g.inflectionCount = GetI16(f + 166);
      g.gridWord = GetU32(f + 172);
      g.grayscale = f[176] != 0;
      // A body of 180 bytes or less has no mode, and 99 stands for "not known yet". It must not
      // stay the padding's 0, because 0 is a mode of its own.
      g.inflectionMode = length > 180 ? f[180] : 99;
      // Without this part the relief values keep their defaults instead of becoming zeros from the
      // padding.
      if (length > 184) {
        g.reliefHorizontal = GetDouble(f + 184);
        g.reliefVertical = GetDouble(f + 192);
        g.reliefScale = GetDouble(f + 200);
      }
      sawGrid = true;
      return 1;
    }
    if (rec == kRecGridProperties) {
      const int n = ForEachElement(body, length, kElemProperty, [&](int, const std::uint8_t *e) {
        char text[kTemplateTextSize];
        TextField(e, text);
        // The value counts only if the flag at 170 is set; otherwise it is entered as 0 and marked
        // as not present.
        g.properties.push_back({text, e[170] ? GetDouble(e + 81) : 0, e[170] != 0});
        return 1;
      });
      return ListCountOf(body, length) > 0 && n == 0 ? 0 : 1;
    }
    if (rec == kRecGridInflections) {
      const int n = ForEachElement(body, length, kElemInflection, [&](int k, const std::uint8_t *e) {
        // The first inflection settles an unknown mode: 2 if it is a percentage, 3 if not. This
        // works only if the grid record came earlier, and with no inflections the mode stays 99.
        if (k == 0 && g.inflectionMode == 99) g.inflectionMode = e[8] ? 2 : 3;
        g.inflections.push_back({GetDouble(e), e[8] != 0, Rgb(e + 9)});
        return 1;
      });
      return ListCountOf(body, length) > 0 && n == 0 ? 0 : 1;
    }
    return 1;
  });
  // A file without a grid record is refused even if its other records were fine.
  if (!ok || !sawGrid) return 0;
  *out = std::move(g);
  return 1;
}

// ---- Public: files ----

void GetTemplateDirectory(char *buffer, int size) {
  if (!buffer || size <= 0) return;
  WritePendingDefaultTemplates();
  // Emptied first, so that a lookup which writes nothing leaves an empty string; TemplatePath
  // takes that as "no directory".
  buffer[0] = 0;
  GetDefaultDirectory(kTemplateFileKind, buffer, size);
  const std::size_t n = std::strlen(buffer);
  // Needs room for the slash and the terminator: in a buffer of 10, a path of 8 characters puts
  // them at 8 and 9.
  if (n > 0 && buffer[n - 1] != '/' && n + 1 < static_cast<std::size_t>(size)) {
    buffer[n] = '/';
    buffer[n + 1] = 0;
  }
}

int TemplatePath(const char *name, std::string *path) {
  // The name becomes a single file name inside the template directory, so empty names and the two
  // directory names are refused. The limit includes the terminator: the longest name has
  // kTemplateNameSize - 1 bytes.
  if (!name || !*name || std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0 ||
      std::strlen(name) >= kTemplateNameSize) {
    PostError(4, kMsgBadTemplateName, name ? name : "", nullptr);
    return 0;
  }
  for (const char *p = name; *p; ++p) {
    if (IsBadNameCharacter(*p)) {
      PostError(4, kMsgBadTemplateName, name, nullptr);
      return 0;
    }
  }
  char dir[kMaxPath];
  GetTemplateDirectory(dir, sizeof dir);
  // Fails without posting an error, unlike the name checks above.
  if (!dir[0]) return 0;
  *path = std::string(dir) + name + ".thm";
  return 1;
}

int OpenTemplateFile(const char *name, int *type) {
  // Set before anything can fail, so type is -1 after every return of 0.
  if (type) *type = -1;
  std::string path;
  if (!TemplatePath(name, &path)) return 0;
  FILE *f = std::fopen(path.c_str(), "rb");
  if (!f) return 0;
  // Reads just enough to learn the type and closes the file again; the records are not checked, so
  // loading may still fail.
  std::uint8_t head[3] = {};
  const bool whole = std::fread(head, 1, 3, f) == 3;
  std::fclose(f);
  const int t = whole ? TemplateTypeOfBytes(head, 3) : -1;
  if (t < 0) return 0;
  if (type) *type = t;
  return 1;
}

bool TemplateFileExists(const char *name) {
  std::string path;
  // An existence test should not leave an error behind. The stack is cleared only if it was empty
  // before the call, since clearing it otherwise would lose the caller's earlier error.
  const int before = GetLastErrorCode();
  if (!TemplatePath(name, &path)) {
    if (!before) ClearErrors();
    return false;
  }
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

namespace {
int WriteTemplateBytes(const char *name, const Bytes &bytes) {
  std::string path;
  if (!TemplatePath(name, &path)) return 0;
  if (!WriteFileWhole(path, bytes)) {
    PostError(4, kMsgTemplateNotWritten, name, std::strerror(errno));
    return 0;
  }
  return 1;
}
}  // namespace

int WriteThemeTemplate(const char *name, const TemplateSaveOptions &options, const ThemeRecord *theme) {
  Bytes bytes;
  // Everything is encoded in memory first, so a theme that does not fit the format leaves an
  // existing template of that name untouched.
  if (!EncodeThemeTemplate(theme, options, &bytes)) return 0;
  return WriteTemplateBytes(name, bytes);
}

int WriteGridTemplate(const char *name, const TemplateSaveOptions &options, const GridTemplateSettings &grid,
                      const ThemeRecord *legend) {
  Bytes bytes;
  if (!EncodeGridTemplate(grid, options, legend, &bytes)) return 0;
  return WriteTemplateBytes(name, bytes);
}

int LoadThemeTemplate(const char *name, ThemeRecord **out) {
  if (out) *out = nullptr;
  std::string path;
  if (!out || !TemplatePath(name, &path)) return 0;
  Bytes bytes;
  if (!ReadFileWhole(path, &bytes)) {
    PostError(4, kMsgNotRead, name, nullptr);
    return 0;
  }
  if (DecodeThemeTemplate(bytes.data(), bytes.size(), out)) return 1;
  // Posts the general message only if decoding left no error on the stack, so that a more exact
  // one stays.
  if (!GetLastErrorCode()) PostError(4, kMsgNotRead, name, nullptr);
  return 0;
}

int LoadGridTemplate(const char *name, GridTemplateSettings *out) {
  std::string path;
  if (!out || !TemplatePath(name, &path)) return 0;
  Bytes bytes;
  // Reading and decoding share one error path here; out is changed only if both succeed.
  if (!ReadFileWhole(path, &bytes) || !DecodeGridTemplate(bytes.data(), bytes.size(), out)) {
    if (!GetLastErrorCode()) PostError(4, kMsgNotRead, name, nullptr);
    return 0;
  }
  return 1;
}

}  // namespace cv
