// The save prompts before tables close, and the walk over every open table that Close All
// and the exit make. Nothing is closed here: the walk only saves or discards each table's
// edits as the user answers, and stops at the first Cancel (or failed save) with every
// table, its edits and every window left as they were; the caller closes the tables only
// when the whole walk went through.
#include "app/close_prompts.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/app_internal.h"
#include "statements/command_info/command_info.h"
#include "dialogs/dialog_runner.h"
#include "foundation/error_stack.h"
#include "dialogs/help.h"
#include "language/interpreter/interpreter.h"
#include "windows/map/map_window.h"
#include "foundation/message_box.h"
#include "tables/open_tables.h"
#include "foundation/message_ids.h"
#include "platform/framework/framework.h"
#include "platform/framework/framework_app.h"
#include "platform/framework/fw_dialogs.h"
#include "platform/framework/fw_display.h"
#include "settings/preferences.h"
#include "language/programs/programs.h"
#include "foundation/res_string.h"
#include "tables/edits/row_edit.h"
#include "language/statements/statement_files.h"
#include "tables/table_hooks.h"
#include "tables/table_versions.h"
#include "themes/theme_record.h"
#include "windows/map/label_settings.h"
#include "foundation/value.h"
#include "windows/registry/window_registry.h"

namespace cv {

namespace {

constexpr int kBeforeCloseHandlerSlot = 10;
constexpr int kCaptionBytes = 80;

int g_exitGuard = 0;
int g_interactiveClose = 0;
int g_continue = 1;
int g_answerForAll = 0;
int g_windowsWarned = 0;
int g_discardWithoutPrompt = 0;
const char *g_discardSignal = nullptr;  // the signal that ended the run, or none

std::string ResText(unsigned id) {
  return ResStringExists(id) ? std::string(LoadResString(id)) : std::string();
}

// The resource text with the one %s filled (the text is ours, the argument is not).
std::string FormatRes(unsigned id, const char *argument) {
  std::string format = ResText(id);
  std::string out;
  std::size_t at = format.find("%s");
  if (at == std::string::npos) return format;
  out = format.substr(0, at);
  out += argument ? argument : "";
  out += format.substr(at + 2);
  return out;
}

bool InsideWalk() { return g_exitGuard != 0; }

// The table's base storage, or null for queries and views.
TableStorage *BaseStorage(TableRecord *table) {
  if (!table || table->storageClass != kClassBase || table->memberCount < 1) return nullptr;
  return table->members[0];
}

struct SeveralTablesDialog {
  const char *name;
  int answer;
};

int SeveralTablesProc(FwObject dialog, FwEvent *event) {
  auto *rec = static_cast<SeveralTablesDialog *>(GetWinData(dialog));
  if (!rec) return 0;
  if (event->code == kFwEventCreate) {
    SetWinText(GetDlgCtl(dialog, 8), rec->name);
  } else if (event->code == kFwEventCommand) {
    int id = event->param;
    if (id == kChoiceSave || id == kChoiceCancel || id == kChoiceSaveAll || id == kChoiceDiscard ||
        id == kChoiceDiscardAll) {
      rec->answer = id;
      CloseDialogWindow(dialog);
    } else if (id == 7) {
      ShowHelpById(1, kDialogSaveSeveral);
    }
  }
  return 0;
}

// Dialog 3621: the answer (Cancel when nobody answers or dialogs are suppressed).
int AskSeveralTables(const char *name) {
  SeveralTablesDialog rec{name, kChoiceCancel};
  RunDialog(kDialogKindModal, kDialogSaveSeveral, kDialogStyle, SeveralTablesProc, &rec);
  return rec.answer;
}

// The single table's prompt: Save (1), Discard (5) or Cancel (2).
int AskOneTable(const char *name, int allowCancel) {
  std::string text = FormatRes(kMsgSaveEditsQuestion, name);
  // With nobody to answer (no scripted answer in a headless run) the box would take its
  // first button, Save: the prompt is cancelled instead, as every unanswered dialog is, so
  // the user's files are neither written nor their edits dropped behind their back. A box
  // the user answered on the desktop does what was pressed.
  const bool scripted = ScriptedAnswersLeft() > 0;
  int index = ShowButtonMessage(GetButtonCaption(11), GetButtonCaption(7),
                                allowCancel ? GetButtonCaption(1) : nullptr, "%s", text.c_str());
  const bool unanswered = !scripted && !(IsFwDisplayOpen() && LastButtonMessageAnswered());
  if (unanswered && allowCancel) return kChoiceCancel;
  if (index == 0) return kChoiceSave;
  if (index == 1) return kChoiceDiscard;
  return kChoiceCancel;
}

struct WorkLossDialog {
  unsigned caption;
  unsigned text;
  int button;
};

int WorkLossProc(FwObject dialog, FwEvent *event) {
  auto *rec = static_cast<WorkLossDialog *>(GetWinData(dialog));
  if (!rec) return 0;
  if (event->code == kFwEventCreate) {
    SetWinText(dialog, ResText(rec->caption).c_str());
    SetWinText(GetDlgCtl(dialog, 3), ResText(rec->text).c_str());
  } else if (event->code == kFwEventCommand) {
    int id = event->param;
    if (id == 1) {
      // Save the session as a workspace first; the dialog stays when that failed.
      const AppHooks &hooks = GetAppHooks();
      if (hooks.writeWorkspace && hooks.writeWorkspace(nullptr)) {
        rec->button = 1;
        CloseDialogWindow(dialog);
      } else if (!hooks.writeWorkspace) {
        PostError(4, kMsgWorkspaceWriterMissing, nullptr, nullptr);
        ReportErrors(1);
      }
    } else if (id == 2 || id == 4) {
      rec->button = id;
      CloseDialogWindow(dialog);
    } else if (id == 5) {
      ShowHelpById(1, kDialogWorkLoss);
    }
  }
  return 0;
}

// Dialog 3622: 1 to go on (the workspace was saved, or the user accepts the loss).
int ConfirmWorkLoss(unsigned text, unsigned caption) {
  WorkLossDialog rec{caption, text, 2};
  RunDialog(kDialogKindModal, kDialogWorkLoss, kDialogStyle, WorkLossProc, &rec);
  return rec.button == 1 || rec.button == 4 ? 1 : 0;
}

bool ExitWorkspaceFlagsSet() {
  unsigned char flags[2] = {};
  GetPreference(flags, kPrefGeneral, 6, 2);
  return flags[0] || flags[1];
}

// Within an exit that saves the exit workspace nothing shown is lost, provided something
// can write that workspace: without a writer the work is at risk as in any other close.
bool ExitWorkspaceKeepsWork() {
  return InsideWalk() && ExitWorkspaceFlagsSet() && GetAppHooks().writeWorkspace != nullptr;
}

// The maps are looked at here; layers built later report through the hook.
bool WindowWorkAtRisk(TableRecord *table) {
  if (MapWorkAtRisk(table)) return true;
  // Closing every table takes every window: a changed layout or legend goes too.
  if (!table && (LayoutWorkAtRisk(0) || LegendWorkAtRisk(0))) return true;
  const CloseWarningHooks &hooks = GetCloseWarningHooks();
  return hooks.windowWorkAtRisk && hooks.windowWorkAtRisk(table);
}

// Dropped edits, told so: nothing is lost without a word. A warning: the statements that
// made the edits ran, and the run's status tells of them.
int DiscardEdits(TableRecord *table, TableStorage *storage, bool report) {
  int ok = RollbackTable(storage);
  if (report) {
    if (g_discardSignal) PostError(kSeverityWarning, kMsgEditsDiscardedBySignal, table->name, g_discardSignal);
    else PostError(kSeverityWarning, kMsgEditsDiscardedAtEnd, table->name, nullptr);
    ReportErrors(1);
  }
  return ok || !GetTableEngineHooks().hasUnsavedEdits(table) ? 1 : 0;
}

int ShellAskSaveBeforeClose(TableRecord *table, int allowCancel, int activateFrame) {
  return AskSaveBeforeClose(table, allowCancel, activateFrame);
}

int WalkTablesBeforeClosing(int ask) { return CloseAllTables(ask); }

// Menu command 104 is Close All; other commands go on to whatever handled them before.
constexpr long kCloseAllCommand = 104;

int RunMenuCommandHook(long id) {
  if (id == kCloseAllCommand) return RunCloseAllCommand();
  return kMenuCommandNotMine;
}

int (*g_typeClosePrompts[kWindowTypeCount])(FwObject window) = {};

// Close Window Interactive: map windows ask before work is lost, and so do the window types
// whose layer set a question of its own; other windows close.
int ConfirmWindowClose(FwObject window) {
  int type = 0;
  if (GetWindowTypeAndData(window, &type, nullptr) && type > 0 && type < kWindowTypeCount &&
      g_typeClosePrompts[type])
    return g_typeClosePrompts[type](window);
  MapWindowRecord *map = GetMapRecord(window);
  return map ? ConfirmMapWindowClose(window, map) : 1;
}

}  // namespace

int ConfirmWindowWorkLoss(unsigned text, unsigned caption) { return ConfirmWorkLoss(text, caption); }

void SetWindowTypeClosePrompt(int windowType, int (*confirm)(FwObject window)) {
  if (windowType > 0 && windowType < kWindowTypeCount) g_typeClosePrompts[windowType] = confirm;
}

int GetExitGuard() { return g_exitGuard; }
void SetExitGuard(int value) { g_exitGuard = value; }
void SetDiscardWithoutPrompt(int on, const char *signalName) {
  g_discardWithoutPrompt = on;
  g_discardSignal = on ? signalName : nullptr;
}
int GetAnswerForAll() { return g_answerForAll; }

int NotifyTableClosing(const char *name) {
  SetCommandInfo(2, kTagLogical, 1);
  if (LoadedProgramCount() > 0) {
    SetCommandInfo(1, kTagChar, name ? name : "");
    CallProgramHandlers(kBeforeCloseHandlerSlot);
  }
  Value answer{};
  std::int32_t n = 1;
  if (GetCommandInfo(&answer, 2)) {
    if (answer.tag == kTagLogical) {
      n = 1;
    } else if (!ValueToLong(&answer, &n)) {
      n = 1;
    }
  }
  FreeValue(&answer);
  return n == 2 || n == 3 ? static_cast<int>(n) : 1;
}

int CheckTableWindows(TableRecord *table) {
  if (!WindowWorkAtRisk(table)) return 1;
  if (ExitWorkspaceKeepsWork()) return 1;
  g_windowsWarned = 1;
  return ConfirmWorkLoss(kMsgTableWorkLost, kResLayerWorkCaption);
}

int AskSaveBeforeClose(TableRecord *table, int allowCancel, int activateFrame) {
  if (!table) return 1;
  int programAnswer = NotifyTableClosing(table->name);
  if (programAnswer == 2) g_answerForAll = kChoiceSaveAll;
  if (programAnswer == 3) g_answerForAll = kChoiceDiscardAll;
  // A single Close Table Interactive (the only way here outside a walk) warns about work
  // its table's maps would lose; a walk asked once, before it began.
  if (programAnswer == 1 && !InsideWalk() && !CheckTableWindows(table)) return 0;
  TableStorage *storage = BaseStorage(table);
  if (!storage) return 1;
  const TableEngineHooks &engine = GetTableEngineHooks();
  if (!engine.hasUnsavedEdits(table)) return 1;
  if (storage->fastEdit) return SaveTableEdits(storage, 1) ? 1 : 0;
  int choice = 0;
  if (IsRemoteLinkedTable(storage) && programAnswer != 1) {
    // A linked table follows the program's answer even for a single close.
    choice = programAnswer == 2 ? kChoiceSave : kChoiceDiscard;
  } else if (g_discardWithoutPrompt) {
    return DiscardEdits(table, storage, true);
  } else {
    if (activateFrame) {
      FwObject frame = GetFwFrame();
      if (frame) EnableWin(frame, 1);
    }
    if (!InsideWalk()) {
      choice = AskOneTable(table->name, allowCancel);
    } else if (g_answerForAll == kChoiceSaveAll || g_answerForAll == kChoiceDiscardAll) {
      choice = g_answerForAll;
    } else {
      choice = AskSeveralTables(table->name);
      g_answerForAll = choice;
    }
  }
  if (choice == kChoiceSave || choice == kChoiceSaveAll) return SaveTableEdits(storage, 1) ? 1 : 0;
  if (choice == kChoiceDiscard || choice == kChoiceDiscardAll) return DiscardEdits(table, storage, false);
  return 0;
}

int ConfirmCloseWithUnsavedWork() {
  if (ExitWorkspaceKeepsWork()) return 1;
  if (!WindowWorkAtRisk(nullptr)) return 1;
  int programAnswer = NotifyTableClosing("1_WINDOW");
  if (programAnswer == 2) {
    const AppHooks &hooks = GetAppHooks();
    if (hooks.writeWorkspace) return hooks.writeWorkspace(nullptr) ? 1 : 0;
    PostError(4, kMsgWorkspaceWriterMissing, nullptr, nullptr);
    return 0;
  }
  if (programAnswer == 3) return 1;
  return ConfirmWorkLoss(kMsgTableWorkLost, kResCloseAllCaption);
}

int WarnExitWorkLost() {
  if (!ExitWorkspaceWanted() || GetAppHooks().writeWorkspace) return 0;
  if (!WindowWorkAtRisk(nullptr)) return 0;
  PostError(1, kMsgExitWorkLost, nullptr, nullptr);
  ReportErrors(1);
  return 1;
}

int CloseAllTables(int ask) {
  if (IsModalState() || GetModalDepth() > 0) {
    std::string caption = ResText(kResApplicationTitle);
    if (caption.size() >= kCaptionBytes) caption.resize(kCaptionBytes - 1);
    ShowFwMessageBox(GetFwFrame(), ResText(kMsgCloseRefusedModal).c_str(), caption.c_str(), 0x1010);
    return 0;
  }
  if (ask && !ConfirmCloseWithUnsavedWork()) return 0;
  int outerGuard = g_exitGuard;
  g_interactiveClose = ask;
  g_continue = 1;
  g_exitGuard = 1;
  g_answerForAll = 0;
  // Tables kept open by the Close All menu command are not offered.
  for (TableRecord *t = FirstOpenTable(0); t && g_continue == 1; t = t->next)
    if (!(GetCloseAllFlag() && t->keepOpen)) g_continue = AskSaveBeforeClose(t, 1, 1);
  // An exit request keeps its own guard up around the walk.
  g_exitGuard = outerGuard;
  g_interactiveClose = 0;
  g_answerForAll = 0;
  g_discardWithoutPrompt = 0;
  g_discardSignal = nullptr;
  return g_continue;
}

// ---- Work shown in map windows -----------------------------------------------------------------

namespace {

constexpr int kPrefCosmeticWarning = 46;
constexpr char kWindowClosingName[] = "1_WINDOW";

bool CosmeticWarningOn() {
  unsigned char flag[2] = {1, 0};
  GetPreference(flag, kPrefMap, kPrefCosmeticWarning, 2);
  return flag[0] || flag[1];
}

// A layer made from another layer's table (a theme) is not what the user's tables show.
bool IsDerivedLayer(const LayerRecord *layer) {
  return layer && layer->table && layer->table->tableType == kTableThematic;
}

constexpr int kPrefThemeWarning = 50;

bool ThemeWarningOn() {
  unsigned char flag[2] = {1, 0};
  GetPreference(flag, kPrefMap, kPrefThemeWarning, 2);
  return flag[0] || flag[1];
}

// A theme the user made in this session: only a workspace saved from now on keeps it. One
// that a workspace made again, or that a workspace saved since holds, is in that workspace
// already.
bool UnsavedTheme(const LayerRecord *layer) {
  return IsThemeLayer(layer) && !(layer->theme->rangeFlags & kRangeWorkspace);
}

// Whether the themes drawn over this base layer (the thematic layers of its table above it,
// up to the next layer of that table that is no theme) hold one no workspace keeps.
bool BaseLayerThemeAtRisk(const MapWindowRecord *map, const LayerRecord *base) {
  if (!ThemeWarningOn()) return false;
  bool unsaved = false;
  for (int i = 0; LayerRecord *l = GetMapLayer(map, i); ++i) {
    if (l == base) return unsaved;
    if (l->table != base->table) continue;
    if (IsThemeLayer(l)) unsaved = unsaved || UnsavedTheme(l);
    else unsaved = false;
  }
  return false;
}

constexpr int kPrefLabelWarning = 48;

bool LabelWarningOn() {
  unsigned char flag[2] = {1, 0};
  GetPreference(flag, kPrefMap, kPrefLabelWarning, 2);
  return flag[0] || flag[1];
}

// Labels the user moved or changed on a plain layer since a workspace made or kept them.
bool LayerLabelsAtRisk(const LayerRecord *layer) {
  return layer && !IsThemeLayer(layer) && LabelWarningOn() && HasUnsavedLabelEdits(GetLayerLabels(layer));
}

bool MapLabelsAtRisk(const MapWindowRecord *map) {
  if (!map) return false;
  for (int i = 0; LayerRecord *l = GetMapLayer(map, i); ++i)
    if (!IsDerivedLayer(l) && LayerLabelsAtRisk(l)) return true;
  return false;
}

bool MapThemesAtRisk(const MapWindowRecord *map) {
  if (!map || !ThemeWarningOn()) return false;
  for (int i = 0; LayerRecord *l = GetMapLayer(map, i); ++i)
    if (UnsavedTheme(l)) return true;
  return false;
}

template <typename F>
void ForEachMap(F f) {
  WindowCursor cursor;
  for (FwObject w = NextDocWindow(true, &cursor); w; w = NextDocWindow(false, &cursor)) {
    MapWindowRecord *map = GetMapRecord(w);
    if (map && f(w, map)) return;
  }
}

}  // namespace

int CosmeticObjectsAtRisk(const MapWindowRecord *map, const TableRecord *table) {
  if (!map || !CosmeticWarningOn()) return 0;
  if (table && (table->memberCount < 1 || !table->members[0])) return 0;
  // Nothing but a workspace keeps cosmetic objects: they are at risk unless one saved them
  // (or made them) and nothing was drawn, moved or erased since. Rows whose objects were
  // all erased hold nothing to lose.
  if (!MapHasCosmeticObjects(map) || CosmeticObjectsKept(map)) return 0;
  if (!table || InsideWalk()) return 1;
  // One table closing: the objects go only when no other table keeps the map open.
  for (int i = 0; LayerRecord *l = GetMapLayer(map, i); ++i)
    if (l->table && l->table != table && !IsDerivedLayer(l)) return 0;
  return 1;
}

int LayerLossWarnings(const MapWindowRecord *map, const LayerRecord *layer, const TableRecord *table) {
  if (!map || !layer || IsDerivedLayer(layer)) return 0;
  // A thematic layer loses only its own theme.
  if (IsThemeLayer(layer)) return ThemeWarningOn() && UnsavedTheme(layer) ? 1 : 0;
  if (BaseLayerThemeAtRisk(map, layer)) return 1;
  if (LayerLabelsAtRisk(layer)) return 1;
  return CosmeticObjectsAtRisk(map, table);
}

int MapWorkAtRisk(TableRecord *table) {
  int found = 0;
  ForEachMap([&](FwObject window, MapWindowRecord *map) {
    if (!table) {
      found = CosmeticObjectsAtRisk(map, nullptr) || MapThemesAtRisk(map) || MapLabelsAtRisk(map) ? 1 : 0;
      return found != 0;
    }
    bool shown = false;
    for (int i = 0; LayerRecord *l = GetMapLayer(map, i); ++i) {
      if (l->table != table) continue;
      if (LayerLossWarnings(map, l, table)) {
        found = 1;
        return true;
      }
      shown = shown || !IsDerivedLayer(l);
    }
    // The table's layers leave the map, and with them their frames of the map's changed
    // cartographic legends (the whole legend when the map closes with them).
    if (shown && LegendWorkAtRisk(window)) found = 1;
    return found != 0;
  });
  return found;
}

int ConfirmMapWindowClose(FwObject window, MapWindowRecord *map) {
  if (!map) return 1;
  if (NotifyTableClosing(kWindowClosingName) == 3) return 1;
  // A changed layout that frames the map is left with an empty frame; a changed legend of
  // the map goes with it.
  if (LayoutWorkAtRisk(window) || LegendWorkAtRisk(window)) {
    ActivateAppWindow(window);
    return ConfirmWorkLoss(kMsgMapFrameWorkLost, kResMapWorkCaption);
  }
  // The map's own objects, themes and edited labels go with it whatever tables stay open.
  if (!CosmeticObjectsAtRisk(map, nullptr) && !MapThemesAtRisk(map) && !MapLabelsAtRisk(map)) return 1;
  ActivateAppWindow(window);
  return ConfirmWorkLoss(kMsgLayerWorkLost, kResLayerWorkCaption);
}

int ConfirmRemoveLayer(FwObject window, MapWindowRecord *map, LayerRecord *layer, int *asked) {
  if (!map || !layer || !LayerLossWarnings(map, layer, layer->table)) return 1;
  ActivateAppWindow(window);
  if (asked) *asked = 1;
  return ConfirmWorkLoss(kMsgLayerWorkLost, kResLayerWorkCaption);
}

int RunCloseAllCommand() {
  SetCloseAllFlag(1);
  // Echoed as typed, as the other commands that are statements are.
  return RunStatementText(LoadResString(kMsgCloseAllStatement), 0);
}

int CloseAll(int ask) {
  if (ask && !CloseAllTables(ask)) return 0;
  // Every document window goes, also those no table holds open (a layout, whose frames
  // would only turn empty): the user was asked above about work they would lose.
  std::vector<FwObject> windows;
  WindowCursor cursor;
  while (AppWindowRecord *r = NextWindowRecord(&cursor)) windows.push_back(r->window);
  for (FwObject w : windows)
    if (IsWindowInList(w)) CloseDocumentWindow(w, false);
  CloseAllTablesButKeptOpen();
  char empty[260] = {};
  SetPreference(empty, kPrefLastWorkspace, 0, 260);
  g_continue = 0;
  return 1;
}

void InstallClosePrompts() {
  ClosePromptHooks hooks;
  hooks.askSaveBeforeClose = ShellAskSaveBeforeClose;
  hooks.closeAll = CloseAll;
  hooks.confirmWindowClose = ConfirmWindowClose;
  hooks.confirmRemoveLayer = ConfirmRemoveLayer;
  SetClosePromptHooks(hooks);
  AddMenuCommandHandler(RunMenuCommandHook);
  // The exit asks through the shell's hook; the tables close after the session is saved.
  AppHooks app = GetAppHooks();
  app.closeAllTables = WalkTablesBeforeClosing;
  SetAppHooks(app);
}

}  // namespace cv
