// The DXF import and export dialogs (dxf_import_dialogs.cpp, dxf_export_dialogs.cpp):
// their templates and texts, and the transformation dialog both use.
#pragma once

#include <charconv>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/framework/framework_app.h"
#include "platform/framework/fw_dialogs.h"
#include "foundation/res_string.h"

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

// A resource text ("" when missing), and one with its places ^0..^9 filled.
inline std::string Text(unsigned id) {
  const char *t = LoadResString(id);
  return t ? t : "";
}
inline std::string Fill(unsigned id, const std::vector<std::string> &args) { return ExpandResText(id, args); }
// The shortest text that reads back as the same number.
inline std::string Number(double v) {
  char buffer[64];
  const auto r = std::to_chars(buffer, buffer + sizeof buffer, v);
  return std::string(buffer, r.ptr);
}
inline void Check(FwObject dialog, int id, bool on) { SetCtlChecked(GetDlgCtl(dialog, id), on ? 1 : 0); }
inline bool Checked(FwObject dialog, int id) { return IsCtlChecked(GetDlgCtl(dialog, id)) != 0; }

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
