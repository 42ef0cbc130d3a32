// The point source of an interpolation: the sample points in cells of the grid to be made,
// aggregated one to a cell, and the writer of the grid's cells.
#include <algorithm>
#include <cfloat>
#include <cmath>

#include "rasters/grid_interpolation.h"

namespace cv {
namespace {

// Points gather in the source's vector and leave through the function table set by
// NewGridPointSource, whose entries receive the base pointer and cast it back to the whole source.
// That cast needs the base to be the first member of GridPointSource. AggregateGridPoints swaps
// the raw points for merged ones, so counts and indexes taken before it no longer hold.
GridPointSource *SourceOf(CvPointSource *source) { return reinterpret_cast<GridPointSource *>(source); }

void DestroySource(CvPointSource *source) { delete SourceOf(source); }

int32_t GetPointCount(CvPointSource *source) { return static_cast<int32_t>(SourceOf(source)->points.size()); }

int32_t GetSourcePoint(CvPointSource *source, int32_t index, CvGridPoint *point) {
  const auto &points = SourceOf(source)->points;
  if (index < 0 || static_cast<size_t>(index) >= points.size() || !point) return 0;
  *point = points[static_cast<size_t>(index)];
  return 1;
}

int32_t WriteSourceCell(CvPointSource *source, const CvGridPoint *point) {
  GridPointSource *self = SourceOf(source);
  // A source without a writer can still be read; writing a cell then returns 0, otherwise the
  // writer's own result is passed on.
  if (!point || !self->writer) return 0;
  return self->writer(self->target, point->column, point->row, point->value);
}

const CvPointSourceOps kPointSourceOps = {DestroySource, GetPointCount, GetSourcePoint, WriteSourceCell};

}  // namespace

GridPointSource *NewGridPointSource() {
  auto *source = new GridPointSource;
  source->base.ops = &kPointSourceOps;
  return source;
}

void FreeGridPointSource(GridPointSource **source) {
  if (!source || !*source) return;
  delete *source;
  *source = nullptr;
}

// Rows count down from maxY. With x from 0 to 100 in 10 columns, x = 37 gives column 3, and x =
// 100 gives floor 10, pulled back to 9. Positions outside the frame keep a cell number outside the
// grid.
void GridPositionToCell(const GridFrame &frame, double x, double y, std::int32_t *column,
                        std::int32_t *row) {
  const double width = (frame.maxX - frame.minX) / frame.columns;
  const double height = (frame.maxY - frame.minY) / frame.rows;
  double c = std::floor((x - frame.minX) / width);
  double r = std::floor((frame.maxY - y) / height);
  // A point on the far edge belongs to the last cell.
  if (c == frame.columns && x <= frame.maxX) c = frame.columns - 1;
  if (r == frame.rows && y >= frame.minY) r = frame.rows - 1;
  *column = static_cast<std::int32_t>(std::clamp(c, -2147483648.0, 2147483647.0));
  *row = static_cast<std::int32_t>(std::clamp(r, -2147483648.0, 2147483647.0));
}

// For values 2, 4 and 9 in one cell, methods 0 to 3 give 5, 3, 2 and 9, and any other method the
// sum, 15. An empty source returns false with its minimum and maximum untouched.
bool AggregateGridPoints(GridPointSource *source, int method) {
  auto &points = source->points;
  if (points.empty()) return false;
  // The loop below merges only neighbours, so points of one cell must stand together or the cell
  // would come out more than once.
  std::sort(points.begin(), points.end(), [](const CvGridPoint &a, const CvGridPoint &b) {
    return a.column != b.column ? a.column < b.column : a.row < b.row;
  });
  std::vector<CvGridPoint> merged;
  source->minimum = DBL_MAX;
  source->maximum = -DBL_MAX;
  for (size_t i = 0; i < points.size();) {
    size_t j = i;
    double sum = 0, low = points[i].value, high = points[i].value;
    for (; j < points.size() && points[j].column == points[i].column && points[j].row == points[i].row; ++j) {
      sum += points[j].value;
      low = std::min(low, points[j].value);
      high = std::max(high, points[j].value);
    }
    const double n = static_cast<double>(j - i);
    double value = sum;
    switch (method) {
      case 0: value = sum / n; break;
      case 1: value = n; break;
      case 2: value = low; break;
      case 3: value = high; break;
      default: break;
    }
    merged.push_back({points[i].column, points[i].row, value});
    // The range covers the merged values, not the raw samples.
    source->minimum = std::min(source->minimum, value);
    source->maximum = std::max(source->maximum, value);
    i = j;
  }
  points.swap(merged);
  return true;
}

}  // namespace cv
