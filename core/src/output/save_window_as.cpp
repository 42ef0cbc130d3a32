// Save Window As: the export size kept in paper units and pixels together (the paper size
// follows the pixels and the resolution, and back), the fit of a size into a type's
// limits by lowering the resolution, and the Save Window statement composed from the
// choices and run like a typed statement.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "coordsys/coordsys.h"
#include "settings/default_directories.h"
#include "dialogs/dialog_controls.h"
#include "dialogs/dialog_runner.h"
#include "foundation/error_stack.h"
#include "dialogs/file_dialogs.h"
#include "foundation/file_kinds.h"
#include "dialogs/help.h"
#include "language/interpreter/interpreter.h"
#include "foundation/mbstring.h"
#include "foundation/message_box.h"
#include "foundation/paths.h"
#include "foundation/res_string.h"
#include "dialogs/window_painting.h"
#include "output/window_print.h"
#include "language/interpreter/statement_text.h"
#include "foundation/units.h"
#include "output/window_export.h"
#include "windows/registry/window_registry.h"
#include "foundation/message_ids.h"

namespace cv {

namespace {

// Starts as BMP and holds the type offered next time. It changes when a type is picked in the file
// dialog, when a statement built here succeeds, and through SetLastExportType.
int g_lastExportType = kExportBmp;

// ConvertUnits takes the target unit before the value and the source unit after it. FromInches
// swaps the two units to go the other way.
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
  // A negative count of decimals is treated as 0. With 2 decimals, 8.3333 becomes 8.33.
  const double scale = std::pow(10.0, decimals < 0 ? 0 : decimals);
  return std::round(v * scale) / scale;
}

}  // namespace

bool IsSavableWindowType(int type) {
  return type == kWinMap || type == kWinBrowser || type == kWinLayout || type == kWinGraph ||
         type == kWinCartLegend || type == kWin3DMap;
}

// The paper width leads: both paper sizes are first rounded to what the dialog shows, then the
// pixel width is cut down to a whole number. The height comes from that width and the window's
// shape, not from paperHeight. For an 800 by 600 window, 8.33 in at 96 per inch is 799.68, so 799
// wide, and 599.25 gives 599 high.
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

// The opposite direction: pixels are the given and the paper size follows, unrounded. A resolution
// of 0 or less leaves the paper size as it was, since it is the divisor.
void RecomputeExportPaperSize(SaveWindowOptions *o) {
  if (o->resolution <= 0) return;
  o->paperWidth = FromInches(static_cast<double>(o->imageWidth) / o->resolution, o->paperUnits);
  o->paperHeight = FromInches(static_cast<double>(o->imageHeight) / o->resolution, o->paperUnits);
}

// Keeps the paper size and takes 20 off the resolution until both sides are in range. With 10 in
// at 300 and a maximum of 2000, the width goes 3000, 2800 and so on to 2000 at 200. Lowering only
// shrinks the picture, so a size under the minimum ends in 0.
int FitExportSize(SaveWindowOptions *o, int minimum, int maximum) {
  auto fits = [&](const SaveWindowOptions &r) {
    return r.imageWidth >= minimum && r.imageWidth <= maximum && r.imageHeight >= minimum &&
           r.imageHeight <= maximum;
  };
  if (fits(*o)) return 1;
  // The search runs on a copy, so a failed fit leaves the caller's resolution and sizes untouched.
  SaveWindowOptions copy = *o;
  while (!fits(copy)) {
    copy.resolution -= 20;
    if (copy.resolution < 1) return 0;
    RecomputeExportPixels(&copy);
  }
  *o = copy;
  return 1;
}

// The sizes go out in inches whatever unit the dialog shows, as pixels divided by the resolution.
// The statement multiplies by the same resolution and rounds to the nearest pixel, so the
// round-trip digits bring back the same count: 799 / 96 is about 8.3229, and times 96 it is 799
// again.
std::string ComposeSaveWindowStatement(const SaveWindowOptions &o, const char *file) {
  char quoted[2 * kMaxQuotedLiteral + 4];
  // A name that cannot be quoted gives an empty statement, which SaveWindowToFile takes as a
  // failure.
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
                static_cast<long>(resolution));
  return text;
}

