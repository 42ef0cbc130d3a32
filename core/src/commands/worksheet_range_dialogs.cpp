// The range dialogs of worksheets (templates 2730 Excel and 2740 Lotus; their custom range
// dialogs 2735 and 2745): which cells of a workbook become the table, and whether the
// first row of them names the columns. The list offers each sheet whole, the file's named
// ranges and, last, another range typed in the custom dialog, checked against the file
// before it is taken. The answer is the Range and Titles of the Register Table statement.
#include "commands/worksheet_range_dialogs.h"

#include <cstring>
#include <string>
#include <vector>

#include "app/app.h"
#include "dialogs/dialog_controls.h"
#include "dialogs/dialog_runner.h"
#include "foundation/error_stack.h"
#include "foundation/file_kinds.h"
#include "dialogs/help.h"
#include "foundation/mbstring.h"
#include "foundation/message_box.h"
#include "foundation/paths.h"
#include "foundation/message_ids.h"
#include "platform/framework/fw_dialogs.h"
#include "foundation/res_string.h"
#include "commands/structure_dialog.h"
#include "tables/structure/structure_statements.h"
#include "tables/table_record.h"
#include "foundation/vfile.h"
#include "tables/formats/worksheet/worksheet.h"
#include "tables/formats/worksheet/worksheet_source.h"

