// Create Thematic Map: the wizard's steps (the kind of theme and its template, the layer
// and the field or the chart fields, then the customise dialog) build one working theme,
// which is turned into the Shade and Set Legend statements a user could type and run as
// typed ones (a grid theme: Create Grid, Add Map and the grid layer's display). Nothing
// reaches the map but those statements.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "dialogs/dialog_controls.h"
#include "dialogs/dialog_runner.h"
#include "dialogs/file_dialogs.h"
#include "foundation/error_stack.h"
#include "settings/preferences.h"
#include "rasters/grid_engine.h"
#include "rasters/grid_interpolation.h"
#include "rasters/raster_tables.h"
#include "themes/grid_interpolator_dialog.h"
#include "themes/grid_theme_part.h"
#include "dialogs/help.h"
#include "dialogs/table_lists.h"
#include "language/interpreter/interpreter.h"
#include "windows/map/layer_styles.h"
#include "windows/map/map_window.h"
#include "foundation/file_name_for_writing.h"
#include "foundation/mbstring.h"
#include "foundation/message_box.h"
#include "themes/effective_bin_styles.h"
#include "foundation/message_ids.h"
#include "windows/dialog_helpers/list_pair_chooser.h"
#include "platform/graphics/graphics.h"
#include "foundation/memory_handle.h"
#include "language/expressions/name_binding.h"
#include "tables/open_tables.h"
#include "tables/row_id_list.h"
#include "queries/queries.h"
#include "foundation/paths.h"
#include "platform/framework/fw_dialogs.h"
#include "foundation/res_string.h"
#include "tables/table_record.h"
#include "themes/cart_legend.h"
#include "themes/cart_legend_clauses.h"
#include "themes/theme_dialogs.h"
#include "themes/theme_labels.h"
#include "themes/theme_layers.h"
#include "themes/theme_record.h"
#include "themes/theme_statement_writer.h"
#include "themes/theme_template_file.h"
#include "themes/theme_templates.h"
#include "foundation/vfile.h"
#include "windows/registry/window_registry.h"
#include "windows/tool_windows/tool_windows.h"

