// The Label clause of a Set Map layer clause, read into a working copy of the layer's label
// settings, and the same clause written back from the settings (the workspace writer and
// the label dialogs compose it). What the writer writes the reader reads into equal settings.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "language/clauses/clause_parsers.h"
#include "coordsys/coordsys.h"
#include "foundation/error_stack.h"
#include "language/expressions/expression.h"
#include "language/expressions/expression_text.h"
#include "language/interpreter/interpreter.h"
#include "language/lexer/keywords.h"
#include "windows/map/label_settings.h"
#include "windows/map/layer_styles.h"
#include "foundation/mbstring.h"
#include "language/expressions/name_binding.h"
#include "windows/map/map_window.h"
#include "windows/map/seamless_layers.h"
#include "tables/seamless_tables.h"
#include "statements/objects/object_statements.h"
#include "render/style_clause.h"
#include "tables/table_record.h"
#include "language/lexer/token.h"
#include "foundation/units.h"
#include "foundation/message_ids.h"

namespace cv {

namespace {

// Looks at the current token without consuming it. Offset and Max ask this to tell a value of
// their own from the next item of the clause, so that the bare word can take its default.
bool LabelClauseNumberHere() {
  const Token *t = HasCurrentToken() ? CurrentToken() : nullptr;
  if (!t) return false;
  switch (t->tag) {
    case kTokenDouble: case kTokenLargeInt: case 3: case 4: case 8: return true;
    default: return false;
  }
}

// Always answers 0, so a parser can post its message and fail in one return statement.
int LabelClauseFail(unsigned id, const char *a = nullptr, const char *b = nullptr) {
  PostError(4, id, a, b);
  return 0;
}

// A point written in the map's coordinates as an internal point of the layer's table.
IntPoint MapPointToLayer(const MapWindowRecord *map, const LayerRecord *layer, DblPoint p) {
  // Without a map, or when both systems are equal, the numbers are taken as the layer's own
  // coordinates and only turned into internal units.
  IntPoint out{};
  if (!map || CoordSysEqualWithAffine(&map->cs, &layer->tableCs, 0)) {
    CoordsToIntPoints(&p, &out, &layer->tableCs, 1);
    return out;
  }
  // Otherwise the point passes through geographic coordinates. The first conversion hands its
  // datum block to the second, so the two calls belong together and in this order.
  DblPoint g{};
  DatumBlock datum{};
  CoordsToGeographicDatum(&p, &g, &map->cs, 1, &datum);
  GeographicToIntPoints(&g, &out, &layer->tableCs, 1, &datum);
  return out;
}

// The way back from MapPointToLayer, used when the clause is written. Without a map the point
// stays in the layer's coordinates; without a layer the answer is (0, 0).
DblPoint LayerPointToMap(const MapWindowRecord *map, const LayerRecord *layer, IntPoint p) {
  DblPoint out{};
  if (!map || !layer || CoordSysEqualWithAffine(&map->cs, &layer->tableCs, 0)) {
    if (layer) IntPointsToCoords(&p, &out, &layer->tableCs, 1);
    return out;
  }
  DblPoint g{};
  DatumBlock datum{};
  IntPointsToGeographic(&p, &g, &layer->tableCs, 1, &datum);
  GeographicToCoordsDatum(&g, &out, &map->cs, 1, &datum);
  return out;
}

// Position words: a horizontal and a vertical part, Center filling what was not given.
int ParseLabelPositionWords() {
  // The result is a code from 0 to 8: 0 is the centre, 1 to 3 are above (left, middle, right), 4
  // and 5 are left and right on the middle line, 6 to 8 are below (left, middle, right). The words
  // may come in any order, and of two words for the same direction the last one counts.
  int horizontal = 0, vertical = 0;   // 1 left / above, 2 right / below
  bool center = false;
  for (;;) {
    if (IsKeyword(kKwLeft)) horizontal = 1;
    else if (IsKeyword(kKwRight)) horizontal = 2;
    else if (IsKeyword(kKwAbove)) vertical = 1;
    else if (IsKeyword(kKwBelow)) vertical = 2;
    else if (IsKeyword(kKwCenter)) center = true;
    else break;
    NextToken();
  }
  // Center beside a horizontal word means the middle line, so Center Left gives 4, and Above Left
  // Center gives 4 as well. Beside a vertical word alone it changes nothing: Above Center gives 2.
  if (center && horizontal) vertical = 0;
  if (vertical == 1) return horizontal == 1 ? 1 : horizontal == 2 ? 3 : 2;
  if (vertical == 2) return horizontal == 1 ? 6 : horizontal == 2 ? 8 : 7;
  return horizontal == 1 ? 4 : horizontal == 2 ? 5 : 0;
}

// Writes up to 15 significant digits without trailing zeros, so 45.5 is written as 45.5 and 3.0 as
// 3.
std::string LabelNumberText(double v) {
  char text[64];
  std::snprintf(text, sizeof text, "%.15g", v);
  return text;
}


}  // namespace

// A text written as a string literal: quotes doubled, line feeds as \n.
std::string QuotedLabelText(const std::string &text) {
  // Backslashes are doubled too; otherwise a backslash followed by the letter n in the text would
  // look the same as a line feed once written.
  std::string out = "\"";
  for (char c : text) {
    if (c == '"') out += "\"\"";
    else if (c == '\n') out += "\\n";
    else if (c == '\\') out += "\\\\";
    else out += c;
  }
  return out + "\"";
}

// Reads items until a word that is none of its own. A layer clause writes each item into the
// settings at once, so a failure halfway leaves the earlier items changed, which is why the caller
// passes a working copy. A Label Object clause gathers its items in a row edit instead and applies
// them together at the end. In compile mode the syntax is read, but checks that need the row or
// the tables are left out.
int ParseLabelClause(LabelSettings *s, LayerRecord *layer, MapWindowRecord *map) {
  if (!s || !layer) return 0;
  const bool compiling = IsCompileMode() != 0;
  // Object mode: the clause edits the label of one row.
  std::int32_t row = 0;
  bool objectMode = false;
  // The bits of edit.given say which of its fields the clause set; the writer puts out just those
  // fields.
  LabelRowEdit edit;
  std::string member;                          // the member table of a seamless layer's row
  // This pointer must live to the end of the function, because pointLayer may point into the layer
  // it holds.
  std::shared_ptr<LayerRecord> memberLayer;    // it, standing as a layer of its own
  const LayerRecord *pointLayer = layer;       // the layer whose system the points are in
  if (IsKeyword(kKwObject)) {
    NextToken();
    objectMode = true;
    if (!ParseLongClause(&row)) return 0;
    // Row numbers start at 1. The check waits for the run, so compiling accepts whatever number
    // was read.
    if (!compiling && row <= 0) {
      std::string value = std::to_string(row);
      return LabelClauseFail(kMsgArgumentOutOfRange, "Label Object", value.c_str());
    }
    char name[64] = "";
    if (IsKeyword(kKwTable)) {
      NextToken();
      if (!ParseQualifiedNameClause(name)) return 0;
      // For an ordinary layer the Table part may be left out; when given it must name the layer's
      // own table, in upper or lower case. A seamless layer's name is looked up among its members
      // below.
      if (!compiling && (!layer->table || !StringsEqualNoCase(name, layer->table->name)) &&
          !IsSeamlessLayer(layer))
        return LabelClauseFail(311, name);
    }
    // A row of a seamless layer is a row of one of its members: the clause names the member,
    // whose own coordinates the label's points are kept in.
    if (!compiling && IsSeamlessLayer(layer)) {
      // A row number alone does not tell which member is meant, so here the Table part is
      // required.
      if (!*name) return LabelClauseFail(kMsgSeamlessLabelEdit, layer->table->name);
      TableRecord *table = FindSeamlessMemberByName(layer->table, name);
      if (!table) return LabelClauseFail(kMsgNotSeamlessMember, name, layer->table->name);
      // The edit is filed under the table's own name, not under the spelling typed in the clause.
      member = table->name;
      memberLayer = SeamlessMemberLayer(layer, table);
      if (!memberLayer) return LabelClauseFail(kMsgOutOfMemory);
      pointLayer = memberLayer.get();
    }
  }
  // Counts the items read. The continue in the With branch still passes through the increment, so
  // a compiled With counts as an item too.
  int items = 0;
  for (;; ++items) {
    const bool layerOnly =
        IsKeyword(kKwAuto) || IsKeyword(kKwOverlap) || IsKeyword(kKwDuplicates) ||
        IsKeyword(kKwParallel) || IsKeyword(kKwFollow) || IsKeyword(kKwPercent) ||
        IsKeyword(kKwPartialsegments) || IsKeyword(kKwMax) || IsKeyword(kKwWith) ||
        IsKeyword(kKwDefault);
    // Font, Pen, Position, Line, Offset, Visibility and LabelAlpha are in neither list, as both
    // forms of the clause accept them. A word of the wrong form is refused here, before its branch
    // can touch the settings or the edit.
    const bool objectOnly = IsKeyword(kKwText) || IsKeyword(kKwAngle) ||
                            IsKeyword(kKwAnchor) || IsKeyword(kKwCallout);
    if ((objectMode && layerOnly) || (!objectMode && objectOnly))
      return LabelClauseFail(kMsgLabelClauseInvalid);
    if (IsKeyword(kKwFont)) {
      FontStyle font = objectMode ? s->font : s->font;
      if (!ParseFontClause(&font)) return 0;
      font.sizeFraction = 0;
      if (objectMode) {
        edit.font = font;
        edit.given |= kLabelEditFont;
      } else {
        s->font = font;
        s->flags |= kLabelOwnFont;
      }
    } else if (IsKeyword(kKwPen)) {
      PenStyle pen = s->linePen;
      if (!ParsePenClause(&pen)) return 0;
      if (objectMode) {
        edit.pen = pen;
        edit.given |= kLabelEditPen;
      } else {
        s->linePen = pen;
      }
    } else if (IsKeyword(kKwPosition)) {
      NextToken();
      const int position = ParseLabelPositionWords();
      if (objectMode) {
        edit.position = static_cast<std::uint16_t>(position);
        edit.given |= kLabelEditPosition;
      } else {
        s->position = static_cast<std::uint16_t>(position);
        // The retry position is derived from the position, so the two are set together; setting
        // one alone would leave a retry that belongs to the old place.
        s->retryPosition = static_cast<std::uint16_t>(NextRetryPosition(position));
      }
    } else if (IsKeyword(kKwLine)) {
      NextToken();
      // 0 is no line, 1 a simple line, 2 an arrow. A bare Line means none, and in that case the
      // token after it is left for the next item.
      int kind = 0;
      if (IsKeyword(kKwSimple)) kind = 1;
      else if (IsKeyword(kKwArrow)) kind = 2;
      if (IsKeyword(kKwSimple) || IsKeyword(kKwArrow) || IsKeyword(kKwNone)) NextToken();
      if (objectMode) {
        edit.lineType = static_cast<std::uint16_t>(kind);
        edit.given |= kLabelEditLineType;
      } else {
        // The line type shares the flags word with the on/off settings, so just its own bits are
        // cleared and set.
        s->flags = (s->flags & ~kLabelLineTypeMask) | static_cast<std::uint32_t>(kind);
      }
    } else if (IsKeyword(kKwOffset)) {
      NextToken();
      // A bare Offset means 2.
      double value = 2;
      if (LabelClauseNumberHere() && !ParseDoubleClause(&value)) return 0;
      // The fraction is cut before the range check, so 7.9 is kept as 7, and a value less than one
      // above the limit still passes as the limit.
      const double offset = std::trunc(value);
      if (offset < 0 || offset > kLabelOffsetLimit) {
        return LabelClauseFail(kMsgLabelOffsetRange);
      }
      if (objectMode) {
        edit.offset = static_cast<std::uint16_t>(offset);
        edit.given |= kLabelEditOffset;
      } else {
        s->offset = static_cast<std::uint16_t>(offset);
      }
    } else if (IsKeyword(kKwVisibility)) {
      NextToken();
      if (IsKeyword(kKwZoom)) {
        // A zoom range belongs to the whole layer; one label can just be switched on or off.
        if (objectMode) return LabelClauseFail(kMsgLabelClauseInvalid);
        NextToken();
        double a = 0, b = 0;
        if (!ParsePointClause(&a, &b) || !CheckZoomRange(a, b)) return 0;
        // Without a Units part the numbers are in the distance unit in force, or in miles when
        // there is none.
        std::int16_t unit = static_cast<std::int16_t>(GetUnitsInForce(kUnitKindDistance));
        if (unit < 0) unit = kUnitMile;
        if (IsKeyword(kKwUnits) && !ParseUnitsClause(kUnitKindDistance, &unit)) return 0;
        // The limits may be written in either order: (10, 2) is kept as 2 to 10.
        double lo = std::min(a, b), hi = std::max(a, b);
        // Kept in the map's distance unit.
        const int mapUnit = map ? GetMapDistanceUnit(map) : unit;
        // The first check saw bare numbers; this one repeats it with the units, which are not
        // known until the Units part has been read.
        if (!CheckZoomRange(a, b, unit, mapUnit)) return 0;
        // With the map in kilometres, a range of 0 to 10 miles is kept as 0 to about 16.09.
        if (mapUnit != unit && IsLinearUnit(mapUnit) && IsLinearUnit(unit)) {
          ConvertUnits(&lo, mapUnit, lo, unit);
          ConvertUnits(&hi, mapUnit, hi, unit);
        }
        SetLabelVisibility(s, 0, lo, hi, mapUnit);
      } else {
        // A bare Visibility means On.
        int on = 1;
        if (IsKeyword(kKwOn)) NextToken();
        else if (IsKeyword(kKwOff)) {
          on = 0;
          NextToken();
        }
        if (objectMode) {
          edit.visible = static_cast<std::uint16_t>(on);
          edit.given |= kLabelEditVisible;
        } else {
          // The visibility field holds 0 for a zoom range, 1 for on and 0xFFFF for off; the writer
          // relies on the same values.
          SetLabelVisibility(s, on ? 1 : 0xFFFF, 0, 0, 0);
        }
      }
    } else if (IsKeyword(kKwAuto)) {
      NextToken();
      // Auto and Auto Retry are two separate flags. Retry must be looked for before the On or Off,
      // and Auto Retry Off leaves Auto itself as it was.
      if (IsKeyword(kKwRetry)) {
        NextToken();
        SetLabelFlag(s, kLabelAutoRetry, ParseOnOff(1) != 0);
      } else {
        SetLabelFlag(s, kLabelAuto, ParseOnOff(1) != 0);
      }
    } else if (IsKeyword(kKwOverlap)) {
      NextToken();
      // The flag says that overlap is off, so the word is stored inverted: Overlap On clears it.
      // Duplicates works the same way.
      SetLabelFlag(s, kLabelOverlapOff, ParseOnOff(1) == 0);
    } else if (IsKeyword(kKwDuplicates)) {
      NextToken();
      SetLabelFlag(s, kLabelDuplicatesOff, ParseOnOff(1) == 0);
    } else if (IsKeyword(kKwParallel)) {
      NextToken();
      // Parallel and Follow Path share one orientation field: 0 is neither, 1 parallel, 2 along
      // the path. Of several in one clause the last one holds.
      SetLabelOrientation(s, ParseOnOff(1) ? 1 : 0);
    } else if (IsKeyword(kKwFollow)) {
      NextToken();
      if (!IsKeyword(kKwPath)) return LabelClauseFail(kMsgLabelClauseInvalid);
      NextToken();
      SetLabelOrientation(s, 2);
    } else if (IsKeyword(kKwPercent)) {
      NextToken();
      if (!IsKeyword(kKwOver)) return LabelClauseFail(kMsgLabelClauseInvalid);
      NextToken();
      double value = 0;
      if (!ParseDoubleClause(&value)) return 0;
      // Unlike Offset, the range is checked before the fraction is cut: 100.5 is refused, while
      // 12.7 is kept as 12.
      if (value < 0 || value > 100) return LabelClauseFail(kMsgPercentOverRange);
      s->percentOver = static_cast<std::uint16_t>(value);
    } else if (IsKeyword(kKwPartialsegments)) {
      NextToken();
      SetLabelFlag(s, kLabelPartialSegments, ParseOnOff(1) != 0);
    } else if (IsKeyword(kKwMax)) {
      NextToken();
      // A bare Max means no limit. A negative number becomes 0, and a number at or above
      // kLabelNoMaximum becomes no limit without going through the cast.
      double value = kLabelNoMaximum;
      if (LabelClauseNumberHere() && !ParseDoubleClause(&value)) return 0;
      if (value < 0) value = 0;
      s->maxLabels = value >= kLabelNoMaximum ? kLabelNoMaximum
                                              : static_cast<std::uint32_t>(value);
    } else if (IsKeyword(kKwWith)) {
      NextToken();
      MemHandle code = nullptr;
      std::uint16_t kind = 0;
      // A failed parse may still have handed over code, which is freed here.
      if (!ParseExpressionCode(&code, &kind) || !code) {
        if (code) ffree2(&code);
        return 0;
      }
      // Compiling stops at the syntax: the names are not looked up and the settings keep their
      // expression.
      if (compiling) {
        ffree2(&code);
        continue;
      }
      // The text kept is the expression as typed: bound, a column alias of a query would
      // read as the column of the query's source table, a name the query does not have.
      char typed[512] = "";
      {
        unsigned type = 0;
        int width = 0;
        // Errors are saved around this conversion because its failure is no failure of the clause:
        // typed is then left empty and the text made after binding is kept instead.
        SavedErrors saved;
        SaveErrors(&saved);
        if (!ExpressionToText(static_cast<const ExpressionCode *>(code), &type, &width, typed, sizeof typed, 0))
          typed[0] = '\0';
        RestoreErrors(&saved);
      }
      // Every name must be a column of the layer's table (a seamless layer's: its members'):
      // checked now, before anything of the statement changes.
      void *tables[1] = {LabelColumnsTable(layer)};
      // Binding works on the code itself, which is why the typed text had to be taken before this
      // call.
      if (!tables[0] || !ResolveExpressionNames(1, tables, &code)) {
        if (code) ffree2(&code);
        if (!GetErrorCode()) return LabelClauseFail(kMsgLabelClauseInvalid);
        return 0;
      }
      char text[512] = "";
      unsigned type = 0;
      int width = 0;
      const int ok = ExpressionToText(static_cast<const ExpressionCode *>(code), &type, &width,
                                      text, sizeof text, 0);
      // Freed before the result is judged, so the failing and the successful way out both leave no
      // code behind.
      ffree2(&code);
      if (!ok || !text[0] || std::strlen(text) > 255) return LabelClauseFail(kMsgLabelClauseInvalid);
      if (!SetLabelExpressionText(s, typed[0] ? typed : text)) return 0;
    } else if (IsKeyword(kKwDefault)) {
      NextToken();
      SetLabelDefaults(s);
    } else if (IsKeyword(kKwLabelalpha)) {
      NextToken();
      std::int32_t n = 0;
      if (!ParseLongClause(&n)) return 0;
      if (n < 0 || n > 255) {
        std::string value = std::to_string(n);
        return LabelClauseFail(kMsgArgumentOutOfRange, "labelalpha", value.c_str());
      }
      // The opacity is the layer's: one label has none of its own, and a clause about one
      // label leaves the layer's other labels as they were.
      if (!objectMode) s->alpha = static_cast<std::uint16_t>(n);
    } else if (IsKeyword(kKwText)) {
      NextToken();
      char *text = nullptr;
      if (!ParseTextHandleClause(&text, 0)) return 0;
      // The escapes are converted in the buffer itself, and the returned length decides how much
      // of it is copied. A missing text counts as an empty one, and the edit still records that a
      // text was given.
      const std::int32_t length = text ? ConvertTextEscapes(text) : 0;
      edit.text.assign(text ? text : "", text ? static_cast<std::size_t>(length) : 0);
      if (text) ffree2(&text);
      edit.given |= kLabelEditText;
    } else if (IsKeyword(kKwAngle)) {
      NextToken();
      // The angle is kept in tenths of a degree: the writer divides by 10, so 455 is written as
      // 45.5.
      std::int16_t angle = 0;
      if (!ParseTextAngle(&angle)) return 0;
      edit.angle = angle;
      edit.given |= kLabelEditAngle;
    } else if (IsKeyword(kKwAnchor) || IsKeyword(kKwCallout)) {
      // Which of the two words it is must be noted before NextToken moves past it.
      const bool anchor = IsKeyword(kKwAnchor);
      NextToken();
      double x = 0, y = 0;
      if (!ParsePointClause(&x, &y)) return 0;
      // For a seamless layer the point goes into the member's system, not that of the layer
      // itself.
      const IntPoint p = MapPointToLayer(map, pointLayer, DblPoint{x, y});
      if (anchor) {
        edit.anchor = p;
        edit.given |= kLabelEditAnchor;
      } else {
        edit.callout = p;
        edit.given |= kLabelEditCallout;
      }
    } else {
      // The first word that is no item ends the clause and stays the current token for the caller.
      break;
    }
  }
  // A Label with nothing after it is an error, and so is Label Object with just a row. An error
  // already posted is kept, as it is the more exact one.
  if (items == 0) {
    if (!GetErrorCode()) PostError(4, kMsgLabelClauseInvalid, nullptr, nullptr);
    return 0;
  }
  // Applied only once the whole clause has been read, so a clause that fails partway leaves the
  // row's label as it was.
  if (objectMode && !compiling) ApplyLabelRowEdit(s, row, edit, member.c_str());
  return 1;
}

// Writes one Label Object clause per edited row, each on its own line, first the rows of the
// layer's own table and then those of seamless members. The points are turned back from the
// layer's internal units into the map's coordinates.
std::string EditedLabelClausesText(const LabelSettings *s, const TableRecord *) {
  std::string out;
  if (!s) return out;
  const MapWindowRecord *map = s->owner ? s->owner->owner : nullptr;
  char clause[512];
  auto write = [&](const std::string &member, const LayerRecord *pointLayer, std::int32_t row,
                   const LabelRowEdit &e) {
    out += "    Label Object " + std::to_string(row);
    // The Table part must come straight after the row number, since the reader looks for it
    // nowhere else.
    if (!member.empty()) out += " Table " + member;
    if (e.given & kLabelEditVisible) out += e.visible ? " Visibility On" : " Visibility Off";
    if (e.given & kLabelEditAnchor) {
      const DblPoint p = LayerPointToMap(map, pointLayer, e.anchor);
      out += " Anchor (" + LabelNumberText(p.x) + "," + LabelNumberText(p.y) + ")";
    }
    if (e.given & kLabelEditText) out += " Text " + QuotedLabelText(e.text);
    if (e.given & kLabelEditAngle) out += " Angle " + LabelNumberText(e.angle / 10.0);
    if (e.given & kLabelEditPosition) {
      FormatLabelPosition(e.position, clause, sizeof clause);
      // The position text is appended as it comes, while the font and pen texts get a blank in
      // front.
      out += clause;
    }
    if (e.given & kLabelEditFont) {
      FormatFontClause(e.font, clause, sizeof clause);
      out += std::string(" ") + clause;
    }
    if (e.given & kLabelEditPen) {
      FormatPenClause(e.pen, clause, sizeof clause);
      // Trailing blanks are dropped so that one blank separates the pen from the next item.
      std::string pen = clause;
      while (!pen.empty() && pen.back() == ' ') pen.pop_back();
      out += " " + pen;
    }
    if (e.given & kLabelEditLineType)
      out += e.lineType == 1 ? " Line Simple" : e.lineType == 2 ? " Line Arrow" : " Line None";
    if (e.given & kLabelEditOffset) out += " Offset " + std::to_string(e.offset);
    if (e.given & kLabelEditCallout) {
      const DblPoint p = LayerPointToMap(map, pointLayer, e.callout);
      out += " Callout (" + LabelNumberText(p.x) + "," + LabelNumberText(p.y) + ")";
    }
    out += "\n";
  };
  for (const auto &[row, e] : s->edits) write(std::string(), s->owner, row, e);
  // A seamless layer's: each names its member, in whose coordinates its points are kept.
  for (const auto &[name, edits] : s->memberEdits) {
    TableRecord *table = IsSeamlessLayer(s->owner) ? FindSeamlessMemberByName(s->owner->table, name.c_str()) : nullptr;
    std::shared_ptr<LayerRecord> memberLayer = SeamlessMemberLayer(s->owner, table);
    // Without the member's layer its points could not be converted, so the edits of such a member
    // are passed over.
    if (!memberLayer) continue;
    for (const auto &[row, e] : edits) write(name, memberLayer.get(), row, e);
  }
  return out;
}

namespace {

// The expression the layer really labels with: its own, or the default one for its columns when
// none was set. The result is empty when there is neither, and comparisons use this text, so a
// default written out in full equals one left unset.
std::string LabelExpressionOf(const LabelSettings *s) {
  std::string expression = s->expression;
  if (expression.empty() && s->owner && s->owner->table) {
    char text[300] = "";
    if (DefaultLabelExpressionText(LabelColumnsTable(s->owner), text, sizeof text)) expression = text;
  }
  return expression;
}

// The zoom limits count only when visibility is 0, the zoom range; left-over limits of a layer
// that is simply on or off make no difference.
bool LabelVisibilityEqual(const LabelSettings *a, const LabelSettings *b) {
  return a->visibility == b->visibility &&
         (a->visibility != 0 || (a->zoomMin == b->zoomMin && a->zoomMax == b->zoomMax));
}

}  // namespace

// With a source, writes the items in which s differs from it; without one, writes every item. The
// answer is empty when there is no label expression or when nothing differs.
std::string LabelClauseChanges(const LabelSettings *source, const LabelSettings *s,
                               const MapWindowRecord *map) {
  if (!s) return {};
  const std::string expression = LabelExpressionOf(s);
  if (expression.empty()) return {};
  const LabelSettings *from = source;
  if (from && LabelExpressionOf(from) == expression && LabelSettingsEqual(from, s)) return {};
  // An item is written unless the source is given and holds the same value.
  auto differs = [from, s](auto value) { return !from || value(from) != value(s); };
  char clause[512];
  std::string out = " Label";
  const int line = GetLabelLineType(s);
  if (differs([](const LabelSettings *x) { return GetLabelLineType(x); }))
    out += line == 1 ? " Line Simple" : line == 2 ? " Line Arrow" : " Line None";
  if (differs([](const LabelSettings *x) { return int(x->position); })) {
    FormatLabelPosition(s->position, clause, sizeof clause);
    out += clause;
  }
  // Fonts, pens, the expression and visibility have comparisons of their own, so they do not go
  // through differs.
  if (!from || !FontStylesEqual(from->font, s->font)) {
    FormatFontClause(s->font, clause, sizeof clause);
    out += std::string(" ") + clause;
  }
  if (!from || !PenStylesEqual(from->linePen, s->linePen)) {
    FormatPenClause(s->linePen, clause, sizeof clause);
    std::string pen = clause;
    while (!pen.empty() && pen.back() == ' ') pen.pop_back();
    out += " " + pen;
  }
  if (!from || LabelExpressionOf(from) != expression) out += "\n    With " + expression;
  if (differs([](const LabelSettings *x) { return int(x->orientation); }))
    out += s->orientation == 1 ? " Parallel On" : s->orientation == 2 ? " Follow Path"
                                                                      : " Parallel Off";
  if (differs([](const LabelSettings *x) { return int(x->percentOver); }))
    out += " Percent Over " + std::to_string(s->percentOver);
  if (differs([](const LabelSettings *x) { return IsLabelAuto(x); }))
    out += IsLabelAuto(s) ? " Auto On" : " Auto Off";
  if (differs([](const LabelSettings *x) { return IsLabelOverlapOff(x); }))
    out += IsLabelOverlapOff(s) ? " Overlap Off" : " Overlap On";
  if (differs([](const LabelSettings *x) { return IsLabelPartialSegments(x); }))
    out += IsLabelPartialSegments(s) ? " PartialSegments On" : " PartialSegments Off";
  if (differs([](const LabelSettings *x) { return IsLabelDuplicatesOff(x); }))
    out += IsLabelDuplicatesOff(s) ? " Duplicates Off" : " Duplicates On";
  if (differs([](const LabelSettings *x) { return int(x->offset); }))
    out += " Offset " + std::to_string(s->offset);
  // No limit is written as a bare Max, which the reader turns back into kLabelNoMaximum.
  if (differs([](const LabelSettings *x) { return x->maxLabels; }))
    out += s->maxLabels == kLabelNoMaximum ? std::string(" Max")
                                           : " Max " + std::to_string(s->maxLabels);
  if (!from || !LabelVisibilityEqual(from, s)) {
    if (s->visibility == 0) {
      char unit[48] = "";
      // The range is written in the map's distance unit. Without a map it keeps the unit of the
      // settings, or miles when that is 0xFFFF, which stands for no unit.
      const int mapUnit = map ? GetMapDistanceUnit(map)
                              : (s->zoomUnit == 0xFFFF ? static_cast<int>(kUnitMile) : s->zoomUnit);
      double lo = s->zoomMin, hi = s->zoomMax;
      // Converts copies, so the settings keep their own numbers. A range of 0 to 10 in miles is
      // written as 0 to about 16.09 for a map in kilometres. With no unit recorded the numbers go
      // out as they are.
      if (s->zoomUnit != 0xFFFF && s->zoomUnit != mapUnit && IsLinearUnit(s->zoomUnit) &&
          IsLinearUnit(mapUnit)) {
        ConvertUnits(&lo, mapUnit, lo, s->zoomUnit);
        ConvertUnits(&hi, mapUnit, hi, s->zoomUnit);
      }
      UnitAbbreviation(mapUnit, unit, sizeof unit);
      out += "\n    Visibility Zoom (" + LabelNumberText(lo) + ", " + LabelNumberText(hi) +
             ") Units \"" + unit + "\"";
    } else {
      // Any value but 0 and 1 is written as Off.
      out += s->visibility == 1 ? " Visibility On" : " Visibility Off";
    }
  }
  if (differs([](const LabelSettings *x) { return IsLabelAutoRetry(x); }))
    out += IsLabelAutoRetry(s) ? " Auto Retry On" : " Auto Retry Off";
  if (differs([](const LabelSettings *x) { return int(x->alpha); })) {
    FormatLabelAlphaClause(static_cast<std::int16_t>(s->alpha), clause, sizeof clause);
    out += clause;
  }
  out += "\n";
  return out;
}

// The full clause of the layer, followed by the clauses of its edited rows. When there is no label
// expression the first part is empty and the edited rows are left out as well.
std::string LabelClauseText(const LabelSettings *s, const MapWindowRecord *map) {
  if (!s) return {};
  std::string out = LabelClauseChanges(nullptr, s, map);
  if (out.empty()) return out;
  return out + EditedLabelClausesText(s, s->owner ? s->owner->table : nullptr);
}

}  // namespace cv
