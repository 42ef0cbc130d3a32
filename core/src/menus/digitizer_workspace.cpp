// The digitizer's setup in a workspace: it belongs to the run, not to a window, so it is
// written once, after the windows, as the Set Digitizer statement that makes it again.
// The points are written in the units they were given in (degrees when they were entered
// as longitude and latitude), twelve significant digits each.
#include <cstdio>
#include <string>

#include "coordsys/coordsys.h"
#include "menus/digitizer.h"
#include "foundation/units.h"

namespace cv {

namespace {

std::string Twelve(double v) {
  char text[40];
  std::snprintf(text, sizeof text, "%.12g", v);
  return text;
}

std::string Quoted(const char *text) {
  std::string out = "\"";
  for (const char *c = text; *c; ++c) {
    out += *c;
    if (*c == '"') out += '"';
  }
  return out + "\"";
}

}  // namespace

std::string DigitizerWorkspaceText() {
  // A run that never set the digitizer up has nothing to write: the tablet's library is
  // not looked for on its account (each workspace at the exit would do it otherwise).
  const DigitizerState *st = DigitizerStateIfMade();
  if (!st || st->points.empty()) return "";
  const bool geographic = (st->flags & kDigitizerGeographic) != 0;
  std::string out = "Set Digitizer\n";
  for (std::size_t i = 0; i < st->points.size(); ++i) {
    const ControlPointRecord &p = st->points[i];
    const double x = geographic ? p.longitude : p.mapX, y = geographic ? p.latitude : p.mapY;
    out += "  (" + Twelve(x) + "," + Twelve(y) + ") (" + std::to_string(p.tabletX) + "," +
           std::to_string(p.tabletY) + ") Label " + Quoted(p.name);
    out += i + 1 < st->points.size() ? ",\n" : "\n";
  }
  char clause[600] = "";
  if (!CoordSysToText(&st->setupCoordSys, clause, sizeof clause, 0)) return "";
  out += std::string("  ") + clause + "\n";
  char unit[64] = "";
  UnitKeyword(geographic ? kUnitDegree : CoordSysUnits(&st->setupCoordSys), unit, sizeof unit);
  if (*unit) out += "  Units " + Quoted(unit) + "\n";
  out += "  Width " + std::to_string(st->setupSize[0]) + " Height " + std::to_string(st->setupSize[1]) + "\n";
  out += "  Resolution " + std::to_string(st->setupResolution[0]) + ", " + std::to_string(st->setupResolution[1]) + "\n";
  out += "  Button " + std::to_string(st->buttons.primaryButton) + ", " + std::to_string(st->buttons.secondaryButton) + "\n";
  out += std::string("  Mode ") + (IsDigitizingOn() ? "On" : "Off") + "\n";
  return out;
}

}  // namespace cv
