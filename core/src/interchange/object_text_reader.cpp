// The shape builders: objects built from their text, the object clauses of interchange
// files (the plain form of the Create statements: point, line, pline, region, arc, text,
// rect, roundrect, ellipse, multipoint, collection, with their style clauses). Numbers
// are read in the coordinate system given and put on its integer grid; a region's ring
// written closed loses its repeated node; styles not given are the current ones.
//
// The token reader keeps every read inside the text: an object clause that stops early
// or holds a count the text cannot hold is an error naming its line, never a read past
// the end.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/charset.h"
#include "foundation/error_stack.h"
#include "interchange/object_text.h"
#include "objects/text_box_rotation.h"
#include "render/style_clause.h"
#include "foundation/message_ids.h"

namespace cv {

bool SkipObjectTextBlanks(ObjectTextCursor *c) {
  while (c->pos < c->length) {
    const char ch = c->text[c->pos];
    if (ch == '\n') {
      ++c->line;
    } else if (!(ch == ' ' || ch == '\t' || ch == '\r' || ch == '\f' || ch == '\v')) {
      return true;
    }
    ++c->pos;
  }
  return false;
}

namespace {

bool IsWordChar(char ch) {
  return std::isalnum(static_cast<unsigned char>(ch)) || ch == '_' ||
         static_cast<unsigned char>(ch) >= 128;
}

}  // namespace

bool PeekObjectTextWord(ObjectTextCursor *c, std::string *word) {
  if (!SkipObjectTextBlanks(c)) return false;
  std::size_t p = c->pos;
  if (!std::isalpha(static_cast<unsigned char>(c->text[p])) && c->text[p] != '_') return false;
  std::string w;
  while (p < c->length && IsWordChar(c->text[p]))
    w += static_cast<char>(std::tolower(static_cast<unsigned char>(c->text[p++])));
  if (word) *word = w;
  return true;
}

bool ReadObjectTextWord(ObjectTextCursor *c, std::string *word) {
  std::string w;
  if (!PeekObjectTextWord(c, &w)) return false;
  c->pos += w.size();
  if (word) *word = w;
  return true;
}

bool ReadObjectTextNumber(ObjectTextCursor *c, double *value) {
  if (!SkipObjectTextBlanks(c)) return false;
  bool negative = false;
  // A sign may stand apart from its number.
  if (c->text[c->pos] == '-' || c->text[c->pos] == '+') {
    negative = c->text[c->pos] == '-';
    ++c->pos;
    if (!SkipObjectTextBlanks(c)) return false;
  }
  std::size_t p = c->pos;
  std::string digits;
  while (p < c->length && digits.size() < 64 &&
         (std::isdigit(static_cast<unsigned char>(c->text[p])) || c->text[p] == '.' ||
          ((c->text[p] == 'e' || c->text[p] == 'E') && !digits.empty()) ||
          ((c->text[p] == '-' || c->text[p] == '+') && !digits.empty() &&
           (digits.back() == 'e' || digits.back() == 'E'))))
    digits += c->text[p++];
  if (digits.empty() || !(std::isdigit(static_cast<unsigned char>(digits[0])) || digits[0] == '.'))
    return false;
  char *end = nullptr;
  const double v = std::strtod(digits.c_str(), &end);
  if (!end || end == digits.c_str()) return false;
  c->pos += static_cast<std::size_t>(end - digits.c_str());
  *value = negative ? -v : v;
  return std::isfinite(*value);
}

bool ReadObjectTextString(ObjectTextCursor *c, std::string *value) {
  if (!SkipObjectTextBlanks(c) || c->text[c->pos] != '"') return false;
  std::string out;
  std::size_t p = c->pos + 1;
  for (;;) {
    if (p >= c->length || c->text[p] == '\n') return false;
    if (c->text[p] == '"') {
      if (p + 1 < c->length && c->text[p + 1] == '"') {
        out += '"';
        p += 2;
        continue;
      }
      ++p;
      break;
    }
    out += c->text[p++];
  }
  c->pos = p;
  *value = out;
  return true;
}

bool ReadObjectTextPunct(ObjectTextCursor *c, char which) {
  if (!SkipObjectTextBlanks(c) || c->text[c->pos] != which) return false;
  ++c->pos;
  return true;
}

namespace {

struct Reader {
  ObjectTextCursor *c;
  const CoordSys *cs;
  StyleSet styles;

