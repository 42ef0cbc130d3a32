// Labels of map layers as text objects: the label text of a row, the label placed at its
// anchor by position code, the text object a label becomes, where a label's call-out line
// meets its box, and a map rectangle as the clip of a window's drawing.
//
// A layer's label settings (expression, font, pen, position, line type, orientation) come
// through LayerLabelHooks, which the label layer installs; until it does, a layer labels by
// its table's default label expression with the default font, centred, without a line.
#pragma once

#include <cstdint>

#include "coordsys/coordsys.h"
#include "windows/map/map_window.h"
#include "foundation/memory_handle.h"
#include "objects/object_record.h"
#include "platform/framework/framework.h"
#include "rect.h"
#include "render/style_records.h"

namespace cv {

// Label position codes.
enum LabelPosition : int {
  kLabelCenter = 0,
  kLabelAboveLeft = 1,
  kLabelAbove = 2,
  kLabelAboveRight = 3,
  kLabelLeft = 4,
  kLabelRight = 5,
  kLabelBelowLeft = 6,
  kLabelBelow = 7,
  kLabelBelowRight = 8,
};

struct LayerLabelHooks {
  // The layer's compiled label expression (owned by the layer), or null for the default.
  MemHandle (*expression)(const LayerRecord *layer) = nullptr;
  // 1 with the layer's own label font; 0 for the default font.
  int (*font)(const LayerRecord *layer, FontStyle *out) = nullptr;
  int (*pen)(const LayerRecord *layer, PenStyle *out) = nullptr;
  int (*position)(const LayerRecord *layer) = nullptr;
  int (*lineType)(const LayerRecord *layer) = nullptr;      // 0 none, 1 and 2 call-outs
  int (*orientation)(const LayerRecord *layer) = nullptr;   // 1 labels follow lines
};
void SetLayerLabelHooks(const LayerLabelHooks &hooks);
const LayerLabelHooks &GetLayerLabelHooks();

// Every carriage return of text becomes a line feed.
void NormalizeLineBreaks(char *text);
// Moves a label position (display coordinates, y down) by its position code: the Above
// codes up by half the box's height plus 3, the Below codes down as far, the Left codes left
// by half its width plus 3, the Right codes right as far. Other codes leave it.
void ShiftLabelAnchor(DblPoint *position, const DblRect *box, int code);
// The label text of a row of the layer's table into text (size bytes). 0 when the table
// cannot be read or the expression fails; a grid layer's values are not available yet.
int GetLayerLabelText(LayerRecord *layer, TableRecord *table, std::int32_t rowId,
                      const IntPoint *device, char *text, int size);
// The text object of a layer's label for object (in the layer's system): anchored as the
// object's kind asks (a point's location, the middle of a line's label segment, else the
// given location or the centroid), measured on device through ctx (display of target) and
// stored in target's coordinates. 1 made.
int MakeLabelTextObject(FwObject device, LayerRecord *layer, ObjectHandle *out,
                        const CoordSys *target, const DisplayContext *ctx, const char *text,
                        int length, const ObjectRecord *object, const IntPoint *location);
// Where a text's call-out line leaves its box: the first box edge (corners in order) that
// the line from the box's centre to the label's anchor crosses, in display pixels; the
// anchor itself when none is crossed. Answers 1.
int LabelCalloutEndPoint(FwObject device, const ObjectRecord *text, const DisplayContext *ctx,
                         IntPoint *end, IntPoint *anchor);
// Clips target's drawing to a rectangle of ctx's world (null removes the clip).
void SetDisplayClipRect(FwObject target, const IntRect *rect, const DisplayContext *ctx);

}  // namespace cv
