// The DXF import and export dialogs (dxf_import_dialogs.cpp, dxf_export_dialogs.cpp):
// their templates and texts, and the transformation dialog both use.
#pragma once

#include <cstdint>

#include "platform/framework/framework_app.h"

namespace cv::dxf {

enum DxfDialogId : unsigned {
  kDlgDxfExportOptions = 1600,
  kDlgDxfExportTransform = 1610,
  kDlgDxfImport = 1620,
  kDlgDxfImportTransform = 1630,
  kDlgDxfLayerTargets = 1650,
  kDlgDxfImportOptions = 1660,
  kDlgDxfAutoflip = 1670,
};

enum DxfDialogText : unsigned {
  kTextDxfSaveTitle = 3001,
  kTextDxfTabStops = 3304,
  kTextDxfNext = 3305,
  kMsgDxfBlocksOffLosesAttributes = 3307,
  kTextDxfOk = 5000,
  kTextDxfFormat = 6141,
  kTextDxfNumber = 6149,       // ^0 a number of a drop-down list
  kTextDxfLayerLine = 6150,    // ^0 layer, ^1 target, ^2..^4 marks
  kTextDxfCoordSys = 6162,     // before the CoordSys clause
  kTextDxfExport = 6171,       // ^0 table, ^1 quoted path, ^2 format
  kTextDxfOverwrite = 6172,
  kTextDxfAttributes = 6173,   // the import's Preserve AttributeData
  kTextDxfExportAttributes = 6174,
  kTextDxfAscii = 6175,        // ^0 decimals
  kTextDxfBinary = 6176,
  kTextDxfTransform = 6177,    // ^0..^7 the two rectangles
  kTextDxfImport = 6181,       // ^0 quoted path, ^1 format
  kTextDxfInto = 6182,         // ^0 quoted path
  kTextDxfWarningsOn = 6183,
  kTextDxfWarningsOff = 6184,
  kTextDxfBlocks = 6185,
  kTextDxfAutoflip = 6186,
  kTextDxfIntegerAsDecimal = 6187,
  kTextDxfFloatAsDecimal = 6188,
  kTextDxfLayer = 6189,        // ^0 quoted layer name
  kTextDxfExportMultiPolygons = 6193,
  kTextDxfVersion = 6194,      // ^0 12 or 13
  kTextDxfStore = 6195,
  kTextDxfHandles = 6196,
  kTextDxfElevation = 6197,
  kTextDxfVisibleOnly = 6198,
};

// The save dialog's mode bits for a new table: the table types, a data file's name turned
// into its table's, and a table name in use refused.
constexpr std::uint32_t kDxfTargetDialogFlags = 0x40060;

// Both rectangles have width and height.
bool TransformRectsUsable(const double *source, const double *dest);
// The transformation dialog of the import (1630) and the export (1610) on a
// TransformRecord of dxf_import_dialogs.cpp.
int TransformDialogProc(FwObject dialog, FwEvent *event);

struct TransformRecord {
  double *source, *dest;  // the rectangles edited
  const double *reset;    // what Reset puts in both
  bool accepted = false;
};

}  // namespace cv::dxf
