// The export types: their names as the Save Window statement writes them, the metafile
// kinds and the pixel limits of each.
#include <strings.h>

#include "output/window_export.h"

namespace cv {

namespace {

// One table serves lookups both ways, by code and by name, so a type without a row here has no
// name and counts as not writable.
struct TypeName {
  int code;
  const char *name;
};
constexpr TypeName kTypes[] = {
    {kExportBmp, "BMP"},       {kExportWmf, "WMF"},           {kExportEmf, "EMF"},
    {kExportEmfPlus, "EMF+"},  {kExportEmfDual, "EMF+DUAL"},  {kExportJpeg, "JPEG"},
    {kExportJp2, "JP2"},       {kExportPng, "PNG"},           {kExportTiff, "TIFF"},
    {kExportTiffCmyk, "TIFFCMYK"}, {kExportTiffLzw, "TIFFLZW"}, {kExportTiffG4, "TIFFG4"},
    {kExportGeoTiff, "GEOTIFF"}, {kExportGif, "GIF"},         {kExportPsd, "PSD"},
    {kExportPict, "PICT"},     {kExportEps, "EPS"},           {kExportRas, "RAS"},
};

}  // namespace

// An unknown code gives "" and not null; IsWritableExportType reads the first character without a
// null check.
const char *ExportTypeName(int code) {
  for (const TypeName &t : kTypes)
    if (t.code == code) return t.name;
  return "";
}

// The whole name must match but case is ignored, so "png" gives kExportPng; null or an unknown
// name gives 0.
int ExportTypeFromName(const char *name) {
  if (!name) return 0;
  for (const TypeName &t : kTypes)
    if (strcasecmp(t.name, name) == 0) return t.code;
  return 0;
}

bool IsMetafileExportType(int code) {
  return code == kExportWmf || code == kExportEmf || code == kExportEmfPlus ||
         code == kExportEmfDual;
}

// PICT, EPS and RAS still parse as names but are refused here.
bool IsWritableExportType(int code) {
  return code != kExportPict && code != kExportEps && code != kExportRas &&
         ExportTypeName(code)[0] != 0;
}

// Either pointer may be null; a code outside the table gets 20000 too.
void GetExportPixelLimits(int type, int *minimum, int *maximum) {
  if (minimum) *minimum = 1;
  if (maximum) *maximum = IsMetafileExportType(type) ? 16777216 : 20000;
}

}  // namespace cv
