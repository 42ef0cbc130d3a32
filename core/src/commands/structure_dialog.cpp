// The Modify Table Structure dialog (template 2600) on an edited copy of the table's
// column list. The list shows one line per column ("name<TAB>Type(w[,d])") with the
// column's index box; the name edit, type combo and width and decimals edits change the
// selected column (field_list_controls.h); Add appends a column, Remove takes the selected
// one away (at least one of the table's own columns stays), Up and Down move it, and so
// does dragging a line onto another. The Mappable box and the Projection button choose
// whether the table has objects and in which coordinate system.
//
// OK checks the columns and asks before anything is lost (objects, narrowed or dropped
// columns); the changes then run as statements, so they go through the same checks and
// the same all-or-nothing rewrite as statements a user types.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "dialogs/controls/check_list.h"
#include "coordsys/coordsys.h"
#include "dialogs/dialog_runner.h"
#include "foundation/error_stack.h"
#include "commands/field_list_controls.h"
#include "commands/save_edits_question.h"
#include "dialogs/help.h"
#include "language/interpreter/interpreter.h"
#include "foundation/mbstring.h"
#include "foundation/message_box.h"
#include "tables/open_tables.h"
#include "foundation/message_ids.h"
#include "platform/framework/framework.h"
#include "platform/framework/framework_app.h"
#include "platform/framework/fw_dialogs.h"
#include "foundation/res_string.h"
#include "tables/seamless_tables.h"
#include "commands/structure_dialog.h"
#include "tables/structure/structure_statements.h"
#include "tables/table_versions.h"
#include "foundation/value.h"

