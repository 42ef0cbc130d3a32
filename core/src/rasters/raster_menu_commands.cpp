// Menu commands 413 (modify the registration of an image table) and 414 (adjust the display
// of an image table), the table chooser they share, and the installation of the two image
// windows and the commands.
#include <string>
#include <vector>

#include "dialogs/dialog_controls.h"
#include "dialogs/dialog_runner.h"
#include "rasters/image_adjustment_window.h"
#include "rasters/image_registration.h"
#include "rasters/image_registration_window.h"
#include "tables/open_tables.h"
#include "platform/framework/fw_dialogs.h"
#include "rasters/raster_images.h"
#include "language/statements/statement_files.h"
#include "dialogs/table_lists.h"
#include "tables/table_hooks.h"
#include "tables/table_record.h"

namespace cv {

// Routes two menu commands to the image registration and image adjustment windows and hooks both
// windows into the program. Each command first settles on one open table that passes its filter,
// asking the user only when several qualify, then opens its window on that table's raster record
// with a commit callback. InstallImageWindows has to run before the menu ids reach
// RasterMenuCommand.
void InstallImageWindows();

namespace {

constexpr unsigned kTableChooserTemplate = 6410;
constexpr long kCommandModifyRegistration = 413;
constexpr long kCommandAdjustImageStyles = 414;

// A record without an open image fails, as does any kind other than image or grid, such as a WMS
// layer.
bool IsPlainRasterOrGridTable(const TableRecord *table) {
  const RasterTableRecord *r = GetTableRasterRecord(table);
  return r && r->image && (r->kind == kRasterImage || r->kind == kRasterGrid);
}

bool IsPlainImageTable(const TableRecord *table) {
  const RasterTableRecord *r = GetTableRasterRecord(table);
  return r && r->image && r->kind == kRasterImage;
}

// The combo predicate receives only the table info, so the filter reaches it through this global.
// It is set just while the chooser runs; when null, the predicate rejects every table.
bool (*g_filter)(const TableRecord *) = nullptr;

std::uint16_t ChooserPredicate(const DialogTableInfo *t) {
  if (!t || t->hidden || !g_filter) return 0;
  const TableRecord *table = FindTable(t->name);
  return table && g_filter(table) ? 1 : 0;
}

struct Chooser {
  std::string chosen;
};

// Returns 1 for an event it handled and 0 otherwise. Cancel leaves the chosen name empty, which
// the caller reads as no choice.
int ChooserProc(FwObject dialog, FwEvent *event) {
  auto *c = static_cast<Chooser *>(GetWinData(dialog));
  if (!c) return 0;
  if (event->code == kFwEventCreate) {
    FillTableCombo(dialog, 4, ChooserPredicate, 0);
    if (FwObject combo = GetDlgCtl(dialog, 4)) SetListSel(combo, 0, 1);
    return 1;
  }
  if (event->code != kFwEventCommand) return 0;
  if (event->param == 1) {
    // Zeroed so that OK with nothing selected (index -1) yields an empty name.
    char name[256] = {};
    FwObject combo = GetDlgCtl(dialog, 4);
    const int index = combo ? GetListSelIndex(combo) : -1;
    if (index >= 0) GetListItemText(combo, index, name, sizeof name);
    c->chosen = name;
    EndFwDialog(dialog, kFwOk);
    return 1;
  }
  if (event->param == 2) {
    EndFwDialog(dialog, kFwCancel);
    return 1;
  }
  return 0;
}

// The open table the command works on: the only one that qualifies, or the user's choice.
TableRecord *ChooseImageTable(bool (*filter)(const TableRecord *)) {
  std::vector<TableRecord *> found;
  for (TableRecord *t = FirstOpenTable(0); t; t = t->next)
    if (!t->hidden && filter(t)) found.push_back(t);
  if (found.empty()) return nullptr;
  // With one match no dialog appears and no outcome is noted; with two or more the chooser opens.
  if (found.size() == 1) return found.front();
  g_filter = filter;
  Chooser c;
  OpenTemplateDialog(8, kTableChooserTemplate, 0, ChooserProc, &c);
  g_filter = nullptr;
  // The chooser is not one of the runner's: the command's caller hears how it ended.
  NoteDialogOutcome(c.chosen.empty() ? 0 : 1);
  if (c.chosen.empty()) return nullptr;
  // The dialog yields only a name, so the table is looked up and filtered again; null if either
  // step fails.
  TableRecord *t = FindTable(c.chosen.c_str());
  return t && filter(t) ? t : nullptr;
}

int RasterMenuCommand(long id) {
  if (id == kCommandModifyRegistration) {
    RunModifyRegistrationCommand();
    return 1;
  }
  if (id == kCommandAdjustImageStyles) {
    RunAdjustImageStylesCommand();
    return 1;
  }
  return kMenuCommandNotMine;
}

}  // namespace

int RunModifyRegistrationCommand() {
  TableRecord *table = ChooseImageTable(IsPlainRasterOrGridTable);
  RasterTableRecord *raster = table ? GetTableRasterRecord(table) : nullptr;
  if (!raster) return 0;
  auto *job = new RasterRegistrationJob;
  job->table = table;
  job->raster = raster;
  char path[1024] = {};
  GetTableFileName(table, path, sizeof path);
  job->tabPath = path;
  job->imagePath = path;
  // Once the window opens, the job must outlive this function because the commit callback receives
  // it; it is deleted here only if opening fails.
  if (!OpenRegistrationWindow(raster->image, raster->setup, table, CommitRegistrationEdit, job, 0)) {
    delete job;
    return 0;
  }
  return 1;
}

int RunAdjustImageStylesCommand() {
  TableRecord *table = ChooseImageTable(IsPlainImageTable);
  RasterTableRecord *raster = table ? GetTableRasterRecord(table) : nullptr;
  if (!raster) return 0;
  // Snapshot of the display settings, taken before the window can change them.
  raster->savedDisplay = raster->display;
  char path[1024] = {};
  GetTableFileName(table, path, sizeof path);
  return OpenImageAdjustWindow(raster, path, CommitImageAdjustment, table, 0);
}

void InstallImageWindows() {
  // Copies the current hooks and replaces one, so the others stay installed.
  TableEngineHooks engine = GetTableEngineHooks();
  engine.imageTable = OpenImageTableFile;
  SetTableEngineHooks(engine);
  InstallImageRegistrationWindow();
  InstallImageAdjustmentWindow();
  AddMenuCommandHandler(RasterMenuCommand);
}

}  // namespace cv
