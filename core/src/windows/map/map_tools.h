// The mouse tools of map windows: the tool table (tool ids and the menu commands that
// choose them), the cursor each tool shows, the dispatch of the window's mouse and key
// events to the tool handlers, picking the object under the pointer, the select tool
// (select, move, nudge), reshape mode with its node editing, and the Clear command.
//
// Events are the window's: a press (6), release (7), move (8), double-click (9) carry the
// client point packed in `position` (x in the low 16 bits, y in the high 16, each signed),
// the shift and control flags and the button (0 left, 1 right, 2 middle); a key (10)
// carries its code in param1 (below 256 a character; 301 up, 302 down, 303 right, 304
// left, 313 and 314 also left and right, 317 Delete) and the same flags; 106 cancels.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "coordsys/coordsys.h"
#include "windows/map/map_window.h"
#include "object_handle.h"
#include "rect.h"

namespace cv {

struct WindowEvent;
struct ObjectRecord;

// ---- Tool table and cursors -----------------------------------------------------------------
constexpr int kToolSelect = 0;
constexpr int kToolText = 9;
constexpr int kToolNone = 12;        // the end of the table: no tool
constexpr int kToolPan = 19;
constexpr int kToolAddNode = 23;
constexpr int kToolDragWindow = 28;
constexpr int kToolHotlink = 45;
constexpr int kToolLabel = 14;
constexpr int kToolInfo = 15;
constexpr int kToolPolyline = 2;
constexpr int kToolPolygon = 3;
constexpr int kToolLine = 4;
constexpr int kToolEllipse = 5;
constexpr int kToolRect = 6;
constexpr int kToolArc = 7;
constexpr int kToolRoundRect = 8;
constexpr int kToolZoomIn = 10;
constexpr int kToolZoomOut = 11;
constexpr int kToolRadiusSelect = 17;
constexpr int kToolBoundarySelect = 18;
constexpr int kToolSymbol = 20;
constexpr int kToolMarqueeSelect = 22;
constexpr int kToolPolygonSelect = 26;
constexpr int kToolProgram = 27;

// The command of the first row with the tool; 0 when the tool has none (tool 12).
unsigned ToolToCommand(int tool);
// The tool a command chooses; kToolNone when the command is not a tool command.
int CommandToTool(unsigned command);
int IsToolCommand(unsigned command);
// Makes the tool of a menu command current (tool 12 for any other command): the menu
// check mark follows, and the front map shows the new tool's cursor.
void SetCurrentToolByCommand(unsigned command);
// The tool without any side effect (a key command borrows a tool for one event).
void SetCurrentToolIdOnly(int tool);
// The cursor resource of a tool (variant 1: the tool's pressed or found form); -1 when
// the tool has no such variant.
int ToolCursorId(int tool, int variant);
// Sets the window's cursor to the tool's (a variant without a cursor leaves it as it was).
void SetToolCursor(FwObject window, int tool, int variant);
// Cursor resource ids.
constexpr int kCursorArrow = 0;
constexpr int kCursorMove = 131;
constexpr int kCursorDefaultTool = 138;

// ---- Events -----------------------------------------------------------------------------------
IntPoint ToolEventPoint(const WindowEvent *event);
std::uint32_t PackToolPoint(int x, int y);
// The window's client rectangle, where the tools draw and take presses.
void GetWindowViewRect(FwObject window, IntRect *out);
// Installs the dispatcher of the tools (chained before the ones installed earlier).
void InstallMapToolDispatch();
// The keyboard of map windows (arrows nudge with Ctrl, Backspace and Delete clear): 1 when
// the key was taken.
int HandleDrawingWindowKey(FwObject window, MapWindowRecord *map, WindowEvent *event);

// ---- Snapping ----------------------------------------------------------------------------------
// Snap mode of a map window (the S key switches it); switching erases the feedback.
int GetWindowSnapMode(FwObject window);
int SetWindowSnapMode(FwObject window, int on);
// Replaces the event's point by the nearest node within the window's snap tolerance (1)
// and draws the cross there, or draws the tolerance square round the pointer (0). Nothing
// for the tools that do not snap (text, pan, drag window) or with snap mode off.
int SnapMousePoint(FwObject window, WindowEvent *event);
// The node the pointer snapped to last in the window (the layer it belongs to and its
// point in that layer's grid); 0 when it is not snapped.
int GetSnappedNode(FwObject window, const LayerRecord **layer, IntPoint *node);
void EraseSnapFeedback(FwObject window);
// The feedback drawn again over a repainted map.
void RedrawSnapFeedback(FwObject window);
int CurrentToolSnaps();
int ToolSnaps(int tool);

// ---- Picking ----------------------------------------------------------------------------------
// Five points of the screen, at least 5 pixels: (r * 5 + 36) / 72 for r pixels per inch.
int PickAperturePixels(int pixelsPerInch);
int GetPickAperturePixels();

enum HitFlag : int { kHitSelectable = 1, kHitGrids = 2, kHitObjects = 8, kHitWms = 16 };
struct MapHit {
  std::int32_t row = 0;
  LayerRecord *layer = nullptr;
  TableRecord *table = nullptr;  // the row's table: a seamless layer's hit names its member
  int kind = 3;                // 3 an object of a table row
  IntPoint point{};            // the client point
};
// Whether the object (integer coordinates of ctx's world, the layer's table) lies under
// the client point within tolerance pixels.
int HitTestObject(const DisplayContext *ctx, const IntPoint *point, const ObjectRecord *object,
                  int tolerance);
// The hits at a client point, top layer first (the cosmetic layer on top); their count.
int CollectHitsAtPoint(FwObject window, const IntPoint *point, int flags, std::vector<MapHit> *hits);
// Chooses one hit: the first, or with cycle the one after the last pick (a double-click
// takes the last pick again). The object is read into *object (a new handle the caller
// frees) when asked for. 1 when something was picked.
int PickObjectAtPoint(FwObject window, const IntPoint *point, int flags, int cycle, unsigned eventCode,
                      MapHit *out, ObjectHandle *object);
void ForgetLastPick();
// Stores an edited object back into its row of the layer's table; a layer that may not be
// edited: 438 and 0. undoKind starts a new undo step (0: joins the one open).
int StoreWindowObject(FwObject window, const ObjectRecord *object, LayerRecord *layer, int undoKind);

// ---- Select tool --------------------------------------------------------------------------------
// The window's editable layer when the selection is of its table; null otherwise.
LayerRecord *SelectionEditLayer(FwObject window);
// Calls fn(object, row id) with each selected object of the layer, read into one scratch
// object, until fn answers false; answers how many were read (0 when the selection is not
// of the layer's table).
int ForEachSelectedObject(LayerRecord *layer, const std::function<bool(const ObjectRecord *, std::int32_t)> &fn);
int HandleSelectTool(FwObject window, WindowEvent *event);
// Moves every selected object of the window's editable layer by the difference of two
// client points (one undo step, named Move). 1 when stored.
int MoveSelectedObjects(FwObject window, const IntPoint *from, const IntPoint *to);
// Whether a select-tool drag runs (its outline is on the window's bitmap).
int IsSelectDragging();

// ---- Text tool --------------------------------------------------------------------------------
// A press starts a text at the point (storing one being typed first); keys type it (8
// Backspace, 10 or 13 a new line, printable characters below 256; anything else beeps).
int HandleTextTool(FwObject window, WindowEvent *event);
int StartTextTyping(FwObject window, IntPoint at);
int TypeTextKey(FwObject window, int code);
// Stores what was typed (window 0: whichever window it is typed in); 1 when stored.
int FinishTextTyping(FwObject window);
// Draws the text being typed in the window over its picture (a map's paint calls it, so
// that what is typed stays in view however often the map is drawn).
void DrawTypedTextOver(FwObject window, FwObject target);
int IsTextTyping();
// Whether the text being typed is the window's.
int IsTextTypingIn(FwObject window);
const char *TypedText();
// Paste while a text is typed in the window: the text goes on at its end (what passes the
// typed text's limit is left out). -1 when no text is typed in the window.
int PasteIntoTypedText(FwObject window, const std::string &text);
// Whether the clipboard holds plain text alone: neither copied objects ("CVma") nor rows
// of text ("CVte"). Such a Paste goes into the text being typed.
int ClipboardHoldsPlainTextOnly();
// Before a scroll (event code kEvHScroll, kEvVScroll) or a command (kEvCommand) reaches
// the window, the text typed in it is stored, except for a Paste of plain text.
void EndTextTypingBefore(FwObject window, int eventCode, long command);
// Any menu command, whoever runs it (the menus, a key, a ButtonPad, Run Menu Command), first
// stores the text being typed, in whichever window, as a command picked in it would: so
// Edit > Undo undoes the text itself instead of losing it (Redraw Window leaves it typed).
// Always lets the command go on.
int TextTypingBeforeMenuCommand(long command);

// ---- Reshape mode and node editing ------------------------------------------------------------
// The node range selected in the reshape object: one section, first..last (closed sections
// wrap: an index past the last node counts from the first again).
struct NodeRange {
  std::int32_t section = -1;
  std::int32_t first = 0, last = 0;
};
// Switches reshape mode of the map; on with a selection that is neither empty nor one
// point, line, arc, polyline or region: message 337 and 0.
int SetReshapeMode(FwObject window, int on);
int IsReshapeMode(const MapWindowRecord *map);
int GetNodeRange(NodeRange *out);
// The range when it was chosen in that row of that table (the layer's base table); 0
// when no node of the row is chosen.
int GetNodeRangeOfRow(const TableRecord *table, std::int32_t rowId, NodeRange *out);
void SetNodeRange(const NodeRange &range);
void ClearNodeRange();
// Draws the node handles of the selected object over the map while reshape mode is on,
// and the snap feedback again.
void DrawReshapeOverlay(FwObject window, FwObject target);
int HandleReshapeTool(FwObject window, WindowEvent *event);
// The handle square of a node at a client pixel (side: the pick aperture).
IntRect NodeHandleRect(IntPoint pixel, int size);
// The Clear command in reshape mode: deletes the selected nodes (a point's row).
int DeleteSelectedNodes(FwObject window);
// The Clear command of a map (205): the selected nodes in reshape mode, else the selected
// objects of the editable layer. -1 when the map does not take it.
int RunMapClearCommand(FwObject window);
// Clear Map Objects Only (206): the objects of the selected rows of the editable layer go,
// the rows stay. -1 when the map does not take it.
int RunMapClearObjectsCommand(FwObject window);

// ---- Crosshair, trace and autoscroll ------------------------------------------------------------
// The crosshair: two XOR lines across the whole view through the pointer, while the switch
// is on and the current tool snaps. Switching it off takes it away.
void SetCrosshair(int on);
int IsCrosshairOn();
// Draws it at the client point (erasing it where it was); 1 when shown.
int UpdateCrosshair(FwObject window, IntPoint at);
// The same in any window with a view (the image registration window's image), whatever the
// tool; 0 while the switch is off.
int ShowCrosshairAt(FwObject window, IntPoint at);
void EraseCrosshair(FwObject window);
// Where it is shown in the window; 0 when it is not shown there.
int GetCrosshairPoint(FwObject window, IntPoint *at);
void RedrawCrosshair(FwObject window);
// The trace switch (the T key) and the trace start: the node a digitizing tool snapped to.
void SetTraceMode(int on);
int IsTraceModeOn();
int SetTraceStartFromSnap(FwObject window);
void ClearTraceStart();
// Between the trace start and the node the pointer snapped to now, when both lie on one
// section of a polyline or region: that part of its boundary (nodes in the layer's grid,
// from the start to the current node), the shorter way round a closed ring unless longer.
// Needs snap mode, a snapped pointer and the trace start, and the trace switch unless
// longer or force is given. 1 when found.
int TraceBetweenSnaps(FwObject window, int longer, int force, std::vector<IntPoint> *nodes,
                      const LayerRecord **layer);
// Autoscroll while a tool drags: begun on a press (nothing unless the window's setting is
// on), a move outside the view shrunk by 2 pixels scrolls it by a 25th of its size; the
// pixel offset of the scroll (which the tool adds to its anchor) comes back. The end makes
// the view from before the drag the previous view.
void BeginAutoscroll(FwObject window);
int AutoscrollIfNeeded(FwObject window, const WindowEvent *event, int *dx, int *dy);
void EndAutoscroll(FwObject window, int redraw);
int IsAutoscrolling(FwObject window);

// ---- Handles of the selection -------------------------------------------------------------------
// A handle in client pixels: 0 top left, 1 top right, 2 bottom left, 3 bottom right corner
// of an object's box on the screen (a line's ends), 5 a point, 6 the turning handle.
struct SelectionHandle {
  int kind = 0;
  IntPoint device{};
};
int ComputeObjectHandles(const ObjectRecord *object, const DisplayContext *ctx, std::vector<SelectionHandle> *out);
IntRect HandleHitRect(const SelectionHandle &handle, int size);
int EighthInchPixels();
// The handles of the selected objects of the window's editable layer (none in reshape
// mode), the selection's box in pixels and, for one object, its type; the object count.
int GetSelectionHandles(FwObject window, std::vector<SelectionHandle> *handles, IntRect *pixelRect,
                        int *objectType);
int HitSelectionHandle(FwObject window, IntPoint p, SelectionHandle *out);
void DrawSelectionHandles(FwObject window, FwObject target);
// The resized rectangle while corner handle h of r is dragged to p: its fixed corner and
// the corner the pointer stands for (Shift keeps the proportions, Ctrl resizes about the
// centre); mx, my are the pointer's offset from the grabbed corner at the press.
int ResizeRectFromHandle(const IntRect &r, int handle, IntPoint p, int mx, int my, int keepProportions,
                         int fromCentre, IntPoint *fixedOut, IntPoint *pointerOut);
// The turn (tenths of degrees, counter-clockwise on the screen, 0..3599) that brings the
// grab point about the centre to the pointer, added to start; snap: steps of 45 degrees.
int ComputeDragRotation(DblPoint centre, IntPoint pointer, IntPoint grab, int start, int snap);
// The edits of the handles on every selected object of the editable layer, one undo step:
// the rectangle from the grabbed corner p1 to the fixed corner p3 mapped onto the one from
// the pointer p2 to p4; a turn by angle about a client point.
int ApplySelectionResize(FwObject window, IntPoint p1, IntPoint p2, IntPoint p3, IntPoint p4);
int ApplySelectionRotation(FwObject window, IntPoint centre, int angle);

// ---- Drawing tools --------------------------------------------------------------------------------
// The symbol, line, rectangle, rounded rectangle, ellipse and arc tools (a click or a drag),
// and the polyline and polygon tools (a click a node, a double-click ends).
int IsDrawingTool(int tool);
int HandleShapeDrawingTool(FwObject window, WindowEvent *event);
int HandlePolylineTool(FwObject window, WindowEvent *event);
// The point list of the multi-point tools: clicks add nodes (traced along a boundary with
// the trace switch on), Backspace takes the last back, Esc drops them, a double-click
// hands the nodes (client pixels) and the first click's Shift to finish.
int HandlePointListTool(FwObject window, WindowEvent *event,
                        int (*finish)(FwObject, int, const std::vector<IntPoint> &, int));
// The same for a tool whose list makes a region (regionKind 1: the close rule applies;
// -1: the polygon and polygon selection tools do) and that digitizes in stream mode or not.
int HandlePointListToolAs(FwObject window, WindowEvent *event,
                          int (*finish)(FwObject, int, const std::vector<IntPoint> &, int), int regionKind,
                          int streams);
int PointListCount(FwObject window);
// Drops the nodes of a multi-point tool (another tool was chosen).
void CancelPointList();
// Makes the object a tool draws from client pixels (one point, two corners or ends, or the
// nodes) in the map's drawing target, in the current styles, as one Undo New Object.
int MakeDrawnObject(FwObject window, int tool, const std::vector<IntPoint> &pixels);
// The rectangle of the ellipse of which the drag from p1 to p2 is a quarter.
void ArcRectFromDrag(IntRect *out, IntPoint p1, IntPoint p2);

// ---- Drawing constraints and stream digitizing ------------------------------------------------
// Shift on a drag from anchor a to p (client pixels): a square shape, or for a line,
// polyline or region segment the nearest of horizontal, vertical and 45 degrees.
IntPoint ConstrainDragPoint(int type, IntPoint a, IntPoint p);
// The next node c of a digitized line (type 2, 4 or 5) from the last node p1 (p0 the one
// before it), in client pixels: with shift horizontal, vertical or diagonal, with follow
// (Ctrl) the same relative to the direction of the previous segment.
DblPoint ConstrainDrawPoint(int type, int shift, int follow, DblPoint p0, DblPoint p1, DblPoint c);
// Stream digitizing (its key switches it): the pointer's travel adds nodes to the
// polyline, polygon, polygon selection and ruler tools every stream distance.
void SetStreamMode(int on);
int IsStreamModeOn();
// The stream distance in pixels (the preference, 10 when unset).
int StreamDistancePixels();

// ---- Selection tools ------------------------------------------------------------------------------
// Selects the objects whose centroids lie inside the rings (client pixels, even-odd), of
// the first table in layer order that has any; the excluded row of the excluded table is
// left out. Of a seamless layer the rows come from one member: the one with an object under
// memberPoint (the shape's middle when null) when it has rows inside, else the first member
// that has. Shift adds to the selection. The count selected.
int SelectObjectsInShape(FwObject window, const std::vector<std::vector<DblPoint>> &rings,
                         const TableRecord *excludedTable, std::int32_t excludedRow, int shift,
                         const IntPoint *memberPoint = nullptr);
// The marquee, radius, boundary and polygon selection tools.
int HandleShapeSelectTool(FwObject window, WindowEvent *event);
// The circle of a radius drag: round on the screen whatever its pixels' aspect.
void CircleRectFromRadius(IntRect *out, IntPoint centre, IntPoint edge);

// ---- Pan and zoom tools ---------------------------------------------------------------------------
int HandlePanTool(FwObject window, WindowEvent *event);
int IsPanInProgress(FwObject window, int *dx, int *dy);
int HandleZoomTool(FwObject window, WindowEvent *event);
// One zoom step of the tool (zoom out doubles the width, else halves it) about a client
// point, or to the rectangle of two client points.
int ZoomAboutPoint(FwObject window, int tool, IntPoint point, const IntPoint *end);

// ---- Tools of programs ------------------------------------------------------------------------------
// The tool button of a program's ButtonPad and what its gesture reports, reached through
// hooks: the ButtonPads and CommandInfo lie above the windows.
struct ProgramToolButton {
  unsigned command = 0;
  int drawMode = 34;
  int buttonId = 65535;
};
struct ProgramToolHooks {
  // The tool button that sends the command; 0 when none.
  int (*findButton)(unsigned command, ProgramToolButton *out) = nullptr;
  // Calls the button's procedure with CommandInfo holding the points (count 1 or 2, in the
  // map's system cs) and the flags.
  int (*runHandler)(const ProgramToolButton &button, int count, const DblPoint points[2], const CoordSys &cs,
                    int shift, int control) = nullptr;
  // Calls it with the object a click-by-click tool (draw mode 35 region, 36 polyline)
  // made, in the system cs, in CommandInfo slot 1.
  int (*runObjectHandler)(const ProgramToolButton &button, const ObjectRecord *object, const CoordSys &cs,
                          int shift, int control) = nullptr;
};
void SetProgramToolHooks(const ProgramToolHooks &hooks);
// A tool button of a program (a command of a program) becomes the current tool 27: 1; 0
// when no tool button sends the command.
int ChooseProgramTool(unsigned command);
unsigned CurrentProgramToolCommand();
// The draw mode of the current program tool's button; 0 when there is none.
int CurrentProgramToolDrawMode();
// Draws the button's gesture and calls its procedure.
int HandleProgramTool(FwObject window, WindowEvent *event);

}  // namespace cv
