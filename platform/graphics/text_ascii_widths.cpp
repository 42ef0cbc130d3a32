// Widths of plain ASCII texts from what their characters measure: a text's width is the sum
// of its characters' advances plus, for each neighbouring pair, what the pair adds or takes
// away (kerning), each measured once per font through the one Pango context and kept in
// Pango units, rounded once at the end as a whole layout's width is. Shaping of plain Latin
// text is that sum, so the width is the one a layout of the whole text gives, at the price
// of a lookup per character instead of a layout per text. Texts whose shaping may reach
// beyond a pair (ligatures of f, anything not printable ASCII) are left to a layout.
#include <climits>
#include <cmath>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/graphics/text_internal.h"

namespace cv {

namespace {

constexpr int kFirst = 0x20, kLast = 0x7E, kCount = kLast - kFirst + 1;
constexpr std::int32_t kUnknown = INT32_MIN;

// A layout of the font's printable characters, kept for the analysis (font, script,
// language) of its one run: a text of some of those characters, of the same script, is laid
// out by Pango as one run of that analysis, so shaping the text with it gives the width its
// own layout would, without itemizing, breaking and laying out a line for each character
// and pair. Two classes: texts with a letter (Latin) and texts without (digits, blanks and
// punctuation are of no script of their own). A font whose characters take more than one
// run (some of them from another font) keeps laying out each text.
struct AsciiRun {
  PangoLayout *layout = nullptr;
  const PangoAnalysis *analysis = nullptr;   // of the layout's one run; null when none
  bool tried = false;
};

struct AsciiAdvances {
  std::vector<std::int32_t> single = std::vector<std::int32_t>(kCount, kUnknown);
  std::vector<std::int32_t> pairs = std::vector<std::int32_t>(kCount * kCount, kUnknown);
  AsciiRun runs[2];   // without a letter, with one
  AsciiAdvances() = default;
  AsciiAdvances(const AsciiAdvances &) = delete;
  AsciiAdvances &operator=(const AsciiAdvances &) = delete;
  ~AsciiAdvances() {
    for (AsciiRun &r : runs)
      if (r.layout) GObject().g_object_unref(r.layout);
  }
};

struct AsciiTables {
  std::mutex lock;
  std::unordered_map<std::string, std::unique_ptr<AsciiAdvances>> fonts;
};

AsciiTables &Tables() {
  static AsciiTables *t = new AsciiTables;   // kept to the end of the process
  return *t;
}

// The logical width of a short layout in Pango units.
std::int32_t LayoutUnits(TextState *t, const char *text, int n) {
  PangoLayout *layout = MakeTextLayout(t, text, n);
  PangoRectangle logical;
  Pango().pango_layout_line_get_extents(Pango().pango_layout_get_line_readonly(layout, 0), nullptr, &logical);
  GObject().g_object_unref(layout);
  return logical.x + logical.width;
}

bool IsLetter(int c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

const PangoAnalysis *RunAnalysis(TextState *t, AsciiRun *run, bool letters) {
  if (run->tried) return run->analysis;
  run->tried = true;
  std::string sample;
  for (int c = kFirst; c <= kLast; ++c)
    if (letters || !IsLetter(c)) sample += static_cast<char>(c);
  run->layout = MakeTextLayout(t, sample.data(), static_cast<int>(sample.size()));
  PangoLayoutLine *line = Pango().pango_layout_get_line_readonly(run->layout, 0);
  if (line && line->runs && !line->runs->next) {
    const auto *glyphs = static_cast<const PangoGlyphItem *>(line->runs->data);
    if (glyphs && glyphs->item && glyphs->item->length == static_cast<int>(sample.size()))
      run->analysis = &glyphs->item->analysis;
  }
  return run->analysis;
}

// The logical width in Pango units of a text of one or two printable characters: shaped
// with the analysis of its class's run where the font has one, else laid out.
std::int32_t TextUnits(TextState *t, AsciiAdvances *a, const char *text, int n) {
  bool letters = false;
  for (int i = 0; i < n; ++i) letters = letters || IsLetter(static_cast<unsigned char>(text[i]));
  const PangoAnalysis *analysis = RunAnalysis(t, &a->runs[letters ? 1 : 0], letters);
  if (!analysis) return LayoutUnits(t, text, n);
  PangoGlyphString *glyphs = Pango().pango_glyph_string_new();
  Pango().pango_shape_with_flags(text, n, text, n, analysis, glyphs, PANGO_SHAPE_NONE);
  const std::int32_t units = Pango().pango_glyph_string_get_width(glyphs);
  Pango().pango_glyph_string_free(glyphs);
  return units;
}

bool Plain(const char *utf8, int n) {
  for (int i = 0; i < n; ++i) {
    const unsigned char c = static_cast<unsigned char>(utf8[i]);
    if (c < kFirst || c > kLast) return false;
    // Ligatures of f (ff, fi, fl, ffi ...) are shaped from more than a pair.
    if (c == 'f' && i + 1 < n && (utf8[i + 1] == 'f' || utf8[i + 1] == 'i' || utf8[i + 1] == 'l' || utf8[i + 1] == 'j' || utf8[i + 1] == 't'))
      return false;
  }
  return true;
}

}  // namespace

bool AsciiTextWidth(TextState *t, const std::string &fontKey, const char *utf8, int n, int *width) {
  if (!t || !t->desc || n <= 0 || t->font.underline || t->font.strikeOut || !Plain(utf8, n)) return false;
  AsciiTables &tables = Tables();
  std::lock_guard<std::mutex> hold(tables.lock);
  std::unique_ptr<AsciiAdvances> &slot = tables.fonts[fontKey];
  if (!slot) slot = std::make_unique<AsciiAdvances>();
  AsciiAdvances &a = *slot;
  auto single = [&](int c) {
    std::int32_t &w = a.single[static_cast<std::size_t>(c - kFirst)];
    if (w == kUnknown) {
      const char text[1] = {static_cast<char>(c)};
      w = TextUnits(t, &a, text, 1);
    }
    return w;
  };
  std::int64_t units = 0;
  for (int i = 0; i < n; ++i) {
    const int c = static_cast<unsigned char>(utf8[i]);
    units += single(c);
    if (i + 1 == n) break;
    const int d = static_cast<unsigned char>(utf8[i + 1]);
    std::int32_t &k = a.pairs[static_cast<std::size_t>((c - kFirst) * kCount + (d - kFirst))];
    if (k == kUnknown) {
      const char text[2] = {static_cast<char>(c), static_cast<char>(d)};
      k = TextUnits(t, &a, text, 2) - single(c) - single(d);
    }
    units += k;
  }
  *width = static_cast<int>(std::ceil(static_cast<double>(units) / PANGO_SCALE - 0.01));
  return true;
}

void ForgetAsciiTextAdvances() {
  AsciiTables &tables = Tables();
  std::lock_guard<std::mutex> hold(tables.lock);
  tables.fonts.clear();
}

}  // namespace cv
