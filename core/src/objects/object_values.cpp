// Objects held in language values: what a value needs of the object layer (copy,
// release, type name, size), and taking an object with its coordinate system out of an
// argument.
#include "objects/object_values.h"

#include <cstdio>

#include "language/clauses/clause_parsers.h"
#include "foundation/error_stack.h"
#include "objects/object_operations.h"
#include "foundation/units.h"
#include "foundation/message_ids.h"

namespace cv {

namespace {

void ReleaseParts(ObjectRecord *r) { ReleaseObjectParts(r); }

std::uint32_t DataSize(const ObjectRecord *r) {
  std::int32_t nodes = 0, z = 0, m = 0;
  GetObjectDataSizes(r, &nodes, &z, &m);
  const std::int64_t total = static_cast<std::int64_t>(nodes) + z + m;
  return total > 0 ? static_cast<std::uint32_t>(total) : 0;
}

}  // namespace

void InstallObjectValueHooks() {
  ValueHooks hooks = GetValueHooks();
  hooks.objectRecordSize = sizeof(ObjectRecord);
  hooks.copyObject = CopyObject;
  hooks.releaseObjectParts = ReleaseParts;
  hooks.objectTypeName = GetObjectTypeName;
  hooks.objectDataSize = DataSize;
  SetValueHooks(hooks);
}

int CurrentDistanceUnits() { return GetUnitsInForce(kUnitKindDistance); }
int CurrentAreaUnits() { return GetUnitsInForce(kUnitKindArea); }

unsigned ObjectFromValue(const Value *value, ObjectHandle *object, CoordSys *cs, int *csIndex) {
  *object = nullptr;
  if (!value) return kMsgBadArgumentType;
  Value held{};
  const Value *source = value;
  if (value->tag == kTagRowObject) {
    const ValueHooks &hooks = GetValueHooks();
    if (!hooks.rowObjectValue || !value->u.rowSource || !hooks.rowObjectValue(value->u.rowSource, &held) ||
        held.tag != kTagObject) {
      FreeValue(&held);
      return kMsgRowObjectUnreadable;
    }
    if (!held.u.object.object) {
      // The row was read and holds no object (never given one, or its object deleted).
      FreeValue(&held);
      return kMsgRowHasNoObject;
    }
    source = &held;
  } else if (value->tag != kTagObject || !value->u.object.object) {
    return kMsgBadArgumentType;
  }
  const int index = source->u.object.csIndex;
  // The system copied once, straight into the caller's record (a query calls this per row).
  if (!GetCoordSysRecord(index, cs)) {
    FreeValue(&held);
    return kMsgBadArgumentType;
  }
  // An object read from the row for this call is the caller's to keep: only a value's
  // own object is copied.
  ObjectHandle copy = nullptr;
  if (source == &held) {
    copy = held.u.object.object;
    held.u.object.object = nullptr;
  } else {
    copy = DuplicateObject(source->u.object.object);
  }
  FreeValue(&held);
  if (!copy) return kMsgNoMemoryForTable;
  *object = copy;
  if (csIndex) *csIndex = index;
  return 0;
}

void PostObjectValueError(unsigned message, const Value *value, const char *function, const char *argument) {
  if (message == kMsgRowHasNoObject || message == kMsgRowObjectUnreadable) {
    const ValueHooks &hooks = GetValueHooks();
    char table[64] = "";
    std::int32_t row = 0;
    if (value && value->tag == kTagRowObject && hooks.rowSourceName)
      hooks.rowSourceName(value->u.rowSource, table, sizeof table, &row);
    if (row >= 1 && message == kMsgRowHasNoObject) {
      char number[16];
      std::snprintf(number, sizeof number, "%d", static_cast<int>(row));
      PostError(4, kMsgRowHasNoObject, table, number);
      return;
    }
    // Not standing on a row (past the end, or no rows): there is no row object to read,
    // and nothing of the table is damaged.
    if (row < 1 && table[0]) {
      PostError(4, kMsgNoCurrentRow, table, nullptr);
      return;
    }
    message = kMsgRowObjectUnreadable;
  }
  PostError(4, message, function, argument);
}

int MakeObjectValueInCs(Value *out, const ObjectRecord *object, int csIndex) {
  if (csIndex == 255) csIndex = GetCurrentCoordSysIndex();
  return MakeObjectValue(object, csIndex, out);
}

}  // namespace cv
