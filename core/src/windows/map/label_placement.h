// Placing and drawing the labels of a map's layers, after the layers' objects so that they
// lie on top. Edited labels come first (automatic labels give way to them); then each layer,
// from the bottom of the list up, labels the rows drawn in the view in row id order. With
// Overlap Off a label whose box meets a label already placed is not drawn (Auto Retry tries
// the other positions round its anchor first), with Duplicates Off a text already shown is
// not shown again, and Max bounds the labels of a layer in one drawing.
//
// The labels placed are kept with the map (one set for the window on screen, one for the
// last print or export) so that the label functions answer what the map shows.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "coordsys/coordsys.h"
#include "windows/map/map_window.h"
#include "objects/object_record.h"
#include "platform/framework/framework.h"
#include "rect.h"
#include "render/style_records.h"

namespace cv {

struct PlacedLabel {
  LayerRecord *layer = nullptr;
  // A label of a seamless layer's member: the member standing as a layer of its own (its
  // table holds the row; anchor and label point are in its system); null otherwise.
  std::shared_ptr<const LayerRecord> member;
  std::int32_t row = 0;
  std::string text;
  DblPoint corners[4]{};     // the box in display pixels of its drawing
  DblRect bounds{};          // the corners' bounds
  IntPoint anchor{};         // on the object (end of the call-out), layer table coordinates
  IntPoint labelPoint{};     // where the text stands, layer table coordinates
  int angle = 0;             // tenths of degrees
  int position = 0;
  int offset = 0;
  int lineType = 0;
  int orientation = 0;
  bool edited = false;
  bool curved = false;       // laid along the object's path
  std::vector<DblPoint> outline;   // a curved label's glyph outline, display pixels
  // The room kept clear round the box when labels may not overlap, display pixels: a
  // glyph's ink may reach past the text's advance, and two labels whose boxes only just
  // miss would seem to touch.
  double clearance = 0;
  FontStyle font{};
  PenStyle pen{};
};

// The table whose row a placed label labels, and the layer whose system its points are in.
const TableRecord *PlacedLabelTable(const PlacedLabel &l);
// The name of the member table a seamless layer's label labels a row of; null otherwise.
const char *PlacedLabelMember(const PlacedLabel &l);
const LayerRecord *PlacedLabelRowLayer(const PlacedLabel &l);

struct MapLabelEdits {
  std::vector<PlacedLabel> screen;   // the window as last drawn on screen
  std::vector<PlacedLabel> output;   // the last print or export
  // The labels the user hid, laid out where they would stand in the window as last drawn
  // on screen: never drawn nor in the way of others, but the label functions find them.
  std::vector<PlacedLabel> hidden;
  std::vector<std::pair<const LayerRecord *, int>> cursors;   // the label functions' cursor
  // The selected labels by layer and row (and the member table of a seamless layer's row):
  // kept across drawings, as the user chose them.
  struct Selected {
    const LayerRecord *layer = nullptr;
    std::int32_t row = 0;
    std::string member;
  };
  std::vector<Selected> selected;
  // What the last AutoLabel allowed (the menu command labels the same way again).
  bool autoLabelOverlap = false, autoLabelDuplicates = false;
};

// Places and draws the labels of layers (bottom first) into target over device (the whole
// target's rectangle) through display. onScreen: the window's own drawing.
int DrawMapLabels(MapWindowRecord *map, FwObject target, const IntRect *device,
                  const CoordSys *display, const std::vector<LayerRecord *> &layers,
                  bool onScreen);
// AutoLabel: the labels of the map's layers (only the one given, only of selected rows when
// asked) placed as the window shows them and added to the map's cosmetic layer as text
// objects. 1 done.
int AutoLabelMap(FwObject window, MapWindowRecord *map, LayerRecord *only, bool selection,
                 bool overlapAllowed, bool duplicatesAllowed);
// The labels of the last drawing on screen (or of the last output); null when none.
const std::vector<PlacedLabel> *GetPlacedLabels(const MapWindowRecord *map, bool screen);
void FreeMapLabelEdits(MapWindowRecord *map);

// ---- Label selection ----------------------------------------------------------------------------
// Selects or deselects the label of a layer's row that the window shows (of a row of the
// member table named, on a seamless layer); 1 when its state changed (a row without a label
// on screen cannot be selected).
int SelectMapLabel(MapWindowRecord *map, const LayerRecord *layer, std::int32_t row, bool select,
                   const char *member = nullptr);
bool IsMapLabelSelected(const MapWindowRecord *map, const LayerRecord *layer, std::int32_t row,
                        const char *member = nullptr);
// The number of selected labels, 2 for two or more.
int CountSelectedMapLabels(const MapWindowRecord *map);
void ClearMapLabelSelection(MapWindowRecord *map);
// The topmost label the window shows at a window pixel; null when none.
const PlacedLabel *FindShownLabelAt(const MapWindowRecord *map, DblPoint pixel);
// A click of the select tool at a window pixel: the topmost label shown there is selected
// (without toggle the row and label selections are emptied first; with toggle a selected
// label is deselected). A click beside every label empties the label selection unless
// toggle is held. 1 when the click selected, deselected or kept a label.
int SelectMapLabelAt(FwObject window, MapWindowRecord *map, DblPoint pixel, bool toggle);
// The selected labels shown on screen are hidden as edited labels (the Clear command on a
// label selection); 1 when some label was hidden.
int HideSelectedMapLabels(FwObject window, MapWindowRecord *map);
// A selected label dragged by the select tool from one window pixel to another: its anchor
// moves as far (an edited label of its row, written back with the map); 1 when moved.
int MoveMapLabel(FwObject window, MapWindowRecord *map, const LayerRecord *layer, std::int32_t row, IntPoint from,
                 IntPoint to, const char *member = nullptr);
// The AutoLabel menu command: AutoLabel of the window with the rules of the last AutoLabel.
int RunAutoLabelCommand(FwObject window, MapWindowRecord *map);
// Remembers the rules of an AutoLabel for the menu command.
void SetMapAutoLabelRules(MapWindowRecord *map, bool overlap, bool duplicates);
// Whether two placed labels' boxes meet (edges included).
bool PlacedLabelsOverlap(const PlacedLabel &a, const PlacedLabel &b);
// The text object of a placed label in its layer table's coordinates (free with FreeObject);
// null on failure.
ObjectHandle PlacedLabelTextObject(const PlacedLabel &label);

}  // namespace cv
