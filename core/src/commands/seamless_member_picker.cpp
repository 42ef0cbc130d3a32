// The member picker of a seamless table (template 2203): the user types a member's
// description, or pages through the descriptions in their order six at a time and picks
// one; OK finds the member whose description is the one typed, or, when none is, shows the
// page around where it would stand with the nearest description chosen. The member found
// is opened for the user. GetSeamlessSheet(table) runs it and answers the member's name.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "language/builtins/builtin_table.h"
#include "commands/commands_internal.h"
#include "dialogs/dialog_controls.h"
#include "dialogs/dialog_runner.h"
#include "foundation/error_stack.h"
#include "find/find_engine.h"
#include "dialogs/help.h"
#include "foundation/mbstring.h"
#include "tables/open_tables.h"
#include "foundation/paths.h"
#include "foundation/message_ids.h"
#include "platform/framework/framework.h"
#include "platform/framework/fw_dialogs.h"
#include "foundation/res_string.h"
#include "tables/seamless_tables.h"
#include "foundation/value_slot.h"
#include "foundation/vfile.h"

namespace cv {

namespace {

constexpr unsigned kPickerDialog = 2203;
constexpr int kPageSize = 6;

enum PickerControl : int {
  kCtlColumnName = 4,
  kCtlSearch = 5,
  kCtlUnused1 = 6,
  kCtlUnused2 = 7,
  kCtlList = 8,
  kCtlPrevious = 9,
  kCtlNext = 10,
  kCtlNotice = 11,
  kCtlHelp = 12,
  kCtlStatus = 13,
  kCtlHint = 14,
};

struct PickerRecord {
  TableRecord *table = nullptr;
  std::vector<SeamlessCatalogueRow> rows;  // in the order of their descriptions
  std::size_t page = 0;                    // the first row of the page shown
  std::string foundPath;                   // empty until a row is found
  std::string searchText;
  std::string lastText;
};

bool DescriptionLess(const SeamlessCatalogueRow &a, const SeamlessCatalogueRow &b) {
  return CompareNoCase(a.description.c_str(), b.description.c_str()) < 0;
}

std::string Trimmed(const char *text) {
  std::string s(text);
  std::size_t start = 0;
  while (start < s.size() && s[start] == ' ') ++start;
  while (s.size() > start && s.back() == ' ') s.pop_back();
  return s.substr(start);
}

void EnableControl(FwObject dialog, int id, bool on) { EnableWin(GetControlWindow(dialog, id), on ? 1 : 0); }

// The page of descriptions that begins at the record's page.
void FillList(FwObject dialog, PickerRecord *r) {
  FwObject list = GetControlWindow(dialog, kCtlList);
  ClearList(list);
  const std::size_t end = std::min(r->rows.size(), r->page + kPageSize);
  for (std::size_t i = r->page; i < end; ++i) AddListItem(list, -1, r->rows[i].description.c_str());
  EnableControl(dialog, kCtlPrevious, r->page > 0);
  EnableControl(dialog, kCtlNext, end < r->rows.size());
}

void MovePage(PickerRecord *r, int steps) {
  if (steps < 0) {
    const std::size_t back = static_cast<std::size_t>(-steps);
    r->page = r->page > back ? r->page - back : 0;
    return;
  }
  const std::size_t last = r->rows.empty() ? 0 : r->rows.size() - 1;
  r->page = std::min(last, r->page + static_cast<std::size_t>(steps));
}

// Finds the row whose description is the search text (letter case aside, as an index
// compares); else shows the page around where it would stand with the nearest
// description chosen. 1 when found.
int FindPickedMember(FwObject dialog, PickerRecord *r) {
  SeamlessCatalogueRow key;
  key.description = r->searchText;
  const auto at = std::lower_bound(r->rows.begin(), r->rows.end(), key, DescriptionLess);
  if (at != r->rows.end() && CompareNoCase(at->description.c_str(), r->searchText.c_str()) == 0) {
    r->foundPath = at->path;
    r->searchText = at->description;
    return 1;
  }
  r->page = static_cast<std::size_t>(at - r->rows.begin());
  MovePage(r, -4);
  FillList(dialog, r);
  FwObject list = GetControlWindow(dialog, kCtlList);
  int best = 0, bestScore = 0;
  const std::size_t end = std::min(r->rows.size(), r->page + kPageSize);
  for (std::size_t i = r->page; i < end; ++i) {
    const int score = MatchFindNames(r->rows[i].description.c_str(), r->searchText.c_str());
    if (score > bestScore) {
      bestScore = score;
      best = static_cast<int>(i - r->page);
    }
  }
  if (end > r->page) SetListSel(list, best, 1);
  SetDialogText(dialog, kCtlNotice, LoadResString(kMsgNameNotInList));
  return 0;
}

void PickOk(FwObject dialog, PickerRecord *r) {
  SetDialogText(dialog, kCtlNotice, "");
  SetWaitCursor(1);
  FwObject list = GetControlWindow(dialog, kCtlList);
  const int picked = GetListSelIndex(list);
  if (picked >= 0) {
    char text[257] = "";
    GetListItemText(list, picked, text, sizeof text);
    r->searchText = text;
    ClearList(list);
    SetDialogText(dialog, kCtlSearch, text);
  }
  const int found = FindPickedMember(dialog, r);
  char typed[257] = "";
  GetDialogText(dialog, kCtlSearch, typed, sizeof typed);
  r->lastText = Trimmed(typed);
  SetWaitCursor(0);
  if (found) CloseDialogWindow(dialog);
}

int PickerProc(FwObject dialog, FwEvent *event) {
  auto *r = static_cast<PickerRecord *>(GetWinData(dialog));
  switch (event->code) {
    case kFwEventCreate: {
      CenterDialog(dialog);
      EnableControl(dialog, kCtlPrevious, false);
      EnableControl(dialog, kCtlNext, false);
      EnableControl(dialog, kFwOk, true);
      SetDialogText(dialog, kCtlColumnName, r->table->columnCount >= 2 ? r->table->columns[1].name : "");
      SetDialogText(dialog, kCtlHint, LoadResString(kMsgPickerHint));
      ShowDialogControl(dialog, kCtlUnused1, 0);
      ShowDialogControl(dialog, kCtlUnused2, 0);
      SetDialogText(dialog, kCtlStatus, "");
      SetDialogText(dialog, kCtlNotice, "");
      r->searchText.clear();
      r->lastText.clear();
      SetDialogText(dialog, kCtlSearch, "");
      // The first page, so that a user who knows no description can page.
      FillList(dialog, r);
      break;
    }
    case kFwEventCommand:
      switch (event->param) {
        case kCtlSearch:
          if (event->a == kFwNotifyChange) {
            char text[257] = "";
            GetDialogText(dialog, kCtlSearch, text, sizeof text);
            const std::string typed = Trimmed(text);
            if (CompareNoCase(typed.c_str(), r->lastText.c_str()) != 0) {
              r->lastText = r->searchText = typed;
              ClearList(GetControlWindow(dialog, kCtlList));
              SetDialogText(dialog, kCtlNotice, "");
            }
          }
          break;
        case kCtlList:
          if (event->a == kFwNotifyDoubleClick) PickOk(dialog, r);
          break;
        case kFwOk:
          PickOk(dialog, r);
          break;
        case kFwCancel:
          r->foundPath.clear();
          CloseDialogWindow(dialog);
          break;
        case kCtlPrevious:
          MovePage(r, -kPageSize);
          FillList(dialog, r);
          break;
        case kCtlNext:
          MovePage(r, kPageSize);
          FillList(dialog, r);
          break;
        case kCtlHelp:
          ShowHelpById(1, GetCurrentDialogId());
          break;
        default:
          break;
      }
      break;
    default:
      break;
  }
  return 0;
}

// GetSeamlessSheet(table name): the member the user picks, opened; its name, or the empty
// text when the dialog was cancelled.
int EvalGetSeamlessSheet(Value **top, const BuiltinFunctionRow *row) {
  Value *slot = BuiltinArgument(*top, row, 1);
  if (!IsStringTag(slot->tag)) return PostBadArgument(row, 1);
  char name[kTableNameSize];
  CopyValueString(name, slot, sizeof name);
  TableRecord *t = FindTable(name);
  if (!t) {
    PostTableNotOpen(kMsgTableNotOpen, name);
    return 0;
  }
  if (t->tableType != kTableSeamless || !t->seamlessState) {
    PostError(4, kMsgNotASeamlessTable, name, nullptr);
    return 0;
  }
  TableRecord *member = OpenSeamlessMemberByDialog(t);
  if (!member && GetLastErrorCode()) return 0;
  SlotText(slot, member ? member->name : "");
  return 1;
}

constexpr int kRowGetSeamlessSheet = 149;

}  // namespace

TableRecord *OpenSeamlessMemberByDialog(TableRecord *table) {
  if (!table || !AcquireTable(table)) return nullptr;
  PickerRecord r;
  r.table = table;
  if (!ReadSeamlessCatalogue(table, &r.rows)) {
    ReleaseTable(table);
    return nullptr;
  }
  std::stable_sort(r.rows.begin(), r.rows.end(), DescriptionLess);
  RunDialog(kDialogKindModal, kPickerDialog, kDialogStyle, PickerProc, &r);
  TableRecord *opened = nullptr;
  char full[kMaxPath];
  // A member picked whose file is gone is said so, not passed over in silence.
  const bool located = !r.foundPath.empty() && LocateSeamlessMemberFile(table, r.foundPath.c_str(), full);
  if (!r.foundPath.empty() && !located) PostError(4, kMsgFileNotFound, r.foundPath.c_str(), nullptr);
  if (located) {
    SetLastOpenedTable(nullptr);
    if (OpenTableByFile(full, nullptr, 0, 0, 0, 0)) opened = GetLastOpenedTable();
    // A member the seamless table holds already is that same table, now open for the user.
    if (!opened) opened = FindOpenTableOfFile(full);
  }
  ReleaseTable(table);
  return opened;
}

void InstallSeamlessMemberPicker() { RegisterBuiltinHandler(kRowGetSeamlessSheet, EvalGetSeamlessSheet); }

}  // namespace cv