  // Names the line that does not read, with its number and its text. That is the line
  // of the text found where something else was expected, unless that text is a word
  // opening a line of its own that opens another clause (or the text ended there): then
  // the clause before it stopped short, and its own last line is named.
  bool Fail() {
    SkipObjectTextBlanks(c);
    std::size_t at = c->pos < c->length ? c->pos : c->length;
    int number = c->line;
    if (at >= c->length || (OpensLine(at) && OpensClause(at))) {
      std::size_t p = at;
      int n = number;
      while (p > 0 && IsBlankOrEnd(c->text[p - 1])) {
        --p;
        if (c->text[p] == '\n') --n;
      }
      if (p > 0) {
        at = p - 1;
        number = n;
      }
    }
    std::size_t start = at, end = at;
    while (start > 0 && c->text[start - 1] != '\n') --start;
    while (end < c->length && c->text[end] != '\n' && c->text[end] != '\r') ++end;
    while (start < end && (c->text[start] == ' ' || c->text[start] == '\t')) ++start;
    while (end > start && (c->text[end - 1] == ' ' || c->text[end - 1] == '\t')) --end;
    const std::size_t keep = WholeCharsPrefix(SystemCharset(), c->text + start, end - start, 80);
    const std::string found(c->text + start, keep);
    char line[16];
    std::snprintf(line, sizeof line, "%d", number);
    PostError(4, kMsgObjectTextSyntax, line, found.c_str());
    return false;
  }
  static bool IsBlankOrEnd(char ch) {
    return ch == ' ' || ch == '\t' || ch == '\r' || ch == '\n' || ch == '\f' || ch == '\v';
  }
  bool OpensLine(std::size_t at) const {
    while (at > 0 && c->text[at - 1] != '\n') {
      if (c->text[at - 1] != ' ' && c->text[at - 1] != '\t' && c->text[at - 1] != '\r') return false;
      --at;
    }
    return true;
  }
  // A word that begins an object clause, one of its style clauses or a second header.
  bool OpensClause(std::size_t at) const {
    ObjectTextCursor probe = *c;
    probe.pos = at;
    std::string w;
    if (!PeekObjectTextWord(&probe, &w)) return false;
    static const char *const kWords[] = {
        "none", "point", "line", "pline", "region", "arc", "text", "rect", "rectangle",
        "roundrect", "ellipse", "multipoint", "collection", "pen", "brush", "symbol", "font",
        "center", "smooth", "angle", "spacing", "justify", "label", "version"};
    for (const char *word : kWords)
      if (w == word) return true;
    return false;
  }
  bool Number(double *v) { return ReadObjectTextNumber(c, v) || Fail(); }
  bool Count(std::int32_t *n, std::int32_t limit) {
    double v = 0;
    if (!Number(&v)) return false;
    if (v < 0 || v > limit || v != std::floor(v)) return Fail();
    *n = static_cast<std::int32_t>(v);
    return true;
  }
  bool Coord(DblPoint *p) {
    double x = 0, y = 0;
    if (!Number(&x) || !Number(&y)) return false;
    if (c->negateX) x = -x;
    p->x = x * c->scaleX + c->shiftX;
    p->y = y * c->scaleY + c->shiftY;
    return true;
  }
  bool Grid(IntPoint *p) {
    DblPoint d{};
    if (!Coord(&d)) return false;
    // Half a step of the grid: a coordinate on the edge of the bounds rounds onto it.
    DblPoint internal{};
    CoordsToInternal(&d, &internal, cs, 1);
    constexpr double kEdge = kObjectGridLimit + 0.5;
    if (!(std::fabs(internal.x) <= kEdge && std::fabs(internal.y) <= kEdge)) c->beyondBounds = true;
    CoordsToIntPoints(&d, p, cs, 1);
    return true;
  }
  bool GridRect(IntRect *r) {
    IntPoint a{}, b{};
    if (!Grid(&a) || !Grid(&b)) return false;
    SetIntRect(r, std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y));
    return true;
  }
  // n nodes; the text must hold them (every node takes at least four characters).
  bool Nodes(std::int32_t n, std::vector<IntPoint> *out) {
    if (static_cast<std::size_t>(n) > (c->length - c->pos) / 4 + 1) return Fail();
    out->resize(static_cast<std::size_t>(n));
    for (std::int32_t i = 0; i < n; ++i)
      if (!Grid(&(*out)[static_cast<std::size_t>(i)])) return false;
    return true;
  }
  // A style clause at the cursor through the clause-text parsers.
  template <typename Record, typename Parse>
  bool Clause(Record *style, Parse parse) {
    SkipObjectTextBlanks(c);
    // Only the clause itself is copied (copying the rest of the file made every style
    // clause cost the length of the file).
    // Its end is the first ")" outside a quoted text: a font or a symbol file may have
    // one in its name ("Wing (dings)"). A quote is never open past its line.
    const char *start = c->text + c->pos;
    std::size_t close = c->pos;
    bool quoted = false;
    for (; close < c->length; ++close) {
      const char ch = c->text[close];
      if (ch == '"') quoted = !quoted;
      else if (ch == '\n') quoted = false;
      else if (ch == ')' && !quoted) break;
    }
    if (close >= c->length) return Fail();
    std::string clause(start, c->text + close + 1);
    const char *end = nullptr;
    if (!parse(clause.c_str(), style, &end)) return Fail();
    for (const char *p = clause.c_str(); p < end; ++p)
      if (*p == '\n') ++c->line;
    c->pos += static_cast<std::size_t>(end - clause.c_str());
    return true;
  }
  bool Pen(PenStyle *p) {
    return Clause(p, [](const char *t, PenStyle *s, const char **e) { return ParsePenClause(t, s, e); });
  }
  bool Brush(BrushStyle *b) {
    return Clause(b, [](const char *t, BrushStyle *s, const char **e) { return ParseBrushClause(t, s, e); });
  }
  bool Symbol(SymbolStyle *s) {
    return Clause(s, [](const char *t, SymbolStyle *v, const char **e) { return ParseSymbolClause(t, v, e); });
  }
  bool Font(FontStyle *f) {
    return Clause(f, [](const char *t, FontStyle *v, const char **e) { return ParseFontClause(t, v, e); });
  }

