// The map window: an ordered stack of layers, each an open table drawn through its own
// transform into the map's display coordinate system. The map's state is one
// MapWindowRecord, the type record of a window of type 1; its first field is the map's
// CoordSys, which is also the display system mapping the view onto the window's pixels.
//
// Drawing is callable apart from the window: PaintMapToTarget draws a map window into any
// drawing target at any size (printing and image export draw it the same way, without the
// highlight), and the window's own paint draws into its offscreen bitmap.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "coordsys/coordsys.h"
#include "foundation/linked_list.h"
#include "foundation/listener_list.h"
#include "platform/framework/framework_app.h"
#include "rect.h"
#include "render/style_records.h"

namespace cv {

struct StyleList;
struct ObjectRecord;

struct TableRecord;
struct TableStorage;
struct MapWindowRecord;
struct ThemeRecord;
struct Value;
struct WindowNotification;
struct DrawStreamContext;

// A zoom range of a layer or of its labels: both distances finite and not below 0
// (a range of negative distances is one no view can be in); else posts the message.
int CheckZoomRange(double a, double b);
// The same for distances given in `unit` that the map keeps or shows in its own unit
// `mapUnit`: their values in the map's unit must be finite too (a range that overflows
// there would read as infinite).
int CheckZoomRange(double a, double b, int unit, int mapUnit);

// Layer flag bits.
enum LayerFlag : std::uint32_t {
  kLayerEditable = 1u << 0,
  kLayerSelectable = 1u << 1,
  kLayerZoomLayering = 1u << 2,
  kLayerCosmetic = 1u << 3,
  kLayerArrows = 1u << 4,
  kLayerCentroids = 1u << 5,
  kLayerNodes = 1u << 6,
  kLayerNotDrawn = 1u << 8,
  kLayerOwnRasterDisplay = 1u << 9,  // an image layer draws with its own display settings
};

enum LayerDisplayMode : std::uint8_t {
  kLayerDisplayOff = 0,
  kLayerDisplayGraphic = 1,
  kLayerDisplayGlobal = 2,
  kLayerDisplayValue = 3,
};

// A HotLink of a layer: what a click on its objects or labels opens, kept as the
// expression's text.
struct MapHotlink {
  char expression[256];
  std::int16_t mode;      // 0 labels, 1 objects, 2 both
  std::int16_t relative;  // a relative path is taken from the table's folder
  std::int16_t enabled;
};
struct LayerHotlinkList;   // owned by its layer (map_hotlinks.cpp)
struct LabelSettings;      // owned by its layer (label_settings.cpp)
struct MapLabelEdits;      // owned by its map (label_placement.cpp)
struct RasterDisplaySettings;
struct RasterWarpMesh;

struct LayerRecord {
  LayerRecord *next;
  TableRecord *table;
  std::uint8_t displayMode;
  std::uint32_t flags;
  StyleSet global;            // the style override of display mode 2
  double zoomMin, zoomMax;    // zoom layering range, in zoomUnit
  std::uint16_t zoomUnit;
  DisplayContext display;     // map display system <-> the table's system
  CoordSys tableCs;           // the table's system the transform starts from
  std::int32_t mostRowsDrawn; // -1 unknown
  std::int16_t alpha;         // 255 opaque
  MapWindowRecord *owner;
  StyleList *styleList;       // distinct styles for legends (layer_styles.h); owned, or null
  std::uint32_t styleListTag; // cleared with the style list
  LayerHotlinkList *hotlinks; // null without HotLinks
  // A thematic layer (layer kind 3) draws its table by this theme, owned by the layer;
  // null for every other layer.
  ThemeRecord *theme;
  LabelSettings *labels;      // null for a layer that cannot be labelled
  // Image layers: the layer's own display settings (used while kLayerOwnRasterDisplay is
  // set; otherwise the table's) and the warp mesh of its last reprojected drawing; both
  // owned, null when none (raster_tables.h, raster_drawing.h).
  RasterDisplaySettings *rasterDisplay;
  RasterWarpMesh *rasterMesh;
};

// What the map needs of the themes layer above it: freeing the theme a thematic layer
// owns (without it a theme is never attached, so nothing leaks).
struct MapThemeHooks {
  void (*freeTheme)(ThemeRecord *theme) = nullptr;
  // Appends the statement that makes the layer's theme again (workspace form) over the
  // layer's base, at layer index (0-based) of the map as the workspace builds it; 1 when
  // written.
  int (*writeTheme)(FwObject window, const LayerRecord *layer, int baseIndex, std::string *out) = nullptr;
  // Marks the layer's theme as one a workspace keeps (written into a workspace now on disk).
  void (*keepTheme)(LayerRecord *layer) = nullptr;
  // The display name of a thematic layer (its table's name and the kind of theme).
  int (*layerName)(const LayerRecord *layer, char *buffer, int size) = nullptr;
  // The styles a thematic layer gives a value (its bin's, or the default bin's when no bin
  // holds it); 0 when the layer has no bins.
  int (*valueStyles)(const LayerRecord *layer, const Value *value, StyleSet *out) = nullptr;
  // The rank that places a new thematic layer among the thematic layers over its base
  // (a layer that is not thematic ranks highest).
  int (*layerRank)(const LayerRecord *layer) = nullptr;
};
void SetMapThemeHooks(const MapThemeHooks &hooks);
const MapThemeHooks &GetMapThemeHooks();
// The layer carries a theme (a thematic layer).
inline bool IsThemeLayer(const LayerRecord *layer) { return layer && layer->theme; }

// The map's clip (Set Map Clipping): a region in its own system, switched on or off, and
// how it applies while the map paints.
enum MapClipMode : std::int16_t {
  kClipDisplayAll = 0,      // the region's outline clips everything drawn
  kClipDisplayPolyObj = 1,  // it clips lines and areas; points inside only; texts whole
  kClipOverlay = 2,         // each object's overlap with the region; points inside; texts whole
};
struct MapClipRecord {
  ObjectRecord *object;     // owned; null until one is set
  CoordSys cs;              // the system the clip object is in
  std::int16_t on;
  std::int16_t mode;
};

// The scroll bars: the world bounds and the view in scroll terms (origin and signed size
// along each axis), each bar's range (16384, or 0 when disabled) and position 0..16384.
struct MapScrollState {
  double originX, originY, width, height;
  double viewX, viewY, viewWidth, viewHeight;
  std::int16_t rangeX, rangeY;
  std::int16_t posX, posY;
};

// The number format of coordinates, distances and areas.
struct MapNumberFormat {
  std::uint16_t unit;
  std::int16_t decimals;
  std::int16_t significant;
  std::uint8_t displayMode;   // 0 decimal, 1 degrees-minutes-seconds, 2 grid reference
};

struct MapWindowRecord {
  CoordSys cs;                // the map's system, also its display system
  DblRect view;               // the world rectangle shown, map coordinates
  DblRect previousView;       // all zero when none
  DblRect worldBounds;        // union of the layers' extents
  // The bounds a NonEarth system put on the map was given (its clause's, else the layers'
  // extent, else the default plane); x1 > x2 when none.
  DblRect planeBounds{1, 1, 0, 0};
  MapNumberFormat coordFormat, distanceFormat, areaFormat;
  std::uint16_t distanceMethod;   // 0 spherical, 1 Cartesian
  std::uint8_t resizeMode;        // 1 keep the zoom
  LinkedList layers;              // LayerRecord, first on top
  LayerRecord *cosmetic;          // owned; without a table until the cosmetic table is built
  // The animation layer (Add Map ... Animate): owned, drawn apart from the list after
  // everything else, so that a program moving its rows sees them drawn again at once;
  // counted in no layer list, written to no workspace. Null when none.
  LayerRecord *animation;
  std::int16_t layerCount;
  LayerRecord *editable;
  double zoom;                    // view width in the distance unit
  double layeringZoom;
  double scale;                   // zoom per paper unit of window width
  double aspectLatitude;
  std::uint16_t redrawOff;
  std::uint16_t redrawPending;
  std::uint16_t layerRemovalRunning;
  double displayScaleFactor;
  // The centre and zoom the view was last set from (centre in map coordinates, zoom in
  // keptZoomUnit) and the view they gave: while the view is still that one, they are the
  // map's centre and zoom, exactly as asked, rather than what the rounded view gives back.
  DblPoint keptCentre;
  double keptZoom;
  std::uint16_t keptZoomUnit;
  bool keptValid;
  DblRect keptView;
  FwObject window;
  std::int32_t clientWidth, clientHeight;   // the device the view maps onto
  // The picture of the layers without the selection highlight (a framework bitmap, owned),
  // and the size it was drawn at: a selection change draws the highlight over it again.
  void *layersPicture;
  std::int32_t pictureWidth, pictureHeight;
  // The times its layers were drawn anywhere (the window, a save, a print, a layout frame).
  std::uint32_t layerDrawings;
  // The cosmetic table's change stamp when a workspace last held its objects (a saved one
  // wrote them, or one loading drew them); 0 when none did.
  std::uint32_t cosmeticKeptStamp;
  // Window settings shown by the map's information function.
  std::uint8_t scrollBars;        // scroll bars shown
  std::uint8_t autoscroll;        // dragging a tool past the edge scrolls the map (on)
  std::uint8_t smartPan;          // scrolling draws only what came into view
  std::uint8_t statusDisplay;     // 0 scale, 1 zoom, 2 position, 3 the distance below
  double statusDistance;          // a radius being dragged, in the distance unit
  MapClipRecord clip;
  MapScrollState scroll;
  // Raster display settings (Set Map Image): reprojection 0 none, 1 always, 2 auto;
  // resampling 0 cubic convolution, 1 nearest neighbour (new maps: none, nearest neighbour).
  std::uint8_t rasterReprojection, rasterResampling;
  std::int16_t moveNodes, moveNodesSet;   // Set Map Move Nodes; unset: the preference
  std::int16_t nodeEditing;       // 1 while the selected object's nodes are being edited
  MapLabelEdits *labelEdits;      // the labels placed at the last drawing; owned, or null
  // A draw stream asked of the next drawing (draw_stream.h): set by Set Map ... Draw
  // Stream, cleared when the stream closes; the open stream lives only inside one drawing.
  std::uint16_t drawStreamRequested;
  std::int16_t drawStreamCoordMode;
  std::uint32_t drawStreamValue;
  std::uint8_t drawStreamByte;
  char drawStreamPath[4096];
  DrawStreamContext *drawStream;
  // The notice (a copyright line) written into the corner of every image exported from the
  // window; empty when none.
  char notice[128];
  // The notice's font as the Copyright clause gave it (noticeFontSet), else the plain one.
  FontStyle noticeFont;
  bool noticeFontSet;
};
// Replaces the map window's notice text (at most 127 bytes kept; empty: none).
void SetMapNotice(MapWindowRecord *map, const char *text);
// Replaces the font the notice is written in (null: the plain one).
void SetMapNoticeFont(MapWindowRecord *map, const FontStyle *font);
// The map's Move Nodes value: its own when set, else the application's default.
int GetMapMoveNodes(const MapWindowRecord *map);

// ---- Creation, records and layers --------------------------------------------------------
// Makes a map window from a list of initialised layers (taken over on success) and a
// rectangle in document-area pixels (x1, y1, x2, y2; zeros: cascaded default size).
FwObject CreateMapWindow(LinkedList *layers, const int rect[4]);
MapWindowRecord *GetMapRecord(FwObject window);   // null for a window of another type
int HasMapWindow();
void MakeMapWindowTitle(FwObject window, MapWindowRecord *map);
void RebuildMapWindowTables(FwObject window, MapWindowRecord *map);
void UpdateMapAfterLayerChange(FwObject window, MapWindowRecord *map);
// The map's layer at a 0-based index from the top; null past the last.
LayerRecord *GetMapLayer(const MapWindowRecord *map, int index);
int GetMapLayerIndex(const MapWindowRecord *map, const LayerRecord *layer);
int GetMapLayerCount(const MapWindowRecord *map);
int GetLayerName(const LayerRecord *layer, char *buffer, int size);
std::uint16_t GetMapDistanceUnit(const MapWindowRecord *map);
// The distance method new maps start with (0 spherical, 1 Cartesian), from the preferences.
int PreferredDistanceMethod();
// The method the map measures with: its own, as far as its system allows it (a map set to
// Cartesian whose system became longitude/latitude measures on the sphere, and a non-earth
// map always in its plane).
int MapDistanceMethod(const MapWindowRecord *map);

// A new layer for a table (styles from the objects, display graphic, selectable but for an
// image's layer and a web map's whose server answers no feature information, zoom range
// 0..100000 miles); null when out of memory.
LayerRecord *NewLayerForTable(TableRecord *table);
void FreeLayer(LayerRecord *layer);
void FreeLayerList(LinkedList *layers);
// Whether the table can be a layer: it has objects and is an ordinary, cosmetic, raster or
// seamless table.
bool IsTableMappable(const TableRecord *table);
// Takes a layer out of the map and frees it (the editable layer is cleared with it).
void RemoveMapLayerAt(MapWindowRecord *map, int index);

// ---- The cosmetic layer -------------------------------------------------------------------
// The map's own layer for drawn objects (map->cosmetic) gets its table, an in-memory
// Cosmetic table in the map's system, when the window is made (again after a statement
// closed it); 358 when it cannot be made. Answers the layer, or null.
LayerRecord *CreateCosmeticLayer(FwObject window, MapWindowRecord *map);
// The map's system changed: a cosmetic table that never held a row takes the new one.
void RefitEmptyCosmeticTable(MapWindowRecord *map);
// The system of the cosmetic layer's table (the one it will have, before it is made).
void GetMapCosmeticCoordSys(const MapWindowRecord *map, CoordSys *cs);
// The cosmetic layer's table; null until something was drawn into the map.
TableRecord *GetMapCosmeticTable(const MapWindowRecord *map);
// The layer that takes objects drawn into the map: the editable layer when there is one,
// else the cosmetic layer (made on demand).
LayerRecord *GetMapDrawingTargetLayer(FwObject window, MapWindowRecord *map);
// Adds a copy of the object (coordinates of cs; null: already in the target table's
// system) as a new row of the drawing target layer's table; the table and the new row are
// given back. 1 on success; 313 when the window is not a map.
int AddObjectToMapWindow(FwObject window, const ObjectRecord *object, const CoordSys *cs,
                         TableRecord **table, std::int32_t *row);
// The same into the cosmetic layer (made on demand) whatever layer is editable: what the
// map makes of its own display (AutoLabel's text objects) is never a row of a user's table.
int AddObjectToCosmeticLayer(FwObject window, const ObjectRecord *object, const CoordSys *cs);
// Frees a layer already taken out of every list; the cosmetic layer's table is discarded
// and closed with it.
void RemoveMapLayer(FwObject window, LayerRecord *layer);
// The map's animation layer becomes layer (taken over, its owner set; null: none); the one
// it replaces is freed. The window is drawn again.
void SetMapAnimationLayer(FwObject window, MapWindowRecord *map, LayerRecord *layer);
// Draws the animation layer's rows over the rectangle (each in its own styles), after the
// rest of the map.
void DrawMapAnimationLayer(FwObject target, MapWindowRecord *map, const CoordSys *display,
                           const IntRect *rect);
// The cosmetic table is closed elsewhere: the layer forgets it.
void ForgetCosmeticTable(MapWindowRecord *map, const TableRecord *table);
// The cosmetic table's change stamp as it stands (0 before anything was drawn).
std::uint32_t CosmeticObjectsStamp(const MapWindowRecord *map);
// Whether the cosmetic objects are as a workspace last held them: none changed since one
// saved them at the stamp given to KeepCosmeticObjects, or drew them while it loaded.
bool CosmeticObjectsKept(const MapWindowRecord *map);
// The objects as they stood at stamp are in a workspace now on disk.
void KeepCosmeticObjects(MapWindowRecord *map, std::uint32_t stamp);

// Menu commands of a map window.
enum MapCommand : int {
  kMapCommandSaveCosmetic = 809,
  kMapCommandClearCosmetic = 810,
  kMapCommandOptions = 802,
  kMapCommandOptionsAlt = 808,
  kMapCommandAutoscroll = 815,
  kMapCommandPreviousView = 806,
  kMapCommandViewEntireLayer = 807,
  kMapCommandAutoLabel = 814,
  kMapCommandClear = 205,
  kMapCommandClearObjects = 206,
  kMapCommandChangeView = 805,
  kMapCommandSetClipRegion = 812,
  kMapCommandGetInfo = 207,
  kMapCommandSelectAll = 303,
  kMapCommandCloneView = 811,
  kMapCommandClipping = 813,
  kMapCommandZoomToSelection = 819,
  kMapCommandBrowseSelection = 820,
  kMapCommandSelectionEditable = 821,
  kMapCommandSetTarget = 1610,
  kMapCommandClearTarget = 1611,
  kMapCommandReshape = 1601,
};
// Whether the cosmetic layer holds objects (rows not deleted).
bool MapHasCosmeticObjects(const MapWindowRecord *map);
// Saves the cosmetic objects into a table chosen in the save dialog (an open table that
// takes objects, or a new table in the map's system, added to the map unless the user
// says otherwise); the cosmetic layer is then empty. 509 is shown when there is nothing
// to save. 1 when saved; a failed copy keeps every cosmetic object.
int SaveCosmeticObjects(FwObject window, MapWindowRecord *map, int flag);
// Discards the cosmetic objects after the user agreed ("Discard"/"Cancel"). 1 when done.
int ClearCosmeticObjects(FwObject window, MapWindowRecord *map);
// Carries out a menu command for the map: the command's result, or -1 for a command the
// map does not take (it goes on to the main command switch).
int HandleMapCommand(FwObject window, int command, MapWindowRecord *map);
struct WindowEvent;
int HandleMapCommandEvent(FwObject window, WindowEvent *event, MapWindowRecord *map);
void InstallMapCommands();

// Launching HotLinks. The opener of documents and web addresses (the shell layer's, which
// hands the target to the desktop's opener as one argument): 33 when opened.
struct HotlinkLaunchHooks {
  int (*openTarget)(char *target) = nullptr;
  // Tells programs which HotLink is being opened, once the user agreed and before it opens
  // (a program it runs reads them): the window, the table's name, the row id, the layer's
  // number in the map (-1 from a browser) and the target.
  void (*recordLaunch)(std::int64_t windowId, const char *tableName, std::int32_t rowId, int layerId,
                       const char *target) = nullptr;
};
void SetHotlinkLaunchHooks(const HotlinkLaunchHooks &hooks);
// Opens what the layer's first enabled HotLink for objects (onLabel 0) or labels gives for
// the row, after the user agreed to open exactly that target: a .TAB is opened as a table,
// a compiled program (.LXX) or a workspace (.WOR) run by the system; anything else goes to
// the opener. A relative path is taken from the table's folder when the HotLink says so.
// 1 when something was opened.
int LaunchLayerHotlink(LayerRecord *layer, std::int32_t rowId, int onLabel);
// The same for a HotLink of the table (a browser's HotLink column), once the user agreed.
// window and layerId say where the click was, for the programs told of the launch.
int LaunchTableHotlink(TableRecord *table, const MapHotlink *hotlink, std::int32_t rowId, FwObject window = 0,
                       int layerId = -1);
// The HotLink tool's click at a window pixel: the object under it of a layer with HotLinks.
int HotlinkClickAt(FwObject window, int x, int y);
// The Map Options dialog: on OK the Set Map / Set Window statements for what changed are
// run as typed statements; Cancel and an unchanged OK run nothing. 0 when a statement failed.
int MapOptionsDialog(FwObject window, MapWindowRecord *map);
// The View Entire Layer dialog: on OK "Set Map Window w Zoom Entire [Layer n]" runs as a
// typed statement; Cancel runs nothing. 0 when the statement failed.
int RunViewEntireLayerDialog(FwObject window, MapWindowRecord *map);
// The Change View dialog (805): centre, zoom and scale of the map; on OK the Set Map
// statement of what changed runs as typed. Cancel and an unchanged OK run nothing. 0 when
// a statement failed.
int RunChangeViewDialog(FwObject window, MapWindowRecord *map);
// Set Clip Region (812): the one selected object becomes the map's clip object, through
// the statements a user would type. 0 when the user cancelled or a statement failed.
int SetClipRegionFromSelection(FwObject window, MapWindowRecord *map);

// Map coordinates (before the affine part) into the coordinate system in force.
void MapToCurrent(const MapWindowRecord *map, const DblPoint *in, DblPoint *out, int n);
// The map's system without its display part (what CoordSys clauses and the projection
// file know).
void MapCoordSysForText(const MapWindowRecord *map, CoordSys *cs);
// Its CoordSys clause as a Set statement takes it: with the bounds of its grid when it has
// one (a layer in the map's own system gives it), else without bounds. 1 when it fits.
int MapCoordSysClauseText(const MapWindowRecord *map, char *text, int size);
// The Lexaform statements of one map window by itself, as a copy of it carries them
// (map_window_writer.h: the flags; what the map's and the window's information functions
// answer). 1 when written.
int MapWindowStatementsText(FwObject window, MapWindowRecord *map, int flags, std::string *out);

// ---- Menus ---------------------------------------------------------------------------------
// The menu context of map windows.
constexpr unsigned kMapMenuWindow = 9;
// The clipboard formats the map's Paste looks for: a whole window, map objects, text objects.
inline constexpr const char *kClipFormatWindowWorkspace = "Corvane Window Workspace";
inline constexpr const char *kClipFormatMapObjects = "CVma";
inline constexpr const char *kClipFormatTextObjects = "CVte";
// Makes the map windows' menus the ones in force; called on activation before the update.
void ActivateMapMenus(MapWindowRecord *map);
// Recomputes the enabled states, check marks and texts of the commands the map drives;
// nothing unless window is the front window. A map in node editing whose selection is no
// longer one simple object leaves node editing here.
void UpdateMapWindowMenus(MapWindowRecord *map, FwObject window);
// Enables the mouse-tool commands 1702 to 1737 (drawing tools need drawingAllowed, the
// selection tools a selectable layer, the HotLink tool an active HotLink); when the
// current tool's command goes, the select tool becomes current.
void UpdateMapToolCommands(MapWindowRecord *map, int drawingAllowed);
// The tool commands of another kind of window in front: the select tool (1701) always,
// each of 1702..1737 as allows() answers for it; a current tool whose command goes off
// leaves the select tool current. ResetToolCommandsToSelect: the select tool alone.
void SetWindowToolCommands(bool (*allows)(unsigned command, const void *context), const void *context);
void ResetToolCommandsToSelect();
// Whether the tool may be used in the map now (the tool dispatch asks before every event;
// a tool refused there acts as the select tool): the add-node tool only in reshape mode;
// never the tools of subsystems not built (registration points, the unused tool rows);
// the text and shape drawing tools only with an editable layer whose table is not a view.
int IsToolAllowedInMap(const MapWindowRecord *map, int tool);
// Whether the layer may be made editable: the cosmetic layer, or a plain vector layer of an
// ordinary table whose rows may be edited (not read-only).
bool CanLayerBeEditable(const LayerRecord *layer);
// The cosmetic layer when it is selectable, else the first selectable layer; null if none.
LayerRecord *FirstSelectableLayer(const MapWindowRecord *map);
// The layer that editing of the current selection goes to: the cosmetic layer for a
// selection of its table; else a vector layer showing the selection's table, one made
// editable first; null when nothing is selected or no layer shows it.
LayerRecord *GetEditableLayer(FwObject window, MapWindowRecord *map);
// The layer's table (with its pending edits) holds regions or other closed objects.
bool LayerHasRegions(const LayerRecord *layer);
// The layer is displayed, editable or selectable, and has an enabled HotLink with an
// expression; the map has such a layer.
bool LayerHasActiveHotlinks(const LayerRecord *layer, const MapWindowRecord *map);
bool MapHasActiveHotlinks(const MapWindowRecord *map);
// Autoscroll of the view while a tool drags past the window's edge: a setting of map
// windows (0 for any other window; setting it there is ignored). The menus follow.
void SetAutoscroll(FwObject window, int on);
int IsAutoscrollOn(FwObject window);
// Smart Pan: the pan tool draws the map anew at every move (0 for any other window).
int IsSmartPanOn(FwObject window);

// ---- HotLinks ------------------------------------------------------------------------------
int GetLayerHotlinkCount(const LayerRecord *layer);
// The HotLink at a 0-based index; null past the last.
const MapHotlink *GetLayerHotlink(const LayerRecord *layer, int index);
void FreeLayerHotlinks(LayerRecord *layer);
// A copy of a list (null for none or an empty one), freed with FreeLayerHotlinkList; the
// layer takes a list over (an empty one is freed).
LayerHotlinkList *CopyLayerHotlinkList(const LayerHotlinkList *list);
void FreeLayerHotlinkList(LayerHotlinkList *list);
void SetLayerHotlinks(LayerRecord *layer, LayerHotlinkList *list);
// The Activate clause of Set Map Layer, at the token after "Activate", over a working list
// of the layer's HotLinks (null: none): the list changes only when the whole clause is
// right, every expression bound to the layer's table. 1 on success.
int ParseLayerActivateClause(const LayerRecord *layer, LayerHotlinkList **list);
// The HotLinks a table keeps in its metadata ("\ActiveObject\Expr", Mode, Relative,
// Enabled; then "\ActiveObject1\..."): read into a new layer of the table, and written
// from a layer's list (the keys of the earlier list replaced). Neither reports errors;
// saving answers 0 when the table's metadata cannot be written.
void LoadLayerHotlinksFromTable(LayerRecord *layer);
// The HotLinks a table's metadata keeps, in order (a browser shows them on its columns);
// their number. Reports no errors.
int LoadTableHotlinks(TableRecord *table, std::vector<MapHotlink> *list);
int SaveLayerHotlinksToTable(const LayerRecord *layer);

// ---- Clipping ------------------------------------------------------------------------------
// A region is used as it is; a rectangle, rounded rectangle, ellipse or text becomes the
// region of its outline. Setting one switches clipping on. 0 for another kind of object.
int SetMapClipObject(MapWindowRecord *map, const ObjectRecord *object, const CoordSys *cs);
// The two halves of it: the region an object gives (a new object; null for a kind that
// cannot clip), and the map taking a region over (the previous one freed, clipping on).
// A text's box is turned by its angle as it shows in the object's system (cs; none: as
// on the internal grid).
ObjectRecord *MakeMapClipRegion(const ObjectRecord *object, const CoordSys *cs = nullptr);
void SetMapClipRegion(MapWindowRecord *map, ObjectRecord *region, const CoordSys *cs);
int GetMapClipObject(const MapWindowRecord *map, const ObjectRecord **object, CoordSys *cs);
// 0 when the map has no clip object.
int SetMapClippingOn(MapWindowRecord *map, int on);
int IsMapClippingOn(const MapWindowRecord *map);
void SetMapClipMode(MapWindowRecord *map, int mode);
void FreeMapClipRecord(MapWindowRecord *map);

// ---- View ----------------------------------------------------------------------------------
bool IsLayerDisplayed(const MapWindowRecord *map, const LayerRecord *layer);
void SetMapViewRect(FwObject window, MapWindowRecord *map, const DblRect *rect, int redraw,
                    int savePrevious);
// The view moved so that what was at pixel (0, 0) comes to (dx, dy), at the view's own scale.
// A plane's map keeps its centre on its plane: a move that would take the centre past the
// plane's bounds stops there. 1 when the view moved as far as asked, 0 when it stopped.
int MoveMapViewByPixels(FwObject window, MapWindowRecord *map, double dx, double dy, int redraw,
                        int savePrevious);
// A view about to be shown by a tool, moved so that a plane's map keeps its centre on its
// plane as a move does.
void KeepViewOnPlane(const MapWindowRecord *map, DblRect *rect);
// A rectangle of a table's internal grid in the map's coordinates (before its affine part);
// false when it has no finite place there.
bool TableRectToMap(const MapWindowRecord *map, const CoordSys *tableCs, const IntRect *in, DblRect *out);
// Shows the selected objects in the maps of the selection's table (only: that map alone):
// with zoom and the zoom preference on, the view takes their bounds grown by a twentieth on
// each side; otherwise it is centred on them at its own zoom. 1 when a map was moved.
int ShowSelectionInMaps(FwObject only, int zoom);
void SetMapViewCentreZoom(FwObject window, MapWindowRecord *map, const DblPoint *centre,
                          double zoom, int redraw, int savePrevious);
void ShowPreviousMapView(FwObject window, MapWindowRecord *map);
// 0 with 500 shown when there is nothing to show.
int ZoomEntireLayers(FwObject window, MapWindowRecord *map, LayerRecord *layer, int redraw);
// How Open Table ... View Automatic shows a table: 1 browse it (it has no objects), 2 in a
// new map (there is no map, or the front map's view does not meet the table's objects),
// 16 added to the front map; 0 when no choice can be made.
int ChooseTableView(TableRecord *table, int mappable);
// Whether Zoom Entire (of the layer, or null: of the whole map) has something to show.
int MapHasEntireExtent(const MapWindowRecord *map, const LayerRecord *layer);
double ComputeZoomOfRect(const MapWindowRecord *map, const DblRect *rect);
// The map's centre (map coordinates) and zoom (in its distance unit): those the view was
// set from while it is still that view, else what the view gives.
void GetMapCentreZoom(const MapWindowRecord *map, DblPoint *centre, double *zoom);
// Whether the map can show that zoom (in unit) about its centre as asked: a positive
// finite zoom that its display neither caps nor blurs (1e300 miles or 1e-12 miles cannot).
int IsMapZoomRepresentable(const MapWindowRecord *map, double zoom, int unit);
void ComputeMapZoomAndScale(MapWindowRecord *map);
void WindowPaperSize(const MapWindowRecord *map, double *width, double *height);
// The union of the layers' extents in map coordinates; 0 when no layer has objects.
// The default view the map's smallest layer keeps with its table (Set Map Layer ...
// Default Zoom), in the map's coordinates: 1 when it keeps one.
int StoredDefaultView(const MapWindowRecord *map, DblRect *out);
// Keeps the map's view as the default view of the layer's table, written into its object
// file at once; a table that cannot be changed (read-only, not a base table) refuses
// with 891 and its name.
int SetLayerDefaultView(MapWindowRecord *map, LayerRecord *layer);
// Whether the layer's table can keep a default view (891 with its name when not).
int CanKeepDefaultView(const LayerRecord *layer);
int ComputeMapExtent(const MapWindowRecord *map, DblRect *out);
// The bounds of a table's objects converted node by node from tableCs into the map's
// coordinates (before its affine part); arcs, ellipses, rectangles and text by their
// boxes' outlines. False when no object has a node with a position in the map's system.
bool ReprojectedObjectsExtent(const MapWindowRecord *map, TableRecord *table, const CoordSys *tableCs,
                              DblRect *out);
void SetMapCentre(FwObject window, MapWindowRecord *map, const DblPoint *centre);
void SetMapZoom(FwObject window, MapWindowRecord *map, double zoom, int unit,
                const DblPoint *centre, int redraw);
void SetMapScale(FwObject window, MapWindowRecord *map, double paperDistance, int paperUnit,
                 double mapDistance, int mapUnit, int redraw);
void SetMapDistanceUnits(FwObject window, MapWindowRecord *map, int unit);
// Reprojects the map into a new system, keeping the view's centre and zoom; the caller
// redraws it (RedrawMapWindow).
void ReprojectMapView(FwObject window, MapWindowRecord *map, const CoordSys *cs);
void UpdateMapTransforms(MapWindowRecord *map);
// Redraws now, or marks the redraw pending while redraw is off.
void RedrawMapWindow(FwObject window);
// The window's client size changed: the zoom is kept (resize mode 1) or the scale.
void HandleMapResize(FwObject window, MapWindowRecord *map, int width, int height);

// Scroll bars: recomputed after every view change; a position (0..16384) of one bar (0
// horizontal, 1 vertical) moves the view's centre along that axis (0 when it is disabled).
void UpdateMapScrollBars(MapWindowRecord *map);
std::int16_t ComputeScrollPosition(double centre, double viewSize, double origin, double extentSize);
void ScrollPositionToCentre(const MapWindowRecord *map, int posX, int posY, DblPoint *centre);
int ScrollMapTo(FwObject window, MapWindowRecord *map, int bar, int position);
// A bar worked by the user (actions 1..5 of the window's scroll events: a line up or left,
// down or right, a page each way, the thumb taken to the position); 0 when the bar is
// disabled or the action moves nothing.
int ScrollMapByBar(FwObject window, MapWindowRecord *map, int bar, int action, int position);
// Shows (on) or hides the window's scroll bars and sets the map's setting; 0 when the bars
// cannot be made (the setting is kept).
int ShowMapScrollBars(FwObject window, MapWindowRecord *map, int on);

// Converts between window pixels and map coordinates through the map's display system.
void MapPixelToCoords(const MapWindowRecord *map, double px, double py, DblPoint *out);
void MapCoordsToPixel(const MapWindowRecord *map, const DblPoint *in, double *px, double *py);

// ---- Pointer positions ---------------------------------------------------------------------
// Where snapping and the digitizer tablet put the pointer (each may be null; each answers 1
// when it supplies the point).
struct MapPointerSources {
  int (*snapDisplayPoint)(FwObject window, const IntPoint *in, IntPoint *out) = nullptr;
  int (*snapScreenPoint)(FwObject window, const IntPoint *in, DblPoint *out) = nullptr;
  int (*snapGeographic)(FwObject window, DblPoint *out, DatumBlock *datum) = nullptr;
  int (*snapPointIn)(FwObject window, const CoordSys *cs, IntPoint *out) = nullptr;
  int (*digitizerPoint)(FwObject window, IntPoint *out) = nullptr;
  int (*digitizerPointF)(FwObject window, DblPoint *out) = nullptr;
  int (*digitizerGeographic)(FwObject window, DblPoint *out, DatumBlock *datum) = nullptr;
  int (*digitizerPointIn)(FwObject window, const CoordSys *cs, IntPoint *out) = nullptr;
};
void SetMapPointerSources(const MapPointerSources &sources);
const MapPointerSources &GetMapPointerSources();
// The digitizer tablet's part in a map window's events (installed by the menu layer; each
// may be null, and without them tablet events are dropped and the toggle key does nothing).
struct MapDigitizerHooks {
  // Turns a tablet event (code 103) into its mouse event kind; 0 when no window is bound.
  int (*eventKind)(WindowEvent *event) = nullptr;
  // Where the event the window hands its tool now came from (1 the tablet).
  void (*setDigitizingMode)(int fromTablet) = nullptr;
  int (*isDigitizingWindow)(FwObject window) = nullptr;
  // A puck's button is held: the mouse's events are not the tool's meanwhile.
  int (*isTabletButtonHeld)() = nullptr;
  // The digitizer toggle key was typed in the map window.
  void (*toggle)() = nullptr;
  // The window's picture was drawn again under the crosshair.
  void (*redrawCrosshair)(FwObject window) = nullptr;
};
void SetMapDigitizerHooks(const MapDigitizerHooks &hooks);
const MapDigitizerHooks &GetMapDigitizerHooks();
// A device point of the window as the tools see it (device pixels).
int MapPointFromMouse(FwObject window, const IntPoint *in, IntPoint *out);
int MouseToMapPointF(FwObject window, const IntPoint *in, DblPoint *out);
// A point of the record's integer grid in geographic coordinates, with its datum.
int MouseToGeographic(FwObject window, const IntPoint *mapPoint, DblPoint *out, const CoordSys *cs,
                      DatumBlock *datum);
// A device point on the integer grid of ctx's world record.
int WindowToMapPoint(FwObject window, const IntPoint *device, IntPoint *out,
                     const DisplayContext *ctx);
// A point of the record's integer grid in its coordinates, converted into units.
int MouseToMapPointInUnits(FwObject window, const IntPoint *mapPoint, DblPoint *out, int units,
                           const CoordSys *cs);

// ---- Tools ---------------------------------------------------------------------------------
// The tools of map windows receive the window's mouse, key and tool-cancel events (and a
// cancel when the window is deactivated); the answer is 1 when a tool took the event.
struct WindowEvent;
// The tools' handling of a map window's events: each layer with tools of its own (the map's
// tools, the rotate-point tool, the window drag, the control-point tool) adds its handler,
// which answers 1 when it took the event. The handler added last is offered an event first.
HandlerList<FwObject, WindowEvent *> &MapToolHandlers();
struct MapToolHooks {
  // Whether the control-point tool (command 1730) has a registration window to place
  // points for (null: never).
  int (*controlPointToolOpen)() = nullptr;
  // The image registration window (null when none), told of every change of the current
  // tool, and the view rectangle its crosshair spans.
  FwObject (*registrationWindow)() = nullptr;
  int (*registrationViewRect)(IntRect *out) = nullptr;
};
void SetMapToolHooks(const MapToolHooks &hooks);
const MapToolHooks &GetMapToolHooks();
int DispatchMapToolEvent(FwObject window, WindowEvent *event);
// The current tool of map windows (0 none); the ruler (16) is handled here, the others by
// the dispatcher. Choosing the ruler makes its window; leaving it ends its path.
constexpr int kMapToolRuler = 16;
constexpr int kMapToolRulerCommand = 1710;   // the menu command that chooses it
void SetCurrentMapTool(int tool);
// The tool without any side effect (a key command borrows a tool for one event).
void SetCurrentMapToolQuiet(int tool);
int GetCurrentMapTool();
// Where the last mouse event was (the event's packed position).
std::uint32_t LastMapMousePosition();
// The window of that event (0 before any).
FwObject LastMapMouseWindow();

// ---- Drawing -------------------------------------------------------------------------------
// Draws the map window's layers (bottom to top) into a drawing target whose pixels
// rect covers (left, top, right, bottom). The map's own view is kept: the view is fitted
// into rect for the duration of the call, and the selection is highlighted as on the
// screen. 1 when everything was drawn.
int PaintMapToTarget(FwObject window, FwObject target, const IntRect *rect);
// The map for output (printing, image export, layout frames): drawn only inside clip
// (target pixels; null: the whole rectangle), without the selection's or the editing
// target's highlight.
int PaintMapToTargetClipped(FwObject window, FwObject target, const IntRect *rect,
                            const IntRect *clip);
// The part of a layer's internal grid that device (pixels of ctx's display system) can
// show; false when no box bounds it (the view reaches beyond the projection's domain or
// holds a pole) and the whole table must be read.
bool SearchRectForLayer(const DisplayContext *ctx, const CoordSys *tableCs, const IntRect *device,
                        IntRect *out);
// The window's own paint: draws the whole view into its offscreen bitmap.
int PaintMapWindow(FwObject window);
// The selection changed: the picture of the layers is put back and the highlight drawn over
// it again (the whole map is drawn when there is no picture at the window's size).
int RedrawMapHighlights(FwObject window);
void FreeMapLayersPicture(MapWindowRecord *map);
// Rows changed inside area (window pixels): the layers are drawn again there only, over the
// picture of the rest, and the highlight over all (the whole map without a picture).
int RepaintMapArea(FwObject window, const IntRect *area);
// The view moved by whole pixels (what was at (0, 0) now at (dx, dy)): the picture of the
// layers kept is moved with it and only the strips it uncovered are drawn, then the highlight
// over all. 0 when the map must be drawn whole (no picture at the window's size, labels,
// images or seamless layers, a move of the whole width or height).
int PanMapPicture(FwObject window, int dx, int dy);
// While the pan tool drags: the window shows the picture of its layers moved by (dx, dy),
// what the move uncovered blank. 0 when the window has no such picture.
int ShowMapPictureMoved(FwObject window, int dx, int dy);

// ---- Notifications -------------------------------------------------------------------------
// A program notification (the notice codes of window notifications) reaching a map window;
// 1 when the map acted on it.
int HandleMapNotification(FwObject window, WindowNotification *notification, MapWindowRecord *map);
// Takes out every layer that shows the table (or, with a storage, draws that storage); the
// window closes when no layer is left. Answers the number of layers removed.
int RemoveMapLayersOfTable(FwObject window, MapWindowRecord *map, const TableRecord *table,
                           const TableStorage *storage);

// ---- Numbers shown -------------------------------------------------------------------------
// A value rounded to the smaller of the format's decimal places and its significant digits.
double RoundToPrecision(double value, const MapNumberFormat *format);
// The text of a value by the format (degrees, minutes and seconds for display mode 1 of the
// degree unit), localised.
void FormatDisplayNumber(char *buffer, int size, double value, const MapNumberFormat *format);

// ---- Search --------------------------------------------------------------------------------
struct MapSearchHit {
  std::int32_t row;
  char table[32];
};
// Mode 0 point (x1, y1), 1 rectangle, 2 ellipse inscribed in it; coordinates in the map's
// system. Hits newest first; the answer is their count.
int SearchMapWindow(MapWindowRecord *map, const DblRect *area, int mode, MapSearchHit **hits,
                    int *count);

void InstallMapWindow();
// The conversions that widen a layer's searches by a few pixels of its display.
void InstallMapSearchDisplay();

}  // namespace cv
