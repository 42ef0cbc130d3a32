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
#include <vector>

#include "coordsys.h"
#include "map_window.h"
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
  TableRecord *table = nullptr;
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
int IsTextTyping();
const char *TypedText();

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

}  // namespace cv
