// Grid files: the program's object model around a grid file that only the grid engine reads
// and writes (bin/cvgrid.so, grid_engine.h). A read-only grid backs grid themes and answers
// cell queries; a writeable grid is filled cell by cell (Create Grid) and becomes the file
// whole at its Close (the engine writes under a hidden name and renames).
//
// Each grid object reaches the engine through a GridEngineHolder of its own. Failures are
// false results; nothing here throws.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "coordsys/coordsys.h"
#include "rasters/grid_engine.h"
#include "object_handle.h"
#include "rect.h"

namespace cv {

struct TableRecord;
struct RasterTableRecord;
struct Value;
struct ObjectRecord;

// ---- Inflection block ----------------------------------------------------------------------------
// The layout in which the engine returns and accepts colour inflections: a 16-bit count at byte 0,
// 255 ascending doubles from byte 8, 256 colours of 4 bytes (blue, green, red, 0) from byte 2048.
inline constexpr int kGridInflectionBlockSize = 3072;
inline constexpr int kGridInflectionValuesOffset = 8;
inline constexpr int kGridInflectionColoursOffset = 2048;
inline constexpr int kGridInflectionMaxCount = 255;

struct GridInflectionBlock {
  unsigned char bytes[kGridInflectionBlockSize];
};
int GetInflectionCount(const unsigned char *block);
void SetInflectionCount(unsigned char *block, int count);
double GetInflectionValue(const unsigned char *block, int index);
void SetInflectionValue(unsigned char *block, int index, double value);
// Colours as 0x00RRGGBB.
std::uint32_t GetInflectionColour(const unsigned char *block, int index);
void SetInflectionColour(unsigned char *block, int index, std::uint32_t rgb);

// ---- Interpolator parameters as the metadata keeps them ---------------------------------------------
struct GridParameter {
  std::string name;  // upper case, at most 63 characters
  double value = 0;
};
// The same names (letter case aside) with the same values, in any order.
bool GridParametersEqual(const std::vector<GridParameter> &a, const std::vector<GridParameter> &b);

// ---- Histogram -----------------------------------------------------------------------------------
// 1000 bins between a minimum and a maximum. A reset recomputes the scale from the new bounds; a
// value's bin is clamped into the array; minimum = maximum is a flat grid (everything in bin 0).
class GridHistogram {
 public:
  static constexpr int kBinCount = 1000;
  GridHistogram(double minimum, double maximum);
  GridHistogram(const GridHistogram &other);
  GridHistogram &operator=(const GridHistogram &other);
  ~GridHistogram();

  void Reset(double minimum, double maximum);
  void Add(double v);
  double ValueAtPercent(double percent) const;
  double PercentOfValue(double v) const;

  double Minimum() const { return minimum_; }
  double Maximum() const { return maximum_; }
  double Scale() const { return scale_; }
  std::uint32_t Total() const { return total_; }
  std::uint32_t Bin(int index) const;
  int BinOf(double v) const;  // the bin a value counts in

 private:
  // Owned, kBinCount counters, wide enough for every cell a grid can be made of or is
  // sampled by (a bin holds most of a flat grid's cells).
  std::uint32_t *bins_ = nullptr;
  double minimum_ = 0, maximum_ = 0;
  std::uint32_t total_ = 0;
  std::uint16_t binCount_ = kBinCount;
  double scale_ = 0;
};

// ---- The class tree ------------------------------------------------------------------------------
class CZAZedi {
 public:
  CZAZedi();
  virtual ~CZAZedi() = 0;
  virtual void Close() = 0;

  void GetFileName(char *buffer, int size) const;
  const char *FileName() const { return fileName_; }
  // A point of the source system's internal coordinates to its cell (column, row) when points
  // are transformed, else copied.
  int Rows() const { return rows_; }
  int Columns() const { return columns_; }
  const DblRect &Bounds() const { return bounds_; }
  const CoordSys &GridCoordSys() const { return coordSys_; }
  GridEngineHolder *Holder() const { return holder_; }

 protected:
  CZAZedi(const CZAZedi &) = delete;
  CZAZedi &operator=(const CZAZedi &) = delete;
  // Makes and binds a holder when there is none; false when the engine cannot be bound.
  bool EnsureHolder();
  void DropHolder();

