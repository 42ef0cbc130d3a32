// Menu command 424, Geocode Using Server: the job dialog (template 3602: server, input
// table, where the results go, geocode kind, country), then the five pages of the button
// panel, then the Set Connection and Geocode statements of the job, run as typed, and a
// summary of the rows geocoded. Cancel anywhere puts the job back as it was; Back on the
// panel returns to the job dialog with every choice kept.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string.h>
#include <string>

#include "coordsys/coordsys.h"
#include "dialogs/dialog_controls.h"
#include "dialogs/dialog_runner.h"
#include "foundation/error_stack.h"
#include "dialogs/file_dialogs.h"
#include "foundation/file_kinds.h"
#include "tables/open_tables.h"
#include "commands/save_copy_commands.h"
#include "webservices/geocode_connection.h"
#include "dialogs/help.h"
#include "language/interpreter/interpreter.h"
#include "foundation/mbstring.h"
#include "foundation/message_box.h"
#include "foundation/res_string.h"
#include "tables/table_record.h"
#include "tables/table_versions.h"
#include "foundation/message_ids.h"
#include "platform/framework/framework.h"
#include "platform/framework/framework_app.h"
#include "webservices/dialogs/button_panel_dialog.h"
#include "webservices/dialogs/find_address.h"
#include "webservices/dialogs/geocode_columns.h"
#include "webservices/dialogs/geocode_command.h"
#include "webservices/dialogs/geocode_dialog_lists.h"
#include "webservices/dialogs/geocode_pages.h"
#include "webservices/dialogs/geocode_server_countries.h"
#include "webservices/dialogs/geocode_server_dialogs.h"
#include "webservices/dialogs/service_account_dialog.h"