  bool Sections(ObjectRecord *o, std::int32_t count, bool region) {
    std::vector<IntPoint> nodes;
    std::int32_t section = 0;
    for (std::int32_t i = 0; i < count; ++i) {
      std::int32_t n = 0;
      if (!Count(&n, 0x3fffffff) || !Nodes(n, &nodes)) return false;
      if (region && n > 1 && nodes[0].x == nodes[n - 1].x && nodes[0].y == nodes[n - 1].y) --n;
      if (n == 0) continue;
      if (!InsertObjectNodes(o, section++, 0, nodes.data(), n, nullptr, nullptr)) return false;
    }
    return true;
  }
  bool Multipoint(ObjectRecord *o) {
    std::int32_t n = 0;
    std::vector<IntPoint> nodes;
    if (!Count(&n, 0x3fffffff) || !Nodes(n, &nodes)) return false;
    o->u.multipoint.symbol = styles.symbol;
    return n == 0 || AppendMultipointNodes(o, n, nodes.data(), nullptr, nullptr);
  }
  bool Pline(ObjectRecord *o) {
    std::string w;
    o->pen = styles.linePen;
    if (PeekObjectTextWord(c, &w) && w == "multiple") {
      ReadObjectTextWord(c, nullptr);
      std::int32_t sections = 0;
      return Count(&sections, 0x3fffffff) && Sections(o, sections, false);
    }
    return Sections(o, 1, false);
  }
  bool Region(ObjectRecord *o) {
    std::int32_t sections = 0;
    o->pen = styles.borderPen;
    o->brush = styles.brush;
    return Count(&sections, 0x3fffffff) && Sections(o, sections, true);
  }

