// Glyph runs: shaping of complex scripts (Pango itemises and orders with FriBidi and shapes
// with HarfBuzz), runs laid glyph by glyph along a path of points, and their drawing with
// the effects of text.
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/graphics/text_internal.h"

namespace cv {

// Turns UTF-8 text into blocks of placed glyph records and draws those blocks with Cairo.
// ShapeWinText shapes a whole text as one line; LayoutGlyphsAlongPath takes those records, or
// shapes character by character when the block has none, and turns each glyph onto a path;
// DrawGlyphPath then paints the result. A record names its font by an index into the block's font
// table, which holds a reference on each font, so records mean nothing without their own table.
// Record and outline arrays come from malloc and the table from new, and ReleaseGlyphBlock frees
// all three.
struct FwGlyphFonts {
  std::vector<PangoFont *> fonts;
  ~FwGlyphFonts() {
    for (PangoFont *f : fonts) GObject().g_object_unref(f);
  }
  // A font already in the table gets its old index back, so the table holds one reference per
  // distinct font and the destructor drops exactly one for each.
  std::uint16_t Index(PangoFont *f) {
    for (std::size_t i = 0; i < fonts.size(); ++i)
      if (fonts[i] == f) return static_cast<std::uint16_t>(i);
    // The parentheses stop GLib's function-like macro g_object_ref from expanding, so the table's
    // member is called.
    fonts.push_back(static_cast<PangoFont *>((GObject().g_object_ref)(f)));
    return static_cast<std::uint16_t>(fonts.size() - 1);
  }
};

namespace {

// A negative length means the text ends at its NUL; a null text counts as empty whatever length is
// given.
int Length(const char *utf8, int length) {
  if (!utf8) return 0;
  return length < 0 ? static_cast<int>(std::strlen(utf8)) : length;
}

void FreeGlyphs(FwGlyphBlock *b) {
  std::free(b->glyphs);
  b->glyphs = nullptr;
  b->glyphCount = 0;
}
void FreeOutline(FwGlyphBlock *b) {
  std::free(b->outline);
  b->outline = nullptr;
  b->outlineCount = 0;
  b->bounds = IntRect{0, 0, 0, 0};
}

// The glyphs of a layout's first line in visual order (offsets kept in x, y).
void CollectGlyphs(PangoLayout *layout, std::vector<FwGlyphRecord> *out, FwGlyphFonts *fonts) {
  PangoLayoutLine *line = Pango().pango_layout_get_line_readonly(layout, 0);
  if (!line) return;
  for (GSList *r = line->runs; r; r = r->next) {
    auto *run = static_cast<PangoGlyphItem *>(r->data);
    // The font is only borrowed from the layout's item. The reference Index takes keeps it alive
    // after the caller unrefs the layout.
    PangoFont *font = run->item->analysis.font;
    for (int i = 0; i < run->glyphs->num_glyphs; ++i) {
      const PangoGlyphInfo &g = run->glyphs->glyphs[i];
      FwGlyphRecord rec{};
      rec.glyph = g.glyph;
      rec.font = fonts->Index(font);
      // Bit 0 marks a glyph without an outline to draw. GlyphsPath skips it, but its advance still
      // takes up room along the path.
      rec.flags = (g.glyph == PANGO_GLYPH_EMPTY || (g.glyph & PANGO_GLYPH_UNKNOWN_FLAG)) ? 1 : 0;
      // Pango counts 1024 units to the pixel, so a width of 8704 becomes an advance of 8.5.
      rec.advance = static_cast<float>(g.geometry.width / double(PANGO_SCALE));
      rec.x = static_cast<float>(g.geometry.x_offset / double(PANGO_SCALE));
      rec.y = static_cast<float>(g.geometry.y_offset / double(PANGO_SCALE));
      out->push_back(rec);
    }
  }
}

// An empty run succeeds and leaves a null array with count 0. The old array is freed first, so a
// failed allocation also leaves the block without glyphs.
bool StoreGlyphs(FwGlyphBlock *block, const std::vector<FwGlyphRecord> &glyphs) {
  FreeGlyphs(block);
  if (glyphs.empty()) return true;
  block->glyphs = static_cast<FwGlyphRecord *>(std::malloc(glyphs.size() * sizeof(FwGlyphRecord)));
  if (!block->glyphs) return false;
  std::memcpy(block->glyphs, glyphs.data(), glyphs.size() * sizeof(FwGlyphRecord));
  block->glyphCount = static_cast<std::int32_t>(glyphs.size());
  return true;
}

// The point and direction at a distance along the points (extended past both ends).
void PointAt(const FwPathPoint *p, int n, double d, double *x, double *y, double *angle) {
  int k = 1;
  while (k < n - 1 && p[k].length < d) ++k;
  double len = p[k].length - p[k - 1].length;
  double dx = p[k].x - p[k - 1].x, dy = p[k].y - p[k - 1].y;
  double a = std::atan2(dy, dx);
  // Two coinciding points give a segment of no length; its start is used instead of dividing by
  // zero.
  double t = len > 0 ? (d - p[k - 1].length) / len : 0;
  *x = p[k - 1].x + dx * t;
  *y = p[k - 1].y + dy * t;
  *angle = a;
}

// The character after c in valid UTF-8, by the length its first byte gives (GLib's rule,
// whose table is a variable of the library rather than a function).
const char *NextUtf8Char(const char *c) {
  // Plain char may be signed, and a lead byte such as 0xD8 would then compare as negative and step
  // 1 byte instead of 2.
  const unsigned char b = static_cast<unsigned char>(*c);
  return c + (b < 0xC0 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : b < 0xF8 ? 4 : b < 0xFC ? 5 : b < 0xFE ? 6 : 1);
}

}  // namespace

// Stops at the first character that needs shaping or right-to-left ordering. Null or empty text is
// not complex, and malformed bytes end the search with false if no such character came before
// them.
bool IsComplexUtf8(const char *utf8, int length) {
  int n = Length(utf8, length);
  const char *end = utf8 + n;
  for (const char *c = utf8; c && c < end;) {
    gunichar u = GLib().g_utf8_get_char_validated(c, end - c);
    // GLib returns -1 for an invalid sequence and -2 for one cut off by the end of the text.
    if (u == static_cast<gunichar>(-1) || u == static_cast<gunichar>(-2)) return false;
    // In order: Hebrew, Arabic and their neighbours; the Indic scripts; Thai, Lao and Tibetan;
    // Myanmar; Khmer; joiners and direction marks; direction embeddings and overrides; then the
    // Hebrew and Arabic presentation forms.
    if ((u >= 0x0590 && u <= 0x08FF) || (u >= 0x0900 && u <= 0x0DFF) ||
        (u >= 0x0E00 && u <= 0x0FFF) || (u >= 0x1000 && u <= 0x109F) ||
        (u >= 0x1780 && u <= 0x17FF) || (u >= 0x200C && u <= 0x200F) ||
        (u >= 0x202A && u <= 0x202E) || (u >= 0xFB1D && u <= 0xFDFF) ||
        (u >= 0xFE70 && u <= 0xFEFF))
      return true;
    c = NextUtf8Char(c);
  }
  return false;
}

// Returns 1 when the items are filled in, 0 for null or invalid text, and -1 when they do not fit.
// Items come in logical order, with offsets and lengths in bytes.
int ItemizeWinText(const char *utf8, int length, int baseLevel, FwTextItem *items, int capacity,
                   int *count) {
  int n = Length(utf8, length);
  if (count) *count = 0;
  if (!utf8 || !GLib().g_utf8_validate(utf8, n, nullptr)) return 0;
  PangoAttrList *attrs = Pango().pango_attr_list_new();
  // Odd embedding levels run right to left, so only the lowest bit counts: level 1 is right to
  // left, level 2 left to right.
  GList *list = Pango().pango_itemize_with_base_dir(TextContext(),
                                            baseLevel & 1 ? PANGO_DIRECTION_RTL : PANGO_DIRECTION_LTR,
                                            utf8, 0, n, attrs, nullptr);
  Pango().pango_attr_list_unref(attrs);
  int total = static_cast<int>(GLib().g_list_length(list));
  int result = 1;
  if (count) *count = total;
  // Nothing is written to items here, but count already holds the number needed, so the caller can
  // call again with enough room.
  if (total > capacity) {
    result = -1;
  } else {
    int i = 0;
    for (GList *l = list; l; l = l->next, ++i) {
      auto *item = static_cast<PangoItem *>(l->data);
      items[i] = FwTextItem{item->offset, item->length, item->analysis.level};
    }
  }
  // Both outcomes come through here, which frees the list and its items; the caller's array holds
  // plain values only.
  GLib().g_list_free_full(list, reinterpret_cast<GDestroyNotify>(Pango().pango_item_free));
  return result;
}

int ShapeWinText(FwObject target, const char *utf8, int length, int baseLevel,
                 FwGlyphBlock *block) {
  DrawSurface *s = FindDrawSurface(target);
  if (!s || !block) return 0;
  int n = Length(utf8, length);
  if (!GLib().g_utf8_validate(utf8, n, nullptr)) return 0;
  TextState *t = GetTextState(s);
  // MakeTextLayout needs the state's font description, which SelectWinFont sets up. The negative
  // height asks for 16-pixel characters rather than a 16-pixel cell, and the empty face name falls
  // back to Sans.
  if (!t->selected) {
    FwLogFont f{};
    f.height = -16;
    f.weight = 400;
    SelectWinFont(target, &f, 0, 0xFFFFFF, 0);
  }
  PangoLayout *layout = MakeTextLayout(t, utf8, n);
  // With automatic direction on, Pango would take the direction from the text itself and baseLevel
  // could be overruled.
  Pango().pango_layout_set_auto_dir(layout, FALSE);
  PangoContext *ctx = Pango().pango_layout_get_context(layout);
  // This is the one context that all layouts share, so its direction is put back below; otherwise
  // later texts would inherit it.
  PangoDirection before = Pango().pango_context_get_base_dir(ctx);
  Pango().pango_context_set_base_dir(ctx, baseLevel & 1 ? PANGO_DIRECTION_RTL : PANGO_DIRECTION_LTR);
  Pango().pango_layout_context_changed(layout);
  if (!block->fonts) block->fonts = new FwGlyphFonts;
  std::vector<FwGlyphRecord> glyphs;
  // The layout is computed when its line is asked for, so the glyphs must be collected before the
  // old direction returns.
  CollectGlyphs(layout, &glyphs, block->fonts);
  Pango().pango_context_set_base_dir(ctx, before);
  GObject().g_object_unref(layout);
  if (!StoreGlyphs(block, glyphs)) return 0;
  block->shaped = 1;
  return 1;
}

// Fails without a selected font, since no default is chosen here, and with fewer than two points,
// since a direction needs a segment.
int LayoutGlyphsAlongPath(FwObject target, const char *utf8, int length, const FwPathPoint *points,
                          int count, int reversed, FwGlyphBlock *block) {
  DrawSurface *s = FindDrawSurface(target);
  if (!s || !block || !points || count < 2) return 0;
  TextState *t = GetTextState(s);
  if (!t->selected) return 0;
  if (!block->fonts) block->fonts = new FwGlyphFonts;
  std::vector<FwGlyphRecord> glyphs;
  if (block->shaped && block->glyphs) {
    // Works on a copy, because StoreGlyphs frees the block's array before storing the new one.
    glyphs.assign(block->glyphs, block->glyphs + block->glyphCount);
  } else {
    // Character by character, each shaped on its own.
    int n = Length(utf8, length);
    if (!GLib().g_utf8_validate(utf8, n, nullptr)) return 0;
    for (const char *c = utf8; c < utf8 + n; c = NextUtf8Char(c)) {
      int len = static_cast<int>(NextUtf8Char(c) - c);
      PangoLayout *layout = MakeTextLayout(t, c, len);
      CollectGlyphs(layout, &glyphs, block->fonts);
      GObject().g_object_unref(layout);
    }
  }
  // A reversed point list walks the path backwards: lay the run in the path's own
  // direction instead, so that it never reads upside down.
  std::vector<FwPathPoint> path(points, points + count);
  if (reversed) {
    std::vector<FwPathPoint> back;
    double run = 0;
    // Lengths are measured again from the new start, as PointAt needs them rising: (10,0), (4,0),
    // (0,0) becomes (0,0), (4,0), (10,0) at 0, 4, 10.
    for (int i = count - 1; i >= 0; --i) {
      FwPathPoint p = points[i];
      if (!back.empty()) run += std::hypot(p.x - back.back().x, p.y - back.back().y);
      p.length = run;
      back.push_back(p);
    }
    path = back;
    std::vector<FwGlyphRecord> rev(glyphs.rbegin(), glyphs.rend());
    glyphs = rev;
  }
  double d = 0;
  std::vector<IntPoint> upper, lower;
  double A = t->ascent, D = t->descent;
  for (FwGlyphRecord &g : glyphs) {
    double mx, my, a;
    // The path is sampled under the middle of the glyph, so that the glyph sits evenly across a
    // bend. The origin is then half an advance back: a middle of (50,20), advance 10 and angle 0
    // give (45,20).
    PointAt(path.data(), count, d + g.advance / 2.0, &mx, &my, &a);
    double c = std::cos(a), sn = std::sin(a);
    double ox = mx - c * g.advance / 2.0, oy = my - sn * g.advance / 2.0;
    double offx = g.x, offy = g.y;
    // From here x and y hold the glyph's origin on the path, no longer its offset from the pen.
    g.x = static_cast<float>(ox + c * offx - sn * offy);
    g.y = static_cast<float>(oy + sn * offx + c * offy);
    g.angle = static_cast<float>(a);
    g.size = static_cast<float>(A + D);
    // Maps a point of the glyph's own frame, u along the baseline and v downwards, to whole pixels
    // on the surface.
    auto at = [&](double u, double v) {
      return IntPoint{static_cast<std::int32_t>(std::lround(ox + c * u - sn * v)),
                      static_cast<std::int32_t>(std::lround(oy + sn * u + c * v))};
    };
    upper.push_back(at(0, -A));
    upper.push_back(at(g.advance, -A));
    lower.push_back(at(0, D));
    lower.push_back(at(g.advance, D));
    d += g.advance;
  }
  if (!StoreGlyphs(block, glyphs)) return 0;
  // The earlier outline goes before anything below can fail, so it never stays beside the new
  // glyphs.
  FreeOutline(block);
  if (upper.empty()) return 0;
  std::vector<IntPoint> outline(upper);
  // The upper edge runs forwards and the lower one back, which makes a single ring of four points
  // per glyph.
  outline.insert(outline.end(), lower.rbegin(), lower.rend());
  block->outline = static_cast<IntPoint *>(std::malloc(outline.size() * sizeof(IntPoint)));
  if (!block->outline) return 0;
  std::memcpy(block->outline, outline.data(), outline.size() * sizeof(IntPoint));
  block->outlineCount = static_cast<std::int32_t>(outline.size());
  IntRect b{outline[0].x, outline[0].y, outline[0].x, outline[0].y};
  for (const IntPoint &p : outline) {
    if (p.x < b.x1) b.x1 = p.x;
    if (p.y < b.y1) b.y1 = p.y;
    if (p.x > b.x2) b.x2 = p.x;
    if (p.y > b.y2) b.y2 = p.y;
  }
  block->bounds = b;
  return 1;
}

namespace {
// Only adds to the current path; the caller clears it beforehand and fills or strokes it
// afterwards.
void GlyphsPath(cairo_t *cr, const FwGlyphBlock *b, double dx, double dy) {
  for (int i = 0; i < b->glyphCount; ++i) {
    const FwGlyphRecord &g = b->glyphs[i];
    if (g.flags & 1) continue;
    if (!b->fonts || g.font >= b->fonts->fonts.size()) continue;
    cairo_scaled_font_t *sf = PangoCairo().pango_cairo_font_get_scaled_font(
        reinterpret_cast<PangoCairoFont *>(b->fonts->fonts[g.font]));
    if (!sf) continue;
    // Cairo's save and restore cover the matrix and font but not the path, so the outlines add up
    // from glyph to glyph.
    Cairo().cairo_save(cr);
    Cairo().cairo_translate(cr, g.x + dx, g.y + dy);
    Cairo().cairo_rotate(cr, g.angle);
    Cairo().cairo_set_scaled_font(cr, sf);
    cairo_glyph_t glyph{g.glyph, 0, 0};
    Cairo().cairo_glyph_path(cr, &glyph, 1);
    Cairo().cairo_restore(cr);
  }
}
}  // namespace

// Paints from back to front: box, shadow, halo, then the text itself, each covering what lies
// below.
void DrawGlyphPath(FwObject target, const FwGlyphBlock *b, const FwTextEffects *e, int opacity) {
  DrawSurface *s = FindDrawSurface(target);
  if (!s || !b || !b->glyphs) return;
  TextState *t = GetTextState(s);
  RecordCall(s, "DrawGlyphPath", {b->glyphCount, e ? e->haloOn : 0, e ? e->shadowOn : 0});
  cairo_t *cr = s->cr;
  int alpha = s->alpha;
  // Opacity from 0 to 254 replaces the surface's alpha for this call; other values keep it.
  // SetTextSource reads it, so it is set before any colour and put back at the end.
  if (opacity >= 0 && opacity < 255) s->alpha = opacity;
  Cairo().cairo_save(cr);
  Cairo().cairo_new_path(cr);
  if (e && e->boxOn && b->outline && b->outlineCount > 2) {
    Cairo().cairo_move_to(cr, b->outline[0].x, b->outline[0].y);
    for (int i = 1; i < b->outlineCount; ++i) Cairo().cairo_line_to(cr, b->outline[i].x, b->outline[i].y);
    Cairo().cairo_close_path(cr);
    SetTextSource(s, e->boxColor);
    // A stroke is centred on its line, so a margin of 3 needs a width of 6 to reach 3 pixels
    // outwards.
    Cairo().cairo_set_line_width(cr, 2.0 * e->boxMargin);
    Cairo().cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    Cairo().cairo_fill_preserve(cr);
    if (e->boxMargin > 0) Cairo().cairo_stroke(cr);
    // Without a margin no stroke consumes the preserved path, and the box would be painted again
    // with the next fill.
    Cairo().cairo_new_path(cr);
  }
  if (e && e->shadowOn) {
    GlyphsPath(cr, b, e->shadowDx, e->shadowDy);
    SetTextSource(s, e->shadowColor);
    Cairo().cairo_fill(cr);
  }
  if (e && e->haloOn && e->haloWidth > 0) {
    GlyphsPath(cr, b, 0, 0);
    SetTextSource(s, e->haloColor);
    Cairo().cairo_set_line_width(cr, 2.0 * e->haloWidth);
    Cairo().cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    // Half of this stroke falls inside the letters, where the text fill below covers it.
    Cairo().cairo_stroke(cr);
  }
  GlyphsPath(cr, b, 0, 0);
  SetTextSource(s, t->textColor);
  Cairo().cairo_fill(cr);
  Cairo().cairo_restore(cr);
  s->alpha = alpha;
}

// Makes a deep copy with its own arrays and font references. On failure the target is left
// untouched; on success it is overwritten without being released, so it must not own anything
// beforehand.
int CopyGlyphBlock(const FwGlyphBlock *from, FwGlyphBlock *to) {
  if (!from || !to) return 0;
  FwGlyphBlock out = *from;
  // The plain copy shares the source's pointers. They are cleared before anything can fail, so
  // that releasing the partial copy cannot free the source's data.
  out.glyphs = nullptr;
  out.outline = nullptr;
  out.fonts = nullptr;
  bool ok = true;
  if (from->glyphs && from->glyphCount > 0) {
    std::size_t bytes = static_cast<std::size_t>(from->glyphCount) * sizeof(FwGlyphRecord);
    out.glyphs = static_cast<FwGlyphRecord *>(std::malloc(bytes));
    if (out.glyphs) std::memcpy(out.glyphs, from->glyphs, bytes); else ok = false;
  } else {
    out.glyphCount = 0;
  }
  if (ok && from->outline && from->outlineCount > 0) {
    std::size_t bytes = static_cast<std::size_t>(from->outlineCount) * sizeof(IntPoint);
    out.outline = static_cast<IntPoint *>(std::malloc(bytes));
    if (out.outline) std::memcpy(out.outline, from->outline, bytes); else ok = false;
  } else {
    out.outlineCount = 0;
  }
  if (ok && from->fonts) {
    out.fonts = new FwGlyphFonts;
    // The source table has no duplicates, so adding its fonts in order gives each the same index
    // and the copied records stay valid.
    for (PangoFont *f : from->fonts->fonts) out.fonts->Index(f);
  }
  if (!ok) {
    ReleaseGlyphBlock(&out);
    return 0;
  }
  *to = out;
  return 1;
}

// Leaves the block empty with null pointers, so releasing it again does nothing and it can be
// filled anew.
void ReleaseGlyphBlock(FwGlyphBlock *block) {
  if (!block) return;
  FreeGlyphs(block);
  FreeOutline(block);
  delete block->fonts;
  block->fonts = nullptr;
  block->shaped = 0;
  block->objectCoords = 0;
}

void ReverseGlyphRecords(FwGlyphBlock *block) {
  if (!block || !block->glyphs) return;
  for (int i = 0, j = block->glyphCount - 1; i < j; ++i, --j)
    std::swap(block->glyphs[i], block->glyphs[j]);
}

}  // namespace cv
