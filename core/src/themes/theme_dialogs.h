// The theme dialogs: customising a map's theme (the settings and styles dialogs of each
// kind of theme, the legend's order, swatch size and columns, the table's default theme),
// the ranges dialog, and the command that modifies a thematic layer of the front map.
//
// Every dialog edits a copy: OK puts exactly what the dialog shows in the theme's place;
// Cancel, or an OK that cannot be carried out, leaves the theme as it was. A change made
// to a map's theme is not written into the layer directly: it is turned into the Set
// Shade and Set Legend statements a user could type, which are run (echoed, recorded and
// undoable as typed ones are).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "dialogs/controls/bitmap_buttons.h"
#include "dialogs/dialog_runner.h"
#include "platform/framework/framework_app.h"
#include "render/style_records.h"
#include "themes/theme_layers.h"
#include "themes/theme_legend_dialog.h"
#include "themes/theme_record.h"

namespace cv {

struct ThemeRecord;
struct MapWindowRecord;

// What the customisation shares with the dialogs it opens.
struct ThemeWizardRecord {
  ThemeRecord *theme = nullptr;     // the working theme (owned by the caller)
  ThemeRecord *backup = nullptr;    // the theme as it was when the dialog opened
  FwObject window = 0;              // the map window
  std::int32_t layerIndex = -1;     // 0-based index of the thematic layer
  std::uint16_t fresh = 0;          // the theme is still to be set up from its data
  std::uint16_t wizardMode = 0;     // 1: the last step of the wizard; 0: modifying a theme
  std::uint16_t changed = 0;        // OK found the theme changed: write it back
  std::uint16_t accepted = 0;       // OK was pressed
  std::uint16_t showFrameOption = 1;
  std::uint16_t customOrder = 0;
  std::uint16_t saveAsDefault = 0;
  std::uint16_t clearDefault = 0;
  std::int32_t legendStyleSize = 2;
  std::int32_t legendColumns = 1;
  ThemeUnitContext unitContext{};
  std::uint8_t applyWhat = 0;
  // The cartographic legend the new theme's frame goes into, offered by the legend dialog
  // in the wizard: legendChoice offers the legend window, borderChoice the frame's border.
  std::uint16_t legendChoice = 0;
  std::uint16_t borderChoice = 0;
  FwObject legendWindow = kNoCartLegend;   // kNoCartLegend, kNewCartLegend or a legend window
  PenStyle legendBorder{1, 1, 0, 0};       // pattern 1: no border
  std::string templateName;        // the template chosen or saved last (empty: none)
};

// The state each step dialog leaves: 1 finish (OK), 2 cancel, 4 back, 5 next.
enum ThemeWizardState : int {
  kWizardFinish = 1,
  kWizardCancel = 2,
  kWizardBack = 4,
  kWizardNext = 5,
};
void SetWizardState(int state);
int GetWizardState();
// Marks the customisation's legend preview for drawing again.
void SetPreviewRedraw(int on);

// Runs a theme dialog over a copy of the theme (the state's `copy`); when the dialog sets
// the state's `accepted`, the copy takes the theme's place and the preview is redrawn.
// The theme is never changed by a cancelled or refused dialog.
template <class State>
int RunDialogOnThemeCopy(ThemeRecord *theme, unsigned dialogId, DialogProc proc, State *state) {
  state->copy = DuplicateTheme(theme);
  if (!state->copy) return 0;
  RunDialog(kDialogKindModal, dialogId, kDialogStyle, proc, state);
  if (state->accepted) {
    const ThemeRecord old = *theme;
    *theme = *state->copy;
    *state->copy = old;
    SetPreviewRedraw(1);
  }
  FreeThemeHandle(&state->copy);
  return state->accepted ? 1 : 0;
}
int GetPreviewRedraw();

// Dialog 5080 over the record's theme. 1 when the dialog ran (whatever the user chose:
// the record's accepted and changed say), 0 when it could not (no backup, the theme
// cannot be set up from its data, the dialog cannot be shown). Cancel puts the backup
// back in the theme's place.
int CustomiseTheme(ThemeWizardRecord *record);
// Customises the theme of one layer of a map (dialog 5080 on a copy) and runs the Shade and
// Set Legend statements of what changed. 1 when it ran or the user cancelled.
int CustomiseLayerTheme(FwObject window, MapWindowRecord *map, int layerIndex);

// The legend order dialog (5082) over a copy of the theme; 1 when OK stored a custom
// order into the theme.
int RunRangeOrderDialog(ThemeRecord *theme);

// The ranges dialog (5090) over a copy of a ranges theme; 1 when OK wrote the copy back.
int RunRangesDialog(ThemeRecord *theme);

// The range styles dialog (6500) over a copy of a ranges theme; 1 when OK wrote it back.
int RunRangeStylesDialog(ThemeRecord *theme);
// The individual value styles dialog (6580) over a copy of an individual-values theme;
// 1 when OK wrote it back.
int RunValueStylesDialog(ThemeRecord *theme);
// Every value without a style of the table's dominant object kind set by hand gets a plain
// one (black symbol, solid black line, solid black fill) and counts as set.
void CompleteValueStyles(ThemeRecord *theme);

// The graduated symbol settings (6540) and dot density settings (6020) dialogs over a copy
// of a theme of their kind; 1 when OK wrote it back.
int RunGraduatedSettingsDialog(ThemeRecord *theme);
int RunDotDensityDialog(ThemeRecord *theme);
// Whether the graduated symbol dialog opens with its advanced part shown.
void SetGraduatedSettingsExpanded(bool expanded);

// The bar (6060) or pie (6590) chart styles dialog over a copy of a chart theme; 1 when
// OK wrote it back.
int RunChartStylesDialog(ThemeRecord *theme);
// Whether the chart styles dialogs open with their advanced controls shown (they keep the
// user's last choice while the application runs; shown at first).
void SetChartStylesExpanded(bool expanded);
// The grid styles dialog (6070) over a copy of a grid theme; 1 when OK wrote it back.
int RunGridStylesDialog(ThemeRecord *theme);
// The 3 by 3 grid of chart positions: button index 0..8 and (horizontal, vertical) 1..3.
void IndexToChartPosition(int index, int *horizontal, int *vertical);
int ChartPositionToIndex(int horizontal, int vertical);

// Whether the range styles dialog opens with its spread controls shown (it keeps the
// user's last choice while the application runs).
void SetRangeStylesExpanded(bool expanded);

// The object kind the styles dialogs work for (1 points, 2 lines, 3 regions, 4 others;
// regions while the theme does not know).
int ThemeObjectKind(const ThemeRecord *theme);
// Draws what range bin (-1: the middle style) gives an object into the sample button.
void DrawRangeSample(FwObject dialog, int id, const ThemeRecord *theme, int bin);
// The style picker of the object kind for the styles; 1 when the user changed them (the
// other parts take the picked colour). borderChanged (may be null) asks regions for their
// border too and says whether it changed.
int PickRangeStyle(int kind, int apply, StyleSet *styles, bool *borderChanged);

// The lines of the ranges dialog's list for a theme (one per range 1..rangeCount, tab
// separated: lower bound, upper bound, percent of the records, record count; only the
// bounds while changes are pending). Quantile ranges show one pending line.
void RangesDialogRows(const ThemeRecord *theme, bool pending, std::vector<std::string> *rows);

// The legend of the theme drawn into an image target as the dialogs preview it: a white
// rectangle framed in black with the legend inside. 1 when drawn.
int DrawThemePreview(FwObject target, const ThemeRecord *theme);

// The preview is shown in a dialog's picture control by ShowPreviewInControl
// (dialogs/controls/bitmap_buttons.h).

// Save as template (5085) for the record's theme: 1 when a template was written (the
// record's templateName names it). The template folder must be writable (else 3849).
int RunSaveTemplateDialog(ThemeWizardRecord *record);
// Load template (5087): a template of the theme's kind merged into a copy of the record's
// theme and previewed; 1 when OK put the copy in the theme's place.
int RunLoadTemplateDialog(ThemeWizardRecord *record);
// The template options shared by the wizard's first step and the load dialog, kept while
// the application runs: keep the template's legend labels, match individual values by value.
void SetTemplateDialogOptions(bool keepLabels, bool matchValues);
bool GetKeepTemplateLabels();
bool GetMatchTemplateValues();
// The order the template dialogs list templates in: 0 by name, 1 by last use.
int GetTemplateSortOrder();
void SetTemplateSortOrder(int order);

// The statements that make (isNew) or change the theme of the layer at layerIndex of the
// map window, run as typed ones; 1 when every one ran.
int ApplyThemeStatements(FwObject window, int layerIndex, ThemeRecord *theme, int isNew);
// What a changed grid theme of the grid layer at layerIndex (0-based) of the map window
// runs: Relief Shade when its relief is on and the grid's shading differs, then the layer's
// Set Map display clause. Empty when a statement cannot be written.
std::vector<std::string> GridThemeChangeStatements(FwObject window, LayerRecord *layer, int layerIndex,
                                                   const ThemeRecord *theme);
// A theme change as the user sees it: the Shade (isNew) or Set Shade statement when shade is
// set, the Set Legend statement when legend is set (for a new layer it names the layer
// "Prev"), then after (may be null) on the theme. They are applied whole or not at all:
// when a later one fails, the map gets back the layers and the theme it had. 1 when all ran.
struct ThemeChangeSteps {
  bool shade = false;
  int isNew = 0;
  bool legend = false;
  std::function<int(ThemeRecord *theme)> after;
};
int ApplyThemeChange(FwObject window, int layerIndex, ThemeRecord *theme, const ThemeChangeSteps &steps);
// Set Legend for the layer at layerIndex (prev: "Prev" in place of the layer number), run.
int RunThemeLegendStatement(FwObject window, int layerIndex, const ThemeRecord *theme, int prev);
// The Set Legend statement text of a theme on layer number layer (1-based); window 0
// names the front window. Empty when the custom order cannot be written.
std::string ThemeSetLegendText(FwObject window, const ThemeRecord *theme, int layerNumber, bool prev);
// The same for the window a statement names by an expression (a variable of a workspace).
std::string ThemeSetLegendTextOf(const std::string &windowWord, const ThemeRecord *theme, int layerNumber);
// Runs statement texts in order, stopping at the first that fails; 1 when all ran.
int RunStatementList(const std::vector<std::string> &statements);

// Modify Thematic Map: the thematic layer of the front map (asked for when there are
// several), customised, and written back as statements.
int ModifyThemeCommand(FwObject window, MapWindowRecord *map);

// Create Thematic Map: the wizard's steps over a new working theme, applied as Shade and
// Set Legend statements on Finish. 1 when it ran (cancelled or applied), 0 when a
// statement failed.
int RunThemeWizard(FwObject window, MapWindowRecord *map);
// The cartographic legend a new theme of the map window goes into: kNoCartLegend for a map
// made inside a host window or while the theme legend window shows, else the map's last
// cartographic legend window, else kNewCartLegend.
FwObject FindCartLegendForMap(FwObject window);
// The statement that puts a frame for the map's layer number layer (1-based) into the
// record's legend window: Add Cartographic Frame for a legend window, Create Cartographic
// Legend for a new one (behind the map); the border pen unless its pattern is 1 (none).
// Empty for kNoCartLegend.
std::string ThemeLegendFrameText(const ThemeWizardRecord &record, int layer);
// The step after or before a step dialog for a kind of theme.
unsigned NextThemeWizardStep(unsigned step, int type);
unsigned PreviousThemeWizardStep(unsigned step, int type);

// Run Menu Command for the theme commands (Create and Modify Thematic Map).
void InstallThemeDialogCommands();

}  // namespace cv
