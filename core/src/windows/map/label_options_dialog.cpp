// The label options dialog of one map layer: what its labels say, where they stand, which
// of them are drawn and how they look. The dialog works on a copy of the layer's label
// settings; OK composes the Set Map statement's Label clause from the copy and runs it as
// a typed statement (echoed, recorded, checked). An OK that cannot be taken (a value out of
// range, an expression that does not compile) keeps the dialog open and the layer as it
// was; Cancel changes nothing.
#include <cmath>
#include <cstdio>
#include <string>
#include <utility>

#include "dialogs/dialog_controls.h"
#include "dialogs/dialog_runner.h"
#include "language/interpreter/interpreter.h"
#include "windows/map/label_settings.h"
#include "windows/map/layer_styles.h"
#include "windows/dialog_helpers/list_pair_chooser.h"
#include "foundation/mbstring.h"
#include "foundation/res_string.h"
#include "dialogs/table_lists.h"
#include "windows/map/map_window.h"
#include "foundation/message_ids.h"
#include "platform/framework/fw_dialogs.h"

namespace cv {

namespace {

constexpr unsigned kLabelOptionsDialog = 5031;
constexpr std::uint32_t kWithExpressionItem = 1;  // the column list ends with Expression...
enum LabelOptionsControl : int {
  kLabelCtlExpression = 5,
  kLabelCtlVisibleOn = 7,
  kLabelCtlVisibleOff = 8,
  kLabelCtlVisibleZoom = 9,
  kLabelCtlZoomMin = 10,
  kLabelCtlZoomMax = 11,
  kLabelCtlAutoOff = 12,
  kLabelCtlAllowDuplicates = 13,
  kLabelCtlMax = 16,
  kLabelCtlLineNone = 24,   // 25 simple, 26 arrow
  kLabelCtlPosition = 30,   // 30..38: Center .. Below Right
  kLabelCtlOffset = 40,
  kLabelCtlPartial = 45,
  kLabelCtlHorizontal = 46,   // 47 parallel, 48 follow path
  kLabelCtlNoOverlap = 52,    // 53 no overlap with Auto Retry, 54 overlap allowed
  kLabelCtlTransparency = 58,
  kLabelCtlPercentOver = 62,
};

struct LabelOptionsState {
  FwObject window = 0;
  MapWindowRecord *map = nullptr;
  LayerRecord *layer = nullptr;
  LabelSettings *working = nullptr;
  bool accepted = false;
  // Label with: the expression chosen, and whether the first item of the list shows it
  // because no column is it; what it showed on opening (the table's default expression
  // for a layer given none).
  std::string expression;
  bool customShown = false;
  std::string opened;
};

// Label with: the expression as its column when one is it (letter case aside), else as an
// item of its own at the top of the list.
void ShowLabelExpression(FwObject dialog, LabelOptionsState *state, const std::string &text) {
  FwObject combo = GetControlWindow(dialog, kLabelCtlExpression);
  if (!combo) return;
  if (state->customShown) {
    RemoveListItem(combo, 0);
    state->customShown = false;
  }
  state->expression = text;
  int index = -1;
  if (!text.empty() && FindComboItemByText(dialog, kLabelCtlExpression, &index, text.c_str(), 256, 0) &&
      index >= 0) {
    SetComboSelection(dialog, kLabelCtlExpression, index);
    return;
  }
  AddListItem(combo, 0, text.c_str());
  state->customShown = true;
  SetComboSelection(dialog, kLabelCtlExpression, 0);
}

// Label with: the columns of the layer's table, then Expression..., which opens the
// Expression dialog over the table. The layer's expression is the one chosen; a layer
// given none is labelled with its table's default, which is shown then.
void FillLabelWith(FwObject dialog, LabelOptionsState *state) {
  DialogTable table = LabelColumnsTable(state->layer);
  FillColumnCombo(dialog, kLabelCtlExpression, &table, 1, nullptr, kWithExpressionItem);
  state->customShown = false;
  std::string current = state->working->expression;
  char fallback[300] = "";
  if (current.empty() && table &&
      DefaultLabelExpressionText(static_cast<const TableRecord *>(table), fallback, sizeof fallback))
    current = fallback;
  state->opened = current;
  ShowLabelExpression(dialog, state, current);
}

// The expression OK stores: the layer's own while Label with shows what it showed on
// opening (a layer labelled by its table's default stays so).
std::string ChosenLabelExpression(const LabelOptionsState *state) {
  return state->expression == state->opened ? state->working->expression : state->expression;
}

// A choice in Label with: a column becomes the expression; Expression... edits it.
void LabelWithChosen(FwObject dialog, LabelOptionsState *state) {
  char item[256] = "";
  GetComboText(dialog, kLabelCtlExpression, item, sizeof item);
  if (std::string(item) != LoadResString(kMsgItemExpression)) {
    if (!(state->customShown && GetComboSelection(dialog, kLabelCtlExpression) == 0)) state->expression = item;
    return;
  }
  char text[256] = "";
  strcpyn(text, state->expression.c_str(), sizeof text);
  TableRecord *table = LabelColumnsTable(state->layer);
  const std::string chosen = EditExpression(text, sizeof text, &table, 1, 0) ? std::string(text) : state->expression;
  ShowLabelExpression(dialog, state, chosen);
}

bool LabelOptionChecked(FwObject dialog, int id) {
  FwObject control = GetControlWindow(dialog, id);
  return control && IsCtlChecked(control);
}

// The radio of a group that is checked, as its offset from first (0 when none is).
int LabelOptionRadio(FwObject dialog, int first, int count) {
  for (int i = 0; i < count; ++i)
    if (LabelOptionChecked(dialog, first + i)) return i;
  return 0;
}

void LoadLabelOptions(FwObject dialog, const LabelSettings *s) {
  CheckRadioInGroup(dialog, s->visibility == 0 ? kLabelCtlVisibleZoom
                            : s->visibility == 1 ? kLabelCtlVisibleOn : kLabelCtlVisibleOff,
                    kLabelCtlVisibleOn, kLabelCtlVisibleZoom);
  SetDialogDouble(dialog, kLabelCtlZoomMin, s->zoomMin);
  SetDialogDouble(dialog, kLabelCtlZoomMax, s->zoomMax);
  SetCtlChecked(GetControlWindow(dialog, kLabelCtlAutoOff), IsLabelAuto(s) ? 0 : 1);
  SetCtlChecked(GetControlWindow(dialog, kLabelCtlAllowDuplicates), IsLabelDuplicatesOff(s) ? 0 : 1);
  SetCtlChecked(GetControlWindow(dialog, kLabelCtlPartial), IsLabelPartialSegments(s) ? 1 : 0);
  if (s->maxLabels == kLabelNoMaximum) SetDialogText(dialog, kLabelCtlMax, "");
  else SetDialogLong(dialog, kLabelCtlMax, static_cast<std::int32_t>(s->maxLabels));
  SetDialogLong(dialog, kLabelCtlOffset, s->offset);
  CheckRadioInGroup(dialog, kLabelCtlLineNone + GetLabelLineType(s) % 3, kLabelCtlLineNone,
                    kLabelCtlLineNone + 2);
  CheckRadioInGroup(dialog, kLabelCtlPosition + s->position % 9, kLabelCtlPosition,
                    kLabelCtlPosition + 8);
  CheckRadioInGroup(dialog, kLabelCtlHorizontal + s->orientation % 3, kLabelCtlHorizontal,
                    kLabelCtlHorizontal + 2);
  CheckRadioInGroup(dialog, !IsLabelOverlapOff(s) ? kLabelCtlNoOverlap + 2
                            : IsLabelAutoRetry(s) ? kLabelCtlNoOverlap + 1 : kLabelCtlNoOverlap,
                    kLabelCtlNoOverlap, kLabelCtlNoOverlap + 2);
  SetDialogLong(dialog, kLabelCtlPercentOver, s->percentOver);
  SetDialogLong(dialog, kLabelCtlTransparency,
                static_cast<std::int32_t>(std::lround((255 - s->alpha) / 2.55)));
}

// An empty field gives empty; otherwise a whole number in min..max (the range is shown and
// false answered for anything else).
bool ReadOptionalLabelLong(FwObject dialog, int id, std::int32_t min, std::int32_t max,
                           std::int32_t empty, std::int32_t *out) {
  char text[64] = "";
  GetDialogText(dialog, id, text, sizeof text);
  bool blank = true;
  for (const char *p = text; *p; ++p) blank = blank && *p == ' ';
  if (blank) {
    *out = empty;
    return true;
  }
  return GetDialogLongInRange(dialog, id, out, min, max) != 0;
}

// The dialog's values into the working copy; false (the copy then unused) when OK cannot
// be taken.
bool StoreLabelOptions(FwObject dialog, LabelSettings *s, const std::string &chosen) {
  std::int32_t max = 0, offset = 0, percentOver = 0, transparency = 0;
  if (!ReadOptionalLabelLong(dialog, kLabelCtlMax, 1, 0x7fffffff, 0x7fffffff, &max) ||
      !ReadOptionalLabelLong(dialog, kLabelCtlOffset, 0, kLabelOffsetLimit, 0, &offset) ||
      !ReadOptionalLabelLong(dialog, kLabelCtlPercentOver, 0, 100, 40, &percentOver) ||
      !ReadOptionalLabelLong(dialog, kLabelCtlTransparency, 0, 100, 0, &transparency))
    return false;
  const int visibility = LabelOptionRadio(dialog, kLabelCtlVisibleOn, 3);
  double zoomMin = s->zoomMin, zoomMax = s->zoomMax;
  if (visibility == 2 && (!GetDialogDouble(dialog, kLabelCtlZoomMin, &zoomMin) ||
                          !GetDialogDouble(dialog, kLabelCtlZoomMax, &zoomMax)))
    return false;
  if (chosen != s->expression && !SetLabelExpressionText(s, chosen.c_str())) return false;
  s->flags = (s->flags & ~kLabelLineTypeMask) |
             static_cast<std::uint32_t>(LabelOptionRadio(dialog, kLabelCtlLineNone, 3));
  s->position = static_cast<std::uint16_t>(LabelOptionRadio(dialog, kLabelCtlPosition, 9));
  SetLabelOrientation(s, LabelOptionRadio(dialog, kLabelCtlHorizontal, 3));
  const int overlap = LabelOptionRadio(dialog, kLabelCtlNoOverlap, 3);
  SetLabelFlag(s, kLabelOverlapOff, overlap != 2);
  SetLabelFlag(s, kLabelAutoRetry, overlap == 1);
  SetLabelFlag(s, kLabelPartialSegments, LabelOptionChecked(dialog, kLabelCtlPartial));
  SetLabelFlag(s, kLabelDuplicatesOff, !LabelOptionChecked(dialog, kLabelCtlAllowDuplicates));
  SetLabelFlag(s, kLabelAuto, !LabelOptionChecked(dialog, kLabelCtlAutoOff));
  SetLabelOffset(s, offset);
  s->maxLabels = static_cast<std::uint32_t>(max);
  s->percentOver = static_cast<std::uint16_t>(percentOver);
  s->alpha = static_cast<std::uint16_t>(std::lround(255 - transparency * 2.55));
  if (visibility == 2) {
    s->visibility = 0;
    s->zoomMin = zoomMin;
    s->zoomMax = zoomMax;
    s->zoomUnit = 0xFFFF;   // in the map's unit, as the dialog shows them
  } else {
    s->visibility = visibility == 0 ? 1 : 0xFFFF;
  }
  return true;
}

int LabelOptionsProc(FwObject dialog, FwEvent *event) {
  auto *state = static_cast<LabelOptionsState *>(GetWinData(dialog));
  switch (event->code) {
    case kFwEventCreate:
      CenterDialog(dialog);
      LoadLabelOptions(dialog, state->working);
      FillLabelWith(dialog, state);
      break;
    case kFwEventCommand: {
      // A radio clicked is the one of its group that stays checked.
      static const int groups[][2] = {{kLabelCtlVisibleOn, kLabelCtlVisibleZoom},
                                      {kLabelCtlLineNone, kLabelCtlLineNone + 2},
                                      {kLabelCtlPosition, kLabelCtlPosition + 8},
                                      {kLabelCtlHorizontal, kLabelCtlHorizontal + 2},
                                      {kLabelCtlNoOverlap, kLabelCtlNoOverlap + 2}};
      const int id = static_cast<int>(event->param);
      for (const auto &g : groups)
        if (id >= g[0] && id <= g[1]) CheckRadioInGroup(dialog, id, g[0], g[1]);
      if (id == kLabelCtlExpression) {
        if (CheckComboSelChanged(dialog, id)) {
          LabelWithChosen(dialog, state);
        } else if (event->a == kFwNotifyChange) {
          // An expression typed into the field.
          char typed[256] = "";
          GetDialogText(dialog, id, typed, sizeof typed);
          state->expression = typed;
        }
      }
      if (event->param == 1) {
        if (StoreLabelOptions(dialog, state->working, ChosenLabelExpression(state))) {
          state->accepted = true;
          CloseDialogWindow(dialog);
        }
      } else if (event->param == 2) {
        CloseDialogWindow(dialog);
      }
      break;
    }
    default:
      break;
  }
  return 0;
}

}  // namespace

namespace {

// Runs the dialog over working (a copy of layer's settings); true when OK stored into it.
bool RunLabelOptionsOn(FwObject window, MapWindowRecord *map, LayerRecord *layer,
                       LabelSettings *working) {
  LabelOptionsState state;
  state.window = window;
  state.map = map;
  state.layer = layer;
  state.working = working;
  RunDialog(kDialogKindModal, kLabelOptionsDialog, kDialogStyle, LabelOptionsProc, &state);
  return state.accepted;
}

}  // namespace

int OpenLabelOptionsForLayer(FwObject window, MapWindowRecord *map, LayerRecord *working,
                             bool *accepted) {
  if (accepted) *accepted = false;
  if (!working || !working->labels) return 0;
  LabelSettings *copy = CopyLabelSettings(working->labels);
  if (!copy) return 0;
  if (RunLabelOptionsOn(window, map, working, copy)) {
    // The compiled expression of the kept record may no longer say what the copy says.
    std::swap(working->labels, copy);
    if (accepted) *accepted = true;
  }
  FreeLabelSettings(&copy);
  return 1;
}

int RunLabelOptionsDialog(FwObject window, MapWindowRecord *map, int layerIndex) {
  LayerRecord *layer = map ? GetMapLayer(map, layerIndex) : nullptr;
  if (!layer || !layer->labels) return 0;
  LabelSettings *working = CopyLabelSettings(layer->labels);
  if (!working) return 0;
  int result = 1;
  if (RunLabelOptionsOn(window, map, layer, working)) {
    // Only what the dialog changed is written: the edited labels are the layer's own.
    std::string clause = LabelClauseChanges(layer->labels, working, map);
    for (char &c : clause)
      if (c == '\n') c = ' ';
    if (!clause.empty()) {
      char head[96];
      std::snprintf(head, sizeof head, "Set Map Window %ld Layer %d", static_cast<long>(window),
                    layerIndex + 1);
      result = RunStatementText((head + clause).c_str(), 1) ? 1 : 0;
    }
  }
  FreeLabelSettings(&working);
  return result;
}

}  // namespace cv
