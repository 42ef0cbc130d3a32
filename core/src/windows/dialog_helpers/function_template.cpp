// What the Expression dialog writes after a function picked from its list: the argument
// list the function asks for, so that the user fills it in rather than remembers it. The
// measuring functions get the object column and the session's current unit (the unit the
// user works in, written out so the expression does not change meaning when the session's
// unit changes later); a time is formatted with the locale's own picture; every other
// function gets an empty pair of parentheses with the caret between them.
#include <cstdio>
#include <cstring>
#include <string>

#include "language/builtins/builtin_table.h"
#include "coordsys/coordsys.h"
#include "windows/dialog_helpers/list_pair_chooser.h"
#include "foundation/locale_format.h"
#include "foundation/mbstring.h"
#include "foundation/res_string.h"
#include "foundation/units.h"

namespace cv {

namespace {

constexpr unsigned kTextEmptyArguments = 6036;
constexpr unsigned kTextEveryRow = 6037;
constexpr unsigned kTextObjectArgument = 6038;
constexpr unsigned kTextObjectAndUnit = 6040;
constexpr unsigned kTextTimeAndPicture = 6059;
constexpr unsigned kTextCountFunction = 6247;

bool NameIsOneOf(const char *name, std::initializer_list<const char *> names) {
  for (const char *n : names)
    if (StringsEqualNoCase(name, n)) return true;
  return false;
}

std::string Formatted(unsigned textId, const char *argument) {
  char out[160] = "";
  std::snprintf(out, sizeof out, LoadResString(textId), argument);
  return out;
}

std::string UnitText(int kind) {
  char abbreviation[41] = "";
  UnitAbbreviation(GetCurrentUnits(kind), abbreviation, sizeof abbreviation);
  return abbreviation;
}

}  // namespace

std::string CompleteFunctionTemplate(const std::string &name, int *caretBack) {
  int back = 0;
  std::string appended;
  if (StringsEqualNoCase(name.c_str(), LoadResString(kTextCountFunction))) {
    appended = LoadResString(kTextEveryRow);
  } else {
    const BuiltinFunctionRow *row = BuiltinRow(FindBuiltinRow(name.c_str()));
    const char *known = row ? row->name : "";
    if (NameIsOneOf(known, {"Area", "CartesianArea", "SphericalArea"})) {
      appended = Formatted(kTextObjectAndUnit, UnitText(kCurrentAreaUnits).c_str());
    } else if (NameIsOneOf(known, {"Perimeter", "CartesianPerimeter", "SphericalPerimeter", "ObjectLen",
                                   "CartesianObjectLen", "SphericalObjectLen"})) {
      appended = Formatted(kTextObjectAndUnit, UnitText(kCurrentDistanceUnits).c_str());
    } else if (NameIsOneOf(known, {"CentroidX", "CentroidY", "Centroid", "PointToMGRS$"})) {
      appended = LoadResString(kTextObjectArgument);
    } else if (NameIsOneOf(known, {"FormatTime$"})) {
      char picture[32] = "";
      GetTimeFormatPattern(1, picture, sizeof picture);
      appended = Formatted(kTextTimeAndPicture, picture);
    } else {
      appended = LoadResString(kTextEmptyArguments);
      back = 1;
    }
  }
  if (caretBack) *caretBack = back;
  return name + appended;
}

}  // namespace cv
