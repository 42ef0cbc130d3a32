// Value fields with units: coordinates, distances, sizes and areas shown with their unit,
// in a unit combo beside the field or written after the number; longitudes and latitudes
// optionally in degrees, minutes and seconds. Every writer reads the field back, so the
// caller continues with exactly the value the user sees.
#pragma once

#include <cstdint>

#include "coordsys/coordsys.h"
#include "platform/framework/fw_dialogs.h"

namespace cv {

// How a field shows a number: the unit, the decimals (-1 or 65535: as many as needed) and
// whether degrees are shown as degrees, minutes and seconds.
struct FieldFormat {
  std::uint16_t unit;
  std::int16_t decimals;
  std::uint8_t dms;
};

// The number as the window layer formats it for display (installed by that layer);
// without it: the locale's number with the decimals, or the degrees-minutes-seconds form.
using DisplayNumberFormatter = void (*)(double value, const FieldFormat *format, char *out,
                                        int size);
void SetDisplayNumberFormatter(DisplayNumberFormatter formatter);
void FormatDisplayNumber(double value, const FieldFormat *format, char *out, int size);

// The unit codes of a set (1..6) in display order, the spare slot last; answers the count.
int GetUnitSet(int set, const std::int16_t **codes);
void FillUnitCombo(FwObject dialog, int id, int set, int unit, int callerUnit);
std::uint16_t GetUnitComboSelection(FwObject dialog, int id, int set);
std::int16_t GetDialogDoubleIfChanged(FwObject dialog, int id, double *inOut);
// Degrees, minutes and seconds from a text; 0 when the degrees do not parse.
int ParseDmsText(const char *text, double *out);
std::uint32_t GetDialogCoordinate(FwObject dialog, int id, const FieldFormat *format,
                                  double *inOut);
double SetDialogNumberFormatted(FwObject dialog, int id, double value, const FieldFormat *format);
double SetDialogCoordinate(FwObject dialog, int id, int unitId, double value,
                           const FieldFormat *format);
double SetDialogDistance(FwObject dialog, int id, int unitId, double value,
                         const FieldFormat *format, int distanceType);
void SetDialogPointXY(double out[2], FwObject dialog, int firstId, int unitId,
                      const DblPoint *point, const FieldFormat *format);
void SetDialogRect(double out[4], FwObject dialog, int firstId, int unitId, const DblRect *rect,
                   const FieldFormat *format);
void SetDialogPointDistance(FwObject dialog, int id, int unitId, const DblPoint *a,
                            const DblPoint *b, const CoordSys *cs, const FieldFormat *format,
                            int *distanceType, int method);
void SetDialogRectWidth(FwObject dialog, int id, int unitId, int half, const DblRect *rect,
                        const CoordSys *cs, const FieldFormat *format, int distanceType,
                        int method);
void SetDialogRectHeight(FwObject dialog, int id, int unitId, int half, const DblRect *rect,
                         const CoordSys *cs, const FieldFormat *format, int distanceType,
                         int method);

}  // namespace cv
