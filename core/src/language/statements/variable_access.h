// The statement-level variables as the program-control statements use them.
#pragma once

#include <cstdint>

#include "foundation/value.h"

namespace cv {

int DeclareVariable(const char *name, unsigned tag, std::uint16_t *index);
int VariableCount();
Value *VariableValues();
const char *VariableName(int index);
// 1 and the index when the name is a statement-level variable (any case).
int FindVariable(const char *name, std::uint16_t *index);
// Stores the value converted to the variable's type.
int AssignVariable(std::uint16_t index, const Value *value);

}  // namespace cv
