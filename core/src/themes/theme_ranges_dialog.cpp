// The ranges dialog (template 5090): how a ranges theme divides its values (method,
// number of ranges, rounding, the quantile expression) and, for custom ranges, the bounds
// of each range. It works on a copy; changes that need the data scanned again are
// collected and carried out by one press of the recalculate button (OK while changes are
// pending); only OK with nothing pending puts the copy in the theme's place.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "dialogs/dialog_controls.h"
#include "dialogs/dialog_runner.h"
#include "dialogs/table_lists.h"
#include "themes/effective_bin_styles.h"
#include "foundation/error_stack.h"
#include "dialogs/help.h"
#include "language/interpreter/interpreter.h"
#include "themes/legend_order.h"
#include "foundation/locale_format.h"
#include "foundation/memory_handle.h"
#include "foundation/message_box.h"
#include "language/expressions/expression_text.h"
#include "language/expressions/name_binding.h"
#include "foundation/numbers.h"
#include "tables/table_record.h"
#include "foundation/message_ids.h"
#include "platform/framework/fw_dialogs.h"
#include "foundation/res_string.h"
#include "themes/theme_dialogs.h"
#include "themes/theme_labels.h"
#include "themes/theme_ranges.h"
#include "themes/theme_record.h"

namespace cv {

namespace {

constexpr unsigned kRangesDialog = 5090;

enum RangesControl : int {
  kRngMethod = 5,
  kRngCount = 6,
  kRngRounding = 7,
  kRngQuantileLabel = 8,
  kRngQuantileNote = 9,
  kRngQuantile = 10,
  kRngList = 11,
  kRngBoundsLabel = 12,
  kRngMinLabel = 13,
  kRngMin = 14,
  kRngMaxLabel = 15,
  kRngMax = 16,
  kRngHelp = 17,
};

// Method codes in the order of the method combo's items.
constexpr int kMethodAtPosition[] = {kRangeEqualCount, kRangeEqualRanges, kRangeNaturalBreak,
                                     kRangeStdDev,     kRangeQuantile,    kRangeCustom};

int PositionOfMethod(int method) {
  for (int i = 0; i < 6; ++i)
    if (kMethodAtPosition[i] == method) return i;
  return 0;
}

struct RangesState {
  ThemeRecord *copy = nullptr;
  int requested = 0;
  int selectedRow = 0;
  bool pending = false;
  bool accepted = false;
  std::vector<double> roundings;   // item data of the rounding combo (item 0: none)
  int quantileChoice = 0;          // the quantile combo's last choice but "Expression..."
};

FwObject Ctl(FwObject dialog, int id) { return GetDlgCtl(dialog, id); }

void BoundTexts(const ThemeRecord *t, int bin, char lower[37], char upper[37]) {
  const int precision = RangeLabelPrecision(t);
  const int exponent = NeedsExponentFormat(t) ? 1 : 0;
  FormatRangeBound(&t->bins[bin].minValue, t->roundTo, lower, 37, precision, exponent);
  FormatRangeBound(&t->bins[bin].maxValue, t->roundTo, upper, 37, precision, exponent);
}

std::string ExpandRow(const char *lower, const char *upper, int percent, long count) {
  char text[256];
  std::snprintf(text, sizeof text, LoadResString(kMsgRangeRow), lower, upper, percent, count);
  return text;
}

void SetPending(FwObject dialog, RangesState *s, bool on) {
  s->pending = on;
  SetDialogText(dialog, kFwOk, LoadResString(on ? kMsgRecalculate : kMsgOkButton));
}

void ShowMethodControls(FwObject dialog, const ThemeRecord *t) {
  const bool quantile = t->rangeMethod == kRangeQuantile;
  const bool custom = t->rangeMethod == kRangeCustom;
  for (int id : {kRngQuantileLabel, kRngQuantileNote, kRngQuantile}) ShowDialogControl(dialog, id, quantile);
  for (int id = kRngBoundsLabel; id <= kRngMax; ++id) ShowDialogControl(dialog, id, custom);
}

void FillRangesList(FwObject dialog, RangesState *s, int sender) {
  const ThemeRecord *t = s->copy;
  std::vector<std::string> rows;
  RangesDialogRows(t, s->pending, &rows);
  FwObject list = Ctl(dialog, kRngList);
  ClearList(list);
  for (std::string &row : rows) {
    std::vector<char> text(row.begin(), row.end());
    text.push_back(0);
    FitTextToTabStops(text.data(), kMsgTabStops);
    AddListItem(list, -1, text.data());
  }
  if (s->selectedRow >= static_cast<int>(rows.size())) s->selectedRow = 0;
  if (!rows.empty()) SetListSel(list, s->selectedRow, 1);
  const int bin = s->selectedRow + 1;
  if (t->rangeMethod == kRangeCustom && t->bins && bin <= t->rangeCount) {
    char lower[37], upper[37];
    BoundTexts(t, bin, lower, upper);
    if (sender != kRngMin) SetDialogText(dialog, kRngMin, lower);
    if (sender != kRngMax) SetDialogText(dialog, kRngMax, upper);
  }
}

void FillRoundingCombo(FwObject dialog, RangesState *s) {
  const ThemeRecord *t = s->copy;
  FillComboList(dialog, kRngRounding, LoadResString(kMsgNoneItem), 1);
  s->roundings.assign(1, 0.0);
  Value low{}, high{};
  int selected = 0;
  if (SmallestRangeBound(t, &low) && LargestRangeBound(t, &high)) {
    const double step = AutoRoundStep(&low, &high);
    double start = 10, end = step * 100;
    if (low.tag == kTagDecimal || low.tag == kTagFloat) {
      start = step * 0.000001;
    } else if (low.tag == kTagDate || low.tag == kTagDateTime) {
      start = end = 0;
    }
    char current[32];
    FormatDoubleG(t->roundTo, current, sizeof current, 0);
    // Each step a power of ten made afresh, not by repeated products, which would drift
    // (a step of 9999.999999999998 instead of 10000 gives breaks just below the round values).
    const int first = start > 0 ? static_cast<int>(std::lround(std::log10(start))) : 0;
    for (int e = first; start > 0 && std::pow(10.0, e) < end * 1.0000001; ++e) {
      const double v = std::pow(10.0, e);
      char text[32];
      FormatDoubleG(v, text, sizeof text, 0);
      FillComboList(dialog, kRngRounding, text, 0);
      s->roundings.push_back(v);
      if (t->roundTo != 0 && std::strcmp(text, current) == 0) selected = static_cast<int>(s->roundings.size()) - 1;
    }
  }
  FreeValue(&low);
  FreeValue(&high);
  SetComboSelection(dialog, kRngRounding, selected);
}

// The numeric columns of the theme's table, then "Expression..." to compose one; an
// expression of the theme that is none of them stands as the combo's custom item before it.
void FillQuantileCombo(FwObject dialog, RangesState *s) {
  const ThemeRecord *t = s->copy;
  ClearList(Ctl(dialog, kRngQuantile));
  RegisterCustomItemCombo(dialog, kRngQuantile);
  TableRecord *table = t->baseTable;
  if (table) {
    for (int c = 0; c < table->columnCount && table->columns; ++c) {
      const unsigned tag = table->columns[c].type;
      if (tag == kTagDecimal || tag == kTagFloat || tag == kTagSmallInt || tag == kTagInteger || tag == kTagLargeInt)
        FillComboList(dialog, kRngQuantile, table->columns[c].name, 0);
    }
    FillComboList(dialog, kRngQuantile, LoadResString(kMsgItemExpression), 0);
  }
  char text[kExprTextArea] = "";
  if (t->quantileExpr) {
    unsigned type = 0;
    int width = 0;
    if (!ExpressionToText(static_cast<const ExpressionCode *>(t->quantileExpr), &type, &width, text, sizeof text, 0))
      text[0] = 0;
  }
  int at = -1;
  if (text[0] && FindComboItemByText(dialog, kRngQuantile, &at, text, 257, 0)) {
    SetComboSelection(dialog, kRngQuantile, at);
  } else if (text[0] && table) {
    const int custom = GetComboCount(dialog, kRngQuantile) - 1;
    SetComboCustomItem(dialog, kRngQuantile, custom, custom, text);
  } else {
    SetComboSelection(dialog, kRngQuantile, 0);
  }
  s->quantileChoice = GetComboSelection(dialog, kRngQuantile);
}

// A choice in the quantile combo. "Expression..." composes one over the theme's table,
// opening on the choice before; an accepted text stands in the combo, chosen, and Cancel
// goes back to the choice before. 1 when the choice changed.
bool ChooseQuantile(FwObject dialog, RangesState *s) {
  const int before = s->quantileChoice;
  const int at = GetComboSelection(dialog, kRngQuantile);
  char item[258] = "";
  GetComboItemText(dialog, kRngQuantile, at, item, sizeof item);
  if (std::strcmp(item, LoadResString(kMsgItemExpression)) == 0) {
    char text[258] = "";
    GetComboItemText(dialog, kRngQuantile, before, text, sizeof text);
    const DialogTable tables[1] = {s->copy->baseTable};
    ExpressionComboRecord record{tables, 1, text, static_cast<int>(sizeof text), 1, before};
    const int accepted = HandleComboExpressionItem(dialog, kRngQuantile, &record);
    s->quantileChoice = GetComboSelection(dialog, kRngQuantile);
    return accepted != 0;
  }
  s->quantileChoice = at;
  return at != before;
}

// The quantile expression typed or chosen, compiled against the theme's table.
int TakeQuantileExpression(FwObject dialog, ThemeRecord *t) {
  char text[258] = "";
  GetComboText(dialog, kRngQuantile, text, sizeof text);
  if (!text[0] || !t->baseTable) return 0;
  MemHandle code = ParseExpressionText(text, 0);
  void *tables[1] = {t->baseTable};
  if (!code || !ResolveExpressionNames(1, tables, &code)) {
    if (code) ffree2(&code);
    return 0;
  }
  if (t->quantileExpr) ffree2(&t->quantileExpr);
  t->quantileExpr = code;
  // The text is kept only to be shown again; the code is what the ranges use.
  if (t->quantileText) ffree2(&t->quantileText);
  return 1;
}

// The copy computed again from its data, with the record counts taken on the way.
int RecomputeCopy(ThemeRecord *t) {
  const bool counts = (t->legendFlags & kLegendCounts) != 0;
  t->legendFlags |= kLegendCounts;
  FreeThemeScan(t);
  const std::uint16_t autoRanges = t->autoRanges;
  t->autoRanges = 1;
  int ok = ComputeThemeRanges(t);
  t->autoRanges = autoRanges;
  if (ok && t->rangeMethod == kRangeCustom) ok = RecountThemeRanges(t);
  if (ok) RefreshThemeLegend(t, 0);
  if (!counts) t->legendFlags &= ~kLegendCounts;
  return ok;
}

// The pending changes carried out. 0 when the ranges could not be resized or computed
// (the error is shown and the dialog stays open with the copy as it was before).
int Recalculate(FwObject dialog, RangesState *s) {
  ThemeRecord *t = s->copy;
  const int old = t->rangeCount;
  if (s->requested != old) {
    StyleSet last{};
    GetBinStyles(t, old, &last);
    const std::uint32_t flags = t->bins ? t->bins[old].binFlags : 0;
    Value lastMin{}, lastMax{};
    if (t->bins) {
      DuplicateValue(&lastMin, &t->bins[old].minValue);
      DuplicateValue(&lastMax, &t->bins[old].maxValue);
    }
    if (!ResizeThemeBinsKeepInflect(t, s->requested)) {
      FreeValue(&lastMin);
      FreeValue(&lastMax);
      return 0;
    }
    const int from = s->requested < old ? s->requested : old + 1;
    for (int i = from; i <= s->requested; ++i) {
      SetBinStyles(t, i, nullptr, (flags & kBinBrushSet) ? &last.brush : nullptr,
                   (flags & kBinLinePenSet) ? &last.linePen : nullptr, (flags & kBinSymbolSet) ? &last.symbol : nullptr,
                   (flags & kBinBorderPenSet) ? &last.borderPen : nullptr);
      if (t->applyWhat == kApplyColor) NormalizeBinStyles(&t->bins[i]);
      // New custom ranges start with the bounds of the old last range.
      if (t->rangeMethod == kRangeCustom && i > old) SetBinBounds(t, i, &lastMin, &lastMax);
      if (i > old) SetBinShown(t, i, 1);
    }
    FreeValue(&lastMin);
    FreeValue(&lastMax);
    int useWhat = 0, spreadBy = 0, inflect = 0, spreadAt = 0;
    GetSpread(t, &useWhat, &spreadBy, &inflect, &spreadAt);
    if (spreadAt >= s->requested) SetSpread(t, useWhat, spreadBy, inflect, s->requested / 2);
    if (t->useWhat != 0) SpreadRangeStyles(t);
  }
  if (t->rangeMethod == kRangeQuantile && !TakeQuantileExpression(dialog, t)) return 0;
  if (t->rangeMethod == kRangeCustom) SortThemeRanges(t);
  return RecomputeCopy(t);
}

int ReadCount(FwObject dialog) {
  char text[33] = "";
  GetComboText(dialog, kRngCount, text, sizeof text);
  char *end = nullptr;
  const long n = std::strtol(text, &end, 10);
  if (end == text) return -1;
  while (*end == ' ') ++end;
  if (*end) return 0;   // not a whole number: refused below
  return n > 1000 ? 1000 : (n < 0 ? 0 : static_cast<int>(n));
}

int RangesDialogProc(FwObject dialog, FwEvent *event) {
  auto *s = static_cast<RangesState *>(GetWinData(dialog));
  ThemeRecord *t = s->copy;
  if (event->code == kFwEventCreate) {
    CenterDialog(dialog);
    SetListTabStops(dialog, kRngList, kMsgTabStops);
    FillComboFromMessage(dialog, kRngMethod, kMsgRangeMethods, 1);
    SetComboSelection(dialog, kRngMethod, PositionOfMethod(t->rangeMethod));
    FillQuantileCombo(dialog, s);
    FillRoundingCombo(dialog, s);
    std::string counts;
    for (int n = kThemeMinRanges; n <= kThemeMaxRanges; ++n) counts.append(counts.empty() ? "" : ";").append(std::to_string(n));
    FillComboList(dialog, kRngCount, counts.c_str(), 1);
    SetComboSelection(dialog, kRngCount, t->rangeCount - kThemeMinRanges);
    s->requested = t->rangeCount;
    s->selectedRow = 0;
    SetPending(dialog, s, false);
    ShowMethodControls(dialog, t);
    FillRangesList(dialog, s, 0);
    return 0;
  }
  if (event->code != kFwEventCommand) return 0;
  const int id = static_cast<int>(event->param);
  switch (id) {
    case kRngMethod: {
      if (event->a != kFwNotifySelChange) return 0;
      const int at = GetComboSelection(dialog, kRngMethod);
      const int method = kMethodAtPosition[at >= 0 && at < 6 ? at : 0];
      if (method == t->rangeMethod) return 0;
      SetRangeMethod(t, method);
      SetPending(dialog, s, true);
      ShowMethodControls(dialog, t);
      break;
    }
    case kRngCount: {
      if (event->a != kFwNotifySelChange && event->a != kFwNotifyChange && event->a != kFwNotifyKillFocus) return 0;
      const int n = ReadCount(dialog);
      if (n < 0) return 0;   // still being typed
      if (n < kThemeMinRanges || n > kThemeMaxRanges) {
        // The list offers 2..16; a typed count outside them is refused.
        ShowMessage(LoadResString(kMsgWholeNumberRange), static_cast<long>(kThemeMinRanges), static_cast<long>(kThemeMaxRanges));
        SetComboSelection(dialog, kRngCount, s->requested - kThemeMinRanges);
        return 0;
      }
      s->requested = n;
      if (n == t->rangeCount || s->pending) return 0;
      SetPending(dialog, s, true);
      break;
    }
    case kRngRounding: {
      if (event->a != kFwNotifySelChange && event->a != kFwNotifyChange) return 0;
      const int at = GetComboSelection(dialog, kRngRounding);
      double v = 0;
      char text[33] = "";
      GetComboText(dialog, kRngRounding, text, sizeof text);
      if (at >= 0 && at < static_cast<int>(s->roundings.size()) && event->a == kFwNotifySelChange) {
        v = s->roundings[static_cast<std::size_t>(at)];
      } else if (std::strcmp(text, LoadResString(kMsgNoneItem)) != 0) {
        const char *end = ParseDouble(text, &v);
        if (!end || *end || v < 0) return 0;
      }
      if (v == t->roundTo) return 0;
      SetRoundTo(t, v);
      const bool was = s->pending;
      SetPending(dialog, s, true);
      if (was) return 0;
      break;
    }
    case kRngQuantile: {
      // A choice from the list, or an expression typed into its edit part.
      if (event->a == kFwNotifySelChange ? !ChooseQuantile(dialog, s) : event->a != kFwNotifyChange) return 0;
      const bool was = s->pending;
      SetPending(dialog, s, true);
      if (was) return 0;
      break;
    }
    case kRngList: {
      if (event->a != kFwNotifySelChange) return 0;
      const int at = GetListSelIndex(Ctl(dialog, kRngList));
      if (at >= 0) s->selectedRow = at;
      FillRangesList(dialog, s, 0);
      return 0;
    }
    case kRngMin:
    case kRngMax: {
      if (event->a != kFwNotifyChange || t->rangeMethod != kRangeCustom) return 0;
      const int bin = s->selectedRow + 1;
      if (!t->bins || bin > t->rangeCount) return 0;
      unsigned tag = t->bins[bin].minValue.tag ? t->bins[bin].minValue.tag : kTagFloat;
      Value v{};
      if (!GetDialogValue(dialog, id, tag, &v)) {
        ClearErrors();
        return 0;   // not a value of the expression's type: the text stays, nothing changes
      }
      Value lower{}, upper{};
      DuplicateValue(&lower, id == kRngMin ? &v : &t->bins[bin].minValue);
      DuplicateValue(&upper, id == kRngMax ? &v : &t->bins[bin].maxValue);
      SetBinBounds(t, bin, &lower, &upper);
      FreeValue(&lower);
      FreeValue(&upper);
      FreeValue(&v);
      SetPending(dialog, s, true);
      FillRangesList(dialog, s, id);
      return 0;
    }
    case kRngHelp: ShowHelpById(1, GetCurrentDialogId()); return 0;
    case kFwCancel: CloseDialogWindow(dialog); return 0;
    case kFwOk:
      if (!s->pending) {
        s->accepted = true;
        CloseDialogWindow(dialog);
        return 0;
      }
      if (!Recalculate(dialog, s)) {
        if (GetErrorCode()) ReportErrors(0);
      } else if (FwScriptStepsLeft(dialog) == 0) {
        // An answer that ends with OK takes the ranges it recalculated: nobody is there
        // to look at them and press OK a second time.
        s->accepted = true;
        CloseDialogWindow(dialog);
        return 0;
      }
      SetPending(dialog, s, false);
      SetComboSelection(dialog, kRngCount, t->rangeCount - kThemeMinRanges);
      s->requested = t->rangeCount;
      break;
    default: return 0;
  }
  FillRangesList(dialog, s, 0);
  return 0;
}

}  // namespace

void RangesDialogRows(const ThemeRecord *t, bool pending, std::vector<std::string> *rows) {
  rows->clear();
  if (!t || !t->bins) return;
  if (pending && t->rangeMethod != kRangeCustom) {
    rows->push_back(LoadResString(kMsgPendingRow));
    return;
  }
  for (int bin = 1; bin <= t->rangeCount; ++bin) {
    char lower[37], upper[37];
    BoundTexts(t, bin, lower, upper);
    if (pending) {
      rows->push_back(std::string(lower) + "\t" + upper);
      continue;
    }
    const int count = t->bins[bin].rowCount;
    const int percent = t->dataRowCount > 0 ? RoundToInt(count * 100.0 / t->dataRowCount) : 0;
    rows->push_back(ExpandRow(lower, upper, percent, count));
  }
}

int RunRangesDialog(ThemeRecord *theme) {
  if (!theme || theme->themeType != kThemeRanges) return 0;
  RangesState state;
  return RunDialogOnThemeCopy(theme, kRangesDialog, RangesDialogProc, &state);
}

}  // namespace cv
