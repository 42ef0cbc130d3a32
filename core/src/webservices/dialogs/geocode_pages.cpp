// The input, output, interactive and advanced pages of the geocode panel.
#include <cstring>
#include <string>

#include "dialogs/dialog_controls.h"
#include "foundation/mbstring.h"
#include "tables/open_tables.h"
#include "commands/structure_dialog.h"
#include "foundation/message_box.h"
#include "foundation/res_string.h"
#include "tables/table_record.h"
#include "foundation/message_ids.h"
#include "platform/framework/framework.h"
#include "platform/framework/framework_app.h"
#include "webservices/dialogs/geocode_columns.h"
#include "webservices/dialogs/geocode_dialog_lists.h"
#include "webservices/dialogs/geocode_pages.h"

namespace cv {

namespace {

// Runs the input, output, interactive and advanced pages of the geocode panel. A page's procedure
// fills the controls on the create event, and its leave function, where it has one, reads the
// combos back and looks up the numbers of the chosen columns. Check boxes and radio buttons are
// stored as soon as they are clicked. Three pages share one GeocodeJob, while the interactive page
// works on a GeocodeOptionsBlock. The final check reads the two keys from the job, so it depends
// on the advanced page having been left first.
constexpr int kAdvancedPageIndex = 4;

// Valid only on pages whose parameter is a GeocodeJob; the interactive page is handed another type
// and must not use this cast.
GeocodeJob *Job(const PanelPageContext &page) { return static_cast<GeocodeJob *>(page.parameter); }
void Enable(const PanelPageContext &page, int id, bool on) { EnableWin(GetDlgCtl(page.panel, page.Id(id)), on ? 1 : 0); }
bool Checked(const PanelPageContext &page, int id) { return IsCtlChecked(GetDlgCtl(page.panel, page.Id(id))) != 0; }
void Check(const PanelPageContext &page, int id, bool on) { SetCtlChecked(GetDlgCtl(page.panel, page.Id(id)), on ? 1 : 0); }

// The size has to be the capacity of the field, because it is the only limit given to the copy.
void ReadCombo(const PanelPageContext &page, int id, char *field, int size) {
  strcpyn(field, ComboText(page.panel, page.Id(id)).c_str(), static_cast<std::size_t>(size));
}

// Input page: (combo, label, field).
struct InputControl {
  int combo, label, field;
};
// The country has no combo on this page; its column name or code is shown as plain text in control
// 22.
constexpr InputControl kInputs[] = {
    {6, 7, kGeoStreet},         {8, 9, kGeoStreet2},
    {10, 11, kGeoMunicipality}, {12, 13, kGeoMunicipalitySubdivision},
    {14, 15, kGeoCountrySecondarySubdivision}, {16, 17, kGeoCountrySubdivision},
    {18, 19, kGeoPostalCode},   {20, 21, kGeoSecondaryPostalCode},
};

// The states are computed from the job and not from the controls, so a changed setting must be
// stored in the job before this is called.
void UpdateInputStates(const PanelPageContext &page) {
  GeocodeJob *job = Job(page);
  ComputeGeocodeFieldStates(job);
  for (const InputControl &c : kInputs) {
    Enable(page, c.combo, job->inputStates[c.field] != 0);
    Enable(page, c.label, job->inputStates[c.field] != 0);
  }
  const int k = job->options.options.geocodeKind;
  // The subdivision check box applies to street address and geographic geocoding only.
  Enable(page, 5, k == kGeocodeStreetAddress || k == kGeocodeGeographic);
}

// Output page: (combo, field).
struct OutputControl {
  int combo, field;
};
constexpr OutputControl kOutputs[] = {
    {8, kGeoStreet},         {9, kGeoMunicipality},        {12, kGeoCountrySecondarySubdivision},
    {14, kGeoCountrySubdivision}, {15, kGeoPostalCode},    {16, kGeoSecondaryPostalCode},
    {10, kGeoMunicipalitySubdivision}, {17, kGeoCountry}, {18, kGeoOutResultCode},
    {20, kGeoOutLatitude},   {19, kGeoOutLongitude},
};

void ReadOutputChoices(const PanelPageContext &page) {
  GeocodeJob *job = Job(page);
  for (const OutputControl &c : kOutputs) ReadCombo(page, c.combo, job->outputColumns[c.field], kGeocodeColumnSize);
}

void UpdateOutput(const PanelPageContext &page) {
  GeocodeJob *job = Job(page);
  if (job->sameOutputNames) {
    // The combos are read before the copy, so for the fields from kGeoFirm to kGeoCountry the
    // input names win over what the combos held.
    ReadOutputChoices(page);
    for (int f = kGeoFirm; f <= kGeoCountry; ++f)
      strcpyn(job->outputColumns[f], job->inputColumns[f], kGeocodeColumnSize);
  }
  ComputeGeocodeFieldStates(job);
  for (const OutputControl &c : kOutputs) {
    FillGeocodeColumnCombo(page.panel, page.Id(c.combo), job->outputTable, GeocodeOutputFilter(c.field),
                           job->outputColumns[c.field], kGeocodeColumnSize);
    // The count means something only after the fill above. A combo with one row or none leaves
    // nothing to choose and stays disabled.
    const bool offered = CountListItems(GetDlgCtl(page.panel, page.Id(c.combo))) > 1;
    // While the input names are reused the combos only display them, so none can be changed here.
    Enable(page, c.combo, !job->sameOutputNames && offered && job->outputStates[c.field]);
  }
  Enable(page, 11, job->subdivisionFields != 0);
  Enable(page, 13, job->subdivisionFields != 0);
}

}  // namespace

void GeocodeInputPageProc(const PanelPageContext &page, FwEvent *event) {
  GeocodeJob *job = Job(page);
  if (event->code == kFwEventCreate) {
    SetDialogText(page.panel, page.Id(4), GeocodeInputTableName(*job).c_str());
    for (const InputControl &c : kInputs)
      FillGeocodeColumnCombo(page.panel, page.Id(c.combo), job->inputTable, GeocodeInputFilter(c.field),
                             job->inputColumns[c.field], kGeocodeColumnSize);
    // Shows a column name when the country is taken from a column, otherwise the one country code
    // used for the whole job.
    SetDialogText(page.panel, page.Id(22),
                  job->countrySource == kCountryFromColumn ? job->inputColumns[kGeoCountry]
                                                           : job->inputColumns[kGeoInCountryCode]);
    Check(page, 23, job->saveInputColumns != 0);
    Check(page, 5, job->subdivisionFields != 0);
    UpdateInputStates(page);
    return;
  }
  // Clicks go into the job at once, whereas combo choices wait in the controls until
  // LeaveGeocodeInputPage reads them.
  if (event->code != kFwEventCommand) return;
  if (event->param == 23) job->saveInputColumns = Checked(page, 23);
  if (event->param == 5) {
    job->subdivisionFields = Checked(page, 5);
    UpdateInputStates(page);
  }
}

int LeaveGeocodeInputPage(const PanelPageContext &page) {
  GeocodeJob *job = Job(page);
  for (const InputControl &c : kInputs) ReadCombo(page, c.combo, job->inputColumns[c.field], kGeocodeColumnSize);
  // Runs over the whole field range and not just kInputs, so that columns without a combo here,
  // such as the country's, get their numbers too. The names must have been read first, since the
  // lookup starts from them.
  for (int f = kGeoFirm; f <= kGeoCountry; ++f)
    FindColumnByName(nullptr, nullptr, job->inputColumns[f], true, job->inputTable, GeocodeInputFilter(f), nullptr,
                     0, &job->inputNumbers[f]);
  return 1;
}

void GeocodeOutputPageProc(const PanelPageContext &page, FwEvent *event) {
  GeocodeJob *job = Job(page);
  if (event->code == kFwEventCreate) {
    SetDialogText(page.panel, page.Id(4), GeocodeOutputTableName(*job).c_str());
    // Reusing the input names makes sense only when the results go into the input table. The flag
    // is cleared before the check box and UpdateOutput read it.
    if (job->outputChoice != kOutputIntoInput) job->sameOutputNames = 0;
    Check(page, 6, job->sameOutputNames != 0);
    Check(page, 5, job->subdivisionFields != 0);
    Check(page, 21, job->options.createPoints != 0);
    Check(page, 22, job->saveOutputColumns != 0);
    UpdateOutput(page);
    // Counted after UpdateOutput, which is what fills the combos.
    bool anyColumn = false;
    for (const OutputControl &c : kOutputs)
      if (CountListItems(GetDlgCtl(page.panel, page.Id(c.combo))) > 1) anyColumn = true;
    Enable(page, 6, job->outputChoice == kOutputIntoInput && anyColumn);
    // The button for changing the structure needs an output table that is not a selection.
    Enable(page, 23, job->outputTable && !job->outputIsSelection);
    return;
  }
  if (event->code != kFwEventCommand) return;
  switch (event->param) {
    case 21: job->options.createPoints = Checked(page, 21); break;
    case 22: job->saveOutputColumns = Checked(page, 22); break;
    case 6:
      // The new value has to be in the job before UpdateOutput runs, because that function looks
      // at the job and not at the box.
      job->sameOutputNames = Checked(page, 6);
      UpdateOutput(page);
      break;
    case 5:
      job->subdivisionFields = Checked(page, 5);
      UpdateOutput(page);
      break;
    case 23: {
      // The output table's structure changed: the tables are found again by their names
      // (a changed table is opened anew) and their column choices made again.
      const std::string output = GeocodeOutputTableName(*job), input = GeocodeInputTableName(*job);
      // Compared before the change, since outputTable is replaced below and would then no longer
      // tell whether both pointers named one table.
      const bool shared = job->inputTable == job->outputTable;
      int changed = 0;
      ModifyTableStructure(output.c_str(), &changed);
      // A dialog closed without a change keeps the tables and the column choices as they are.
      if (!changed) break;
      job->outputTable = FindTable(output.c_str());
      ResetOutputColumns(job);
      if (shared) {
        job->inputTable = FindTable(input.c_str());
        ResetInputColumns(job);
      }
      // Comes after both resets, because with reused names the output columns are copied from the
      // input columns.
      UpdateOutput(page);
      break;
    }
    default: break;
  }
}

int LeaveGeocodeOutputPage(const PanelPageContext &page) {
  GeocodeJob *job = Job(page);
  ReadOutputChoices(page);
  // Fills only the first kGeoOutputTextCount numbers; the places after them belong to the extra
  // results of the advanced page.
  for (int f = 0; f < kGeoOutputTextCount; ++f)
    FindColumnByName(nullptr, nullptr, job->outputColumns[f], true, job->outputTable, GeocodeOutputFilter(f),
                     nullptr, 0, &job->outputNumbers[f]);
  return 1;
}

void GeocodeInteractivePageProc(const PanelPageContext &page, FwEvent *event) {
  auto *block = static_cast<GeocodeOptionsBlock *>(page.parameter);
  // Automatic and interactive work exclude each other: control 7 is live in interactive mode, 8 to
  // 10 in automatic mode.
  auto update = [&] {
    const bool on = block->interactive != 0;
    Enable(page, 7, on);
    for (int id : {8, 9, 10}) Enable(page, id, !on);
  };
  if (event->code == kFwEventCreate) {
    Check(page, 5, !block->interactive);
    Check(page, 6, block->interactive != 0);
    Check(page, 7, block->options.closeMatchesOnly != 0);
    Check(page, 9, block->unmatchedChoice == kUnmatchedTakeNone);
    // Every choice other than taking none shows as taking the first.
    Check(page, 10, block->unmatchedChoice != kUnmatchedTakeNone);
    Check(page, 11, block->mixedCase != 0);
    update();
    return;
  }
  if (event->code != kFwEventCommand) return;
  switch (event->param) {
    case 5:
      block->interactive = 0;
      // Switching to automatic forces close matches only. The box is set by hand because update
      // changes only what is enabled, and switching back to interactive leaves the option on.
      block->options.closeMatchesOnly = 1;
      Check(page, 7, true);
      break;
    case 6: block->interactive = 1; break;
    case 7: block->options.closeMatchesOnly = Checked(page, 7); break;
    case 9: block->unmatchedChoice = kUnmatchedTakeNone; break;
    case 10: block->unmatchedChoice = kUnmatchedTakeFirst; break;
    case 11: block->mixedCase = Checked(page, 11); break;
    default: break;
  }
  update();
}

void GeocodeAdvancedPageProc(const PanelPageContext &page, FwEvent *event) {
  if (event->code != kFwEventCreate) return;
  GeocodeJob *job = Job(page);
  SetDialogText(page.panel, page.Id(9), GeocodeOutputTableName(*job).c_str());
  FillGeocodeColumnCombo(page.panel, page.Id(6), job->inputTable, IsComparableColumn, job->inputKey, kGeocodeKeySize);
  FillGeocodeColumnCombo(page.panel, page.Id(8), job->outputTable, IsUpdatableComparableColumn, job->outputKey,
                         kGeocodeColumnSize);
  for (int i = 0; i < kGeoExtraPairCount; ++i) {
    // Each pair takes two neighbouring ids, the result name first and its column second: pair 0
    // uses 10 and 11, pair 1 uses 12 and 13.
    FwObject names = GetDlgCtl(page.panel, page.Id(10 + 2 * i));
    ClearList(names);
    AddListItem(names, -1, "");
    AddListItem(names, -1, "CENSUS_BLOCK");
    // The list has just the empty row 0 and the one name in row 1, so any stored name selects row
    // 1.
    SetListSel(names, job->extraResults[i][0][0] ? 1 : 0, 1);
    FillGeocodeColumnCombo(page.panel, page.Id(11 + 2 * i), job->outputTable, IsUpdatableCharColumn,
                           job->extraResults[i][1], kGeocodeColumnSize);
  }
}

int LeaveGeocodeAdvancedPage(const PanelPageContext &page) {
  GeocodeJob *job = Job(page);
  for (int i = 0; i < kGeoExtraPairCount; ++i) {
    ReadCombo(page, 10 + 2 * i, job->extraResults[i][0], kGeocodeColumnSize);
    ReadCombo(page, 11 + 2 * i, job->extraResults[i][1], kGeocodeColumnSize);
    // The number of pair i goes behind those of the output page, at kGeoOutputTextCount + i, so
    // the two leave functions do not overwrite each other.
    FindColumnByName(nullptr, nullptr, job->extraResults[i][1], true, job->outputTable, IsUpdatableCharColumn,
                     nullptr, 0, &job->outputNumbers[kGeoOutputTextCount + i]);
  }
  ReadCombo(page, 6, job->inputKey, kGeocodeKeySize);
  ReadCombo(page, 8, job->outputKey, kGeocodeColumnSize);
  return 1;
}

int ValidateGeocodePanel(FwObject panel, void *parameter) {
  auto *job = static_cast<GeocodeJob *>(parameter);
  // True when exactly one key is empty; two keys or none pass.
  if ((job->inputKey[0] == 0) != (job->outputKey[0] == 0)) {
    ShowMessage("%s", LoadResString(kMsgKeysNeedEachOther));
    // The page is selected before the focus moves, as the control to focus belongs to it.
    // Returning 0 reports the failed check to the caller.
    SelectPanelPage(panel, kAdvancedPageIndex);
    FocusDialogControl(panel, PanelControl(kAdvancedPageIndex, 6));
    return 0;
  }
  return 1;
}

}  // namespace cv
