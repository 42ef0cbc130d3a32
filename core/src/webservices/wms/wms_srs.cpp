// SRS texts of WMS requests as coordinate systems of the projection file (wms_tables.h):
// "EPSG:n" by its number; "CRS:84", "CRS:83" and "CRS:27" name the longitude/latitude
// systems 4326, 4269 and 4267.
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "coordsys/coordsys.h"
#include "foundation/error_stack.h"
#include "foundation/mbstring.h"
#include "webservices/wms/wms_tables.h"

namespace cv {

bool LookupSrsCoordSys(const char *srs, char *name, CoordSys *cs, int nameSize) {
  if (name && nameSize > 0) name[0] = 0;
  if (!srs || !cs) return false;
  const char *colon = std::strchr(srs, ':');
  if (!colon || !colon[1]) return false;
  char *end = nullptr;
  const long number = std::strtol(colon + 1, &end, 10);
  if (!end || *end || number < 0 || number > 0x7FFFFFFF) return false;
  long code = number;
  if (strncasecmp(srs, "CRS:", 4) == 0) {
    if (number == 84) code = 4326;
    else if (number == 83) code = 4269;
    else if (number == 27) code = 4267;
  }
  std::int16_t type = 0;
  CoordSysParams params{};
  DblRect bounds{};
  int hasBounds = 0;
  SavedErrors saved;
  SaveErrors(&saved);
  bool ok = code > 0 && FindProjectionFileCode(static_cast<int>(code), &type, &params, &bounds, &hasBounds);
  if (ok) {
    if (!hasBounds) GetDefaultCoordSysBounds(type, &params, &bounds);
    ok = MakeCoordSysBounded(cs, type, &params, &bounds) != 0;
  }
  RestoreErrors(&saved);
  if (ok && name && nameSize > 0) {
    int found = 0;
    if (!FindCoordSysName(cs, name, nameSize, &found)) name[0] = 0;
  }
  return ok;
}

}  // namespace cv
