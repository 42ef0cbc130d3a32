// The store of statement-level variables, open to the evaluator: it reads a variable on
// every variable token of every row, and a call per read would cost more than the read.
// Only statement_variables.cpp changes the store.
#pragma once

#include "foundation/value.h"

namespace cv {

struct StatementVariableStore {
  Value *values;  // count slots in use, capacity allocated
  int count;
  int capacity;
};

extern StatementVariableStore g_statementVariables;

}  // namespace cv
