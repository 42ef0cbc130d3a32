// Value fields with units: the unit sets of the unit combos, numbers written with their
// unit and read back, and degrees, minutes and seconds both ways.
#include "dialogs/unit_fields.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "dialogs/dialog_controls.h"
#include "foundation/locale_format.h"
#include "foundation/mbstring.h"
#include "foundation/numbers.h"
#include "foundation/res_string.h"
#include "foundation/units.h"
#include "foundation/message_ids.h"

namespace cv {

namespace {

// The sets; the last slot of each is the spare that takes a unit the set lacks.
std::int16_t g_set1[6] = {11, 12, 2, 5, 6, 0};
// The only set whose length varies: with a count of 2, slot 1 is the spare; with 3, slot 1 holds
// the caller's unit and slot 2 is the spare.
std::int16_t g_set2[3] = {13, 0, 0};
std::int16_t g_set3[14] = {2, 30, 3, 8, 4, 32, 31, 0, 9, 5, 6, 7, 1, 0};
std::int16_t g_set4[14] = {2, 30, 3, 8, 4, 32, 31, 0, 9, 5, 6, 7, 1, 0};
std::int16_t g_set5[17] = {16, 33, 17, 18, 35, 36, 34, 37, 28, 14, 23, 19, 20, 21, 29, 15, 0};
std::int16_t g_set6[11] = {30, 3, 8, 4, 32, 31, 0, 9, 7, 1, 0};
int g_set2Count = 2;

// Hands out the live array, not a copy, so FillUnitCombo can write the spare slot and
// GetUnitComboSelection finds it there afterwards. An unknown set gives a null pointer and a count
// of 0.
std::int16_t *SetArray(int set, int *count) {
  switch (set) {
    case 1: *count = 6; return g_set1;
    case 2: *count = g_set2Count; return g_set2;
    case 3: *count = 14; return g_set3;
    case 4: *count = 14; return g_set4;
    case 5: *count = 17; return g_set5;
    case 6: *count = 11; return g_set6;
    default: *count = 0; return nullptr;
  }
}

// While set, it takes over all of FormatDisplayNumber, the degrees-minutes-seconds form included.
DisplayNumberFormatter g_formatter = nullptr;

bool IsBlankChar(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

const char *SkipBlanks(const char *p) {
  while (IsBlankChar(*p)) ++p;
  return p;
}

// The next blank-delimited word, at most 40 characters.
std::string Word(const char **p) {
  // The caller's pointer moves past the whole word even when the returned copy is cut to 40
  // characters, so the rest of a long word is not taken for the next value.
  const char *s = SkipBlanks(*p);
  const char *e = s;
  while (*e && !IsBlankChar(*e)) ++e;
  *p = e;
  return std::string(s, static_cast<std::size_t>(std::min<long>(e - s, 40)));
}

bool ParseNumber(const std::string &text, double *out) {
  char copy[64];
  strcpyn(copy, text.c_str(), sizeof copy);
  TrimTrailingSpace(copy);
  const char *start = copy;
  while (IsBlankChar(*start)) ++start;
  // A blank text is no number. ParseDmsText relies on this to fail on blank degrees but to count
  // missing minutes or seconds as 0.
  if (!*start) return false;
  return ParseDoubleEx(copy, out, 1) != nullptr;
}

std::string Mark(unsigned id) { return LoadResString(id); }

void UnitAbbrev(int unit, char *out, int size) {
  out[0] = 0;
  UnitAbbreviation(unit, out, static_cast<std::size_t>(size));
}

// Reads the field in the form it was written in. When the text does not parse, the value that was
// written is returned instead, so the caller still gets a usable number.
double ReadBack(FwObject dialog, int id, const FieldFormat *format, double value) {
  double back = value;
  if (format && format->unit == kUnitDegree && format->dms) {
    GetDialogCoordinate(dialog, id, format, &back);
    return back;
  }
  if (!GetDialogDouble(dialog, id, &back)) return value;
  return back;
}

}  // namespace

void SetDisplayNumberFormatter(DisplayNumberFormatter formatter) { g_formatter = formatter; }

void FormatDisplayNumber(double value, const FieldFormat *format, char *out, int size) {
  if (!out || size <= 0) return;
  if (g_formatter) {
    g_formatter(value, format, out, size);
    return;
  }
  int decimals = format ? format->decimals : -1;
  if (format && format->unit == kUnitDegree && format->dms) {
    double a = std::fabs(value);
    // Outside 0..6 decimals, including the -1 for as many as needed, seconds get 2 places.
    int places = decimals >= 0 && decimals <= 6 ? decimals : 2;
    double scale = std::pow(10.0, places);
    // Seconds rounded to the places shown, carried into minutes and degrees.
    double totalSeconds = std::round(a * 3600.0 * scale) / scale;
    // Splitting the rounded total is what prevents 60 seconds from appearing: 10.99999999 at 2
    // places is 39599.999964 seconds, rounds to 39600 and gives 11, 0, 0 rather than 10, 59,
    // 60.00.
    double d = std::floor(totalSeconds / 3600.0);
    double rest = totalSeconds - d * 3600.0;
    double m = std::floor(rest / 60.0);
    double s = rest - m * 60.0;
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%.*f", places, s);
    // Trailing zeros of the seconds say nothing.
    if (std::strchr(seconds, '.')) {
      // Only reached when there is a point, so "30" keeps its zero. "30.50" becomes "30.5", and
      // "0.00" loses its zeros and then the point, leaving "0".
      std::size_t n = std::strlen(seconds);
      while (n > 0 && seconds[n - 1] == '0') seconds[--n] = 0;
      if (n > 0 && seconds[n - 1] == '.') seconds[--n] = 0;
    }
    // The sign is written apart because the parts come from the absolute value: for -0.5 the
    // degrees are 0 and could not carry it.
    std::snprintf(out, static_cast<std::size_t>(size), "%s%.0f%s%.0f%s%s%s",
                  value < 0 ? "-" : "", d, Mark(kMsgDegreeSign).c_str(), m,
                  Mark(kMsgMinuteMark).c_str(), seconds, Mark(kMsgSecondMark).c_str());
    return;
  }
  // Decimals outside 0..20 fall through to the general form below; 65535 does too, as it is -1 in
  // the 16-bit field.
  if (decimals >= 0 && decimals <= 20) {
    char text[96];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    LocalizeNumberText(text, sizeof text);
    strcpyn(out, text, static_cast<std::size_t>(size));
    return;
  }
  FormatDoubleG(value, out, size, 1);
}

int GetUnitSet(int set, const std::int16_t **codes) {
  int count = 0;
  std::int16_t *array = SetArray(set, &count);
  if (codes) *codes = array;
  return count;
}

void FillUnitCombo(FwObject dialog, int id, int set, int unit, int callerUnit) {
  // Has to come before SetArray, which reads g_set2Count. A callerUnit other than kUnitDegree
  // becomes a regular entry of the set; otherwise the set shrinks to one regular entry and the
  // spare.
  if (set == 2) {
    if (callerUnit != kUnitDegree) {
      g_set2[1] = static_cast<std::int16_t>(callerUnit);
      g_set2Count = 3;
    } else {
      g_set2Count = 2;
    }
  }
  int count = 0;
  std::int16_t *codes = SetArray(set, &count);
  if (!codes) return;
  FillComboList(dialog, id, nullptr, 1);
  FwObject combo = GetControlWindow(dialog, id);
  int found = -1;
  char name[40];
  // Stops before the spare slot, which may still hold a unit from an earlier fill. Rows are added
  // in array order, so that a row number can serve as an index into codes.
  for (int i = 0; i < count - 1; ++i) {
    name[0] = 0;
    UnitName(codes[i], name, sizeof name);
    AddListItem(combo, -1, name);
    if (codes[i] == unit) found = i;
  }
  // The unit goes to the end of the list and into the spare, which keeps row and slot in step. For
  // set 1 and unit 7, rows 0 to 4 are the regular units, the new row is 5 and codes[5] becomes 7.
  if (found < 0) {
    name[0] = 0;
    UnitName(unit, name, sizeof name);
    found = AddListItem(combo, -1, name);
    codes[count - 1] = static_cast<std::int16_t>(unit);
  }
  SetComboSelection(dialog, id, found);
  FillComboList(dialog, id, nullptr, 0);
}

// Meaningful only after FillUnitCombo has filled this combo from the same set, as the row is
// looked up in the shared array. No selection answers 0, which is also a regular code in sets 3, 4
// and 6.
std::uint16_t GetUnitComboSelection(FwObject dialog, int id, int set) {
  int count = 0;
  std::int16_t *codes = SetArray(set, &count);
  int sel = GetComboSelection(dialog, id);
  if (!codes || sel < 0 || sel >= count) return 0;
  return static_cast<std::uint16_t>(codes[sel]);
}

// Answers 0 both for an unreadable field and for an unchanged value; inOut is written only when
// the answer is 1.
std::int16_t GetDialogDoubleIfChanged(FwObject dialog, int id, double *inOut) {
  double v = 0;
  if (!GetDialogDouble(dialog, id, &v) || !inOut) return 0;
  if (v == *inOut) return 0;   // an unordered pair counts as changed
  *inOut = v;
  return 1;
}

// Accepts marks or plain blanks between the parts: "12 30 36" gives 12 + (36 / 60 + 30) / 60 =
// 12.51. A lone "12.5" works as well, since minutes and seconds then count as 0. On failure out is
// left untouched.
int ParseDmsText(const char *text, double *out) {
  char buffer[256];
  strcpyn(buffer, text ? text : "", sizeof buffer);
  const char *p = SkipBlanks(buffer);
  std::string degreeMark = Mark(kMsgDegreeSign), minuteMark = Mark(kMsgMinuteMark),
              secondMark = Mark(kMsgSecondMark);
  bool minus = false;
  std::string degrees;
  const char *mark = degreeMark.empty() ? nullptr : FindSubstring(p, degreeMark.c_str());
  if (mark) {
    degrees.assign(p, static_cast<std::size_t>(std::min<long>(mark - p, 40)));
    // Kept separately because "-0" parses to a zero that does not compare below 0, and the sign
    // would be lost for values between -1 and 0.
    minus = !degrees.empty() && degrees[0] == '-';
    p = mark + degreeMark.size();
  } else {
    if (!*p) return 0;
    degrees = Word(&p);
  }
  double d = 0, m = 0, s = 0;
  if (!ParseNumber(degrees, &d)) return 0;
  p = SkipBlanks(p);
  const char *mm = minuteMark.empty() ? nullptr : FindSubstring(p, minuteMark.c_str());
  std::string minutes;
  if (mm) {
    minutes.assign(p, static_cast<std::size_t>(std::min<long>(mm - p, 40)));
    p = mm + 1;
  } else {
    minutes = Word(&p);
  }
  p = SkipBlanks(p);
  // Without a second mark, whatever is left of the text, up to 40 characters, is taken as the
  // seconds.
  const char *sm = secondMark.empty() ? nullptr : FindSubstring(p, secondMark.c_str());
  std::string seconds(p, static_cast<std::size_t>(
                             std::min<long>(sm ? sm - p : static_cast<long>(std::strlen(p)), 40)));
  if (!ParseNumber(minutes, &m)) m = 0;
  if (!ParseNumber(seconds, &s)) s = 0;
  double fraction = (s / 60 + m) / 60;
  double v;
  // The fraction must increase the magnitude: -12 degrees 30 minutes is -(12 + 0.5) = -12.5, not
  // -11.5. With -0 degrees 30 minutes the second branch gives -0.5.
  if (d < 0) v = -(-d + fraction);
  else if (minus) v = -(d + fraction);
  else v = d + fraction;
  if (out) *out = v;
  return 1;
}

// The two forms answer differently: in degrees, minutes and seconds, 1 means that the text parsed,
// even to the same value; otherwise 1 means that the value changed.
std::uint32_t GetDialogCoordinate(FwObject dialog, int id, const FieldFormat *format,
                                  double *inOut) {
  if (format && format->unit == kUnitDegree && format->dms) {
    char text[256] = "";
    GetDialogText(dialog, id, text, sizeof text);
    double v;
    if (!ParseDmsText(text, &v)) return 0;
    if (inOut) *inOut = v;
    return 1;
  }
  return static_cast<std::uint32_t>(GetDialogDoubleIfChanged(dialog, id, inOut));
}

// The result carries the rounding of the display: 3.14159 shown with 2 decimals and read back is
// 3.14.
double SetDialogNumberFormatted(FwObject dialog, int id, double value, const FieldFormat *format) {
  char text[100];
  FormatDisplayNumber(value, format, text, sizeof text);
  SetDialogText(dialog, id, text);
  double back = value;
  GetDialogDouble(dialog, id, &back);
  return back;
}

double SetDialogCoordinate(FwObject dialog, int id, int unitId, double value,
                           const FieldFormat *format) {
  char number[100];
  FormatDisplayNumber(value, format, number, sizeof number);
  int unit = format ? format->unit : 0;
  bool dms = format && unit == kUnitDegree && format->dms;
  char abbrev[40];
  UnitAbbrev(unit, abbrev, sizeof abbrev);
  std::string text = number;
  // With a unit control, the abbreviation goes there and the field holds the number alone. Without
  // one it is appended, the degree sign directly and other units after a blank; the dms form
  // already contains its marks.
  if (unitId) {
    SetDialogText(dialog, unitId, abbrev);
  } else if (!dms) {
    text += unit == kUnitDegree ? Mark(kMsgDegreeSign) : std::string(" ") + abbrev;
  }
  SetDialogText(dialog, id, text.c_str());
  return ReadBack(dialog, id, format, value);
}

double SetDialogDistance(FwObject dialog, int id, int unitId, double value,
                         const FieldFormat *format, int distanceType) {
  char number[100];
  FormatDisplayNumber(value, format, number, sizeof number);
  char abbrev[40];
  UnitAbbrev(format ? format->unit : 0, abbrev, sizeof abbrev);
  // Any type other than 0 and 1 is labelled with kMsgDistanceOther.
  unsigned typeText = distanceType == 0   ? kMsgDistanceSpherical
                      : distanceType == 1 ? kMsgDistanceCartesian
                                          : kMsgDistanceOther;
  std::string unitText = std::string(abbrev) + " " + LoadResString(typeText);
  if (unitId) {
    SetDialogText(dialog, unitId, unitText.c_str());
    SetDialogText(dialog, id, number);
  } else {
    SetDialogText(dialog, id, (std::string(number) + " " + unitText).c_str());
  }
  double back = value;
  GetDialogDouble(dialog, id, &back);
  return back;
}

void SetDialogPointXY(double out[2], FwObject dialog, int firstId, int unitId,
                      const DblPoint *point, const FieldFormat *format) {
  if (!point) return;
  double x = SetDialogCoordinate(dialog, firstId, unitId, point->x, format);
  // The y controls must be numbered right after the x ones. A unitId of 0 is passed on as 0,
  // because adding 1 would name a control instead of meaning none.
  double y = SetDialogCoordinate(dialog, firstId + 1, unitId ? unitId + 1 : 0, point->y, format);
  if (out) {
    out[0] = x;
    out[1] = y;
  }
}

void SetDialogRect(double out[4], FwObject dialog, int firstId, int unitId, const DblRect *rect,
                   const FieldFormat *format) {
  if (!rect) return;
  // This order fixes the control numbers: with firstId 100 and unitId 200, x2 is written to 102
  // and its unit to 202.
  const double v[4] = {rect->x1, rect->y1, rect->x2, rect->y2};
  for (int i = 0; i < 4; ++i) {
    double back = SetDialogCoordinate(dialog, firstId + i, unitId ? unitId + i : 0, v[i], format);
    if (out) out[i] = back;
  }
}

void SetDialogPointDistance(FwObject dialog, int id, int unitId, const DblPoint *a,
                            const DblPoint *b, const CoordSys *cs, const FieldFormat *format,
                            int *distanceType, int method) {
  if (!a || !b || !cs) return;
  // distanceType works both ways: it supplies the requested type, 0 if null, and receives the one
  // that ComputeDistance reports, which also labels the field.
  int used = distanceType ? *distanceType : 0;
  double d = ComputeDistance(a, b, cs, format ? format->unit : 7, CoordSysUnits(cs), method, &used, 0);
  if (distanceType) *distanceType = used;
  SetDialogDistance(dialog, id, unitId, d, format, used);
}

void SetDialogRectWidth(FwObject dialog, int id, int unitId, int half, const DblRect *rect,
                        const CoordSys *cs, const FieldFormat *format, int distanceType,
                        int method) {
  if (!rect || !cs) return;
  double cy = (rect->y1 + rect->y2) / 2;
  // Measured along the line at mid-height, since on some coordinate systems the width depends on
  // y. With x from 0 to 10 the ends are 0 and 10, or 5 and 10 when half is set.
  DblPoint a{half ? (rect->x1 + rect->x2) / 2 : rect->x1, cy}, b{rect->x2, cy};
  int used = distanceType;
  double d = ComputeDistance(&a, &b, cs, format ? format->unit : 7, CoordSysUnits(cs), method, &used, 0);
  SetDialogDistance(dialog, id, unitId, d, format, distanceType);
}

void SetDialogRectHeight(FwObject dialog, int id, int unitId, int half, const DblRect *rect,
                         const CoordSys *cs, const FieldFormat *format, int distanceType,
                         int method) {
  if (!rect || !cs) return;
  double cx = (rect->x1 + rect->x2) / 2;
  // Measured along the vertical through the middle; half starts at the centre and runs to y2.
  DblPoint a{cx, half ? (rect->y1 + rect->y2) / 2 : rect->y1}, b{cx, rect->y2};
  int used = distanceType;
  double d = ComputeDistance(&a, &b, cs, format ? format->unit : 7, CoordSysUnits(cs), method, &used, 0);
  SetDialogDistance(dialog, id, unitId, d, format, distanceType);
}

}  // namespace cv
