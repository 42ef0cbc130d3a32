// The DXF clauses of the Import and Export statements. Import: UseTNameAsPrefix n,
// Warnings On|Off, Preserve AttributeData, Preserve Blocks [As MultiPolygonRgns],
// CoordSys ..., AutoFlip, Transform (x1, y1) (x2, y2) (X1, Y1) (X2, Y2), Read Integer|Float
// As Decimal, Store Handles|Elevation|VisibleOnly ..., Layer "name" [Into "file"]
// [Preserve ...]. Export: Preserve AttributeData, Preserve MultiPolygonRgns [As Blocks],
// ASCII [DecimalPlaces n] or Binary, Version 12|13, Transform four points.
#include "statements/interchange/dxf_clauses.h"

#include <cstdio>
#include <cstring>

#include "language/clauses/clause_parsers.h"
#include "foundation/error_stack.h"
#include "statements/interchange/file_formats.h"
#include "language/lexer/keywords.h"
#include "foundation/mbstring.h"
#include "foundation/memory_handle.h"
#include "foundation/paths.h"
#include "language/lexer/token.h"
#include "foundation/vfile.h"
#include "foundation/message_ids.h"

namespace cv {

namespace {

// Coordinates land as x1, y1, x2, y2 in each array. The && chain stops at the first point that
// fails, so on false the arrays may be partly filled.
bool ParseFourPoints(double *source, double *dest) {
  return ParsePointClause(&source[0], &source[1]) && ParsePointClause(&source[2], &source[3]) &&
         ParsePointClause(&dest[0], &dest[1]) && ParsePointClause(&dest[2], &dest[3]);
}

// True when the two corners share an x or a y, so the rectangle has no width or no height: (0, 0)
// (10, 0) gives r[1] == r[3].
bool Degenerate(const double *r) { return r[0] == r[2] || r[1] == r[3]; }

// Preserve AttributeData / Preserve Blocks [As MultiPolygonRgns], the word Preserve read.
int ParseImportPreserve(int *attributeData, int *blocks) {
  if (IsKeyword(kKwAttributedata)) {
    NextToken();
    *attributeData = 1;
    return 1;
  }
  // ExpectKeyword moves past the word itself when it matches, so no NextToken follows it, unlike
  // after IsKeyword.
  if (!ExpectKeyword(kKwBlocks)) return 0;
  *blocks = 1;
  // The As part is optional and changes nothing in the result, but once As is read only
  // MultiPolygonRgns may follow.
  if (IsKeyword(kKwAs)) {
    NextToken();
    if (!ExpectKeyword(kKwMultipolygonrgns)) return 0;
  }
  return 1;
}

}  // namespace

// Keep this list in step with the branches of ParseDxfImportClause: a word listed here without a
// branch there ends in its final return 0, which posts no error.
bool IsDxfImportClause() {
  static const unsigned words[] = {kKwUsetnameasprefix, kKwWarnings, kKwPreserve, kKwCoordsys, kKwAutoflip,
                                   kKwTransform, kKwRead, kKwStore, kKwLayer};
  for (unsigned w : words)
    if (IsKeyword(w)) return true;
  return false;
}

int ParseDxfImportClause(DxfImportOptions *o) {
  if (IsKeyword(kKwUsetnameasprefix)) {
    NextToken();
    std::int32_t n = 0;
    if (!ParseLongClause(&n)) return 0;
    // Held to 0..31: -5 becomes 0 and 40 becomes 31.
    o->prefixLength = n < 0 ? 0 : n > 31 ? 31 : n;
    return 1;
  }
  if (IsKeyword(kKwWarnings)) {
    NextToken();
    if (IsKeyword(kKwOff)) {
      NextToken();
      o->warningsOff = true;
    } else {
      // Warnings with neither On nor Off counts as On, and the word that follows is left for the
      // next clause.
      if (IsKeyword(kKwOn)) NextToken();
      o->warningsOff = false;
    }
    return 1;
  }
  if (IsKeyword(kKwPreserve)) {
    NextToken();
    // Seeded with the present settings, since one Preserve clause sets just one of the two and
    // must leave the other as it was.
    int a = o->attributeData, b = o->blocksAsRegions;
    if (!ParseImportPreserve(&a, &b)) return 0;
    o->attributeData = a != 0;
    o->blocksAsRegions = b != 0;
    return 1;
  }
  if (IsKeyword(kKwCoordsys)) {
    NextToken();
    std::int16_t projection = 0;
    DblRect bounds{};
    if (!ParseCoordSysClause(&projection, &o->coordSys, &bounds)) return 0;
    o->coordSysGiven = true;
    return 1;
  }
  if (IsKeyword(kKwAutoflip)) {
    NextToken();
    o->autoFlip = true;
    return 1;
  }
  if (IsKeyword(kKwTransform)) {
    NextToken();
    double s[4], d[4];
    if (!ParseFourPoints(s, d)) return 0;
    // A degenerate rectangle on either side is no error: the clause counts as read, but a
    // transform from an earlier clause stays in force.
    if (!Degenerate(s) && !Degenerate(d)) {
      std::memcpy(o->source, s, sizeof s);
      std::memcpy(o->dest, d, sizeof d);
      o->transformGiven = true;
    }
    return 1;
  }
  if (IsKeyword(kKwRead)) {
    NextToken();
    // Kept in a variable because the tokens move on before the choice is used.
    const bool integer = IsKeyword(kKwInteger) != 0;
    if (!integer && !ExpectKeyword(kKwFloat)) return 0;
    if (integer) NextToken();
    if (!ExpectKeyword(kKwAs) || !ExpectKeyword(kKwDecimal)) return 0;
    (integer ? o->integerAsDecimal : o->floatAsDecimal) = true;
    return 1;
  }
  if (IsKeyword(kKwStore)) {
    NextToken();
    int flags = 0;
    // Takes the flag words in any order until another word stands there; Store Handles Elevation
    // leaves flags at 2. Store with none of them is refused below.
    for (;;) {
      if (IsKeyword(kKwHandles)) o->storeHandles = true;
      else if (IsKeyword(kKwElevation)) o->storeElevation = true;
      else if (IsKeyword(kKwVisibleonly)) o->visibleOnly = true;
      else break;
      ++flags;
      NextToken();
    }
    if (!flags) {
      char found[64] = "";
      if (HasCurrentToken()) TokenText(CurrentToken(), found, sizeof found);
      PostError(4, kMsgStoreWithoutFlag, found, nullptr);
      return 0;
    }
    return 1;
  }
  if (IsKeyword(kKwLayer)) {
    NextToken();
    char *name = nullptr;
    if (!ParseTextHandle(&name)) return 0;
    DxfImportLayer layer;
    // Copied and cut to 31 bytes before the handle is freed; a null name becomes an empty one.
    layer.name = std::string(name ? name : "").substr(0, 31);
    ffree2(&name);
    // Into and Preserve may come in any order and repeat; a later Into replaces the earlier
    // target.
    for (;;) {
      if (IsKeyword(kKwInto)) {
        NextToken();
        char target[kMaxPath];
        if (!ParseFileNameClause(target, sizeof target)) return 0;
        // A target without an extension gets one, so "roads" becomes "roads.TAB"; the size passed
        // is the room left after the name.
        if (*target && !PathHasExtension(target)) {
          const std::size_t n = std::strlen(target);
          strcpyn(target + n, ".TAB", sizeof target - n);
        }
        layer.target = target;
      } else if (IsKeyword(kKwPreserve)) {
        NextToken();
        // A negative layer setting means none was given for this layer; it is parsed as 0.
        int a = layer.attributeData < 0 ? 0 : layer.attributeData;
        int b = layer.blocksAsRegions < 0 ? 0 : layer.blocksAsRegions;
        const int wasA = a, wasB = b;
        if (!ParseImportPreserve(&a, &b)) return 0;
        // Written back only if changed, so the setting not named stays negative. From -1 and -1,
        // Preserve AttributeData leaves 1 and -1.
        if (a != wasA) layer.attributeData = a;
        if (b != wasB) layer.blocksAsRegions = b;
      } else {
        break;
      }
    }
    // Reached only once the whole clause is read, so a failed one adds no layer.
    o->layers.push_back(layer);
    return 1;
  }
  return 0;
}

bool IsDxfExportClause() {
  static const unsigned words[] = {kKwPreserve, kKwAscii, kKwBinary, kKwDecimalplaces, kKwVersion, kKwTransform};
  for (unsigned w : words)
    if (IsKeyword(w)) return true;
  return false;
}

// The caller passes the same state for every clause of a statement, as it remembers whether ASCII
// or Binary came before.
int ParseDxfExportClause(DxfExportOptions *o, DxfExportClauseState *state) {
  char found[64] = "";
  // Taken before any NextToken, so that the conflict message can name the word that opened the
  // clause.
  if (HasCurrentToken()) TokenText(CurrentToken(), found, sizeof found);
  if (IsKeyword(kKwPreserve)) {
    NextToken();
    if (IsKeyword(kKwAttributedata)) {
      NextToken();
      o->attributeData = true;
      return 1;
    }
    if (!ExpectKeyword(kKwMultipolygonrgns)) return 0;
    if (IsKeyword(kKwAs)) {
      NextToken();
      if (!ExpectKeyword(kKwBlocks)) return 0;
    }
    o->multiPolygonRegions = true;
    return 1;
  }
  if (IsKeyword(kKwAscii) || IsKeyword(kKwBinary)) {
    const bool binary = IsKeyword(kKwBinary) != 0;
    // Only the opposite word conflicts: ASCII twice passes, while Binary after ASCII is refused.
    if ((binary && state->ascii) || (!binary && state->binary)) {
      PostError(4, kMsgExportClause, found, binary ? "ASCII" : "Binary");
      return 0;
    }
    NextToken();
    (binary ? state->binary : state->ascii) = true;
    o->text = !binary;
    return 1;
  }
  if (IsKeyword(kKwDecimalplaces)) {
    NextToken();
    std::int32_t n = 0;
    if (!ParseLongClause(&n)) return 0;
    // Held to 0..16, so 20 becomes 16.
    o->decimals = n < 0 ? 0 : n > 16 ? 16 : n;
    return 1;
  }
  if (IsKeyword(kKwVersion)) {
    NextToken();
    std::int32_t n = 0;
    if (!ParseLongClause(&n)) return 0;
    // Any number is accepted and mapped to one of two: 9 gives 12, 14 gives 13.
    o->version = n < 13 ? 12 : 13;  // the release 12 layout, or that of release 13
    return 1;
  }
  if (IsKeyword(kKwTransform)) {
    NextToken();
    if (!ParseFourPoints(o->source, o->dest)) return 0;
    o->transformGiven = true;
    return 1;
  }
  return 0;
}

}  // namespace cv
