// Import of DXF drawings into native tables and export of a table's objects as a DXF
// file (core/src/interchange/dxf/). The Import and Export statements fill the options
// from their clauses.
#pragma once

#include <string>
#include <vector>

#include "coordsys.h"

namespace cv {

struct DxfImportLayer {
  std::string name;          // at most 31 characters
  std::string target;        // its own table, or empty
  int attributeData = -1;    // -1: the statement's option
  int blocksAsRegions = -1;  // -1: the statement's option
};

struct DxfImportOptions {
  std::string target;         // the table file (.TAB); empty: beside the DXF file
  bool overwrite = false;
  int prefixLength = -1;      // UseTNameAsPrefix n: layer tables' names start with n characters
  bool warningsOff = false;
  bool attributeData = false;     // Preserve AttributeData
  bool blocksAsRegions = false;   // Preserve Blocks As MultiPolygonRgns
  bool coordSysGiven = false;
  CoordSys coordSys{};
  bool autoFlip = false;
  bool transformGiven = false;
  double source[4] = {0, 0, 1, 1};  // x1 y1 x2 y2 of the drawing
  double dest[4] = {0, 0, 1, 1};    // and of the table
  bool integerAsDecimal = false;  // Read Integer As Decimal
  bool floatAsDecimal = false;    // Read Float As Decimal
  bool storeHandles = false, storeElevation = false, visibleOnly = false;
  std::vector<DxfImportLayer> layers;  // none: every layer into the one target
};

enum DxfMessage : unsigned {
  kMsgDxfWarning = 541,          // ^0 line: a warning of the reader
  kMsgDxfNoBlockForInsert = 535, // ^0 line
  kMsgDxfTooManyColumns = 536,
  kMsgDxfNoAttributes = 537,
  kMsgDxfTooManyNodes = 538,
  kMsgDxfOutOfRange = 539,       // ^0 line
  kMsgDxfReadFailed = 542,       // ^0 line
  kMsgDxfBadTables = 544,        // ^0 line
  kMsgDxfCodeLine = 547,         // ^0 line
  kMsgDxfBadCode = 548,          // ^0 line
  kMsgDxfLongValue = 549,        // ^0 line
  kMsgDxfBadInteger = 550,       // ^0 line
  kMsgDxfBadReal = 551,          // ^0 line
  kMsgDxfCannotOpen = 553,       // ^0 the file
  kMsgDxfRowNotWritten = 557,    // ^0 line
  kMsgDxfAttributeColumn = 558,  // ^0 line
  kMsgDxfError = 559,            // ^0 line
  kMsgDxfNoEntities = 563,
  kMsgDxfNestedTooDeep = 564,
  kMsgDxfPolyline66 = 534,       // ^0 line
  kMsgDxfNoHeader = 560,
  kMsgDxfNoTables = 561,
  kMsgDxfNoBlocks = 562,
  kMsgDxfLayerMissing = 1313,    // ^0 the layer
  kMsgDxfSplineOverflow = 1316,  // ^0 line
  kMsgDxfTargetExists = 1311,    // ^0 the file
  kMsgDxfTransformEmpty = 527,
  kMsgDxfExportMultipoint = 1397,
  kMsgDxfExportCollection = 1398,
  kMsgDxfExportNoObjects = 380,  // ^0 the table
  kMsgDxfExportWrite = 1399,     // ^0 the file
};

// Imports the DXF file into one table per distinct target; 1 on success. Failures are
// posted (with the line of the file where one is known); a failed or cancelled import
// leaves no table behind and puts back a table it was replacing.
int ImportDxfFile(const char *dxfPath, const DxfImportOptions &options);
// The table path a layer is imported into when its clause names none: the DXF file's
// folder, the layer's name (after the file name's first characters with a prefix) and
// the table extension.
std::string DefaultDxfLayerTarget(const char *dxfPath, const std::string &layer, int prefixLength);

struct DxfExportOptions {
  bool text = true;          // ASCII (default) or Binary
  int decimals = 6;          // DecimalPlaces
  int version = 12;          // Version 12 or 13
  bool attributeData = false;     // Preserve AttributeData
  bool multiPolygonRegions = false;  // Preserve MultiPolygonRgns
  bool transformGiven = false;
  double source[4] = {0, 0, 1, 1};  // x1 y1 x2 y2 in the table
  double dest[4] = {0, 0, 1, 1};    // and in the drawing
};

// Writes the table's objects as a DXF file; 1 on success. A failure removes the file.
int ExportDxfFile(const char *table, const char *output, const DxfExportOptions &options);

}  // namespace cv
