// The record a DXF import works on (dxf_import.cpp drives it): the group reader, what the
// header and the layer table said, the blocks, the insert levels of an expansion, the
// attribute columns, the mapping into the target table and the table being filled.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "coordsys/coordsys.h"
#include "interchange/dxf/dxf_import.h"
#include "interchange/dxf/dxf_entities.h"
#include "interchange/dxf/dxf_groups.h"
#include "interchange/new_table_rows.h"
#include "object_handle.h"

namespace cv::dxf {

struct Layer {
  std::string name;
  int colour = 7;
  int trueColour = -1;  // group 420 of the layer's entry, 0xRRGGBB; -1 none
  int linetype = 1;
  bool frozen = false;
  bool thisPass = true;
};

// A block: its header groups and its entities in file order (an INSERT carries the
// ATTRIBs that follow it).
struct Block {
  std::string name;
  int layer = 0, colour = 255, linetype = 0;
  double baseX = 0, baseY = 0;
  std::vector<Entity> entities;
};

struct InsertLevel {
  double x = 0, y = 0, xscale = 1, yscale = 1, cosine = 1, sine = 0, baseX = 0, baseY = 0;
  int layer = 0, linetype = 0, colour = 255;
  int trueColour = -1;
};

struct AttrColumn {
  std::string name;
  unsigned type = 0;  // ValueTag, 0 until a value typed it
  int width = 0, decimals = 0;
  bool typed = false;
};

// Warning codes (the user may go on) and error codes (the pass ends).
enum ReaderCode : int {
  kWarnPolyline66 = 1,
  kWarnNoBlock = 2,
  kWarnTooManyColumns = 3,
  kWarnNoAttributes = 4,
  kWarnTooManyNodes = 5,
  kWarnOutOfRange = 6,
  kWarnNoHeader = 7,
  kWarnNoTables = 8,
  kWarnNoBlocks = 9,
  kWarnNestedTooDeep = 10,
  kWarnLayerMissing = 11,
  kWarnSplineOverflow = 12,
  kErrBadTables = 105,
  kErrOpen = 117,
  kErrRowWrite = 124,
  kErrAttributeColumn = 126,
  kErrNoEntities = 127,
  kErrTargetExists = 134,
  kErrCutShort = 135,  // the file ends before the section being read does
};

constexpr int kMaxInsertDepth = 8;
constexpr int kMaxAttrColumns = 250;

struct Reader {
  GroupReader groups;
  const DxfImportOptions *options = nullptr;
  std::string path;
  int version = 0;
  int pdmode = 0;
  double extents[4] = {0, 0, 1, 1};
  bool extentsRead = false;
  bool extentsValid = false;  // the header gave the drawing's extents
  bool headerSeen = false, tablesSeen = false, blocksSeen = false;
  std::vector<Layer> layers;  // sorted by name, case ignored
  int defaultLayer = 0;
  std::map<std::string, Block> blocks;  // by upper-case name
  std::vector<InsertLevel> levels;
  std::vector<AttrColumn> attrColumns;
  bool attributeData = false, blocksAsRegions = false;
  double source[4] = {0, 0, 1, 1}, dest[4] = {0, 0, 1, 1};
  bool mirror = false;
  CoordSys cs{};
  int segmentsPerCircle = 72;
  ParseContext parse;
  // The table being filled.
  newtable::TableFill *fill = nullptr;
  int attrColumnCount = 0;  // attribute columns the table has
  int handleColumn = -1, elevationColumn = -1, idColumn = -1;
  std::int32_t rows = 0;
  // Region parts of the blocks-as-regions option.
  struct RegionPart {
    bool closed = false;
    std::vector<IntPoint> points;
  };
  std::vector<RegionPart> regionParts;
  Entity regionPen;
  // The code of the last failure or warning and its line.
  int code = 0;
  int codeLine = 0;
  bool warningsOff = false;
  std::string codeText;  // the name a message names (a layer, a file)
};

// --- The header, tables, layers and mapping (dxf_layers.cpp) ----------------------------
bool ReadHeaderSection(Reader *r);
// A drawing whose header gives no extents (no header, or the 1e20 of a drawing never
// measured) takes the extents of its entities' coordinates, widened by their largest
// radius, height or width: the coordinate system made for it then holds every entity,
// not only those near the paper limits. The reading goes on where it was; false when
// it cannot be put back there.
bool MeasureEntityExtents(Reader *r);
// Passes over a CLASSES section; false with the group reader's error when it is damaged
// or cut short.
bool SkipClassesSection(Reader *r);
bool ReadTablesSection(Reader *r, bool choosing);
int LayerIndex(Reader *r, const char *name);
// Maps a drawing point through the insert levels and the drawing-to-table mapping to the
// table's internal coordinates; false with warning 6 when it falls outside their range.
bool TransformPoint(Reader *r, double x, double y, IntPoint *out);
// The drawing-to-table mapping alone, for a point the insert levels already placed.
bool MapDrawingPoint(Reader *r, double x, double y, IntPoint *out);
// A point through the insert levels only (world coordinates of the drawing).
void InsertLevelsPoint(const Reader *r, double *x, double *y);
// The linear part of the insert levels: x' = xx x + xy y, y' = yx x + yy y (plus the
// levels' offset, which InsertLevelsPoint adds).
struct LevelsLinear {
  double xx = 1, xy = 0, yx = 0, yy = 1;
  double Determinant() const { return xx * yy - xy * yx; }
};
LevelsLinear InsertLevelsLinear(const Reader *r);
// The arc tolerance of the drawing: a hundredth per cent of its extents.
double ArcTolerance(const Reader *r);
void AddAttrColumn(Reader *r, const std::string &tag, const std::string *value, int width);

// --- Entities into objects (dxf_convert.cpp) --------------------------------------------
bool AcceptEntity(Reader *r, Entity *e);
// The object of an entity (null for kinds that make none); false with the reader's code
// set on a failure.
bool ConvertEntity(Reader *r, Entity *e, ObjectHandle *object);
std::uint32_t AciColour(Reader *r, int colour, int layer);
// The entity's RGB colour: its true colour when it has one, else its colour number's (by
// layer: the layer's true colour, else its number's).
std::uint32_t EntityColour(Reader *r, const Entity &e);

// --- Blocks and inserts (dxf_blocks.cpp) -------------------------------------------------
bool ReadBlocksSection(Reader *r);
// Converts and writes the rows of an insert's block (nested inserts depth first).
bool ExpandInsert(Reader *r, const Entity &insert, std::vector<std::string> *values);

// --- Entity reading and rows (dxf_import.cpp) ------------------------------------------------
// Reads the next entity of a section or block: 1 an entity (an INSERT with the ATTRIBs
// that follow it), 0 at the ENDSEC or ENDBLK (consumed), -1 on a failure or warning (the
// reader's code set).
int ReadEntity(Reader *r, Entity *e);
// --- Rows (dxf_import.cpp) ----------------------------------------------------------------
// Appends a row with the object and the entity's handle and elevation; values are the
// attribute columns' texts (may be null).
bool WriteRow(Reader *r, ObjectHandle object, const Entity &e, const std::vector<std::string> *values);
// Reports the reader's code: true when the import may go on (warnings accepted).
bool ReportCode(Reader *r);

}  // namespace cv::dxf
