// Units of measure: 38 linear and area units with their factors relative to the inch
// (square inch for area units), their keyword texts (the words statements and files
// carry), names and abbreviations, and the conversions between them. Conversions that
// involve degrees are projections and go through a coordinate system.
#pragma once

#include <cstddef>
#include <cstdint>

#include "rect.h"

namespace cv {

struct CoordSys;  // a coordinate system of the coordinate-system layer

constexpr int kUnitCount = 38;

enum UnitId : int {
  kUnitMile = 0,
  kUnitKilometer = 1,
  kUnitInch = 2,
  kUnitFoot = 3,
  kUnitYard = 4,
  kUnitMillimeter = 5,
  kUnitCentimeter = 6,
  kUnitMeter = 7,
  kUnitSurveyFoot = 8,
  kUnitNauticalMile = 9,
  kUnitTwip = 10,
  kUnitPoint = 11,
  kUnitPica = 12,
  kUnitDegree = 13,
  kUnitSqMile = 14,
  kUnitSqKilometer = 15,
  kUnitSqInch = 16,
  kUnitSqFoot = 17,
  kUnitSqYard = 18,
  kUnitSqMillimeter = 19,
  kUnitSqCentimeter = 20,
  kUnitSqMeter = 21,
  kUnitSqSurveyFoot = 22,
  kUnitSqNauticalMile = 23,
  kUnitSqTwip = 24,
  kUnitSqPoint = 25,
  kUnitSqPica = 26,
  kUnitSqDegree = 27,
  kUnitAcre = 28,
  kUnitHectare = 29,
  kUnitLink = 30,
  kUnitChain = 31,
  kUnitRod = 32,
  kUnitSqLink = 33,
  kUnitSqChain = 34,
  kUnitSqRod = 35,
  kUnitPerch = 36,
  kUnitRood = 37,
  // The separate kind used by the isogram settings; they do not convert.
  kSpecialUnitFirst = 1000,
  kSpecialUnitLast = 1002,
};

struct UnitRow {
  double factor;            // inches per unit (square inches for area units)
  std::int16_t areaUnit;    // the matching area unit; an area unit names itself
  std::int16_t linear;      // 1 linear, 0 area
};
extern const UnitRow UnitTable[kUnitCount];

// Resource text ids.
constexpr unsigned kUnitKeywordBase = 6400;
constexpr unsigned kUnitNameBase = 5100;
constexpr unsigned kUnitAbbrevBase = 5300;
constexpr unsigned kSpecialUnitNameBase = 4500;
constexpr unsigned kSpecialUnitAbbrevBase = 4550;
// The time units' keywords, read and written alike (texts 6050.. are the query words
// of the remote-database layer).
constexpr unsigned kSpecialUnitKeywordAltBase = 7050;

bool IsValidUnit(int id);
bool IsSpecialUnit(int id);
int IsLinearUnit(int id);
int AreaUnitOf(int id);

// 1 and the unit id when text is a unit keyword (any case), else 0.
int UnitFromKeyword(const char *text, int *id);
// Bounded copies of a unit's texts; for an id outside the table a single blank and 0.
int UnitKeyword(int id, char *dst, std::size_t size);
int UnitName(int id, char *dst, std::size_t size);
int UnitAbbreviation(int id, char *dst, std::size_t size);
int SpecialUnitKeyword(int id, char *dst, std::size_t size);
int SpecialUnitName(int id, char *dst, std::size_t size);
int SpecialUnitAbbreviation(int id, char *dst, std::size_t size);

// out = value * factor[from] / factor[to]; the value unchanged when an id is outside
// the table or one unit is linear and the other an area unit.
void ConvertUnits(double *out, int to, double value, int from);
void ConvertPointUnits(const DblPoint *in, DblPoint *out, int to, int from);
void ConvertRectUnits(const DblRect *in, DblRect *out, int to, int from);

// What the unit conversions need of a coordinate system; the coordinate-system layer
// installs them. Each answers 1 on success.
struct UnitProjectionHooks {
  int (*geographicToCoords)(const CoordSys *cs, const DblPoint *in, DblPoint *out);
  int (*coordsToGeographic)(const CoordSys *cs, const DblPoint *in, DblPoint *out);
  int (*projectGeographicRect)(const CoordSys *cs, const DblRect *in, DblRect *out);
  int (*coordRectToGeographic)(const CoordSys *cs, const DblRect *in, DblRect *out);
  int (*coordSysUnits)(const CoordSys *cs);
};
void SetUnitProjectionHooks(const UnitProjectionHooks *hooks);

// Conversions that may involve degrees (unit 13), through cs. Equal degree units limit
// x to -360..360 and y to -90..90. Answer 1 on success; 0 when a projection is needed
// and none is available (out is then a copy of in).
int ConvertPointBetweenUnits(DblPoint *out, int to, const DblPoint *in, int from,
                             const CoordSys *cs);
int ConvertRectBetweenUnits(DblRect *out, int to, const DblRect *in, int from,
                            const CoordSys *cs);

}  // namespace cv
