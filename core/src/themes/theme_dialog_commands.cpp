// Create and Modify Thematic Map through Run Menu Command. Modify: the thematic layer of
// the front map (asked for with dialog 6630 when the map has several) is customised on a
// copy, and a changed theme is written back as the Set Shade and Set Legend statements a
// user could type, run as typed ones.
#include <cstdio>
#include <string>
#include <vector>

#include "default_theme.h"
#include "dialog_controls.h"
#include "dialog_runner.h"
#include "error_stack.h"
#include "help.h"
#include "interpreter.h"
#include "map_window.h"
#include "platform/framework/fw_dialogs.h"
#include "statement_files.h"
#include "theme_dialogs.h"
#include "theme_layers.h"
#include "theme_record.h"
#include "theme_statement_writer.h"
#include "window_registry.h"

namespace cv {

namespace {

constexpr unsigned kChooseThemeDialog = 6630;
constexpr unsigned kMsgNoThematicLayer = 47810;   // "The map ^0 has no thematic layer."
constexpr unsigned kMsgThemeNotWritten = 47811;   // "The theme of layer ^0 cannot be written..."
constexpr unsigned kMsgGridThemesNotAvailable = 47812;   // "... grids ... not available yet."
constexpr long kCommandCreateTheme = 307;
constexpr long kCommandModifyTheme = 308;

enum ChooseThemeControl : int { kChoLayers = 4, kChoTake = 5, kChoHelp = 6 };

struct ChooseThemeState {
  MapWindowRecord *map = nullptr;
  std::vector<int> layers;   // map layer index of each combo item
  int chosen = -1;           // layer index taken
};

int ChooseThemeProc(FwObject dialog, FwEvent *event) {
  auto *s = static_cast<ChooseThemeState *>(GetWinData(dialog));
  if (event->code == kFwEventCreate) {
    CenterDialog(dialog);
    ClearList(GetDlgCtl(dialog, kChoLayers));
    for (int i = 0; i < GetMapLayerCount(s->map); ++i) {
      LayerRecord *layer = GetMapLayer(s->map, i);
      if (!IsThemeLayer(layer)) continue;
      char name[256] = "";
      ThemeLayerName(layer, name, sizeof name);
      FillComboList(dialog, kChoLayers, name, 0);
      s->layers.push_back(i);
    }
    SetComboSelection(dialog, kChoLayers, 0);
    EnableWin(GetDlgCtl(dialog, kChoTake), !s->layers.empty());
    return 0;
  }
  if (event->code != kFwEventCommand) return 0;
  switch (event->param) {
    case kChoTake: {
      const int at = GetComboSelection(dialog, kChoLayers);
      if (at < 0 || at >= static_cast<int>(s->layers.size())) break;   // no layer: nothing to take
      s->chosen = s->layers[static_cast<std::size_t>(at)];
      CloseDialogWindow(dialog);
      break;
    }
    case 2: CloseDialogWindow(dialog); break;
    case kChoHelp: ShowHelpById(1, GetCurrentDialogId()); break;
    default: break;
  }
  return 0;
}

std::string WindowText(FwObject window) { return std::to_string(static_cast<long long>(window)); }

int ThemeMenuCommand(long id) {
  if (id == kCommandModifyTheme || id == kCommandCreateTheme) {
    FwObject front = GetFrontWindow();
    MapWindowRecord *map = GetMapRecord(front);
    if (!map) {
      PostError(4, kMsgMapWindowRequired, nullptr, nullptr);
      return 0;
    }
    return id == kCommandModifyTheme ? ModifyThemeCommand(front, map) : RunThemeWizard(front, map);
  }
  return kMenuCommandNotMine;
}

}  // namespace

int RunStatementList(const std::vector<std::string> &statements) {
  for (const std::string &text : statements)
    if (!RunStatementText(text.c_str(), 1)) return 0;
  return 1;
}

int RunThemeLegendStatement(FwObject window, int layerIndex, const ThemeRecord *theme, int prev) {
  const std::string text = ThemeSetLegendText(window, theme, layerIndex + 1, prev != 0);
  if (text.empty()) {
    PostError(4, kMsgThemeNotWritten, std::to_string(layerIndex + 1).c_str(), nullptr);
    return 0;
  }
  return RunStatementList({text});
}

int ApplyThemeStatements(FwObject window, int layerIndex, ThemeRecord *theme, int isNew) {
  if (!theme) return 0;
  std::string text;
  if (theme->themeType == kThemeGrid) {
    // A grid theme is shown by making its grid, which comes with rasters.
    PostError(4, kMsgGridThemesNotAvailable, nullptr, nullptr);
    return 0;
  }
  if (!WriteShadeStatement(window, theme, layerIndex, kThemeCommandForm, isNew ? 0 : 1, &text)) {
    if (!GetErrorCode()) PostError(4, kMsgThemeNotWritten, std::to_string(layerIndex + 1).c_str(), nullptr);
    return 0;
  }
  return RunStatementList({text});
}

int ModifyThemeCommand(FwObject window, MapWindowRecord *map) {
  if (!map) return 0;
  std::vector<int> themed;
  for (int i = 0; i < GetMapLayerCount(map); ++i)
    if (IsThemeLayer(GetMapLayer(map, i))) themed.push_back(i);
  if (themed.empty()) {
    PostError(4, kMsgNoThematicLayer, WindowText(window).c_str(), nullptr);
    return 0;
  }
  int layerIndex = themed.front();
  if (themed.size() > 1) {
    ChooseThemeState choose;
    choose.map = map;
    RunDialog(kDialogKindModal, kChooseThemeDialog, kDialogStyle, ChooseThemeProc, &choose);
    if (choose.chosen < 0) return 1;   // the user cancelled: nothing to do
    layerIndex = choose.chosen;
  }
  return CustomiseLayerTheme(window, map, layerIndex);
}

int CustomiseLayerTheme(FwObject window, MapWindowRecord *map, int layerIndex) {
  LayerRecord *layer = map ? GetMapLayer(map, layerIndex) : nullptr;
  if (!layer || !layer->theme) return 0;
  ThemeWizardRecord record;
  record.window = window;
  record.layerIndex = layerIndex;
  record.wizardMode = 0;
  record.fresh = 0;
  record.showFrameOption = 1;
  GetMapUnitContext(map, &record.unitContext);
  record.theme = DuplicateTheme(layer->theme);
  if (!record.theme) return 0;
  int ok = CustomiseTheme(&record);
  if (ok && record.accepted) {
    // The theme, its legend and the table's default theme change together or not at all.
    ThemeChangeSteps steps;
    steps.shade = record.changed != 0;
    steps.legend = true;
    const int type = record.theme->themeType;
    if (!record.changed && record.saveAsDefault) {
      if (type == kThemeRanges || type == kThemeValues) steps.after = [](ThemeRecord *t) { return SaveDefaultTheme(t); };
    } else if (!record.changed && record.clearDefault) {
      steps.after = [](ThemeRecord *t) { return ClearDefaultTheme(t, nullptr); };
    }
    ok = ApplyThemeChange(window, layerIndex, record.theme, steps);
  }
  FreeThemeHandle(&record.theme);
  FreeThemeHandle(&record.backup);
  return ok;
}

void InstallThemeDialogCommands() {
  AddMenuCommandHandler(ThemeMenuCommand);
}

}  // namespace cv
