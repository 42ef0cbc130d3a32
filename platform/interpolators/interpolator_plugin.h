// What the interpolator plug-ins of this folder share: the object behind the C interface,
// the reading of the common parameters and the points, and the row-by-row run that writes
// the cells through the point source. Each plug-in supplies its name and a Cell function.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/interpolators/interpolator_abi.h"

namespace cv::interpolators {

// The grid to fill and the points read from the point source.
struct RunInput {
  int32_t rows = 0, columns = 0;
  std::vector<CvGridPoint> points;
};

// One entry of a plug-in's properties dialog: an edit, check box or radio group showing
// a parameter (its value, or the fallback when the list has none; the bounds the grid
// calculator knows for it replace lower and upper), or, without a parameter, a static text
// showing the map's distance unit.
struct Property {
  int32_t control = 0;
  const char *parameter = nullptr;
  int32_t kind = CV_FIELD_NUMBER;
  int32_t flags = 0;
  double fallback = 0, lower = 0, upper = 0;
  int32_t choices = 0;
};

// The program's request to stop the step under way, as the rows computing it see it: any
// thread may ask, every few cells (a thread that saw it tells the others).
class StopRequest {
 public:
  explicit StopRequest(CvStepContext *context) : context_(context) {}
  bool Requested() const;

 private:
  CvStepContext *context_;
  mutable std::atomic<bool> seen_{false};
};

// One plug-in's method: prepares from the parameters and points, then gives each row's
// cell values (NaN for a cell left without value). Rows may be asked from several threads.
// A row whose computation takes long asks the stop request every few cells and, once it is
// there, returns false at once (its values are not used).
class Method {
 public:
  virtual ~Method() = default;
  virtual const char *Name() const = 0;
  virtual bool Prepare(CvParameterList *list, const RunInput &input) = 0;
  virtual bool Row(int32_t row, double *values, const StopRequest &stop) const = 0;
  // Work that must be done before any row (a triangulation), run as the first steps of the
  // run so that a stop request reaches it: one slice per call, asking the stop request as
  // it goes; false when it stopped on the request (the run then writes nothing), else
  // *done tells whether the work is over. The steps it takes, for the progress meter.
  virtual bool Build(const StopRequest &, bool *done) {
    *done = true;
    return true;
  }
  virtual int32_t BuildSteps() const { return 0; }
  // The properties dialog: its template in the program's resources and what it shows.
  virtual int32_t DialogTemplate() const = 0;
  virtual std::vector<Property> Properties() const = 0;
};

// The parameter of the list, or the fallback when absent.
double ParameterOr(CvParameterList *list, const char *name, double fallback);

// Makes the interpolator object of a method (owning it).
CvInterpolator *NewInterpolator(Method *method);

}  // namespace cv::interpolators
