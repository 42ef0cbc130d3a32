// Cartographic legends: a window of its own (type 27) showing, for some layers of one map
// window, a frame each. A style frame lists a title, a subtitle and one row per style (a
// sample and its text), the rows either written by the program or made from the styles
// the layer's objects use (then made anew on Refresh); a theme frame shows the theme's
// own legend inside its border. Frames are placed in a legend area of 600 by 600 inches
// (y upwards, as on paper) flowed down in columns (Portrait) or across in lines
// (Landscape), in a grid of a given number of columns or lines, or at their own
// positions (custom). The window shows the frames' extent with a small margin.
//
// The frames are kept as records of this layer (their rows, texts, fonts and places);
// the window is drawn from them at the output's resolution, so that the window, Save
// Window and printing draw the same frames.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "windows/map/map_window.h"
#include "platform/framework/framework_app.h"
#include "render/style_entries.h"
#include "render/style_records.h"

namespace cv {

// Texts of the legend (message ids, used as texts).
enum CartLegendText : unsigned {
  kTextKindPlaceholder = 4106,      // stands for the style kind's name in row texts
  kTextLayerPlaceholder = 4107,     // stands for the layer's name in titles
  kTextKindRegion = 4108,
  kTextKindLine = 4109,
  kTextKindSymbol = 4110,
  kTextFrameNeedsPosition = 4111,
  kTextRowIncomplete = 4114,
  kTextRegionIncomplete = 4115,
  kTextLineIncomplete = 4116,
  kTextNoRowAfterNoRefresh = 4117,
  kTextRowFromLayer = 4118,
  kTextKindCollection = 4131,
  kTextCollectionIncomplete = 4132,
  kTextCartLegendTitle = 4133,      // ^0 the map's title
};

// The clipboard format of a legend's picture (Copy): width and height as two 32-bit
// words, then the pixels, 0x00RRGGBB, row by row.
inline constexpr const char *kClipFormatLegendPicture = "Corvane Legend Picture";

constexpr double kCartAreaSize = 600.0;    // inches, both ways
constexpr double kCartMargin = 0.075;      // around the frames' extent, and inside frames
constexpr int kCartSmall = 700, kCartLarge = 750;

struct CartRow {
  std::string text;
  StyleEntry style{};           // kind 1 region, 2 line, 3 symbol, 5 collection
};

struct CartFrame {
  LayerRecord *source = nullptr;  // the owner map's layer; compared, never read once gone
  bool automatic = true;          // rows made from the layer's styles (Refresh remakes them)
  std::string title, subtitle;
  FontStyle titleFont{}, subtitleFont{}, styleFont{};
  PenStyle border{};
  std::vector<CartRow> rows;
  std::string styleColumn;        // Using Column: rows per value of this column ("" objects)
  std::string labelExpression;    // Using Label: "" the default label
  bool fromCatalog = false;
  double x = 0, y = 0;            // top-left corner, inches in the legend area
  double width = 0, height = 0;   // inches
  bool shown = true;
  // Measured (screen pixels at 96 per inch): used by the layout and the drawing.
  int widestSample = 0, labelGap = 0;
};

struct CartFrameDefaults {
  std::string title, subtitle, style;
  FontStyle titleFont{}, subtitleFont{}, styleFont{};
  PenStyle border{};
  bool given = false;
};

struct CartLegendRecord {
  FwObject map = 0;               // the owner map window
  std::int32_t arrangement = 0;   // 0 Portrait, 1 Landscape, -1 custom
  std::int32_t alignMode = 2;
  std::int32_t styleSize = kCartSmall;
  std::int32_t columns = 1, lines = 1;
  bool scrollbars = true;
  bool autoscroll = false, smartPan = false;   // window settings kept for the workspace
  // How far the view is scrolled into the frames' extent, in screen pixels.
  int scrollX = 0, scrollY = 0;
  bool redrawOff = false;
  bool changed = false;
  // The frame the select tool picked (0-based, -1 none), and a press being dragged.
  int selected = -1;
  bool pressed = false;
  int pressX = 0, pressY = 0, dragX = 0, dragY = 0;
  CartFrameDefaults defaults;
  std::vector<std::unique_ptr<CartFrame>> frames;
  int widestSample = 0, widestGap = 0;   // legend-wide maxima of the last measuring
};

// ---- What the statements hand over --------------------------------------------------------------
struct CartFrameRequest {
  int layer = -1;                 // 0-based index in the owner map
  bool noRefresh = false;
  bool positioned = false;
  double x = -1, y = -1;
  bool titleGiven = false, subtitleGiven = false;
  std::string title, subtitle;
  FontStyle titleFont{}, subtitleFont{}, styleFont{};
  bool titleFontGiven = false, subtitleFontGiven = false, styleFontGiven = false;
  bool borderGiven = false;
  PenStyle border{};
  bool rowsGiven = false;
  std::vector<CartRow> rows;
  bool usingGiven = false;
  bool columnGiven = false;
  std::string column, label;
  bool labelGiven = false;
  int fromCatalog = -1;
};

struct CartLegendRequest {
  FwObject window = 0;            // the map (Create) or the legend (Add)
  double x = -1, y = -1, width = 0, height = 0;   // inches
  bool titleGiven = false;
  std::string title;
  bool scrollbars = true;
  std::int32_t arrangement = 0;   // 0, 1, -1, or -2 unchanged (Add)
  bool behind = false;
  bool styleSizeGiven = false;
  bool large = false;
  std::vector<CartFrameRequest> frames;
  CartFrameDefaults defaults;
};

struct CartFrameChange {
  int frame = 0;                  // 0-based
  std::uint32_t what = 0;         // 1 position, 2 title, 4 title font, 8 subtitle, 16 its font,
                                  // 32 style font, 64 border pen, 128 rows
  double x = 0, y = 0;
  std::string title, subtitle;
  FontStyle titleFont{}, subtitleFont{}, styleFont{};
  PenStyle border{};
  struct RowChange {
    int row = 0;                  // 1-based
    bool textGiven = false, styleGiven = false;
    std::string text;
    StyleEntry style{};
  };
  std::vector<RowChange> rows;
};

// Settings of Set Cartographic Legend; -2 / 0 / false leave a setting as it is.
struct CartLegendSettings {
  std::int32_t arrangement = -2;
  std::int32_t count = 0;         // Columns for Portrait, Lines for Landscape (0: as it is)
  bool align = false;
  std::vector<int> order;         // 0-based frame indexes
  bool styleSizeGiven = false, large = false;
  bool refresh = false;
};

CartLegendRecord *GetCartLegendRecord(FwObject window);
// The frame defaults of the legend preferences (fonts, texts, border) and whether new
// legends use large samples.
void CartPreferenceDefaults(CartFrameDefaults *defaults, bool *large);
// The legend window of a request whose frames were all checked; 0 when it cannot be made.
FwObject CreateCartLegendWindow(CartLegendRequest *request);
// Frames added to a legend (request.window): all or nothing. 1 on success.
int AddCartFrames(CartLegendRequest *request);
// Checked changes applied in order; 1 when all applied.
int AlterCartFrames(FwObject legend, std::vector<CartFrameChange> *changes);
int SetCartLegend(FwObject legend, const CartLegendSettings &settings);
// Removes frames (0-based, checked); the window closes when none remains.
int RemoveCartFrames(FwObject legend, const std::vector<int> &frames);
void SetCartLegendRedraw(FwObject legend, bool on);

// Whether a layer can have a frame: a theme layer, or a point, line or region layer
// listing its styles.
bool IsCartFrameLayer(const LayerRecord *layer);
bool IsCartThemeFrame(const CartFrame *frame);
// Texts with the layer's name for the placeholder ("\" before it keeps it as it stands).
std::string ReplaceCartPlaceholder(const std::string &text, const char *placeholder, const std::string &value);
std::string CartLayerName(const LayerRecord *layer);
// A row text for a style kind: the kind's name for the placeholder.
std::string CartKindText(const std::string &text, int kind);
// Whether a row label expression reads and binds to the layer's table.
bool CartLabelBinds(LayerRecord *layer, const std::string &expression);
// Labels a frame's style rows by the expression: each row takes its value for the first
// of the layer's rows it stands for (drawn in its style, or with its value of the styles
// column); a row none stands for keeps its text. 0 when the expression does not bind.
int LabelCartRows(LayerRecord *layer, const std::string &expression, const std::string &styleColumn,
                  std::vector<CartRow> *rows);
// Lays every frame out again (measured, placed by the arrangement) and redraws.
void RelayoutCartLegend(FwObject legend);
// The frames' extent in inches of the legend area (left, top, right, bottom).
void CartLegendExtent(const CartLegendRecord *r, double *left, double *top, double *right, double *bottom);
// Draws the frames into target with the extent's top-left at origin, at the output's
// resolution.
void PaintCartLegend(FwObject target, const CartLegendRecord *r, int originX, int originY);
// The box a style row's sample (row 1-based) fills in the legend area, in inches (y
// upwards): a region or collection sample fills it, a line sample runs across its middle,
// a symbol stands at its centre. False for a theme frame or a row the frame lacks.
bool CartRowSampleBox(const CartLegendRecord *r, const CartFrame *f, int row, double *left, double *top,
                      double *right, double *bottom);
// Writes a legend as the statements that make it again (its map the front map window).
int WriteCartLegendStatements(FwObject legend, std::string *out);

// The frame under a client point of the legend window (0-based), -1 when none.
int CartFrameAt(const CartLegendRecord *r, int x, int y);
// Moves a frame by a distance in inches (y upwards), kept inside the legend area; the
// legend becomes custom and changed. Laid out and redrawn.
void MoveCartFrameBy(FwObject legend, int frame, double dx, double dy);
// The mouse in a legend window: with the select tool a press picks the frame under it
// (command 1904 follows), a drag moves it, a double-click opens its properties. 1 when
// the event was taken.
int HandleCartLegendMouse(FwObject legend, CartLegendRecord *r, WindowEvent *event);
// The menus while a legend window is in front: the legend commands on, the row, object
// and map commands off, only the select and pointer tools; command 1901 says whether it
// edits a frame or the window.
void UpdateCartLegendMenus(FwObject legend, const CartLegendRecord *r);
// The styles a table's map catalog gives its objects (a live server table the catalog
// describes): the catalog's default styles and the kinds of objects the table holds (1
// points, 2 lines, 4 regions, 8 all, 16 text). The server layer installs the source; a
// frame with FromMapCatalog On lists these styles instead of scanning the objects.
using CartCatalogStylesSource = bool (*)(TableRecord *table, StyleSet *styles, int *objectMask);
void SetCartCatalogStylesSource(CartCatalogStylesSource source);
bool CartTableHasCatalogStyles(TableRecord *table);
void InstallCartLegendWindows();
void InstallCartLegendFunctions();
void InstallCartLegendWorkspace();
// The legend window's dialog commands: legend and frame properties, and the legend wizard.
void InstallCartLegendCommands();
// The legend wizard over a map (a new legend) or a legend (frames for more of its map's
// layers): 1 when it ran.
int RunCartLegendWizard(FwObject window);
// The question before a changed legend closes, and the legends among the work Close All
// and the exit warn about (the shell's close prompts install it).
void InstallCartLegendClosePrompt();
// The column chooser of the wizard's label list (its "Update column" item: the table
// menus' Update Column dialog, which the shell gives): 1 with the column chosen. Without
// one nothing is chosen.
using CartLegendColumnChooser = int (*)(const char *table, std::string *column, unsigned titleId);
void SetCartLegendColumnChooser(CartLegendColumnChooser chooser);
int ChooseCartLegendColumn(const char *table, std::string *column, unsigned titleId);

}  // namespace cv