// The options must already carry confirmed, set by the OK button; without it nothing runs and no
// error is posted. The window in the options is overwritten with the one passed in.
int SaveWindowToFile(FwObject window, const char *file, SaveWindowOptions *o) {
  int type = 0;
  GetWindowTypeAndData(window, &type, nullptr);
  if (!IsSavableWindowType(type)) {
    PostError(4, kMsgExportNoMetafile, nullptr, nullptr);
    return 0;
  }
  o->window = window;
  if (!o->confirmed) return 0;
  // Passed on before the statement runs, so this happens even if the export then fails.
  SetExportResolution(o->resolution);
  const std::string statement = ComposeSaveWindowStatement(*o, file);
  if (statement.empty()) return 0;
  const int ok = RunStatementText(statement.c_str(), 1);
  if (ok) g_lastExportType = o->type;
  return ok;
}

int LastExportType() { return g_lastExportType; }
void SetLastExportType(int type) { g_lastExportType = type; }

// ---- The Save Window As command ---------------------------------------------------------------

namespace {

enum SaveWindowControl : int {
  // The first two ids are handed to CheckRadioInGroup as the ends of the radio group, so no other
  // control's id may come between them.
  kCtlSameSize = 4,
  kCtlCustomSize = 5,
  kCtlPaperWidth = 6,
  kCtlPaperWidthUnit = 7,
  kCtlPaperHeight = 8,
  kCtlPaperHeightUnit = 9,
  kCtlHelp = 10,
  kCtlAdvanced = 11,
  kCtlResolution = 12,
  kCtlPixelWidth = 13,
  kCtlPixelHeight = 15,
  kCtlRasterTable = 19,
  kCtlAntialias = 20,
};

enum SaveWindowText : unsigned {
  kTextSaveWindowTitle = 3032,
  kTextProposedName = 3178,
};

// The same kind is used to read the proposed folder and to store the chosen one, which is how the
// next proposal starts where the last save went.
constexpr int kImageFolderKind = 22;

// Only the horizontal figure is used, for both directions; 96 stands in when it is not positive.
int ScreenResolution() {
  std::int16_t x = 96, y = 96;
  GetScreenResolution(&x, &y);
  return x > 0 ? x : 96;
}

// Points at the caller's options without owning them. The dialog edits them in place as the user
// types, so after Cancel they may hold changed values and only confirmed tells the outcome.
struct SaveDialogState {
  SaveWindowOptions *o = nullptr;
  std::int16_t startAntialias = 0;
  int minimum = 1, maximum = 20000;
  int windowType = 0;
};

// Decimals that show one screen pixel in the paper units.
int DecimalsForPixel(int paperUnits, int resolution) {
  // One pixel at 96 per inch is 0.0104 in, whose negative logarithm is 1.98, so 2 decimals; in
  // millimetres it is 0.26, so 1.
  const double pixel = FromInches(1.0 / (resolution > 0 ? resolution : 96), paperUnits);
  return std::max(0, static_cast<int>(std::lround(-std::log10(pixel))));
}

// The two flags let a caller leave out the field being typed in, whose text would otherwise be
// replaced under the user's cursor.
void ShowPaperSize(FwObject dialog, const SaveWindowOptions &o, bool width, bool height) {
  char text[64];
  if (width) {
    std::snprintf(text, sizeof text, "%.*f", o.decimals, o.paperWidth);
    SetDialogText(dialog, kCtlPaperWidth, text);
  }
  if (height) {
    std::snprintf(text, sizeof text, "%.*f", o.decimals, o.paperHeight);
    SetDialogText(dialog, kCtlPaperHeight, text);
  }
}

void ShowPixels(FwObject dialog, const SaveWindowOptions &o, bool width, bool height) {
  if (width) SetDialogLong(dialog, kCtlPixelWidth, o.imageWidth);
  if (height) SetDialogLong(dialog, kCtlPixelHeight, o.imageHeight);
}

void ShowChoices(FwObject dialog, const SaveWindowOptions &o) {
  CheckRadioInGroup(dialog, o.customSize ? kCtlCustomSize : kCtlSameSize, kCtlSameSize,
                    kCtlCustomSize);
  if (FwObject c = GetDlgCtl(dialog, kCtlRasterTable)) SetCtlChecked(c, o.registerRaster ? 1 : 0);
  if (FwObject c = GetDlgCtl(dialog, kCtlAntialias)) SetCtlChecked(c, o.antialias ? 1 : 0);
}

// A whole number typed into a field; false for anything else.
bool FieldLong(FwObject dialog, int id, std::int32_t *out) {
  char text[64] = "";
  GetDialogText(dialog, id, text, sizeof text);
  char *end = nullptr;
  const long v = std::strtol(text, &end, 10);
  while (end && *end == ' ') ++end;
  // The whole text must be used up, apart from trailing spaces: "300 " passes, while "3.5" stops
  // at the dot and fails. The range test matters where long is wider than 32 bits. On failure *out
  // is not written.
  if (!text[0] || !end || *end || v < INT32_MIN || v > INT32_MAX) return false;
  *out = static_cast<std::int32_t>(v);
  return true;
}

// Creation works out the starting sizes and fills the fields; after that each command changes one
// value and recomputes those that depend on it. Cases that break reach ShowChoices at the end,
// while creation, OK and Cancel return before it.
int SaveWindowOptionsProc(FwObject dialog, FwEvent *event) {
  auto *st = static_cast<SaveDialogState *>(GetWinData(dialog));
  if (!st) return 0;
  SaveWindowOptions &o = *st->o;
  const int screen = ScreenResolution();
  if (event->code == kFwEventCreate) {
    // The decimals follow the screen's resolution, not the export's, so raising the export
    // resolution does not lengthen the paper figures.
    o.decimals = static_cast<std::int16_t>(DecimalsForPixel(o.paperUnits, screen));
    o.format = 4;
    // The window's size: a layout's is its pages (its picture whatever its window shows),
    // any other's its client area.
    int client[4] = {0, 0, 0, 0};
    GetWindowClientRect(o.window, client);
    int ownWidth = 0, ownHeight = 0;
    if (GetWindowOutputSize(o.window, st->windowType, &ownWidth, &ownHeight)) {
      client[2] = ownWidth;
      client[3] = ownHeight;
    }
    // At least 1 on each side, because later steps divide by both the window's width and its
    // height.
    o.windowWidth = std::max(1, client[2]);
    o.windowHeight = std::max(1, client[3]);
    o.imageWidth = o.windowWidth;
    o.imageHeight = o.windowHeight;
    // At the screen's resolution the image is the window pixel for pixel. Otherwise the paper size
    // is the window's size on screen and the pixels grow or shrink: 960 pixels at 96 make 10 in,
    // which at 300 is 3000 pixels.
    if (o.resolution == screen) {
      RecomputeExportPaperSize(&o);
    } else {
      o.paperWidth = FromInches(static_cast<double>(o.windowWidth) / screen, o.paperUnits);
      o.paperHeight = FromInches(static_cast<double>(o.windowHeight) / screen, o.paperUnits);
      RecomputeExportPixels(&o);
    }
    // A failed fit is only reported. The dialog stays open with the size as it was, and OK checks
    // the limits again.
    if (!FitExportSize(&o, st->minimum, st->maximum))
      ShowMessage("%s", LoadResString(kMsgExportSizeCannotFit));
    char unit[32] = "";
    if (!UnitAbbreviation(o.paperUnits, unit, sizeof unit)) unit[0] = '\0';
    SetDialogText(dialog, kCtlPaperWidthUnit, unit);
    SetDialogText(dialog, kCtlPaperHeightUnit, unit);
    if (FwObject c = GetDlgCtl(dialog, kCtlRasterTable)) EnableWin(c, st->windowType == kWinMap);
    if (FwObject c = GetDlgCtl(dialog, kCtlAntialias)) EnableWin(c, !IsMetafileExportType(o.type));
    if (st->windowType == kWinBrowser || st->windowType == kWinGraph)
      ShowDialogControl(dialog, kCtlAdvanced, 0);
    ShowPaperSize(dialog, o, true, true);
    ShowPixels(dialog, o, true, true);
    SetDialogLong(dialog, kCtlResolution, o.resolution);
    ShowChoices(dialog, o);
    if (FwObject c = GetDlgCtl(dialog, kCtlPaperWidth)) SelectEditText(c, 0, 32767);
    return 0;
  }
  if (event->code != kFwEventCommand) return 0;
  // Separates typing in an edit field from the field's other notifications, which the cases below
  // treat differently.
  const bool changed = event->a == kFwNotifyChange;
  switch (event->param) {
    case kCtlSameSize:
      // Acts only when leaving a custom size. The pixels are taken afresh from the window, so 800
      // wide at 300 on a 96 screen comes back as 2500.
      if (o.customSize) {
        o.customSize = 0;
        o.imageWidth = static_cast<std::int32_t>(
            std::trunc(static_cast<double>(o.windowWidth) * o.resolution / screen));
        o.imageHeight = static_cast<std::int32_t>(
            std::trunc(static_cast<double>(o.windowHeight) * o.resolution / screen));
        RecomputeExportPaperSize(&o);
        ShowPaperSize(dialog, o, true, true);
        ShowPixels(dialog, o, true, true);
      }
      break;
    case kCtlCustomSize: o.customSize = 1; break;
    case kCtlPaperWidth:
    case kCtlPaperHeight: {
      const bool isWidth = event->param == kCtlPaperWidth;
      double v = 0;
      // On other notifications the field is rewritten from the stored size, which replaces
      // half-typed or unusable text.
      if (!changed) {
        ShowPaperSize(dialog, o, isWidth, !isWidth);
        break;
      }
      if (!GetDialogDouble(dialog, event->param, &v) || v <= 0) break;
      // A number equal to the stored one is not an edit; without this test it would switch the
      // choice to a custom size.
      if (v == (isWidth ? o.paperWidth : o.paperHeight)) break;
      o.customSize = 1;
      if (isWidth) {
        o.paperWidth = v;
        // The other side keeps the window's shape: for an 800 by 600 window, a width of 4 gives a
        // height of 3.
        o.paperHeight = static_cast<double>(o.windowHeight) * v / o.windowWidth;
      } else {
        o.paperHeight = v;
        o.paperWidth = static_cast<double>(o.windowWidth) * v / o.windowHeight;
      }
      RecomputeExportPixels(&o);
      // Only the side not typed in is rewritten.
      ShowPaperSize(dialog, o, !isWidth, isWidth);
      ShowPixels(dialog, o, true, true);
      break;
    }
    case kCtlResolution: {
      std::int32_t v = 0;
      if (FieldLong(dialog, kCtlResolution, &v) && v >= 1 && v <= 32767) {
        o.resolution = v;
        if (!changed) {
          o.decimals = static_cast<std::int16_t>(DecimalsForPixel(o.paperUnits, screen));
          ShowPaperSize(dialog, o, true, true);
        }
        // The paper size stays and the pixels follow the new resolution: 10 in going from 96 to
        // 300 becomes 3000 pixels.
        RecomputeExportPixels(&o);
        ShowPixels(dialog, o, true, true);
      } else {
        SetDialogLong(dialog, kCtlResolution, o.resolution);  // back to the last good one
      }
      break;
    }
    case kCtlPixelWidth:
    case kCtlPixelHeight: {
      if (!changed) break;
      std::int32_t typed = 0;
      if (!FieldLong(dialog, event->param, &typed)) break;
      // Only the typed side is held within the type's limits. The other follows the window's shape
      // and may fall outside them, in which case OK does not accept it.
      const std::int32_t v = std::clamp<std::int32_t>(typed, st->minimum, st->maximum);
      o.customSize = 1;
      const double aspect = static_cast<double>(o.windowWidth) / o.windowHeight;
      if (event->param == kCtlPixelWidth) {
        o.imageWidth = v;
        o.imageHeight = static_cast<std::int32_t>(std::lround(v / aspect));
      } else {
        o.imageHeight = v;
        o.imageWidth = static_cast<std::int32_t>(std::lround(aspect * v));
      }
      // Here the pixels lead, so the paper size is derived from them and the resolution stays.
      RecomputeExportPaperSize(&o);
      ShowPaperSize(dialog, o, true, true);
      // The field typed into is rewritten only when its number was clamped.
      ShowPixels(dialog, o, event->param != kCtlPixelWidth || typed != v,
                 event->param != kCtlPixelHeight || typed != v);
      break;
    }
    // The boxes are in their new states when the dialog hears the click.
    case kCtlRasterTable: o.registerRaster = IsCtlChecked(GetDlgCtl(dialog, kCtlRasterTable)) ? 1 : 0; break;
    case kCtlAntialias: o.antialias = IsCtlChecked(GetDlgCtl(dialog, kCtlAntialias)) ? 1 : 0; break;
    case kCtlHelp: ShowHelpById(1, kSaveWindowDialog); break;
    case kCtlAdvanced:
      // The antialias flag is passed as 0 for a metafile type, whatever the box holds.
      RunExportAdvancedOptions(o.window, !IsMetafileExportType(o.type) && o.antialias ? 1 : 0);
      break;
    case kFwOk: {
      std::int32_t width = 0, height = 0, resolution = 0;
      // The fields are read again, and nothing is stored until all three are in range; a failed
      // one leaves the dialog open.
      if (!GetDialogLongInRange(dialog, kCtlPixelWidth, &width, st->minimum, st->maximum)) break;
      if (!GetDialogLongInRange(dialog, kCtlPixelHeight, &height, st->minimum, st->maximum)) break;
      // A resolution of 0 would leave the size in inches undefined.
      if (!GetDialogLongInRange(dialog, kCtlResolution, &resolution, 1, 32767)) break;
      // The window's own setting is touched only on OK and only if the box differs from its
      // starting state, so Cancel leaves it alone.
      if (!IsMetafileExportType(o.type) && o.antialias != st->startAntialias)
        if (WindowPrintSettings *w = GetWindowPrintRecord(o.window)) w->antialiasing = o.antialias;
      o.imageWidth = width;
      o.imageHeight = height;
      o.resolution = resolution;
      o.confirmed = 1;
      CloseDialogWindow(dialog);
      return 0;
    }
    case kFwCancel: CloseDialogWindow(dialog); return 0;
    default: break;
  }
  // Typing a size sets customSize without a click on the radio button, so the buttons are brought
  // in line after each command.
  ShowChoices(dialog, o);
  return 0;
}

}  // namespace

