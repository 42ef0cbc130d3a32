// The column-list controls shared by the Modify Table Structure and column definition
// dialogs (field_list_controls.h).
//
// Width and decimals are kept in range while the user types: a value out of range is
// told (3092, 3093) and replaced by the largest allowed, and the type combo clamps both
// when the type changes, so an entry never holds a size its type cannot have.
#include "commands/field_list_controls.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "dialogs/controls/check_list.h"
#include "foundation/error_stack.h"
#include "foundation/mbstring.h"
#include "foundation/message_box.h"
#include "tables/open_tables.h"
#include "foundation/message_ids.h"
#include "platform/framework/framework.h"
#include "platform/framework/fw_dialogs.h"
#include "foundation/res_string.h"
#include "foundation/value.h"

namespace cv {

// Keeps a vector of column entries and the dialog controls that show them in step. The selected
// list line decides which entry is edited, so the editing functions find it through SelectedField
// and use the same position in the vector. A dialog calls InitFieldList before FillFieldList,
// passes its commands to HandleFieldEdit, which corrects the entry and rewrites its line, and then
// refreshes which controls are enabled. ValidateFieldEntries checks names and row size over the
// whole list before the dialog accepts, and ReleaseFieldList ends the use of the list control.
const unsigned kFieldTypeOrder[9] = {kTagChar, kTagInteger, kTagSmallInt, kTagFloat, kTagDecimal,
                                     kTagDate, kTagTime, kTagDateTime, kTagLogical};

namespace {

// The type combo is filled in the order of kFieldTypeOrder, so a combo position is also an index
// into it; this count bounds both directions of that mapping.
constexpr int kTypeCount = static_cast<int>(sizeof kFieldTypeOrder / sizeof kFieldTypeOrder[0]);

// Builds one list line: the name padded to 17 characters, a tab, the type name and, for the two
// sized types, the size. A character column of width 10 ends in "(10)", a decimal one of width 8
// with 2 decimals in "(8,2)".
std::string LineText(const FieldListEditor &e, const FieldEditEntry &f) {
  char head[96];
  std::snprintf(head, sizeof head, "%-17s\t%s", f.name, GetColumnTypeName(f.type));
  std::string line = head;
  char size[32] = "";
  if (f.type == kTagChar) std::snprintf(size, sizeof size, "(%d)", f.width);
  else if (f.type == kTagDecimal) std::snprintf(size, sizeof size, "(%d,%d)", f.width, f.decimals);
  line += size;
  if (!e.indexBoxes) return line;
  ListCheckState box;
  InitListChecks(&box, 1);
  SetListCheckEnabled(&box, e.readOnly ? 0 : 1);
  // The box is ticked both for an index that is kept and for one still to be made; a read-only
  // list shows it disabled.
  SetListCheckFlag2(&box, f.indexState == kIndexCreate || f.indexState == kIndexKept ? 1 : 0);
  char item[160];
  MakeCheckListItemText(item, sizeof item, &box, 1, line.c_str());
  return item;
}

int ReadNumber(FwObject control, int *out) {
  char text[32] = "";
  GetWinText(control, text, sizeof text);
  char *end = nullptr;
  const long v = std::strtol(text, &end, 10);
  // The whole text must be a number: an empty box and "12a" both fail, and *out is then left
  // untouched. The bounds keep the value well inside an int, and also catch input too long for
  // strtol, which returns its own limit.
  if (end == text || *end || v < -100000 || v > 100000) return 0;
  *out = static_cast<int>(v);
  return 1;
}

void ShowSizeControls(FwObject dialog, unsigned type) {
  const bool sized = type == kTagChar || type == kTagDecimal;
  ShowWin(GetDlgCtl(dialog, kFieldCtlWidthLabel), sized);
  ShowWin(GetDlgCtl(dialog, kFieldCtlWidth), sized);
  ShowWin(GetDlgCtl(dialog, kFieldCtlDecimalsLabel), type == kTagDecimal);
  ShowWin(GetDlgCtl(dialog, kFieldCtlDecimals), type == kTagDecimal);
}

void SetNumber(FwObject dialog, int id, int value) {
  FwObject c = GetDlgCtl(dialog, id);
  SetWinText(c, std::to_string(value).c_str());
  // The whole text is selected, so the next key typed replaces the number put there.
  SelectEditText(c, 0, 32767);
}

}  // namespace

// Types without a size of their own also get 254 here, which keeps the width stored in their entry
// within bounds until the type changes again.
int MaxFieldWidth(unsigned type) { return type == kTagDecimal ? 20 : 254; }

// Two less than the width, held between 0 and 16: width 10 allows 8 decimals, width 20 allows 16
// rather than 18, and widths 1 and 2 allow none.
int MaxFieldDecimals(int width) {
  const int m = width - 2;
  return m < 0 ? 0 : m > 16 ? 16 : m;
}

// The bytes one column adds to a row, summed by ValidateFieldEntries. The width counts only for
// character and decimal columns: a character column of width 20, an integer and a float make 20 +
// 4 + 8 = 32. An unknown type adds 0.
int FieldStorageSize(int width, unsigned type) {
  switch (type) {
    case kTagChar: case kTagDecimal: return width;
    case kTagInteger: case kTagDate: case kTagTime: return 4;
    case kTagSmallInt: return 2;
    case kTagLogical: return 1;
    case kTagFloat: case kTagDateTime: case kTagLargeInt: return 8;
    default: return 0;
  }
}

std::string FillText(unsigned id, const std::string &argument) {
  std::string text = LoadResString(id);
  // Only the first "^0" is replaced; a text without one is returned as it was loaded.
  const std::size_t at = text.find("^0");
  if (at != std::string::npos) text.replace(at, 2, argument);
  return text;
}

// Positions past the end of the editable list count as locked, and so does -1, the case of no
// selection.
bool IsFieldEditable(const FieldListEditor &e, int position) {
  if (e.readOnly) return false;
  return position >= 0 && position < static_cast<int>(e.editable.size()) &&
         e.editable[static_cast<std::size_t>(position)] != 0;
}

void InitFieldList(FwObject dialog, FieldListEditor *e) {
  FwObject list = GetDlgCtl(dialog, kFieldCtlList);
  int widths[2] = {120, 24};
  LoadIntListFromMessage(5148, widths, 2);
  AttachCheckList(list, widths[0], widths[1], e->indexBoxes ? 1 : 0);
  // The type stands at the list's tab stop, below the type of every other line, whatever
  // the widths of the names before it.
  int stops[20] = {};
  const int stopCount = LoadIntListFromMessage(3181, stops, 20);
  if (stopCount > 0) SetCheckListTabStops(list, stops, stopCount);
  FwObject types = GetDlgCtl(dialog, kFieldCtlType);
  ClearList(types);
  for (unsigned t : kFieldTypeOrder) AddListItem(types, -1, GetColumnTypeName(t));
  // The same 31 characters at which HandleFieldEdit cuts the name it reads.
  LimitEditText(GetDlgCtl(dialog, kFieldCtlName), 31);
  e->widthInvalid = e->decimalsInvalid = false;
}

// The counterpart of InitFieldList, called while the dialog still exists, since it finds the list
// through it.
void ReleaseFieldList(FwObject dialog) { DestroyListControl(GetDlgCtl(dialog, kFieldCtlList)); }

void FillFieldList(FwObject dialog, const FieldListEditor &e, int select) {
  FwObject list = GetDlgCtl(dialog, kFieldCtlList);
  SuspendListRedraw(list);
  ClearList(list);
  for (const FieldEditEntry &f : e.list) AddListItem(list, -1, LineText(e, f).c_str());
  ResumeListRedraw(list);
  // A position outside the list, such as -1, selects nothing.
  if (select >= 0 && select < static_cast<int>(e.list.size())) SetListSel(list, select, 1);
}

void RewriteFieldLine(FwObject dialog, const FieldListEditor &e, int i) {
  if (i < 0 || i >= static_cast<int>(e.list.size())) return;
  FwObject list = GetDlgCtl(dialog, kFieldCtlList);
  // A line is changed by taking it out and inserting the new text at the same position. It must
  // then be selected again, because the other functions learn from the selection which entry is
  // being edited.
  RemoveListItem(list, i);
  AddListItem(list, i, LineText(e, e.list[static_cast<std::size_t>(i)]).c_str());
  SetListSel(list, i, 1);
}

int SelectedField(FwObject dialog) { return GetListSelIndex(GetDlgCtl(dialog, kFieldCtlList)); }

void ShowFieldEntry(FwObject dialog, const FieldListEditor &e) {
  if (e.readOnly) return;
  const int i = SelectedField(dialog);
  if (i < 0 || i >= static_cast<int>(e.list.size())) return;
  const FieldEditEntry &f = e.list[static_cast<std::size_t>(i)];
  SetWinText(GetDlgCtl(dialog, kFieldCtlName), f.name);
  SetWinText(GetDlgCtl(dialog, kFieldCtlWidth), std::to_string(f.width).c_str());
  SetWinText(GetDlgCtl(dialog, kFieldCtlDecimals), std::to_string(f.decimals).c_str());
  for (int t = 0; t < kTypeCount; ++t)
    if (kFieldTypeOrder[t] == f.type) SetListSel(GetDlgCtl(dialog, kFieldCtlType), t, 1);
  ShowSizeControls(dialog, f.type);
  SelectEditText(GetDlgCtl(dialog, kFieldCtlName), 0, 32767);
}

// Returns 1 for each of the four edit controls, even when nothing was changed, and 0 for other
// controls, which the dialog then handles itself.
int HandleFieldEdit(FwObject dialog, FieldListEditor *e, int control) {
  if (control != kFieldCtlName && control != kFieldCtlType && control != kFieldCtlWidth &&
      control != kFieldCtlDecimals)
    return 0;
  const int i = SelectedField(dialog);
  // A read-only position keeps everything: the controls are disabled, and a change that
  // arrives anyway (a script, a late notification) is put back.
  if (i < 0 || i >= static_cast<int>(e->list.size())) return 1;
  FieldEditEntry &f = e->list[static_cast<std::size_t>(i)];
  if (!IsFieldEditable(*e, i)) {
    ShowFieldEntry(dialog, *e);
    return 1;
  }
  switch (control) {
    case kFieldCtlName: {
      char name[256] = "";
      GetWinText(GetDlgCtl(dialog, kFieldCtlName), name, sizeof name);
      name[31] = 0;
      // The line is rewritten only for a real change. The edit controls are not filled again here,
      // as ShowFieldEntry would select the whole name and the next key would wipe out what was
      // typed.
      if (std::strcmp(name, f.name) != 0) {
        strcpyn(f.name, name, sizeof f.name);
        RewriteFieldLine(dialog, *e, i);
      }
      break;
    }
    case kFieldCtlType: {
      const int t = GetListSelIndex(GetDlgCtl(dialog, kFieldCtlType));
      if (t < 0 || t >= kTypeCount) break;
      f.type = kFieldTypeOrder[t];
      // The width is settled before the decimals, whose limit depends on it. A character column of
      // width 254 made decimal gets width 20 and at most 16 decimals; an entry of width 0 gets
      // width 1 and no decimals.
      if (f.width > MaxFieldWidth(f.type)) f.width = MaxFieldWidth(f.type);
      if (f.width < 1) f.width = 1;
      if (f.decimals > MaxFieldDecimals(f.width)) f.decimals = MaxFieldDecimals(f.width);
      if (f.decimals < 0) f.decimals = 0;
      e->widthInvalid = e->decimalsInvalid = false;
      RewriteFieldLine(dialog, *e, i);
      // The clamps may have changed both numbers, and the new type may show or hide their boxes.
      ShowFieldEntry(dialog, *e);
      break;
    }
    case kFieldCtlWidth:
    case kFieldCtlDecimals: {
      const bool width = control == kFieldCtlWidth;
      // The limit for a width comes from the type, the one for decimals from the entry's current
      // width. With width 10, entering 9 decimals brings the message and leaves 8.
      const int most = width ? MaxFieldWidth(f.type) : MaxFieldDecimals(f.width);
      int v = 0;
      // Text that is not a number is treated like a value out of range. The smallest width is 1,
      // the smallest number of decimals 0.
      if (!ReadNumber(GetDlgCtl(dialog, control), &v) || v < (width ? 1 : 0) || v > most) {
        // Told once, and the control then holds the largest value allowed.
        bool &invalid = width ? e->widthInvalid : e->decimalsInvalid;
        if (!invalid) ShowMessage("%s", FillText(width ? kMsgColumnWidthLimit : kMsgColumnDecimalsLimit,
                                                 std::to_string(most)).c_str());
        invalid = false;
        SetNumber(dialog, control, most);
        v = most;
      }
      if (width) {
        f.width = v;
        // A smaller width can take decimals away: narrowing (12,8) to width 6 leaves (6,4). The
        // decimals box is set as well, so that it shows what the entry now holds.
        if (f.decimals > MaxFieldDecimals(v)) f.decimals = MaxFieldDecimals(v);
        SetWinText(GetDlgCtl(dialog, kFieldCtlDecimals), std::to_string(f.decimals).c_str());
        e->widthInvalid = false;
      } else {
        f.decimals = v;
        e->decimalsInvalid = false;
      }
      RewriteFieldLine(dialog, *e, i);
      break;
    }
    default:
      break;
  }
  return 1;
}

bool ValidateFieldEntries(FwObject dialog, FieldListEditor *e) {
  if (e->widthInvalid || e->decimalsInvalid) {
    const int i = SelectedField(dialog);
    if (i >= 0 && i < static_cast<int>(e->list.size())) {
      const FieldEditEntry &f = e->list[static_cast<std::size_t>(i)];
      const int id = e->widthInvalid ? kFieldCtlWidth : kFieldCtlDecimals;
      const int most = e->widthInvalid ? MaxFieldWidth(f.type) : MaxFieldDecimals(f.width);
      ShowMessage("%s", FillText(e->widthInvalid ? kMsgColumnWidthLimit : kMsgColumnDecimalsLimit,
                                 std::to_string(most)).c_str());
      SetFwFocus(GetDlgCtl(dialog, id));
    }
    return false;
  }
  // A running total, so the row limit is blamed on the column that first takes the sum past
  // kMaxRowBytes.
  int rowSize = 0;
  for (std::size_t i = 0; i < e->list.size(); ++i) {
    int failing = -1;
    if (!CheckNewColumnName(e->list[i].name)) failing = static_cast<int>(i);
    // Each name is compared with those after it, ignoring case, and the later one is reported: for
    // A, B, a the third is selected. Once a check has failed, the remaining ones for this column
    // are passed over, so the first problem decides which line is selected.
    for (std::size_t j = i + 1; failing < 0 && j < e->list.size(); ++j)
      if (StringsEqualNoCase(e->list[i].name, e->list[j].name)) {
        PostError(4, kMsgColumnExists, e->list[j].name, nullptr);
        failing = static_cast<int>(j);
      }
    rowSize += FieldStorageSize(e->list[i].width, e->list[i].type);
    if (failing < 0 && rowSize > kMaxRowBytes) {
      PostError(4, kMsgRowTooLong, std::to_string(kMaxRowBytes).c_str(), nullptr);
      failing = static_cast<int>(i);
    }
    if (failing >= 0) {
      ReportErrors(1);
      FwObject list = GetDlgCtl(dialog, kFieldCtlList);
      // The old selection is cleared first so that only the failing line is selected;
      // ShowFieldEntry reads that selection to fill the edit controls.
      SetListSel(list, -1, 0);
      SetListSel(list, failing, 1);
      ShowFieldEntry(dialog, *e);
      return false;
    }
  }
  return true;
}

void RefreshFieldEditControls(FwObject dialog, const FieldListEditor &e) {
  if (e.readOnly) return;
  const int i = SelectedField(dialog);
  const bool editable = IsFieldEditable(e, i);
  const FieldEditEntry *f = i >= 0 && i < static_cast<int>(e.list.size()) ? &e.list[static_cast<std::size_t>(i)]
                                                                           : nullptr;
  // Without a selection IsFieldEditable is false, so type and decimals are disabled while name and
  // width stay enabled.
  EnableWin(GetDlgCtl(dialog, kFieldCtlType), i >= 0 && editable);
  EnableWin(GetDlgCtl(dialog, kFieldCtlName), i < 0 || editable);
  EnableWin(GetDlgCtl(dialog, kFieldCtlWidth), i < 0 || editable);
  // Width 3 is the first that allows a decimal: MaxFieldDecimals gives 0 for 2 and 1 for 3. The
  // test on f also covers the case of no selected entry.
  EnableWin(GetDlgCtl(dialog, kFieldCtlDecimals), editable && f && f->width >= 3);
}

}  // namespace cv
