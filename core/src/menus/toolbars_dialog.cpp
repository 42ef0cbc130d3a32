// The Toolbars dialog. The list holds one item per pad; the two boxes beside it say whether
// the selected pad shows and whether it floats (floating is open only while it shows). OK
// runs one Alter ButtonPad statement for each pad whose boxes changed, then applies the
// button options, and saves the pads' places when asked.
#include "menus/toolbars_dialog.h"

#include <string>
#include <vector>

#include "menus/button_images.h"
#include "menus/button_pads.h"
#include "dialogs/dialog_controls.h"
#include "dialogs/dialog_runner.h"
#include "dialogs/help.h"
#include "language/interpreter/interpreter.h"
#include "foundation/message_box.h"
#include "foundation/message_ids.h"
#include "platform/framework/framework.h"
#include "platform/framework/fw_dialogs.h"
#include "foundation/res_string.h"
#include "menus/toolbar_manager.h"

namespace cv {

namespace {

// The ids tie the controls of the dialog to the cases of ToolbarsDialogProc. OK and Cancel arrive
// under the framework's own kFwOk and kFwCancel.
enum ToolbarsControl : int {
  kCtlSave = 4,
  kCtlList = 5,
  kCtlColour = 6,
  kCtlLarge = 7,
  kCtlTooltips = 8,
  kCtlHelp = 9,
  kCtlShow = 10,
  kCtlFloat = 11,
};

// A working copy of one pad. The boxes edit this copy, and the pad itself is touched after OK
// only. The flag changed records a click, not a difference, so a box ticked and unticked again
// still gets its statement.
struct PadItem {
  std::string title;
  int shown = 0;
  int docked = 0;
  bool changed = false;
};

struct ToolbarsState {
  std::vector<PadItem> items;
  int large = 0, colour = 1, tooltips = 1, save = 0;
  bool ok = false;
};

// Points at the local state of RunToolbarsDialog while the dialog runs and is null otherwise, so
// only one such dialog can run at a time.
ToolbarsState *g_state = nullptr;
int g_large = 0, g_colour = 1, g_tooltips = 1;

// Brings both boxes in line with the selected item. For a hidden pad Float is drawn unticked and
// greyed, but item->docked keeps its value, so showing the pad again brings back the earlier
// choice.
void ShowSelected(FwObject dialog) {
  const int i = GetListSelIndex(GetDlgCtl(dialog, kCtlList));
  const bool any = i >= 0 && i < static_cast<int>(g_state->items.size());
  const PadItem *item = any ? &g_state->items[static_cast<std::size_t>(i)] : nullptr;
  SetCtlChecked(GetDlgCtl(dialog, kCtlShow), item && item->shown ? 1 : 0);
  SetCtlChecked(GetDlgCtl(dialog, kCtlFloat), item && item->shown && !item->docked ? 1 : 0);
  EnableWin(GetDlgCtl(dialog, kCtlShow), any ? 1 : 0);
  EnableWin(GetDlgCtl(dialog, kCtlFloat), item && item->shown ? 1 : 0);
}

// Only the state is edited here. Every command that does not return early ends in ShowSelected,
// including a new selection in the list, which reaches it through the default case.
int ToolbarsDialogProc(FwObject dialog, FwEvent *event) {
  ToolbarsState *s = g_state;
  if (!s) return 0;
  if (event->code == kFwEventCreate) {
    FwObject list = GetDlgCtl(dialog, kCtlList);
    ClearList(list);
    for (const PadItem &item : s->items) AddListItem(list, -1, item.title.c_str());
    if (!s->items.empty()) SetListSel(list, 0, 1);
    SetCtlChecked(GetDlgCtl(dialog, kCtlLarge), s->large);
    SetCtlChecked(GetDlgCtl(dialog, kCtlColour), s->colour);
    SetCtlChecked(GetDlgCtl(dialog, kCtlTooltips), s->tooltips);
    SetCtlChecked(GetDlgCtl(dialog, kCtlSave), s->save);
    ShowSelected(dialog);
    return 0;
  }
  if (event->code != kFwEventCommand) return 0;
  const int i = GetListSelIndex(GetDlgCtl(dialog, kCtlList));
  PadItem *item = i >= 0 && i < static_cast<int>(s->items.size()) ? &s->items[static_cast<std::size_t>(i)] : nullptr;
  switch (event->param) {
    case kCtlShow:
      if (item) {
        item->shown = IsCtlChecked(GetDlgCtl(dialog, kCtlShow)) != 0;
        item->changed = true;
      }
      break;
    case kCtlFloat:
      // Floating is a choice of a pad that shows.
      if (item && item->shown) {
        // The box says Float while the item stores docked, so the value is inverted: ticked gives
        // 0.
        item->docked = IsCtlChecked(GetDlgCtl(dialog, kCtlFloat)) ? 0 : 1;
        item->changed = true;
      }
      break;
    case kCtlLarge: s->large = IsCtlChecked(GetDlgCtl(dialog, kCtlLarge)) != 0; break;
    case kCtlColour: s->colour = IsCtlChecked(GetDlgCtl(dialog, kCtlColour)) != 0; break;
    case kCtlTooltips: s->tooltips = IsCtlChecked(GetDlgCtl(dialog, kCtlTooltips)) != 0; break;
    case kCtlSave: s->save = IsCtlChecked(GetDlgCtl(dialog, kCtlSave)) != 0; break;
    case kCtlHelp: ShowHelpById(1, kToolbarsDialog); return 0;
    case kFwOk:
      s->ok = true;
      CloseDialogWindow(dialog);
      return 0;
    case kFwCancel:
      CloseDialogWindow(dialog);
      return 0;
    default: break;
  }
  ShowSelected(dialog);
  return 0;
}

}  // namespace

// The title My "A" with show 1 and docked 0 gives Alter ButtonPad "My ""A""" Show Float. A hidden
// pad still gets its Fixed or Float word, and a null title counts as an empty one.
std::string ComposeAlterPadStatement(const char *title, int show, int docked) {
  std::string quoted;
  for (const char *p = title ? title : ""; *p; ++p) {
    // A quote of the title is doubled: the title stays one string of the statement.
    if (*p == '"') quoted += '"';
    quoted += *p;
  }
  return "Alter ButtonPad \"" + quoted + "\" " + (show ? "Show" : "Hide") + " " + (docked ? "Fixed" : "Float");
}

int ButtonsAreLarge() { return g_large; }
int ButtonsAreInColour() { return g_colour; }
int ButtonTooltipsShown() { return g_tooltips; }
void SetButtonTooltipsShown(int on) { g_tooltips = on ? 1 : 0; }

int RunToolbarsDialog() {
  ToolbarsState state;
  // The loop ends at the first index without a pad. Titles are copied, so the statements run later
  // do not depend on these records.
  for (int i = 0; ButtonPadRecord *pad = GetButtonPad(i); ++i) {
    PadItem item;
    item.title = pad->title;
    item.shown = pad->shown ? 1 : 0;
    item.docked = pad->docked ? 1 : 0;
    state.items.push_back(item);
  }
  if (state.items.empty()) {
    ShowMessage("%s", LoadResString(kMsgNoButtonPads));
    return 0;
  }
  state.large = g_large;
  state.colour = g_colour;
  state.tooltips = g_tooltips;
  // Must be set before RunDialog, because the create event fills the list from it, and cleared
  // before the local state goes out of scope.
  g_state = &state;
  RunDialog(8, kToolbarsDialog, kDialogStyle, ToolbarsDialogProc, nullptr);
  g_state = nullptr;
  // Cancel still returns 1, since the dialog did run; all edits are dropped with the state.
  if (!state.ok) return 1;
  for (const PadItem &item : state.items) {
    if (!item.changed) continue;
    RunStatementText(ComposeAlterPadStatement(item.title.c_str(), item.shown, item.docked).c_str(), 1);
  }
  // Compared before the globals are overwritten, otherwise no difference would ever be found. A
  // change of tooltips alone needs no new button images.
  const bool restyle = state.large != g_large || state.colour != g_colour;
  g_large = state.large;
  g_colour = state.colour;
  g_tooltips = state.tooltips;
  if (restyle) SetButtonImageStyle(g_large, g_colour);
  // Saving comes last, so that the preferences receive the places and options just applied.
  if (state.save) SaveButtonPadPreferences();
  return 1;
}

}  // namespace cv
