// The query dialogs of a WFS table: the properties to fetch (7041: list 4, several chosen;
// none chosen is all) and the filter rows (7042: for row k of four, property combo 10k,
// operator combo 10k + 1 and value 10k + 2; a row without property is not used).
#include <cstdlib>
#include <string>
#include <vector>

#include "dialogs/dialog_controls.h"
#include "dialogs/dialog_runner.h"
#include "foundation/error_stack.h"
#include "foundation/message_box.h"
#include "foundation/res_string.h"
#include "foundation/message_ids.h"
#include "platform/framework/fw_dialogs.h"
#include "webservices/wfs/wfs_dialogs.h"

namespace cv {

namespace {

// Runs two modal dialogs over a list of properties: one picks properties, the other builds filter
// rows. The entry points copy the caller's selection into a run record on the stack and hand it to
// the dialog as window data. The dialog procedure fills the controls from that record on creation
// and stores the new choice in it on OK (1). The caller's vector is replaced only when the
// record's result is set, so Cancel (2) leaves it as it was.
constexpr unsigned kPropertyTemplate = 7041, kFilterTemplate = 7042;
constexpr int kFilterRows = 4;
// A combo index is an index into this array, both when the combos are filled and when they are
// read. The text itself is stored as the row's op.
const char *const kOperators[] = {"=", "<>", "<", ">", "<=", ">=", "like"};

struct PropertyRun {
  const std::vector<WfsPropertyChoice> *all;
  std::vector<std::string> chosen;
  int result = 0;
};

int PropertyProc(FwObject dialog, FwEvent *event) {
  auto *r = static_cast<PropertyRun *>(GetWinData(dialog));
  if (!r) return 0;
  FwObject list = GetDlgCtl(dialog, 4);
  if (event->code == kFwEventCreate) {
    // Items are added in the order of all, so list index k stands for (*all)[k]; the OK branch
    // reads names back by that index.
    for (std::size_t k = 0; k < r->all->size(); ++k) {
      const std::string &name = (*r->all)[k].name;
      AddListItem(list, -1, name.c_str());
      for (const std::string &c : r->chosen)
        if (c == name) SetListSel(list, static_cast<int>(k), 1);
    }
    return 0;
  }
  if (event->code != kFwEventCommand) return 0;
  if (event->param == 1) {
    // Still holds the names chosen before the dialog opened, so it is emptied before collecting.
    r->chosen.clear();
    for (int k = 0; k < CountListItems(list); ++k)
      if (IsListItemSelected(list, k)) r->chosen.push_back((*r->all)[static_cast<std::size_t>(k)].name);
    // Every property chosen is the same as none: all of them, also those the type gains.
    if (r->chosen.size() == r->all->size()) r->chosen.clear();
    r->result = 1;
    CloseDialogWindow(dialog);
  } else if (event->param == 2) {
    CloseDialogWindow(dialog);
  }
  return 0;
}

struct FilterRun {
  const std::vector<WfsPropertyChoice> *all;
  std::vector<WfsFilterRow> rows;
  int result = 0;
};

std::string Trimmed(FwObject d, int id) {
  char b[1024] = "";
  GetDialogText(d, id, b, sizeof b);
  std::string s = b;
  const auto first = s.find_first_not_of(" \t");
  if (first == std::string::npos) return {};
  return s.substr(first, s.find_last_not_of(" \t") - first + 1);
}

bool IsNumber(const std::string &text) {
  if (text.empty()) return false;
  char *end = nullptr;
  std::strtod(text.c_str(), &end);
  // strtod stops at the first character it cannot use, so the whole text must be consumed: "12.5"
  // passes, "12 m" does not. Empty text is refused above because strtod would stop at its
  // terminator too.
  return end && !*end;
}

// The rows as the dialog holds them; false (posted, focus on the faulty control) when a
// row is incomplete or a number property has a value that is no number.
bool ReadRows(FwObject dialog, const FilterRun &r, std::vector<WfsFilterRow> *rows) {
  rows->clear();
  for (int k = 1; k <= kFilterRows; ++k) {
    const int p = GetListSelIndex(GetDlgCtl(dialog, 10 * k));
    // Without a property the row is unused, whatever its operator and value hold. Later rows move
    // up: if just row 2 is filled, the result has one entry, which the next opening shows in row
    // 1.
    if (p < 0 || p >= static_cast<int>(r.all->size())) continue;
    const WfsPropertyChoice &property = (*r.all)[static_cast<std::size_t>(p)];
    const int o = GetListSelIndex(GetDlgCtl(dialog, 10 * k + 1));
    if (o < 0 || o >= static_cast<int>(std::size(kOperators))) {
      ShowMessage("%s", ExpandResText(kMsgFilterRowIncomplete, {property.name}).c_str());
      FocusDialogControl(dialog, 10 * k + 1);
      return false;
    }
    const std::string value = Trimmed(dialog, 10 * k + 2);
    // A like pattern may hold wild cards, so it is not checked as a number. With the other
    // operators an empty value is refused for a numeric property but accepted for a text one.
    if (property.numeric && std::string(kOperators[o]) != "like" && !IsNumber(value)) {
      ShowMessage("%s", ExpandResText(kMsgBadFilterValue, {value, property.name}).c_str());
      FocusDialogControl(dialog, 10 * k + 2);
      return false;
    }
    rows->push_back(WfsFilterRow{property.name, kOperators[o], value});
  }
  return true;
}

int FilterProc(FwObject dialog, FwEvent *event) {
  auto *r = static_cast<FilterRun *>(GetWinData(dialog));
  if (!r) return 0;
  if (event->code == kFwEventCreate) {
    for (int k = 1; k <= kFilterRows; ++k) {
      FwObject property = GetDlgCtl(dialog, 10 * k), op = GetDlgCtl(dialog, 10 * k + 1);
      for (const WfsPropertyChoice &c : *r->all) AddListItem(property, -1, c.name.c_str());
      for (const char *o : kOperators) AddListItem(op, -1, o);
      if (k > static_cast<int>(r->rows.size())) continue;
      const WfsFilterRow &row = r->rows[static_cast<std::size_t>(k - 1)];
      for (std::size_t p = 0; p < r->all->size(); ++p)
        if ((*r->all)[p].name == row.property) SetListSel(property, static_cast<int>(p), 1);
      for (std::size_t o = 0; o < std::size(kOperators); ++o)
        if (row.op == kOperators[o]) SetListSel(op, static_cast<int>(o), 1);
      SetDialogText(dialog, 10 * k + 2, row.value.c_str());
    }
    return 0;
  }
  if (event->code != kFwEventCommand) return 0;
  if (event->param == 1) {
    // Read into a local vector: when a row is refused, the dialog stays open and r->rows keeps its
    // old content.
    std::vector<WfsFilterRow> rows;
    if (!ReadRows(dialog, *r, &rows)) return 0;
    r->rows = rows;
    r->result = 1;
    CloseDialogWindow(dialog);
  } else if (event->param == 2) {
    CloseDialogWindow(dialog);
  } else if (event->param == 3) {
    // Clear: every row unused.
    for (int k = 1; k <= kFilterRows; ++k) {
      // Clear empties just the controls; the run record changes when OK reads them, so Cancel
      // after Clear still keeps the caller's filter.
      SetListSel(GetDlgCtl(dialog, 10 * k), -1, 0);
      SetListSel(GetDlgCtl(dialog, 10 * k + 1), -1, 0);
      SetDialogText(dialog, 10 * k + 2, "");
    }
  }
  return 0;
}

}  // namespace

int RunWfsPropertyDialog(const std::vector<WfsPropertyChoice> &all, std::vector<std::string> *chosen) {
  PropertyRun r{&all, *chosen, 0};
  RunDialog(kDialogKindModal, kPropertyTemplate, kDialogStyle, PropertyProc, &r);
  if (r.result) *chosen = r.chosen;
  return r.result;
}

int RunWfsFilterDialog(const std::vector<WfsPropertyChoice> &all, std::vector<WfsFilterRow> *rows) {
  FilterRun r{&all, *rows, 0};
  RunDialog(kDialogKindModal, kFilterTemplate, kDialogStyle, FilterProc, &r);
  if (r.result) *rows = r.rows;
  return r.result;
}

}  // namespace cv