namespace cv {

namespace {

constexpr unsigned kStructureDialog = 2600;
enum Control : int {
  kCtlProjection = 5, kCtlMappable = 6, kCtlRemove = 8, kCtlDown = 9, kCtlOkKey = 10, kCtlAdd = 17,
  kCtlUp = 19, kCtlHelp = 20
};
enum Message : unsigned {
  kTextOk = 5000, kTextCancel = 5001,
};
// The limit is tested before a column is appended: a list of 249 can still grow to 250, and a list
// of 250 refuses Add with a message.
constexpr int kMaxColumns = 250;
// Restrictions are tested as bits. Any value other than 0 turns off the column controls, but the
// Mappable box is off only when bit 2 is set, and the index boxes lock only at 255. So with 1 a
// user can still tick Mappable and index boxes, and 255, which contains bit 2, locks both.
constexpr int kRestrictRows = 1, kRestrictStructure = 2, kRestrictAll = 255;

// Shared by the dialog procedure and the function that runs the dialog, which keeps it on its own
// stack for as long as the modal dialog runs. fields.list and fields.editable are parallel: an
// insert, erase or move in one must be made at the same index in the other.
struct StructureState {
  std::string table;
  FieldListEditor fields;
  // Stays empty when a new table is designed, so the check for lost data finds nothing to ask
  // about.
  std::vector<FieldEditEntry> original;   // the table's columns at the start
  int restriction = 0;
  int reorderAllowed = 1;
  // wasMappable is the state at the start and is not changed by the dialog. Comparing the two
  // tells whether objects would be lost, and which map step has to run after OK.
  int mappable = 0, wasMappable = 0;
  CoordSys cs{};
  // Set only when the dialog is closed by OK; after a cancel it is still 0, and the caller then
  // applies nothing.
  int ok = 0;
};

StructureState *StateOf(FwObject dialog) { return static_cast<StructureState *>(GetWinData(dialog)); }

// True only for the first button, which has index 0. The text goes through "%s" because it
// contains a table name, and a percent sign in it must not be read as a format.
bool AskOkCancel(const std::string &text) {
  const std::string ok = LoadResString(kTextOk), cancel = LoadResString(kTextCancel);
  return ShowButtonMessage(ok.c_str(), cancel.c_str(), nullptr, "%s", text.c_str()) == 0;
}

// A column of the table that no entry keeps whole: dropped, retyped, narrowed or with
// fewer decimals.
bool StructureLosesData(const StructureState &s) {
  for (std::size_t p = 0; p < s.original.size(); ++p) {
    const FieldEditEntry &f = s.original[p];
    bool safe = false;
    for (const FieldEditEntry &e : s.fields.list)
      if (e.sourcePosition == static_cast<int>(p))
        safe = e.type == f.type && e.width >= f.width && (f.type != kTagDecimal || e.decimals >= f.decimals);
    if (!safe) return true;
  }
  return false;
}

void Refresh(FwObject dialog, const StructureState &s) {
  if (s.restriction == 0) {
    const int n = static_cast<int>(s.fields.list.size());
    const int i = SelectedField(dialog);
    EnableWin(GetDlgCtl(dialog, kCtlUp), i >= 1 && n >= 2 && s.reorderAllowed);
    EnableWin(GetDlgCtl(dialog, kCtlDown), i >= 0 && n >= 2 && i < n - 1 && s.reorderAllowed);
    EnableWin(GetDlgCtl(dialog, kCtlRemove), i >= 0);
    RefreshFieldEditControls(dialog, s.fields);
  }
  // An empty list cannot be confirmed. In the read-only view OK is left alone, since there it only
  // closes the dialog.
  if (s.restriction != kRestrictAll) EnableWin(GetDlgCtl(dialog, 1), !s.fields.list.empty());
  ShowWin(GetDlgCtl(dialog, kCtlProjection), s.mappable != 0);
}

// The box only records what is wanted in indexState; the index itself is changed after OK by
// RunIndexChanges.
void ToggleSelectedIndex(FwObject dialog, StructureState *s) {
  const int i = SelectedField(dialog);
  if (s->fields.readOnly || i < 0 || i >= static_cast<int>(s->fields.list.size())) return;
  FieldEditEntry &e = s->fields.list[static_cast<std::size_t>(i)];
  e.indexState = ToggleIndexState(e.indexState);
  RewriteFieldLine(dialog, s->fields, i);
}

void MoveSelected(FwObject dialog, StructureState *s, int to) {
  const int i = SelectedField(dialog);
  const int n = static_cast<int>(s->fields.list.size());
  if (!s->reorderAllowed || i < 0 || i >= n || to < 0 || to >= n || to == i) return;
  FieldEditEntry moved = s->fields.list[static_cast<std::size_t>(i)];
  const int flag = s->fields.editable[static_cast<std::size_t>(i)];
  s->fields.list.erase(s->fields.list.begin() + i);
  s->fields.list.insert(s->fields.list.begin() + to, moved);
  s->fields.editable.erase(s->fields.editable.begin() + i);
  s->fields.editable.insert(s->fields.editable.begin() + to, flag);
  FillFieldList(dialog, s->fields, to);
  ShowFieldEntry(dialog, s->fields);
}

// A coordinate system can be picked only for a table that had no objects at the start. For one
// that had them the button just reports the name of the current system, even if Mappable was
// cleared and ticked again.
void ShowProjection(StructureState *s) {
  if (!s->wasMappable) {
    int changed = 0;
    PickCoordSys(&s->cs, 1, &changed);
    return;
  }
  char name[300] = "";
  int code = 0;
  if (FindCoordSysName(&s->cs, name, sizeof name, &code)) ShowMessage("%s", FillText(kMsgProjectionIs, name).c_str());
  else ShowMessage("%s", LoadResString(kMsgNoProjection));
}

// Checks the entries first and asks afterwards, so a question is put only for a list that could be
// accepted. Each refusal leaves the dialog open with the edits kept. Only after the last answer is
// the list control released and ok set.
void Confirm(FwObject dialog, StructureState *s) {
  if (!ValidateFieldEntries(dialog, &s->fields)) return;
  if (s->wasMappable && !s->mappable && !AskOkCancel(FillText(kMsgObjectsLost, s->table))) {
    // Refusing to lose the objects also takes back the user's choice: state and box both return to
    // mappable, so the next OK does not ask again.
    s->mappable = 1;
    SetCtlChecked(GetDlgCtl(dialog, kCtlMappable), 1);
    return;
  }
  if (StructureLosesData(*s) && !AskOkCancel(FillText(kMsgDataLost, s->table))) return;
  ReleaseFieldList(dialog);
  s->ok = 1;
  CloseDialogWindow(dialog);
}

// The state is null until it has been attached to the window, and events before that are ignored.
// Commands go first to the field edits, then to the switch on the control id.
int StructureProc(FwObject dialog, FwEvent *event) {
  StructureState *s = StateOf(dialog);
  if (!s) return 0;
  if (event->code == kFwEventCreate) {
    InitFieldList(dialog, &s->fields);
    const unsigned title = s->restriction == kRestrictAll ? kMsgTitleReadOnly : kMsgStructureDialogTitle;
    SetWinText(dialog, (std::string(LoadResString(title)) + ": " + s->table).c_str());
    FillFieldList(dialog, s->fields, 0);
    SetCtlChecked(GetDlgCtl(dialog, kCtlMappable), s->mappable);
    EnableWin(GetDlgCtl(dialog, kCtlMappable), (s->restriction & kRestrictStructure) == 0);
    // Refresh enables Remove, Up and Down again only when the restriction is 0, so what is
    // disabled here stays disabled.
    if (s->restriction != 0)
      for (int id : {int{kCtlAdd}, int{kCtlRemove}, int{kCtlUp}, int{kCtlDown}, int{kFieldCtlName}, int{kFieldCtlType}, int{kFieldCtlWidth},
                     int{kFieldCtlDecimals}})
        EnableWin(GetDlgCtl(dialog, id), 0);
    ShowFieldEntry(dialog, s->fields);
    Refresh(dialog, *s);
    return 0;
  }
  if (event->code == kFwEventKey && event->param == kFwKeySpace) {
    // The keyboard's way to the index box of the selected line.
    ToggleSelectedIndex(dialog, s);
    Refresh(dialog, *s);
    return 1;
  }
  if (event->code == kFwEventUser && event->param == kCheckListDrop) {
    CheckListDrag drag{};
    GetListControlDragInfo(GetDlgCtl(dialog, kFieldCtlList), &drag);
    const int from = SelectedField(dialog);
    if (s->reorderAllowed && from >= 0) {
      // MoveFieldEntry moves the column entry only. The editable flag has to follow from the same
      // old index to the same new one, or the flags would belong to other columns.
      std::vector<int> flags = s->fields.editable;
      const int to = MoveFieldEntry(&s->fields.list, from, drag.dropItem);
      if (to != from) {
        const int flag = flags[static_cast<std::size_t>(from)];
        flags.erase(flags.begin() + from);
        flags.insert(flags.begin() + to, flag);
        s->fields.editable = flags;
        FillFieldList(dialog, s->fields, to);
        ShowFieldEntry(dialog, s->fields);
      }
    }
    Refresh(dialog, *s);
    return 0;
  }
  if (event->code != kFwEventCommand) return 0;
  // A command handled here does not reach the switch. Under a restriction the field edits are
  // skipped altogether.
  if (s->restriction == 0 && HandleFieldEdit(dialog, &s->fields, event->param)) {
    Refresh(dialog, *s);
    return 0;
  }
  const int i = SelectedField(dialog);
  const bool have = i >= 0 && i < static_cast<int>(s->fields.list.size());
  switch (event->param) {
    case kFieldCtlList: {
      CheckListClick click{};
      GetListControlInfo(GetDlgCtl(dialog, kFieldCtlList), &click);
      // Only a click in box 0 of the selected line toggles the index; a click elsewhere on a line
      // just shows its column in the edits.
      if (click.box == 0 && click.item == i) ToggleSelectedIndex(dialog, s);
      ShowFieldEntry(dialog, s->fields);
      break;
    }
    case kCtlMappable:
      if (s->restriction & kRestrictStructure) break;
      // The box is in its new state when the dialog hears the click.
      s->mappable = IsCtlChecked(GetDlgCtl(dialog, kCtlMappable)) != 0;
      break;
    case kCtlProjection:
      ShowProjection(s);
      break;
    case kCtlAdd: {
      if (s->restriction != 0) break;
      if (s->fields.list.size() >= static_cast<std::size_t>(kMaxColumns)) {
        ShowMessage("%s", FillText(kMsgColumnLimitReached, std::to_string(kMaxColumns)).c_str());
        break;
      }
      // The new column starts with the type, width and decimals of the selected one, or as Char of
      // width 10 when nothing is selected. It goes to the end of the list whatever the selection,
      // and its suggested name uses the new count: with four columns present the number is 5.
      const FieldEditEntry *e = have ? &s->fields.list[static_cast<std::size_t>(i)] : nullptr;
      FieldEditEntry added{};
      added.type = e ? e->type : kTagChar;
      added.width = e ? e->width : 10;
      added.decimals = e ? e->decimals : 0;
      added.sourcePosition = kAddedField;
      added.indexState = kIndexNone;
      strcpyn(added.name, FillText(kMsgNewColumnName, std::to_string(s->fields.list.size() + 1)).c_str(),
              sizeof added.name);
      s->fields.list.push_back(added);
      s->fields.editable.push_back(1);
      FillFieldList(dialog, s->fields, static_cast<int>(s->fields.list.size()) - 1);
      ShowFieldEntry(dialog, s->fields);
      SetFwFocus(GetDlgCtl(dialog, kFieldCtlName));
      break;
    }
    case kCtlRemove: {
      if (!have || s->restriction != 0) break;
      // Counts the columns that come from the table. The last of these cannot be removed even when
      // added columns remain. In a new table the count is 0, so the list can be emptied, and
      // Refresh then disables OK.
      int own = 0;
      for (const FieldEditEntry &f : s->fields.list) own += f.sourcePosition != kAddedField;
      if (own == 1 && s->fields.list[static_cast<std::size_t>(i)].sourcePosition != kAddedField) {
        ShowMessage("%s", LoadResString(kMsgKeepOneColumn));
        break;
      }
      s->fields.list.erase(s->fields.list.begin() + i);
      s->fields.editable.erase(s->fields.editable.begin() + i);
      const int n = static_cast<int>(s->fields.list.size());
      FillFieldList(dialog, s->fields, i < n ? i : n - 1);
      ShowFieldEntry(dialog, s->fields);
      break;
    }
    case kCtlUp:
    case kCtlDown:
      if (s->restriction == 0 && have) MoveSelected(dialog, s, event->param == kCtlUp ? i - 1 : i + 1);
      break;
    case kFwOk:
    case kCtlOkKey:
      if (s->restriction != kRestrictAll) {
        Confirm(dialog, s);
      } else {
        // A structure only shown: nothing was changed, so nothing needs checking or asking.
        ReleaseFieldList(dialog);
        s->ok = 1;
        CloseDialogWindow(dialog);
      }
      break;
    case kFwCancel:
      ReleaseFieldList(dialog);
      CloseDialogWindow(dialog);
      break;
    case kCtlHelp:
      ShowHelpById(1, GetCurrentDialogId());
      break;
    default:
      break;
  }
  if (!s->ok) Refresh(dialog, *s);
  return 0;
}

// The sourcePosition test catches a column that was removed and added again under the same name
// and type: its old values are gone, so it is not the same column. Index states are deliberately
// not compared, so a change of indexes alone does not cause a rewrite.
bool SameColumns(const std::vector<FieldEditEntry> &a, const std::vector<FieldEditEntry> &b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::strcmp(a[i].name, b[i].name) != 0 || a[i].width != b[i].width || a[i].decimals != b[i].decimals ||
        a[i].type != b[i].type || a[i].sourcePosition != static_cast<int>(i))
      return false;
  return true;
}

// The access value is used directly as the restriction bits. A table that is not found, is closed
// to user edits, is seamless or is a member of a seamless table gets the full restriction instead.
int RestrictionOf(const TableRecord *t) {
  if (!t) return kRestrictAll;
  int r = t->access;
  if (t->noUserEdit || t->tableType == kTableSeamless || IsSeamlessMember(t)) r = kRestrictAll;
  return r;
}

}  // namespace