// The caller must have set the window and the type, which decide the limits and the controls
// offered. confirmed is cleared first, so options used before cannot pass for accepted ones.
int RunSaveWindowOptions(SaveWindowOptions *o) {
  if (!o) return 0;
  SaveDialogState st;
  st.o = o;
  st.startAntialias = o->antialias;
  GetExportPixelLimits(o->type, &st.minimum, &st.maximum);
  GetWindowTypeAndData(o->window, &st.windowType, nullptr);
  o->confirmed = 0;
  RunDialog(kDialogKindModal, kSaveWindowDialog, kDialogStyle, SaveWindowOptionsProc, &st);
  return o->confirmed;
}

// For a map the result depends on the same two tests the statement makes for GeoTIFF: a coordinate
// system code first, then an axis-aligned transform. A hook that is not installed counts as a
// failed test.
std::uint32_t SaveWindowTypeListFlags(FwObject window) {
  int type = 0;
  GetWindowTypeAndData(window, &type, nullptr);
  if (type != kWinMap) return 0x400;
  const MapExportHooks &hooks = GetMapExportHooks();
  if (!hooks.hasCoordSysCode || !hooks.hasCoordSysCode(window)) return 0x08000400;
  if (!hooks.affineIsAxisAligned || !hooks.affineIsAxisAligned(window)) return 0x10000400;
  return 0x04000000;
}

