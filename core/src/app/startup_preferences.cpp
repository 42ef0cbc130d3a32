// The stored preferences that take effect when the application starts: the screen
// calibration, the default styles of new objects, the application's coordinate system and
// its paper, distance and area units. A field that holds something this version cannot use
// (a unit of the wrong kind, a clause that does not parse) leaves the setting in force.
#include <cstring>

#include "app/app.h"
#include "byte_order.h"
#include "coordsys/coordsys.h"
#include "render/fonts.h"
#include "preference_dialogs/preference_dialogs.h"
#include "settings/preferences.h"
#include "render/style_clause.h"
#include "render/style_records.h"
#include "foundation/units.h"

namespace cv {

namespace {

bool StoredShort(int section, int position, int *value) {
  unsigned char b[2] = {};
  if (!GetPreference(b, section, position, 2)) return false;
  *value = static_cast<std::int16_t>(GetU16(b));
  return true;
}

double StoredDouble(int section, int position) {
  unsigned char b[8] = {};
  if (!GetPreference(b, section, position, 8)) return 0.0;
  return GetDouble(b);
}

bool UnitFitsKind(int kind, int unit) {
  char keyword[64];
  if (unit < 0 || !UnitKeyword(unit, keyword, sizeof keyword) || !keyword[0]) return false;
  if (IsSpecialUnit(unit)) return false;
  return kind == kCurrentAreaUnits ? !IsLinearUnit(unit) : IsLinearUnit(unit) != 0;
}

void ApplyStoredUnits(int kind, int position) {
  int unit = -1;
  if (StoredShort(kPrefGeneral, position, &unit) && UnitFitsKind(kind, unit)) SetCurrentUnits(kind, unit);
}

void ApplyStoredCoordSys() {
  char clause[301] = {};
  if (!GetPreference(clause, kPrefMap, 750, 300) || !clause[0]) return;
  CoordSys cs{};
  if (!CoordSysFromClauseText(&cs, clause, 1)) return;
  ApplyCurrentCoordSys(&cs);
}

}  // namespace

void ApplyStartupPreferences() {
  int calibrated = 0;
  if (StoredShort(kPrefGeneral, 24, &calibrated))
    SetScreenCalibration(calibrated != 0, StoredDouble(kPrefGeneral, 8), StoredDouble(kPrefGeneral, 16));
  // The faces are looked up when first wanted: a session that draws no text never reads
  // the machine's font set-up.
  StyleSet styles = CurrentStylesAsStored();
  StoredStyleSet stored{};
  if (GetPreference(stored.bytes, kPrefMap, 340, sizeof stored.bytes)) UnpackStyleSetKeepingFaces(stored, &styles);
  // Without a stored text style (a new user's preferences hold the styles of before the
  // default fonts were known) new text takes the base default font.
  if (!styles.font.faceName[0]) styles.font = GetDefaultFontAsNamed(0);
  SetCurrentStylesWithStoredFaces(styles);
  ApplyStoredCoordSys();
  ApplyStoredUnits(kCurrentDistanceUnits, 3808);
  ApplyStoredUnits(kCurrentAreaUnits, 3810);
  ApplyStoredUnits(kCurrentPaperUnits, 30);
}

}  // namespace cv
