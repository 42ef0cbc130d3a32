// The layout window (type 3): a printable page of one or more printer pages whose objects
// are the rows of its Layout table, stored in twips (1440 to the inch, y downward from
// the top-left corner of the first page). Frames are rectangle objects of that table that
// show another document window, drawn through that window's own drawing for output.
//
// The page follows the window's printer (the virtual PDF printer unless one is set);
// a printer that reports no resolution or no paper gives way to the virtual printer's
// page, so no page metric is ever a division by zero.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "coordsys/coordsys.h"
#include "platform/framework/framework_app.h"
#include "rect.h"

namespace cv {

struct TableRecord;
struct ObjectRecord;
struct PrintSettings;
struct WindowEvent;

constexpr int kTwipsPerInch = 1440;
// No layout is wider or taller than 3600 inches.
constexpr std::int32_t kLayoutMaxTwips = 5184000;
constexpr double kLayoutMinZoom = 0.0625, kLayoutMaxZoom = 8.0;
// Half the side, in pixels, of the square handle drawn at each corner of a selected object
// (the select tool takes a press a pixel beyond it).
constexpr int kLayoutHandleHalf = 3;

enum FrameContentsMode : std::uint16_t { kFrameContentsOff = 0, kFrameContentsActive = 1, kFrameContentsOn = 2 };

// The page of the layout in twips, and the printer resolution it came from.
struct LayoutPageMetrics {
  std::int32_t pageWidth = 0, pageHeight = 0;
  std::int32_t leftMargin = 0, topMargin = 0;
  std::int32_t printableWidth = 0, printableHeight = 0;
  std::int32_t ppiX = 0, ppiY = 0;
  bool operator==(const LayoutPageMetrics &) const = default;
};

struct LayoutRecord {
  FwObject window = 0;
  TableRecord *table = nullptr;
  CoordSys tableCs{};               // NonEarth inches, y downward, 1440 units to the inch
  LayoutPageMetrics page;
  std::int32_t pagesAcross = 1, pagesDown = 1;
  std::int32_t width = 0, height = 0;   // twips, the whole layout
  DblRect extents{0, 0, 0, 0};          // inches
  DblRect view{0, 0, 0, 0};             // inches shown in the window
  DblRect previousView{0, 0, 0, 0};
  // The centre the view was last set around, while the view is still the one made for it
  // (the midpoint of the view's edges can differ from it in the last digit).
  DblPoint viewCentre{0, 0};
  DblRect centredView{0, 0, 0, 0};
  double zoom = 1.0;
  std::uint16_t ruler = 1, pageBreaks = 1, frameContents = kFrameContentsOn;
  std::uint16_t objectsAlpha = 255;
  std::uint16_t modified = 0;   // changed since made, or since a workspace made or kept it
  std::uint16_t closeWithoutAsking = 0;
  std::uint16_t printingThroughLayout = 0;
  // 1 when the view scrolls while a tool drags past the window's edge.
  std::uint16_t autoscroll = 1;
  // The paper unit the rulers count in and the layout's objects are shown in.
  std::int16_t paperUnit = 2;
  std::int32_t twipsPerPaperUnit = kTwipsPerInch;
  std::int16_t minorDivisions = 2, labelStepIncrement = 5;
  std::int32_t rulerHeight = 0, rulerWidth = 0, rulerBaseline = 0;
  // Rows of the frames whose contents the last paint drew (placeholders are not in it).
  std::vector<std::int32_t> drawnFrames;
};

// ---- Record and lifecycle ----------------------------------------------------------------
// A new layout window (rect: the client rectangle in document-area pixels, or null for the
// default placement); 0 on failure (posted).
FwObject CreateLayoutWindow(const int *rect);
// The client size (pixels) a layout window is given: 70 % of the document area, shaped like
// the layout's pages, all of them (as a view fitted to them shows them).
void LayoutWindowSizeForPages(const LayoutRecord *layout, int *width, int *height);
LayoutRecord *GetLayoutRecord(FwObject window);
// The layout changed: closing it now loses work a workspace would keep. What a workspace
// makes while it loads is that workspace's, not a change.
void MarkLayoutChanged(LayoutRecord *l);
TableRecord *GetLayoutTable(FwObject window);
// The page of a printer resolution and paper (pixels); false when they cannot make one.
bool LayoutPageFromPrinter(int paperWidth, int paperHeight, int printableLeft, int printableTop,
                           int printableWidth, int printableHeight, int ppiX, int ppiY,
                           LayoutPageMetrics *out);
// Recomputes the page from the window's printer; true when it changed.
bool RefreshLayoutPageMetrics(FwObject window, LayoutRecord *layout);
// Clamps the page counts and recomputes the size and extents.
void ComputeLayoutExtents(LayoutRecord *layout);
// The page counts that hold every object (at least one page each way).
void FitLayoutPagesToObjects(LayoutRecord *layout, std::int32_t *across, std::int32_t *down);
void UpdateLayoutPageCount(FwObject window, LayoutRecord *layout, bool force);
// The layout's coordinate system (the Layout table's).
void MakeLayoutTableCoordSys(CoordSys *cs);
// Ruler units of a paper unit: minor divisions and label step increment.
void LayoutRulerUnits(int paperUnit, std::int16_t *minorDivisions, std::int16_t *labelStep);
// The layout takes the paper units in force: its rulers' unit, divisions and label steps.
void InitLayoutRulerUnits(LayoutRecord *layout);

// ---- View --------------------------------------------------------------------------------
// The window's drawing area in pixels (the client less the rulers when they show).
IntRect LayoutViewArea(FwObject window, const LayoutRecord *layout);
// A point of the layout window's client area on the paper, in inches; false for a window
// that is not a layout.
bool LayoutClientToInches(FwObject window, IntPoint client, DblPoint *inches);
void SetLayoutViewRect(FwObject window, LayoutRecord *layout, const DblRect &view, bool redraw,
                       bool recordPrevious);
void SetLayoutViewCentre(FwObject window, LayoutRecord *layout, DblPoint centre, double zoom,
                         bool redraw, bool recordPrevious);
void SetLayoutZoom(FwObject window, LayoutRecord *layout, double zoom);
// The point the view stands around: the centre it was set around while the view is the
// one made for it (a resize or a workspace keeps that centre to the last digit), else the
// middle of the view.
DblPoint LayoutViewCentre(const LayoutRecord *layout);
// The zoom in percent in the status bar's first pane, when the layout is the front window.
void ShowLayoutZoomText(FwObject window, const LayoutRecord *layout);
double ClampLayoutZoomValue(double zoom);
void RedrawLayout(FwObject window);

// ---- Drawing -----------------------------------------------------------------------------
enum LayoutDrawMode : int { kLayoutDrawScreen = 0, kLayoutDrawExport = 1, kLayoutDrawPrint = 2 };
// Draws the part of the layout view (inches) onto device (target pixels, right and bottom
// exclusive): page background, page breaks (screen only), objects and frames. 1 drawn.
int DrawLayoutContents(FwObject window, LayoutRecord *layout, FwObject target, const IntRect &device,
                       const DblRect &view, int mode);
// The ruler label step (in paper units) for pixels per paper unit p and the increment.
int RulerLabelStep(double pixelsPerUnit, int increment);
// The text of a ruler label: the whole number, never cut.
std::string RulerLabelText(long value);
// The rulers drawn into a target over the window's client rectangle.
void DrawLayoutRulers(FwObject window, LayoutRecord *layout, FwObject target);

// ---- Frames ------------------------------------------------------------------------------
// The document window a frame names (its stored window key), or 0 when none is open.
FwObject FindFramedWindow(std::uint32_t key, int *type);
std::uint32_t FrameWindowKey(FwObject window);
// The theme legend window a map or graph window shows its legends in; 0 when none.
FwObject LegendWindowOf(FwObject window);
// How many frames of the layout show the window.
int CountFramesOfWindow(LayoutRecord *layout, FwObject window);
// A frame drawn with the frame tool (its rectangle set): it takes the frame's styles and
// the window most worth framing (a framed map's or graph's theme legend, a map or graph, a
// browser no frame shows yet). With no window to offer it is stored at once; otherwise the
// frame's dialog opens on it and OK stores it. 1 when the frame was stored.
int ChooseNewFrameContent(FwObject window, LayoutRecord *layout, ObjectRecord *frame);
// Frames showing the window become empty frames; answers how many.
int ClearFramesOfWindow(FwObject layoutWindow, LayoutRecord *layout, FwObject closing);
// The title of a frame's window for its placeholder label ("" for none).
std::string FramedWindowTitle(std::uint32_t key);
// The windows that frames of the open layouts show whose title does not name them alone
// (another window's title or legend title answers it too), each once.
std::vector<FwObject> FramedWindowsSharingTitles();
// Draws one frame object (device: the frame's pixels, right and bottom exclusive; the
// page's pixels per inch size the labels of printed and exported frames).
void DrawLayoutFrame(FwObject window, LayoutRecord *layout, FwObject target, const ObjectRecord *frame,
                     const IntRect &device, const IntRect &clip, int mode, double pixelsPerInch);
// The placeholder colour (0x00RRGGBB) of a framed window type; -1 for the frame's own brush.
std::int32_t FramePlaceholderColour(int windowType, int legendOfGraph);

// ---- Output ------------------------------------------------------------------------------
// Prints the layout page by page (file: a PDF; null: the window's printer). 1 printed.
int PrintLayoutWindow(FwObject window, const char *file);
// Prints a map window through a temporary hidden layout sized from the map's print
// settings (the map centred on the pages). 1 printed.
int PrintWindowThroughLayout(FwObject mapWindow, PrintSettings *settings, const char *file);
// The pages the layout prints, in order: left to right, then down. A layout can hold many
// thousands of pages; each is worked out from its number, without a list of them all.
std::size_t LayoutPrintPageCount(const LayoutRecord *layout);
// The rectangle (twips) of page `index` (0-based). False past the last page.
bool LayoutPrintPage(const LayoutRecord *layout, std::size_t index, IntRect *page);

// ---- Statements ----------------------------------------------------------------------------
// Adds an object (in cs) to the layout window as a new row of its table. 1 on success.
int AddObjectToLayoutWindow(FwObject window, const ObjectRecord *object, const CoordSys *cs);
// 1 when the object, in the system cs, lands on the layout's page once converted; else 0
// with the refusal posted (the statements check this before they add an object: one that
// landed off the page would be pinned to the edge of its grid, its corners on one spot).
int ObjectLiesOnLayoutPage(FwObject window, const ObjectRecord *object, const CoordSys *cs);
// The statements that make the layout again (its objects, its settings).
int WriteLayoutWindowStatements(FwObject window, std::string *out, int showState, int flags);

// The box an object takes on the page (twips) as arrangements see it: a text object's
// lines as they are drawn (the size that fills its height, as wide as its widest line,
// measured on `measure`), any other object's rectangle.
IntRect LayoutObjectShownBox(const LayoutRecord *layout, const ObjectRecord *object, FwObject measure);

// Arrangement of the selected objects of the layout (align and distribute): actions 0
// none, 1 left/top, 2 centre, 3 right/bottom, 4 distribute; references 0 the selection's
// extent, 1 the layout. Applied to the given rows. 1 when every object was stored.
int AlignLayoutObjects(FwObject window, LayoutRecord *layout, const std::vector<std::int32_t> &rows,
                       int hAction, int hReference, int vAction, int vReference);

// The objects of the rows brought to the end of the drawing order (front) or to its start
// (back), keeping their order among themselves; the other objects keep theirs. Row order
// is drawing order, so the objects move between rows and the selection follows them. 1
// when every object was stored.
int ReorderLayoutObjects(FwObject window, LayoutRecord *layout, const std::vector<std::int32_t> &rows,
                         bool toFront);
// A shadow of each object of the rows, moved by (dx, dy) twips and drawn just behind it:
// black, filled where the object is filled, an outline where it is hollow. 1 when every
// shadow was stored.
int CreateLayoutDropShadows(FwObject window, LayoutRecord *layout, const std::vector<std::int32_t> &rows,
                            std::int32_t dx, std::int32_t dy);
// The selected rows of the layout's table, in row order.
std::vector<std::int32_t> SelectedLayoutRows(const LayoutRecord *layout);
// The command states while the layout is the front window (nothing otherwise).
void UpdateLayoutWindowMenus(FwObject window, LayoutRecord *layout);
// Autoscroll of a layout window (other windows are left alone).
void SetLayoutAutoscroll(FwObject window, int on);
// The next close of the window does not offer to keep the layout.
void SetLayoutCloseWithoutAsking(FwObject window);

// ---- Mouse tools ---------------------------------------------------------------------------
// A press, move, release or cancel of the window goes to the current tool as the layout
// serves it (select, marquee, line, rectangle, rounded rectangle, ellipse, frame, zoom
// in and out, grabber; any other tool acts as select). 1 when taken.
int HandleLayoutMouse(FwObject window, LayoutRecord *layout, WindowEvent *event);
// Whether a layout takes the tool (by its menu command).
int IsLayoutToolAllowed(int tool);
// Whether a layout carries out the tool of the command itself (rather than as the select
// tool): the tool commands a layout in front enables.
int LayoutServesToolCommand(unsigned command);
// Drops a gesture in progress in the window.
void ForgetLayoutTool(FwObject window);

void InstallLayoutWindow();

}  // namespace cv
