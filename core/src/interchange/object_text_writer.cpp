// Objects as text: the body of a Create statement (statement form) and the object clauses
// of interchange files (plain form). Coordinates are converted from the object's integer
// grid to the coordinate system given; angles are stored in tenths of degrees and
// written in degrees.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>
#include <utility>
#include <string>
#include <vector>

#include "coordsys/coordsys.h"
#include "foundation/error_stack.h"
#include "foundation/mbstring.h"
#include "foundation/message_ids.h"
#include "language/interpreter/statement_text.h"
#include "interchange/object_text.h"
#include "render/style_clause.h"
#include "objects/text_box_rotation.h"
#include "objects/section_order.h"

namespace cv {

namespace {

// The rectangle a Create Text statement gives for a text: the unturned box, which the
// statement turns counter-clockwise as seen about its lower-left corner as seen (up the
// page in a layout, east and north on a map, whichever way the grid runs its axes).
IntRect StatementTextBox(const TextTail &t, const CoordSys *cs) {
  return UnrotatedTextBoxAsSeen(t.textBox, t.textHeight, t.angle, cs);
}

struct Writer {
  std::string *out;
  const CoordSys *cs;
  int form;
  int decimals;  // rounding of coordinates, -1 none
  bool whole = false;  // every digit of each number
  bool failed = false;

