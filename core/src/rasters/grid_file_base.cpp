// The common part of grid objects: file name, engine holder, geometry, value range, histogram;
// and the inflection block's fields.
#include <algorithm>
#include <cstring>

#include "rasters/grid_file_entries.h"
#include "rasters/grid_files.h"
#include <cstdio>

namespace cv {

// ---- Inflection block -----------------------------------------------------------------------------
int GetInflectionCount(const unsigned char *block) {
  // The count is the first two bytes of the block. It is copied out with memcpy because a byte
  // block carries no promise of alignment.
  std::uint16_t n = 0;
  std::memcpy(&n, block, sizeof n);
  return n;
}

// Counts outside the block's capacity are brought to the nearest end, so -1 is stored as 0.
void SetInflectionCount(unsigned char *block, int count) {
  const auto n = static_cast<std::uint16_t>(std::clamp(count, 0, kGridInflectionMaxCount));
  std::memcpy(block, &n, sizeof n);
}

// An index outside the value slots reads as 0, which can't be told from a stored 0; callers go by
// the count.
double GetInflectionValue(const unsigned char *block, int index) {
  double v = 0;
  if (index >= 0 && index < kGridInflectionMaxCount)
    std::memcpy(&v, block + kGridInflectionValuesOffset + index * 8, sizeof v);
  return v;
}

void SetInflectionValue(unsigned char *block, int index, double value) {
  if (index >= 0 && index < kGridInflectionMaxCount)
    std::memcpy(block + kGridInflectionValuesOffset + index * 8, &value, sizeof value);
}

std::uint32_t GetInflectionColour(const unsigned char *block, int index) {
  if (index < 0 || index > kGridInflectionMaxCount) return 0;
  const unsigned char *c = block + kGridInflectionColoursOffset + index * 4;
  // The bytes lie blue, green, red: 10 20 30 in hexadecimal reads as 0x302010.
  return (std::uint32_t{c[2]} << 16) | (std::uint32_t{c[1]} << 8) | c[0];
}

void SetInflectionColour(unsigned char *block, int index, std::uint32_t rgb) {
  if (index < 0 || index > kGridInflectionMaxCount) return;
  unsigned char *c = block + kGridInflectionColoursOffset + index * 4;
  c[0] = static_cast<unsigned char>(rgb & 0xFF);
  c[1] = static_cast<unsigned char>((rgb >> 8) & 0xFF);
  c[2] = static_cast<unsigned char>((rgb >> 16) & 0xFF);
  // The fourth byte is written as zero so that no old content stays in the entry.
  c[3] = 0;
}

// ---- CZAZedi --------------------------------------------------------------------------------------
CZAZedi::CZAZedi() = default;

CZAZedi::~CZAZedi() { DropHolder(); }

void CZAZedi::GetFileName(char *buffer, int size) const {
  if (!buffer || size <= 0) return;
  std::snprintf(buffer, static_cast<size_t>(size), "%s", fileName_);
}

// The holder is made once and kept even when the library did not load. Later calls then return
// false without another attempt, until DropHolder lets a new one be made.
bool CZAZedi::EnsureHolder() {
  if (!holder_) holder_ = NewGridEngineHolder();
  return IsGridEngineBound(holder_);
}

// This closes the holder's library handle, so an open grid has to be closed first: Close finds its
// entry point through this holder.
void CZAZedi::DropHolder() {
  FreeGridEngineHolder(holder_);
  holder_ = nullptr;
}

// ---- CCVContinuousGrid ----------------------------------------------------------------------------
CCVContinuousGrid::CCVContinuousGrid() = default;

CCVContinuousGrid::~CCVContinuousGrid() {
  delete histogram_;
  histogram_ = nullptr;
}

// Does nothing when no grid is open, so it may be called twice. With an unbound holder the entry
// point is null and the handle is simply forgotten.
void CCVContinuousGrid::Close() {
  if (holder_ && handle_) {
    if (auto close = CV_GRID_ENTRY(holder_, GE_CloseContinuousGrid)) close(&handle_);
    handle_ = nullptr;
  }
}

void CCVContinuousGrid::SetValueRange(double minimum, double maximum) {
  minimum_ = minimum;
  maximum_ = maximum;
}

// Cell centres land on whole numbers: the bounds are the cells' outer edges, so the first
// cell's centre lies half a cell inside them.
void CCVContinuousGrid::GridCoordsToCell(const DblPoint &in, DblPoint *out) const {
  // With no columns or rows the cell size is 0, and the tests below then give 0 instead of
  // dividing by it. For bounds 0 to 100 and 10 columns, w is 10 and x = 5 gives cell 0, x = 15
  // gives cell 1.
  const double w = columns_ > 0 ? (bounds_.x2 - bounds_.x1) / columns_ : 0;
  const double h = rows_ > 0 ? (bounds_.y2 - bounds_.y1) / rows_ : 0;
  out->x = w != 0 ? (in.x - bounds_.x1) / w - 0.5 : 0;
  // Rows count downwards from the upper bound, hence y2 - y where the columns use x - x1.
  out->y = h != 0 ? (bounds_.y2 - in.y) / h - 0.5 : 0;
}

// Without transformPoints_ the point already is a cell position. Otherwise it goes through the
// forward transform, if there is one, then to map coordinates and on to a cell position that may
// be fractional.
void CCVContinuousGrid::GridToCell(const IntPoint &in, DblPoint *out) const {
  if (!transformPoints_) {
    out->x = in.x;
    out->y = in.y;
    return;
  }
  IntPoint p = in;
  if (haveForward_) TransformPointsForward(&in, &p, &forward_, 1);
  DblPoint g{};
  IntPointsToCoords(&p, &g, &coordSys_, 1);
  GridCoordsToCell(g, out);
}

}  // namespace cv
