// What happens before tables close: the save prompt for a table with unsaved edits
// (Save, Discard, Cancel), the walk over every open table that Close All and the exit
// make (with "save all" and "discard all" answers and the running programs' own answer),
// and the warning before window work that closing would lose.
//
// The statements of the table layer reach the shell's prompts through ClosePromptHooks;
// without the shell they close at once, as they always did.
#pragma once

#include "platform/framework/framework.h"
#include "tables/table_record.h"

namespace cv {

struct MapWindowRecord;
struct LayerRecord;

// Texts and dialogs (the wording is in 80_app.txt).
enum ClosePromptText : unsigned {
  kResLayoutCaption = 18000,
  kResLegendCaption = 18002,
  kResMapWorkCaption = 18004,
  kResCloseAllCaption = 18006,
  kResLayerWorkCaption = 18007,
  kDialogSaveSeveral = 3621,      // control 8: the table's name
  kDialogWorkLoss = 3622,         // control 3: the warning's text
};

// Answers of the save choice of several tables (dialog 3621's buttons).
enum SaveChoice : int {
  kChoiceSave = 1,
  kChoiceCancel = 2,
  kChoiceSaveAll = 4,
  kChoiceDiscard = 5,
  kChoiceDiscardAll = 6,
};

// What the lower layers call. askSaveBeforeClose: 1 to go on closing the table, 0 to keep
// it (Cancel, or a save that failed). closeAll: the Close All statement's work; 0 when the
// user kept the tables.
struct ClosePromptHooks {
  int (*askSaveBeforeClose)(TableRecord *table, int allowCancel, int activateFrame) = nullptr;
  int (*closeAll)(int ask) = nullptr;
  // Close Window Interactive: 1 to close the window, 0 when the user keeps it (work that
  // closing would lose was found and the warning cancelled).
  int (*confirmWindowClose)(FwObject window) = nullptr;
  // Remove Map Layer Interactive, before one layer goes: 1 to remove it, 0 when the user
  // keeps it. *asked is set when the warning was shown. Null: the layer goes.
  int (*confirmRemoveLayer)(FwObject window, MapWindowRecord *map, LayerRecord *layer, int *asked) = nullptr;
};
void SetClosePromptHooks(const ClosePromptHooks &hooks);
// The shell's Close Window Interactive question for a window type whose layer asks its own
// (layouts, cartographic legends): 1 to close the window, 0 to keep it. One per type; null
// takes it back (the window then closes as other windows do).
void SetWindowTypeClosePrompt(int windowType, int (*confirm)(FwObject window));
// Never null members: the defaults close without asking.
const ClosePromptHooks &GetClosePromptHooks();

// What the window layers tell the prompts: whether closing the table (null: every table)
// would lose work shown in a window (a theme, labels or cosmetic objects not saved in a
// workspace, a changed layout or legend). Null: no such work exists in this build.
struct CloseWarningHooks {
  int (*windowWorkAtRisk)(TableRecord *table) = nullptr;
};
void SetCloseWarningHooks(const CloseWarningHooks &hooks);
const CloseWarningHooks &GetCloseWarningHooks();

// ---- The shell's prompts ----------------------------------------------------------------------

// Set by the Close All menu command before it runs its statement; cleared by the statement.
void SetCloseAllFlag(int value);
int GetCloseAllFlag();
// Closes every open table; while the close-all flag is set, the tables marked keep-open
// stay.
int CloseAllTablesButKeptOpen();
// The exit guard: set while an exit request or a walk over the tables runs.
int GetExitGuard();
void SetExitGuard(int value);

// Asks about every open table in turn (the tables stay open: the caller closes them).
// 1 when every table was dealt with, 0 when the user cancelled, a save failed, or a modal
// state forbids closing now.
int CloseAllTables(int ask);
// 1 to go on with closing the table, 0 to keep it open with its edits.
int AskSaveBeforeClose(TableRecord *table, int allowCancel, int activateFrame);
// 1 when nothing would be lost or the user chose to go on.
int ConfirmCloseWithUnsavedWork();
// An exit nobody is asked about (input ended, or an exit without prompts) whose exit
// workspace was meant to keep the work shown in windows, with no workspace writer to keep
// it: a warning says the work is lost. 1 when it warned.
int WarnExitWorkLost();
int CheckTableWindows(TableRecord *table);
// The Close All statement: with ask the walk first; 0 when the user kept the tables.
int CloseAll(int ask);
// Asks the running programs' before-close handlers about the name ("1_WINDOW" for window
// work): 1 ask as usual, 2 save, 3 discard (or: no warning).
int NotifyTableClosing(const char *name);
// When nobody can answer any more: every further table is discarded without a prompt,
// each discard reported, as at the end of input (50500) or, with the name of the signal
// that ended the run, as ended by it (50503). Off again after the walk.
void SetDiscardWithoutPrompt(int on, const char *signalName = nullptr);
// The answer for all of the walk running now (0 none).
int GetAnswerForAll();

// ---- Work shown in windows ---------------------------------------------------------------------
// Cosmetic objects of the map that no workspace keeps (the preference of section 4 at 46
// on): drawn, moved or erased since a workspace last saved or made them. With a table: only when closing that table would take the map with it (during a
// walk over all tables: always).
int CosmeticObjectsAtRisk(const MapWindowRecord *map, const TableRecord *table);
// What closing the layer's table would lose in the map; 1 when anything: a theme no
// workspace made or kept (the preference of section 4 at 50 on) over the layer, or the
// layer's own when it is thematic; else labels the user edited since a workspace made or
// kept them (section 4 at 48), or the cosmetic objects.
int LayerLossWarnings(const MapWindowRecord *map, const LayerRecord *layer, const TableRecord *table);
// Whether closing the table (null: every table) loses work shown in a map window: for
// every table, any theme and any edited label no workspace keeps count as well.
int MapWorkAtRisk(TableRecord *table);
// A layout changed since it was made or since a workspace made or kept it (the layout
// close warning of section 17 at 6 on); with a window, only a layout that frames it.
int LayoutWorkAtRisk(FwObject shown);
// A cartographic legend changed since it was made or since a workspace kept it (the legend
// close warning of section 12 at 968 on); with a map window, only a legend of that map.
int LegendWorkAtRisk(FwObject map);
// Before a map window closes: the programs' answer, then the warning (dialog 3622): of a
// changed layout that frames the map or a changed legend of it first, then of the map's
// own work. 1 to close.
int ConfirmMapWindowClose(FwObject window, MapWindowRecord *map);
// Before Remove Map Layer Interactive takes a layer out: the warning (dialog 3622, text
// 3931) when the layer's going loses work (the cosmetic objects of a map it is the last
// table of); *asked set when it was shown. 1 to go on.
int ConfirmRemoveLayer(FwObject window, MapWindowRecord *map, LayerRecord *layer, int *asked);
// The warning before window work is lost (dialog 3622 with the text and caption given):
// 1 to go on (a workspace was saved, or the user accepts the loss), 0 to keep the work.
int ConfirmWindowWorkLoss(unsigned text, unsigned caption);
// Menu command 104: Close All with the close-all flag set (keep-open tables stay).
int RunCloseAllCommand();

// Installs the shell's prompts into ClosePromptHooks.
void InstallClosePrompts();

}  // namespace cv
