// The operation classes of the geometry library: buffer widgets that know how wide a
// buffer is and in which space it is made, and the aggregated operations Buffer and
// HeterogeneousCombine, which take geometries one by one (add) and give one combined
// result (result). Long work reports to an IProgressMonitor; a monitor that throws
// (s2_geometryUserAbort when the user stops) ends the operation with that exception.
//
// This library speaks in exceptions, as its callers expect: failures are thrown as
// s2_geometryException; the object layer catches them at its own boundary.
#pragma once

#include <exception>
#include <memory>
#include <vector>

#include "platform/geometry/s2_geometry.h"

namespace cv::geom {

class IProgressMonitor {
 public:
  virtual ~IProgressMonitor() = default;
  // done out of total; the monitor may throw to stop the operation.
  virtual void ReportProgress(double done, double total) = 0;
};

// ---- Buffer widgets -------------------------------------------------------------------------

class BufferWidget {
 public:
  virtual ~BufferWidget() = default;
  // The buffer of one geometry; throws s2_geometryException on failure. The monitor
  // may be null.
  virtual s2_geometry bufferOf(const s2_geometry &g, IProgressMonitor *monitor) const = 0;
};

class ConventionalBufferWidget : public BufferWidget {
 public:
  struct XYWidth {
    double x, y;
  };
  void setParameters(double width, int resolution);
  void setParameters(XYWidth width, int resolution);
  double width() const { return width_; }
  XYWidth xyWidth() const { return xy_; }
  bool usesXY() const { return usesXY_; }
  int resolution() const { return resolution_; }

 protected:
  double width_ = 0;
  XYWidth xy_{0, 0};
  bool usesXY_ = false;
  int resolution_ = 12;
};

// Buffers in the plane of the coordinates, by the width or by x and y extents.
class CartesianBufferWidget : public ConventionalBufferWidget {
 public:
  s2_geometry bufferOf(const s2_geometry &g, IProgressMonitor *monitor) const override;
};

class LegacyBufferWidget : public CartesianBufferWidget {};

// Buffers geometries of longitude/latitude degrees by a width in metres: the geometry
// is laid out in an azimuthal equidistant plane of the sphere about its centre,
// buffered there and brought back.
class LatLongBufferWidget : public ConventionalBufferWidget {
 public:
  s2_geometry bufferOf(const s2_geometry &g, IProgressMonitor *monitor) const override;
  void setSphereRadius(double metres) { radius_ = metres; }

 private:
  double radius_ = 6370997.0;
};

// ---- Aggregated operations ------------------------------------------------------------------

class IAggregatedOperation {
 public:
  virtual ~IAggregatedOperation() = default;
  virtual void add(const s2_geometry &g) = 0;
  // The result of what was added since the last result; the operation starts empty
  // again. Throws s2_geometryException (or what the monitor throws).
  virtual s2_featuregeometry result() = 0;
  void registerProgressMonitor(IProgressMonitor *monitor) { monitor_ = monitor; }

 protected:
  IProgressMonitor *monitor_ = nullptr;
};

// The buffers of the added geometries, dissolved into one (or kept apart). Each
// geometry is buffered when it is added, with the widget's parameters at that moment,
// so a caller may set the width anew for every geometry.
class Buffer : public IAggregatedOperation {
 public:
  Buffer(const BufferWidget *widget, bool keepSeparate);
  void add(const s2_geometry &g) override;
  s2_featuregeometry result() override;

 private:
  const BufferWidget *widget_;
  bool keepSeparate_;
  std::vector<s2_geometry> buffers_;
};

enum InputType : int { kInputAny = 0 };

// The union of geometries of any kinds: points, curves and areas are each combined
// with their own kind, and a result of several kinds is a mixed collection. Inputs are
// combined in batches of batchSize, taken in spatial order, and the batches (at most
// mergeWidth at a time) are combined again.
class HeterogeneousCombine : public IAggregatedOperation {
 public:
  HeterogeneousCombine(bool keepSeparate, InputType type, int batchSize, int mergeWidth);
  void add(const s2_geometry &g) override;
  s2_featuregeometry result() override;

 private:
  bool keepSeparate_;
  int batchSize_, mergeWidth_;
  std::vector<s2_geometry> added_;
};

// Made and destroyed around a run of operations: starts the engine and clears any stop
// left pending by an earlier run.
class Operations {
 public:
  Operations();
  ~Operations();
};

}  // namespace cv::geom
