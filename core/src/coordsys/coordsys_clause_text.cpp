// The CoordSys clause as text, both ways: the writer that every statement composer, the
// workspace writer and the information functions use, the reader of clause text into a
// record (the language's clause parser run over a text of its own), the two preferred
// systems kept in the preferences and the prefixed form of the web-service clients.
//
// The writer never adds 1000 or 2000 to the type: the affine part and the bounds always
// use their keywords. Parameters are written with twelve decimals (trailing zeros cut),
// custom datum values with twelve significant digits, and bounds with the shortest text
// that reads back to the same double, so that a record written and read again has the
// same grid.
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "language/clauses/clause_parsers.h"
#include "coordsys/coordsys.h"
#include "foundation/error_stack.h"
#include "language/expressions/expression_text.h"
#include "language/interpreter/interpreter.h"
#include "language/lexer/keywords.h"
#include "foundation/locale_format.h"
#include "foundation/mbstring.h"
#include "foundation/memory_handle.h"
#include "foundation/res_string.h"
#include "language/lexer/token.h"
#include "foundation/units.h"

namespace cv {

namespace {

constexpr int kPieceSize = 512;
constexpr int kCustomDatum = 999;
constexpr int kCustomDatumSeven = 9999;
constexpr const char *kPrefix = "corvane:coordsys ";

PreferredClauseReader g_preferredReader = nullptr;

// Appends piece to the text; false when it did not fit whole (the text is then cut at a
// character boundary and full).
bool Append(char *buffer, int size, const char *piece) {
  const std::size_t used = std::strlen(buffer);
  const std::size_t room = static_cast<std::size_t>(size) - used;
  strcpyn(buffer + used, piece, room);
  return std::strlen(piece) < room;
}

// A parameter as the clause writes it: "%.12f" without trailing zeros or point; a value
// that rounds to zero is written "0", never "-0".
void FormatParameter(double v, char *out, int size) {
  FormatDouble12(v, out, size);
  if (std::strcmp(out, "-0") == 0) std::strcpy(out, "0");
}

// The shortest text that reads back to the same double.
void FormatExact(double v, char *out, int size) {
  if (v == 0) v = 0;  // no "-0"
  auto r = std::to_chars(out, out + size - 1, v);
  *r.ptr = 0;
}

// The bounds of a record are not stored: they come back from its grid (scale and
// displacement), and reading them again recomputes the grid, which may land an ulp away.
// Among the doubles next to each computed bound, the pair that gives the record's own
// grid back is written when there is one, so that a record written and read again maps
// onto the same integers.
int TextLength(double v) {
  char text[40];
  auto r = std::to_chars(text, text + sizeof text, v);
  return static_cast<int>(r.ptr - text);
}

// The doubles tried for a computed bound: itself, its roundings to 12..17 significant
// digits and its neighbours.
int BoundCandidates(double v, double out[16]) {
  int n = 0;
  out[n++] = v;
  for (int digits = 12; digits <= 17; ++digits) {
    char text[40];
    std::snprintf(text, sizeof text, "%.*g", digits, v);
    out[n++] = std::strtod(text, nullptr);
  }
  double up = v, down = v;
  for (int k = 0; k < 3; ++k) {
    up = std::nextafter(up, HUGE_VAL);
    down = std::nextafter(down, -HUGE_VAL);
    out[n++] = up;
    out[n++] = down;
  }
  return n;
}

void ExactBounds(const CoordSys *cs, DblRect *b) {
  double x1[16], y1[16], x2[16], y2[16];
  const int n1 = BoundCandidates(b->x1, x1), n2 = BoundCandidates(b->x2, x2);
  BoundCandidates(b->y1, y1);
  BoundCandidates(b->y2, y2);
  CoordSys probe = *cs;
  // Each axis on its own (x candidates and y candidates go in together): the shortest
  // texts that give the grid back win.
  int xScore = INT_MAX, yScore = INT_MAX;
  DblRect best = *b;
  for (int i = 0; i < n1; ++i) {
    for (int j = 0; j < n2; ++j) {
      DblRect t = {x1[i], y1[i], x2[j], y2[j]};
      SetCoordSysBounds(&probe, &t);
      if (probe.scaleX == cs->scaleX && probe.dispX == cs->dispX) {
        const int score = TextLength(t.x1) + TextLength(t.x2);
        if (score < xScore) {
          xScore = score;
          best.x1 = t.x1;
          best.x2 = t.x2;
        }
      }
      if (probe.scaleY == cs->scaleY && probe.dispY == cs->dispY) {
        const int score = TextLength(t.y1) + TextLength(t.y2);
        if (score < yScore) {
          yScore = score;
          best.y1 = t.y1;
          best.y2 = t.y2;
        }
      }
    }
  }
  *b = best;
}

void UnitWord(int unit, char *out, std::size_t size) {
  if (!UnitKeyword(unit, out, size)) out[0] = 0;
}

// The datum piece of an Earth clause: the opening with type and datum number, and the
// values of a datum given by its parameters.
void FormatDatumPiece(const CoordSys *cs, char *piece) {
  const DatumBlock &d = cs->params.datum;
  const int type = cs->projectionType;
  int number = 0;
  if (FindDatumNumber(&d, &number)) {
    std::snprintf(piece, kPieceSize, LoadResString(kResClauseOpening), type, number);
    return;
  }
  char head[128], values[kPieceSize - 128];
  if (d.rX == 0 && d.rY == 0 && d.rZ == 0 && d.scale == 0 && d.primeMeridian == 0) {
    std::snprintf(head, sizeof head, LoadResString(kResClauseOpening), type, kCustomDatum);
    std::snprintf(values, sizeof values, ", %d, %.12g, %.12g, %.12g", d.ellipsoid, d.dX, d.dY,
                  d.dZ);
  } else {
    std::snprintf(head, sizeof head, LoadResString(kResClauseOpening), type, kCustomDatumSeven);
    std::snprintf(values, sizeof values, LoadResString(kResClauseSevenParams), d.ellipsoid, d.dX,
                  d.dY, d.dZ, d.rX, d.rY, d.rZ, d.scale, d.primeMeridian);
  }
  strcpyn(piece, head, kPieceSize);
  strcpyn(piece + std::strlen(piece), values, kPieceSize - std::strlen(piece));
}

// Points the lexer at text with the interpreter's own state saved; the caller restores.
bool StartLexerOn(const char *text, InterpreterState **saved) {
  InterpreterState *work = nullptr;
  if (!falloc2(sizeof(InterpreterState), saved, nullptr) || !*saved) return false;
  if (!falloc2(sizeof(InterpreterState), &work, nullptr) || !work) {
    ffree2(saved);
    return false;
  }
  SaveInterpreterState(*saved);  // leaves a fresh state behind
  SaveInterpreterState(work);    // a copy of the fresh state
  work->textStart = text;
  work->textPosition = text;
  RestoreInterpreterState(work);
  ffree2(&work);
  NextToken();
  return true;
}

}  // namespace

int CoordSysToText(const CoordSys *cs, char *buffer, int size, int withBounds) {
  if (!buffer || size <= 0) return 0;
  buffer[0] = 0;
  if (!cs) return 0;
  char piece[kPieceSize], word[48];
  bool fits = true;
  const int type = cs->projectionType;
  if (type == kProjNonEarth) {
    if (IsLayoutCoordSys(cs)) {
      UnitWord(CoordSysUnits(cs), word, sizeof word);
      std::snprintf(piece, sizeof piece, LoadResString(kResClauseLayout), word);
      return Append(buffer, size, piece) && std::strlen(buffer) + 1 < static_cast<std::size_t>(size);
    }
    UnitWord(CoordSysBaseUnits(cs), word, sizeof word);
    std::snprintf(piece, sizeof piece, LoadResString(kResClauseNonEarth), word);
    fits = Append(buffer, size, piece);
  } else {
    FormatDatumPiece(cs, piece);
    fits = Append(buffer, size, piece);
    if (type != kProjLongLat) {
      UnitWord(CoordSysBaseUnits(cs), word, sizeof word);
      std::snprintf(piece, sizeof piece, LoadResString(kResClauseUnits), word);
      fits = fits && Append(buffer, size, piece);
      const int n = ProjectionParamCount(type);
      for (int i = 0; i < n && i < kProjParamCount; ++i) {
        char number[64];
        FormatParameter(cs->params.proj[i], number, sizeof number);
        std::snprintf(piece, sizeof piece, ", %s", number);
        fits = fits && Append(buffer, size, piece);
      }
    }
  }
  if (cs->params.affineFlags & 1u) {
    UnitWord(CoordSysUnits(cs), word, sizeof word);
    std::snprintf(piece, sizeof piece, LoadResString(kResClauseAffine), word);
    fits = fits && Append(buffer, size, piece);
    for (double c : cs->params.affine) {
      char number[64];
      FormatParameter(c, number, sizeof number);
      std::snprintf(piece, sizeof piece, ", %s", number);
      fits = fits && Append(buffer, size, piece);
    }
  }
  if (withBounds) {
    DblRect b;
    GetCoordSysBoundsInUnits(cs, &b, CoordSysUnits(cs));
    // Only an ordinary record's grid comes from bounds (a display record's does not).
    if (!(cs->flags & (kCsDisplay | kCsHasRecordAffine))) ExactBounds(cs, &b);
    const bool wholeWorld = type == kProjLongLat && b.x1 == -360.0 && b.y1 == -90.0 &&
                            b.x2 == 360.0 && b.y2 == 90.0;
    if (!wholeWorld) {
      char x1[40], y1[40], x2[40], y2[40];
      FormatExact(b.x1, x1, sizeof x1);
      FormatExact(b.y1, y1, sizeof y1);
      FormatExact(b.x2, x2, sizeof x2);
      FormatExact(b.y2, y2, sizeof y2);
      std::snprintf(piece, sizeof piece, LoadResString(kResClauseBounds), x1, y1, x2, y2);
      fits = fits && Append(buffer, size, piece);
    }
  }
  return fits && std::strlen(buffer) + 1 < static_cast<std::size_t>(size) ? 1 : 0;
}

// The bounds the clause writes, for the compact code text of the CWS layer.
void GetCoordSysClauseBounds(const CoordSys *cs, DblRect *out) {
  GetCoordSysBoundsInUnits(cs, out, CoordSysUnits(cs));
  if (!(cs->flags & (kCsDisplay | kCsHasRecordAffine))) ExactBounds(cs, out);
}

int CoordSysFromClauseText(CoordSys *cs, const char *text, int withBounds) {
  int ok = 0;
  if (text && cs) {
    InterpreterState *saved = nullptr;
    if (StartLexerOn(text, &saved)) {
      if (IsKeyword(kKwCoordsys)) NextToken();
      std::int16_t type = 0;
      CoordSysParams params{};
      DblRect bounds{};
      int hasBounds = 0;
      if (HasCurrentToken() &&
          ParseCoordSysParams(&type, &params, withBounds ? &bounds : nullptr, &hasBounds) &&
          !HasCurrentToken()) {
        CoordSys made{};
        MakeCoordSys(&made, type, &params);
        if (withBounds) SetCoordSysBounds(&made, &bounds);
        *cs = made;
        ok = 1;
      }
      RestoreInterpreterState(saved);
      ffree2(&saved);
    }
  }
  // A text that does not read leaves no message: callers fall back quietly.
  ClearErrors();
  return ok;
}

int CoordSysToPrefixedText(const CoordSys *cs, char *buffer, int size, int flag) {
  if (!buffer || size <= 0) return 0;
  buffer[0] = 0;
  char code[300] = {};
  const int result = FormatCoordSysCode(cs, code, sizeof code, flag);
  char whole[sizeof code + 32];
  std::snprintf(whole, sizeof whole, "%s%s", kPrefix, code);
  strcpyn(buffer, whole, static_cast<std::size_t>(size));
  return result;
}

void SetPreferredClauseReader(PreferredClauseReader reader) { g_preferredReader = reader; }

namespace {

void PreferredAt(CoordSys *cs, int which) {
  char text[kPreferredClauseSize + 1] = {};
  if (g_preferredReader && g_preferredReader(which, text, kPreferredClauseSize) &&
      CoordSysFromClauseText(cs, text, 1))
    return;
  SetDefaultLongLat(cs);
}

}  // namespace

void PreferredCoordSys(CoordSys *cs) { PreferredAt(cs, kPreferredTableSystem); }
void PreferredSessionCoordSys(CoordSys *cs) { PreferredAt(cs, kPreferredSessionSystem); }

int ApplyPreferredSessionCoordSys() {
  CoordSys cs;
  PreferredSessionCoordSys(&cs);
  int index = 0;
  if (!FindOrAddCoordSys(&cs, &index)) return 0;
  return SetCurrentCoordSysIndex(index);
}

}  // namespace cv
