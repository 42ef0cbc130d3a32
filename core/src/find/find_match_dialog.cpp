// The Find match dialog (template 2202): when a search cannot decide, the engine leaves a
// list of choices in the request (names near the typed one, house-number ranges of the
// street, or candidate places with their region names) and a prompt; the user picks one,
// edits the address or the refine text, or pages the list, and OK (or a double-click on
// a choice) resumes the search from where it stopped. The dialog closes when a place is found, or on Cancel. When a loaded
// program has a Find handler, a button hands it the address and refine text (CommandInfo
// slots 2 and 3); what the handler leaves there is searched instead.
#include <cstdio>
#include <cstring>
#include <string>

#include "statements/command_info/command_info.h"
#include "dialogs/dialog_controls.h"
#include "dialogs/dialog_runner.h"
#include "dialogs/help.h"
#include "find/find_engine.h"
#include "foundation/mbstring.h"
#include "foundation/message_ids.h"
#include "platform/framework/fw_dialogs.h"
#include "language/programs/programs.h"
#include "foundation/res_string.h"
#include "tables/open_tables.h"

namespace cv {

namespace {

constexpr unsigned kMatchDialog = 2202;
enum MatchControl : int {
  kCtlColumnName = 4,
  kCtlAddress = 5,
  kCtlRefineName = 6,
  kCtlRefine = 7,
  kCtlList = 8,
  kCtlPrevious = 9,
  kCtlNext = 10,
  kCtlPrompt = 11,
  kCtlRespecify = 12,
  kCtlStatus = 13,
  kCtlDisplayName = 14,
  kCtlDisplayValue = 15,
  kCtlProgramHandler = 16,
  kCtlHelp = 17,
};

struct MatchState {
  FindRequest *request;
  int wholeTable = 0;  // geocoding the target table's rows
  int found = 0;
  int cancelled = 0;
};

std::string Trimmed(const char *text) {
  std::string s(text);
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

void EnableControl(FwObject dialog, int id, bool on) { EnableWin(GetControlWindow(dialog, id), on ? 1 : 0); }

// The request's list and prompt into the controls.
void ShowView(FwObject dialog, FindRequest *r) {
  FwObject list = GetControlWindow(dialog, kCtlList);
  ClearList(list);
  for (const std::string &item : r->view.items) AddListItem(list, -1, item.c_str());
  if (r->view.selected >= 0) SetListSel(list, r->view.selected, 1);
  EnableControl(dialog, kCtlPrevious, r->view.previous != 0);
  EnableControl(dialog, kCtlNext, r->view.next != 0);
  SetDialogText(dialog, kCtlPrompt, r->view.prompt.c_str());
  SetDialogText(dialog, kCtlAddress, r->shownAddress.c_str());
}

// Reads what the user changed: the address and refine text (a change starts the search
// over, and an edited address marks the result respecified) and the list's pick.
void ReadControls(FwObject dialog, FindRequest *r) {
  char text[257] = "";
  GetDialogText(dialog, kCtlAddress, text, sizeof text);
  const std::string address = Trimmed(text);
  bool reset = false;
  if (!StringsEqualNoCase(address.c_str(), Trimmed(r->displayed).c_str()) &&
      !StringsEqualNoCase(address.c_str(), r->shownAddress.c_str())) {
    // Typing the first address of the Find command is not an edited address; changing one
    // the search had is.
    if (r->displayed[0]) r->respecifiedPart = kFindRespecified;
    strcpyn(r->displayed, address.c_str(), sizeof r->displayed);
    reset = true;
  }
  if (r->refineTable && r->refineColumn >= 0) {
    char refine[256] = "";
    GetDialogText(dialog, kCtlRefine, refine, sizeof refine);
    if (!StringsEqualNoCase(Trimmed(refine).c_str(), Trimmed(r->refineText).c_str())) {
      strcpyn(r->refineText, Trimmed(refine).c_str(), sizeof r->refineText);
      reset = true;
    }
  }
  if (reset) {
    strcpyn(r->address, address.c_str(), sizeof r->address);
    r->shownAddress = address;
    r->namePart = r->numberPart = r->refinePart = 0;
    ResetFindSearch(r);
    return;
  }
  r->view.selected = GetListSelIndex(GetControlWindow(dialog, kCtlList));
}

void Search(FwObject dialog, MatchState *state) {
  FindRequest *r = state->request;
  r->view.prompt.clear();
  state->found = SearchFindTable(r);
  if (state->found) {
    r->done = 1;
    CloseDialogWindow(dialog);
    return;
  }
  ShowView(dialog, r);
}

// ---- Geocoding a table in the dialog ----------------------------------------------------------

void ShowGeocodeStatus(FwObject dialog, const FindRequest *r) {
  char text[256];
  std::snprintf(text, sizeof text, LoadResString(kMsgFindGeocodeStatus), static_cast<long>(r->geocoded),
                static_cast<long>(r->failed), static_cast<long>(r->skipped));
  SetDialogText(dialog, kCtlStatus, text);
}

// Geocodes rows until one needs the user or the table ends; retry: the current row again
// with what the user chose.
void GeocodeRows(FwObject dialog, MatchState *state, int retry) {
  FindRequest *r = state->request;
  EnableControl(dialog, kFwOk, false);
  EnableControl(dialog, kCtlRespecify, false);
  for (;;) {
    const int handled = GeocodeNextRow(r, retry);
    retry = 0;
    ShowGeocodeStatus(dialog, r);
    if (r->done) {
      CloseDialogWindow(dialog);
      return;
    }
    if (!handled) break;
  }
  // The row that needs the user: its address, refine text and display value.
  r->shownAddress = Trimmed(r->address);
  strcpyn(r->displayed, r->shownAddress.c_str(), sizeof r->displayed);
  if (r->refineTable && r->refineColumn >= 0) SetDialogText(dialog, kCtlRefine, r->refineText);
  char value[257] = "";
  if (r->displayColumn >= 0 && r->targetTable &&
      FetchRowById(r->targetTable, RowNumberToRowId(r->targetTable, r->targetRow)))
    FormatColumnValue(&r->targetTable->columns[r->displayColumn], value, sizeof value);
  SetDialogText(dialog, kCtlDisplayValue, value);
  ShowView(dialog, r);
  EnableControl(dialog, kFwOk, true);
  EnableControl(dialog, kCtlRespecify, true);
}

// A text CommandInfo slot as a program left it (empty when unset or not text).
std::string SlotText(int slot) {
  Value v{};
  char text[257] = "";
  if (GetCommandInfo(&v, slot) && IsStringTag(v.tag)) CopyValueString(text, &v, sizeof text);
  FreeValue(&v);
  return Trimmed(text);
}

// Hands the address and refine text to the programs' Find handlers; 1 when they gave back
// something to search for (it becomes the address and refine text, respecified).
bool AskProgramHandlers(FwObject dialog, FindRequest *r) {
  if (!AnyProgramHandlerEnabled(kFindHandlerSlot)) return false;
  char address[257] = "", refine[257] = "";
  GetDialogText(dialog, kCtlAddress, address, sizeof address);
  GetDialogText(dialog, kCtlRefine, refine, sizeof refine);
  ClearCommandInfo();
  SetCommandInfo(2, kTagChar, Trimmed(address).c_str());
  SetCommandInfo(3, kTagChar, refine);
  CallProgramHandlers(kFindHandlerSlot);
  const std::string newAddress = SlotText(2);
  const std::string newRefine = SlotText(3);
  if (newAddress.empty() && newRefine.empty()) return false;
  strcpyn(r->address, newAddress.c_str(), sizeof r->address);
  strcpyn(r->displayed, newAddress.c_str(), sizeof r->displayed);
  r->shownAddress = newAddress;
  SetDialogText(dialog, kCtlAddress, newAddress.c_str());
  r->respecifiedPart = kFindRespecified;
  strcpyn(r->refineText, newRefine.c_str(), sizeof r->refineText);
  SetDialogText(dialog, kCtlRefine, newRefine.c_str());
  r->namePart = r->numberPart = r->refinePart = 0;
  ResetFindSearch(r);
  return true;
}

int MatchDialogProc(FwObject dialog, FwEvent *event) {
  auto *state = static_cast<MatchState *>(GetWinData(dialog));
  FindRequest *r = state->request;
  switch (event->code) {
    case kFwEventCreate: {
      CenterDialog(dialog);
      ShowDialogControl(dialog, kCtlProgramHandler, AnyProgramHandlerEnabled(kFindHandlerSlot));
      EnableControl(dialog, kCtlPrevious, false);
      EnableControl(dialog, kCtlNext, false);
      if (r->table && r->column >= 0) SetDialogText(dialog, kCtlColumnName, r->table->columns[r->column].name);
      const bool refine = r->refineTable && r->refineColumn >= 0;
      ShowDialogControl(dialog, kCtlRefineName, refine ? 1 : 0);
      ShowDialogControl(dialog, kCtlRefine, refine ? 1 : 0);
      if (refine) {
        SetDialogText(dialog, kCtlRefineName, r->refineTable->columns[r->refineColumn].name);
        SetDialogText(dialog, kCtlRefine, r->refineText);
      }
      SetDialogText(dialog, kCtlRespecify, LoadResString(r->geocodeMode ? kMsgFindIgnore : kMsgFindRespecify));
      if (state->wholeTable) {
        SetDialogTitle(dialog, LoadResString(kMsgFindGeocodeTitle));
        SetDialogText(dialog, kCtlDisplayName,
                      r->displayColumn >= 0 && r->targetTable ? r->targetTable->columns[r->displayColumn].name : "");
        GeocodeRows(dialog, state, 0);
        break;
      }
      SetDialogText(dialog, kCtlPrompt,
                    LoadResString(r->addressTable ? kMsgFindPromptAddress : kMsgFindPromptName));
      if (r->statementMode == 2) {
        // A statement that fell back to the dialog shows where the automatic search stopped.
        ShowDialogControl(dialog, kCtlRespecify, 0);
        Search(dialog, state);
      } else {
        SetDialogText(dialog, kCtlAddress, r->shownAddress.c_str());
      }
      break;
    }
    case kFwEventCommand:
      switch (event->param) {
        case kFwOk:
          ReadControls(dialog, r);
          if (state->wholeTable) GeocodeRows(dialog, state, 1);
          else Search(dialog, state);
          break;
        case kFwCancel:
          ResetFindSearch(r);
          state->cancelled = 1;
          CloseDialogWindow(dialog);
          break;
        case kCtlList:
          // A double-click on a choice takes it, as OK would.
          if (event->a != kFwNotifyDoubleClick) break;
          ReadControls(dialog, r);
          if (state->wholeTable) GeocodeRows(dialog, state, 1);
          else Search(dialog, state);
          break;
        case kCtlHelp: ShowHelpById(1, GetCurrentDialogId()); break;
        case kCtlPrevious:
        case kCtlNext:
          PageFindList(r, event->param == kCtlPrevious ? 3 : 4);
          ShowView(dialog, r);
          break;
        case kCtlRespecify:
          if (state->wholeTable) {
            // Ignore: the row stays without a point; on with the next.
            ResetFindSearch(r);
            GeocodeRows(dialog, state, 0);
            break;
          }
          // The Find command asks for the table and column again; a statement that fell
          // back to the dialog has no set-up to go back to and starts over from the address.
          ReadControls(dialog, r);
          ResetFindSearch(r);
          if (r->statementMode == 0) {
            r->setupNeeded = 1;
            CloseDialogWindow(dialog);
            break;
          }
          ShowView(dialog, r);
          break;
        case kCtlProgramHandler:
          if (!AskProgramHandlers(dialog, r)) break;
          if (state->wholeTable) GeocodeRows(dialog, state, 1);
          else Search(dialog, state);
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

// The dialog over the request, for one address or the target table's rows.
MatchState RunMatch(FindRequest *request, int wholeTable) {
  MatchState state{request, wholeTable};
  request->dialogOpen = 1;
  request->matching = 2;
  RunDialog(kDialogKindModal, kMatchDialog, kDialogStyle, MatchDialogProc, &state);
  request->dialogOpen = 0;
  return state;
}

}  // namespace

int RunFindMatchDialog(FindRequest *request) {
  const MatchState state = RunMatch(request, 0);
  if (!state.found) {
    request->resultCode = -(request->namePart + request->numberPart + request->refinePart + request->respecifiedPart);
    if (request->resultCode == 0) request->resultCode = -kFindNameEmpty;
  }
  return state.found;
}

int RunGeocodeMatchDialog(FindRequest *request) { return RunMatch(request, 1).cancelled ? 0 : 1; }

}  // namespace cv