  char fileName_[260] = {};
  CvGridHandle handle_ = nullptr;
  GridEngineHolder *holder_ = nullptr;  // owned
  CoordTransform forward_{};            // source system -> grid system
  bool haveForward_ = false;
  // Grid system -> cells: the bounds mapped onto (0, 0)-(columns - 1, rows - 1), row 0 on top.
  CoordSys coordSys_{};
  DblRect bounds_{};
  std::int32_t rows_ = 0;
  std::int32_t columns_ = 0;
};

class CCVContinuousGrid : public CZAZedi {
 public:
  CCVContinuousGrid();
  ~CCVContinuousGrid() override = 0;
  void Close() override;
  virtual void SetValueRange(double minimum, double maximum);

  double Minimum() const { return minimum_; }
  double Maximum() const { return maximum_; }
  const GridHistogram *Histogram() const { return histogram_; }
  // Source internal coordinates to a cell position (column, row) in doubles.
  void GridToCell(const IntPoint &in, DblPoint *out) const;
  void SetTransformPoints(bool on) { transformPoints_ = on ? 1 : 0; }
  // Grid coordinates to cell coordinates and back, through the bounds.
  void GridCoordsToCell(const DblPoint &in, DblPoint *out) const;

 protected:
  double minimum_ = 0, maximum_ = 0;
  std::int32_t transformPoints_ = 1;
  GridHistogram *histogram_ = nullptr;  // owned
};

class CCVReadOnlyGrid : public CCVContinuousGrid {
 public:
  CCVReadOnlyGrid();
  CCVReadOnlyGrid(const CCVReadOnlyGrid &other);
  ~CCVReadOnlyGrid() override;

  bool AllocInflections();
  // Reads the grid's histogram, inflections, range, size and system; keeps no file open.
  bool Open(const char *fileName);
  // The cell's value (tag Decimal) when it holds one; false outside the grid, for a cell
  // without value and when the file cannot be read. Opens the file per call unless KeepOpen.
  bool GetCellValue(int column, int row, Value *value);
  // Keeps the file open between cell queries until Close (a table's cached grid).
  bool KeepOpen();
  void Close() override;
  void GetInflectionTable(unsigned char *destination) const;

  void AttachTable(TableRecord *table) { table_ = table; }
  TableRecord *Table() const { return table_; }
  int CellMin() const { return cellMin_; }
  void SetCellMin(int v) { cellMin_ = v; }
  int Border() const { return border_; }
  void SetBorder(int v) { border_ = v; }
  void SetInterpolatorName(const char *name);
  void SetInterpolatorVersion(const char *version);
  const char *InterpolatorNameField() const { return interpolatorName_; }
  const char *InterpolatorVersionField() const { return interpolatorVersion_; }
  void SetClipTableNameField(const char *name);
  const char *ClipTableNameField() const { return clipTableName_; }
  void SetOutputFileName(const char *name);
  const char *OutputFileName() const { return outputFileName_; }

  // ---- Metadata readers (the grid's table; false without one) ----
  bool GetInterpolatorName(char *buffer, int size);
  bool GetInterpolatorVersion(char *buffer, int size);
  // The entries under "\Interpolator\Parameter" (set into the list by name); true when any.
  bool ReadInterpolatorParameters(std::vector<GridParameter> *list) const;
  // True when the stored name, version (when the grid has one) or parameters differ.
  bool HasInterpolatorChanged(const std::vector<GridParameter> &list);
  bool ReadGridMetadata(const char *key, char *buffer, int size) const;
  // Spread method clamped to 0..3, round-by a double; false (outputs unchanged) unless both keys.
  bool ReadInflectionSettings(int *spreadMethod, double *roundBy) const;
  bool ReadGridCoordSysText(char *buffer, int size) const;
  bool ReadGridType(char *buffer, int size) const;
  // Type clamped 0..17 (default 2), width 0..12, decimals 0..10 (4 for Float).
  bool ReadSourceExpression(char *buffer, int size, int *type, int *width, int *decimals) const;
  bool ReadIgnoreValue(Value *value) const;
  // The tables the grid was made from, opened (hidden) when they are base tables not open;
  // a query result must still be open under its stored name over the stored file. Null when
  // the keys are missing or the table cannot be found.
  TableRecord *OpenInterpolatorSourceTable();
  // The clip table's name (kept in the clip table name field); false when it cannot be found.
  bool GetClipTableName(char *buffer, int size);

