// The Layout Display Options dialog (command 901): how frames show their windows, the
// ruler, page breaks, autoscroll, the page counts, the objects' translucency and the
// window's display quality. It edits a copy of the layout's settings; on OK the changes a
// program could also make are run as statements (Set Layout, Set Window), echoed, and
// the page counts are stored into the layout as they are.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "dialogs/dialog_controls.h"
#include "dialogs/dialog_runner.h"
#include "dialogs/help.h"
#include "language/interpreter/interpreter.h"
#include "windows/layout/layout_window.h"
#include "object_handle.h"
#include "platform/framework/fw_dialogs.h"
#include "platform/graphics/graphics.h"
#include "foundation/res_string.h"
#include "tables/rows/row_fetch.h"
#include "foundation/units.h"
#include "windows/registry/window_registry.h"

namespace cv {

namespace {

// Carries the display settings of one layout through a modal dialog and back.
// RunLayoutOptionsDialog fills an OptionsState from the layout and its window and hands it to
// OptionsDialogProc as the window data. Each command updates that state, and the Show and Enable
// helpers bring the dependent controls back in step with it. After OK the order counts: the
// autoscroll statement runs first, the other differences are gathered into one statement, and the
// page counts are stored before it runs. Only then are the page, extents, zoom and smoothing
// brought up to date, on a freshly looked-up record.
constexpr unsigned kOptionsDialog = 1551, kOptionsHelp = 1550;
constexpr unsigned kTextOnePage = 3187, kTextPages = 3195, kTextSizeFormat = 3088;
constexpr int kCtlContentsOff = 4, kCtlRuler = 7, kCtlBreaks = 8, kCtlAcross = 9, kCtlAcrossLabel = 10,
              kCtlDown = 11, kCtlDownLabel = 12, kCtlPageSize = 13, kCtlLayoutSize = 14, kCtlHelp = 16,
              kCtlAutoscroll = 17, kCtlTranslucencyGroup = 18, kCtlTrack = 19, kCtlPercent = 20,
              kCtlSpin = 21, kCtlPercentSign = 22, kCtlEnhanced = 23, kCtlSmoothText = 24,
              kCtlSmoothTextLabel = 25, kCtlSmoothImage = 26, kCtlSmoothImageLabel = 27,
              kCtlSmoothVector = 28, kCtlSmoothVectorLabel = 29;

struct OptionsState {
  bool ok = false;
  int ruler = 1, pageBreaks = 1, autoscroll = 1, frameContents = 1;
  LayoutPageMetrics page;
  std::int32_t across = 1, down = 1;
  // Starts as the layout's own flag, and the dialog only ever raises it, so pressing OK cannot
  // clear a mark left by an earlier change.
  int modified = 0;
  int alpha = 255;
  SmoothingSettings smoothing{};
  // Settled before the dialog opens; while it is true the enhanced rendering box stays disabled.
  bool framedEnhanced = false;
};

// The division rounds down to whole pages, and a page larger than the limit still allows one.
// ComputeLayoutExtents clamps the counts by the same formula, so the two must change together or
// an accepted count would be cut afterwards.
std::int32_t MaxAcross(const OptionsState *s) {
  return s->page.pageWidth > 0 ? std::max(1, kLayoutMaxTwips / s->page.pageWidth) : 1;
}
std::int32_t MaxDown(const OptionsState *s) {
  return s->page.pageHeight > 0 ? std::max(1, kLayoutMaxTwips / s->page.pageHeight) : 1;
}

// Alpha from a translucency percentage, and back (both truncated).
int AlphaOfPercent(double t) {
  // For 30 percent, 255 - 76.5 gives 178.5, stored as 178; going back, 77 / 2.55 is 30.2 and shows
  // as 30. A whole percentage therefore survives the round trip.
  t = std::clamp(t, 0.0, 100.0);
  return static_cast<int>(255.0 - t * 2.55);
}
// Several alphas share one percentage: 200 shows as 21, and 21 converts to 201. That is why the
// state keeps the alpha itself, and an alpha that was not touched is not recomputed from the
// percentage at OK.
int PercentOfAlpha(int alpha) { return static_cast<int>((255 - alpha) / 2.55); }

// Goes from twips to inches to the paper unit in force, with four significant digits: 12240 twips
// is 8.5 inches, or 215.9 when the unit is the millimetre.
std::string PaperText(double twips) {
  const int unit = GetCurrentUnits(kCurrentPaperUnits);
  double v = twips / kTwipsPerInch;
  ConvertUnits(&v, unit, v, kUnitInch);
  char text[48];
  std::snprintf(text, sizeof text, "%.4g", v);
  return text;
}

void ShowSizeText(FwObject dialog, int id, double widthTwips, double heightTwips) {
  char unit[32] = "";
  UnitAbbreviation(GetCurrentUnits(kCurrentPaperUnits), unit, sizeof unit);
  const std::string w = PaperText(widthTwips), h = PaperText(heightTwips);
  char text[160];
  // The resource text is itself the format, so it has to take three strings in this order: width,
  // height, unit abbreviation.
  std::snprintf(text, sizeof text, LoadResString(kTextSizeFormat), w.c_str(), h.c_str(), unit);
  SetWinText(GetControlWindow(dialog, id), text);
}

void ShowPages(FwObject dialog, const OptionsState *s) {
  SetWinText(GetControlWindow(dialog, kCtlAcrossLabel), LoadResString(s->across == 1 ? kTextOnePage : kTextPages));
  SetWinText(GetControlWindow(dialog, kCtlDownLabel), LoadResString(s->down == 1 ? kTextOnePage : kTextPages));
  const LayoutPageMetrics &p = s->page;
  ShowSizeText(dialog, kCtlPageSize, p.pageWidth, p.pageHeight);
  // The margins count once and each further page adds only its printable part, as in
  // ComputeLayoutExtents. With a page 12240 twips wide, 11520 of them printable, three pages
  // across make 12240 + 2 * 11520 = 35280 twips, or 24.5 inches.
  ShowSizeText(dialog, kCtlLayoutSize, p.pageWidth + (s->across - 1.0) * p.printableWidth,
               p.pageHeight + (s->down - 1.0) * p.printableHeight);
}

// Walks the control ids from the group to the percent sign, so those five must stay consecutive.
void EnableTranslucency(FwObject dialog, const OptionsState *s) {
  for (int id = kCtlTranslucencyGroup; id <= kCtlPercentSign; ++id)
    EnableWin(GetControlWindow(dialog, id), s->smoothing.enhanced ? 1 : 0);
}

// The control the user is operating is passed as the exception and is not written back, which
// would disturb a number still being typed. Zero matches none of the three, so at creation all are
// filled.
void ShowTranslucency(FwObject dialog, const OptionsState *s, int except) {
  const int percent = PercentOfAlpha(s->alpha);
  if (except != kCtlTrack) SetCtlPos(GetControlWindow(dialog, kCtlTrack), percent);
  if (except != kCtlSpin) SetCtlPos(GetControlWindow(dialog, kCtlSpin), percent);
  if (except != kCtlPercent) SetDialogLong(dialog, kCtlPercent, percent);
}

// A whole number typed into an edit, or false.
bool TypedLong(FwObject dialog, int id, std::int32_t *out) {
  char text[64] = "";
  GetWinText(GetControlWindow(dialog, id), text, sizeof text);
  char *end = nullptr;
  const long v = std::strtol(text, &end, 10);
  // No digits were read, as in an emptied field: it must not pass for a zero. Trailing spaces are
  // accepted below, so "12 " is 12 while "12a" is refused, and the output is left alone on
  // refusal.
  if (end == text) return false;
  while (*end == ' ') ++end;
  if (*end) return false;
  *out = static_cast<std::int32_t>(std::clamp<long>(v, -2000000000L, 2000000000L));
  return true;
}

// Page counts as typed: taken when both are whole numbers in range and one changed.
void TakeTypedPages(FwObject dialog, OptionsState *s) {
  std::int32_t a = 0, d = 0;
  if (!TypedLong(dialog, kCtlAcross, &a) || !TypedLong(dialog, kCtlDown, &d)) return;
  // Runs on each change of the text, so a value out of range is passed over without a message and
  // the last accepted counts stay on show. The OK command does the strict check.
  if (a < 1 || d < 1 || a > MaxAcross(s) || d > MaxDown(s)) return;
  if (a == s->across && d == s->down) return;
  s->across = a;
  s->down = d;
  ShowPages(dialog, s);
}

int OptionsDialogProc(FwObject dialog, FwEvent *event) {
  auto *s = static_cast<OptionsState *>(GetWinData(dialog));
  if (!s) return 0;
  if (event->code == kFwEventCreate) {
    CenterDialog(dialog);
    for (int k = 0; k < 3; ++k)
      SetCtlChecked(GetControlWindow(dialog, kCtlContentsOff + k), k == s->frameContents ? 1 : 0);
    SetCtlChecked(GetControlWindow(dialog, kCtlRuler), s->ruler);
    SetCtlChecked(GetControlWindow(dialog, kCtlBreaks), s->pageBreaks);
    SetCtlChecked(GetControlWindow(dialog, kCtlAutoscroll), s->autoscroll);
    SetDialogLong(dialog, kCtlAcross, s->across);
    SetDialogLong(dialog, kCtlDown, s->down);
    ShowPages(dialog, s);
    ShowSmoothingOptions(dialog, kCtlEnhanced, kCtlSmoothText, kCtlSmoothTextLabel, kCtlSmoothImage,
                         kCtlSmoothImageLabel, kCtlSmoothVector, kCtlSmoothVectorLabel, &s->smoothing);
    // The layout follows a framed window's enhanced rendering: it cannot be turned off here.
    if (s->framedEnhanced) EnableWin(GetControlWindow(dialog, kCtlEnhanced), 0);
    SetCtlRange(GetControlWindow(dialog, kCtlTrack), 0, 100);
    SetCtlRange(GetControlWindow(dialog, kCtlSpin), 0, 100);
    ShowTranslucency(dialog, s, 0);
    EnableTranslucency(dialog, s);
    return 0;
  }
  if (event->code != kFwEventCommand) return 0;
  const int id = event->param;
  switch (id) {
    case kCtlContentsOff: case kCtlContentsOff + 1: case kCtlContentsOff + 2:
      // The three choices have consecutive ids, so the difference is 0, 1 or 2 for Off, Active and
      // On; id 6 gives 2. The same number indexes kContents when the statement is built.
      s->frameContents = id - kCtlContentsOff;
      s->modified = 1;
      break;
    case kCtlRuler: s->ruler = IsCtlChecked(GetControlWindow(dialog, id)) ? 1 : 0; s->modified = 1; break;
    case kCtlBreaks: s->pageBreaks = IsCtlChecked(GetControlWindow(dialog, id)) ? 1 : 0; s->modified = 1; break;
    case kCtlAutoscroll: s->autoscroll = IsCtlChecked(GetControlWindow(dialog, id)) ? 1 : 0; s->modified = 1; break;
    case kCtlAcross: case kCtlDown:
      if (event->a == kFwNotifyChange) {
        TakeTypedPages(dialog, s);
        s->modified = 1;
      }
      break;
    case kCtlTrack: case kCtlSpin:
      s->alpha = AlphaOfPercent(GetCtlPos(GetControlWindow(dialog, id)));
      ShowTranslucency(dialog, s, id);
      break;
    case kCtlPercent:
      if (event->a == kFwNotifyChange) {
        std::int32_t t = 0;
        if (TypedLong(dialog, kCtlPercent, &t)) {
          s->alpha = AlphaOfPercent(t);
          ShowTranslucency(dialog, s, kCtlPercent);
        }
      }
      break;
    case kCtlEnhanced:
      // Two groups hang on this box, the smoothing choices and the translucency controls, so both
      // are enabled or disabled after the state has taken the new value.
      s->smoothing.enhanced = IsCtlChecked(GetControlWindow(dialog, id)) ? 1 : 0;
      EnableSmoothingControls(&s->smoothing, dialog, kCtlSmoothText, kCtlSmoothTextLabel, kCtlSmoothImage,
                              kCtlSmoothImageLabel, kCtlSmoothVector, kCtlSmoothVectorLabel);
      EnableTranslucency(dialog, s);
      break;
    case kCtlSmoothText: ReadSmoothTextChoice(dialog, id, &s->smoothing); break;
    case kCtlSmoothImage: ReadSmoothImageChoice(dialog, id, &s->smoothing); break;
    case kCtlSmoothVector: ReadSmoothVectorChoice(dialog, id, &s->smoothing); break;
    case kCtlHelp: ShowHelpById(1, kOptionsHelp); break;
    case kFwOk: {
      std::int32_t across = 0, down = 0;
      // The fields are read again because the state may still hold older counts than the text
      // shows. Both must pass before either is stored; a failure returns with the dialog still
      // open.
      if (!GetDialogLongInRange(dialog, kCtlAcross, &across, 1, MaxAcross(s))) return 0;
      if (!GetDialogLongInRange(dialog, kCtlDown, &down, 1, MaxDown(s))) return 0;
      if (across != s->across || down != s->down) s->modified = 1;
      s->across = across;
      s->down = down;
      ReadSmoothTextChoice(dialog, kCtlSmoothText, &s->smoothing);
      ReadSmoothImageChoice(dialog, kCtlSmoothImage, &s->smoothing);
      ReadSmoothVectorChoice(dialog, kCtlSmoothVector, &s->smoothing);
      // Set only here, once everything has been read; Cancel closes with it still false and the
      // caller drops the edits.
      s->ok = true;
      CloseDialogWindow(dialog);
      break;
    }
    case kFwCancel: CloseDialogWindow(dialog); break;
    default: break;
  }
  return 0;
}

// Whether a window some frame of the layout shows draws with enhanced rendering.
bool AnyFramedWindowEnhanced(const LayoutRecord *l) {
  bool found = false;
  RowCursor cursor;
  if (!l->table || !RowCursorOpen(&cursor, l->table)) return false;
  ObjectHandle handle = nullptr;
  ObjectRecord *o = nullptr;
  if (NewObject(&handle, &o, kObjPoint, 0)) {
    // One object record is reused for each row, and the search stops at the first match.
    while (!found && RowCursorNext(&cursor, 1, o)) {
      if (o->type != kObjFrame) continue;
      int type = 0;
      // A frame stores a key, not a window handle. When no window is found for it, the frame
      // counts as not enhanced.
      FwObject w = FindFramedWindow(o->u.frame.frameWindow, &type);
      found = w && GetEnhancedRendering(w);
    }
    FreeObject(&handle);
  }
  RowCursorClose(&cursor);
  return found;
}

const char *OnOff(int v) { return v ? "On" : "Off"; }

}  // namespace

// Returns 1 on Cancel as well as on success; 0 means a missing argument or a statement that
// failed. A failed statement does not stop the steps after it.
int RunLayoutOptionsDialog(FwObject window, LayoutRecord *l) {
  if (!window || !l) return 0;
  OptionsState s;
  s.ruler = l->ruler ? 1 : 0;
  s.pageBreaks = l->pageBreaks ? 1 : 0;
  s.autoscroll = l->autoscroll ? 1 : 0;
  // Capped at 2 because there are only three choices in the dialog and three words in kContents.
  s.frameContents = std::min<int>(l->frameContents, 2);
  s.page = l->page;
  s.across = l->pagesAcross;
  s.down = l->pagesDown;
  s.modified = l->modified;
  s.alpha = l->objectsAlpha;
  s.framedEnhanced = AnyFramedWindowEnhanced(l);
  s.smoothing = SmoothingSettings{static_cast<std::uint32_t>(GetEnhancedRendering(window)),
                                  static_cast<std::uint32_t>(GetTextSmoothing(window)),
                                  static_cast<std::uint32_t>(GetImageSmoothing(window)),
                                  static_cast<std::uint32_t>(GetVectorSmoothing(window))};
  // Kept so that ApplySmoothingOptions receives the settings from before the dialog along with the
  // chosen ones.
  const SmoothingSettings before = s.smoothing;
  RunDialog(kDialogKindModal, kOptionsDialog, kDialogStyle, OptionsDialogProc, &s);
  if (!s.ok) return 1;
  int ok = 1;
  if (s.autoscroll != (l->autoscroll ? 1 : 0)) {
    char statement[80];
    // The statement names the front window, so the layout has to be in front again when it runs.
    std::snprintf(statement, sizeof statement, "Set Window FrontWindow() Autoscroll %s ", OnOff(s.autoscroll));
    if (!RunStatementText(statement, 1)) ok = 0;
  }
  // Each changed setting adds a clause with its own leading space, so they all run as one
  // statement. Ruler turned off and alpha set to 178 give "Set Layout Ruler Off Objects Alpha
  // 178"; with no change nothing is run.
  std::string clauses;
  if (s.ruler != (l->ruler ? 1 : 0)) clauses += std::string(" Ruler ") + OnOff(s.ruler);
  if (s.pageBreaks != (l->pageBreaks ? 1 : 0)) clauses += std::string(" Pagebreaks ") + OnOff(s.pageBreaks);
  if (s.frameContents != l->frameContents) {
    static const char *const kContents[] = {"Off", "Active", "On"};
    clauses += std::string(" Frame Contents ") + kContents[s.frameContents];
  }
  if (s.alpha != l->objectsAlpha) clauses += " Objects Alpha " + std::to_string(s.alpha);
  // The page counts are the layout's own: stored, not written as a statement.
  l->pagesAcross = s.across;
  l->pagesDown = s.down;
  l->page = s.page;
  l->modified = static_cast<std::uint16_t>(s.modified ? 1 : 0);
  if (!clauses.empty() && !RunStatementText(("Set Layout" + clauses).c_str(), 1)) ok = 0;
  // The statement may have closed the window; the layout is looked up again.
  l = GetLayoutRecord(window);
  if (!l) return ok;
  // The page is read from the printer first, since the extents and the clamping of the page counts
  // derive from it; the current zoom is set again only once the extents are right.
  RefreshLayoutPageMetrics(window, l);
  ComputeLayoutExtents(l);
  SetLayoutZoom(window, l, l->zoom);
  ApplySmoothingOptions(&s.smoothing, &before);
  return ok;
}

// Does nothing when the window has no live layout record. Any nonzero value is stored as 1, and
// the layout is not marked as changed.
void SetLayoutAutoscroll(FwObject window, int on) {
  if (LayoutRecord *l = GetLayoutRecord(window)) l->autoscroll = on ? 1 : 0;
}

}  // namespace cv
