// What the table objects share with the search result: the field descriptor, the makers of
// field collections and rows, and the position argument of collections.
#pragma once

#include <cstdint>
#include <vector>

#include "automation/automation_object.h"

namespace cv {

struct TableRecord;

struct FieldDescriptor {
  char name[32];
  std::int16_t type;      // the column's ValueTag
  std::int16_t width;
  std::int16_t decimals;
};

AutomationObject *CreateFieldsObject(AutomationObject *parent, const TableRecord *table);
AutomationObject *CreateRowObject(AutomationObject *rows, TableRecord *table, const char *tableName,
                                  std::int32_t rowId);
// A 0-based position from a collection's argument (a 16- or 32-bit number); false for any
// other argument or a negative number.
bool CollectionPosition(const std::vector<AutomationValue> &args, std::int64_t *position);

}  // namespace cv
