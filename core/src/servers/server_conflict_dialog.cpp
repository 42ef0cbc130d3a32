// Row conflicts: the comparison of a row as it was read, as edited here and as the server
// holds it now, and the conflict dialog (7300) that shows the columns that differ and lets
// the user keep the local or the server value of each.
//
// The dialog's list shows one line per column: "* " for a key column, the name, then the
// old, local and server texts and the side chosen. Buttons 14 and 15 choose the local or
// the server value of the selected line (the check columns of a pointing device; this is
// also the form the answers of a batch run take), 11 and 12 choose it for every line, 10
// settles all remaining rows at once (7320), and Cancel asks first (7340).
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "dialogs/dialog_controls.h"
#include "dialogs/dialog_runner.h"
#include "foundation/mbstring.h"
#include "platform/framework/fw_dialogs.h"
#include "rect.h"
#include "foundation/res_string.h"
#include "servers/server_layer.h"
#include "foundation/value.h"

namespace cv {

namespace {

constexpr unsigned kConflictDialog = 7300;
constexpr unsigned kAllRowsDialog = 7320;
constexpr unsigned kCancelDialog = 7340;
constexpr unsigned kResTitleBoth = 3901;
constexpr unsigned kResTitleServerGone = 3902;
constexpr unsigned kResTitleLocalGone = 3903;
constexpr int kCtlList = 5;
constexpr int kCtlName = 6;
constexpr int kCtlOld = 7;
constexpr int kCtlNew = 8;
constexpr int kCtlServer = 9;
constexpr int kCtlAllRows = 10;
constexpr int kCtlAllLocal = 11;
constexpr int kCtlAllServer = 12;
constexpr int kCtlTitle = 13;
constexpr int kCtlLocal = 14;
constexpr int kCtlServerSide = 15;
constexpr unsigned kResObjectEntry = 46770;

double Rounded(double value, int decimals) {
  const double scale = std::pow(10.0, decimals);
  return std::round(value * scale) / scale;
}

std::string ConflictValueText(const Value &v) {
  std::vector<char> text(static_cast<std::size_t>(ValueTextWidth(&v)) + 2, '\0');
  ValueToTextCore(&v, text.data(), static_cast<int>(text.size()), -1, 1);
  return text.data();
}

struct Entry {
  std::string name;
  std::string oldText, newText, serverText;
  bool hasNew = false, hasServer = false;
  int column = 0;
  bool checks = false;  // a choice between the two sides is offered
  bool key = false;
  int choice = 0;       // 0 local, 1 server, 10 listed without a choice
};

struct ConflictRecord {
  std::vector<Entry> entries;
  unsigned title = kResTitleBoth;
  int answer = 2;
};

std::string EntryLine(const Entry &e) {
  std::string line = (e.key ? "* " : "") + e.name + "\t" + e.oldText + "\t" +
                     (e.hasNew ? e.newText : "") + "\t" + (e.hasServer ? e.serverText : "");
  if (e.checks) line += e.choice == 1 ? "\t[ ] [x]" : "\t[x] [ ]";
  return line;
}

void FillList(FwObject dialog, ConflictRecord *r, int selected) {
  FwObject list = GetControlWindow(dialog, kCtlList);
  ClearList(list);
  for (const Entry &e : r->entries) AddListItem(list, -1, EntryLine(e).c_str());
  if (!r->entries.empty()) SetListSel(list, selected < 0 ? 0 : selected, 1);
}

void ShowDetails(FwObject dialog, const ConflictRecord *r, int index) {
  if (index < 0 || index >= static_cast<int>(r->entries.size())) return;
  const Entry &e = r->entries[static_cast<std::size_t>(index)];
  SetDialogText(dialog, kCtlName, ((e.key ? "* " : "") + e.name).c_str());
  SetDialogText(dialog, kCtlOld, e.oldText.c_str());
  SetDialogText(dialog, kCtlNew, e.hasNew ? e.newText.c_str() : "");
  SetDialogText(dialog, kCtlServer, e.hasServer ? e.serverText.c_str() : "");
}

int AllRowsProc(FwObject dialog, FwEvent *event) {
  auto *answer = static_cast<int *>(GetWinData(dialog));
  if (!answer) return 0;
  if (event->code == kFwEventCreate) {
    CheckRadioInGroup(dialog, 5, 5, 6);
    return 0;
  }
  if (event->code != kFwEventCommand) return 0;
  if (event->param == 1) {
    *answer = IsCtlChecked(GetControlWindow(dialog, 6)) ? 4 : 3;
    CloseDialogWindow(dialog);
  } else if (event->param == 2) {
    CloseDialogWindow(dialog);
  }
  return 0;
}

int CancelProc(FwObject dialog, FwEvent *event) {
  auto *confirmed = static_cast<int *>(GetWinData(dialog));
  if (!confirmed || event->code != kFwEventCommand) return 0;
  if (event->param == 1) *confirmed = 1;
  if (event->param == 1 || event->param == 2) CloseDialogWindow(dialog);
  return 0;
}

int ConflictProc(FwObject dialog, FwEvent *event) {
  auto *r = static_cast<ConflictRecord *>(GetWinData(dialog));
  if (!r) return 0;
  FwObject list = GetControlWindow(dialog, kCtlList);
  if (event->code == kFwEventCreate) {
    SetDialogText(dialog, kCtlTitle, LoadResString(r->title));
    FillList(dialog, r, 0);
    ShowDetails(dialog, r, 0);
    r->answer = 2;
    return 0;
  }
  if (event->code != kFwEventCommand) return 0;
  const int selected = GetListSelIndex(list);
  switch (event->param) {
    case kCtlList:
      ShowDetails(dialog, r, selected);
      break;
    case kCtlLocal:
    case kCtlServerSide:
      if (selected >= 0 && selected < static_cast<int>(r->entries.size())) {
        Entry &e = r->entries[static_cast<std::size_t>(selected)];
        if (e.checks) e.choice = event->param == kCtlLocal ? 0 : 1;
        FillList(dialog, r, selected);
      }
      break;
    case kCtlAllLocal:
    case kCtlAllServer:
      for (Entry &e : r->entries)
        if (e.checks || !(e.hasNew && e.hasServer)) e.choice = event->param == kCtlAllLocal ? 0 : 1;
      FillList(dialog, r, selected);
      break;
    case kCtlAllRows: {
      int answer = -1;
      RunDialog(kDialogKindModal, kAllRowsDialog, kDialogStyle, AllRowsProc, &answer);
      if (answer == 3 || answer == 4) {
        r->answer = answer;
        CloseDialogWindow(dialog);
      }
      break;
    }
    case kFwOk:
      r->answer = 1;
      CloseDialogWindow(dialog);
      break;
    case kFwCancel: {
      int confirmed = 0;
      RunDialog(kDialogKindModal, kCancelDialog, kDialogStyle, CancelProc, &confirmed);
      if (confirmed) {
        r->answer = 2;
        CloseDialogWindow(dialog);
      }
      break;
    }
    default:
      break;
  }
  return 0;
}

}  // namespace

bool NumbersEqualAtScale(int decimals, const Value &a, const Value &b) {
  double x = 0, y = 0;
  if (!ValueToDouble(&a, &x) || !ValueToDouble(&b, &y)) return false;
  if (a.tag == kTagDecimal && b.tag == kTagDecimal) {
    x = Rounded(x, decimals);
    y = Rounded(y, decimals);
  }
  // A float the server holds as NaN is the NaN it was read as.
  return x == y || (std::isnan(x) && std::isnan(y));
}

bool SameColumnValue(const Value &a, const Value &b) {
  // Numbers as ValuesEqual compares them (whole numbers exactly, others nearly), read once.
  if (IsIntegerTag(a.tag) && IsIntegerTag(b.tag)) {
    std::int64_t x = 0, y = 0;
    ValueToInt64(&a, &x);
    ValueToInt64(&b, &y);
    return x == y;
  }
  if (IsNumberTag(a.tag) && IsNumberTag(b.tag)) {
    double x = 0, y = 0;
    ValueToDouble(&a, &x);
    ValueToDouble(&b, &y);
    return NearlyEqual(x, y) || (std::isnan(x) && std::isnan(y));
  }
  return ValuesEqual(&a, &b) != 0;
}

namespace {

// The server's text as a Char column of the width holds it: a longer text was cut to the
// width when the row was read, and is that row still.
bool SameTextAsHeld(const Value &before, const Value &server, int width) {
  if (ValuesEqual(&before, &server)) return true;
  if (before.tag != kTagChar || server.tag != kTagChar || width < 1) return false;
  const char *text = GetValueString(&server);
  if (!text || std::strlen(text) <= static_cast<std::size_t>(width)) return false;
  std::string held(static_cast<std::size_t>(width) + 1, '\0');
  strcpyn(held.data(), text, held.size());
  Value cut{};
  if (!MakeValue(&cut, kTagChar, held.c_str())) return false;
  const bool same = ValuesEqual(&before, &cut) != 0;
  FreeValue(&cut);
  return same;
}

// One column's state: changed here (now differs from before), on the server (the server's
// value differs from before), both or neither. A missing value (null) differs.
int ColumnState(const DbfColumn &column, const Value *now, const Value *server) {
  const Value &before = column.value;
  int state = kConflictUnchanged;
  if (!now || !SameColumnValue(before, *now)) state = kConflictLocal;
  bool differs = true;
  if (server) {
    const unsigned tag = before.tag;
    differs = (tag == kTagDecimal || tag == kTagFloat) ? !NumbersEqualAtScale(column.decimals, before, *server)
                                                       : !SameTextAsHeld(before, *server, column.width);
  }
  if (differs) state = state == kConflictLocal ? kConflictBoth : kConflictServer;
  return state;
}

}  // namespace

int CompareServerRow(const DbfColumn *before, const DbfColumn *now, const DbfColumn *server, int *states,
                     int count) {
  int changed = 0;
  for (int i = 0; i < count; ++i) {
    states[i] = ColumnState(before[i], now ? &now[i].value : nullptr, server ? &server[i].value : nullptr);
    if (states[i] == kConflictServer || states[i] == kConflictBoth) ++changed;
  }
  return changed;
}

void MapColumnStatesByMode(int mode, int *states, int count) {
  for (int i = 0; i < count; ++i) {
    switch (states[i]) {
      case kConflictUnchanged: states[i] = kDecisionNothing; break;
      case kConflictLocal: states[i] = kDecisionLocal; break;
      case kConflictServer:
        // A column only the other client changed keeps its value whichever side wins:
        // the local side holds nothing of its own there, only the value as it was read.
        if (mode == 1 || mode == 3 || mode == 4) states[i] = kDecisionServer;
        break;
      case kConflictBoth:
        if (mode == 1 || mode == 3) states[i] = kDecisionLocal;
        else if (mode == 4) states[i] = kDecisionServer;
        break;
      default: break;
    }
  }
}

int RunConflictDialog(const DbfColumn *before, const DbfColumn *now, const DbfColumn *server, int *states, int count,
                      int keyColumn, const ConflictObject *object) {
  ConflictRecord r;
  r.title = now && server ? kResTitleBoth : (now ? kResTitleServerGone : kResTitleLocalGone);
  for (int i = 0; i < count; ++i) {
    Entry e;
    e.name = before[i].name;
    e.column = i;
    e.key = i == keyColumn && now;
    e.oldText = ConflictValueText(before[i].value);
    e.hasNew = now != nullptr;
    e.hasServer = server != nullptr;
    if (now) e.newText = ConflictValueText(now[i].value);
    if (server) e.serverText = ConflictValueText(server[i].value);
    const int state = states[i];
    if (now && server) {
      if (state == kConflictServer || state == kConflictBoth) {
        e.checks = true;
        e.choice = state == kConflictServer ? 1 : 0;
      } else if (i == keyColumn) {
        e.choice = 10;  // shown for reference only
      } else {
        continue;
      }
    }
    r.entries.push_back(e);
  }
  // The object follows the columns when it is one of the things that differ.
  const int slots = count + (object ? 1 : 0);
  if (object && (states[count] == kConflictServer || states[count] == kConflictBoth)) {
    Entry e;
    e.name = LoadResString(kResObjectEntry);
    e.column = count;
    e.oldText = object->oldText;
    e.hasNew = object->hasNew;
    e.hasServer = object->hasServer;
    e.newText = object->newText;
    e.serverText = object->serverText;
    if (object->hasNew && object->hasServer) {
      e.checks = true;
      e.choice = states[count] == kConflictServer ? 1 : 0;
    }
    r.entries.push_back(e);
  }
  RunDialog(kDialogKindModal, kConflictDialog, kDialogStyle, ConflictProc, &r);
  const int answer = r.answer;
  for (int i = 0; i < slots; ++i) {
    if (answer == 3) {
      // The local values win where they are values of this side: a column only the server
      // changed keeps the server's, unless the server lost the row (it goes back whole).
      states[i] = states[i] == kConflictUnchanged                ? kDecisionNothing
                  : states[i] == kConflictServer && server != nullptr ? kDecisionServer
                                                                    : kDecisionLocal;
    } else if (answer == 4) {
      states[i] = states[i] == kConflictUnchanged   ? kDecisionNothing
                  : states[i] == kConflictLocal      ? kDecisionLocal
                                                     : kDecisionServer;
    }
  }
  if (answer != 3 && answer != 4) {
    MapColumnStatesByMode(1, states, slots);
    if (answer == 1)
      for (const Entry &e : r.entries) states[e.column] = e.choice;
  }
  return answer;
}

}  // namespace cv
