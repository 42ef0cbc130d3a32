// Objects of the Create statements drawn into a map window: the object (in the current
// coordinate system) becomes a new row of the layer that takes drawn objects, the map's
// editable layer or else its cosmetic layer. Layout windows take theirs through the
// layout statements' adder.
#include "foundation/error_stack.h"
#include "language/interpreter/interpreter.h"
#include "windows/map/map_window.h"
#include "statements/objects/object_statements.h"
#include "foundation/message_ids.h"
#include "statements/map/map_statements_internal.h"
#include "windows/registry/window_registry.h"

namespace cv {

namespace {

int AddObjectToMapTarget(long window, const ObjectRecord *object, const CoordSys *cs) {
  const FwObject w = static_cast<FwObject>(window);
  if (!GetMapRecord(w)) {
    PostError(4, kMsgObjectsOnlyInMapOrLayout, nullptr, nullptr);
    return 0;
  }
  return AddObjectToMapWindow(w, object, cs, nullptr, nullptr);
}

}  // namespace

void InstallMapCreateTarget() {
  SetCreateTargetAdder(kWinMap, AddObjectToMapTarget);
}

}  // namespace cv
