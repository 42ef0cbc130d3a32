// The grid styles dialog (template 6070) over a copy of a grid theme: its colour
// inflections (their number, how they are spread, their rounding, each one's value or
// percentage and colour, the colours reversed), the display (contrast, brightness,
// translucency, greyscale) and relief shading with its angles and scale. OK alone puts
// the copy in the theme's place; the relief settings are checked first.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "dialogs/controls/colour_palette.h"
#include "dialogs/dialog_controls.h"
#include "dialogs/dialog_runner.h"
#include "themes/grid_theme_part.h"
#include "dialogs/help.h"
#include "foundation/locale_format.h"
#include "foundation/message_ids.h"
#include "platform/framework/fw_dialogs.h"
#include "platform/graphics/graphics.h"
#include "foundation/res_string.h"
#include "themes/theme_dialogs.h"
#include "themes/theme_labels.h"
#include "themes/theme_record.h"

namespace cv {

namespace {

// The dialog edits a copy of the theme, and GridStylesState carries that copy, the selected row
// and the ramp picture from one event to the next. GridStylesProc writes most commands straight
// into the copy's grid part, then shows the result again from the copy. FillInflections has to
// follow a change to the inflections, because it rebuilds the list, brings the selection back into
// range and redraws the ramp. RefreshDisplay then brings the percentages and check boxes up to
// date. The relief angles and scale are the exception: they stay in their boxes until OkGridStyles
// reads them.
constexpr unsigned kGridStylesDialog = 6070;

enum GridStylesControl : int {
  kGsList = 4,
  kGsContrast = 5,
  kGsBrightness = 6,
  kGsGrayscale = 7,
  kGsContrastText = 8,
  kGsBrightnessText = 9,
  kGsTranslucency = 10,
  kGsMethod = 11,
  kGsCount = 12,
  kGsMin = 13,
  kGsMax = 14,
  kGsRamp = 15,
  kGsReverse = 16,
  kGsRounding = 17,
  kGsRelief = 18,
  // RefreshDisplay enables or disables the whole run of ids from here to kGsReliefLast in one
  // loop, so a control numbered inside it follows the relief switch.
  kGsReliefFirst = 19,
  kGsHorizontal = 20,
  kGsVertical = 23,
  kGsScale = 26,
  kGsReliefLast = 27,
  kGsTranslucencyText = 29,
  kGsInflection = 30,        // the selected inflection's value or percentage
  kGsInflectionColour = 31,  // its colour
  kGsInflectionSet = 32,     // takes the typed value or percentage
  kGsColumn = 33,            // the list's column title
  kGsHelp = 99,
};

// The position in this table is also the row in the rounding combo: row 0 is the "none" item and
// stands for 0, row 4 stands for 1. A new entry must keep both in the same order.
const double kRoundings[] = {0, 0.001, 0.01, 0.1, 1, 10, 100, 1000, 10000};

struct GridStylesState {
  ThemeRecord *copy = nullptr;
  bool accepted = false;
  // An index into the inflections. It can lie past the end after the count shrinks, until
  // FillInflections clamps it.
  int selected = 0;
  // Made by DrawRamp the first time it is needed, reused for later drawings, and released by
  // RunGridStylesDialog.
  FwObject ramp = 0;
};

FwObject Ctl(FwObject dialog, int id) { return GetDlgCtl(dialog, id); }
GridThemePart *Part(GridStylesState *s) { return GetGridPart(s->copy); }

// The percent sign added here is accepted again by TakeInflection, so a shown text can be set back
// unedited.
std::string InflectionText(const GridThemePart &p, const GridInflection &in) {
  char text[40];
  FormatDoubleDefault(IsPercentMethod(p.inflectionMethod) ? in.percent : in.value, text, sizeof text);
  return IsPercentMethod(p.inflectionMethod) ? std::string(text) + "%" : std::string(text);
}

void DrawRamp(FwObject dialog, GridStylesState *s) {
  const GridThemePart &p = *Part(s);
  if (!s->ramp) {
    int rect[4] = {0, 0, 0, 0};
    GetControlSize(dialog, kGsRamp, rect);
    // A control that measures 8 or less across, or 4 or less down, gets the stand-by size of 200
    // by 20, so the inside of the frame is not left empty.
    s->ramp = CreateImageDrawTarget(rect[2] - rect[0] > 8 ? rect[2] - rect[0] : 200, rect[3] - rect[1] > 4 ? rect[3] - rect[1] : 20);
  }
  // Without inflections there are no ends to spread between, and front() and back() below need at
  // least one.
  if (!s->ramp || p.inflections.empty()) return;
  int width = 0, height = 0;
  GetDrawTargetSize(s->ramp, &width, &height);
  const FwPen frame{1, 2, 0, 0x000000};
  const FwBrush white{2, 0xFFFFFF};
  SetPen(s->ramp, &frame);
  SetBrush(s->ramp, &white);
  const IntRect whole{0, 0, width, height};
  DrawIntRect(s->ramp, &whole);
  // Inside the frame, each column takes the colour at its place between the ends.
  const bool percent = IsPercentMethod(p.inflectionMethod);
  // The first and last inflections are taken as the ends of the scale, which relies on the
  // inflections being kept in order.
  const double first = percent ? p.inflections.front().percent : p.inflections.front().value;
  const double last = percent ? p.inflections.back().percent : p.inflections.back().value;
  const int inner = width - 2;
  const FwPen none{1, 1, 0, 0};
  SetPen(s->ramp, &none);
  for (int x = 0; x < inner; ++x) {
    // Dividing by inner - 1 makes the last column land exactly on the last inflection. For 0 to
    // 100 percent in a width of 200, inner is 198: x = 0 gives 0 and x = 197 gives 100. An inner
    // width of 1 divides by 1 instead of 0.
    const double at = first + (last - first) * x / (inner > 1 ? inner - 1 : 1);
    const FwBrush fill{2, percent ? GridColorAtPercent(p, at) : GridColorAtValue(p, at)};
    SetBrush(s->ramp, &fill);
    // One pixel wide and inset by one on all sides, so the frame drawn before stays visible.
    const IntRect column{x + 1, 1, x + 2, height - 1};
    DrawIntRect(s->ramp, &column);
  }
  ShowPreviewInControl(dialog, kGsRamp, s->ramp);
}

// Rebuilds what depends on the inflections from the copy: column title, list, edit box, count,
// method and ramp. It is called after changes to them and also when another row is picked, to
// bring that row's text into the edit box.
void FillInflections(FwObject dialog, GridStylesState *s) {
  const GridThemePart &p = *Part(s);
  SetDialogText(dialog, kGsColumn, LoadResString(IsPercentMethod(p.inflectionMethod) ? kMsgPercentColumn : kMsgValueColumn));
  FwObject list = Ctl(dialog, kGsList);
  ClearList(list);
  for (const GridInflection &in : p.inflections) AddListItem(list, -1, InflectionText(p, in).c_str());
  const int n = static_cast<int>(p.inflections.size());
  // If the count drops from 8 to 4 while row 6 is selected, the selection moves to row 3. An empty
  // list gives 0, which the test below keeps from being used as an index.
  s->selected = std::clamp(s->selected, 0, n > 0 ? n - 1 : 0);
  if (n > 0) {
    SetListSel(list, s->selected, 1);
    SetDialogText(dialog, kGsInflection, InflectionText(p, p.inflections[static_cast<std::size_t>(s->selected)]).c_str());
  }
  char count[16];
  std::snprintf(count, sizeof count, "%d", n);
  // The combo's rows hold 2 to 16, so a count of 5 is row 3. A count with no row is written as
  // text instead.
  if (n - 2 >= 0 && n <= 16) SetComboSelection(dialog, kGsCount, n - 2);
  else SetDialogText(dialog, kGsCount, count);
  SetComboSelection(dialog, kGsMethod, p.inflectionMethod);
  DrawRamp(dialog, s);
}

void ShowPercent(FwObject dialog, int id, int value) {
  char text[16];
  std::snprintf(text, sizeof text, "%d%s", value, "%");
  SetDialogText(dialog, id, text);
}

// Shows the percentages and check boxes but leaves the sliders alone; those are placed at creation
// and when a percentage is typed.
void RefreshDisplay(FwObject dialog, GridStylesState *s) {
  const GridThemePart &p = *Part(s);
  ShowPercent(dialog, kGsContrastText, p.contrast);
  ShowPercent(dialog, kGsBrightnessText, p.brightness);
  ShowPercent(dialog, kGsTranslucencyText, GetGridTranslucency(s->copy));
  SetCtlChecked(Ctl(dialog, kGsGrayscale), p.grayscale ? 1 : 0);
  SetCtlChecked(Ctl(dialog, kGsRelief), p.reliefOn ? 1 : 0);
  // The angles and scale need relief that is both switched on and computable, a stricter test than
  // the one that enables the relief box itself at creation.
  for (int id = kGsReliefFirst; id <= kGsReliefLast; ++id) EnableWin(Ctl(dialog, id), p.reliefOn && p.reliefComputable);
}

// A typed percentage: a whole number 0..100 with an optional "%"; -1 when it is not one.
int ReadPercentText(FwObject dialog, int id) {
  char text[32] = "";
  GetDialogText(dialog, id, text, sizeof text);
  char *end = nullptr;
  const long v = std::strtol(text, &end, 10);
  if (end == text) return -1;
  while (*end == ' ') ++end;
  if (*end == '%') ++end;
  if (*end) return -1;
  // Numbers out of range are pulled in, not refused: "150" gives 100 and "-5" gives 0. That leaves
  // -1 free to mean only that the text was not a percentage.
  return static_cast<int>(std::clamp(v, 0L, 100L));
}

void TakeCount(FwObject dialog, GridStylesState *s) {
  char text[32] = "";
  GetComboText(dialog, kGsCount, text, sizeof text);
  // Text that is not a number reads as 0 and is brought within the permitted bounds like other
  // numbers.
  long n = std::strtol(text, nullptr, 10);
  n = std::clamp(n, static_cast<long>(kGridMinInflections), static_cast<long>(kGridMaxInflections));
  GridThemePart *p = Part(s);
  // An unchanged count leaves the inflections as they are, including values edited by hand.
  if (static_cast<std::size_t>(n) == p->inflections.size()) return;
  ChangeGridInflectionCount(p, static_cast<int>(n), s->copy->roundTo);
}

// The typed value (value methods) or percentage (percent methods) of the selected
// inflection; an edit makes the method an edited one and puts the inflections in order.
void TakeInflection(FwObject dialog, GridStylesState *s) {
  GridThemePart *p = Part(s);
  if (s->selected < 0 || s->selected >= static_cast<int>(p->inflections.size())) return;
  char text[40] = "";
  GetDialogText(dialog, kGsInflection, text, sizeof text);
  char *end = nullptr;
  const double v = std::strtod(text, &end);
  while (end && *end == ' ') ++end;
  if (end && *end == '%') ++end;
  // "12.5 %" passes; an empty box, trailing letters, infinity and NaN leave the inflection
  // unchanged.
  if (end == text || (end && *end) || !std::isfinite(v)) return;
  GridInflection &in = p->inflections[static_cast<std::size_t>(s->selected)];
  if (IsPercentMethod(p->inflectionMethod)) {
    // Setting the same number again returns before the method changes, so the spread does not
    // become an edited one for nothing.
    if (v == in.percent) return;
    in.percent = std::clamp(v, 0.0, 100.0);
    p->inflectionMethod = 2;
  } else {
    if (v == in.value) return;
    in.value = v;
    p->inflectionMethod = 3;
  }
  // This may reorder the inflections, after which the reference taken above names a place and not
  // necessarily the inflection just edited.
  NormaliseGridInflections(p);
}

// All three numbers are read before one is stored, so a refused entry leaves the copy's relief
// settings as they were. The 0 returned then keeps the dialog open.
int OkGridStyles(FwObject dialog, GridStylesState *s) {
  double scale = 0, horizontal = 0, vertical = 0;
  if (!GetDialogDoubleInRange(dialog, kGsScale, &scale, 0, 100)) return 0;
  if (!GetDialogDoubleInRange(dialog, kGsHorizontal, &horizontal, 0, 360)) return 0;
  if (!GetDialogDoubleInRange(dialog, kGsVertical, &vertical, 0, 360)) return 0;
  GridThemePart *p = Part(s);
  p->reliefScale = scale;
  p->reliefHorizontal = horizontal;
  p->reliefVertical = vertical;
  // Force is 1, so UpdateAutoLegendText writes the copy's title anew and empties its subtitle even
  // where they were marked explicit.
  RefreshThemeLegend(s->copy, 1);
  return 1;
}

// Commands that break out of the switch end in RefreshDisplay; those that return have changed
// nothing, have closed the dialog or must not have their text rewritten.
int GridStylesProc(FwObject dialog, FwEvent *event) {
  auto *s = static_cast<GridStylesState *>(GetWinData(dialog));
  GridThemePart *p = Part(s);
  if (event->code == kFwEventCreate) {
    CenterDialog(dialog);
    // A copy without a grid part closes the dialog at once, and the test before the switch ignores
    // commands that still arrive.
    if (!p) {
      CloseDialogWindow(dialog);
      return 0;
    }
    for (int id : {kGsContrast, kGsBrightness, kGsTranslucency}) SetSliderRange(dialog, id, 0, 100);
    SetSliderPos(dialog, kGsContrast, p->contrast);
    SetSliderPos(dialog, kGsBrightness, p->brightness);
    SetSliderPos(dialog, kGsTranslucency, GetGridTranslucency(s->copy));
    SetDialogDouble(dialog, kGsMin, p->minValue);
    SetDialogDouble(dialog, kGsMax, p->maxValue);
    for (int n = 2; n <= 16; ++n) FillComboList(dialog, kGsCount, std::to_string(n).c_str(), n == 2);
    FillComboFromMessage(dialog, kGsMethod, kMsgGridStyleMethods, 1);
    FillComboList(dialog, kGsRounding, LoadResString(kMsgNoneItem), 1);
    int rounding = 0;
    for (std::size_t i = 1; i < sizeof kRoundings / sizeof kRoundings[0]; ++i) {
      char text[32];
      FormatDoubleDefault(kRoundings[i], text, sizeof text);
      FillComboList(dialog, kGsRounding, text, 0);
      // The match is exact. A rounding that is not in the table shows row 0, while the copy keeps
      // its own rounding until a row is picked.
      if (s->copy->roundTo == kRoundings[i]) rounding = static_cast<int>(i);
    }
    SetComboSelection(dialog, kGsRounding, rounding);
    // Relief from a file can be switched on and off even when it cannot be computed here.
    EnableWin(Ctl(dialog, kGsRelief), p->reliefComputable || p->reliefFile);
    SetDialogDouble(dialog, kGsHorizontal, p->reliefHorizontal);
    SetDialogDouble(dialog, kGsVertical, p->reliefVertical);
    SetDialogDouble(dialog, kGsScale, p->reliefScale);
    FillInflections(dialog, s);
    RefreshDisplay(dialog, s);
    return 0;
  }
  if (event->code != kFwEventCommand || !p) return 0;
  const int id = static_cast<int>(event->param);
  switch (id) {
    case kFwOk:
      if (OkGridStyles(dialog, s)) {
        s->accepted = true;
        CloseDialogWindow(dialog);
      }
      return 0;
    case kFwCancel: CloseDialogWindow(dialog); return 0;
    case kGsHelp: ShowHelpById(1, GetCurrentDialogId()); return 0;
    // The cast to 16 bits loses nothing, since the slider's range was set to 0 to 100 at creation.
    case kGsContrast: p->contrast = static_cast<std::int16_t>(GetSliderPos(dialog, id)); break;
    case kGsBrightness: p->brightness = static_cast<std::int16_t>(GetSliderPos(dialog, id)); break;
    case kGsTranslucency: SetGridTranslucency(s->copy, GetSliderPos(dialog, id)); break;
    case kGsContrastText:
    case kGsBrightnessText:
    case kGsTranslucencyText: {
      // A typed percentage moves its slider; anything else is put back at the kill focus.
      if (event->a != kFwNotifyChange && event->a != kFwNotifyKillFocus) return 0;
      const int v = ReadPercentText(dialog, id);
      if (v < 0) {
        if (event->a == kFwNotifyKillFocus) RefreshDisplay(dialog, s);
        return 0;
      }
      if (id == kGsContrastText) p->contrast = static_cast<std::int16_t>(v);
      else if (id == kGsBrightnessText) p->brightness = static_cast<std::int16_t>(v);
      else SetGridTranslucency(s->copy, v);
      SetSliderPos(dialog, id == kGsContrastText ? kGsContrast : id == kGsBrightnessText ? kGsBrightness : kGsTranslucency, v);
      // Returns without RefreshDisplay, which would rewrite the box while the user is still typing
      // in it.
      return 0;
    }
    // The boxes' own state is taken, so that a click and a set state agree.
    case kGsGrayscale: p->grayscale = IsCtlChecked(Ctl(dialog, id)) == 1; break;
    case kGsRelief: p->reliefOn = IsCtlChecked(Ctl(dialog, id)) == 1; break;
    case kGsMethod: {
      const int method = GetComboSelection(dialog, kGsMethod);
      // Choosing the present method again does nothing, so inflections edited under methods 2 and
      // 3 are not spread anew.
      if (method < 0 || method > 3 || method == p->inflectionMethod) return 0;
      p->inflectionMethod = static_cast<std::uint8_t>(method);
      RefreshGridInflections(p, static_cast<int>(p->inflections.size()), s->copy->roundTo);
      FillInflections(dialog, s);
      break;
    }
    case kGsCount:
      if (event->a == kFwNotifyClicked) return 0;
      // The count is read from the combo's text, not its row, so a typed number above 16 is taken
      // too, up to kGridMaxInflections.
      TakeCount(dialog, s);
      FillInflections(dialog, s);
      break;
    case kGsRounding: {
      const int at = GetComboSelection(dialog, kGsRounding);
      if (at < 0 || at >= static_cast<int>(sizeof kRoundings / sizeof kRoundings[0])) return 0;
      if (kRoundings[at] == s->copy->roundTo) return 0;
      // The rounding must be stored first, because the call below reads it back from the copy.
      SetRoundTo(s->copy, kRoundings[at]);
      RefreshGridInflections(p, static_cast<int>(p->inflections.size()), s->copy->roundTo);
      FillInflections(dialog, s);
      break;
    }
    case kGsReverse:
      ReverseGridInflectionColors(p);
      FillInflections(dialog, s);
      break;
    case kGsList: {
      const int at = GetListSelIndex(Ctl(dialog, kGsList));
      if (at < 0) return 0;
      // The row serves directly as an index below, since FillInflections adds one list row per
      // inflection in the same order.
      s->selected = at;
      if (event->a == kFwNotifyDoubleClick) {
        std::uint32_t colour = p->inflections[static_cast<std::size_t>(at)].color;
        // The mask keeps the low 24 bits, the three colour components. Leaving the colour dialog
        // without a choice still selects the row.
        if (RunColourDialog(&colour)) p->inflections[static_cast<std::size_t>(at)].color = colour & 0xFFFFFF;
      }
      FillInflections(dialog, s);
      break;
    }
    case kGsInflectionColour: {
      if (s->selected < 0 || s->selected >= static_cast<int>(p->inflections.size())) return 0;
      std::uint32_t colour = p->inflections[static_cast<std::size_t>(s->selected)].color;
      if (!RunColourDialog(&colour)) return 0;
      p->inflections[static_cast<std::size_t>(s->selected)].color = colour & 0xFFFFFF;
      FillInflections(dialog, s);
      break;
    }
    case kGsInflectionSet:
      TakeInflection(dialog, s);
      FillInflections(dialog, s);
      break;
    default: return 0;
  }
  RefreshDisplay(dialog, s);
  return 0;
}

}  // namespace

int RunGridStylesDialog(ThemeRecord *theme) {
  if (!theme || theme->themeType != kThemeGrid || !GetGridPart(theme)) return 0;
  GridStylesState state;
  const int ok = RunDialogOnThemeCopy(theme, kGridStylesDialog, GridStylesProc, &state);
  // Released after the dialog has ended, whether by OK or Cancel, since the ramp control shows
  // this picture while the dialog is open.
  if (state.ramp) DestroyDrawTarget(state.ramp);
  return ok;
}

}  // namespace cv
