// Interpolation of grids from point tables: the interpolator plug-ins (libraries "*.cvi" in
// the program's folder, platform/interpolators/interpolator_abi.h), the parameter list and
// point source the program hands them, and the run of an interpolation under the progress
// meter. The Create Grid statement strings these together.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "coordsys/coordsys.h"
#include "platform/interpolators/interpolator_abi.h"

namespace cv {

struct TableRecord;
struct Value;

enum GridInterpolationMessages : unsigned {
  // A text (posted through the bare message 1541, as the error stack keeps 16-bit ids):
  kTextGridTooLarge = 71100,         // ^0 rows x columns, ^1 the most cells a grid may have
};

// ---- Parameter list ---------------------------------------------------------------------------
// Names upper-cased on entry, ordered by byte comparison; an enumeration cursor.
struct ParameterList {
  CvParameterList base;   // first: what a plug-in sees
  std::map<std::string, double> entries;
  std::string cursor;     // the name last enumerated
  bool cursorValid = false;
};
ParameterList *NewParameterList();
ParameterList *CopyParameterList(CvParameterList *list);
void FreeParameterList(ParameterList **list);
int ParameterListsEqual(CvParameterList *a, CvParameterList *b);

// ---- Point source -------------------------------------------------------------------------
// The grid the points fall in: the outer edges of its cells and their counts (row 0 at the top).
struct GridFrame {
  double minX = 0, minY = 0, maxX = 0, maxY = 0;
  std::int32_t columns = 0, rows = 0;
};
// Writes one cell (NaN: without value); 1 on success.
using GridCellWriter = int (*)(void *target, std::int32_t column, std::int32_t row, double value);

struct GridPointSource {
  CvPointSource base;     // first: what a plug-in sees
  std::vector<CvGridPoint> points;
  double minimum = 0, maximum = 0;
  GridCellWriter writer = nullptr;
  void *target = nullptr;
};
GridPointSource *NewGridPointSource();
void FreeGridPointSource(GridPointSource **source);
// The cell of a position in the frame (clamped to the grid on its outer edges).
void GridPositionToCell(const GridFrame &frame, double x, double y, std::int32_t *column,
                        std::int32_t *row);
// Replaces runs of points of one cell by one point: method 0 the average, 1 the count, 2 the
// minimum, 3 the maximum, anything else the sum; sets the value range. False when no point.
bool AggregateGridPoints(GridPointSource *source, int method);

// ---- Plug-ins ---------------------------------------------------------------------------------
// The interpolator of that name (letter case ignored) among the folder's plug-ins, or null.
CvInterpolator *FindInterpolatorPlugin(const char *name);
// "IDW;TIN;" of every plug-in, made once per process; null when there is none.
const char *GetInterpolatorPluginNames();
void ReleaseInterpolator(CvInterpolator **object);
// The interface version of the plug-in an object came from (1 for an object of unknown
// origin), kept from its finding until its release; version 2 or more has a step that can
// be stopped (CvInterpolatorOps2).
int GetInterpolatorVersion(const CvInterpolator *object);
void SetInterpolatorVersion(const CvInterpolator *object, int version);   // 1: forgotten
// Forgets the list of names (tests pointing the program's folder elsewhere).
void ForgetInterpolatorPluginNames();

// ---- Grid geometry of a point table ------------------------------------------------------
// The extents in x and y of the table's data, its corners taken into cs, in unit.
bool GetGridDataExtents(TableRecord *table, const CoordSys *cs, int unit, double *xExtent, double *yExtent);
// Rows and columns of cells of cellSize (in unit) over the extents, each rounded up from a half.
bool GetGridCellCounts(TableRecord *table, const CoordSys *cs, double cellSize, int unit, std::int32_t *rows,
                       std::int32_t *columns);
// The cell size (in unit) that puts cellCount cells along the shorter extent.
bool GetGridCellSize(TableRecord *table, const CoordSys *cs, int cellCount, int unit, double *cellSize);

// ---- Grid calculator: what a properties dialog may ask ----------------------------------------
struct GridCalculator {
  CvGridCalculator base;   // first: what a plug-in sees
  TableRecord *table = nullptr;
  CoordSys cs{};
  int unit = 0;
  std::map<std::string, std::pair<double, double>> ranges;   // upper-cased names
};
GridCalculator *NewGridCalculator(TableRecord *table, const CoordSys *cs, int unit);
void FreeGridCalculator(GridCalculator **calc);
bool SetGridCalculatorRange(GridCalculator *calc, const char *name, double lower, double upper);

// The dialog host handed to a plug-in's ShowProperties as its parent.
CvDialogHost *InterpolatorDialogHost();

// Preprocess, then the steps under the progress meter; false when the run is stopped (the
// meter's Cancel, the user's break, a request to end the program: "Operation cancelled"
// is posted), or when Preprocess fails or a step fails before the last (a cell not
// written, the plug-in gave up): then *stepFailed, when given, is set. Either way the grid
// is not whole.
// A plug-in of the second interface is asked to stop inside its step; one of the first
// ends the step under way.
bool RunGridInterpolation(CvParameterList *list, CvPointSource *source, CvInterpolator *object,
                          bool *stepFailed = nullptr);

}  // namespace cv