  // The clauses after an object; what they apply to depends on the object.
  bool Trailing(ObjectRecord *o, IntPoint *centre, bool *hasCentre) {
    std::string w;
    while (PeekObjectTextWord(c, &w)) {
      ObjectRecord *target = o;
      if (o->type == kObjCollection) {
        if (w == "brush" || (w == "pen" && o->u.collection.regionPart && !o->u.collection.polylinePart))
          target = o->u.collection.regionPart;
        else if (w == "pen")
          target = o->u.collection.polylinePart;
        else if (w == "symbol")
          target = o->u.collection.multipointPart;
      }
      if (w == "pen") {
        PenStyle pen{};
        if (!Pen(&pen)) return false;
        if (target) target->pen = pen;
        if (o->type == kObjCollection && w == "pen" && o->u.collection.regionPart &&
            target != o->u.collection.regionPart)
          o->u.collection.regionPart->pen = pen;
      } else if (w == "brush") {
        BrushStyle brush{};
        if (!Brush(&brush)) return false;
        if (target) target->brush = brush;
      } else if (w == "symbol") {
        SymbolStyle symbol{};
        if (!Symbol(&symbol)) return false;
        if (target && target->type == kObjPoint) target->u.point.symbol = symbol;
        if (target && target->type == kObjMultipoint) target->u.multipoint.symbol = symbol;
      } else if (w == "font" && o->type == kObjText) {
        if (!Font(&o->u.text.font)) return false;
      } else if (w == "smooth") {
        ReadObjectTextWord(c, nullptr);
        if (o->type == kObjPolyline) o->u.poly.polyFlags |= 1;
      } else if (w == "center" || w == "centre") {
        ReadObjectTextWord(c, nullptr);
        if (!Grid(centre)) return false;
        *hasCentre = true;
      } else if (w == "angle" && o->type == kObjText) {
        ReadObjectTextWord(c, nullptr);
        double a = 0;
        if (!Number(&a)) return false;
        o->u.text.angle = static_cast<std::int16_t>(std::lround(std::fmod(a, 360.0) * 10));
      } else if (w == "justify" && o->type == kObjText) {
        ReadObjectTextWord(c, nullptr);
        std::string j;
        if (!ReadObjectTextWord(c, &j)) return Fail();
        const std::uint32_t bits = j == "center" || j == "centre" ? 1 : j == "right" ? 2 : 0;
        o->u.text.textFlags = (o->u.text.textFlags & ~kTextJustifyMask) | (bits << 1);
      } else if (w == "spacing" && o->type == kObjText) {
        ReadObjectTextWord(c, nullptr);
        double s = 1;
        if (!Number(&s)) return false;
        const std::uint32_t bits = s == 1.5 ? 1 : s == 2 ? 2 : 0;
        o->u.text.textFlags = (o->u.text.textFlags & ~kTextSpacingMask) | (bits << 3);
      } else if (w == "label" && o->type == kObjText) {
        ReadObjectTextWord(c, nullptr);
        std::string kind;
        if (!ReadObjectTextWord(c, &kind) || kind != "line" || !ReadObjectTextWord(c, &kind))
          return Fail();
        const std::uint32_t bits = kind == "simple" ? 1 : 2;
        o->u.text.textFlags = (o->u.text.textFlags & ~kTextLabelLineMask) | (bits << 5);
        if (!Grid(&o->u.text.labelEnd)) return false;
        std::string pen;
        if (PeekObjectTextWord(c, &pen) && pen == "pen" && !Pen(&o->pen)) return false;
      } else {
        break;
      }
    }
    return true;
  }

