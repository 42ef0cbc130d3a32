// The coordinate system of a shapefile: its ".prj" file (ESRI well-known text) is read
// through the spatial-reference layer (platform/spatial_reference) into a description,
// which is written here as CoordSys clause text and read into a record by the
// coordinate-system layer's own clause reader. A text that names its EPSG code (the
// translator's layers do) takes the projection file's entry for it, and so does a text
// whose datum has no name known here when the library recognises the system. Systems that have no clause form here (an
// unknown projection, datum or unit: the equidistant cylindrical, the ellipsoidal
// cylindrical equal-area, the rectified skew orthomorphic, Clarke's foot) are not guessed:
// the result is 0 and the caller decides (Register Table's CoordSys Auto posts 1707).
#include "tables/formats/shapefile/shapefile_tables.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "coordsys/coordsys.h"
#include "foundation/error_stack.h"
#include "foundation/file_kinds.h"
#include "foundation/mbstring.h"
#include "foundation/paths.h"
#include "foundation/message_ids.h"
#include "platform/spatial_reference/spatial_reference.h"
#include "foundation/system_services.h"
#include "foundation/vfile.h"

namespace cv {

namespace {

bool Near(double a, double b, double tolerance) { return std::fabs(a - b) <= tolerance; }

constexpr double kPrjPi = 3.14159265358979323846;
constexpr double kPrjHalfPi = kPrjPi / 2;
constexpr double kPrjDegToRad = kPrjPi / 180;

bool NameHas(const char *name, const char *part) {
  std::string n = name, p = part;
  for (char &c : n) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (char &c : p) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return n.find(p) != std::string::npos;
}

struct Ellipsoid {
  double a, inverseFlattening;
};
constexpr Ellipsoid kClarke1866{6378206.4, 294.978698213898};
constexpr Ellipsoid kGrs80{6378137.0, 298.257222101};
constexpr Ellipsoid kWgs84{6378137.0, 298.257223563};
constexpr Ellipsoid kInternational1924{6378388.0, 297.0};

bool EllipsoidIs(const srs::SrsDescription &d, const Ellipsoid &e) {
  return Near(d.semiMajor, e.a, 1e-3) && Near(d.inverseFlattening, e.inverseFlattening, 1e-6);
}

// ED50 by the names the ESRI and EPSG texts give it ("D_European_1950",
// "European_Datum_1950"), and no other: ED50-ED77 of Iran and European 1979 are other datums.
bool IsEuropean1950(const char *name) {
  std::string n;
  for (const char *c = name; *c; ++c)
    if (std::isalnum(static_cast<unsigned char>(*c)))
      n += static_cast<char>(std::tolower(static_cast<unsigned char>(*c)));
  return n == "deuropean1950" || n == "european1950" || n == "europeandatum1950";
}

// True when the datum's name is one the clause knows by its number and that needs no
// entry of the projection file. ED50 is not among them: a system the library recognises
// keeps that entry (its bounds with it); ED50 by its name serves the systems it does not.
bool DatumKnownByName(const srs::SrsDescription &d) {
  return (NameHas(d.datum, "1927") && NameHas(d.datum, "north")) ||
         (NameHas(d.datum, "north") && NameHas(d.datum, "1983")) ||
         (NameHas(d.datum, "wgs") && NameHas(d.datum, "84")) ||
         (NameHas(d.datum, "1984") && NameHas(d.datum, "world")) ||
         (NameHas(d.datum, "terrestrial") && NameHas(d.datum, "1989"));
}

// The datum part of the clause ("104", or a datum given by its parameters): by name first,
// then by the ellipsoid of the datums that carry no shift from WGS 84. A datum is taken by
// its name only when the text's ellipsoid is that datum's own. The web maps' Mercator
// (WGS 84's longitudes and latitudes, unshifted, projected on the sphere of radius 6378137)
// is the Web Mercator sphere's datum: on WGS 84's ellipsoid its latitudes would be tens of
// kilometres off. False when none fits.
bool DatumPart(const srs::SrsDescription &d, char *out, std::size_t size) {
  if (d.webMercatorSphere) {
    // The Web Mercator sphere (ellipsoid 54) with no shift from WGS 84.
    if (!EllipsoidIs(d, kWgs84)) return false;
    std::snprintf(out, size, "999, 54, 0, 0, 0");
    return true;
  }
  int number = 0;
  Ellipsoid own{};
  if (IsEuropean1950(d.datum)) {
    // European 1950 on the International ellipsoid, shifted -87, -98, -121 m from WGS 84.
    number = 28, own = kInternational1924;
  } else if (NameHas(d.datum, "1927") && NameHas(d.datum, "north")) {
    number = 62, own = kClarke1866;
  } else if (NameHas(d.datum, "north") && NameHas(d.datum, "1983")) {
    number = 74, own = kGrs80;
  } else if ((NameHas(d.datum, "wgs") && NameHas(d.datum, "84")) ||
             (NameHas(d.datum, "1984") && NameHas(d.datum, "world"))) {
    number = 104, own = kWgs84;
  } else if (NameHas(d.datum, "terrestrial") && NameHas(d.datum, "1989")) {
    number = 115, own = kGrs80;
  }
  if (number && !EllipsoidIs(d, own)) number = 0;
  if (!number && Near(d.semiMajor, 6378137.0, 1e-3)) {
    if (EllipsoidIs(d, kWgs84)) number = 104;
    else if (EllipsoidIs(d, kGrs80)) number = 74;
  }
  if (!number) return false;
  std::snprintf(out, size, "%d", number);
  return true;
}

// The projection file's entry for an EPSG code the text names, as clause text with its
// bounds: the entry carries the datum's own shift, which the names and ellipsoids below
// cannot. False when the file has no such entry (nothing posted).
bool EpsgClause(int code, char *clause, int size) {
  SavedErrors saved;
  SaveErrors(&saved);
  std::int16_t type = 0;
  CoordSysParams params{};
  DblRect bounds{};
  int hasBounds = 0;
  CoordSys cs{};
  bool ok = FindProjectionFileCode(code, &type, &params, &bounds, &hasBounds) != 0;
  if (ok) {
    if (!hasBounds) GetDefaultCoordSysBounds(type, &params, &bounds);
    ok = MakeCoordSysBounded(&cs, type, &params, &bounds) && CoordSysToText(&cs, clause, size, 1);
  }
  RestoreErrors(&saved);
  if (!ok) clause[0] = 0;
  return ok;
}

// The linear unit of a projected system by its length, among the units a clause names.
// Units only near one of them (Clarke's foot, the Gold Coast foot, the US survey chain)
// have no clause form.
const char *UnitName(double metres) {
  static const struct {
    double metres;
    const char *keyword;
  } kUnits[] = {
      {1.0, "m"},          {1000.0, "km"},    {0.3048, "ft"},    {1200.0 / 3937.0, "survey ft"},
      {1609.344, "mi"},    {0.9144, "yd"},    {0.0254, "in"},    {0.001, "mm"},
      {0.01, "cm"},        {1852.0, "nmi"},   {0.201168, "li"},  {20.1168, "ch"},
      {5.0292, "rd"},
  };
  for (const auto &u : kUnits)
    if (Near(metres, u.metres, u.metres * 1e-12)) return u.keyword;
  return nullptr;
}

// The clause written from the description's own parts; false when they have no form here.
int ClauseFromDescription(const srs::SrsDescription &d, char *clause, int size) {
  if (!Near(d.primeMeridian, 0.0, 1e-9)) return 0;
  char datum[40];
  if (!DatumPart(d, datum, sizeof datum)) return 0;
  if (d.geographic) {
    std::snprintf(clause, static_cast<std::size_t>(size), "CoordSys Earth Projection 1, %s", datum);
    return 1;
  }
  const char *unit = UnitName(d.linearUnit);
  if (!unit) return 0;
  const char *p = d.projection;
  char text[512];
  if (NameHas(p, "albers")) {
    std::snprintf(text, sizeof text, "CoordSys Earth Projection 9, %s, \"%s\", %.15g, %.15g, %.15g, %.15g, %.15g, %.15g",
                  datum, unit, d.centralMeridian, d.latitudeOfOrigin, d.standardParallel1,
                  d.standardParallel2, d.falseEasting, d.falseNorthing);
  } else if (NameHas(p, "equidistant_conic")) {
    // One standard parallel is the cone touching there: both parallels the same.
    const double sp1 = d.hasStandardParallel1 ? d.standardParallel1 : d.latitudeOfOrigin;
    const double sp2 = d.hasStandardParallel2 ? d.standardParallel2 : sp1;
    std::snprintf(text, sizeof text, "CoordSys Earth Projection 6, %s, \"%s\", %.15g, %.15g, %.15g, %.15g, %.15g, %.15g",
                  datum, unit, d.centralMeridian, d.latitudeOfOrigin, sp1, sp2, d.falseEasting,
                  d.falseNorthing);
  } else if (NameHas(p, "lambert_conformal_conic")) {
    const double sp2 = d.hasStandardParallel2 ? d.standardParallel2 : d.standardParallel1;
    if (d.hasScaleFactor && !Near(d.scaleFactor, 1.0, 1e-12)) return 0;
    std::snprintf(text, sizeof text, "CoordSys Earth Projection 3, %s, \"%s\", %.15g, %.15g, %.15g, %.15g, %.15g, %.15g",
                  datum, unit, d.centralMeridian, d.latitudeOfOrigin,
                  d.hasStandardParallel1 ? d.standardParallel1 : d.latitudeOfOrigin, sp2,
                  d.falseEasting, d.falseNorthing);
  } else if (NameHas(p, "transverse_mercator_south")) {
    // Orientated south: westings and southings, the transverse Mercator's eastings and
    // northings turned half a circle about the false origin, which is the affine part.
    std::snprintf(text, sizeof text,
                  "CoordSys Earth Projection 8, %s, \"%s\", %.15g, %.15g, %.15g, 0, 0 "
                  "Affine Units \"%s\", -1, 0, %.15g, 0, -1, %.15g",
                  datum, unit, d.centralMeridian, d.latitudeOfOrigin,
                  d.hasScaleFactor ? d.scaleFactor : 1.0, unit, d.falseEasting, d.falseNorthing);
  } else if (NameHas(p, "transverse_mercator")) {
    std::snprintf(text, sizeof text, "CoordSys Earth Projection 8, %s, \"%s\", %.15g, %.15g, %.15g, %.15g, %.15g",
                  datum, unit, d.centralMeridian, d.latitudeOfOrigin,
                  d.hasScaleFactor ? d.scaleFactor : 1.0, d.falseEasting, d.falseNorthing);
  } else if (NameHas(p, "mercator_1sp") || NameHas(p, "mercator_2sp") || std::strcmp(p, "Mercator") == 0) {
    if ((d.hasScaleFactor && !Near(d.scaleFactor, 1.0, 1e-12)) || d.falseEasting != 0 ||
        d.falseNorthing != 0)
      return 0;
    // A latitude of true scale other than the equator is the Mercator of type 26.
    if (d.hasStandardParallel1 && d.standardParallel1 != 0)
      std::snprintf(text, sizeof text, "CoordSys Earth Projection 26, %s, \"%s\", %.15g, %.15g", datum,
                    unit, d.centralMeridian, d.standardParallel1);
    else
      std::snprintf(text, sizeof text, "CoordSys Earth Projection 10, %s, \"%s\", %.15g", datum,
                    unit, d.centralMeridian);
  } else if (NameHas(p, "lambert_azimuthal_equal_area")) {
    // No false easting or northing of its own: they are the affine shift, in the units.
    std::snprintf(text, sizeof text, "CoordSys Earth Projection 4, %s, \"%s\", %.15g, %.15g, 90", datum,
                  unit, d.centralMeridian, d.latitudeOfOrigin);
    if (d.falseEasting != 0 || d.falseNorthing != 0) {
      const std::size_t used = std::strlen(text);
      std::snprintf(text + used, sizeof text - used, " Affine Units \"%s\", 1, 0, %.15g, 0, 1, %.15g",
                    unit, d.falseEasting, d.falseNorthing);
    }
  } else if (NameHas(p, "stereographic_north_pole") || NameHas(p, "stereographic_south_pole") ||
             NameHas(p, "polar_stereographic")) {
    // The stereographic from a pole: by its scale factor at the pole, or by the latitude
    // at which its scale is true (the sea-ice and Antarctic grids), from which the scale
    // at the pole follows on the ellipsoid. The library's form of the second writes that
    // latitude as the latitude of origin, the first the pole itself.
    bool byLatitude = d.hasStandardParallel1 != 0;
    double trueScale = d.standardParallel1;
    if (!byLatitude && !Near(std::fabs(d.latitudeOfOrigin), 90.0, 1e-9)) {
      byLatitude = true;
      trueScale = d.latitudeOfOrigin;
    }
    double pole = 0;
    if (NameHas(p, "north_pole")) pole = 90;
    else if (NameHas(p, "south_pole")) pole = -90;
    else pole = (byLatitude ? trueScale : d.latitudeOfOrigin) >= 0 ? 90 : -90;
    double k0 = d.hasScaleFactor ? d.scaleFactor : 1.0;
    if (byLatitude) {
      const double phi = std::fabs(trueScale) * kPrjDegToRad;
      // A latitude of true scale on the other hemisphere, or beside a scale of its own,
      // is no polar grid known here.
      if (trueScale * pole <= 0 || phi > kPrjHalfPi + 1e-12) return 0;
      if (d.hasScaleFactor && !Near(d.scaleFactor, 1.0, 1e-12)) return 0;
      k0 = 1.0;
      if (!Near(phi, kPrjHalfPi, 1e-12)) {
        const double f = d.inverseFlattening > 0 ? 1.0 / d.inverseFlattening : 0.0;
        const double e = std::sqrt(2 * f - f * f);
        const double sinPhi = std::sin(phi);
        const double m = std::cos(phi) / std::sqrt(1 - e * e * sinPhi * sinPhi);
        const double t = std::tan(kPrjPi / 4 - phi / 2) / std::pow((1 - e * sinPhi) / (1 + e * sinPhi), e / 2);
        k0 = m * std::sqrt(std::pow(1 + e, 1 + e) * std::pow(1 - e, 1 - e)) / (2 * t);
      }
    }
    if (!(k0 > 0)) return 0;
    std::snprintf(text, sizeof text, "CoordSys Earth Projection 20, %s, \"%s\", %.15g, %.15g, %.15g, %.15g, %.15g",
                  datum, unit, d.centralMeridian, pole, k0, d.falseEasting, d.falseNorthing);
  } else {
    return 0;
  }
  if (static_cast<int>(std::strlen(text)) >= size) return 0;
  strcpyn(clause, text, size);
  return 1;
}

}  // namespace

int SpatialReferenceToClause(const char *wkt, int length, char *clause, int size) {
  if (!wkt || !clause || size < 64) return 0;
  clause[0] = 0;
  srs::SrsDescription d{};
  if (!srs::DescribeEsriSpatialReference(wkt, length, &d)) {
    if (const char *failure = srs::SpatialReferenceLibraryFailure(); failure[0])
      PostError(4, kMsgLibraryLoadFailed, failure, nullptr);
    return 0;
  }
  if (d.epsgCode && EpsgClause(d.epsgCode, clause, size)) return 1;
  // A datum not known by its name would be taken by its ellipsoid as one without a shift
  // from WGS 84, which many are not (Israel 1993 on GRS 80 lies some 70 m off): the
  // projection file's entry for the system the library recognises carries the shift.
  if (!DatumKnownByName(d) && d.identifiedEpsgCode && EpsgClause(d.identifiedEpsgCode, clause, size))
    return 1;
  if (ClauseFromDescription(d, clause, size)) return 1;
  // A projection without a form of its own here (an oblique Mercator of a known datum)
  // still has the recognised system's entry.
  clause[0] = 0;
  return d.identifiedEpsgCode && EpsgClause(d.identifiedEpsgCode, clause, size) ? 1 : 0;
}

int ReadShapefileCoordSys(const char *path, CoordSys *cs) {
  if (!path || !cs) return 0;
  char prj[kMaxPath];
  strcpyn(prj, path, sizeof prj);
  ReplaceExtension(prj, ".prj");
  char found[kMaxPath];
  if (CheckFileAccess(prj, 0) != 0) {
    if (!FindPathIgnoringCase(prj, found, sizeof found)) return 0;
    strcpyn(prj, found, sizeof prj);
  }
  const int file = NewVFileHandleUnchecked(prj, kKindNone);
  if (!file) {
    ClearErrors();
    return 0;
  }
  std::vector<char> text(65536);
  int n = -1;
  if (VFileOpenBinary(file, kVFileRead, nullptr) >= 0) {
    n = VFileRead(file, text.data(), static_cast<int>(text.size()) - 1);
    VFileClose(file);
  }
  VFileFree(file);
  if (n <= 0) {
    ClearErrors();
    return 0;
  }
  char clause[400];
  if (!SpatialReferenceToClause(text.data(), static_cast<int>(n), clause, sizeof clause)) return 0;
  if (!*clause || std::strstr(clause, "CoordSys Nonearth")) return 0;
  CoordSys read{};
  if (!CoordSysFromClauseText(&read, clause, 1)) return 0;
  *cs = read;
  return 1;
}

}  // namespace cv
