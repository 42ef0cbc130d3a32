// Import of DXF drawings into native tables and export of a table's objects as a DXF
// file (core/src/interchange/dxf/). The Import and Export statements fill the options
// from their clauses.
#pragma once

#include <string>
#include <vector>

#include "coordsys/coordsys.h"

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

// Imports the DXF file into one table per distinct target; 1 on success. Failures are
// posted (with the line of the file where one is known); a failed or cancelled import
// leaves no table behind and every table it was replacing as it was. The tables are all
// made before any moves in; those of one folder then replace the old ones as one.
int ImportDxfFile(const char *dxfPath, const DxfImportOptions &options);
// The table path a layer is imported into when its clause names none: the DXF file's
// folder, the layer's name (after the file name's first characters with a prefix) and
// the table extension.
std::string DefaultDxfLayerTarget(const char *dxfPath, const std::string &layer, int prefixLength);

// What the import dialogs show of a file before anything is imported: its layers (by
// their own names, sorted without regard to case), its release and its extents.
struct DxfFileListing {
  std::vector<std::string> layers;
  int version = 0;                    // 12 or 13 (and later), 0 when the header does not say
  double extents[4] = {0, 0, 1, 1};   // x1 y1 x2 y2 of the drawing
};
// Reads the header, classes and layer table; 0 with the failure posted.
int ListDxfFile(const char *dxfPath, DxfFileListing *out);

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

// The interactive import of the Import command: the layers, options and targets chosen in
// the DXF import dialogs become an Import statement, which is run; its result (0 when the
// user cancelled).
int RunDxfImportDialogs(const char *dxfPath);
// The export options of the Export command: the menu's defaults (attribute data kept) and
// the table's bounds as both rectangles; 0 (posted) when the table has no objects.
int InitDxfExportOptions(const char *table, DxfExportOptions *options);
// The DXF export options dialog on the options; 1 when accepted (the options changed).
int RunDxfExportDialog(const char *table, DxfExportOptions *options);
// The Export statement of the options, and that statement run.
std::string DxfExportStatementText(const char *table, const char *output, const DxfExportOptions &options);
int ComposeDxfExportStatement(const char *table, const char *output, const DxfExportOptions &options);

}  // namespace cv
