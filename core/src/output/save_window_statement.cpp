// Save Window w As file Type format [Width w [Units u]] [Height h [Units u]]
// [Resolution dpi] [Copyright text [Font ...]]: the window written as an image file.
// The sizes are paper distances (inches without Units) that become pixels at the screen's
// resolution and at the requested one.
#include <cmath>
#include <string>

#include "language/clauses/clause_parsers.h"
#include "foundation/error_stack.h"
#include "foundation/file_name_for_writing.h"
#include "foundation/held_files.h"
#include "language/interpreter/interpreter.h"
#include "language/lexer/keywords.h"
#include "windows/map/map_window.h"
#include "foundation/memory_handle.h"
#include "language/programs/programs.h"
#include "render/style_records.h"
#include "language/lexer/token.h"
#include "foundation/units.h"
#include "output/window_export.h"
#include "windows/registry/window_registry.h"
#include "foundation/message_ids.h"

namespace cv {

// The screen's pixels per inch (the window painting header clashes with the drawing one).
void GetScreenResolution(std::int16_t *horizontal, std::int16_t *vertical);

namespace {

int ReadText(std::string *out) {
  char *text = nullptr;
  if (!ParseTextHandle(&text)) return 0;
  *out = text ? text : "";
  ffree2(&text);
  return 1;
}

int ReadInches(double *inches) {
  double v = 0;
  if (!ParseDoubleClause(&v)) return 0;
  std::int16_t unit = kUnitInch;
  if (IsKeyword(kKwUnits) && !ParseUnitsClause(kUnitKindPaper, &unit)) return 0;
  if (unit != kUnitInch) ConvertUnits(&v, kUnitInch, v, unit);
  *inches = v;
  return 1;
}

// Pixels of a paper size at a resolution; a size past any image's limit stays past it
// (never wrapped), one that is no number comes to none.
int InchPixels(double inches, double perInch) {
  const double pixels = std::nearbyint(inches * perInch);
  if (!(pixels >= 0)) return 0;
  return pixels > 1e9 ? 1000000000 : static_cast<int>(pixels);
}

// The current token is Window.
int RunSaveWindowStatement(int) {
  long window = 0;
  int windowType = 0;
  if (!ParseWindowClause(&window, &windowType, 0)) return 0;
  std::string file, format;
  bool hasFile = false, hasType = false, badType = false;
  int type = 0;
  double width = 0, height = 0;
  bool hasWidth = false, hasHeight = false, hasResolution = false;
  std::int32_t resolution = 0;
  // In compile mode the texts are the run's to know: only the clauses are read.
  const bool check = IsCompileMode();
  if (IsKeyword(kKwAs)) {
    NextToken();
    if (!ReadText(&file)) return 0;
    hasFile = check || !file.empty();
  }
  std::string copyright;
  bool hasCopyright = false, hasCopyrightFont = false;
  FontStyle copyrightFont{};
  for (;;) {
    if (IsKeyword(kKwType)) {
      NextToken();
      if (!ReadText(&format)) return 0;
      hasType = true;
      type = check ? 0 : ExportTypeFromName(format.c_str());
      if (!type && !check) {
        PostError(4, kMsgUnknownImageType, format.c_str(), nullptr);
        badType = true;
      }
    } else if (IsKeyword(kKwWidth)) {
      NextToken();
      if (!ReadInches(&width)) return 0;
      hasWidth = true;
    } else if (IsKeyword(kKwHeight)) {
      NextToken();
      if (!ReadInches(&height)) return 0;
      hasHeight = true;
    } else if (IsKeyword(kKwResolution)) {
      NextToken();
      if (!ParseLongClause(&resolution)) return 0;
      hasResolution = true;
    } else if (IsKeyword(kKwCopyright)) {
      NextToken();
      if (!ReadText(&copyright)) return 0;
      hasCopyright = true;
      if (IsKeyword(kKwFont)) {
        if (!ParseFontClause(&copyrightFont)) return 0;
        hasCopyrightFont = true;
      }
    } else {
      break;
    }
  }
  if (badType) return 0;
  if (!hasFile || !hasType) {
    PostError(4, kMsgSaveWindowIncomplete, nullptr, nullptr);
    return 0;
  }
  if (check) return 1;
  if (!CheckFileNameForWriting(file.c_str())) return 0;
  // A file the system holds (a file of an open table), or one marked read-only, is never
  // written over by a picture.
  if (RefuseHeldOrReadOnlyFile(file.c_str())) return 0;
  if (!IsWritableExportType(type)) {
    // Named by the language, never written by this system.
    const std::string what = "Save Window Type \"" + std::string(ExportTypeName(type)) + "\"";
    PostError(4, kMsgStatementNotAvailable, what.c_str(), nullptr);
    return 0;
  }
  const FwObject w = static_cast<FwObject>(window);
  if (type == kExportGeoTiff) {
    const MapExportHooks &map = GetMapExportHooks();
    if (windowType != kWinMap) {
      PostError(4, kMsgGeoTiffNeedsMap, nullptr, nullptr);
      return 0;
    }
    if (!map.hasCoordSysCode || !map.hasCoordSysCode(w)) {
      PostError(4, kMsgGeoTiffNeedsCode, nullptr, nullptr);
      return 0;
    }
    if (!map.affineIsAxisAligned || !map.affineIsAxisAligned(w)) {
      PostError(4, kMsgGeoTiffRotated, nullptr, nullptr);
      return 0;
    }
  }
  std::int16_t sx = 96, sy = 96;
  GetScreenResolution(&sx, &sy);
  // A size or resolution that is given must make an image: none of them falls back on the
  // window's own size.
  if (hasResolution && resolution < 1) {
    PostError(4, kMsgExportResolutionTooLow, std::to_string(resolution).c_str(), nullptr);
    return 0;
  }
  const double perInchX = resolution > 0 ? resolution : sx, perInchY = resolution > 0 ? resolution : sy;
  const bool noWidth = hasWidth && InchPixels(width, perInchX) < 1;
  if (noWidth || (hasHeight && InchPixels(height, perInchY) < 1)) {
    PostError(4, kMsgExportSizeNoPixel, noWidth ? "Width" : "Height", nullptr);
    return 0;
  }
  // The copyright line (in its font, when one is given) becomes the map window's notice,
  // written into this export and the ones after it.
  if (hasCopyright && windowType == kWinMap) {
    SetMapNotice(GetMapRecord(w), copyright.c_str());
    if (hasCopyrightFont) SetMapNoticeFont(GetMapRecord(w), &copyrightFont);
  }
  // A size not given is the window's own, in proportion to the side that is given.
  int client[4];
  GetWindowClientRect(w, client);
  const double cw = client[2] - client[0], ch = client[3] - client[1];
  if (width > 0 && height <= 0 && cw > 0) height = width * ch / cw;
  if (height > 0 && width <= 0 && ch > 0) width = height * cw / ch;
  int screenWidth = 0, screenHeight = 0, exportWidth = 0, exportHeight = 0;
  if (width > 0 && height > 0) {
    screenWidth = InchPixels(width, sx);
    screenHeight = InchPixels(height, sy);
    if (resolution > 0) {
      exportWidth = InchPixels(width, resolution);
      exportHeight = InchPixels(height, resolution);
    }
  }
  return ExportWindowImage(w, screenWidth, screenHeight, exportWidth, exportHeight, resolution,
                           file.c_str(), type);
}

}  // namespace

void InstallSaveWindowStatement() {
  RegisterSaveForm(kKwWindow, RunSaveWindowStatement, kHandlerParsesInCompileMode);
}

}  // namespace cv