 private:
  bool BuildHistogram();
  bool ReadOpen();

  TableRecord *table_ = nullptr;              // not owned
  GridInflectionBlock *inflections_ = nullptr;  // owned
  char interpolatorName_[64] = {};
  char interpolatorVersion_[4] = {};
  std::int32_t cellMin_ = 0;
  std::int32_t border_ = 0;
  char clipTableName_[33] = {};
  char outputFileName_[260] = {};
  bool keptOpen_ = false;
};

// A clip region and the index of the registered coordinate system its coordinates are in.
struct GridClipRecord {
  ObjectHandle object = nullptr;  // owned until handed to SetClipRegion
  std::int32_t csIndex = 0;
};

class CCVWriteableGrid : public CCVContinuousGrid {
 public:
  CCVWriteableGrid();
  ~CCVWriteableGrid() override;

  // Bounds from the source rectangle's corners, anchored at the top-left corner and sized by
  // the cell size; the grid-to-cell mapping and the forward transform from the source system.
  void SetGeometry(const CoordSys &source, const CoordSys &grid, const IntRect &sourceRect, int rows,
                   int columns, double cellSize);
  // Takes the region (its coordinates in the system registered at csIndex), converted in place
  // to cell coordinates; false and nothing changed for a null object.
  bool SetClipRegion(ObjectRecord *region, int csIndex);
  // The union of every object of the table, in the table's system, replaces the record's
  // object (the old one freed); false, the record unchanged, when there is none to merge.
  bool MergeClipObjects(TableRecord *table, GridClipRecord *clip);
  const ObjectRecord *ClipRegion() const { return clip_; }
  // The writer's file: whole at Close. Handler null for the engine's default writer.
  bool Create(const char *fileName, const char *handler, double minimum, double maximum,
              const unsigned char *inflections);
  // Clamped into the range; a cell outside the clip region writes nothing and succeeds.
  int WriteValue(int column, int row, double value);
  // Inflection values given as percentages of the written cells become values (rounded to the
  // step; 0 leaves them) and go to the engine.
  bool WriteInflections(unsigned char *table, double roundBy);

  // ---- Metadata writers (the table given, else the open table named after the grid file) ----
  void SetMetadataTable(TableRecord *table) { metadataTable_ = table; }
  bool WriteInterpolatorMetadata(const std::vector<GridParameter> &list, const char *name, const char *version);
  // The source table's reference, the value expression's text, type, width and decimals, the
  // ignore value and grid type when given, and the legend title (string 3067).
  bool WriteInterpolatorSourceMetadata(TableRecord *source, const char *expression, int type, int width,
                                       int decimals, const Value *ignore, const char *gridType);
  bool WriteInflectionMetadata(int spreadMethod, double roundBy);
  bool WriteGridCoordSysMetadata(const CoordSys &cs);
  bool WriteTableReference(TableRecord *table, const char *pathKey, const char *aliasKey,
                           const char *permanenceKey);
  bool WriteClipTableMetadata(TableRecord *clipTable);

 private:
  TableRecord *GridTable() const;
  ObjectRecord *clip_ = nullptr;  // owned, cell coordinates
  TableRecord *metadataTable_ = nullptr;  // not owned
};

// The grid table's open grid, kept between the grid built-ins' calls and closed with the table
// (null when the table is not a grid table or its grid does not open).
CCVReadOnlyGrid *TableOpenGrid(TableRecord *table);
void ReleaseTableOpenGrid(TableRecord *table);
void ReleaseRasterRecordGrid(const RasterTableRecord *record);  // the table's raster record freed
void ReleaseAllTableOpenGrids();
int CountTableOpenGrids();
// Registers GridTableInfo, IsGridCellNull and GetGridCellValue.
void InstallGridTableFunctions();

}  // namespace cv
