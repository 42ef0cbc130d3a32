// An Oracle SDO_GEOMETRY value held whole (its arrays owned), and its text as Oracle's own
// tools print it:
//   MDSYS.SDO_GEOMETRY(2003, 8307, NULL, MDSYS.SDO_ELEM_INFO_ARRAY(1, 1003, 1),
//                      MDSYS.SDO_ORDINATE_ARRAY(0, 0, 10, 0, 10, 10, 0, 0))
// with SDO_POINT_TYPE(x, y, z) for a point and NULL for what is absent. The "MDSYS."
// prefixes and the letter case of the words are optional when reading.
//
// This file depends on the standard library only: the scripted server driver compiles it
// too, to answer geometry columns from the texts of its script.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "drivers/server_driver_abi.h"

namespace cv {

struct SdoValue {
  std::int32_t gtype = 0;
  std::int32_t srid = -1;       // -1: NULL
  bool hasPoint = false;
  double pointX = 0, pointY = 0;
  std::vector<std::int32_t> elements;
  std::vector<double> ordinates;

  // The record a driver hands on, pointing into this value (valid while it lives
  // unchanged); `dimensions` is the reader's preset for old-form types.
  SdoGeometry Record(std::int32_t dimensions = 2) const;
};

// The whole text must be one value (or NULL, which gives false with *isNull set when given).
bool ParseSdoGeometryText(const std::string &text, SdoValue *out, bool *isNull = nullptr);
// Numbers with 17 significant digits at most, shortest form.
std::string FormatSdoGeometryText(const SdoValue &value);
// A copy of a record's value (arrays copied); false for a record whose counts are
// negative or whose arrays are missing for its counts.
bool SdoValueFromRecord(const SdoGeometry &record, SdoValue *out);

}  // namespace cv
