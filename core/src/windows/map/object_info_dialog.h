// The information dialog of one object of a map window (a double-click with the select
// tool): its geometry in the map's coordinates and distance units, its measures and its
// styles, edited when its layer may be edited. One template per object type, a read-only
// form whose id is 1000 higher for a layer that may not be edited.
#pragma once

#include <cstdint>

#include "windows/map/map_window.h"
#include "objects/object_record.h"
#include "platform/framework/framework.h"

namespace cv {

enum ObjectInfoDialogId : unsigned {
  kObjectInfoLine = 3400,
  kObjectInfoMultipoint = 3405,
  kObjectInfoPolyline = 3410,
  kObjectInfoCollection = 3415,
  kObjectInfoRegion = 3420,
  kObjectInfoEllipse = 3430,
  kObjectInfoRect = 3440,
  kObjectInfoRoundRect = 3450,
  kObjectInfoArc = 3460,
  kObjectInfoText = 3470,
  kObjectInfoPoint = 3480,
  kObjectInfoFrame = 3490,  // editable only: frames are layout objects, always editable
  kObjectInfoReadOnlyOffset = 1000,
};

// The template of an object type (editable form); 0 for a type without a dialog.
unsigned ObjectInfoDialogFor(int type);

// Runs the dialog of the object (coordinates of the layer's table). With editable 0 the
// read-only form opens and nothing changes. On OK the changes are made to *object (a
// changed style counts as a change); with store they are written into the object's row
// (object->rowId) as one undo step. Answers 1 when the object changed (and, with store,
// was written), 0 when nothing changed, the dialog was cancelled or the write failed.
int ShowObjectInfo(FwObject window, LayerRecord *layer, ObjectRecord *object, int editable, int store);

// The double-click of the select tool: the dialog of the object at the client point
// (picked as the tool picks, cycling with control); 1 when an object was found.
int ShowObjectInfoAt(FwObject window, IntPoint point, int control);

// Get Info of a map window: with one selected label its style dialog; else the dialog of
// the one selected row's object, through a layer of the map that shows its table (the
// editable layer first). -1 when the window is no map, 0 when there is neither.
int ShowSelectedObjectInfo(FwObject window);

// Get Info of a layout window: the dialog of its one selected object, in the layout's
// paper units; an accepted change is stored into the object's row as one undo step. -1 when
// the window is no layout, 0 when not exactly one object is selected or on failure
// (posted), 1 otherwise (cancelled included).
int ShowSelectedLayoutObjectInfo(FwObject window);

// The dialog of a new object of a layout window (a frame drawn with the frame tool), not yet
// stored: OK adds it, with what the user changed, as a new row of the layout's table (one
// undo step); Cancel adds nothing. 1 when it was added, 0 otherwise (a failed write posted).
int ShowNewLayoutObjectInfo(FwObject window, ObjectRecord *object);

}  // namespace cv