namespace cv {

namespace {
namespace worksheet_range_dialogs {

// Builds a list of range choices from a loaded workbook, lets the user pick one or type another,
// and hands the answer back to the caller. AskWorksheetRange reads the file into a Worksheet on
// its stack and fills a RangeState, which RangeProc and its helpers share through the dialog's
// window data. Choosing the last list entry opens a second modal dialog, run by CustomProc, whose
// accepted text is put into the same list. Results are copied out only after OK. The remaining
// functions let the worksheet sources ask about columns and about a range that is gone, through
// installed hooks.
constexpr unsigned kExcelRangeDialog = 2730;
constexpr unsigned kExcelCustomDialog = 2735;
constexpr unsigned kLotusRangeDialog = 2740;
constexpr unsigned kLotusCustomDialog = 2745;
constexpr unsigned kResOtherRange = 44561;    // the list's last item

// kCtlRanges and kCtlCustomText share the number 4 because they belong to different templates: the
// list dialog and the custom range dialog.
enum RangeControl : int { kCtlRanges = 4, kCtlShown = 5, kCtlTitles = 6, kCtlHelp = 7, kCtlCustomText = 4 };

// Items and ranges run in parallel: entry i of one describes entry i of the other, so every
// insertion or replacement must touch both.
struct RangeState {
  const Worksheet *book = nullptr;
  bool lotus = false;
  std::vector<std::string> items;   // shown in the list, the last the other-range item
  std::vector<std::string> ranges;  // the range text of each item ("" the whole sheet)
  // Empty means the list holds no custom item yet; AskCustom relies on this to choose between
  // inserting and replacing.
  std::string custom;               // the last custom range accepted
  bool titles = false;
  bool accepted = false;
  std::string range;                // the answer
};

// Rows and columns are zero-based and inclusive, hence the + 1 when written. Rows 0 to 9 and
// columns 0 to 2 of Sheet1 in an R1C1 workbook give "Sheet1!R1C1:R10C3". A range that ends before
// it starts gives an empty text.
std::string Describe(const Worksheet &w, const WorksheetRange &r, bool lotus) {
  if (r.lastColumn < r.firstColumn || r.lastRow < r.firstRow) return "";
  auto cell = [&](std::int32_t row, std::int32_t column) {
    if (w.r1c1) return std::string("R").append(std::to_string(row + 1)).append("C").append(std::to_string(column + 1));
    return ColumnLetters(column) + std::to_string(row + 1);
  };
  if (lotus) {
    std::string prefix;
    // The sheet letter is written only when the file has several sheets, and then before both
    // corners.
    if (w.sheets.size() > 1) prefix = ColumnLetters(w.sheets[static_cast<std::size_t>(r.sheet)].number) + ":";
    return prefix + cell(r.firstRow, r.firstColumn) + ".." + prefix + cell(r.lastRow, r.lastColumn);
  }
  std::string sheet = w.sheets[static_cast<std::size_t>(r.sheet)].name;
  return sheet + "!" + cell(r.firstRow, r.firstColumn) + ":" + cell(r.lastRow, r.lastColumn);
}

// Hands over the whole list again as one text joined with semicolons, so it must run after each
// change to the items.
void Fill(FwObject dialog, RangeState *s, int select) {
  std::string all;
  for (const std::string &item : s->items) {
    if (!all.empty()) all += ';';
    all += item;
  }
  FillComboList(dialog, kCtlRanges, all.c_str(), 1);
  SetComboSelection(dialog, kCtlRanges, select);
}

void ShowRange(FwObject dialog, RangeState *s) {
  const int at = GetComboSelection(dialog, kCtlRanges);
  std::string text;
  WorksheetRange r;
  // The test at + 1 < size leaves out both no selection (-1) and the last item, which stands for
  // no range; the shown text is then blank.
  if (at >= 0 && at + 1 < static_cast<int>(s->items.size()) &&
      ResolveWorksheetRange(*s->book, s->ranges[static_cast<std::size_t>(at)].c_str(), &r))
    text = Describe(*s->book, r, s->lotus);
  SetDialogText(dialog, kCtlShown, text.c_str());
}

// Carries the text both ways: the last accepted range goes in as the starting text, and the new
// one comes out when accepted is set.
struct CustomState {
  const Worksheet *book;
  std::string text;
  bool accepted = false;
};

int CustomProc(FwObject dialog, FwEvent *event) {
  auto *c = static_cast<CustomState *>(GetWinData(dialog));
  if (!c) return 0;
  if (event->code == kFwEventCreate) {
    SetDialogText(dialog, kCtlCustomText, c->text.c_str());
    return 0;
  }
  if (event->code != kFwEventCommand) return 0;
  if (event->param == 1) {
    char text[257] = "";
    GetDialogText(dialog, kCtlCustomText, text, sizeof text);
    // The column bounds are inclusive, so a range of exactly kWorksheetMaxColumns columns has a
    // difference one smaller and passes. A refused text leaves the dialog open for correction.
    WorksheetRange r;
    // A range the file has, the right way round and narrow enough to be a table.
    if (!text[0] || !ResolveWorksheetRange(*c->book, text, &r) || r.firstColumn > r.lastColumn ||
        r.firstRow > r.lastRow || r.lastColumn - r.firstColumn >= kWorksheetMaxColumns) {
      ShowMessage("%s", ExpandResText(kMsgRangeNotValid, {text}).c_str());
      return 0;
    }
    c->text = text;
    c->accepted = true;
    CloseDialogWindow(dialog);
  } else if (event->param == 2) {
    CloseDialogWindow(dialog);
  } else if (event->param == 5) {
    ShowHelpById(1, GetCurrentDialogId());
  }
  return 0;
}

void AskCustom(FwObject dialog, RangeState *s) {
  CustomState c{s->book, s->custom};
  RunDialog(kDialogKindModal, s->lotus ? kLotusCustomDialog : kExcelCustomDialog, kDialogStyle, CustomProc, &c);
  if (!c.accepted) {
    // After a cancel the selection returns to the first item, so the list does not stay on the
    // other-range item, which OK does not take.
    Fill(dialog, s, 0);
    return;
  }
  // The accepted text becomes the custom item, just before the other-range item.
  const std::size_t other = s->items.size() - 1;
  // At most one custom item exists. With two sheets and the other-range item, other is 2: the
  // first custom text is inserted at 2 and pushes the last item to 3. The next time other is 3,
  // and the text at 2 is replaced.
  if (!s->custom.empty()) {
    s->items[other - 1] = c.text;
    s->ranges[other - 1] = c.text;
    s->custom = c.text;
    Fill(dialog, s, static_cast<int>(other - 1));
    return;
  }
  s->custom = c.text;
  s->items.insert(s->items.begin() + static_cast<long>(other), c.text);
  s->ranges.insert(s->ranges.begin() + static_cast<long>(other), c.text);
  Fill(dialog, s, static_cast<int>(other));
}

int RangeProc(FwObject dialog, FwEvent *event) {
  auto *s = static_cast<RangeState *>(GetWinData(dialog));
  if (!s) return 0;
  if (event->code == kFwEventCreate) {
    Fill(dialog, s, 0);
    SetCtlChecked(GetDlgCtl(dialog, kCtlTitles), s->titles);
    ShowRange(dialog, s);
    return 0;
  }
  if (event->code != kFwEventCommand) return 0;
  switch (event->param) {
    case kCtlRanges:
      if (event->a != kFwNotifySelChange) return 0;
      // AskCustom leaves a real item selected, so ShowRange must follow it to describe the new
      // selection.
      if (GetComboSelection(dialog, kCtlRanges) == static_cast<int>(s->items.size()) - 1) AskCustom(dialog, s);
      ShowRange(dialog, s);
      return 0;
    case kFwOk: {
      const int at = GetComboSelection(dialog, kCtlRanges);
      // OK does nothing while no item or the other-range item is selected, as neither has a range
      // to return.
      if (at < 0 || at + 1 >= static_cast<int>(s->items.size())) return 0;
      s->range = s->ranges[static_cast<std::size_t>(at)];
      s->titles = IsCtlChecked(GetDlgCtl(dialog, kCtlTitles)) != 0;
      s->accepted = true;
      CloseDialogWindow(dialog);
      return 0;
    }
    case kFwCancel:
      CloseDialogWindow(dialog);
      return 0;
    case kCtlHelp:
      ShowHelpById(1, GetCurrentDialogId());
      return 0;
    default:
      return 0;
  }
}

}  // namespace worksheet_range_dialogs
}  // namespace

int AskWorksheetRange(const char *dataPath, int fileKind, std::string *range, bool *titles) {
  using namespace worksheet_range_dialogs;
  const bool lotus = fileKind == kFileTypeLotus;
  const int kind = lotus ? kSourceKindLotus : kSourceKindExcel;
  const int file = NewVFileHandle(dataPath, fileKind);
  if (!file) return 0;
  Worksheet book;
  const bool read = LoadWorksheetFile(file, kind, &book);
  // The handle is needed only for loading, so it is released before the result is tested, which
  // covers failure too.
  VFileFree(file);
  if (!read) return 0;
  RangeState s;
  // The state only borrows the workbook; book must outlive the modal dialog, which resolves ranges
  // against it.
  s.book = &book;
  s.lotus = lotus;
  s.titles = titles && *titles;
  const std::string whole = LoadResString(kResWorksheetWholeSheet);
  if (book.sheets.size() > 1) {
    for (const WorksheetSheet &sheet : book.sheets) {
      if (lotus) {
        const std::string letters = ColumnLetters(sheet.number);
        s.items.push_back(whole + " " + letters);
        s.ranges.push_back(sheet.name);  // a sheet's name is its used range
      } else {
        s.items.push_back(whole + " " + sheet.name);
        s.ranges.push_back(sheet.name);
      }
    }
  } else {
    s.items.push_back(whole);
    // With a single sheet the empty range text stands for all of it, so no sheet name is needed.
    s.ranges.push_back("");
  }
  for (const WorksheetName &n : book.names) {
    // A list item may not hold the list's separator.
    if (std::strchr(n.name.c_str(), ';')) continue;
    s.items.push_back(n.name);
    s.ranges.push_back(n.name);
  }
  s.items.push_back(LoadResString(kResOtherRange));
  // An unused partner for the last item, keeping the two lists the same length.
  s.ranges.push_back("");
  RunDialog(kDialogKindModal, lotus ? kLotusRangeDialog : kExcelRangeDialog, kDialogStyle, RangeProc, &s);
  // On cancel the caller's range and titles keep their earlier values.
  if (!s.accepted) return 0;
  if (range) *range = s.range;
  if (titles) *titles = s.titles;
  return 1;
}

// Edits a copy of the definitions, so a cancel leaves the caller's columns untouched. Entry i is
// written back to column i.
int ReviewWorksheetColumns(FieldDef *columns, int count) {
  if (!columns || count <= 0) return 0;
  std::vector<FieldEditEntry> list;
  for (int i = 0; i < count; ++i) {
    FieldEditEntry e{};
    strcpyn(e.name, columns[i].name, sizeof e.name);
    e.width = columns[i].width;
    e.decimals = columns[i].decimals;
    e.sourcePosition = i;
    e.type = columns[i].type;
    list.push_back(e);
  }
  if (!RunColumnDefinitionDialog(&list, std::vector<int>(static_cast<std::size_t>(count), 1))) return 0;
  for (int i = 0; i < count; ++i) {
    const FieldEditEntry &e = list[static_cast<std::size_t>(i)];
    strcpyn(columns[i].name, e.name, sizeof columns[i].name);
    columns[i].type = static_cast<std::uint8_t>(e.type);
    // Width and decimals are stored in one byte, so they are limited first: 300 becomes 255, where
    // a plain cast would give 44, and -1 becomes 0.
    columns[i].width = static_cast<std::uint8_t>(e.width < 0 ? 0 : e.width > 255 ? 255 : e.width);
    columns[i].decimals = static_cast<std::uint8_t>(e.decimals < 0 ? 0 : e.decimals > 255 ? 255 : e.decimals);
  }
  return 1;
}

int ChooseGoneWorksheetRange(const char *dataPath, int sourceKind, const char *range, std::string *chosen,
                             bool *titles) {
  const bool lotus = sourceKind == kSourceKindLotus;
  std::string file = dataPath ? dataPath : "";
  const std::size_t slash = file.find_last_of("/\\");
  // Only the question uses the bare file name: "data/sales.xls" is shown as "sales.xls". A path
  // without a separator stays whole, and the range dialog still gets the full path.
  if (slash != std::string::npos) file.erase(0, slash + 1);
  const std::string question = ExpandResText(lotus ? kMsgLotusRangeGone : kMsgExcelRangeGone, {range ? range : "", file});
  // Only the first button, answer 0, goes on to the range dialog; any other answer returns 0 with
  // chosen and titles unchanged.
  if (ShowButtonMessage(GetButtonCaption(0), GetButtonCaption(1), nullptr, "%s", question.c_str()) != 0) return 0;
  return AskWorksheetRange(dataPath, lotus ? kFileTypeLotus : kFileTypeExcel, chosen, titles);
}

// Must run before a worksheet source needs to ask, since these hooks are how it reaches the two
// dialogs.
void InstallWorksheetQuestions() {
  WorksheetQuestionHooks hooks;
  hooks.reviewColumns = ReviewWorksheetColumns;
  hooks.chooseGoneRange = ChooseGoneWorksheetRange;
  SetWorksheetQuestionHooks(hooks);
}

}  // namespace cv
