// The interpolator object of the plug-ins of this folder: parameters, points, and the run
// in steps of a block of rows, computed on the machine's cores and written in row order;
// of the interface's second version, so a step stops inside its rows when the program asks.
#include "platform/interpolators/interpolator_plugin.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <thread>

namespace cv::interpolators {
namespace {

struct Plugin {
  CvInterpolator base;                 // first: the program sees only this
  std::unique_ptr<Method> method;
  RunInput input;
  CvPointSource *source = nullptr;
  int32_t nextRow = 0;
  int32_t rowsPerStep = 1;
  bool built = false;   // the method's work before the rows is over
  std::string helpFile;
};

Plugin *Self(CvInterpolator *object) { return reinterpret_cast<Plugin *>(object); }

void GetName(CvInterpolator *object, char *buffer, int32_t size) {
  if (!buffer || size <= 0) return;
  std::snprintf(buffer, static_cast<size_t>(size), "%s", Self(object)->method->Name());
}

// The dialog is the program's template, shown through its dialog host; the plug-in fills
// it from the list and writes back what the user confirmed. With "READ ONLY" set the
// dialog only shows the values.
int32_t ShowProperties(CvInterpolator *object, void *parent, CvParameterList *list,
                       CvGridCalculator *calc) {
  auto *host = static_cast<CvDialogHost *>(parent);
  if (!host || !host->ops || !host->ops->runDialog || !list) return 0;
  const Method &method = *Self(object)->method;
  const bool readOnly = ParameterOr(list, "READ ONLY", 0) != 0;
  char unit[32] = "";
  if (calc) calc->ops->getUnitName(calc, unit, sizeof unit);
  const std::vector<Property> properties = method.Properties();
  std::vector<CvDialogField> fields(properties.size());
  for (size_t i = 0; i < properties.size(); ++i) {
    const Property &p = properties[i];
    CvDialogField &f = fields[i];
    f.control = p.control;
    f.kind = p.kind;
    f.flags = p.flags;
    f.enabled = readOnly ? 0 : 1;
    f.choices = p.choices;
    f.lower = p.lower;
    f.upper = p.upper;
    if (!p.parameter) {
      std::snprintf(f.text, sizeof f.text, "%s", unit);
      continue;
    }
    f.value = ParameterOr(list, p.parameter, p.fallback);
    double lower = 0, upper = 0;
    if (calc && calc->ops->getRange(calc, p.parameter, &lower, &upper)) {
      f.lower = lower;
      f.upper = upper;
      f.flags |= CV_FIELD_BOUNDED;
    }
  }
  if (!host->ops->runDialog(host, method.DialogTemplate(), fields.data(), static_cast<int32_t>(fields.size())))
    return 0;
  if (!readOnly)
    for (size_t i = 0; i < properties.size(); ++i)
      if (properties[i].parameter) list->ops->set(list, properties[i].parameter, fields[i].value);
  return 1;
}

int32_t Preprocess(CvInterpolator *object, CvParameterList *list, CvPointSource *source) {
  Plugin *self = Self(object);
  if (!list || !source) return 0;
  double rows = 0, columns = 0;
  if (!list->ops->get(list, "GRID HEIGHT", &rows) || !list->ops->get(list, "GRID WIDTH", &columns))
    return 0;
  if (!(rows >= 1 && columns >= 1 && rows <= 1e6 && columns <= 1e6)) return 0;
  self->input.rows = static_cast<int32_t>(rows);
  self->input.columns = static_cast<int32_t>(columns);
  const int32_t count = source->ops->getCount(source);
  self->input.points.clear();
  self->input.points.reserve(static_cast<size_t>(std::max(count, 0)));
  for (int32_t i = 0; i < count; ++i) {
    CvGridPoint p{};
    if (source->ops->getPoint(source, i, &p) && std::isfinite(p.value)) self->input.points.push_back(p);
  }
  if (self->input.points.empty()) return 0;
  if (!self->method->Prepare(list, self->input)) return 0;
  self->source = source;
  return 1;
}

int32_t BeginRun(CvInterpolator *object) {
  Plugin *self = Self(object);
  self->nextRow = 0;
  self->built = false;
  // About a hundred steps, so the progress meter moves, each at least a row per core.
  const int32_t cores = static_cast<int32_t>(std::max(1u, std::thread::hardware_concurrency()));
  self->rowsPerStep = std::max(cores, (self->input.rows + 99) / 100);
  return self->method->BuildSteps() + (self->input.rows + self->rowsPerStep - 1) / self->rowsPerStep;
}

// One block of rows, computed on the machine's cores, then written in row order. With a
// context, a stop request ends the block where each of its threads is, and nothing of it
// is written.
int32_t RunStep(CvInterpolator *object, CvStepContext *context, int16_t *finished) {
  Plugin *self = Self(object);
  if (finished) *finished = 0;
  if (!self->source) return 0;
  const StopRequest stop(context && context->size >= sizeof(CvStepContext) && context->stopRequested ? context
                                                                                                   : nullptr);
  if (!self->built) {
    // The method's work before the rows, a slice a step; a method without any goes
    // straight to its rows.
    if (self->method->BuildSteps() > 0) {
      bool done = false;
      if (!self->method->Build(stop, &done)) return 0;
      self->built = done;
      return 1;
    }
    self->built = true;
  }
  const int32_t first = self->nextRow;
  const int32_t last = std::min(self->input.rows, first + self->rowsPerStep);
  const int32_t columns = self->input.columns;
  std::vector<double> block(static_cast<size_t>(last - first) * static_cast<size_t>(columns));
  const int32_t threads = std::max<int32_t>(
      1, std::min<int32_t>(last - first, static_cast<int32_t>(std::thread::hardware_concurrency())));
  // The calling thread takes rows too: its asks let the program's events in.
  auto work = [&](int32_t t) {
    for (int32_t r = first + t; r < last; r += threads)
      if (stop.Requested() ||
          !self->method->Row(r, block.data() + static_cast<size_t>(r - first) * columns, stop))
        return;
  };
  if (threads == 1) {
    work(0);
  } else {
    std::vector<std::thread> pool;
    for (int32_t t = 1; t < threads; ++t) pool.emplace_back(work, t);
    work(0);
    for (auto &th : pool) th.join();
  }
  if (stop.Requested()) return 0;
  for (int32_t r = first; r < last; ++r)
    for (int32_t c = 0; c < columns; ++c) {
      CvGridPoint cell{c, r, block[static_cast<size_t>(r - first) * columns + c]};
      if (!self->source->ops->writeValue(self->source, &cell)) return 0;
    }
  self->nextRow = last;
  if (last >= self->input.rows && finished) *finished = 1;
  return 1;
}

// The first interface's step: the block always runs to its end.
int32_t Step(CvInterpolator *object, int16_t *finished) { return RunStep(object, nullptr, finished); }

void EndRun(CvInterpolator *object) { Self(object)->source = nullptr; }

void Release(CvInterpolator *object) { delete Self(object); }

void SetHelpFile(CvInterpolator *object, const char *path) {
  Self(object)->helpFile = path ? path : "";
}

const CvInterpolatorOps2 kOps = {
    {nullptr, GetName, nullptr, ShowProperties, nullptr, Preprocess, BeginRun, Step, EndRun, Release, SetHelpFile},
    RunStep};

}  // namespace

bool StopRequest::Requested() const {
  if (!context_) return false;
  if (seen_.load(std::memory_order_relaxed)) return true;
  if (!context_->stopRequested(context_)) return false;
  seen_.store(true, std::memory_order_relaxed);
  return true;
}

double ParameterOr(CvParameterList *list, const char *name, double fallback) {
  double value = fallback;
  if (list && list->ops->get(list, name, &value)) return value;
  return fallback;
}

CvInterpolator *NewInterpolator(Method *method) {
  auto *self = new Plugin;
  self->base.ops = &kOps.base;
  self->method.reset(method);
  return &self->base;
}

}  // namespace cv::interpolators

extern "C" __attribute__((visibility("default"))) int32_t InterpolatorInterfaceVersion(void) {
  return CV_INTERPOLATOR_INTERFACE_VERSION;
}