namespace cv {

namespace {

// Drives the geocode command as a loop over one shared job whose step says what comes next: 2 to
// go on, 1 once the statements are to run, 0 to give up. JobDialogProc and the panel pages work on
// that job directly, so RunGeocodeUsingServerCommand keeps a copy and puts it back when the step
// ends as 0. The small helpers keep dependent controls and job fields in agreement, and their
// order matters where one reads what another has filled. RunStatements turns the finished job into
// statements and stops at the first that fails.
enum : int {
  kServerCombo = 5,
  kServers = 6,
  kServerAddress = 7,
  kServerInfo = 8,
  kInputCombo = 9,
  kIntoInput = 10,
  kIntoOther = 11,
  kOutputCombo = 12,
  kKindStreet = 13,
  kKindPostal = 14,
  kKindGeographic = 15,
  kCountryColumnChoice = 16,
  kCountryCodeChoice = 17,
  kCountryColumn = 18,
  kCountryCode = 19,
  kCountries = 20,
};
constexpr unsigned kJobDialog = 3602;
constexpr unsigned kTextGeocode = 7251;
constexpr unsigned kTextNewTable = 7266;
constexpr unsigned kTitleNewOutputTable = 7208;

void Enable(FwObject dialog, int id, bool on) { EnableWin(GetDlgCtl(dialog, id), on ? 1 : 0); }
void Check(FwObject dialog, int id, bool on) { SetCtlChecked(GetDlgCtl(dialog, id), on ? 1 : 0); }

void FillServerCombo(FwObject dialog, const GeocodeJob *job) {
  FillGeocodeServerCombo(dialog, kServerCombo, job->server.address, job->server.user);
}

void TakeSelectedServer(FwObject dialog, GeocodeJob *job) {
  TakeSelectedGeocodeServer(dialog, kServerCombo, &job->server, kServerAddress, "");
}

void FillOutputCombo(FwObject dialog) {
  FillGeocodeTableCombo(dialog, kOutputCombo, IsTableEditable);
  // This entry has to be row 0: the dialog's setup selects row 0 for a new table, and the command
  // handler reads a choice of row 0 as one.
  AddListItem(GetDlgCtl(dialog, kOutputCombo), 0, LoadResString(kTextNewTable));
}

// Uses the same test as the filter of the output combo, so the input can take the results only if
// it could be listed there; without a table or a describe function the answer is no.
bool InputWritable(const GeocodeJob *job) {
  const TableListProvider &p = GetTableListProvider();
  if (!job->inputTable || !p.describe) return false;
  DialogTableInfo info;
  p.describe(job->inputTable, &info);
  return IsTableEditable(&info) != 0;
}

void UpdateCountrySource(FwObject dialog, GeocodeJob *job) {
  const bool column = job->countrySource == kCountryFromColumn;
  Enable(dialog, kCountryColumn, column && CountListItems(GetDlgCtl(dialog, kCountryColumn)) > 1);
  Enable(dialog, kCountryCode, !column);
  Enable(dialog, kCountries, !column);
}

// An input that cannot be edited forces the results into another table, whatever was chosen
// before. With results going into the input, the output follows it in table, selection mark and
// columns, so this has to run again after a change of input. The other choice leaves the output
// table as it stands.
void UpdateOutputChoice(FwObject dialog, GeocodeJob *job) {
  const bool writable = InputWritable(job);
  if (!writable) job->outputChoice = kOutputIntoOther;
  Enable(dialog, kIntoInput, writable);
  Check(dialog, kIntoInput, job->outputChoice == kOutputIntoInput);
  Check(dialog, kIntoOther, job->outputChoice == kOutputIntoOther);
  Enable(dialog, kOutputCombo, job->outputChoice == kOutputIntoOther);
  if (job->outputChoice == kOutputIntoInput) {
    job->outputTable = job->inputTable;
    job->outputIsSelection = job->inputIsSelection;
    job->newOutputTable = 0;
    SelectComboText(dialog, kOutputCombo, GeocodeInputTableName(*job).c_str());
    ResetOutputColumns(job);
  }
}

void InputChanged(FwObject dialog, GeocodeJob *job) {
  // The reset comes first because the combo is filled with the country column it finds, and
  // UpdateCountrySource comes last because it counts the entries of the filled combo.
  ResetInputColumns(job);
  FillGeocodeColumnCombo(dialog, kCountryColumn, job->inputTable, IsCharColumn, job->inputColumns[kGeoCountry],
                         kGeocodeColumnSize);
  UpdateCountrySource(dialog, job);
}

void ReadCountry(FwObject dialog, GeocodeJob *job) {
  char code[kGeocodeColumnSize] = {};
  GetDialogText(dialog, kCountryCode, code, sizeof code);
  strcpyn(job->inputColumns[kGeoInCountryCode], code, kGeocodeColumnSize);
  strcpyn(job->inputColumns[kGeoCountry], ComboText(dialog, kCountryColumn).c_str(), kGeocodeColumnSize);
}

void CheckKind(FwObject dialog, const GeocodeJob *job) {
  const int k = job->options.options.geocodeKind;
  Check(dialog, kKindStreet, k != kGeocodePostalCode && k != kGeocodeGeographic);
  Check(dialog, kKindPostal, k == kGeocodePostalCode);
  Check(dialog, kKindGeographic, k == kGeocodeGeographic);
}

// The step is stored before the window closes, since the command's loop reads it once the dialog
// has returned.
void Close(FwObject dialog, GeocodeJob *job, int step) {
  job->step = static_cast<std::int16_t>(step);
  CloseDialogWindow(dialog);
}

// The create event fits a job kept from an earlier run to the tables open now, then shows it;
// command events write the user's choices into the job. Without a job in the window data nothing
// is done.
int JobDialogProc(FwObject dialog, FwEvent *event) {
  auto *job = static_cast<GeocodeJob *>(GetWinData(dialog));
  if (!job) return 0;
  if (event->code == kFwEventCreate) {
    FillServerCombo(dialog, job);
    FillGeocodeTableCombo(dialog, kInputCombo, IsOrdinaryNonJoinTable);
    FillOutputCombo(dialog);
    bool inputChanged = false;
    // The job's input stays if the combo still lists it; otherwise the first row is taken, and
    // inputChanged remembers that the columns have to be found again.
    if (!job->inputTable || !SelectComboText(dialog, kInputCombo, GeocodeInputTableName(*job).c_str())) {
      SetListSel(GetDlgCtl(dialog, kInputCombo), 0, 1);
      bool selection = false;
      job->inputTable = GeocodeComboTable(dialog, kInputCombo, &selection);
      job->inputIsSelection = selection;
      inputChanged = true;
    }
    if (job->outputTable && !SelectComboText(dialog, kOutputCombo, GeocodeOutputTableName(*job).c_str()))
      job->outputTable = nullptr;
    if (job->inputTable && !job->outputTable) {
      // By default the results go into the input table if it can be edited and is listed, else
      // into a new table.
      if (InputWritable(job) && SelectComboText(dialog, kOutputCombo, GeocodeInputTableName(*job).c_str())) {
        job->outputTable = job->inputTable;
        job->outputIsSelection = job->inputIsSelection;
      } else {
        SetListSel(GetDlgCtl(dialog, kOutputCombo), 0, 1);
        job->newOutputTable = 1;
      }
      ResetOutputColumns(job);
    }
    if (!job->inputTable || (!job->outputTable && !job->newOutputTable)) {
      // Nothing to geocode: the command ends.
      Close(dialog, job, 0);
      return 0;
    }
    CheckKind(dialog, job);
    if (!job->inputColumns[kGeoInCountryCode][0]) strcpyn(job->inputColumns[kGeoInCountryCode], "USA", kGeocodeColumnSize);
    SetDialogText(dialog, kCountryCode, job->inputColumns[kGeoInCountryCode]);
    Check(dialog, kCountryColumnChoice, job->countrySource == kCountryFromColumn);
    Check(dialog, kCountryCodeChoice, job->countrySource != kCountryFromColumn);
    TakeSelectedServer(dialog, job);
    // InputChanged would empty the input column choices, so for an input that stayed only the
    // combo is filled. That keeps those choices when Back on the panel reopens this dialog.
    if (inputChanged) InputChanged(dialog, job);
    else
      FillGeocodeColumnCombo(dialog, kCountryColumn, job->inputTable, IsCharColumn, job->inputColumns[kGeoCountry],
                             kGeocodeColumnSize);
    UpdateCountrySource(dialog, job);
    UpdateOutputChoice(dialog, job);
    LoadDefaultGeocodeSymbol(&job->options.pointSymbol);
    return 0;
  }
  if (event->code != kFwEventCommand) return 0;
  switch (event->param) {
    case kServerCombo:
      TakeSelectedServer(dialog, job);
      break;
    case kServers:
      ChooseGeocodeServerFromList(&job->server);
      FillServerCombo(dialog, job);
      TakeSelectedServer(dialog, job);
      break;
    case kServerInfo:
      if (const GeocodeServerEntry *e = SelectedGeocodeServer(dialog, kServerCombo))
        ShowGeocodeServerInfo(job->server, e->name.c_str());
      break;
    case kCountries:
      // Read first, because the filling is handed the code held in the job and would otherwise
      // miss what was just typed.
      ReadCountry(dialog, job);
      FillGeocodeCountryCombo(dialog, kCountryCode, job->server, job->inputColumns[kGeoInCountryCode],
                              kGeocodeColumnSize, job->options.options.geocodeKind);
      break;
    case kInputCombo: {
      bool selection = false;
      job->inputTable = GeocodeComboTable(dialog, kInputCombo, &selection);
      job->inputIsSelection = selection;
      InputChanged(dialog, job);
      UpdateOutputChoice(dialog, job);
      break;
    }
    case kOutputCombo:
      if (GetListSelIndex(GetDlgCtl(dialog, kOutputCombo)) == 0) {
        job->newOutputTable = 1;
        job->outputTable = nullptr;
      } else {
        bool selection = false;
        job->outputTable = GeocodeComboTable(dialog, kOutputCombo, &selection);
        job->outputIsSelection = selection;
        job->newOutputTable = 0;
      }
      // Done for the new-table row as well: without a table the columns are emptied and the
      // default coordinate system is set.
      ResetOutputColumns(job);
      break;
    case kKindStreet:
    case kKindPostal:
    case kKindGeographic:
      job->options.options.geocodeKind = event->param == kKindStreet   ? kGeocodeStreetAddress
                                         : event->param == kKindPostal ? kGeocodePostalCode
                                                                       : kGeocodeGeographic;
      break;
    case kCountryColumnChoice:
    case kCountryCodeChoice:
      job->countrySource = event->param == kCountryColumnChoice ? kCountryFromColumn : kCountryOneCode;
      UpdateCountrySource(dialog, job);
      break;
    case kIntoInput:
    case kIntoOther:
      job->outputChoice = event->param == kIntoInput ? kOutputIntoInput : kOutputIntoOther;
      UpdateOutputChoice(dialog, job);
      break;
    // A check that fails shows its message and breaks out with the dialog still open. Only when
    // all pass does the dialog close, with step 2, which tells the command to go on to the panel.
    case kFwOk: {
      TakeSelectedServer(dialog, job);
      if (!job->server.address[0]) {
        ShowMessage("%s", LoadResString(kMsgEmptyAddress));
        break;
      }
      ReadCountry(dialog, job);
      if (job->countrySource == kCountryFromColumn && !job->inputColumns[kGeoCountry][0]) {
        ShowMessage("%s", LoadResString(kMsgNoCountryColumn));
        FocusDialogControl(dialog, kCountryColumn);
        break;
      }
      if (job->countrySource == kCountryOneCode && !job->inputColumns[kGeoInCountryCode][0]) {
        ShowMessage("%s", LoadResString(kMsgGiveCountry));
        FocusDialogControl(dialog, kCountryCode);
        break;
      }
      if (!job->newOutputTable && job->outputChoice == kOutputIntoOther && !job->outputTable) {
        ShowMessage("%s", LoadResString(kMsgNewTableNotAvailable));
        break;
      }
      Close(dialog, job, 2);
      return 0;
    }
    case kFwCancel:
      Close(dialog, job, 0);
      return 0;
    case 99:
      ShowHelpById(1, GetCurrentDialogId());
      break;
    default:
      break;
  }
  return 0;
}

// The new output table: a copy of the input table saved where the user says, opened,
// and taken as the table of the results.
bool MakeNewOutputTable(GeocodeJob *job) {
  const std::string input = GeocodeInputTableName(*job);
  char path[kFilePathSize] = "";
  if (!job->inputIsSelection && job->inputTable) GetTableFileName(job->inputTable, path, sizeof path);
  int kind = kKindTable;
  if (ChooseFileToSave(path, LoadResString(kTitleNewOutputTable), 0x48, &kind, nullptr, nullptr) != kFileDialogAccepted)
    return false;
  if (!RunStatementText(ComposeSaveCopyStatement(input.c_str(), path, kKindTable, nullptr).c_str(), 1)) return false;
  char name[kTableNameSize] = "";
  MakeUniqueTableName(path, name);
  const std::string open = std::string("Open Table \"") + path + "\" As " + name;
  if (!RunStatementText(open.c_str(), 1)) return false;
  job->outputTable = FindTable(name);
  if (!job->outputTable) return false;
  job->outputChoice = kOutputIntoOther;
  job->outputIsSelection = 0;
  // From here on the job names an existing table, so going Back to the dialog and on again does
  // not make a second copy.
  job->newOutputTable = 0;
  ResetOutputColumns(job);
  return true;
}

void ShowSummary(const GeocodeServiceConnection *c) {
  const long a = c->Geocoded(), b = c->NotGeocoded(), t = a + b;
  // With no rows there is nothing to divide: both shares are shown as 0.
  const long p = t > 0 ? std::lround(100.0 * static_cast<double>(a) / static_cast<double>(t)) : 0;
  // With 1 of 8 rows geocoded, 12.5 rounds to 13 and q is 87. Rounding 87.5 by itself would give
  // 88 and a sum of 101, so q is taken as the rest.
  const long q = t > 0 ? 100 - p : 0;
  const std::string text =
      ExpandResText(kMsgGeocodeSummary, {std::to_string(a), std::to_string(t), std::to_string(p), std::to_string(b),
                                  std::to_string(t), std::to_string(q),
                                  c->Interrupted() ? LoadResString(kMsgGeocodeInterrupted) : ""});
  ShowFwMessageBox(0, text.c_str(), LoadResString(kMsgProductName), 0);
}

int RunStatements(GeocodeJob *job, GeocodeServiceConnection *c) {
  // The column choices are stored before the statements run, so they are remembered even if a
  // later step fails. The first failure returns 0, and the steps after it are not run.
  if (job->saveInputColumns) SaveInputColumnsMetadata(job->inputTable, *job);
  if (job->saveOutputColumns) SaveOutputColumnsMetadata(job->outputTable, *job);
  c->SetErrorMode(kConnectionErrorsPost);
  // Points need a table that can hold map objects, so a table that is not mappable is given a map
  // before the Geocode statement runs.
  if (job->options.createPoints && (!job->outputTable || !IsMappableTable(job->outputTable))) {
    char clause[1024] = {};
    CoordSysToText(&job->options.coordSys, clause, sizeof clause, 1);
    const std::string statement = "Create Map For " + GeocodeOutputTableName(*job) + " " + clause;
    if (!RunStatementText(statement.c_str(), 1)) return 0;
  }
  std::string text;
  // Both statements name the connection by its number; Set Connection runs first so that the job's
  // settings are in place when Geocode uses it.
  if (!BuildGeocodeSetConnectionStatement(*job, c->Number(), &text)) {
    ReportErrors(0);
    return 0;
  }
  if (!RunStatementText(text.c_str(), 1)) return 0;
  if (!BuildGeocodeStatement(*job, c->Number(), &text)) {
    ReportErrors(0);
    return 0;
  }
  if (!RunStatementText(text.c_str(), 1)) return 0;
  ShowSummary(c);
  return 1;
}

}  // namespace

int RunGeocodeUsingServerCommand() {
  if (GeocodeServers().empty()) {
    // No server yet: the account dialog sets the account's servers up. Closed without one,
    // the command says so rather than end without a word.
    RunServiceConnectionDialog(0);
    if (GeocodeServers().empty()) {
      PostError(4, kMsgNoGeocodeServer, nullptr, nullptr);
      return 0;
    }
  }
  GeocodeJob &job = TheGeocodeJob();
  job.step = 2;
  // The job outlives a run, and its tables may have been closed since; such a pointer must not be
  // used again.
  if (!IsGeocodeTableOpen(job.inputTable)) job.inputTable = nullptr;
  if (!IsGeocodeTableOpen(job.outputTable)) job.outputTable = nullptr;
  // Taken after the closed tables were dropped, so a cancel cannot bring their pointers back, and
  // before the options are set up, so a cancel undoes that too.
  GeocodeJob saved = job;
  InitGeocodeOptions(&job.options, &job.optionsMade, false);
  bool jobDialogDue = true;
  int done = 1;  // a cancel is no failure; a statement that fails is
  while (job.step == 2) {
    if (jobDialogDue) {
      // Set before the dialog opens, so a window closed without a step of its own counts as a
      // cancel.
      job.step = 0;
      RunDialog(kDialogKindModal, kJobDialog, kDialogStyle, JobDialogProc, &job);
      if (job.step != 2) break;
      jobDialogDue = false;
      if (job.newOutputTable && !MakeNewOutputTable(&job)) {
        job.step = 0;
        break;
      }
      continue;
    }
    GeocodeServiceConnection *c = ConnectionForGeocodeServer(job.server);
    // Without a connection the job dialog opens again, where another server can be chosen; the
    // step is still 2, so the loop goes on.
    if (!c) {
      jobDialogDue = true;
      continue;
    }
    // Worked out on each turn that reaches the panel, since going Back may have changed the tables
    // or the server, and with it the connection's minimum.
    ComputeGeocodeFieldStates(&job);
    ApplyMinimumCandidates(&job.options, c->MinCandidates());
    // The last member is the object that the page's procedures work on, the job or only its
    // options, and has to fit what they expect.
    PanelPage pages[5] = {
        {7217, kInputPage, GeocodeInputPageProc, LeaveGeocodeInputPage, &job},
        {7218, kOutputPage, GeocodeOutputPageProc, LeaveGeocodeOutputPage, &job},
        {7220, kInteractivePage, GeocodeInteractivePageProc, nullptr, &job.options},
        {7221, kOptionsPage, GeocodeOptionsPageProc, LeaveGeocodeOptionsPage, &job.options},
        {7219, kAdvancedPage, GeocodeAdvancedPageProc, LeaveGeocodeAdvancedPage, &job},
    };
    ButtonPanelDialog panel{};
    panel.mode = 1;
    panel.title = -1;
    panel.okCaption = static_cast<std::int32_t>(kTextGeocode);
    panel.spare = -1;
    panel.pageCount = 5;
    panel.pages = pages;
    panel.validate = ValidateGeocodePanel;
    panel.validateParameter = &job;
    const int result = RunButtonPanel(&panel);
    if (result == 1) {
      // Any step but 2 ends the loop; 1 rather than 0 keeps the job's choices, even when a
      // statement fails.
      job.step = 1;
      done = RunStatements(&job, c);
    } else if (result == 2) {
      jobDialogDue = true;
    } else {
      job.step = 0;
    }
  }
  if (job.step == 0) {
    job = saved;
    // The copy was taken while the step was 2, so the step has to be set to 0 again.
    job.step = 0;
  }
  // The password stays with the server list (for the session, or remembered); the job
  // keeps none between runs.
  explicit_bzero(job.server.password, sizeof job.server.password);
  // The copy holds the password too. A plain memset would not do, because a compiler may drop one
  // on an object that is not read again.
  explicit_bzero(saved.server.password, sizeof saved.server.password);
  return done;
}

}  // namespace cv
