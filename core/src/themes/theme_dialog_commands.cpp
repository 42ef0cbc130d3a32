// Create and Modify Thematic Map through Run Menu Command. Modify: the thematic or grid
// layer of the front map (asked for with dialog 6630 when the map has several) is
// customised on a copy, and a changed theme is written back as the Set Shade and Set
// Legend statements a user could type (a grid layer: its Set Map display clause, after
// Relief Shade when relief is on), run as typed ones.
#include <cstdio>
#include <string>
#include <vector>

#include "coordsys/coordsys.h"
#include "themes/default_theme.h"
#include "dialogs/dialog_controls.h"
#include "dialogs/dialog_runner.h"
#include "foundation/error_stack.h"
#include "rasters/grid_engine.h"
#include "themes/grid_theme_part.h"
#include "dialogs/help.h"
#include "language/interpreter/interpreter.h"
#include "windows/map/map_window.h"
#include "foundation/mbstring.h"
#include "foundation/paths.h"
#include "foundation/message_ids.h"
#include "platform/framework/fw_dialogs.h"
#include "rasters/relief_shading.h"
#include "language/statements/statement_files.h"
#include "tables/table_record.h"
#include "themes/theme_dialogs.h"
#include "themes/theme_layers.h"
#include "themes/theme_record.h"
#include "themes/theme_statement_writer.h"
#include "windows/registry/window_registry.h"

namespace cv {

namespace {

constexpr unsigned kChooseThemeDialog = 6630;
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
      if (!IsThemeLayer(layer) && !IsGridThemeLayer(layer)) continue;
      char name[256] = "";
      if (IsThemeLayer(layer)) ThemeLayerName(layer, name, sizeof name);
      else std::snprintf(name, sizeof name, "%s", layer->table->name);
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
    case kFwCancel: CloseDialogWindow(dialog); break;
    case kChoHelp: ShowHelpById(1, GetCurrentDialogId()); break;
    default: break;
  }
  return 0;
}

std::string WindowText(FwObject window) { return std::to_string(static_cast<long long>(window)); }

// The map layer (0-based) of the table named, or -1.
int LayerOfTable(MapWindowRecord *map, const char *name) {
  for (int i = 0; map && i < GetMapLayerCount(map); ++i) {
    LayerRecord *layer = GetMapLayer(map, i);
    if (layer && layer->table && CompareNoCase(layer->table->name, name) == 0) return i;
  }
  return -1;
}

// Relief asked for a grid layer is shaded again only when the grid can carry shading and
// its stored shading was made with other angles or scale (or never made): shading a large
// grid is the slow part, and a theme change that leaves the relief alone need not pay it.
bool ReliefNeedsShading(LayerRecord *layer, const GridThemePart *part) {
  TableRecord *table = layer ? layer->table : nullptr;
  if (!table) return true;
  if (!CanAddGridHillshade(table)) return false;
  ReliefShadingSettings wanted;
  InitReliefShading(&wanted);
  wanted.horizontalAngle = part->reliefHorizontal;
  wanted.verticalAngle = part->reliefVertical;
  wanted.scaleFactor = part->reliefScale;
  const bool differ = ReliefSettingsDiffer(&wanted, table) != 0;
  ReleaseReliefShading(&wanted);
  return differ;
}

// A grid theme reaches the map as statements: a new one makes its grid (Create Grid) and
// shows it (Add Map); new or changed, its relief is shaded when asked for and the layer
// takes the theme's display (Set Map Layer). Every text is composed before the first runs.
int ApplyGridThemeStatements(FwObject window, int layerIndex, ThemeRecord *theme, int isNew) {
  MapWindowRecord *map = GetMapRecord(window);
  const GridThemePart *part = GetGridPart(theme);
  if (!map || !part) return 0;
  std::vector<std::string> make;
  char tableName[kTableNameSize * 2] = "";
  if (isNew) {
    CoordSys cs{};
    MapCoordSysForText(map, &cs);
    // A NonEarth system's clause needs its bounds to be read back.
    char clause[512] = "";
    CoordSysToText(&cs, clause, sizeof clause, cs.projectionType == kProjNonEarth ? 1 : 0);
    make.push_back(WriteGridInterpolationStatement(static_cast<std::uintptr_t>(window), theme, clause));
    make.push_back(WriteGridThemeSource(static_cast<std::uintptr_t>(window), theme));
    TableNameFromPath(part->outputFile.c_str(), tableName);
  } else {
    LayerRecord *layer = GetMapLayer(map, layerIndex);
    if (layer && layer->table) std::snprintf(tableName, sizeof tableName, "%s", layer->table->name);
  }
  for (const std::string &text : make) {
    if (text.empty() || !tableName[0]) {
      PostError(4, kMsgThemeNotWritten, std::to_string(layerIndex + 1).c_str(), nullptr);
      return 0;
    }
  }
  if (!RunStatementList(make)) return 0;
  const int at = LayerOfTable(map, tableName);
  if (at < 0) return 0;
  return RunStatementList(GridThemeChangeStatements(window, GetMapLayer(map, at), at, theme));
}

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

std::vector<std::string> GridThemeChangeStatements(FwObject window, LayerRecord *layer, int layerIndex,
                                                   const ThemeRecord *theme) {
  const GridThemePart *part = GetGridPart(theme);
  if (!part || !layer || !layer->table || layerIndex < 0) return {};
  std::vector<std::string> show;
  if (part->reliefOn && ReliefNeedsShading(layer, part)) show.push_back(WriteReliefShadeStatement(theme, layer->table->name));
  show.push_back(WriteGridDisplayClause(static_cast<std::uintptr_t>(window), theme, layerIndex + 1, false));
  for (const std::string &text : show)
    if (text.empty()) return {};
  return show;
}

int ApplyThemeStatements(FwObject window, int layerIndex, ThemeRecord *theme, int isNew) {
  if (!theme) return 0;
  std::string text;
  if (theme->themeType == kThemeGrid) return ApplyGridThemeStatements(window, layerIndex, theme, isNew);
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
    if (IsThemeLayer(GetMapLayer(map, i)) || IsGridThemeLayer(GetMapLayer(map, i))) themed.push_back(i);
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
  // A grid layer shows a grid theme of its own grid.
  const bool grid = IsGridThemeLayer(layer);
  if (!layer || (!layer->theme && !grid)) return 0;
  ThemeWizardRecord record;
  record.window = window;
  record.layerIndex = layerIndex;
  record.wizardMode = 0;
  record.fresh = 0;
  record.showFrameOption = 1;
  GetMapUnitContext(map, &record.unitContext);
  record.theme = grid ? LoadGridThemeFromLayer(layer) : DuplicateTheme(layer->theme);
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
    ok = type == kThemeGrid ? (record.changed ? ApplyThemeStatements(window, layerIndex, record.theme, 0) : 1)
                            : ApplyThemeChange(window, layerIndex, record.theme, steps);
  }
  FreeThemeHandle(&record.theme);
  FreeThemeHandle(&record.backup);
  return ok;
}

void InstallThemeDialogCommands() {
  AddMenuCommandHandler(ThemeMenuCommand);
}

}  // namespace cv
