// Text output: the logical font selected into a surface becomes a Pango font description;
// texts are measured and drawn with one unhinted Pango context so that the extent a text
// reports is the extent it draws. Effects (box, shadow, halo) are drawn from the text's
// outline path on antialiased surfaces.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <unordered_map>

#include "platform/graphics/text_internal.h"
#include "platform/graphics/text_widths.h"

namespace cv {

namespace {

FwTextBoxFiller g_filler = nullptr;

int Length(const char *utf8, int length) {
  if (!utf8) return 0;
  return length < 0 ? static_cast<int>(std::strlen(utf8)) : length;
}

void UpdateMetrics(TextState *t) {
  PangoFontMetrics *m = Pango().pango_context_get_metrics(TextContext(), t->desc, nullptr);
  double a = Pango().pango_font_metrics_get_ascent(m) / double(PANGO_SCALE);
  double d = Pango().pango_font_metrics_get_descent(m) / double(PANGO_SCALE);
  double h = Pango().pango_font_metrics_get_height(m) / double(PANGO_SCALE);
  Pango().pango_font_metrics_unref(m);
  t->ascent = static_cast<int>(std::ceil(a - 0.01));
  t->descent = static_cast<int>(std::ceil(d - 0.01));
  int gap = static_cast<int>(std::lround(h - a - d));
  t->leading = gap > 0 ? gap : 0;
}

// The size and metrics a font description came to, by what it is made of: asking Pango
// for a font's metrics loads the font, and fitting a label's font to its box tries a
// dozen sizes for every label drawn. Bounded as the kept widths are; forgotten with them.
struct KeptFontMetrics {
  double size;  // the absolute size set, in Pango units
  int ascent, descent, leading;
};

struct KeptMetricsTable {
  std::mutex lock;
  std::unordered_map<std::string, KeptFontMetrics> fonts;
};

KeptMetricsTable &KeptMetrics() {
  static KeptMetricsTable *m = new KeptMetricsTable;   // kept to the end of the process
  return *m;
}

std::string MetricsKey(const FwLogFont &f) {
  std::string key(reinterpret_cast<const char *>(&f.height), sizeof f.height);
  key += f.weight >= 600 ? 'B' : 'N';
  key += f.italic ? 'I' : 'R';
  key.append(f.faceName, strnlen(f.faceName, sizeof f.faceName));
  return key;
}

void SetDescription(TextState *t) {
  if (t->desc) Pango().pango_font_description_free(t->desc);
  t->desc = Pango().pango_font_description_new();
  Pango().pango_font_description_set_family(t->desc, t->font.faceName[0] ? t->font.faceName : "Sans");
  Pango().pango_font_description_set_weight(t->desc, t->font.weight >= 600 ? PANGO_WEIGHT_BOLD
                                                                   : PANGO_WEIGHT_NORMAL);
  Pango().pango_font_description_set_style(t->desc, t->font.italic ? PANGO_STYLE_ITALIC
                                                           : PANGO_STYLE_NORMAL);
  const std::string key = MetricsKey(t->font);
  KeptMetricsTable &kept = KeptMetrics();
  {
    std::lock_guard<std::mutex> hold(kept.lock);
    auto it = kept.fonts.find(key);
    if (it != kept.fonts.end()) {
      Pango().pango_font_description_set_absolute_size(t->desc, it->second.size);
      t->ascent = it->second.ascent;
      t->descent = it->second.descent;
      t->leading = it->second.leading;
      return;
    }
  }
  double px = t->font.height < 0 ? -double(t->font.height) : double(t->font.height);
  if (px < 1) px = 1;
  double size = px * PANGO_SCALE;
  Pango().pango_font_description_set_absolute_size(t->desc, size);
  UpdateMetrics(t);
  if (t->font.height > 0 && t->ascent + t->descent > 0) {
    // A positive height is the cell's height: scale the character height to fit it.
    px = px * px / (t->ascent + t->descent);
    size = (px < 1 ? 1 : px) * PANGO_SCALE;
    Pango().pango_font_description_set_absolute_size(t->desc, size);
    UpdateMetrics(t);
  }
  std::lock_guard<std::mutex> hold(kept.lock);
  if (kept.fonts.size() >= 4096) kept.fonts.clear();
  kept.fonts.emplace(key, KeptFontMetrics{size, t->ascent, t->descent, t->leading});
}

void ForgetKeptFontMetrics() {
  KeptMetricsTable &kept = KeptMetrics();
  std::lock_guard<std::mutex> hold(kept.lock);
  kept.fonts.clear();
}

TextState *SelectedState(FwObject target, DrawSurface **surface) {
  DrawSurface *s = FindDrawSurface(target);
  if (surface) *surface = s;
  if (!s) return nullptr;
  TextState *t = GetTextState(s);
  if (!t->selected) {
    // The framework's default font: 16-pixel sans serif.
    FwLogFont f{};
    f.height = -16;
    f.weight = 400;
    std::strcpy(f.faceName, "Arial");
    t->font = f;
    t->selected = true;
    SetDescription(t);
  }
  return t;
}

double Radians(int tenths) { return tenths * M_PI / 1800.0; }

// Builds the path of the text's glyphs with the cell's corner at (x, y).
void TextPath(cairo_t *cr, TextState *t, PangoLayout *layout, double x, double y) {
  Cairo().cairo_save(cr);
  Cairo().cairo_translate(cr, x, y);
  Cairo().cairo_rotate(cr, -Radians(t->font.escapement));
  Cairo().cairo_move_to(cr, 0, t->ascent);
  PangoCairo().pango_cairo_layout_line_path(cr, Pango().pango_layout_get_line_readonly(layout, 0));
  Cairo().cairo_restore(cr);
}

void BoxPath(cairo_t *cr, TextState *t, double x, double y, double w, double h, double margin) {
  Cairo().cairo_save(cr);
  Cairo().cairo_translate(cr, x, y);
  Cairo().cairo_rotate(cr, -Radians(t->font.escapement));
  Cairo().cairo_rectangle(cr, -margin, -margin, w + 2 * margin, h + 2 * margin);
  Cairo().cairo_restore(cr);
}

int LayoutWidth(PangoLayout *layout) {
  PangoRectangle logical;
  Pango().pango_layout_line_get_extents(Pango().pango_layout_get_line_readonly(layout, 0), nullptr, &logical);
  return static_cast<int>(std::ceil((logical.x + logical.width) / double(PANGO_SCALE) - 0.01));
}

}  // namespace

TextState::~TextState() {
  if (desc) Pango().pango_font_description_free(desc);
}

namespace {
PangoContext *g_textContext = nullptr;

// At exit the Pango context goes first, with the fonts it holds. Pango reads fontconfig's
// set-up on a thread of its own: asking the font map for its configuration waits for that
// thread, so nothing is loading fonts while the process ends. fontconfig's own data stays
// to the end of the process: its tear-down asserts when a font map of another library
// still references a cache (the leak checker is told to pass over it instead).
// A process that laid out no text has no font map to wait for: none is made at exit.
void ShutdownTextServices() {
  if (!g_textContext) return;
  PangoFontMap *map = Pango().pango_context_get_font_map(g_textContext);
  // The map is fontconfig's (pango_cairo_font_map_new makes one on Linux), checked as the
  // type macros would check it but through the tables.
  if (map && (GObject().g_type_is_a)(G_TYPE_FROM_INSTANCE(map), PangoFt2().pango_fc_font_map_get_type()))
    (void)PangoFt2().pango_fc_font_map_get_config(reinterpret_cast<PangoFcFontMap *>(map));
  GObject().g_object_unref(g_textContext);
  g_textContext = nullptr;
  PangoCairo().pango_cairo_font_map_set_default(nullptr);
}
}  // namespace

void RegisterTextShutdown() {
  static bool registered = [] {
    std::atexit(ShutdownTextServices);
    return true;
  }();
  (void)registered;
}

PangoContext *TextContext() {
  static PangoContext *ctx = [] {
    PangoFontMap *map = PangoCairo().pango_cairo_font_map_new();
    PangoContext *c = Pango().pango_font_map_create_context(map);
    GObject().g_object_unref(map);   // the context keeps it
    cairo_font_options_t *opts = Cairo().cairo_font_options_create();
    Cairo().cairo_font_options_set_hint_metrics(opts, CAIRO_HINT_METRICS_OFF);
    Cairo().cairo_font_options_set_hint_style(opts, CAIRO_HINT_STYLE_NONE);
    Cairo().cairo_font_options_set_antialias(opts, CAIRO_ANTIALIAS_GRAY);
    PangoCairo().pango_cairo_context_set_font_options(c, opts);
    Cairo().cairo_font_options_destroy(opts);
    PangoCairo().pango_cairo_context_set_resolution(c, 72.0);
    Pango().pango_context_set_round_glyph_positions(c, FALSE);
    g_textContext = c;
    RegisterTextShutdown();
    return c;
  }();
  return ctx;
}

// Text is antialiased unless the target's text smoothing is none. The font options are
// the shared context's: they are changed only when the wanted setting differs, since a
// change makes Pango set up its fonts again.
static void UseTextAntialias(const DrawSurface *s) {
  static int current = 1;
  const int wanted = s && s->textSmoothing == 0 ? 0 : 1;
  if (wanted == current) return;
  current = wanted;
  cairo_font_options_t *opts = Cairo().cairo_font_options_create();
  Cairo().cairo_font_options_set_hint_metrics(opts, CAIRO_HINT_METRICS_OFF);
  Cairo().cairo_font_options_set_hint_style(opts, CAIRO_HINT_STYLE_NONE);
  Cairo().cairo_font_options_set_antialias(opts, wanted ? CAIRO_ANTIALIAS_GRAY : CAIRO_ANTIALIAS_NONE);
  PangoCairo().pango_cairo_context_set_font_options(TextContext(), opts);
  Cairo().cairo_font_options_destroy(opts);
}

TextState *GetTextState(DrawSurface *s) {
  if (!s->text) s->text = std::shared_ptr<void>(new TextState, [](void *p) {
    delete static_cast<TextState *>(p);
  });
  return static_cast<TextState *>(s->text.get());
}

PangoLayout *MakeTextLayout(TextState *t, const char *utf8, int length) {
  PangoLayout *layout = Pango().pango_layout_new(TextContext());
  Pango().pango_layout_set_font_description(layout, t->desc);
  Pango().pango_layout_set_single_paragraph_mode(layout, TRUE);
  Pango().pango_layout_set_text(layout, utf8 ? utf8 : "", Length(utf8, length));
  if (t->font.underline || t->font.strikeOut) {
    PangoAttrList *attrs = Pango().pango_attr_list_new();
    if (t->font.underline) Pango().pango_attr_list_insert(attrs, Pango().pango_attr_underline_new(PANGO_UNDERLINE_SINGLE));
    if (t->font.strikeOut) Pango().pango_attr_list_insert(attrs, Pango().pango_attr_strikethrough_new(TRUE));
    Pango().pango_layout_set_attributes(layout, attrs);
    Pango().pango_attr_list_unref(attrs);
  }
  return layout;
}

void SetTextSource(DrawSurface *s, std::uint32_t color) { SetSourceColor(s, color & 0xFFFFFF); }

void SelectWinFont(FwObject target, const FwLogFont *font, std::uint32_t textColor,
                   std::uint32_t backColor, int opaque) {
  DrawSurface *s = FindDrawSurface(target);
  if (!s || !font) return;
  TextState *t = GetTextState(s);
  bool sameFont = t->selected && std::memcmp(&t->font, font, sizeof *font) == 0;
  t->font = *font;
  t->font.faceName[31] = 0;
  t->textColor = textColor;
  t->backColor = backColor;
  t->opaque = opaque;
  t->selected = true;
  if (!sameFont || !t->desc) SetDescription(t);
  RecordCall(s, "SelectFont", {font->height, font->escapement, font->weight,
                               static_cast<std::int32_t>(textColor), opaque});
}

bool GetWinFont(FwObject target, FwLogFont *font, std::uint32_t *textColor,
                std::uint32_t *backColor, int *opaque) {
  DrawSurface *s = FindDrawSurface(target);
  if (!s || !s->text) return false;
  TextState *t = GetTextState(s);
  if (!t->selected) return false;
  if (font) *font = t->font;
  if (textColor) *textColor = t->textColor;
  if (backColor) *backColor = t->backColor;
  if (opaque) *opaque = t->opaque;
  return true;
}

int GetWinFontMetrics(FwObject target, int *leading, int *ascent, int *descent) {
  TextState *t = SelectedState(target, nullptr);
  if (!t) return 0;
  if (leading) *leading = t->leading;
  if (ascent) *ascent = t->ascent;
  if (descent) *descent = t->descent;
  return 1;
}

namespace {

// The widths of texts measured before, by what the Pango description is made of and the
// text. Every surface measures through the one unhinted context, so a width holds for any
// target: a map redraw measures the same labels again, and a layout per text is most of
// what measuring costs. Bounded: emptied when it grows past kMostKeptWidths texts.
constexpr std::size_t kMostKeptWidths = 65536;

struct MeasuredWidths {
  std::mutex lock;
  std::unordered_map<std::string, int> widths;
};

MeasuredWidths &Measured() {
  static MeasuredWidths *m = new MeasuredWidths;   // kept to the end of the process
  return *m;
}

struct WidthKeyFont {
  std::int32_t height, weight;
  std::uint8_t italic, underline, strikeOut, pad;
  char face[32];
};
constexpr std::size_t kWidthKeyFontBytes = sizeof(WidthKeyFont);

std::string WidthKey(const FwLogFont &f, const char *utf8, int n) {
  WidthKeyFont head{};
  head.height = f.height;
  head.weight = f.weight >= 600 ? 700 : 400;
  head.italic = f.italic ? 1 : 0;
  head.underline = f.underline ? 1 : 0;
  head.strikeOut = f.strikeOut ? 1 : 0;
  std::memcpy(head.face, f.faceName, strnlen(f.faceName, sizeof head.face - 1));
  std::string key(reinterpret_cast<const char *>(&head), sizeof head);
  key.append(utf8, static_cast<std::size_t>(n));
  return key;
}

}  // namespace

void ForgetMeasuredTextWidths() {
  MeasuredWidths &m = Measured();
  std::lock_guard<std::mutex> hold(m.lock);
  m.widths.clear();
  ForgetAsciiTextAdvances();
  ForgetKeptFontMetrics();
}

int GetWinTextExtent(FwObject target, const char *utf8, int length, int *width, int *height) {
  TextState *t = SelectedState(target, nullptr);
  if (width) *width = 0;
  if (height) *height = 0;
  if (!t) return 0;
  int n = Length(utf8, length);
  if (height) *height = t->ascent + t->descent;
  if (n == 0 || !width) return 1;
  const std::string key = WidthKey(t->font, utf8, n);
  MeasuredWidths &m = Measured();
  {
    std::lock_guard<std::mutex> hold(m.lock);
    auto it = m.widths.find(key);
    if (it != m.widths.end()) {
      *width = it->second;
      return 1;
    }
  }
  // Plain texts are summed from their characters; others are laid out whole.
  if (!AsciiTextWidth(t, key.substr(0, kWidthKeyFontBytes), utf8, n, width)) {
    PangoLayout *layout = MakeTextLayout(t, utf8, n);
    *width = LayoutWidth(layout);
    GObject().g_object_unref(layout);
  }
  std::lock_guard<std::mutex> hold(m.lock);
  if (m.widths.size() >= kMostKeptWidths) m.widths.clear();
  m.widths.emplace(key, *width);
  return 1;
}

// A recorded text call keeps its text, font and the advance of each character, so that a
// metafile can place the characters where this layer draws them.
static void RecordTextOfCall(DrawSurface *s, TextState *t, const char *utf8, int n) {
  if (!s->recording || s->record.empty()) return;
  FwDrawCall &call = s->record.back();
  call.text.assign(utf8, static_cast<std::size_t>(n));
  FwCallFont &f = call.font;
  f.height = t->font.height;
  f.width = t->font.width;
  f.escapement = t->font.escapement;
  f.weight = t->font.weight;
  f.italic = t->font.italic;
  f.underline = t->font.underline;
  f.strikeOut = t->font.strikeOut;
  f.charSet = t->font.charSet;
  f.textColor = t->textColor;
  f.backColor = t->backColor;
  f.opaque = t->opaque;
  f.ascent = t->ascent;
  f.descent = t->descent;
  f.face = t->font.faceName;
  int previous = 0;
  for (int i = 0; i < n;) {
    int step = 1;
    const unsigned char c = static_cast<unsigned char>(utf8[i]);
    if (c >= 0xF0) step = 4;
    else if (c >= 0xE0) step = 3;
    else if (c >= 0xC0) step = 2;
    i = std::min(n, i + step);
    PangoLayout *prefix = MakeTextLayout(t, utf8, i);
    const int width = LayoutWidth(prefix);
    GObject().g_object_unref(prefix);
    call.advances.push_back(width - previous);
    previous = width;
  }
}

void DrawWinText(FwObject target, std::int32_t x, std::int32_t y, const char *utf8, int length) {
  DrawSurface *s = nullptr;
  TextState *t = SelectedState(target, &s);
  if (!t) return;
  int n = Length(utf8, length);
  if (n == 0) {
    RecordCall(s, "DrawText", {x, y, n});
    return;
  }
  UseTextAntialias(s);
  PangoLayout *layout = MakeTextLayout(t, utf8, n);
  // The text is recorded after its box: a filler's drawing comes first in the record too.
  bool filled = false;
  if (t->opaque) {
    IntRect box{x, y, x + LayoutWidth(layout), y + t->ascent + t->descent};
    if (g_filler) {
      g_filler(target, &box, t->font.escapement, t->backColor);
      filled = true;
    } else {
      BoxPath(s->cr, t, x, y, box.x2 - box.x1, box.y2 - box.y1, 0);
      SetTextSource(s, t->backColor);
      Cairo().cairo_fill(s->cr);
    }
  }
  RecordCall(s, "DrawText", {x, y, n});
  RecordTextOfCall(s, t, utf8, n);
  // A box the filler drew is in the record already.
  if (filled && s->recording && !s->record.empty()) s->record.back().font.opaque = 0;
  Cairo().cairo_save(s->cr);
  Cairo().cairo_translate(s->cr, x, y);
  Cairo().cairo_rotate(s->cr, -Radians(t->font.escapement));
  Cairo().cairo_move_to(s->cr, 0, t->ascent);
  SetTextSource(s, t->textColor);
  PangoCairo().pango_cairo_show_layout_line(s->cr, Pango().pango_layout_get_line_readonly(layout, 0));
  Cairo().cairo_restore(s->cr);
  GObject().g_object_unref(layout);
}

void DrawWinTextOpts(FwObject target, std::int32_t x, std::int32_t y, const char *utf8,
                     int length, int, int, int) {
  DrawWinText(target, x, y, utf8, length);
}

std::uint32_t GetDrawableColour(FwObject, std::uint32_t color) { return color & 0xFFFFFF; }

void DrawWinTextEffects(FwObject target, std::int32_t x, std::int32_t y, const char *utf8,
                        int length, int, const FwTextEffects *e) {
  DrawSurface *s = nullptr;
  TextState *t = SelectedState(target, &s);
  if (!t) return;
  int n = Length(utf8, length);
  RecordCall(s, "DrawTextEffects", {x, y, n, e ? e->haloOn : 0, e ? e->shadowOn : 0,
                                    e ? e->boxOn : 0});
  RecordTextOfCall(s, t, utf8, n);
  if (n == 0) return;
  PangoLayout *layout = MakeTextLayout(t, utf8, n);
  cairo_t *cr = s->cr;
  Cairo().cairo_save(cr);
  if (e && e->boxOn) {
    BoxPath(cr, t, x, y, LayoutWidth(layout), t->ascent + t->descent, e->boxMargin);
    SetTextSource(s, e->boxColor);
    Cairo().cairo_fill(cr);
  }
  if (e && e->shadowOn) {
    TextPath(cr, t, layout, x + e->shadowDx, y + e->shadowDy);
    SetTextSource(s, e->shadowColor);
    Cairo().cairo_fill(cr);
  }
  if (e && e->haloOn && e->haloWidth > 0) {
    TextPath(cr, t, layout, x, y);
    SetTextSource(s, e->haloColor);
    Cairo().cairo_set_line_width(cr, 2.0 * e->haloWidth);
    Cairo().cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    Cairo().cairo_stroke(cr);
  }
  TextPath(cr, t, layout, x, y);
  SetTextSource(s, t->textColor);
  Cairo().cairo_fill(cr);
  Cairo().cairo_restore(cr);
  GObject().g_object_unref(layout);
}

void SetTextBoxFiller(FwTextBoxFiller filler) { g_filler = filler; }

}  // namespace cv