  void Add(const char *s) { out->append(s); }
  void Addf(const char *format, double a) {
    char b[64];
    std::snprintf(b, sizeof b, format, a);
    out->append(b);
  }
  double Round(double v) const {
    if (decimals < 0 || decimals > 15 || !std::isfinite(v)) return v;
    const double f = std::pow(10.0, decimals);
    const double r = std::round(v * f) / f;
    return std::isfinite(r) ? r : v;
  }
  void Point(const DblPoint &p) {
    char b[80];
    if (whole) {
      const std::string x = RoundTripDoubleText(Round(p.x) + 0.0), y = RoundTripDoubleText(Round(p.y) + 0.0);
      out->append(form == kObjectTextStatement ? "(" + x + "," + y + ")" : x + " " + y);
      return;
    }
    if (form == kObjectTextStatement)
      std::snprintf(b, sizeof b, "(%.10g,%.10g)", Round(p.x) + 0.0, Round(p.y) + 0.0);
    else
      std::snprintf(b, sizeof b, "%.10g %.10g", Round(p.x) + 0.0, Round(p.y) + 0.0);
    out->append(b);
  }
  void IntPt(const IntPoint &p) {
    DblPoint d{};
    IntPointsToCoords(&p, &d, cs, 1);
    Point(d);
  }
  // The two corners of a rectangle.
  void Rect(const IntRect &r, DblRect *coords = nullptr) {
    IntPoint a{r.x1, r.y1}, b{r.x2, r.y2};
    DblPoint da{}, db{};
    IntPointsToCoords(&a, &da, cs, 1);
    IntPointsToCoords(&b, &db, cs, 1);
    // Lower-left, then upper-right, whichever way the grid runs.
    if (da.x > db.x) std::swap(da.x, db.x);
    if (da.y > db.y) std::swap(da.y, db.y);
    if (coords) *coords = {da.x, da.y, db.x, db.y};
    Point(da);
    Add(" ");
    Point(db);
  }
  void Clause(int (*format)(const void *, char *, std::size_t), const void *style) {
    char b[kStyleClauseSize];
    format(style, b, sizeof b);
    std::string s = b;
    while (!s.empty() && s.back() == ' ') s.pop_back();
    out->append("    ").append(s).append("\n");
  }
  void Pen(const PenStyle &p) {
    Clause([](const void *s, char *b, std::size_t n) { return FormatPenClause(*static_cast<const PenStyle *>(s), b, n); }, &p);
  }
  void Symbol(const SymbolStyle &s) {
    Clause([](const void *v, char *b, std::size_t n) { return FormatSymbolClause(*static_cast<const SymbolStyle *>(v), b, n); }, &s);
  }
  void Font(const FontStyle &f) {
    Clause([](const void *v, char *b, std::size_t n) { return FormatFontClause(*static_cast<const FontStyle *>(v), b, n); }, &f);
  }
  void Brush(const BrushStyle &b) {
    char t[96];
    if (b.transparent)
      std::snprintf(t, sizeof t, "    Brush (%u,%lu)\n", static_cast<unsigned>(b.pattern),
                    static_cast<unsigned long>(b.foreColor));
    else
      std::snprintf(t, sizeof t, "    Brush (%u,%lu,%lu)\n", static_cast<unsigned>(b.pattern),
                    static_cast<unsigned long>(b.foreColor), static_cast<unsigned long>(b.backColor));
    out->append(t);
  }
  void Into(const char *variable) {
    if (variable && *variable) out->append("Into Variable ").append(variable).append(" ");
  }
  // The sections of a polyline or region: "  n" then the nodes; a region's ring is
  // written closed, as interchange files carry it.
  // A polyline's sections go in the order of their nodes, the order the user made them
  // in (its longest section's record sits at the front in memory); a region's rings go
  // as their records come, each outer ring followed by its holes.
  void Sections(const ObjectRecord *o, bool closeRings, bool counted) {
    const auto *sec = static_cast<const ObjectSection *>(o->nodeBlock);
    std::vector<std::int32_t> order;
    try {
      order = SectionWriteOrder(o);
    } catch (const std::bad_alloc &) {
      PostError(4, kMsgOutOfMemory, nullptr, nullptr);
      failed = true;
      return;
    }
    for (const std::int32_t i : order) {
      const IntPoint *n = SectionNodes(o->nodeBlock, &sec[i]);
      const int count = sec[i].nodeCount;
      const bool close = closeRings && count > 0 && (n[0].x != n[count - 1].x || n[0].y != n[count - 1].y);
      if (counted) {
        char b[32];
        std::snprintf(b, sizeof b, "  %d\n", count + (close ? 1 : 0));
        Add(b);
      }
      for (int k = 0; k < count; ++k) {
        IntPt(n[k]);
        Add("\n");
      }
      if (close) {
        IntPt(n[0]);
        Add("\n");
      }
    }
  }
  void Region(const ObjectRecord *o, const char *variable) {
    char b[32];
    Add("Region ");
    Into(variable);
    std::snprintf(b, sizeof b, " %d\n", o->u.poly.sectionCount);
    Add(b);
    Sections(o, true, true);
  }
  void Pline(const ObjectRecord *o, const char *variable) {
    char b[40];
    Add("Pline ");
    Into(variable);
    if (o->u.poly.sectionCount > 1) {
      std::snprintf(b, sizeof b, "Multiple %d\n", o->u.poly.sectionCount);
      Add(b);
      Sections(o, false, true);
    } else {
      const auto *sec = static_cast<const ObjectSection *>(o->nodeBlock);
      std::snprintf(b, sizeof b, "%d\n", o->u.poly.sectionCount ? sec[0].nodeCount : 0);
      Add(b);
      Sections(o, false, false);
    }
  }
  void Multipoint(const ObjectRecord *o, const char *variable) {
    char b[32];
    // The variable comes right after the word, where the Create statement reads it.
    Add("Multipoint ");
    Into(variable);
    std::snprintf(b, sizeof b, " %d\n", o->u.multipoint.nodeCount);
    Add(b);
    const auto *n = static_cast<const IntPoint *>(o->nodeBlock);
    for (int k = 0; k < o->u.multipoint.nodeCount; ++k) {
      IntPt(n[k]);
      Add("\n");
    }
  }
};

// Mirrors arc angles (tenths of degrees) when the rectangle's order flips on an axis.
void MirrorArcAngles(int *a, int *b, bool flipX, bool flipY) {
  if (flipX) {
    *a = 1800 - *a;
    *b = 1800 - *b;
  }
  if (flipY) {
    *a = 3600 - *a;
    *b = 3600 - *b;
  }
  if (flipX != flipY) std::swap(*a, *b);
  *a = ((*a % 3600) + 3600) % 3600;
  *b = ((*b % 3600) + 3600) % 3600;
}

}  // namespace

std::string EscapeObjectText(const char *text, int length) {
  std::string out;
  for (int i = 0; i < length; ++i) {
    const char ch = text[i];
    if (ch == '\n' || ch == '\r') {
      out += "\\n";
      if (ch == '\r' && i + 1 < length && text[i + 1] == '\n') ++i;
    } else if (ch == '"') {
      out += "\"\"";
    } else if (ch == '\\') {
      out += "\\\\";
    } else {
      out += ch;
    }
  }
  return out;
}

namespace {

// The escaped text in pieces of at most limit bytes, each piece made of whole escaped
// characters: a doubled quote, an escape or a double-byte character is never cut.
std::vector<std::string> EscapedTextPieces(const char *text, int length, std::size_t limit) {
  std::vector<std::string> pieces(1);
  for (int i = 0; i < length;) {
    std::string unit;
    const char ch = text[i];
    if (ch == '\n' || ch == '\r') {
      unit = "\\n";
      i += ch == '\r' && i + 1 < length && text[i + 1] == '\n' ? 2 : 1;
    } else if (ch == '"') {
      unit = "\"\"";
      ++i;
    } else if (ch == '\\') {
      unit = "\\\\";
      ++i;
    } else if (IsLeadByte(text + i) && i + 1 < length && text[i + 1]) {
      unit.assign(text + i, 2);
      i += 2;
    } else {
      unit.assign(1, ch);
      ++i;
    }
    if (pieces.back().size() + unit.size() > limit) pieces.emplace_back();
    pieces.back() += unit;
  }
  return pieces;
}

}  // namespace

std::string UnescapeObjectText(const std::string &text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\\' && i + 1 < text.size() && (text[i + 1] == 'n' || text[i + 1] == '\\')) {
      out += text[i + 1] == 'n' ? '\n' : '\\';
      ++i;
    } else {
      out += text[i];
    }
  }
  return out;
}