// Runs the whole command: file dialog, notice about a mismatched extension, options dialog, then
// the other overload with the path. Leaving either dialog without accepting returns 0 before a
// statement is run.
int SaveWindowToFile(FwObject window) {
  int type = 0;
  GetWindowTypeAndData(window, &type, nullptr);
  if (!IsSavableWindowType(type)) {
    PostError(4, kMsgExportNoMetafile, nullptr, nullptr);
    return 0;
  }
  // The proposal: the image folder and the general name of a new file, with the extension
  // of the type used last.
  char folder[kFilePathSize] = "";
  if (!GetDefaultDirectory(kImageFolderKind, folder, sizeof folder)) GetCurrentDirectorySlash(folder);
  const std::string proposed = std::string(folder) + LoadResString(kTextProposedName);
  char path[kFilePathSize];
  SetKindExtensionSized(path, sizeof path, proposed.c_str(), g_lastExportType);
  int kind = g_lastExportType;
  if (ChooseFileToSave(path, LoadResString(kTextSaveWindowTitle), SaveWindowTypeListFlags(window),
                       &kind, nullptr, nullptr) != kFileDialogAccepted ||
      !path[0])
    return 0;
  // A kind without a type name is ignored and the previous type stands. A valid one is kept even
  // if the options dialog is then cancelled.
  if (ExportTypeName(kind)[0]) g_lastExportType = kind;
  // The type chosen in the list is the one written; a name typed with the extension of
  // another type keeps its name, and the user is told which type the file holds.
  {
    const char *slash = std::strrchr(path, '/');
    // The dot is looked for after the last slash, so a folder such as "/a.b/map" does not lend its
    // dot to a name without an extension.
    const char *dot = std::strrchr(slash ? slash : path, '.');
    const int named = dot ? FileKindFromExtension(dot) : -1;
    char own[kFilePathSize];
    // A dummy name is given the chosen type's extension just to learn it. Comparing extensions as
    // well as types avoids a notice when two types share one.
    SetKindExtensionSized(own, sizeof own, "x", g_lastExportType);
    const char *ownDot = std::strrchr(own, '.');
    const bool sameExtension = ownDot && StringsEqualNoCase(ownDot, dot ? dot : "");
    // Shown now, before the options dialog: left posted, it would come up over that
    // dialog at the user's first click there and take the keys meant for its fields.
    if (named >= 0 && named != g_lastExportType && !sameExtension && ExportTypeName(named)[0]) {
      ShowAlertMessage("%s", ExpandResText(kMsgExportExtensionOfOtherType, {dot, ExportTypeName(g_lastExportType)}).c_str());
    }
  }
  SaveWindowOptions o;
  o.window = window;
  o.type = g_lastExportType;
  o.paperUnits = static_cast<std::int16_t>(GetCurrentUnits(kCurrentPaperUnits));
  o.resolution = ExportResolution();
  const WindowPrintSettings *settings = GetWindowPrintRecord(window);
  // A window without a print record starts with antialiasing off, as does a metafile type.
  o.antialias = !IsMetafileExportType(o.type) && settings && settings->antialiasing ? 1 : 0;
  if (!RunSaveWindowOptions(&o)) return 0;  // Cancel runs nothing
  const int ok = SaveWindowToFile(window, path, &o);
  // The folder is remembered whether or not the export succeeded, but not after Cancel.
  SetDefaultDirectory(kImageFolderKind, path);
  // Registering needs a written file and a map window; its result then replaces the export's as
  // the return value.
  if (ok && o.registerRaster && type == kWinMap) return RegisterExportedImage(o, path);
  return ok;
}

}  // namespace cv