// The entry ends up directly below the line it was dropped on, in both directions. In a, b, c, d,
// dropping d on a gives to = 1 and a, d, b, c. Dropping a on c gives to = 2, because erasing a has
// already shifted c up, and the result is b, c, a, d. Invalid positions return from unchanged.
int MoveFieldEntry(std::vector<FieldEditEntry> *list, int from, int onto) {
  const int n = static_cast<int>(list->size());
  if (from < 0 || from >= n || onto < 0 || onto >= n || onto == from) return from;
  const int to = from > onto ? onto + 1 : onto;
  FieldEditEntry moved = (*list)[static_cast<std::size_t>(from)];
  list->erase(list->begin() + from);
  list->insert(list->begin() + to, moved);
  return to;
}

// Toggling twice returns None, Create, Kept and Drop to where they were, so a Kept index switched
// off and on again is Kept and not created anew. Recreate becomes Create and is not reached again
// by toggling.
int ToggleIndexState(int state) {
  switch (state) {
    case kIndexNone: return kIndexCreate;
    case kIndexCreate: return kIndexNone;
    case kIndexKept: return kIndexDrop;
    case kIndexDrop: return kIndexKept;
    case kIndexRecreate: return kIndexCreate;
    default: return state;
  }
}

namespace {

constexpr unsigned kChooserDialog = 2560;

// chosen stays empty unless OK is pressed with a table selected, and the caller takes empty as a
// cancel.
struct Chooser {
  std::vector<std::string> tables;
  std::string chosen;
};

int ChooserProc(FwObject dialog, FwEvent *event) {
  auto *c = static_cast<Chooser *>(GetWinData(dialog));
  if (!c) return 0;
  FwObject list = GetDlgCtl(dialog, kFieldCtlList);
  if (event->code == kFwEventCreate) {
    for (const std::string &t : c->tables) AddListItem(list, -1, t.c_str());
    if (!c->tables.empty()) SetListSel(list, 0, 1);
    EnableWin(GetDlgCtl(dialog, 1), !c->tables.empty());
    return 0;
  }
  if (event->code != kFwEventCommand) return 0;
  if (event->param == 1) {
    const int i = GetListSelIndex(list);
    // The list index is used directly as an index into tables, so the lines must stay in the order
    // in which they were filled.
    if (i >= 0 && i < static_cast<int>(c->tables.size())) c->chosen = c->tables[static_cast<std::size_t>(i)];
    CloseDialogWindow(dialog);
  } else if (event->param == 2) {
    CloseDialogWindow(dialog);
  }
  return 0;
}

}  // namespace