int WriteObjectText(std::string *out, const ObjectRecord *o, const CoordSys *cs, int form,
                    const char *variable, bool wholeNumbers) {
  if (!out || !o || !cs) return 0;
  // Coordinates are written as the grid gives them ("%.10g"), not rounded to the display
  // precision of the system: a table written and read back keeps every node where it was.
  Writer w{out, cs, form, -1};
  w.whole = wholeNumbers;
  char b[128];
  switch (o->type) {
    case kObjPoint:
      w.Add("Point ");
      w.Into(variable);
      w.IntPt({o->u.point.x, o->u.point.y});
      w.Add("\n");
      w.Symbol(o->u.point.symbol);
      return 1;
    case kObjLine:
      w.Add("Line ");
      w.Into(variable);
      w.IntPt({o->u.line.x1, o->u.line.y1});
      w.Add(" ");
      w.IntPt({o->u.line.x2, o->u.line.y2});
      w.Add("\n");
      w.Pen(o->pen);
      return 1;
    case kObjArc: {
      w.Add("Arc ");
      w.Into(variable);
      DblRect r{};
      w.Rect(o->u.arc.ellipseRect, &r);
      int a = o->u.arc.startAngle, e = o->u.arc.endAngle;
      IntPoint g[2] = {{0, 0}, {1, 1}};
      DblPoint d[2] = {};
      IntPointsToCoords(g, d, cs, 2);
      MirrorArcAngles(&a, &e, d[1].x < d[0].x, d[1].y < d[0].y);
      std::snprintf(b, sizeof b, " %g %g\n", (a % 3600) / 10.0, (e % 3600) / 10.0);
      w.Add(b);
      w.Pen(o->pen);
      return 1;
    }
    case kObjPolyline:
      w.Pline(o, variable);
      w.Pen(o->pen);
      if (o->u.poly.polyFlags & 1) w.Add("    Smooth\n");
      return w.failed ? 0 : 1;
    case kObjRegion: {
      w.Region(o, variable);
      w.Pen(o->pen);
      w.Brush(o->brush);
      w.Add("    Center ");
      w.IntPt(o->u.poly.centroid);
      w.Add("\n");
      return 1;
    }
    case kObjText: {
      const TextTail &t = o->u.text;
      if (variable && *variable) {
        w.Add("Text Into Variable ");
        w.Add(variable);
        w.Add(" \n");
      } else {
        w.Add("Text\n");
      }
      const char *s = static_cast<const char *>(o->nodeBlock);
      if (form == kObjectTextStatement) {
        // Pieces of at most 254 bytes joined by "+", each of whole escaped characters (a
        // doubled quote split in two would end the literal early).
        const std::vector<std::string> pieces = EscapedTextPieces(s ? s : "", s ? t.textLength : 0, 254);
        for (std::size_t k = 0; k < pieces.size(); ++k) {
          w.Add("    \"");
          out->append(pieces[k]);
          w.Add(k + 1 < pieces.size() ? "\"+\n" : "\"\n");
        }
      } else {
        const std::string text = EscapeObjectText(s ? s : "", s ? t.textLength : 0);
        w.Add("    \"");
        out->append(text);
        w.Add("\"\n");
      }
      w.Add("    ");
      // A Create Text statement gives the text's own rectangle and turns it by its angle;
      // interchange files keep the bounds of the turned text, as the object does.
      if (form == kObjectTextStatement) w.Rect(StatementTextBox(t, cs));
      else w.Rect(t.textBox);
      w.Add("\n");
      w.Font(t.font);
      if (t.angle != 0) w.Addf("    Angle %g\n", t.angle / 10.0);
      const unsigned justify = (t.textFlags & kTextJustifyMask) >> 1;
      if (justify == 1) w.Add("    Justify Center\n");
      if (justify == 2) w.Add("    Justify Right\n");
      const unsigned spacing = (t.textFlags & kTextSpacingMask) >> 3;
      if (spacing) w.Addf("    Spacing %g\n", spacing == 1 ? 1.5 : spacing == 2 ? 2.0 : 1.0);
      const unsigned label = (t.textFlags & kTextLabelLineMask) >> 5;
      if (label) {
        w.Add(label == 1 ? "    Label Line Simple " : "    Label Line Arrow ");
        w.IntPt(t.labelEnd);
        char pen[kStyleClauseSize];
        FormatPenClause(o->pen, pen, sizeof pen);
        w.Add(" ");
        w.Add(pen);
        w.Add("\n");
      }
      return 1;
    }
    case kObjRect:
    case kObjRoundrect:
    case kObjEllipse: {
      w.Add(o->type == kObjRect ? "Rect " : o->type == kObjRoundrect ? "Roundrect " : "Ellipse ");
      w.Into(variable);
      w.Rect(o->mbr);
      if (o->type == kObjRoundrect) {
        IntPoint p0{0, 0}, p1{o->u.roundrect.cornerWidth, 0};
        DblPoint d0{}, d1{};
        IntPointsToCoords(&p0, &d0, cs, 1);
        IntPointsToCoords(&p1, &d1, cs, 1);
        if (wholeNumbers) {
          w.Add(" ");
          w.Add(RoundTripDoubleText(std::fabs(d1.x - d0.x)).c_str());
        } else {
          std::snprintf(b, sizeof b, " %.10g", std::fabs(d1.x - d0.x));
          w.Add(b);
        }
      }
      w.Add("\n");
      w.Pen(o->pen);
      w.Brush(o->brush);
      return 1;
    }
    case kObjMultipoint:
      w.Multipoint(o, variable);
      w.Symbol(o->u.multipoint.symbol);
      return 1;
    case kObjCollection: {
      const ObjectRecord *parts[3] = {o->u.collection.regionPart, o->u.collection.polylinePart,
                                      o->u.collection.multipointPart};
      int present = 0;
      for (const ObjectRecord *p : parts)
        if (p && !IsObjectEmpty(p)) ++present;
      w.Add("Collection ");
      w.Into(variable);
      std::snprintf(b, sizeof b, "%d\n", present);
      w.Add(b);
      if (parts[0] && !IsObjectEmpty(parts[0])) {
        w.Region(parts[0], nullptr);
        w.Pen(parts[0]->pen);
        w.Brush(parts[0]->brush);
      }
      if (parts[1] && !IsObjectEmpty(parts[1])) {
        w.Pline(parts[1], nullptr);
        w.Pen(parts[1]->pen);
      }
      if (parts[2] && !IsObjectEmpty(parts[2])) {
        w.Multipoint(parts[2], nullptr);
        w.Symbol(parts[2]->u.multipoint.symbol);
      }
      return w.failed ? 0 : 1;
    }
    default:
      return 0;
  }
}

}  // namespace cv