  bool Object(const std::string &word, ObjectHandle *handle) {
    int type = word == "point" ? kObjPoint : word == "line" ? kObjLine : word == "pline" ? kObjPolyline
             : word == "region" ? kObjRegion : word == "arc" ? kObjArc : word == "text" ? kObjText
             : word == "rect" || word == "rectangle" ? kObjRect : word == "roundrect" ? kObjRoundrect
             : word == "ellipse" ? kObjEllipse : word == "multipoint" ? kObjMultipoint
             : word == "collection" ? kObjCollection : kObjNone;
    if (type == kObjNone) return Fail();
    ObjectRecord *o = nullptr;
    if (!NewObject(handle, &o, type, 0)) return false;
    IntPoint centre{};
    bool hasCentre = false;
    switch (type) {
      case kObjPoint: {
        IntPoint p{};
        if (!Grid(&p)) return false;
        o->u.point.x = p.x;
        o->u.point.y = p.y;
        o->u.point.symbol = styles.symbol;
        SetIntRect(&o->mbr, p.x, p.y, p.x, p.y);
        break;
      }
      case kObjLine: {
        IntPoint a{}, b{};
        if (!Grid(&a) || !Grid(&b)) return false;
        o->u.line = {a.x, a.y, b.x, b.y};
        o->pen = styles.linePen;
        SetIntRect(&o->mbr, std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y));
        break;
      }
      case kObjPolyline:
        if (!Pline(o)) return false;
        break;
      case kObjRegion:
        if (!Region(o)) return false;
        break;
      case kObjArc: {
        IntRect r{};
        double a = 0, e = 0;
        if (!GridRect(&r) || !Number(&a) || !Number(&e)) return false;
        o->u.arc.ellipseRect = r;
        // Angles are kept in the grid's orientation: an axis the grid runs the other way
        // mirrors them (and one mirrored axis swaps them).
        DblPoint probe[2] = {{0, 0}, {1, 1}};
        IntPoint grid[2] = {};
        CoordsToIntPoints(probe, grid, cs, 2);
        const bool flipX = grid[1].x < grid[0].x, flipY = grid[1].y < grid[0].y;
        int start = static_cast<int>(std::lround(std::fmod(a, 360.0) * 10));
        int end = static_cast<int>(std::lround(std::fmod(e, 360.0) * 10));
        if (flipX) start = 1800 - start, end = 1800 - end;
        if (flipY) start = 3600 - start, end = 3600 - end;
        if (flipX != flipY) std::swap(start, end);
        o->u.arc.startAngle = static_cast<std::int16_t>(((start % 3600) + 3600) % 3600);
        o->u.arc.endAngle = static_cast<std::int16_t>(((end % 3600) + 3600) % 3600);
        o->mbr = r;
        o->pen = styles.linePen;
        break;
      }
      case kObjText: {
        std::string s;
        if (!ReadObjectTextString(c, &s)) return Fail();
        s = UnescapeObjectText(s);
        if (s.size() > 32000) s.resize(32000);
        IntRect box{};
        if (!SetObjectAttr(o, kAttrTextString, s.c_str()) || !GridRect(&box)) return false;
        o->u.text.textBox = box;
        // The text's height is its rectangle's, as a Create Text gives it (without it the
        // text has no size and is never seen); a turned text's follows from its angle.
        o->u.text.textHeight = static_cast<std::int32_t>(
            std::min<std::int64_t>(std::llabs(static_cast<std::int64_t>(box.y2) - box.y1), INT32_MAX));
        o->u.text.font = styles.font;
        o->mbr = box;
        break;
      }
      case kObjRect:
      case kObjRoundrect:
      case kObjEllipse: {
        IntRect r{};
        if (!GridRect(&r)) return false;
        o->mbr = r;
        if (type == kObjRoundrect) {
          double radius = 0;
          if (!Number(&radius)) return false;
          const double w = std::fabs(radius * c->scaleX * cs->scaleX);
          const double h = std::fabs(radius * c->scaleY * cs->scaleY);
          o->u.roundrect.cornerWidth = static_cast<std::int32_t>(std::min(w, 1e9));
          o->u.roundrect.cornerHeight = static_cast<std::int32_t>(std::min(h, 1e9));
        }
        o->pen = styles.borderPen;
        o->brush = styles.brush;
        break;
      }
      case kObjMultipoint:
        if (!Multipoint(o)) return false;
        break;
      case kObjCollection: {
        std::int32_t parts = 0;
        BrushStyle pendingBrush{};
        bool hasBrush = false;
        if (!Count(&parts, 3)) return false;
        for (std::int32_t i = 0; i < parts; ++i) {
          std::string w;
          if (!ReadObjectTextWord(c, &w)) return Fail();
          const int partType = w == "region" ? kObjRegion : w == "pline" ? kObjPolyline
                             : w == "multipoint" ? kObjMultipoint : kObjNone;
          if (partType == kObjNone) return Fail();
          ObjectHandle partHandle = nullptr;
          ObjectRecord *part = nullptr;
          if (!NewObject(&partHandle, &part, partType, 0)) return false;
          bool ok = partType == kObjRegion ? Region(part) : partType == kObjPolyline ? Pline(part)
                                                                                    : Multipoint(part);
          // The part's own style clauses; a brush is the region part's, a symbol the
          // multipoint part's wherever they stand.
          std::string sw;
          while (ok && PeekObjectTextWord(c, &sw) && (sw == "pen" || sw == "brush" || sw == "symbol")) {
            if (sw == "pen") ok = Pen(&part->pen);
            else if (sw == "brush") ok = partType == kObjRegion ? Brush(&part->brush) : Brush(&pendingBrush), hasBrush = hasBrush || partType != kObjRegion;
            else ok = partType == kObjMultipoint ? Symbol(&part->u.multipoint.symbol) : Symbol(&styles.symbol);
          }
          if (ok) {
            NormalizeObject(part, 1);
            ok = AddToCollection(o, part, 0) != 0;
          }
          FreeObject(&partHandle);
          if (!ok) return false;
        }
        if (hasBrush && o->u.collection.regionPart) o->u.collection.regionPart->brush = pendingBrush;
        break;
      }
      default:
        return Fail();
    }
    if (!Trailing(o, &centre, &hasCentre)) return false;
    // A turned text's height is not in the file: its bounds and angle give it back.
    if (type == kObjText)
      o->u.text.textHeight = TurnedTextHeightAsSeen(o->u.text.textBox, o->u.text.angle, cs, o->u.text.textHeight);
    if (type != kObjPoint && type != kObjLine && type != kObjText) NormalizeObject(o, 1);
    if (hasCentre && type == kObjRegion) o->u.poly.centroid = centre;
    return true;
  }
};

}  // namespace

int ReadObjectText(ObjectTextCursor *c, const CoordSys *cs, ObjectHandle *handle) {
  if (!c || !cs || !handle) return 0;
  *handle = nullptr;
  std::string word;
  if (!ReadObjectTextWord(c, &word)) {
    Reader r{c, cs, *GetCurrentStyles()};
    return r.Fail() ? 1 : 0;
  }
  if (word == "none") return 1;
  Reader r{c, cs, *GetCurrentStyles()};
  if (!r.Object(word, handle)) {
    FreeObject(handle);
    return 0;
  }
  return 1;
}

}  // namespace cv
