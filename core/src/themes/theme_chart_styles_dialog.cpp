// The bar chart (template 6060) and pie chart (6590) styles dialogs: the fill of each chart
// field, the border pen, the chart size and, for bars, the bar width, the frame and how
// bars stand and grow; for pies the start angle and half pies; whether sizes follow the
// values and how; and where the chart stands against the object's anchor (a 3 by 3 grid).
// Both work on a copy; only an OK whose sizes are within their limits writes it back.
#include <cstdio>
#include <initializer_list>
#include <string>

#include "dialogs/dialog_controls.h"
#include "dialogs/dialog_runner.h"
#include "dialogs/help.h"
#include "foundation/message_ids.h"
#include "platform/framework/fw_dialogs.h"
#include "foundation/res_string.h"
#include "dialogs/styles/style_dialogs.h"
#include "themes/theme_dialogs.h"
#include "themes/theme_layers.h"
#include "themes/theme_ranges.h"
#include "themes/theme_record.h"
#include "foundation/units.h"

namespace cv {

namespace {

constexpr unsigned kBarStylesDialog = 6060;
constexpr unsigned kPieStylesDialog = 6590;
constexpr int kUnitInches = 2;   // the size limits are given in inches

enum ChartControl : int {
  kChFields = 5,
  kChFieldSample = 7,
  // bars
  kBarStacked = 8,
  kBarSideBySide = 9,
  kBarStackedGraduated = 10,
  kBarSideGraduated = 11,
  kBarMaxSize = 12,
  kBarSizeUnit = 13,
  kChMaxValue = 14,
  kBarWidth = 15,
  kBarWidthUnit = 16,
  kBarExpand = 17,
  kBarBorder = 18,
  kBarMethodFirst = 19,
  kBarPositionFirst = 23,
  kBarFrame = 32,
  kBarHelp = 34,
  // pies
  kPieGraduated = 8,
  kPieHalf = 9,
  kPieMaxSize = 10,
  kPieSizeUnit = 11,
  kPieExpand = 15,
  kPiePositionFirst = 17,
  kPieAngle = 26,
  kPieFlag9 = 27,
  kPieBorder = 28,
  kPieMethodFirst = 29,
  kPieHelp = 33,
};

// Button index -> position codes. The codes are those of the chart drawing: 1 left (top),
// 2 right (bottom), 3 centre; the buttons are laid out by what each code draws.
constexpr int kPositionH[9] = {1, 3, 2, 1, 3, 2, 1, 3, 2};
constexpr int kPositionV[9] = {1, 1, 1, 3, 3, 3, 2, 2, 2};

// Whether the advanced controls (border, frame, graduation method, position, start angle)
// are shown; kept between the dialogs while the application runs.
bool g_chartExpanded = true;

struct ChartState {
  ThemeRecord *copy = nullptr;
  bool bar = true;
  int mode = 1;          // bars: 1 side by side, 2 side by side graduated, 3 stacked, 4 stacked graduated
  bool graduated = false;   // pies
  int position = 8;
  int method = 0;        // 0 square root, 1 constant, 2 logarithmic
  int selectedField = 0;
  bool accepted = false;
};

FwObject Ctl(FwObject dialog, int id) { return GetDlgCtl(dialog, id); }

int GraduationBits(const ThemeRecord *t) { return static_cast<int>((t->chartFlags & kChartGraduationMask) >> 7); }

int ModeFromFlags(const ThemeRecord *t) {
  const int bits = GraduationBits(t);
  if (bits == 2) return 1;
  if (bits == 1) return (t->chartFlags & kChartStacked) ? 4 : 2;
  return 3;
}

bool Graduated(const ChartState *s) { return s->bar ? (s->mode == 2 || s->mode == 4) : s->graduated; }

void RecomputeMaxValue(FwObject dialog, ThemeRecord *t) {
  double low = 0, high = 0;
  if (!ComputeExpressionRange(t, &low, &high)) return;
  t->graduatedMaxValue = RoundSignificant(high, 2, 1);
  SetDialogDouble(dialog, kChMaxValue, t->graduatedMaxValue);
}

void FillChartFieldList(FwObject dialog, const ThemeRecord *t) {
  FwObject list = Ctl(dialog, kChFields);
  ClearList(list);
  for (int i = 0; i < t->exprCount; ++i) {
    const char *text = GetThemeExprSource(t, i);
    char fallback[32];
    std::snprintf(fallback, sizeof fallback, "%d", i + 1);
    AddListItem(list, -1, text && text[0] ? text : fallback);
  }
  if (t->exprCount > 0) SetListSel(list, 0, 1);
}

void SetUnitTexts(FwObject dialog, const ThemeRecord *t, std::initializer_list<int> ids) {
  char unit[18] = "";
  UnitKeyword(t->sizeUnit, unit, sizeof unit);
  for (int id : ids) SetDialogText(dialog, id, unit);
}

void RefreshChart(FwObject dialog, ChartState *s) {
  ThemeRecord *t = s->copy;
  const int methodFirst = s->bar ? kBarMethodFirst : kPieMethodFirst;
  CheckRadioInGroup(dialog, methodFirst + s->method, methodFirst, methodFirst + 2);
  const int positionFirst = s->bar ? kBarPositionFirst : kPiePositionFirst;
  CheckRadioInGroup(dialog, positionFirst + s->position, positionFirst, positionFirst + 8);
  const bool graduated = Graduated(s);
  EnableWin(Ctl(dialog, kChMaxValue), graduated);
  for (int i = 0; i < 3; ++i) EnableWin(Ctl(dialog, methodFirst + i), graduated);
  if (s->bar) {
    const bool stacked = (t->chartFlags & kChartStacked) != 0;
    CheckRadioInGroup(dialog, stacked ? kBarStacked : kBarSideBySide, kBarStacked, kBarSideBySide);
    SetCtlChecked(Ctl(dialog, kBarStackedGraduated), s->mode == 4);
    SetCtlChecked(Ctl(dialog, kBarSideGraduated), s->mode == 1);
    EnableWin(Ctl(dialog, kBarStackedGraduated), stacked);
    EnableWin(Ctl(dialog, kBarSideGraduated), !stacked);
  } else {
    SetCtlChecked(Ctl(dialog, kPieGraduated), s->graduated);
    SetCtlChecked(Ctl(dialog, kPieHalf), (t->chartFlags & kChartHalfPie) ? 1 : 0);
    SetCtlChecked(Ctl(dialog, kPieFlag9), (t->chartFlags & kChartClockwise) ? 1 : 0);
    EnableWin(Ctl(dialog, kPieAngle), !(t->chartFlags & kChartHalfPie));
  }
}

// The advanced controls of each dialog with their labels: bars 18..33, pies 16..32.
void ApplyChartExpanded(FwObject dialog, bool bar) {
  const int first = bar ? 18 : 16, last = bar ? 33 : 32;
  for (int id = first; id <= last; ++id) ShowDialogControl(dialog, id, g_chartExpanded ? 1 : 0);
  static constexpr int kBarLabels[] = {45, 46, 47, 48}, kPieLabels[] = {43, 45, 47, 48};
  for (int id : bar ? kBarLabels : kPieLabels) ShowDialogControl(dialog, id, g_chartExpanded ? 1 : 0);
  SetDialogText(dialog, bar ? kBarExpand : kPieExpand, LoadResString(g_chartExpanded ? kMsgCollapse : kMsgExpand));
}

void PickFieldFill(ChartState *s) {
  ThemeRecord *t = s->copy;
  if (s->selectedField < 0 || s->selectedField >= t->exprCount) return;
  BrushStyle brush{};
  GetExprStyle(t, s->selectedField, &brush);
  std::uint32_t parts = 0;
  if (PickBrushStyle(&brush, &parts, 56, 0)) SetExprStyle(t, s->selectedField, &brush);
}

// The limits of a size edit in the theme's unit, read; 0 (the toolkit's message shown)
// when outside them.
int ReadSize(FwObject dialog, int id, const ThemeRecord *t, double lowInches, double highInches, double *out) {
  double low = 0, high = 0;
  ConvertUnits(&low, t->sizeUnit, lowInches, kUnitInches);
  ConvertUnits(&high, t->sizeUnit, highInches, kUnitInches);
  return GetDialogDoubleInRange(dialog, id, out, low, high);
}

int OkChart(FwObject dialog, ChartState *s) {
  ThemeRecord *t = s->copy;
  double size = 0, width = 0, maxValue = t->graduatedMaxValue;
  if (!ReadSize(dialog, s->bar ? kBarMaxSize : kPieMaxSize, t, 0.1, 10, &size)) return 0;
  if (s->bar && !ReadSize(dialog, kBarWidth, t, 0.1, 4, &width)) return 0;
  const bool graduated = Graduated(s);
  if (graduated && !GetDialogPositiveDouble(dialog, kChMaxValue, &maxValue)) return 0;
  std::int32_t angle = t->pieAngle;
  if (!s->bar && !ReadDialogLongInRange(dialog, kPieAngle, &angle, 0, 360)) return 0;
  // Everything read: now the copy takes it.
  t->chartMaxSize = size;
  if (s->bar) {
    t->barWidth = width;
    const int bits = s->mode == 1 ? 2 : s->mode == 3 ? 0 : 1;
    t->chartFlags = (t->chartFlags & ~kChartGraduationMask) | (static_cast<std::uint32_t>(bits) << 7);
    if (t->barFrameBrush.pattern != 1) t->chartFlags |= kChartBarFrame;
    else t->chartFlags &= ~kChartBarFrame;
  } else {
    t->chartFlags = (t->chartFlags & ~kChartGraduationMask) | (graduated ? (1u << 7) : 0u);
    t->pieAngle = static_cast<std::uint16_t>(angle);
  }
  if (graduated) {
    t->graduatedMaxValue = maxValue;
    t->graduationMethod = static_cast<std::uint8_t>(s->method == 1 ? 16 : s->method == 2 ? 32 : 0);
  }
  SetChartPosition(t, kPositionH[s->position], kPositionV[s->position]);
  // The legend shows the field colours: bin i + 1 takes the fill of field i.
  for (int i = 0; i < t->exprCount && i + 1 <= t->rangeCount; ++i) t->bins[i + 1].styles.brush = t->exprs[i].brush;
  ScaleThemeSizes(t);
  return 1;
}

void SetChartFlag(ThemeRecord *t, std::uint32_t flag, bool on) {
  if (on) t->chartFlags |= flag;
  else t->chartFlags &= ~flag;
}

int ChartStylesProc(FwObject dialog, FwEvent *event) {
  auto *s = static_cast<ChartState *>(GetWinData(dialog));
  ThemeRecord *t = s->copy;
  if (event->code == kFwEventCreate) {
    CenterDialog(dialog);
    s->mode = ModeFromFlags(t);
    s->graduated = GraduationBits(t) == 1;
    s->method = t->graduationMethod == 16 ? 1 : t->graduationMethod == 32 ? 2 : 0;
    int h = 2, v = 2;
    GetChartPosition(t, &h, &v);
    s->position = ChartPositionToIndex(h, v);
    FillChartFieldList(dialog, t);
    SetDialogDouble(dialog, kChMaxValue, t->graduatedMaxValue);
    if (s->bar) {
      SetDialogDouble(dialog, kBarMaxSize, t->chartMaxSize);
      SetDialogDouble(dialog, kBarWidth, t->barWidth);
      SetUnitTexts(dialog, t, {kBarSizeUnit, kBarWidthUnit});
    } else {
      SetDialogDouble(dialog, kPieMaxSize, t->chartMaxSize);
      SetDialogLong(dialog, kPieAngle, static_cast<std::int16_t>(t->pieAngle));
      SetUnitTexts(dialog, t, {kPieSizeUnit});
    }
    ApplyChartExpanded(dialog, s->bar);
    RefreshChart(dialog, s);
    return 0;
  }
  if (event->code != kFwEventCommand) return 0;
  const int id = static_cast<int>(event->param);
  const int positionFirst = s->bar ? kBarPositionFirst : kPiePositionFirst;
  const int methodFirst = s->bar ? kBarMethodFirst : kPieMethodFirst;
  if (id == kFwOk) {
    if (OkChart(dialog, s)) {
      s->accepted = true;
      CloseDialogWindow(dialog);
    }
    return 0;
  }
  if (id == kFwCancel) {
    CloseDialogWindow(dialog);
    return 0;
  }
  if (id == (s->bar ? kBarExpand : kPieExpand)) {
    g_chartExpanded = !g_chartExpanded;
    ApplyChartExpanded(dialog, s->bar);
    return 0;
  }
  if (id == kChFields) {
    const int at = GetListSelIndex(Ctl(dialog, kChFields));
    if (at >= 0) s->selectedField = at;
    if (event->a == kFwNotifyDoubleClick) PickFieldFill(s);
  } else if (id == kChFieldSample) {
    PickFieldFill(s);
  } else if (id >= positionFirst && id <= positionFirst + 8) {
    s->position = id - positionFirst;
  } else if (id >= methodFirst && id <= methodFirst + 2) {
    s->method = id - methodFirst;
  } else if (s->bar) {
    switch (id) {
      case kBarStacked:
        t->chartFlags |= kChartStacked;
        if (s->mode == 1) s->mode = 3;
        else if (s->mode == 2) {
          s->mode = 4;
          RecomputeMaxValue(dialog, t);
        }
        break;
      case kBarSideBySide:
        if (t->chartFlags & kChartStacked) {
          t->chartFlags &= ~kChartStacked;
          RecomputeMaxValue(dialog, t);
        }
        if (s->mode == 3) s->mode = 1;
        else if (s->mode == 4) s->mode = 2;
        break;
      // The boxes are in their new states when the dialog hears the click: stacked bars
      // graduated (mode 4) or of one size (3); side by side normalized (1) or graduated (2).
      case kBarStackedGraduated:
        if (!(t->chartFlags & kChartStacked)) break;
        if (!IsCtlChecked(Ctl(dialog, id))) s->mode = 3;
        else if (s->mode != 4) {
          s->mode = 4;
          RecomputeMaxValue(dialog, t);
        }
        break;
      case kBarSideGraduated:
        if (!(t->chartFlags & kChartStacked)) s->mode = IsCtlChecked(Ctl(dialog, id)) ? 1 : 2;
        break;
      case kBarBorder: {
        std::uint32_t parts = 0;
        PickLineStyle(&t->chartBorderPen, &parts, 7, 0);
        break;
      }
      case kBarFrame: {
        std::uint32_t parts = 0;
        PickBrushStyle(&t->barFrameBrush, &parts, 56, 0);
        break;
      }
      case kBarHelp: ShowHelpById(1, GetCurrentDialogId()); return 0;
      default: return 0;
    }
  } else {
    switch (id) {
      // The boxes are in their new states when the dialog hears the click.
      case kPieGraduated: s->graduated = IsCtlChecked(Ctl(dialog, id)) != 0; break;
      case kPieHalf: SetChartFlag(t, kChartHalfPie, IsCtlChecked(Ctl(dialog, id)) != 0); break;
      case kPieFlag9: SetChartFlag(t, kChartClockwise, IsCtlChecked(Ctl(dialog, id)) != 0); break;
      case kPieBorder: {
        std::uint32_t parts = 0;
        PickLineStyle(&t->chartBorderPen, &parts, 7, 0);
        break;
      }
      case kPieHelp: ShowHelpById(1, GetCurrentDialogId()); return 0;
      default: return 0;
    }
  }
  RefreshChart(dialog, s);
  return 0;
}

int RunChartStyles(ThemeRecord *theme, bool bar) {
  ChartState state;
  state.bar = bar;
  return RunDialogOnThemeCopy(theme, bar ? kBarStylesDialog : kPieStylesDialog, ChartStylesProc, &state);
}

}  // namespace

void IndexToChartPosition(int index, int *horizontal, int *vertical) {
  const int i = index >= 0 && index <= 8 ? index : 8;
  *horizontal = kPositionH[i];
  *vertical = kPositionV[i];
}

int ChartPositionToIndex(int horizontal, int vertical) {
  const int row = vertical == 2 ? 6 : vertical == 3 ? 3 : 0;
  const int column = horizontal == 2 ? 2 : horizontal == 3 ? 1 : 0;
  return row + column;
}

void SetChartStylesExpanded(bool expanded) { g_chartExpanded = expanded; }

int RunChartStylesDialog(ThemeRecord *theme) {
  if (!theme || (theme->themeType != kThemeBar && theme->themeType != kThemePie)) return 0;
  return RunChartStyles(theme, theme->themeType == kThemeBar);
}

}  // namespace cv
