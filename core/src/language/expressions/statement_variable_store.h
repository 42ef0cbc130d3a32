// The store of statement-level variables, open to the evaluator: it reads a variable on
// every variable token of every row, and a call per read would cost more than the read.
// Only statement_variables.cpp changes the store.
#pragma once

#include <cstdint>

#include "foundation/value.h"

namespace cv {

struct StatementVariableStore {
  Value *values;  // count slots in use, capacity allocated
  int count;
  int capacity;
  // Each variable's serial number, given when it is declared and never given again: a
  // variable token keeps it, so that a token outliving its variable (an expression a view
  // keeps after Undim) does not read whatever variable has moved into its slot.
  std::uint32_t *serials;
};

extern StatementVariableStore g_statementVariables;

}  // namespace cv
