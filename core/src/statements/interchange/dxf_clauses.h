// The DXF clauses of the Import and Export statements (dxf_clauses.cpp). Each parser
// reads one clause at the current token.
#pragma once

#include "interchange/dxf/dxf_import.h"

namespace cv {

bool IsDxfImportClause();
int ParseDxfImportClause(DxfImportOptions *options);

struct DxfExportClauseState {
  bool ascii = false, binary = false;
};
bool IsDxfExportClause();
int ParseDxfExportClause(DxfExportOptions *options, DxfExportClauseState *state);

}  // namespace cv
