// The table chooser (two lists: available 3, chosen 8; Add 4, Add All 5, Remove 6, Remove
// All 7) and the command that maps the tables it returns. The result is a string of its
// own size: aliases of any length, as many as are open, never overrun a caller's buffer.
#include "commands/table_chooser.h"

#include <cstdio>
#include <vector>

#include "themes/default_theme.h"
#include "dialogs/dialog_runner.h"
#include "foundation/error_stack.h"
#include "dialogs/help.h"
#include "language/interpreter/interpreter.h"
#include "windows/map/map_window.h"
#include "tables/open_tables.h"
#include "settings/preferences.h"
#include "queries/queries.h"
#include "foundation/res_string.h"
#include "language/statements/statement_files.h"
#include "dialogs/table_lists.h"
#include "tables/table_record.h"
#include "foundation/message_ids.h"
#include "commands/commands_internal.h"

namespace cv {

namespace {

constexpr unsigned kMapTablesChooser = 3340;
constexpr unsigned kTextMapFrom = 6263;     // "Map From %s"
constexpr long kCommandMapChosenTables = 602;
constexpr int kPrefApplyDefaultThemes = 1106;

enum ChooserControl : int {
  kCtlAvailable = 3, kCtlAdd = 4, kCtlAddAll = 5, kCtlRemove = 6, kCtlRemoveAll = 7,
  kCtlChosen = 8, kCtlHelp = 11,
};

// The state lives on the stack of ChooseTables for as long as the modal dialog runs. chosen stays
// false on Cancel and also on OK with nothing taken, so the caller sees one kind of refusal.
struct ChooserState {
  TableFilter filter;
  std::string result{};
  bool chosen = false;
};

// The choices, as the table lists of dialogs give them: "Selection" first when the
// selection qualifies, then every listed table that does (the selection's own unnamed
// record is no table a user knows).
std::vector<std::string> Qualifying(TableFilter filter, bool withSelection = true) {
  // A null filter admits every table that is named and not hidden. The names come in the order of
  // the open table list, after "Selection" when that is present.
  std::vector<std::string> names;
  if (TableRecord *selection = GetSelectionTable();
      withSelection && selection && SelectionQualifies(nullptr) && (!filter || filter(selection)))
    names.push_back("Selection");
  for (TableRecord *t = FirstOpenTable(0); t; t = t->next)
    if (t->name[0] && !t->hidden && (!filter || filter(t))) names.push_back(t->name);
  return names;
}

std::string ItemText(FwObject list, int i) {
  char text[260] = "";
  GetListItemText(list, i, text, sizeof text);
  return text;
}

// Moves the selected items (or all) from one list to the end of the other.
void MoveItems(FwObject dialog, int fromId, int toId, bool all) {
  FwObject from = GetDlgCtl(dialog, fromId), to = GetDlgCtl(dialog, toId);
  // The index advances only past an item that stays, because a removal brings the next item to the
  // same place. With A, B, C and the first two selected, A and then B are removed at index 0, and
  // C is passed over. The count is read again each turn since it shrinks.
  for (int i = 0; i < CountListItems(from);) {
    if (all || IsListItemSelected(from, i)) {
      // The text is copied before the item is removed, as index i names a different item
      // afterwards.
      AddListItem(to, -1, ItemText(from, i).c_str());
      RemoveListItem(from, i);
    } else {
      ++i;
    }
  }
}

// The buttons follow whether a list has items, not whether one is selected, so Add can be enabled
// with nothing to move.
void UpdateButtons(FwObject dialog) {
  const int available = CountListItems(GetDlgCtl(dialog, kCtlAvailable));
  const int chosen = CountListItems(GetDlgCtl(dialog, kCtlChosen));
  EnableWin(GetDlgCtl(dialog, kCtlAdd), available > 0);
  EnableWin(GetDlgCtl(dialog, kCtlAddAll), available > 0);
  EnableWin(GetDlgCtl(dialog, kCtlRemove), chosen > 0);
  EnableWin(GetDlgCtl(dialog, kCtlRemoveAll), chosen > 0);
}

int ChooserProc(FwObject dialog, FwEvent *event) {
  auto *s = static_cast<ChooserState *>(GetWinData(dialog));
  // Events that arrive while no state is attached to the dialog are ignored.
  if (!s) return 0;
  if (event->code == kFwEventCreate) {
    FwObject list = GetDlgCtl(dialog, kCtlAvailable);
    for (const std::string &name : Qualifying(s->filter)) AddListItem(list, -1, name.c_str());
    SetFwFocus(list);
    UpdateButtons(dialog);
    return 0;
  }
  if (event->code != kFwEventCommand) return 0;
  switch (event->param) {
    case kFwOk: {
      FwObject chosen = GetDlgCtl(dialog, kCtlChosen);
      // OK with an empty chosen list takes what is selected in the available list, so a user can
      // pick a table and confirm without pressing Add. The count below must therefore be taken
      // after this move.
      if (CountListItems(chosen) == 0) MoveItems(dialog, kCtlAvailable, kCtlChosen, false);
      const int n = CountListItems(chosen);
      s->result.clear();
      for (int i = 0; i < n; ++i) {
        // The separator goes before each name but the first, so two tables give "A, B", ready to
        // stand in a statement's table list.
        if (i) s->result += ", ";
        s->result += ItemText(chosen, i);
      }
      s->chosen = n > 0;
      CloseDialogWindow(dialog);
      // Both closing cases return here rather than break, so the buttons of a closed dialog are
      // not updated.
      return 0;
    }
    case kFwCancel:
      CloseDialogWindow(dialog);
      return 0;
    case kCtlAvailable:
      // Other notifications of the list move nothing and only refresh the buttons.
      if (event->a == kFwNotifyDoubleClick) MoveItems(dialog, kCtlAvailable, kCtlChosen, false);
      break;
    case kCtlChosen:
      if (event->a == kFwNotifyDoubleClick) MoveItems(dialog, kCtlChosen, kCtlAvailable, false);
      break;
    case kCtlAdd: MoveItems(dialog, kCtlAvailable, kCtlChosen, false); break;
    case kCtlAddAll: MoveItems(dialog, kCtlAvailable, kCtlChosen, true); break;
    case kCtlRemove: MoveItems(dialog, kCtlChosen, kCtlAvailable, false); break;
    case kCtlRemoveAll: MoveItems(dialog, kCtlChosen, kCtlAvailable, true); break;
    case kCtlHelp: ShowHelpById(1, GetCurrentDialogId()); break;
    default: break;
  }
  UpdateButtons(dialog);
  return 0;
}

// tables goes in and chosen comes out; chosen stays empty on Cancel, which is how the callers
// recognise it.
struct ListState {
  std::vector<std::string> tables;
  std::vector<std::string> chosen;
};

int ListProc(FwObject dialog, FwEvent *event) {
  auto *s = static_cast<ListState *>(GetWinData(dialog));
  if (!s) return 0;
  FwObject list = GetDlgCtl(dialog, 4);
  if (event->code == kFwEventCreate) {
    for (const std::string &t : s->tables) AddListItem(list, -1, t.c_str());
    // The first table is selected at the start, so OK pressed at once takes it.
    if (!s->tables.empty()) SetListSel(list, 0, 1);
    SetFwFocus(list);
  } else if (event->code == kFwEventCommand) {
    // In this template 1 is OK, 2 Cancel, 4 the list and 5 Help. Control 4 is the Add button in
    // the two-list chooser, so the two procedures cannot share a template.
    const bool take = event->param == 1 || (event->param == 4 && event->a == kFwNotifyDoubleClick);
    if (take) {
      // Every selected line is taken from top to bottom, so the answer has the list's order and
      // not the order of clicking.
      for (int i = 0; i < CountListItems(list); ++i)
        if (IsListItemSelected(list, i)) s->chosen.push_back(ItemText(list, i));
      CloseDialogWindow(dialog);
    } else if (event->param == 2) {
      CloseDialogWindow(dialog);
    } else if (event->param == 5) {
      ShowHelpById(1, GetCurrentDialogId());
    }
  }
  return 0;
}

bool MappableTable(const TableRecord *t) { return IsTableMappable(t); }

int TableChooserMenuCommand(long id) {
  if (id == kCommandMapChosenTables) return MapChosenTablesCommand();
  return kMenuCommandNotMine;
}

}  // namespace

int ChooseTables(unsigned dialogId, TableFilter filter, std::string *names) {
  if (!names) return 0;
  names->clear();
  const std::vector<std::string> qualifying = Qualifying(filter);
  // No qualifying table at all still opens the dialog with an empty list. A caller that wants a
  // message instead tests beforehand, as MapChosenTablesCommand does.
  if (qualifying.size() == 1) {
    *names = qualifying.front();
    return 1;
  }
  ChooserState state{filter};
  RunDialog(kDialogKindModal, dialogId, kDialogStyle, ChooserProc, &state);
  if (!state.chosen) return 0;
  *names = state.result;
  return 1;
}

// Unlike ChooseTables, this opens the dialog even for a single qualifying table, so commands such
// as Close and Delete do not act on it before the user has confirmed it.
int ChooseOpenTables(unsigned dialogId, TableFilter filter, std::vector<std::string> *names) {
  if (!names) return 0;
  names->clear();
  ListState state;
  state.tables = Qualifying(filter);
  RunDialog(kDialogKindModal, dialogId, kDialogStyle, ListProc, &state);
  *names = state.chosen;
  return names->empty() ? 0 : 1;
}

int ChooseNamedTables(unsigned dialogId, TableFilter filter, std::vector<std::string> *names) {
  if (!names) return 0;
  names->clear();
  ListState state;
  state.tables = Qualifying(filter, false);
  RunDialog(kDialogKindModal, dialogId, kDialogStyle, ListProc, &state);
  *names = state.chosen;
  return names->empty() ? 0 : 1;
}

int MapChosenTablesCommand() {
  // Tested before the chooser, whose 0 would otherwise not tell "nothing to map" from a cancel.
  // The first fails with a message, the second counts as done.
  if (Qualifying(&MappableTable).empty()) {
    PostError(4, kMsgNoMappableTable, nullptr, nullptr);
    return 0;
  }
  std::string names;
  if (!ChooseTables(kMapTablesChooser, &MappableTable, &names)) return 1;  // cancelled
  std::string statement = LoadResString(kTextMapFrom);
  const std::size_t at = statement.find("%s");
  // The joined names replace the placeholder as one piece: for "A, B" the statement becomes "Map
  // From A, B".
  if (at != std::string::npos) statement.replace(at, 2, names);
  if (!RunStatementText(statement.c_str(), 1)) return 0;
  std::int16_t apply = 0;
  // Themes are applied only after the statement has succeeded, and only when the preference was
  // read and is not zero. Their outcome does not change the command's answer.
  if (GetPreference(&apply, 4, kPrefApplyDefaultThemes, 2) && apply) ApplyDefaultThemes(names.c_str());
  return 1;
}

void InstallTableChooserCommands() {
  AddMenuCommandHandler(TableChooserMenuCommand);
}

// Gives the choices as a list without opening a dialog. A null test admits every named table that
// is not hidden, and "Selection" comes first when it qualifies.
std::vector<std::string> CommandTableChoices(int (*qualifies)(const TableRecord *table)) {
  std::vector<std::string> names;
  // "Selection" by the dialogs' rule for it (a named query holding just the selected rows
  // is offered by its own name instead), judged on the table the rows were selected in.
  TableRecord *selection = GetSelectionTable();
  if (selection && SelectionQualifies(nullptr) && (!qualifies || qualifies(selection))) names.push_back(kSelectionName);
  for (TableRecord *t = FirstOpenTable(0); t; t = t->next) {
    if (!t->name[0] || t->hidden || (qualifies && !qualifies(t))) continue;
    names.push_back(t->name);
  }
  return names;
}

}  // namespace cv