int RunModifyStructureCommand() {
  Chooser c;
  for (TableRecord *t = FirstOpenTable(0); t; t = t->next)
    if (IsNonSeamlessBaseTable(t)) c.tables.push_back(t->name);
  RunDialog(kDialogKindModal, kChooserDialog, kDialogStyle, ChooserProc, &c);
  int result = 0;
  if (!c.chosen.empty()) {
    // Clears the result of an earlier run, since the test below must see only what this change
    // did. The message is for the case where the columns were rewritten but a later step, the map
    // or the indexes, failed.
    ClearAlterTableResult();
    result = ModifyTableStructure(c.chosen.c_str(), nullptr);
    if (!result && AlterTableResult() && !AlterTableCancelled())
      ShowMessage("%s", FillText(kMsgOnlyColumnsChanged, c.chosen).c_str());
  }
  ClearErrors();
  return result;
}

// Returns 0 on failure and 1 otherwise, and a cancel also counts as 1. Whether the user pressed OK
// is told only through ok, so a result of 0 together with ok = 1 means that applying the changes
// failed.
int ModifyTableStructure(const char *table, int *ok) {
  if (ok) *ok = 0;
  StructureState s;
  s.table = table ? table : "";
  if (s.table.size() > 31) s.table.resize(31);
  // The structure is rewritten from the saved files: edits not yet in them are saved or
  // dropped first, or nothing happens at all. Asked before the columns are read, since
  // saving or dropping the edits may change them (temporary columns).
  switch (AskSaveTableEdits(s.table.c_str(), kMsgSaveBeforeStructure)) {
    case kSaveEditsCancelled: return 1;
    case kSaveEditsFailed: return 0;
    case kSaveEditsDone: break;
  }
  if (!GetTableFieldList(s.table.c_str(), &s.fields.list, &s.mappable) || s.fields.list.empty()) {
    PostError(4, kMsgModelColumnsUnusable, s.table.c_str(), nullptr);
    return 0;
  }
  TableRecord *t = FindTable(s.table.c_str());
  s.restriction = RestrictionOf(t);
  s.fields.indexBoxes = true;
  s.fields.readOnly = s.restriction == kRestrictAll;
  s.fields.editable.assign(s.fields.list.size(), 1);
  // A copy taken before the dialog runs; the check for lost data and SameColumns both compare
  // against it.
  s.original = s.fields.list;
  if (s.mappable) GetTableCoordSys(t, &s.cs);
  else PreferredCoordSys(&s.cs);
  s.wasMappable = s.mappable;
  RunDialog(kDialogKindModal, kStructureDialog, kDialogStyle, StructureProc, &s);
  if (ok) *ok = s.ok;
  if (!s.ok) return 1;
  std::vector<FieldEditEntry> &list = s.fields.list;
  // With the columns unchanged the table is not rewritten, and only the map choice and the indexes
  // are applied.
  if (SameColumns(s.original, list)) {
    if (s.mappable != s.wasMappable && !ApplyTableMapChoice(s.table.c_str(), s.mappable, &s.cs)) return 0;
    return RunIndexChanges(s.table.c_str(), list);
  }
  if (s.wasMappable && !s.mappable && !ApplyTableMapChoice(s.table.c_str(), 0, &s.cs)) return 0;
  if (!RunAlterTableFromEdits(s.table.c_str(), list)) return 0;
  // The user kept the table's layers: nothing else changes either.
  if (AlterTableCancelled()) return 1;
  // Objects are added only after the columns have been rewritten and the cancel test has passed,
  // so keeping the layers also leaves the table without a map.
  if (!s.wasMappable && s.mappable && !ApplyTableMapChoice(s.table.c_str(), 1, &s.cs)) return 0;
  return RunIndexChanges(s.table.c_str(), list);
}

// Runs the same dialog without a table behind it and executes no statements; the caller receives
// the design. The three arguments are written only after OK, so a cancel, which returns 0, leaves
// them as they were.
int DesignNewTableStructure(std::vector<FieldEditEntry> *list, int *mappable, CoordSys *cs) {
  StructureState s;
  s.fields.list = *list;
  s.fields.indexBoxes = true;
  s.fields.editable.assign(s.fields.list.size(), 1);
  // Every column is new: nothing of a table's data can be lost.
  for (FieldEditEntry &e : s.fields.list) {
    e.sourcePosition = kAddedField;
    // A new table has no index to keep or drop, so any state other than None becomes Create.
    if (e.indexState != kIndexNone) e.indexState = kIndexCreate;
  }
  s.mappable = *mappable;
  // Makes the Projection button open the picker instead of reporting a name, and keeps the
  // question about lost objects from being asked.
  s.wasMappable = 0;
  s.cs = *cs;
  RunDialog(kDialogKindModal, kStructureDialog, kDialogStyle, StructureProc, &s);
  if (!s.ok) return 0;
  *list = s.fields.list;
  *mappable = s.mappable;
  *cs = s.cs;
  return 1;
}

}  // namespace cv
