// Placement clauses shared by the statements that make document windows. A size of 0
// leaves the size to the cascade, as no size clause does.
#include "statements/windows/window_placement_clauses.h"

#include <cstdint>

#include "language/clauses/clause_parsers.h"
#include "language/interpreter/interpreter.h"
#include "language/lexer/keywords.h"
#include "language/lexer/token.h"
#include "foundation/units.h"
#include "windows/registry/window_registry.h"

namespace cv {

// With pair set, second must point to a value; otherwise it is not used and may be null.
int ParsePaperDistance(double *value, int pair, double *second) {
  if (pair ? !ParsePointClause(value, second) : !ParseDoubleClause(value)) return 0;
  // Below syntax version 200 the numbers are taken as inches as they stand, and a Units word is
  // left unread as the current token.
  if (SyntaxVersion() < 200) return 1;
  std::int16_t unit = static_cast<std::int16_t>(GetUnitsInForce(kUnitKindPaper));
  if (unit < 0) unit = kUnitInch;
  if (IsKeyword(kKwUnits) && !ParseUnitsClause(kUnitKindPaper, &unit)) return 0;
  if (IsCompileMode()) return 1;
  // The target unit comes before the value and its own unit: 2.54 in centimetres becomes 1.
  ConvertUnits(value, kUnitInch, *value, unit);
  if (pair) ConvertUnits(second, kUnitInch, *second, unit);
  return 1;
}

int ParseWindowPlacementClause(WindowPlacementClauses *place, int *read) {
  *read = 1;
  if (IsKeyword(kKwPosition)) {
    NextToken();
    place->position = true;
    // The range checks expect inches, so they must follow the conversion; a failed parse skips
    // them.
    return ParsePaperDistance(&place->x, 1, &place->y) &&
           CheckWindowPlacementInches(place->x, 0, 0, "Position x") &&
           CheckWindowPlacementInches(place->y, 1, 0, "Position y");
  }
  if (IsKeyword(kKwWidth)) {
    NextToken();
    return ParsePaperDistance(&place->width, 0, nullptr) &&
           (place->width == 0 || CheckWindowPlacementInches(place->width, 0, 1, "Width"));
  }
  if (IsKeyword(kKwHeight)) {
    NextToken();
    return ParsePaperDistance(&place->height, 0, nullptr) &&
           (place->height == 0 || CheckWindowPlacementInches(place->height, 1, 1, "Height"));
  }
  if (IsKeyword(kKwMin) || IsKeyword(kKwMax)) {
    place->show = IsKeyword(kKwMin) ? 1 : 2;
    NextToken();
    return 1;
  }
  *read = 0;
  return 1;
}

// Sizes are converted first and then shifted by the position. At 96 pixels an inch, Position (1,
// 2) Width 4 Height 3 gives 96, 192, 480, 480. A size of 0 leaves right equal to left, or bottom
// equal to top.
void WindowPlacementRect(const WindowPlacementClauses &place, int rect[4]) {
  rect[0] = 0;
  rect[1] = 0;
  rect[2] = InchesToPixelsX(place.width);
  rect[3] = InchesToPixelsY(place.height);
  if (place.position) {
    rect[0] = InchesToPixelsX(place.x);
    rect[1] = InchesToPixelsY(place.y);
    rect[2] += rect[0];
    rect[3] += rect[1];
  }
}

}  // namespace cv
