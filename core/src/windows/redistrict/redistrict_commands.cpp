// The Redistrict menu's commands while a redistricter exists: Assign Selected Objects
// (705), Set Target District from Selection (706), Add District (707), Delete Target
// District (708); and the installation of the redistricting layer.
#include "windows/browser/browser_window.h"
#include "dialogs/dialog_runner.h"
#include "foundation/error_stack.h"
#include "tables/open_tables.h"
#include "windows/redistrict/redistricter.h"
#include "tables/edits/row_edit.h"
#include "tables/row_id_list.h"
#include "foundation/memory_handle.h"
#include "foundation/message_box.h"
#include "foundation/res_string.h"
#include "language/statements/statement_files.h"
#include "foundation/message_ids.h"
#include "windows/redistrict/redistrict_internal.h"

namespace cv {

namespace {

constexpr long kCmdAssignSelection = 705;
constexpr long kCmdTargetFromSelection = 706;
constexpr long kCmdAddDistrict = 707;
constexpr long kCmdDeleteTarget = 708;
constexpr unsigned kResDeleteQuestion = 3420;
constexpr unsigned kResDeleteButton = 3421;
constexpr unsigned kResCancelButton = 3422;

// The first selected row of the base table, 0 when none.
std::int32_t FirstSelectedBaseRow() {
  const EditSelectionHooks &h = GetEditSelectionHooks();
  TableRecord *table = nullptr;
  RowIdList rows = nullptr;
  std::int32_t first = 0;
  if (h.selectedRows && h.selectedRows(&table, &rows) && table && GetRedistrictBaseTable() &&
      GetTableSourceRecord(table) == GetTableSourceRecord(GetRedistrictBaseTable())) {
    RowIdCursor cursor{};
    const std::int32_t id = RowIdListNext(&rows, 1, &cursor);
    if (id > 0) first = id;
  }
  if (rows) ffree2(&rows);
  return first;
}

// A district added from the menu: its name cell opens for the name the user types.
int AddDistrictAndEdit() {
  if (!AddNewDistrict(std::string())) return 0;
  FwObject window = GetRedistrictSession();
  BrowserRecord *b = window ? GetBrowserRecord(window) : nullptr;
  if (!b || GetDistricts().empty()) return 1;
  const std::int32_t rowId = GetDistricts().back().rowId;
  std::int32_t line = 0;
  for (std::size_t i = 0; i < b->rowOrder.size(); ++i)
    if (b->rowOrder[i] == rowId) line = static_cast<std::int32_t>(i) + 1;
  const std::vector<DistrictItem> &items = GetDistrictItems();
  for (std::size_t c = 0; line && c < items.size(); ++c)
    if (items[c].kind == kDistrictColumn && !BeginCellEdit(window, b, line, static_cast<int>(c))) return 0;
  return 1;
}

int RedistrictCommand(long id) {
  if (id != kCmdAssignSelection && id != kCmdTargetFromSelection && id != kCmdAddDistrict && id != kCmdDeleteTarget)
    return kMenuCommandNotMine;
  if (!GetRedistrictSession()) {
    PostError(4, kMsgRedistrictNone, nullptr, nullptr);
    return 0;
  }
  switch (id) {
    case kCmdAssignSelection: return AssignSelectionToDistrict();
    case kCmdTargetFromSelection: {
      const std::int32_t row = FirstSelectedBaseRow();
      if (!row) {
        PostError(4, kMsgRedistrictNotBase, nullptr, nullptr);
        return 0;
      }
      return SetTargetDistrictFromRow(row);
    }
    case kCmdAddDistrict: return AddDistrictAndEdit();
    default: {
      const int t = GetTargetDistrict();
      if (t < 1) return 0;
      const DistrictNode district = GetDistricts()[static_cast<std::size_t>(t - 1)];
      if (district.unassigned) {
        PostError(4, kMsgRedistrictUnassignedDelete, nullptr, nullptr);
        return 0;
      }
      // The question is the command's dialog: Cancel leaves the district, and the program
      // that ran the command learns it was cancelled (CommandInfo's dialog flag).
      const bool kept = ShowButtonMessage(LoadResString(kResDeleteButton), LoadResString(kResCancelButton), nullptr,
                                          "%s", LoadResString(kResDeleteQuestion)) != 0;
      NoteDialogOutcome(kept ? 0 : 1);
      if (kept) return 1;
      return RemoveDistrict(district.name);
    }
  }
}

}  // namespace

void InstallRedistrictCommands() { AddMenuCommandHandler(RedistrictCommand); }

void InstallRedistricter() {
  InstallRedistricterHooks();
  InstallRedistrictStatements();
  InstallRedistrictCommands();
  InstallRedistrictWorkspace();
  InstallRedistrictDialogs();
}

}  // namespace cv
