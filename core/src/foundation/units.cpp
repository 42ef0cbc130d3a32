// Units of measure: the factor table, the keyword, name and abbreviation texts, and
// conversions (through a coordinate system when degrees are involved).
#include "foundation/units.h"

#include <cstring>

#include "foundation/mbstring.h"
#include "foundation/res_string.h"

namespace cv {

// Converts measures by way of inches. Each row holds the size in inches, or in square inches for
// an area, then the id of the matching area unit and a flag for lengths. The row position is the
// unit id, which is also added to the text bases to find keyword, name and abbreviation, so rows
// and texts must keep the same order. Lengths and areas convert by these factors alone, while the
// point and rectangle functions that take a coordinate system send degrees through hooks that must
// be set beforehand.
const UnitRow UnitTable[kUnitCount] = {
    {63360.0, 14, 1},                   // statute mile
    {39370.07874015748, 15, 1},         // kilometre
    {1.0, 16, 1},                       // inch
    {12.0, 17, 1},                      // foot
    {36.0, 18, 1},                      // yard
    {0.03937007874015748, 19, 1},       // millimetre
    {0.3937007874015748, 20, 1},        // centimetre
    {39.37007874015748, 21, 1},         // metre
    {12.000024000048, 22, 1},           // US survey foot
    {72913.38582677166, 23, 1},         // nautical mile
    {0.0006944444444444445, 24, 1},     // twip
    {0.013888888888888888, 25, 1},      // point
    {0.16666666666666666, 26, 1},       // pica
    {4377750.956089806, 27, 1},         // degree on a sphere of radius 6370997 m
    {4014489600.0, 14, 0},              // square mile
    {1550003100.0062, 15, 0},           // square kilometre
    {1.0, 16, 0},                       // square inch
    {144.0, 17, 0},                     // square foot
    {1296.0, 18, 0},                    // square yard
    {0.0015500031000062, 19, 0},        // square millimetre
    {0.15500031000062, 20, 0},          // square centimetre
    {1550.0031000062, 21, 0},           // square metre
    {144.000576001728, 22, 0},          // square survey foot
    {5316361832.723666, 23, 0},         // square nautical mile
    {4.822530864197531e-07, 24, 0},     // square twip
    {0.0001929012345679012, 25, 0},     // square point
    {0.02777777777777778, 26, 0},       // square pica
    {19164703433545.21, 27, 0},         // square degree
    {6272640.0, 28, 0},                 // acre
    {15500031.000062, 29, 0},           // hectare
    {7.92, 33, 1},                      // link
    {792.0, 34, 1},                     // chain
    {198.0, 35, 1},                     // rod
    {62.7264, 33, 0},                   // square link
    {627264.0, 34, 0},                  // square chain
    {39204.0, 35, 0},                   // square rod
    {39204.0, 36, 0},                   // perch
    {1568160.0, 37, 0},                 // rood
};

namespace {

// Empty at the start, so conversions to or from degrees that need a projection answer 0 until
// hooks are set.
UnitProjectionHooks g_hooks{};

// A missing text puts one blank in dst and answers 0, so dst holds something that can be shown
// either way. BlankText gives the same result for an id out of range.
int CopyUnitText(unsigned id, char *dst, std::size_t size) {
  if (!dst || size == 0) return 0;
  if (!ResStringExists(id)) {
    strcpyn(dst, " ", size);
    return 0;
  }
  strcpyn(dst, LoadResString(id), size);
  return 1;
}

int BlankText(char *dst, std::size_t size) {
  if (dst && size) strcpyn(dst, " ", size);
  return 0;
}

double Limit(double v, double lo, double hi) { return v < lo ? lo : v > hi ? hi : v; }

}  // namespace

bool IsValidUnit(int id) { return id >= 0 && id < kUnitCount; }
bool IsSpecialUnit(int id) { return id >= kSpecialUnitFirst && id <= kSpecialUnitLast; }
// 0 means an area unit but also an invalid id; IsValidUnit tells them apart.
int IsLinearUnit(int id) { return IsValidUnit(id) ? UnitTable[id].linear : 0; }
// An area unit names itself: row 14 holds 14. An invalid id falls back to the square mile.
int AreaUnitOf(int id) { return IsValidUnit(id) ? UnitTable[id].areaUnit : static_cast<int>(kUnitSqMile); }

// Searches the ordinary units first, so a word found in both lists gives the ordinary one. Case is
// ignored, and id is left alone when nothing matches.
int UnitFromKeyword(const char *text, int *id) {
  if (!text || !*text) return 0;
  for (int i = 0; i < kUnitCount; ++i) {
    unsigned sid = kUnitKeywordBase + static_cast<unsigned>(i);
    if (ResStringExists(sid) && StringsEqualNoCase(text, LoadResString(sid))) {
      if (id) *id = i;
      return 1;
    }
  }
  for (int i = 0; i <= kSpecialUnitLast - kSpecialUnitFirst; ++i) {
    unsigned sid = kSpecialUnitKeywordAltBase + static_cast<unsigned>(i);
    if (ResStringExists(sid) && StringsEqualNoCase(text, LoadResString(sid))) {
      // The second list is numbered from 0, so its position is shifted into the range of special
      // ids.
      if (id) *id = kSpecialUnitFirst + i;
      return 1;
    }
  }
  return 0;
}

int UnitKeyword(int id, char *dst, std::size_t size) {
  if (!IsValidUnit(id)) return BlankText(dst, size);
  return CopyUnitText(kUnitKeywordBase + static_cast<unsigned>(id), dst, size);
}
int UnitName(int id, char *dst, std::size_t size) {
  if (!IsValidUnit(id)) return BlankText(dst, size);
  return CopyUnitText(kUnitNameBase + static_cast<unsigned>(id), dst, size);
}
int UnitAbbreviation(int id, char *dst, std::size_t size) {
  if (!IsValidUnit(id)) return BlankText(dst, size);
  return CopyUnitText(kUnitAbbrevBase + static_cast<unsigned>(id), dst, size);
}
int SpecialUnitKeyword(int id, char *dst, std::size_t size) {
  if (!IsSpecialUnit(id)) return BlankText(dst, size);
  // The keyword is the text the keyword reader accepts: texts 6050.. are the query words
  // of the remote-database layer.
  return CopyUnitText(kSpecialUnitKeywordAltBase + static_cast<unsigned>(id - 1000), dst, size);
}
int SpecialUnitName(int id, char *dst, std::size_t size) {
  if (!IsSpecialUnit(id)) return BlankText(dst, size);
  return CopyUnitText(kSpecialUnitNameBase + static_cast<unsigned>(id - 1000), dst, size);
}
int SpecialUnitAbbreviation(int id, char *dst, std::size_t size) {
  if (!IsSpecialUnit(id)) return BlankText(dst, size);
  return CopyUnitText(kSpecialUnitAbbrevBase + static_cast<unsigned>(id - 1000), dst, size);
}

// One mile to feet is 1 * 63360 / 12 = 5280. An invalid id, or a length paired with an area,
// passes the value through unchanged and gives the caller no sign of it.
void ConvertUnits(double *out, int to, double value, int from) {
  if (!out) return;
  if (!IsValidUnit(to) || !IsValidUnit(from) ||
      UnitTable[to].linear != UnitTable[from].linear) {
    *out = value;
    return;
  }
  // Returns the value exactly, where multiplying and dividing by the same factor might round it.
  if (to == from) {
    *out = value;
    return;
  }
  *out = value * UnitTable[from].factor / UnitTable[to].factor;
}

void ConvertPointUnits(const DblPoint *in, DblPoint *out, int to, int from) {
  // Read in full before anything is written, so in and out may be the same point.
  DblPoint p = *in;
  if (to == from) {
    *out = p;
    return;
  }
  ConvertUnits(&out->x, to, p.x, from);
  ConvertUnits(&out->y, to, p.y, from);
}

void ConvertRectUnits(const DblRect *in, DblRect *out, int to, int from) {
  DblRect r = *in;
  if (to == from) {
    *out = r;
    return;
  }
  ConvertUnits(&out->x1, to, r.x1, from);
  ConvertUnits(&out->y1, to, r.y1, from);
  ConvertUnits(&out->x2, to, r.x2, from);
  ConvertUnits(&out->y2, to, r.y2, from);
}

void SetUnitProjectionHooks(const UnitProjectionHooks *hooks) {
  // The hooks are copied, so the caller's structure need not outlive the call. Null removes them
  // all.
  g_hooks = hooks ? *hooks : UnitProjectionHooks{};
}

// Answers 1 when converted. On 0 out holds the input point unchanged, still in its old unit.
int ConvertPointBetweenUnits(DblPoint *out, int to, const DblPoint *in, int from,
                             const CoordSys *cs) {
  DblPoint p = *in;
  if (to == from) {
    *out = p;
    // Degrees to degrees is the one path that limits the values: a longitude of 400 becomes 360, a
    // latitude of -95 becomes -90.
    if (to == kUnitDegree) {
      out->x = Limit(out->x, -360, 360);
      out->y = Limit(out->y, -90, 90);
    }
    return 1;
  }
  // From degrees the projection comes first, giving coordinates in the unit of the coordinate
  // system, which are then scaled to the wanted unit.
  if (from == kUnitDegree) {
    if (!cs || !g_hooks.geographicToCoords || !g_hooks.coordSysUnits) {
      *out = p;
      return 0;
    }
    DblPoint projected;
    if (!g_hooks.geographicToCoords(cs, &p, &projected)) {
      *out = p;
      return 0;
    }
    ConvertPointUnits(&projected, out, to, g_hooks.coordSysUnits(cs));
    return 1;
  }
  if (to == kUnitDegree) {
    if (!cs || !g_hooks.coordsToGeographic || !g_hooks.coordSysUnits) {
      *out = p;
      return 0;
    }
    // To degrees the order is reversed: the hook expects coordinates in the system's own unit, so
    // the scaling comes first.
    DblPoint native;
    ConvertPointUnits(&p, &native, g_hooks.coordSysUnits(cs), from);
    // The hook writes straight into out, so a failure has to put the original point back.
    if (!g_hooks.coordsToGeographic(cs, &native, out)) {
      *out = p;
      return 0;
    }
    return 1;
  }
  // Without degrees the factors are enough and cs is not used, so it may be null.
  ConvertPointUnits(&p, out, to, from);
  return 1;
}

// Follows the same paths as the point version, with the same answers, but hands the hooks the
// whole rectangle instead of two corners, since a projection can bend its edges.
int ConvertRectBetweenUnits(DblRect *out, int to, const DblRect *in, int from,
                            const CoordSys *cs) {
  DblRect r = *in;
  if (to == from) {
    *out = r;
    if (to == kUnitDegree) {
      out->x1 = Limit(out->x1, -360, 360);
      out->x2 = Limit(out->x2, -360, 360);
      out->y1 = Limit(out->y1, -90, 90);
      out->y2 = Limit(out->y2, -90, 90);
    }
    return 1;
  }
  if (from == kUnitDegree) {
    if (!cs || !g_hooks.projectGeographicRect || !g_hooks.coordSysUnits) {
      *out = r;
      return 0;
    }
    DblRect projected;
    if (!g_hooks.projectGeographicRect(cs, &r, &projected)) {
      *out = r;
      return 0;
    }
    // The projected rectangle is in the unit of the coordinate system, so that is the unit to
    // scale from.
    ConvertRectUnits(&projected, out, to, g_hooks.coordSysUnits(cs));
    return 1;
  }
  if (to == kUnitDegree) {
    if (!cs || !g_hooks.coordRectToGeographic || !g_hooks.coordSysUnits) {
      *out = r;
      return 0;
    }
    DblRect native;
    // Scaled into a separate rectangle, so r keeps the input for the failure path below.
    ConvertRectUnits(&r, &native, g_hooks.coordSysUnits(cs), from);
    if (!g_hooks.coordRectToGeographic(cs, &native, out)) {
      *out = r;
      return 0;
    }
    return 1;
  }
  ConvertRectUnits(&r, out, to, from);
  return 1;
}

}  // namespace cv
