// Save Window As: the export size kept in paper units and pixels together (the paper size
// follows the pixels and the resolution, and back), the fit of a size into a type's
// limits by lowering the resolution, and the Save Window statement composed from the
// choices and run like a typed statement.
#include <cmath>
#include <cstdio>
#include <string>

#include "error_stack.h"
#include "interpreter.h"
#include "statement_text.h"
#include "units.h"
#include "window_export.h"
#include "window_registry.h"

namespace cv {

namespace {

int g_lastExportType = kExportBmp;

double ToInches(double v, int units) {
  if (units == kUnitInch) return v;
  double out = v;
  ConvertUnits(&out, kUnitInch, v, units);
  return out;
}

double FromInches(double v, int units) {
  if (units == kUnitInch) return v;
  double out = v;
  ConvertUnits(&out, units, v, kUnitInch);
  return out;
}

// A paper size as the dialog shows it: rounded to its decimals.
double Displayed(double v, int decimals) {
  const double scale = std::pow(10.0, decimals < 0 ? 0 : decimals);
  return std::round(v * scale) / scale;
}

}  // namespace

void RecomputeExportPixels(SaveWindowOptions *o) {
  o->paperWidth = Displayed(o->paperWidth, o->decimals);
  o->paperHeight = Displayed(o->paperHeight, o->decimals);
  const double inches = ToInches(o->paperWidth, o->paperUnits);
  o->imageWidth = static_cast<std::int32_t>(std::trunc(o->resolution * inches));
  o->imageHeight = o->windowWidth > 0
                       ? static_cast<std::int32_t>(std::lround(
                             static_cast<double>(o->imageWidth) * o->windowHeight / o->windowWidth))
                       : 0;
}

void RecomputeExportPaperSize(SaveWindowOptions *o) {
  if (o->resolution <= 0) return;
  o->paperWidth = FromInches(static_cast<double>(o->imageWidth) / o->resolution, o->paperUnits);
  o->paperHeight = FromInches(static_cast<double>(o->imageHeight) / o->resolution, o->paperUnits);
}

int FitExportSize(SaveWindowOptions *o, int minimum, int maximum) {
  auto fits = [&](const SaveWindowOptions &r) {
    return r.imageWidth >= minimum && r.imageWidth <= maximum && r.imageHeight >= minimum &&
           r.imageHeight <= maximum;
  };
  if (fits(*o)) return 1;
  SaveWindowOptions copy = *o;
  while (!fits(copy)) {
    copy.resolution -= 20;
    if (copy.resolution < 1) return 0;
    RecomputeExportPixels(&copy);
  }
  *o = copy;
  return 1;
}

std::string ComposeSaveWindowStatement(const SaveWindowOptions &o, const char *file) {
  char quoted[2 * kMaxQuotedLiteral + 4];
  if (!QuoteStatementLiteral(file ? file : "", quoted, sizeof quoted)) return "";
  char width[40], height[40];
  const double resolution = o.resolution > 0 ? o.resolution : 96;
  FormatRoundTripDouble(o.imageWidth / resolution, width, sizeof width);
  FormatRoundTripDouble(o.imageHeight / resolution, height, sizeof height);
  char text[2 * kMaxQuotedLiteral + 256];
  std::snprintf(text, sizeof text,
                "Save Window %lld As %s Type \"%s\" Width %s Units \"in\" Height %s Units \"in\" "
                "Resolution %ld",
                static_cast<long long>(o.window), quoted, ExportTypeName(o.type), width, height,
                static_cast<long>(o.resolution));
  return text;
}

int SaveWindowToFile(FwObject window, const char *file, SaveWindowOptions *o) {
  int type = 0;
  GetWindowTypeAndData(window, &type, nullptr);
  if (!(type == kWinMap || type == kWinBrowser || type == kWinLayout || type == kWinGraph ||
        type == kWinCartLegend || type == kWin3DMap)) {
    PostError(4, kMsgExportNoMetafile, nullptr, nullptr);
    return 0;
  }
  o->window = window;
  if (!o->confirmed) return 0;
  SetExportResolution(o->resolution);
  const std::string statement = ComposeSaveWindowStatement(*o, file);
  if (statement.empty()) return 0;
  const int ok = RunStatementText(statement.c_str(), 1);
  if (ok) g_lastExportType = o->type;
  return ok;
}

int LastExportType() { return g_lastExportType; }

}  // namespace cv
