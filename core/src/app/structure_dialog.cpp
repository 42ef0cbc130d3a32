// The Modify Table Structure dialog (template 2600) on an edited copy of the table's
// column list. The list shows one line per column ("name<TAB>Type(w[,d])"); the name edit,
// type combo and width and decimals edits change the selected column; Add appends a Char
// column, Remove takes the selected one away (at least one of the table's own columns
// stays), Up and Down move it. OK checks the names (valid, none twice) and closes; the
// changes then run as statements, so they go through the same checks and the same
// all-or-nothing rewrite as an Alter Table a user types.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "dialog_runner.h"
#include "error_stack.h"
#include "help.h"
#include "interpreter.h"
#include "mbstring.h"
#include "message_box.h"
#include "open_tables.h"
#include "platform/framework/framework.h"
#include "platform/framework/framework_app.h"
#include "res_string.h"
#include "structure_dialog.h"
#include "structure_statements.h"
#include "value.h"

namespace cv {

namespace {

// Buttons 1 and 2 have no name in the enum below: 1 checks the names and accepts, 2 closes and
// leaves the ok flag at 0.
constexpr unsigned kStructureDialog = 2600;
enum Control : int {
  kCtlList = 4, kCtlMappable = 6, kCtlRemove = 8, kCtlDown = 9, kCtlName = 11, kCtlType = 12,
  kCtlWidthLabel = 13, kCtlWidth = 14, kCtlDecimalsLabel = 15, kCtlDecimals = 16, kCtlAdd = 17,
  kCtlUp = 19, kCtlHelp = 20
};
enum Message : unsigned {
  kMsgKeepOneColumn = 496, kMsgColumnTwice = 421, kMsgBadWidth = 3092, kMsgBadDecimals = 3093,
  kMsgNewColumnName = 3169, kMsgTooManyColumns = 2074,
};
// Tested only when Add is pressed; a list that already holds this many columns can still be
// edited, reordered and shortened.
constexpr int kMaxColumns = 250;
// The type combo's order.
const unsigned kTypes[] = {kTagChar, kTagInteger, kTagSmallInt, kTagFloat, kTagDecimal,
                           kTagDate, kTagTime, kTagDateTime, kTagLogical};

// Lives in ModifyTableStructure's frame for the length of the modal run and reaches the dialog
// procedure as window data. Edits touch only this copy; wasMappable keeps the state at opening, so
// that the map statements run only on a real change.
struct StructureState {
  std::string table;
  std::vector<FieldEditEntry> list;
  int mappable = 0, wasMappable = 0;
  int ok = 0;
};

// Replaces only the first "^0"; a text without the mark comes back as it is.
std::string Fill(unsigned id, const std::string &a) {
  std::string text = LoadResString(id);
  const std::size_t at = text.find("^0");
  if (at != std::string::npos) text.replace(at, 2, a);
  return text;
}

// The types without a size also get 254, so passing through one of them does not shrink the stored
// width.
int MaxWidth(unsigned type) { return type == kTagDecimal ? 20 : 254; }
// Two less than the width, held between 0 and 16: width 10 allows 8, width 1 allows 0, width 20
// allows 16.
int MaxDecimals(int width) {
  int m = width - 2;
  return m < 0 ? 0 : m > 16 ? 16 : m;
}

// Only Char and Decimal show a size, as "(10)" or "(10,2)"; the other types keep their width and
// decimals in the entry unseen.
std::string LineText(const FieldEditEntry &e) {
  char head[64];
  std::snprintf(head, sizeof head, "%-17s\t%s", e.name, GetColumnTypeName(e.type));
  std::string line = head;
  char size[32] = "";
  if (e.type == kTagChar) std::snprintf(size, sizeof size, "(%d)", e.width);
  else if (e.type == kTagDecimal) std::snprintf(size, sizeof size, "(%d,%d)", e.width, e.decimals);
  return line + size;
}

StructureState *StateOf(FwObject dialog) { return static_cast<StructureState *>(GetWinData(dialog)); }

int Selection(FwObject dialog) { return GetListSelIndex(GetDlgCtl(dialog, kCtlList)); }

// A select value outside the list selects nothing.
void FillList(FwObject dialog, const StructureState &s, int select) {
  FwObject list = GetDlgCtl(dialog, kCtlList);
  ClearList(list);
  for (const FieldEditEntry &e : s.list) AddListItem(list, -1, LineText(e).c_str());
  if (select >= 0 && select < static_cast<int>(s.list.size())) SetListSel(list, select, 1);
}

// Reads the selection from the list control, so callers must select the line first. Without a
// valid selection the edits keep what they show.
void ShowEntry(FwObject dialog, const StructureState &s) {
  const int i = Selection(dialog);
  if (i < 0 || i >= static_cast<int>(s.list.size())) return;
  const FieldEditEntry &e = s.list[static_cast<std::size_t>(i)];
  SetWinText(GetDlgCtl(dialog, kCtlName), e.name);
  SetWinText(GetDlgCtl(dialog, kCtlWidth), std::to_string(e.width).c_str());
  SetWinText(GetDlgCtl(dialog, kCtlDecimals), std::to_string(e.decimals).c_str());
  // The combo was filled from kTypes in the same order, so the index in the array is the index in
  // the combo.
  for (std::size_t t = 0; t < sizeof kTypes / sizeof kTypes[0]; ++t)
    if (kTypes[t] == e.type) SetListSel(GetDlgCtl(dialog, kCtlType), static_cast<int>(t), 1);
  const bool sized = e.type == kTagChar || e.type == kTagDecimal;
  ShowWin(GetDlgCtl(dialog, kCtlWidthLabel), sized);
  ShowWin(GetDlgCtl(dialog, kCtlWidth), sized);
  ShowWin(GetDlgCtl(dialog, kCtlDecimalsLabel), e.type == kTagDecimal);
  ShowWin(GetDlgCtl(dialog, kCtlDecimals), e.type == kTagDecimal);
}

void Refresh(FwObject dialog, const StructureState &s) {
  const int n = static_cast<int>(s.list.size());
  const int i = Selection(dialog);
  EnableWin(GetDlgCtl(dialog, kCtlUp), i >= 1 && n >= 2);
  EnableWin(GetDlgCtl(dialog, kCtlDown), i >= 0 && n >= 2 && i < n - 1);
  EnableWin(GetDlgCtl(dialog, kCtlRemove), i >= 0);
  EnableWin(GetDlgCtl(dialog, 1), n >= 1);
}

// Rewrites the selected line after a change of its entry.
void Store(FwObject dialog, StructureState *s, int i) {
  FwObject list = GetDlgCtl(dialog, kCtlList);
  RemoveListItem(list, i);
  AddListItem(list, i, LineText(s->list[static_cast<std::size_t>(i)]).c_str());
  // The line was taken out and put in anew, so it is selected again: each command finds its entry
  // through this selection.
  SetListSel(list, i, 1);
}

// The number must reach the end of the text: an empty edit or "12a" answers 0 and leaves *out
// untouched.
int ReadNumber(FwObject control, int *out) {
  char text[32] = "";
  GetWinText(control, text, sizeof text);
  char *end = nullptr;
  const long v = std::strtol(text, &end, 10);
  if (end == text || *end) return 0;
  *out = static_cast<int>(v);
  return 1;
}

// Names valid and none twice (ignoring case); the first bad line is selected.
bool Validate(FwObject dialog, const StructureState &s) {
  for (std::size_t i = 0; i < s.list.size(); ++i) {
    bool bad = !CheckNewColumnName(s.list[i].name);
    for (std::size_t j = i + 1; !bad && j < s.list.size(); ++j)
      if (StringsEqualNoCase(s.list[i].name, s.list[j].name)) {
        PostError(4, kMsgColumnTwice, s.list[j].name, nullptr);
        bad = true;
      }
    if (bad) {
      ReportErrors(1);
      SetListSel(GetDlgCtl(dialog, kCtlList), static_cast<int>(i), 1);
      return false;
    }
  }
  return true;
}

int StructureProc(FwObject dialog, FwEvent *event) {
  StructureState *s = StateOf(dialog);
  if (!s) return 0;
  if (event->code == kFwEventCreate) {
    SetWinText(dialog, (std::string(LoadResString(3007)) + ": " + s->table).c_str());
    FwObject types = GetDlgCtl(dialog, kCtlType);
    for (unsigned t : kTypes) AddListItem(types, -1, GetColumnTypeName(t));
    // The first line is selected here because ShowEntry and Refresh below both work from the
    // selection.
    FillList(dialog, *s, 0);
    SetCtlChecked(GetDlgCtl(dialog, kCtlMappable), s->mappable);
    ShowEntry(dialog, *s);
    Refresh(dialog, *s);
    return 0;
  }
  if (event->code != kFwEventCommand) return 0;
  const int i = Selection(dialog);
  const bool have = i >= 0 && i < static_cast<int>(s->list.size());
  // Points into the vector, so it must not be used after a push_back or an erase; Add copies from
  // it before it appends.
  FieldEditEntry *e = have ? &s->list[static_cast<std::size_t>(i)] : nullptr;
  switch (event->param) {
    case kCtlList:
      ShowEntry(dialog, *s);
      break;
    case kCtlMappable:
      s->mappable = !s->mappable;
      SetCtlChecked(GetDlgCtl(dialog, kCtlMappable), s->mappable);
      break;
    case kCtlName:
      if (e) {
        char name[256] = "";
        GetWinText(GetDlgCtl(dialog, kCtlName), name, sizeof name);
        // Cut before the comparison, so text that differs only past 31 bytes does not rewrite the
        // line. Whether the name is valid waits until OK.
        name[31] = 0;
        if (std::strcmp(name, e->name) != 0) {
          strcpyn(e->name, name, sizeof e->name);
          Store(dialog, s, i);
        }
      }
      break;
    case kCtlType: {
      const int t = GetListSelIndex(GetDlgCtl(dialog, kCtlType));
      if (e && t >= 0 && t < static_cast<int>(sizeof kTypes / sizeof kTypes[0])) {
        e->type = kTypes[t];
        // Width is limited before decimals, because the limit on decimals follows from the width.
        // Char(100) turned into Decimal becomes width 20, with at most 16 decimals.
        if (e->width > MaxWidth(e->type)) e->width = MaxWidth(e->type);
        if (e->width < 1) e->width = 1;
        if (e->decimals > MaxDecimals(e->width)) e->decimals = MaxDecimals(e->width);
        Store(dialog, s, i);
        // The limits may have changed the numbers, and the new type decides which edits are
        // visible.
        ShowEntry(dialog, *s);
      }
      break;
    }
    case kCtlWidth:
    case kCtlDecimals: {
      if (!e) break;
      int v = 0;
      const bool width = event->param == kCtlWidth;
      const int most = width ? MaxWidth(e->type) : MaxDecimals(e->width);
      // Anything unreadable or out of range becomes the largest allowed value, not the previous
      // one: 300, 0 or "abc" as a Char width all store 254 after the message.
      if (!ReadNumber(GetDlgCtl(dialog, event->param), &v) || v < (width ? 1 : 0) || v > most) {
        ShowMessage("%s", Fill(width ? kMsgBadWidth : kMsgBadDecimals, std::to_string(most)).c_str());
        SetWinText(GetDlgCtl(dialog, event->param), std::to_string(most).c_str());
        v = most;
      }
      if (width) {
        e->width = v;
        // A narrower column pulls its decimals along: Decimal(10,8) set to width 5 becomes
        // Decimal(5,3).
        if (e->decimals > MaxDecimals(v)) e->decimals = MaxDecimals(v);
      } else {
        e->decimals = v;
      }
      Store(dialog, s, i);
      break;
    }
    case kCtlAdd: {
      if (s->list.size() >= static_cast<std::size_t>(kMaxColumns)) {
        ShowMessage("%s", Fill(kMsgTooManyColumns, std::to_string(kMaxColumns)).c_str());
        break;
      }
      FieldEditEntry added{};
      // The new column copies type and size from the selected one; Char(10) serves only when
      // nothing is selected.
      added.type = e ? e->type : kTagChar;
      added.width = e ? e->width : 10;
      added.decimals = e ? e->decimals : 0;
      // This mark tells Remove that the column is not one of the table's own.
      added.sourcePosition = kAddedField;
      strcpyn(added.name, Fill(kMsgNewColumnName, std::to_string(s->list.size() + 1)).c_str(), sizeof added.name);
      s->list.push_back(added);
      FillList(dialog, *s, static_cast<int>(s->list.size()) - 1);
      ShowEntry(dialog, *s);
      break;
    }
    case kCtlRemove: {
      if (!e) break;
      int own = 0;
      // Counts the table's own columns. With one own and two added columns, the added ones can go
      // but the own one is refused.
      for (const FieldEditEntry &f : s->list) own += f.sourcePosition != kAddedField;
      if (own == 1 && e->sourcePosition != kAddedField) {
        ShowMessage("%s", LoadResString(kMsgKeepOneColumn));
        break;
      }
      s->list.erase(s->list.begin() + i);
      const int n = static_cast<int>(s->list.size());
      FillList(dialog, *s, i < n ? i : n - 1);
      ShowEntry(dialog, *s);
      break;
    }
    case kCtlUp:
    case kCtlDown: {
      const int j = event->param == kCtlUp ? i - 1 : i + 1;
      // The test of e matters for Down: with no selection i is negative, and i + 1 could be a
      // valid line.
      if (!e || j < 0 || j >= static_cast<int>(s->list.size())) break;
      // Whole entries are exchanged, so each column keeps its source position when it moves; the
      // selection then follows it to j.
      std::swap(s->list[static_cast<std::size_t>(i)], s->list[static_cast<std::size_t>(j)]);
      FillList(dialog, *s, j);
      ShowEntry(dialog, *s);
      break;
    }
    case 1:
      // A refused name leaves the dialog open with the offending line selected.
      if (!Validate(dialog, *s)) break;
      s->ok = 1;
      CloseDialogWindow(dialog);
      break;
    case 2:
      CloseDialogWindow(dialog);
      break;
    case kCtlHelp:
      ShowHelpById(1, GetCurrentDialogId());
      break;
    default:
      break;
  }
  // Any command may have changed the selection or the number of lines, so the buttons are set
  // again after each one.
  Refresh(dialog, *s);
  return 0;
}

}  // namespace

// Answers 0 when the columns cannot be read or a statement fails. Cancel answers 1 with *ok at 0,
// so a caller needs ok to tell it from an accepted change; *ok is 1 even when a statement fails
// afterwards. ok may be null.
int ModifyTableStructure(const char *table, int *ok) {
  if (ok) *ok = 0;
  StructureState s;
  s.table = table ? table : "";
  if (!GetTableFieldList(s.table.c_str(), &s.list, &s.mappable) || s.list.empty()) {
    PostError(4, 498, s.table.c_str(), nullptr);
    return 0;
  }
  s.wasMappable = s.mappable;
  RunDialog(kDialogKindModal, kStructureDialog, kDialogStyle, StructureProc, &s);
  if (ok) *ok = s.ok;
  if (!s.ok) return 1;
  // The statements run in a fixed order, each only if the one before succeeded: Drop Map when the
  // box was cleared, then the column changes, then Create Map when it was ticked. With the box
  // unchanged only the middle step runs.
  if (s.wasMappable && !s.mappable && !RunStatementText(("Drop Map " + s.table).c_str(), 1)) return 0;
  if (!RunAlterTableFromEdits(s.table.c_str(), s.list)) return 0;
  if (!s.wasMappable && s.mappable && !RunStatementText(("Create Map For " + s.table).c_str(), 1)) return 0;
  return 1;
}

}  // namespace cv