namespace cv {

namespace {

constexpr unsigned kTypeStep = 5050;
constexpr unsigned kFieldStep = 5060;
constexpr unsigned kGridFieldStep = 5065;
constexpr unsigned kChartStep = 5070;
constexpr unsigned kCustomiseStep = 5080;

enum TypeStepControl : int {
  kTyNext = 5,
  kTyFirstType = 8,
  kTyHelp = 15,
  kTyTemplates = 16,
  kTyByName = 17,
  kTyByTime = 18,
  kTyPreview = 19,
  kTyInstall = 20,
  kTyKeepLabels = 21,
  kTyNotice = 22,
  kTyMatchValues = 23,
};
enum FieldStepControl : int {
  kFiBack = 4,
  kFiNext = 5,
  kFiLayer = 8,
  kFiField = 9,
  kFiIgnore = 10,
  kFiHelp = 11,
  kFiClip = 13,   // grids: the layer whose regions clip the grid
  kFiGridFile = 14,       // grids: the file the grid is written into
  kFiInterpolator = 15,   // grids: the interpolator plug-in
  kFiCellMin = 16,        // grids: cells along the smaller side
  kFiBorder = 17,         // grids: cells added around the data
  kFiProperties = 18,     // grids: the interpolator's own settings
};
enum ChartStepControl : int {
  kCsBack = 4,
  kCsNext = 5,
  kCsLayer = 6,
  kCsSource = 7,
  kCsAdd = 8,
  kCsTarget = 10,
  kCsRemove = 11,
  kCsHelp = 13,
};

constexpr int kMaxChartFields = 30;

struct WizardState {
  ThemeWizardRecord *record = nullptr;
  MapWindowRecord *map = nullptr;
  int type = kThemeRanges;
  std::string templateName;
  std::vector<std::string> templates;   // names shown in the list
  std::vector<int> layers;              // map layer index of each layer combo item
  std::vector<std::string> targets;     // chosen chart fields
  FwObject preview = 0;                 // the template preview, drawn off screen
  int fieldChoice = 0;                  // the field step's last choice but "Expression..."
  std::vector<std::string> clipLayers;  // grids: the clip layers offered
  int clipIndex = -1;                   // grids: the clip choice (-1: none made yet)
  std::string defaultGridFile;          // grids: the file offered for the chosen table
  int selectionLayer = -1;              // the layer the current selection is edited in (-1: none)
  std::string selectionItem;            // the layer list's entry for that selection
  int selectionEntry = -1;              // its place in the layer list (-1: not offered)
};

FwObject Ctl(FwObject dialog, int id) { return GetDlgCtl(dialog, id); }

// A layer a theme can be made for: one showing a base table's objects (not a thematic or
// cosmetic layer).
bool CarriesTheme(const LayerRecord *layer) {
  return layer && layer->table && !layer->theme && !(layer->flags & kLayerCosmetic);
}

bool Numeric(unsigned tag) {
  return tag == kTagDecimal || tag == kTagFloat || tag == kTagSmallInt || tag == kTagInteger || tag == kTagLargeInt;
}
bool NumericOrTime(unsigned tag) {
  return Numeric(tag) || tag == kTagDate || tag == kTagTime || tag == kTagDateTime;
}

// ---- Step 1: the kind and the template --------------------------------------------------------

// The object kind a ranges or values template styles, from the styles its first range
// sets (3 regions, 2 lines, 1 points); 0 when it cannot be read or sets none.
int TemplateObjectKind(const std::string &name) {
  ThemeRecord *t = nullptr;
  if (!LoadThemeTemplate(name.c_str(), &t)) {
    ClearErrors();
    return 0;
  }
  int kind = 0;
  if (t->bins && t->rangeCount >= 1) {
    const std::uint32_t f = t->bins[1].binFlags;
    kind = (f & kBinBrushSet) ? 3 : (f & kBinLinePenSet) ? 2 : (f & kBinSymbolSet) ? 1 : 0;
  }
  FreeThemeHandle(&t);
  return kind;
}

// With no template chosen yet, a ranges or values theme starts from the first template made
// for the kind of objects of the layer step 2 offers first (a region template for regions),
// so that its styles apply whole; other kinds, and layers no template fits, the first.
int TemplateFittingLayer(const WizardState *s) {
  if (s->type != kThemeRanges && s->type != kThemeValues) return 0;
  int kind = 0;
  for (int i = 0; i < GetMapLayerCount(s->map) && !kind; ++i) {
    LayerRecord *layer = GetMapLayer(s->map, i);
    if (CarriesTheme(layer)) kind = GetDominantObjectKind(layer->table);
  }
  if (kind < 1 || kind > 3) return 0;
  for (std::size_t i = 0; i < s->templates.size(); ++i)
    if (TemplateObjectKind(s->templates[i]) == kind) return static_cast<int>(i);
  return 0;
}

void FillTemplates(FwObject dialog, WizardState *s) {
  FwObject list = Ctl(dialog, kTyTemplates);
  ClearList(list);
  s->templates.clear();
  if (TemplateList *all = GetTemplateList()) {
    SortTemplateList(all, GetTemplateSortOrder());
    for (const TemplateEntry &e : all->entries)
      if (e.themeType == s->type) s->templates.push_back(e.name);
  }
  int selected = s->templateName.empty() ? TemplateFittingLayer(s) : 0;
  for (std::size_t i = 0; i < s->templates.size(); ++i) {
    AddListItem(list, -1, s->templates[i].c_str());
    if (s->templates[i] == s->templateName) selected = static_cast<int>(i);
  }
  if (!s->templates.empty()) SetListSel(list, selected, 1);
  CheckRadioInGroup(dialog, GetTemplateSortOrder() ? kTyByTime : kTyByName, kTyByName, kTyByTime);
}

// The working theme anew: from the chosen template, else the kind's defaults. Without the
// keep-labels option the template's own legend texts are left out; with match-values its
// individual values are matched by value. 0 when the theme cannot be made, -1 when the
// chosen template cannot be read. hasLabels and hasValues say what the template carries.
int MakeWorkingTheme(WizardState *s, bool *hasLabels = nullptr, bool *hasValues = nullptr) {
  ThemeRecord *theme = nullptr;
  if (hasLabels) *hasLabels = false;
  if (hasValues) *hasValues = false;
  if (s->type == kThemeGrid) {
    // A grid template keeps the grid's settings; the grid itself is made from the data.
    GridTemplateSettings settings;
    if (!s->templateName.empty() && !LoadGridTemplate(s->templateName.c_str(), &settings)) return -1;
    theme = s->templateName.empty() ? NewGridTheme() : NewGridThemeFromTemplate(settings);
    if (!theme) return 0;
    FreeThemeHandle(&s->record->theme);
    s->record->theme = theme;
    s->record->fresh = 1;
    return 1;
  }
  if (!s->templateName.empty()) {
    if (!LoadThemeTemplate(s->templateName.c_str(), &theme)) return -1;
    if (hasLabels) *hasLabels = HasCustomLegendText(theme);
    if (hasValues) *hasValues = GetHasTemplateValues(theme) != 0;
    if (!GetKeepTemplateLabels()) ClearCustomLegendText(theme);
    SetTemplateFlags(theme, GetMatchTemplateValues() && GetHasTemplateValues(theme) ? 1 : 0);
  }
  if (!theme) {
    ClearErrors();
    theme = NewThemeOfType(s->type);
    if (theme) ResetThemeClauses(theme, s->type);
    // Ranges without a template start with five, in the automatic styles.
    if (theme && s->type == kThemeRanges && theme->rangeCount < kThemeMinRanges && ResizeThemeBins(theme, 5)) {
      for (int i = 0; i <= theme->rangeCount; ++i) {
        InitThemeRange(i, &theme->bins[i], theme->colorOutput);
        theme->bins[i].binFlags |= kBinShown | kBinBrushSet | kBinLinePenSet | kBinSymbolSet;
      }
    }
  }
  if (!theme) return 0;
  FreeThemeHandle(&s->record->theme);
  s->record->theme = theme;
  s->record->applyWhat = theme->applyWhat;
  s->record->fresh = 1;
  return 1;
}

// After every event of step 1: the selected template is loaded and previewed with its
// options; one that cannot be read shows the notice instead and holds Next back. With no
// template of the kind the preview and options give way to the button that installs the
// default templates; Next then makes a theme of the kind's defaults.
void RefreshTypeStep(FwObject dialog, WizardState *s) {
  const bool empty = s->templates.empty();
  ShowDialogControl(dialog, kTyNotice, 0);
  ShowDialogControl(dialog, kTyInstall, empty ? 1 : 0);
  for (int id : {kTyPreview, kTyKeepLabels, kTyMatchValues}) ShowDialogControl(dialog, id, empty ? 0 : 1);
  SetCtlChecked(Ctl(dialog, kTyKeepLabels), GetKeepTemplateLabels());
  SetCtlChecked(Ctl(dialog, kTyMatchValues), GetMatchTemplateValues());
  EnableWin(Ctl(dialog, kTyNext), 1);
  const int at = GetListSelIndex(Ctl(dialog, kTyTemplates));
  s->templateName = !empty && at >= 0 && at < static_cast<int>(s->templates.size()) ? s->templates[static_cast<std::size_t>(at)] : "";
  if (s->templateName.empty()) return;
  bool hasLabels = false, hasValues = false;
  const int made = MakeWorkingTheme(s, &hasLabels, &hasValues);
  if (made <= 0) {
    for (int id : {kTyPreview, kTyKeepLabels, kTyMatchValues}) ShowDialogControl(dialog, id, 0);
    ShowDialogControl(dialog, kTyNotice, 1);
    EnableWin(Ctl(dialog, kTyNext), 0);
    ClearErrors();
    return;
  }
  EnableWin(Ctl(dialog, kTyKeepLabels), hasLabels);
  EnableWin(Ctl(dialog, kTyMatchValues), hasValues);
  ThemeRecord *t = s->record->theme;
  SetThemeUnitContext(&s->record->unitContext, t);
  if (!s->preview) {
    int rect[4] = {0, 0, 0, 0};
    GetControlSize(dialog, kTyPreview, rect);
    const int width = rect[2] - rect[0] > 8 ? rect[2] - rect[0] : 200;
    const int height = rect[3] - rect[1] > 8 ? rect[3] - rect[1] : 200;
    s->preview = CreateImageDrawTarget(width, height);
  }
  // A template knows no data yet: its rows are shown as the template holds them (a dozen
  // of them at most), labelled from their settings.
  ThemeRecord *shown = DuplicateTheme(t);
  if (!shown) return;
  if (shown->themeType == kThemeValues && shown->rangeCount > 12) ResizeThemeBins(shown, 12);
  for (int i = 0; shown->bins && i <= shown->rangeCount; ++i) shown->bins[i].binFlags |= kBinShown;
  RefreshThemeLegend(shown, 1);
  SetThemeLegendFlags(shown);
  if ((shown->themeType == kThemeRanges || shown->themeType == kThemeValues) && !shown->baseTable && shown->bins &&
      shown->rangeCount > 0) {
    // Without a table the swatches are those of the styles the template's rows carry.
    const std::uint32_t f = shown->bins[1].binFlags;
    shown->legendFlags &= ~(kLegendRegionSwatches | kLegendLineSwatches | kLegendSymbolSwatches);
    if (f & kBinBrushSet) shown->legendFlags |= kLegendRegionSwatches;
    if (f & kBinLinePenSet) shown->legendFlags |= kLegendLineSwatches;
    if (f & kBinSymbolSet) shown->legendFlags |= kLegendSymbolSwatches;
    // The ranges between the first and the last take the spread the template gives them,
    // of the kind of objects its styles are for.
    if (shown->themeType == kThemeRanges && shown->useWhat != 0) {
      const std::uint8_t kind = shown->objectKind;
      if (kind == 0)
        shown->objectKind = static_cast<std::uint8_t>((f & kBinBrushSet) ? 3 : (f & kBinLinePenSet) ? 2 : (f & kBinSymbolSet) ? 1 : 0);
      SpreadRangeStyles(shown);
      shown->objectKind = kind;
    }
  }
  if (s->preview && DrawThemePreview(s->preview, shown)) ShowPreviewInControl(dialog, kTyPreview, s->preview);
  FreeThemeHandle(&shown);
}

// The kind of theme chosen last, the one the next wizard starts with (a map preference).
constexpr int kPrefThemeWizardType = 58;

int LastThemeTypeChoice() {
  std::uint8_t type = kThemeRanges;
  SavedErrors saved;
  SaveErrors(&saved);   // no preference record: ranges
  if (!GetPreference(&type, kPrefMap, kPrefThemeWizardType, 1)) type = kThemeRanges;
  RestoreErrors(&saved);
  return type <= kThemeGrid ? type : static_cast<int>(kThemeRanges);
}

void KeepThemeTypeChoice(int type) {
  const std::uint8_t byte = static_cast<std::uint8_t>(type);
  SavedErrors saved;
  SaveErrors(&saved);
  SetPreference(&byte, kPrefMap, kPrefThemeWizardType, 1);
  RestoreErrors(&saved);
}

int TypeStepProc(FwObject dialog, FwEvent *event) {
  auto *s = static_cast<WizardState *>(GetWinData(dialog));
  if (event->code == kFwEventCreate) {
    CenterDialog(dialog);
    CheckRadioInGroup(dialog, kTyFirstType + s->type, kTyFirstType, kTyFirstType + 6);
    FillTemplates(dialog, s);
    RefreshTypeStep(dialog, s);
    return 0;
  }
  if (event->code != kFwEventCommand) return 0;
  const int id = static_cast<int>(event->param);
  if (id >= kTyFirstType && id <= kTyFirstType + static_cast<int>(kThemeGrid)) {
    s->type = id - kTyFirstType;
    s->templateName.clear();
    CheckRadioInGroup(dialog, id, kTyFirstType, kTyFirstType + 6);
    FillTemplates(dialog, s);
    RefreshTypeStep(dialog, s);
    return 0;
  }
  switch (id) {
    case kTyTemplates:
      if (event->a == kFwNotifyDoubleClick) {
        RefreshTypeStep(dialog, s);
        if (!IsWinEnabled(Ctl(dialog, kTyNext))) return 0;
        SetWizardState(kWizardNext);
        CloseDialogWindow(dialog);
        return 0;
      }
      RefreshTypeStep(dialog, s);
      return 0;
    case kTyByName:
    case kTyByTime:
      SetTemplateSortOrder(id == kTyByTime ? 1 : 0);
      FillTemplates(dialog, s);
      RefreshTypeStep(dialog, s);
      return 0;
    case kTyKeepLabels:
    case kTyMatchValues: {
      // The box's own state is taken, so that a click and a set state agree.
      const bool on = IsCtlChecked(Ctl(dialog, id)) == 1;
      const bool keep = id == kTyKeepLabels ? on : GetKeepTemplateLabels();
      const bool match = id == kTyMatchValues ? on : GetMatchTemplateValues();
      SetTemplateDialogOptions(keep, match);
      RefreshTypeStep(dialog, s);
      return 0;
    }
    case kTyInstall:
      if (TemplateList *list = GetTemplateList()) SaveTemplateList(list);
      InstallDefaultTemplates();
      if (TemplateList *list = GetTemplateList()) {
        list->entries.clear();
        LoadTemplateList(list);
      }
      ClearErrors();
      FillTemplates(dialog, s);
      RefreshTypeStep(dialog, s);
      return 0;
    case kTyNext: {
      KeepThemeTypeChoice(s->type);
      if (!s->record->theme || s->record->theme->themeType != s->type || s->templateName.empty()) {
        if (MakeWorkingTheme(s) <= 0) return 0;
      }
      SetWizardState(kWizardNext);
      CloseDialogWindow(dialog);
      return 0;
    }
    case kFwCancel:
      KeepThemeTypeChoice(s->type);
      SetWizardState(kWizardCancel);
      CloseDialogWindow(dialog);
      return 0;
    case kTyHelp: ShowHelpById(1, GetCurrentDialogId()); return 0;
    default: return 0;
  }
}

// ---- Step 2: the layer and the field ---------------------------------------------------------

void FillLayers(FwObject dialog, WizardState *s, int id) {
  ClearList(Ctl(dialog, id));
  s->layers.clear();
  int selected = 0;
  for (int i = 0; i < GetMapLayerCount(s->map); ++i) {
    LayerRecord *layer = GetMapLayer(s->map, i);
    if (!CarriesTheme(layer)) continue;
    if (i == s->record->layerIndex) selected = static_cast<int>(s->layers.size());
    FillComboList(dialog, id, layer->table->name, 0);
    s->layers.push_back(i);
  }
  // The current selection of the layer it is edited in, as a table of its own: the theme
  // then shades the selected rows only.
  s->selectionEntry = -1;
  if (s->selectionLayer >= 0 && !s->selectionItem.empty() && s->record->theme &&
      s->record->theme->themeType != kThemeGrid) {
    s->selectionEntry = static_cast<int>(s->layers.size());
    FillComboList(dialog, id, s->selectionItem.c_str(), 0);
    s->layers.push_back(s->selectionLayer);
    if (s->record->theme && (s->record->theme->chartFlags & kChartSelectionOnly) &&
        s->record->layerIndex == s->selectionLayer)
      selected = s->selectionEntry;
  }
  SetComboSelection(dialog, id, selected);
}

// Back or Next of a layer step: the theme shades the selected rows only when the entry
// chosen is the current selection's; its ranges and sizes are then made of those rows.
// 0 when the rows cannot be listed.
int TakeSelectionChoice(FwObject dialog, WizardState *s, int id, TableRecord *table) {
  ThemeRecord *t = s->record->theme;
  const bool selection = s->selectionEntry >= 0 && GetComboSelection(dialog, id) == s->selectionEntry;
  SetSelectionOnly(t, selection ? 1 : 0);
  ffree2(&t->selectionRows);
  if (!selection || !table) return 1;
  const std::int32_t rows = GetTableRowCount(table);
  for (std::int32_t row = 1; row <= rows; ++row) {
    if (!IsRowSelected(table, row)) continue;
    if (!t->selectionRows && !RowIdListCreate(&t->selectionRows)) return 0;
    if (!RowIdListAdd(&t->selectionRows, row)) return 0;
  }
  return 1;
}

TableRecord *ChosenTable(FwObject dialog, WizardState *s, int id) {
  const int at = GetComboSelection(dialog, id);
  if (at < 0 || at >= static_cast<int>(s->layers.size())) return nullptr;
  s->record->layerIndex = s->layers[static_cast<std::size_t>(at)];
  return GetMapLayer(s->map, s->record->layerIndex)->table;
}

bool Character(unsigned tag) { return tag == kTagChar || IsStringTag(tag); }

void FillColumns(FwObject dialog, int id, TableRecord *table, const ThemeRecord *theme, bool list) {
  FwObject control = Ctl(dialog, id);
  ClearList(control);
  if (!table || !table->columns) return;
  const int type = theme->themeType;
  // Values matched against a template's must be of the template's kind.
  const bool matched = type == kThemeValues && GetUseTemplateValues(theme);
  for (int c = 0; c < table->columnCount; ++c) {
    const unsigned tag = table->columns[c].type;
    const bool fits = matched ? (GetTemplateValuesNumeric(theme) ? Numeric(tag) : Character(tag))
                      : type == kThemeValues ? true
                      : (type == kThemeBar || type == kThemePie || type == kThemeGrid) ? Numeric(tag)
                                                                 : NumericOrTime(tag);
    if (!fits) continue;
    if (list) AddListItem(control, -1, table->columns[c].name);
    else FillComboList(dialog, id, table->columns[c].name, 0);
  }
  if (!list) SetComboSelection(dialog, id, 0);
}

// The field step's choices: the fitting columns, then "Expression..." to compose one. The
// list holds one composed expression besides (its custom item).
void FillFieldChoices(FwObject dialog, TableRecord *table, const ThemeRecord *theme) {
  UnregisterDialogCombos(dialog);
  RegisterCustomItemCombo(dialog, kFiField);
  FillColumns(dialog, kFiField, table, theme, false);
  if (table) FillComboList(dialog, kFiField, LoadResString(kMsgItemExpression), 0);
  SetComboSelection(dialog, kFiField, 0);
}

// A choice in the field list. "Expression..." composes one over the table, opening on the
// choice before; it then stands in the list before that entry, chosen. Cancel goes back to
// the choice before.
void ChooseFieldExpression(FwObject dialog, WizardState *s) {
  FwObject combo = Ctl(dialog, kFiField);
  const int count = CountListItems(combo);
  TableRecord *table = ChosenTable(dialog, s, kFiLayer);
  char text[257] = "";
  if (s->fieldChoice >= 0 && s->fieldChoice < count - 1) GetListItemText(combo, s->fieldChoice, text, sizeof text);
  const DialogTable tables[1] = {table};
  ExpressionComboRecord record{tables, table ? 1 : 0, text, static_cast<int>(sizeof text), 0, s->fieldChoice};
  HandleComboExpressionItem(dialog, kFiField, &record);
  s->fieldChoice = GetComboSelection(dialog, kFiField);
}

// Compiles the text against the table into expression i of the theme.
int StoreExpression(ThemeRecord *theme, int i, const char *text, TableRecord *table) {
  MemHandle code = ParseExpressionText(text, 0);
  void *tables[1] = {table};
  if (!code || !ResolveExpressionNames(1, tables, &code)) {
    if (code) ffree2(&code);
    return 0;
  }
  return SetThemeExpr(theme, i, code, text);
}

int FieldStepCommand(FwObject dialog, WizardState *s, ThemeRecord *t, int id, FwEvent *event);

// Next stands enabled only while the field shown compiles against the table chosen; a text
// that does not says why. An empty list and the "Expression..." entry (a table with no
// fitting column) have nothing to compile and grey Next without a message.
void RefreshFieldNext(FwObject dialog, WizardState *s) {
  TableRecord *table = ChosenTable(dialog, s, kFiLayer);
  char text[257] = "";
  GetComboText(dialog, kFiField, text, sizeof text);
  bool compiles = false;
  if (table && text[0] && std::strcmp(text, LoadResString(kMsgItemExpression)) != 0) {
    MemHandle code = ParseExpressionText(text, 0);
    void *tables[1] = {table};
    compiles = code && ResolveExpressionNames(1, tables, &code);
    if (code) ffree2(&code);
    if (!compiles && GetErrorCode()) ReportErrors(0);
  }
  EnableWin(Ctl(dialog, kFiNext), compiles ? 1 : 0);
}

// Grids: the map's layers of regions that can clip the grid, and no clip layer last.
void FillClipLayers(FwObject dialog, WizardState *s) {
  ClearList(Ctl(dialog, kFiClip));
  s->clipLayers.clear();
  for (int i = 0; i < GetMapLayerCount(s->map); ++i) {
    LayerRecord *layer = GetMapLayer(s->map, i);
    if (!CarriesTheme(layer) || GetDominantObjectKind(layer->table) != 3) continue;
    s->clipLayers.push_back(layer->table->name);
    FillComboList(dialog, kFiClip, layer->table->name, 0);
  }
  FillComboList(dialog, kFiClip, LoadResString(kMsgStyleNone), 0);
  const int last = static_cast<int>(s->clipLayers.size());
  SetComboSelection(dialog, kFiClip, s->clipIndex >= 0 && s->clipIndex <= last ? s->clipIndex : last);
}

// Grids: the name offered for the grid of a table's field, "<table>_<field>.<extension>"
// with the extension of the engine's writer that Create Grid writes through (none without
// an engine). A name that holds a character no file name may hold (an expression's
// operators, say) loses them and is cut to 32 characters; any other only loses its
// blanks at the ends.
std::string GridFileNameFor(const char *table, const char *field) {
  char extension[64] = "";
  SavedErrors saved;
  SaveErrors(&saved);   // no grid engine: a name without an extension
  char writer[CV_GRID_HANDLER_NAME_SIZE] = "";
  if (!GetGridDefaultWriteHandler(CV_GRID_KIND_CONTINUOUS, writer) ||
      !GetGridDefaultExtension(CV_GRID_KIND_CONTINUOUS, writer, extension))
    extension[0] = 0;
  RestoreErrors(&saved);
  std::string name = std::string(table ? table : "") + "_" + (field ? field : "");
  if (extension[0]) name += std::string(".") + extension;
  static const char kForbidden[] = "/\\:*?\"<>|";
  if (name.find_first_of(kForbidden) != std::string::npos) {
    std::string kept;
    for (char c : name)
      if (!std::strchr(kForbidden, c)) kept += c;
    if (kept.size() > 32) kept.resize(32);
    return kept;
  }
  const std::size_t first = name.find_first_not_of(' ');
  if (first == std::string::npos) return std::string();
  return name.substr(first, name.find_last_not_of(' ') - first + 1);
}

// Grids: the file the grid goes into, shown; one beside the chosen table and named after
// it and the field while the user has named none (the offer follows the table and field).
void OfferGridFile(FwObject dialog, WizardState *s) {
  GridThemePart *part = GetGridPart(s->record->theme);
  if (!part) return;
  if (part->outputFile.empty() || part->outputFile == s->defaultGridFile) {
    s->defaultGridFile.clear();
    if (TableRecord *table = ChosenTable(dialog, s, kFiLayer)) {
      char path[kMaxPathLength] = "", shown[66] = "", field[257] = "";
      GetTableFileName(table, path, sizeof path);
      GetComboText(dialog, kFiLayer, shown, sizeof shown);
      GetComboText(dialog, kFiField, field, sizeof field);
      std::string file = path;
      const std::size_t slash = file.find_last_of('/');
      s->defaultGridFile = (slash == std::string::npos ? std::string() : file.substr(0, slash + 1)) +
                           GridFileNameFor(shown[0] ? shown : table->name, field);
    }
    part->outputFile = s->defaultGridFile;
  }
  SetDialogText(dialog, kFiGridFile, part->outputFile.c_str());
}

// Grids: the file name shown taken as the theme's, then a new offer for the table and
// field now chosen unless the user has written a name of their own.
void ReofferGridFile(FwObject dialog, WizardState *s) {
  GridThemePart *part = GetGridPart(s->record->theme);
  if (!part) return;
  char file[kMaxPathLength] = "";
  GetDialogText(dialog, kFiGridFile, file, sizeof file);
  part->outputFile = file;
  OfferGridFile(dialog, s);
}

// Grids: the interpolator plug-ins of the program's folder, the file the grid goes into,
// Cell Min and the border.
void FillGridSettings(FwObject dialog, WizardState *s) {
  GridThemePart *part = GetGridPart(s->record->theme);
  if (!part) return;
  ClearList(Ctl(dialog, kFiInterpolator));
  std::vector<std::string> names;
  if (const char *all = GetInterpolatorPluginNames()) {
    std::string list = all;
    for (std::size_t at = 0; at < list.size();) {
      const std::size_t end = list.find(';', at);
      const std::string name = list.substr(at, end == std::string::npos ? std::string::npos : end - at);
      if (!name.empty()) names.push_back(name);
      if (end == std::string::npos) break;
      at = end + 1;
    }
  }
  if (part->interpolatorName.empty()) SetDefaultInterpolator(s->record->theme);
  int selected = -1;
  for (std::size_t i = 0; i < names.size(); ++i) {
    FillComboList(dialog, kFiInterpolator, names[i].c_str(), 0);
    if (CompareNoCase(names[i].c_str(), part->interpolatorName.c_str()) == 0) selected = static_cast<int>(i);
  }
  if (selected >= 0) SetComboSelection(dialog, kFiInterpolator, selected);
  OfferGridFile(dialog, s);
  SetDialogLong(dialog, kFiCellMin, part->cellMin);
  SetDialogLong(dialog, kFiBorder, part->border);
}

// Whether the grid may be written into the file: not a folder nor a path without a name,
// not the file (or the .TAB beside it) of a table open in the program, and an existing
// file only when the user agrees to replace it. Says why when it may not.
bool GridFileAccepted(const char *file) {
  std::string path = file;
  const std::size_t slash = path.find_last_of('/');
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  std::error_code error;
  if (!NamesAFile(file)) {
    char text[kMaxPathLength + 200];
    std::snprintf(text, sizeof text, LoadResString(kMsgGridFileNotAFile), file);
    ShowMessage("%s", text);
    return false;
  }
  const std::size_t dot = name.find_last_of('.');
  const std::string tab = (dot == std::string::npos ? path : path.substr(0, path.size() - (name.size() - dot))) + ".TAB";
  if (FindOpenTableOfFile(path.c_str(), tab.c_str())) {
    char text[kMaxPathLength + 200];
    std::snprintf(text, sizeof text, LoadResString(kMsgGridFileOpen), file);
    ShowMessage("%s", text);
    return false;
  }
  if (std::filesystem::exists(path, error) && !ConfirmReplaceFile(file)) return false;
  return true;
}

// The grid settings of the page into the theme; false (nothing kept) when one is missing
// or out of range, or the file may not be written.
bool TakeGridSettings(FwObject dialog, ThemeRecord *t) {
  GridThemePart *part = GetGridPart(t);
  if (!part) return false;
  char file[kMaxPathLength] = "", name[64] = "";
  GetDialogText(dialog, kFiGridFile, file, sizeof file);
  GetComboText(dialog, kFiInterpolator, name, sizeof name);
  std::int32_t cellMin = 0, border = -1;
  char text[32] = "";
  GetDialogText(dialog, kFiCellMin, text, sizeof text);
  if (text[0]) cellMin = static_cast<std::int32_t>(std::strtol(text, nullptr, 10));
  GetDialogText(dialog, kFiBorder, text, sizeof text);
  border = text[0] ? static_cast<std::int32_t>(std::strtol(text, nullptr, 10)) : 0;
  if (!file[0] || !name[0] || cellMin < 1 || border < 0) {
    ShowMessage("%s", LoadResString(kMsgGridSettingsWanted));
    return false;
  }
  if (!GridFileAccepted(file)) return false;
  if (CompareNoCase(name, part->interpolatorName.c_str()) != 0) {
    // Another plug-in: the parameters of the old one mean nothing to it.
    part->interpolatorParameters.clear();
    part->interpolatorVersion.clear();
  }
  part->outputFile = file;
  part->interpolatorName = name;
  part->cellMin = cellMin;
  part->border = border;
  return true;
}

// The ignore check box: a date or time field ignores its empty values anyway (checked and
// disabled); dot density has nothing to ignore; otherwise it shows the theme's setting.
void RefreshIgnore(FwObject dialog, WizardState *s) {
  ThemeRecord *t = s->record->theme;
  char text[257] = "";
  GetComboText(dialog, kFiField, text, sizeof text);
  TableRecord *table = ChosenTable(dialog, s, kFiLayer);
  unsigned tag = kTagNone;
  for (int c = 0; table && table->columns && c < table->columnCount; ++c)
    if (CompareNoCase(table->columns[c].name, text) == 0) tag = table->columns[c].type;
  FwObject box = Ctl(dialog, kFiIgnore);
  if (tag == kTagDate || tag == kTagTime || tag == kTagDateTime) {
    SetCtlChecked(box, 1);
    EnableWin(box, 0);
    return;
  }
  EnableWin(box, t->themeType != kThemeDensity);
  SetCtlChecked(box, GetIgnoreSet(t) ? 1 : 0);
}

int FieldStepProc(FwObject dialog, FwEvent *event) {
  auto *s = static_cast<WizardState *>(GetWinData(dialog));
  ThemeRecord *t = s->record->theme;
  if (event->code == kFwEventCreate) {
    CenterDialog(dialog);
    FillLayers(dialog, s, kFiLayer);
    FillFieldChoices(dialog, ChosenTable(dialog, s, kFiLayer), t);
    s->fieldChoice = 0;
    if (t->themeType == kThemeGrid) {
      FillClipLayers(dialog, s);
      FillGridSettings(dialog, s);
    }
    RefreshIgnore(dialog, s);
    RefreshFieldNext(dialog, s);
    return 0;
  }
  if (event->code != kFwEventCommand) return 0;
  const int id = static_cast<int>(event->param);
  const int handled = FieldStepCommand(dialog, s, t, id, event);
  if (FwObjectExists(dialog) && id != kFiHelp) RefreshIgnore(dialog, s);
  if (FwObjectExists(dialog) && (id == kFiLayer || id == kFiField || id == kFiClip)) RefreshFieldNext(dialog, s);
  return handled;
}

int FieldStepCommand(FwObject dialog, WizardState *s, ThemeRecord *t, int id, FwEvent *event) {
  switch (id) {
    case kFiClip: {
      // The last entry stands for no clip layer.
      const int at = GetComboSelection(dialog, kFiClip);
      GridThemePart *part = GetGridPart(t);
      if (!part || at < 0) return 0;
      s->clipIndex = at;
      part->clipLayer = at < static_cast<int>(s->clipLayers.size()) ? s->clipLayers[static_cast<std::size_t>(at)] : "";
      s->record->fresh = 1;
      return 0;
    }
    case kFiIgnore:
      // Between no ignore value and the number 0, as the box now shows.
      SetIgnoreNumber(t, IsCtlChecked(Ctl(dialog, kFiIgnore)) == 1 ? 1 : 0, 0);
      s->record->fresh = 1;
      return 0;
    case kFiLayer:
      if (event->a != kFwNotifySelChange) return 0;
      FillFieldChoices(dialog, ChosenTable(dialog, s, kFiLayer), t);
      s->fieldChoice = 0;
      ReofferGridFile(dialog, s);
      s->record->fresh = 1;
      return 0;
    case kFiField:
      if (event->a == kFwNotifySelChange) {
        ChooseFieldExpression(dialog, s);
        ReofferGridFile(dialog, s);
      }
      s->record->fresh = 1;
      return 0;
    case kFiBack:
    case kFiNext: {
      TableRecord *table = ChosenTable(dialog, s, kFiLayer);
      if (!TakeSelectionChoice(dialog, s, kFiLayer, table)) return 0;
      char text[257] = "";
      GetComboText(dialog, kFiField, text, sizeof text);
      if (id == kFiNext) {
        if (!table || !text[0] || !StoreExpression(t, 0, text, table)) {
          if (GetErrorCode()) ReportErrors(0);
          return 0;   // Next waits for an expression that compiles
        }
        if (t->themeType == kThemeGrid && !TakeGridSettings(dialog, t)) return 0;
        SetBaseTable(t, table);
        s->record->fresh = 1;
      }
      SetWizardState(id == kFiNext ? kWizardNext : kWizardBack);
      CloseDialogWindow(dialog);
      return 0;
    }
    case kFwCancel:
      SetWizardState(kWizardCancel);
      CloseDialogWindow(dialog);
      return 0;
    case kFiProperties: {
      // The interpolator's own settings, over the table chosen and in the map's units;
      // what the page shows goes to the theme first and comes back as the dialog left it.
      TableRecord *table = ChosenTable(dialog, s, kFiLayer);
      if (!table || !TakeGridSettings(dialog, t)) return 0;
      SetBaseTable(t, table);
      if (RunGridPropertiesDialog(s->record->window, t)) s->record->fresh = 1;
      ClearErrors();
      FillGridSettings(dialog, s);
      return 0;
    }
    case kFiHelp: ShowHelpById(1, GetCurrentDialogId()); return 0;
    default: return 0;
  }
}

// ---- Step 2 for charts: the layer and the chart fields ---------------------------------------

void FillTargets(FwObject dialog, WizardState *s) {
  FwObject list = Ctl(dialog, kCsTarget);
  ClearList(list);
  for (const std::string &f : s->targets) AddListItem(list, -1, f.c_str());
  EnableWin(Ctl(dialog, kCsNext), !s->targets.empty());
}

// The fields a chart may still take: the table's numeric columns in their order, less those
// already chosen, so that no field is charted twice; a field removed comes back in its place.
void FillChartSource(FwObject dialog, WizardState *s, TableRecord *table, const ThemeRecord *theme) {
  FwObject source = Ctl(dialog, kCsSource);
  FillColumns(dialog, kCsSource, table, theme, true);
  char name[257] = "";
  for (int i = CountListItems(source) - 1; i >= 0; --i) {
    GetListItemText(source, i, name, sizeof name);
    for (const std::string &f : s->targets)
      if (CompareNoCase(f.c_str(), name) == 0) {
        RemoveListItem(source, i);
        break;
      }
  }
  if (CountListItems(source) > 0) SetListSel(source, 0, 1);
}

int ChartStepProc(FwObject dialog, FwEvent *event) {
  auto *s = static_cast<WizardState *>(GetWinData(dialog));
  ThemeRecord *t = s->record->theme;
  if (event->code == kFwEventCreate) {
    CenterDialog(dialog);
    FillLayers(dialog, s, kCsLayer);
    FillChartSource(dialog, s, ChosenTable(dialog, s, kCsLayer), t);
    FillTargets(dialog, s);
    return 0;
  }
  if (event->code != kFwEventCommand) return 0;
  const int id = static_cast<int>(event->param);
  switch (id) {
    case kCsLayer:
      if (event->a != kFwNotifySelChange) return 0;
      s->targets.clear();
      FillChartSource(dialog, s, ChosenTable(dialog, s, kCsLayer), t);
      FillTargets(dialog, s);
      return 0;
    case kCsAdd: {
      char name[257] = "";
      FwObject source = Ctl(dialog, kCsSource);
      const int at = GetListSelIndex(source);
      if (at < 0 || static_cast<int>(s->targets.size()) >= kMaxChartFields) return 0;
      GetListItemText(source, at, name, sizeof name);
      s->targets.push_back(name);
      // The field leaves the fields offered; the one after it is offered next.
      RemoveListItem(source, at);
      const int left = CountListItems(source);
      if (left > 0) SetListSel(source, at < left ? at : left - 1, 1);
      FillTargets(dialog, s);
      return 0;
    }
    case kCsRemove: {
      const int at = GetListSelIndex(Ctl(dialog, kCsTarget));
      if (at < 0 || at >= static_cast<int>(s->targets.size())) return 0;
      s->targets.erase(s->targets.begin() + at);
      FillChartSource(dialog, s, ChosenTable(dialog, s, kCsLayer), t);
      FillTargets(dialog, s);
      // The field before the one removed stays chosen, so that Remove pressed again goes on.
      if (!s->targets.empty()) SetListSel(Ctl(dialog, kCsTarget), at > 0 ? at - 1 : 0, 1);
      return 0;
    }
    case kCsBack:
    case kCsNext: {
      TableRecord *table = ChosenTable(dialog, s, kCsLayer);
      if (!TakeSelectionChoice(dialog, s, kCsLayer, table)) return 0;
      if (id == kCsNext) {
        bool ok = table && !s->targets.empty() && SetChartExprCount(t, static_cast<int>(s->targets.size()));
        for (std::size_t i = 0; ok && i < s->targets.size(); ++i)
          ok = StoreExpression(t, static_cast<int>(i), s->targets[i].c_str(), table) != 0;
        if (!ok) {
          if (GetErrorCode()) ReportErrors(0);
          return 0;
        }
        SetBaseTable(t, table);
        s->record->fresh = 1;
      }
      SetWizardState(id == kCsNext ? kWizardNext : kWizardBack);
      CloseDialogWindow(dialog);
      return 0;
    }
    case kFwCancel:
      SetWizardState(kWizardCancel);
      CloseDialogWindow(dialog);
      return 0;
    case kCsHelp: ShowHelpById(1, GetCurrentDialogId()); return 0;
    default: return 0;
  }
}

int RunStep(unsigned step, WizardState *s) {
  SetWizardState(0);
  if (step == kCustomiseStep) {
    s->record->wizardMode = 1;
    if (!CustomiseTheme(s->record)) return GetWizardState() == kWizardBack ? kWizardBack : kWizardCancel;
    return GetWizardState();
  }
  DialogProc proc = step == kTypeStep                                 ? TypeStepProc
                    : step == kFieldStep || step == kGridFieldStep ? FieldStepProc
                                                                   : ChartStepProc;
  if (!RunDialog(kDialogKindModal, step, kDialogStyle, proc, s) && GetWizardState() == 0) return kWizardCancel;
  const int state = GetWizardState();
  return state == 0 ? kWizardCancel : state;   // the close box cancels
}

}  // namespace

unsigned NextThemeWizardStep(unsigned step, int type) {
  if (step == kTypeStep) return type == kThemeGrid ? 5065 : (type == kThemeBar || type == kThemePie) ? kChartStep : kFieldStep;
  if (step == kFieldStep || step == 5065 || step == kChartStep) return kCustomiseStep;
  return step;
}

unsigned PreviousThemeWizardStep(unsigned step, int type) {
  if (step == kFieldStep || step == 5065 || step == kChartStep) return kTypeStep;
  if (step == kCustomiseStep) return type == kThemeGrid ? 5065 : (type == kThemeBar || type == kThemePie) ? kChartStep : kFieldStep;
  return step;
}

FwObject FindCartLegendForMap(FwObject window) {
  if (IsWindowActive(window)) return kNoCartLegend;
  const FwObject themeLegend = GetSingleWindow(kSingleThemeLegend);
  if (themeLegend && IsWindowShown(themeLegend)) return kNoCartLegend;
  FwObject found = kNewCartLegend;
  WindowCursor cursor;
  while (AppWindowRecord *a = NextWindowRecord(&cursor)) {
    if (a->type != kWinCartLegend) continue;
    const CartLegendRecord *r = GetCartLegendRecord(a->window);
    if (r && r->map == window) found = a->window;
  }
  return found;
}

namespace {

// The border a frame of the legend window takes when its statement names none: the
// legend's own default, or for a new legend the legend preferences'.
PenStyle DefaultFrameBorder(FwObject legendWindow) {
  if (const CartLegendRecord *legend = legendWindow > 0 ? GetCartLegendRecord(legendWindow) : nullptr)
    return legend->defaults.border;
  CartFrameDefaults defaults;
  CartPreferenceDefaults(&defaults, nullptr);
  return defaults.border;
}

}  // namespace

std::string ThemeLegendFrameText(const ThemeWizardRecord &record, int layer) {
  if (record.legendWindow == kNoCartLegend || layer < 1) return std::string();
  std::string s = record.legendWindow == kNewCartLegend
                      ? "Create Cartographic Legend From Window " + std::to_string(record.window) + " Behind"
                      : "Add Cartographic Frame Window " + std::to_string(record.legendWindow);
  s += " Frame From Layer " + std::to_string(layer);
  // A frame made without a Border clause takes the border of its legend (a new legend's from
  // the legend preferences): none, when the user turned the legend dialog's box off, is said.
  if (record.legendBorder.pattern != 1 || DefaultFrameBorder(record.legendWindow).pattern != 1) {
    std::string pen = cart_legend_text::PenClause(record.legendBorder);
    while (!pen.empty() && pen.back() == ' ') pen.pop_back();
    s += " Border " + pen;
  }
  return s;
}

namespace {

// The legend choices the wizard starts with: a map made inside a host window offers none
// (its own legend is the host's), any other the legend window found for the map, and the
// border of that legend's frames or of the legend preferences.
void SetUpLegendChoice(ThemeWizardRecord *record) {
  const bool hosted = IsWindowActive(record->window) != 0;
  record->legendChoice = hosted ? 0 : 1;
  record->borderChoice = hosted ? 0 : 1;
  record->showFrameOption = hosted ? 1 : 0;
  record->legendWindow = FindCartLegendForMap(record->window);
  record->legendBorder = DefaultFrameBorder(record->legendWindow);
}

// After the theme's statements: its frame in the chosen cartographic legend, as a typed
// statement would make it.
int RunLegendFrameStatement(const ThemeWizardRecord &record) {
  const std::string text = ThemeLegendFrameText(record, GetLastThemeLayer());
  if (text.empty()) return 1;
  if (!RunStatementList({text})) return 0;
  // The legend was made behind the map: the map the user worked on stays the front window.
  if (record.legendWindow == kNewCartLegend) MakeWindowFront(record.window);
  return 1;
}

}  // namespace

int RunThemeWizard(FwObject window, MapWindowRecord *map) {
  if (!map) return 0;
  ThemeWizardRecord record;
  record.window = window;
  record.fresh = 1;
  record.wizardMode = 1;
  record.layerIndex = -1;
  SetUpLegendChoice(&record);
  GetMapUnitContext(map, &record.unitContext);
  WizardState state;
  state.record = &record;
  state.map = map;
  state.type = LastThemeTypeChoice();
  // The layer step offers the current selection where it is edited, by its layer's name.
  if (LayerRecord *edited = GetEditableLayer(window, map); CarriesTheme(edited)) {
    char name[66] = "";
    GetLayerName(edited, name, sizeof name);
    char item[160] = "";
    std::snprintf(item, sizeof item, LoadResString(kMsgWizardSelectionItem), name);
    state.selectionLayer = GetMapLayerIndex(map, edited);
    state.selectionItem = item;
  }
  unsigned step = kTypeStep;
  int result = 1;
  for (;;) {
    const int s = RunStep(step, &state);
    if (s == kWizardFinish) {
      const int base = record.layerIndex;
      ThemeChangeSteps steps;
      steps.shade = true;
      steps.isNew = 1;
      steps.legend = true;
      // The frame in the cartographic legend is part of the change: a legend that cannot
      // take it leaves the map without the new theme too.
      steps.after = [&record](ThemeRecord *) { return RunLegendFrameStatement(record); };
      // A grid theme is its grid: made, shown and given its display; no Shade, no Set
      // Legend; its frame follows.
      if (record.theme && record.theme->themeType == kThemeGrid) {
        result = ApplyThemeStatements(window, base, record.theme, 1);
        if (result) result = RunLegendFrameStatement(record);
      } else {
        result = ApplyThemeChange(window, base, record.theme, steps);
      }
      if (result && !state.templateName.empty())
        if (TemplateList *list = GetTemplateList()) TouchTemplate(list, state.templateName.c_str());
      break;
    }
    if (s == kWizardCancel) break;
    const int type = record.theme ? record.theme->themeType : state.type;
    if (s == kWizardBack) step = PreviousThemeWizardStep(step, type);
    else if (s == kWizardNext) step = NextThemeWizardStep(step, type);
  }
  // The uses of templates are kept in the list file, whatever the wizard's end.
  if (TemplateList *list = GetTemplateList()) {
    const bool pending = GetErrorCode() != 0;
    if (!SaveTemplateList(list) && !pending) ClearErrors();
  }
  if (state.preview) DestroyDrawTarget(state.preview);
  FreeThemeHandle(&record.theme);
  FreeThemeHandle(&record.backup);
  return result;
}

}  // namespace cv
