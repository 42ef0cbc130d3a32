// The theme legend settings dialog (template 6030) over a copy of the theme.
#include "themes/theme_legend_dialog.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "dialogs/dialog_controls.h"
#include "dialogs/dialog_runner.h"
#include "foundation/mbstring.h"
#include "foundation/message_ids.h"
#include "platform/framework/fw_dialogs.h"
#include "foundation/res_string.h"
#include "dialogs/styles/text_style_dialog.h"
#include "themes/theme_labels.h"
#include "themes/theme_ranges.h"
#include "themes/theme_record.h"

namespace cv {

namespace {

constexpr unsigned kThemeLegendDialog = 6030;
constexpr std::uint32_t kFontOptions = 0x1FBE00;

enum ThemeLegendControl : int {
  kLegCtlTitle = 5,
  kLegCtlTitleFont = 6,
  kLegCtlSubtitle = 7,
  kLegCtlSubtitleFont = 8,
  kLegCtlDisplayed = 9,
  kLegCtlCounts = 10,
  kLegCtlRangeFont = 11,
  kLegCtlRanges = 12,
  kLegCtlLabel = 13,
  kLegCtlCountText = 14,
  kLegCtlShown = 15,
  kLegCtlDefaults = 17,
};

struct ThemeLegendState {
  ThemeRecord *copy = nullptr;
  int selected = 0;      // the selected range (bin)
  bool showFrameOption = false;
  bool accepted = false;
};

bool HasCounts(const ThemeRecord *t) { return t->themeType == kThemeRanges || t->themeType == kThemeValues; }

FwObject Ctl(FwObject dialog, int id) { return GetControlWindow(dialog, id); }

// The list position of a range, -1 when the legend does not show it.
int PositionOfRange(const ThemeRecord *t, int bin) {
  const int rows = GetThemeBinCount(t);
  for (int p = 0; p < rows; ++p)
    if (LegendPositionToRange(t, p) == bin) return p;
  return -1;
}

void FillLegendTexts(FwObject dialog, const ThemeRecord *t) {
  SetDialogText(dialog, kLegCtlTitle, t->legendTitle);
  SetDialogText(dialog, kLegCtlSubtitle, t->legendSubtitle);
  FwObject list = Ctl(dialog, kLegCtlRanges);
  if (!list) return;
  ClearList(list);
  const int rows = GetThemeBinCount(t);
  for (int p = 0; p < rows; ++p) {
    const int bin = LegendPositionToRange(t, p);
    AddListItem(list, -1, GetThemeRangeLabel(t, bin, nullptr));
  }
}

// What the dialog shows of the selected range and the legend flags.
void RefreshLegendDisplay(FwObject dialog, const ThemeLegendState *s) {
  const ThemeRecord *t = s->copy;
  const int position = PositionOfRange(t, s->selected);
  if (FwObject list = Ctl(dialog, kLegCtlRanges)) SetListSel(list, position, 1);
  SetDialogText(dialog, kLegCtlLabel, GetThemeRangeLabel(t, s->selected, nullptr));
  if (FwObject edit = Ctl(dialog, kLegCtlLabel)) SelectEditText(edit, 0, 32767);
  SetDialogText(dialog, kLegCtlCountText, LegendCountText(t, s->selected).c_str());
  SetCtlChecked(Ctl(dialog, kLegCtlCounts), GetLegendCount(t));
  SetCtlChecked(Ctl(dialog, kLegCtlDisplayed), GetLegendDisplay(t));
  SetCtlChecked(Ctl(dialog, kLegCtlShown), GetBinShown(t, s->selected));
  EnableWin(Ctl(dialog, kLegCtlCountText), GetLegendCount(t));
}

void ChooseLegendFont(FontStyle *font) {
  FontStyle edited = *font;
  if (ChooseTextStyle(&edited, nullptr, kFontOptions, 0, 0)) *font = edited;
}

void StoreLabel(FwObject dialog, ThemeLegendState *s) {
  char text[257] = "";
  GetDialogText(dialog, kLegCtlLabel, text, sizeof text);
  if (std::strcmp(text, GetThemeRangeLabel(s->copy, s->selected, nullptr)) == 0) return;
  std::string label = text;
  const std::size_t first = label.find_first_not_of(" \t");
  const std::size_t last = label.find_last_not_of(" \t");
  label = first == std::string::npos ? std::string() : label.substr(first, last - first + 1);
  SetThemeRangeLabel(s->copy, s->selected, label.c_str(), 1);
  FwObject list = Ctl(dialog, kLegCtlRanges);
  const int position = PositionOfRange(s->copy, s->selected);
  if (list && position >= 0) {
    RemoveListItem(list, position);
    AddListItem(list, position, GetThemeRangeLabel(s->copy, s->selected, nullptr));
    SetListSel(list, position, 1);
  }
}

int ThemeLegendDialogProc(FwObject dialog, FwEvent *event) {
  auto *s = static_cast<ThemeLegendState *>(GetWinData(dialog));
  ThemeRecord *t = s->copy;
  switch (event->code) {
    case kFwEventCreate:
      CenterDialog(dialog);
      LimitDialogText(dialog, kLegCtlTitle, 255);
      LimitDialogText(dialog, kLegCtlSubtitle, 255);
      LimitDialogText(dialog, kLegCtlLabel, 80);
      ShowDialogControl(dialog, kLegCtlCounts, HasCounts(t) ? 1 : 0);
      ShowDialogControl(dialog, kLegCtlCountText, HasCounts(t) ? 1 : 0);
      ShowDialogControl(dialog, kLegCtlDisplayed, s->showFrameOption ? 1 : 0);
      FillLegendTexts(dialog, t);
      s->selected = LegendPositionToRange(t, 0);
      RefreshLegendDisplay(dialog, s);
      break;
    case kFwEventCommand: {
      const int id = static_cast<int>(event->param);
      char text[257] = "";
      switch (id) {
        case kLegCtlTitle:
        case kLegCtlSubtitle:
          if (event->a != kFwNotifyChange) break;
          GetDialogText(dialog, id, text, sizeof text);
          if (id == kLegCtlTitle) SetLegendTitle(t, text, 1);
          else SetLegendSubtitle(t, text, 1);
          break;
        case kLegCtlTitleFont: ChooseLegendFont(&t->legendTitleFont); break;
        case kLegCtlSubtitleFont: ChooseLegendFont(&t->legendSubtitleFont); break;
        case kLegCtlRangeFont: ChooseLegendFont(&t->legendRangeFont); break;
        case kLegCtlDisplayed:
          t->legendFlags ^= kLegendDisplayed;
          RefreshLegendDisplay(dialog, s);
          break;
        case kLegCtlCounts:
          SetLegendCount(t, !GetLegendCount(t));
          if (GetLegendCount(t) && t->baseTable) RecountThemeRanges(t);
          RefreshLegendDisplay(dialog, s);
          break;
        case kLegCtlRanges: {
          if (event->a != kFwNotifySelChange) break;
          const int position = GetListSelIndex(Ctl(dialog, kLegCtlRanges));
          const int bin = position >= 0 ? LegendPositionToRange(t, position) : s->selected;
          if (bin == s->selected) break;
          s->selected = bin;
          RefreshLegendDisplay(dialog, s);
          break;
        }
        case kLegCtlLabel:
          if (event->a == kFwNotifyChange || event->a == kFwNotifyKillFocus) StoreLabel(dialog, s);
          break;
        case kLegCtlShown:
          SetBinShown(t, s->selected, !GetBinShown(t, s->selected));
          RefreshLegendDisplay(dialog, s);
          break;
        case kLegCtlDefaults:
          RefreshThemeLegend(t, 1);
          FillLegendTexts(dialog, t);
          RefreshLegendDisplay(dialog, s);
          break;
        case kFwOk:
          s->accepted = true;
          CloseDialogWindow(dialog);
          break;
        case kFwCancel:
          CloseDialogWindow(dialog);
          break;
        default:
          break;
      }
      break;
    }
    default:
      break;
  }
  return 0;
}

}  // namespace

// Singular or plural by the range's own count, not by that of the range of all others.
std::string LegendCountText(const ThemeRecord *t, int bin) {
  const int count = t && t->bins && bin >= 0 && bin <= t->rangeCount ? t->bins[bin].rowCount : 0;
  return ExpandResText(count == 1 ? kMsgOneRecord : kMsgRecords, {std::to_string(count)});
}

int RunThemeLegendDialog(ThemeRecord *theme, bool showFrameOption) {
  if (!theme) return 0;
  ThemeLegendState state;
  state.showFrameOption = showFrameOption;
  state.copy = DuplicateTheme(theme);
  if (!state.copy) return 0;
  RunDialog(kDialogKindModal, kThemeLegendDialog, kDialogStyle, ThemeLegendDialogProc, &state);
  if (state.accepted) {
    // The edited copy takes the theme's place; the old parts go with the copy's block.
    const ThemeRecord old = *theme;
    *theme = *state.copy;
    *state.copy = old;
  }
  FreeThemeHandle(&state.copy);
  return state.accepted ? 1 : 0;
}

}  // namespace cv
