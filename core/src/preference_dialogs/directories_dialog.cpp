// The Directories dialog: the default directory of each file kind, the search
// directories of tables and the workgroup folder. It edits a copy of preference
// section 11; OK validates the workgroup folder, stores it, tells the cache which
// directories changed and writes the copy back. Cancel stores nothing.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "byte_order.h"
#include "preference_dialogs/preference_dialogs.h"
#include "settings/default_directories.h"
#include "dialogs/dialog_controls.h"
#include "dialogs/dialog_runner.h"
#include "dialogs/help.h"
#include "foundation/mbstring.h"
#include "foundation/message_box.h"
#include "foundation/paths.h"
#include "settings/preferences.h"
#include "foundation/res_string.h"
#include "foundation/message_ids.h"
#include "platform/framework/framework.h"

namespace cv {

namespace {

// Runs a modal dialog over a byte copy of the directories section, with the controls holding part
// of the state until OK. Folder rows are written into the copy as soon as they are modified, while
// the search directories live in list control 6 and the workgroup choice in controls 13 and 14
// until Accept collects them. RunDirectoriesDialog owns the record, and the dialog procedure
// reaches it through the window data. Each command that leaves the dialog open ends by refreshing
// the search flag and the enabled buttons. The workgroup folder is read and stored through hooks
// that have to be installed beforehand.
constexpr unsigned kDirectoriesDialog = 4150;
constexpr int kSection11Size = 7940;
// The search list fills bytes 768 to 4863, so the two-byte flag follows directly at 768 + 4096 =
// 4864. Changing the position or the size of the list means moving the flag as well.
constexpr int kSearchListPosition = 768;
constexpr int kSearchListSize = 4096;
constexpr int kSearchFlagPosition = 4864;
constexpr int kMaxSearchDirectories = 16;
// The kind's name and its folder stand in two columns: the list's tab stop, and the column
// each name is cut to so that the folder starts at that stop.
constexpr unsigned kMsgRowTabStops = 3789;
constexpr unsigned kMsgRowFitStops = 3790;

struct DirectoryRow {
  int position;
  unsigned text;
  int kind;
};
// The order here is the order of the rows in list control 4, and a row's list index is used
// directly as an index into this table. It is not the order of the section: the second row lies at
// byte 6914.
constexpr DirectoryRow kRows[kDefaultDirectorySlots] = {
    {0, 3791, 1},     {6914, 4320, 75}, {256, 3792, 3},   {512, 3793, 16},  {5122, 3794, 22},
    {5378, 3915, 60}, {5634, 3860, 66}, {5890, 3883, 67}, {6146, 4150, 69}, {6402, 3885, 70},
    {6658, 4200, 71}, {7170, 4322, 76}, {7426, 4321, 82}, {7682, 4319, 83}};

struct DirectoriesRecord {
  unsigned char section[kSection11Size];
  bool changed[kDefaultDirectorySlots];
  int stored;
};

// The pointer leads into the section copy itself, so writing through it edits what OK will store.
// A folder field has room for 256 bytes, its terminating zero included.
char *RowPath(DirectoriesRecord *rec, int row) {
  return reinterpret_cast<char *>(rec->section + kRows[row].position);
}

std::string RowText(DirectoriesRecord *rec, int row) {
  std::string format = ResStringExists(kRows[row].text) ? LoadResString(kRows[row].text) : "%s";
  std::size_t at = format.find("%s");
  // The path is put in by text replacement and not by printf, so a percent sign in a folder name
  // stays as it is. A row text without %s gets the path appended after a tab.
  std::string text = at == std::string::npos ? format + "\t" + RowPath(rec, row) : format.replace(at, 2, RowPath(rec, row));
  std::vector<char> fitted(text.begin(), text.end());
  fitted.push_back('\0');
  FitTextToTabStops(fitted.data(), kMsgRowFitStops);
  return fitted.data();
}

void Enable(FwObject dialog) {
  FwObject search = GetDlgCtl(dialog, 6);
  int count = CountListItems(search);
  int sel = GetListSelIndex(search);
  EnableWin(GetDlgCtl(dialog, 7), count < kMaxSearchDirectories);
  EnableWin(GetDlgCtl(dialog, 8), count > 0);
  EnableWin(GetDlgCtl(dialog, 9), count > 0);
  EnableWin(GetDlgCtl(dialog, 10), sel > 0);
  // With three directories, selecting index 0 enables only the move down, index 2 only the move
  // up, and index 1 both.
  EnableWin(GetDlgCtl(dialog, 11), sel >= 0 && sel < count - 1);
  bool use = IsCtlChecked(GetDlgCtl(dialog, 13));
  EnableWin(GetDlgCtl(dialog, 14), use);
  EnableWin(GetDlgCtl(dialog, 15), use);
}

std::string ListText(FwObject list, int index) {
  char buf[1100] = {};
  GetListItemText(list, index, buf, sizeof buf);
  return buf;
}

void ModifyRow(FwObject dialog, DirectoriesRecord *rec) {
  FwObject list = GetDlgCtl(dialog, 4);
  int row = GetListSelIndex(list);
  if (row < 0 || row >= kDefaultDirectorySlots) return;
  char path[256];
  strcpyn(path, RowPath(rec, row), sizeof path);
  if (!ChooseFolder(path, sizeof path)) return;
  // The whole field is cleared first, so that a shorter folder leaves no tail of the longer old
  // one in the bytes that are stored.
  std::memset(RowPath(rec, row), 0, 256);
  strcpyn(RowPath(rec, row), path, 256);
  // The row is replaced by removing it and inserting the new text at the same index, which keeps
  // list indexes and kRows in step. The selection goes with the old item and has to be set again.
  RemoveListItem(list, row);
  AddListItem(list, row, RowText(rec, row).c_str());
  SetListSel(list, row, 1);
  rec->changed[row] = true;
}

void AddSearchDirectory(FwObject dialog) {
  FwObject list = GetDlgCtl(dialog, 6);
  if (CountListItems(list) >= kMaxSearchDirectories) return;
  int sel = GetListSelIndex(list);
  char path[256] = {};
  if (sel >= 0) strcpyn(path, ListText(list, sel).c_str(), sizeof path);
  if (!ChooseFolder(path, sizeof path) || !path[0]) return;
  // The new directory goes right after the selected one, whose folder was also the starting point
  // of the chooser. With no selection, -1 appends it.
  int at = AddListItem(list, sel >= 0 ? sel + 1 : -1, path);
  SetListSel(list, at, 1);
}

void ModifySearchDirectory(FwObject dialog) {
  FwObject list = GetDlgCtl(dialog, 6);
  int sel = GetListSelIndex(list);
  if (sel < 0) return;
  char path[256] = {};
  strcpyn(path, ListText(list, sel).c_str(), sizeof path);
  if (!ChooseFolder(path, sizeof path) || !path[0]) return;
  RemoveListItem(list, sel);
  AddListItem(list, sel, path);
  SetListSel(list, sel, 1);
}

void RemoveSearchDirectory(FwObject dialog) {
  FwObject list = GetDlgCtl(dialog, 6);
  int sel = GetListSelIndex(list);
  if (sel < 0) return;
  RemoveListItem(list, sel);
  // Removing index 2 selects index 1; removing index 0 selects the entry that has just become the
  // first.
  if (CountListItems(list) > 0) SetListSel(list, sel > 0 ? sel - 1 : 0, 1);
}

void MoveSearchDirectory(FwObject dialog, int step) {
  FwObject list = GetDlgCtl(dialog, 6);
  int sel = GetListSelIndex(list);
  int to = sel + step;
  if (sel < 0 || to < 0 || to >= CountListItems(list)) return;
  std::string text = ListText(list, sel);
  // The target index is valid after the removal without correction: in A, B, C, moving A by 1
  // leaves B, C and inserts at 1, giving B, A, C.
  RemoveListItem(list, sel);
  AddListItem(list, to, text.c_str());
  SetListSel(list, to, 1);
}

void ShowTextWithPath(unsigned id, const char *path) {
  std::string text = ResStringExists(id) ? LoadResString(id) : "%s";
  std::size_t at = text.find("%s");
  if (at != std::string::npos) text.replace(at, 2, path ? path : "");
  // The finished text is passed as an argument and not as the format, because the path in it may
  // contain percent signs.
  ShowMessage("%s", text.c_str());
}

WorkgroupHooks g_workgroup;

const char *WorkgroupPath() {
  const char *path = g_workgroup.path ? g_workgroup.path() : nullptr;
  return path ? path : "";
}

// OK: false keeps the dialog open (a workgroup folder that cannot be used).
bool Accept(FwObject dialog, DirectoriesRecord *rec) {
  FwObject edit = GetDlgCtl(dialog, 14);
  char workgroup[260] = {};
  GetWinText(edit, workgroup, sizeof workgroup);
  bool use = IsCtlChecked(GetDlgCtl(dialog, 13));
  const char *current = WorkgroupPath();
  // Neither the box nor the folder changed (letter case aside): the workgroup is then neither
  // checked nor stored, and no message appears.
  bool same = use == IsWorkgroupInUse() && StringsEqualNoCase(workgroup, current);
  if (!same) {
    bool empty = workgroup[0] == 0;
    // Only a newly typed folder must exist. A current folder that cannot be reached at the moment
    // does not stop the user from switching the workgroup off. A new folder is checked even with
    // the box unticked, while an empty one is accepted as long as the box is unticked.
    bool missing = !empty && !StringsEqualNoCase(workgroup, current) && !IsDirectory(workgroup);
    if ((use && empty) || missing) {
      ShowTextWithPath(kMsgWorkgroupUnusable, workgroup);
      SetFwFocus(edit);
      if (missing) SelectEditText(edit, 0, 32767);
      return false;
    }
    if (g_workgroup.store) g_workgroup.store(workgroup, use ? 1 : 0);
    ShowTextWithPath(kMsgWorkgroupChanged, workgroup);
  }
  for (int row = 0; row < kDefaultDirectorySlots; ++row) {
    if (!rec->changed[row]) continue;
    // The closing slash is added to a local copy, so /data/maps is announced as /data/maps/ while
    // the section keeps the path as it was chosen.
    std::string path = RowPath(rec, row);
    if (!path.empty() && path.back() != '/' && path.back() != '\\') path += '/';
    SetDefaultDirectory(kRows[row].kind, path.c_str());
  }
  // The search directories, joined with ";" within the field's room.
  FwObject list = GetDlgCtl(dialog, 6);
  std::string joined;
  for (int i = 0, n = CountListItems(list); i < n; ++i) {
    std::string entry = ListText(list, i);
    std::size_t need = entry.size() + (joined.empty() ? 0 : 1);
    // The text may reach 4095 bytes, leaving one for the terminating zero. Sixteen paths of 255
    // characters just fit: 16 * 255 + 15 separators = 4095. The first entry that does not fit ends
    // the list, so no path is cut in the middle.
    if (joined.size() + need >= kSearchListSize) break;
    if (!joined.empty()) joined += ';';
    joined += entry;
  }
  std::memset(rec->section + kSearchListPosition, 0, kSearchListSize);
  std::memcpy(rec->section + kSearchListPosition, joined.data(), joined.size());
  PutU16(rec->section + kSearchFlagPosition, joined.empty() ? 0 : 1);
  rec->stored = SetPreference(rec->section, kPrefDirectories, 0, kSection11Size);
  return true;
}

int DirectoriesDialogProc(FwObject dialog, FwEvent *event) {
  auto *rec = static_cast<DirectoriesRecord *>(GetWinData(dialog));
  if (!rec) return 0;
  if (event->code == kFwEventCreate) {
    FwObject rows = GetDlgCtl(dialog, 4);
    SetListTabStops(dialog, 4, kMsgRowTabStops);
    for (int row = 0; row < kDefaultDirectorySlots; ++row) AddListItem(rows, -1, RowText(rec, row).c_str());
    SetListSel(rows, 0, 1);
    FwObject search = GetDlgCtl(dialog, 6);
    // The length is bounded by the field, so a list without a terminating zero is not read beyond
    // its 4096 bytes.
    std::string list(reinterpret_cast<const char *>(rec->section + kSearchListPosition),
                     strnlen(reinterpret_cast<const char *>(rec->section + kSearchListPosition), kSearchListSize));
    std::size_t start = 0;
    while (start < list.size()) {
      std::size_t end = list.find(';', start);
      if (end == std::string::npos) end = list.size();
      // Empty pieces are skipped: "a;;b" gives the two entries a and b.
      if (end > start) AddListItem(search, -1, list.substr(start, end - start).c_str());
      start = end + 1;
    }
    if (CountListItems(search) > 0) SetListSel(search, 0, 1);
    SetCtlChecked(GetDlgCtl(dialog, 13), IsWorkgroupInUse() ? 1 : 0);
    SetWinText(GetDlgCtl(dialog, 14), WorkgroupPath());
  } else if (event->code == kFwEventCommand) {
    bool doubleClick = event->a == kFwNotifyDoubleClick;
    switch (event->param) {
      case kFwOk:
        if (Accept(dialog, rec)) {
          // Returning at once keeps the code below the switch from touching the controls of a
          // closed dialog. A refused OK breaks instead and goes on as an ordinary command.
          CloseDialogWindow(dialog);
          return 0;
        }
        break;
      case kFwCancel:
        CloseDialogWindow(dialog);
        return 0;
      case 4:
        if (doubleClick) ModifyRow(dialog, rec);
        break;
      case 5: ModifyRow(dialog, rec); break;
      case 6:
        if (doubleClick) ModifySearchDirectory(dialog);
        break;
      case 7: AddSearchDirectory(dialog); break;
      case 8: RemoveSearchDirectory(dialog); break;
      case 9: ModifySearchDirectory(dialog); break;
      case 10: MoveSearchDirectory(dialog, -1); break;
      case 11: MoveSearchDirectory(dialog, 1); break;
      case 12: ShowHelpById(1, kDirectoriesDialog); break;
      case 15: {
        char path[260] = {};
        GetWinText(GetDlgCtl(dialog, 14), path, sizeof path);
        if (ChooseFolder(path, sizeof path)) SetWinText(GetDlgCtl(dialog, 14), path);
        break;
      }
      default: break;
    }
    PutU16(rec->section + kSearchFlagPosition, CountListItems(GetDlgCtl(dialog, 6)) > 0 ? 1 : 0);
  }
  if (event->code == kFwEventCreate || event->code == kFwEventCommand) Enable(dialog);
  return 0;
}

}  // namespace

void SetWorkgroupHooks(const WorkgroupHooks &hooks) { g_workgroup = hooks; }

int RunDirectoriesDialog() {
  // The record starts zeroed, so Cancel returns stored as 0. It can live on the stack because the
  // dialog is modal and ends before this function returns.
  DirectoriesRecord rec{};
  if (!GetPreference(rec.section, kPrefDirectories, 0, kSection11Size)) return 0;
  RunDialog(kDialogKindModal, kDirectoriesDialog, kDialogStyle, DirectoriesDialogProc, &rec);
  return rec.stored;
}

}  // namespace cv
