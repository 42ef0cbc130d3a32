// Opening the desktop module beside the program and keeping its operations.
#include "platform/framework/fw_display.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cstdint>

#include "platform/module_files/module_files.h"

namespace cv {

namespace {
// Stays set once the module is loaded, even after StopFwDisplay, so a later start skips the
// loading; g_open alone tells whether the display may be used.
const CvdOps *g_ops = nullptr;
bool g_open = false;
FwFileChooser g_chooser = nullptr;
FwFolderChooser g_folderChooser = nullptr;
FwColourChooser g_colourChooser = nullptr;
IntPoint g_areaOnScreen{0, 0};
IntRect g_frameOnScreen{0, 0, 0, 0};
}  // namespace

std::string FwDisplayModulePath() {
  const std::string program = ProgramFile();
  const std::size_t slash = program.rfind('/');
  // The slash is kept: /opt/app/bin/prog gives /opt/app/bin/cvdesktop.so. A program path without a
  // slash gives ./cvdesktop.so, which StartFwDisplay refuses because it accepts absolute paths
  // only.
  return (slash == std::string::npos ? std::string("./") : program.substr(0, slash + 1)) + "cvdesktop.so";
}

bool StartFwDisplay(const CvdHost *host, std::string *why) {
  if (g_open) return true;
  if (!g_ops) {
    const std::string path = FwDisplayModulePath();
    if (path.front() != '/' || ::access(path.c_str(), R_OK) != 0) {
      if (why) *why = path + ": not found";
      return false;
    }
    // Kept mapped once loaded: the toolkit keeps state of its own for the process.
    void *module = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!module) {
      const char *error = ::dlerror();
      if (why) *why = error ? error : path;
      return false;
    }
    auto get = reinterpret_cast<CvdGetOpsFn>(::dlsym(module, "CvdGetOps"));
    const CvdOps *ops = get ? get() : nullptr;
    // The version is compared before any operation is called, since a table of another version may
    // be laid out differently.
    if (!ops || ops->version != CVD_ABI_VERSION) {
      if (why) *why = path + ": not a desktop module of this version";
      ::dlclose(module);
      return false;
    }
    g_ops = ops;
  }
  char error[512] = "";
  // A failed start leaves g_ops set and g_open false, so the next call tries again without loading
  // the module.
  if (!g_ops->start(host, error, sizeof error)) {
    if (why) *why = error;
    return false;
  }
  g_open = true;
  return true;
}

void StopFwDisplay() {
  if (!g_open) return;
  // Cleared before stop() runs, so a report of the frame's position made meanwhile is dropped and
  // cannot outlive the reset below.
  g_open = false;
  g_ops->stop();
  g_areaOnScreen = IntPoint{0, 0};
  g_frameOnScreen = IntRect{0, 0, 0, 0};
}

void SetFwDocumentAreaOnScreen(IntPoint corner) {
  if (g_open) g_areaOnScreen = corner;
}
void SetFwFrameOnScreen(const IntRect &frame) {
  if (g_open) g_frameOnScreen = frame;
}

namespace {
// A coordinate moved by an offset, in 64 bits and saturated: a corner far out and a point far
// the other way stay apart.
std::int32_t Moved(std::int32_t value, std::int64_t by) {
  // Two 32-bit values cannot overflow the 64-bit sum: 2147483000 moved by 1000 gives 2147483647
  // instead of wrapping negative.
  const std::int64_t moved = value + by;
  return static_cast<std::int32_t>(moved > INT32_MAX ? INT32_MAX : moved < INT32_MIN ? INT32_MIN : moved);
}
}  // namespace

IntPoint FwPointToDisplay(IntPoint framework) {
  return IntPoint{Moved(framework.x, g_areaOnScreen.x), Moved(framework.y, g_areaOnScreen.y)};
}

IntPoint FwPointFromDisplay(IntPoint display) {
  // Widened before the negation, because INT32_MIN has no positive counterpart in 32 bits.
  return IntPoint{Moved(display.x, -static_cast<std::int64_t>(g_areaOnScreen.x)),
                  Moved(display.y, -static_cast<std::int64_t>(g_areaOnScreen.y))};
}

namespace {
bool InFrameRect(IntPoint display) {
  const IntRect &f = g_frameOnScreen;
  // Right and bottom edges are outside, and an empty rectangle, as after a stop, holds no point.
  return f.x2 > f.x1 && f.y2 > f.y1 && display.x >= f.x1 && display.x < f.x2 && display.y >= f.y1 &&
         display.y < f.y2;
}
}  // namespace

bool IsOverFwFrame(IntPoint display) {
  if (!g_open) return false;
  // The operation is optional; without it the frame's rectangle decides, which ignores windows
  // covering the frame.
  if (g_ops->windowOnTopAt) return g_ops->windowOnTopAt(display.x, display.y) != 0;
  return InFrameRect(display);
}

bool IsFwFrameOnTopAt(IntPoint display) {
  if (!g_open || !g_ops->windowOnTopAt) return true;
  // 2 means the frame itself; other non-zero answers count only for IsOverFwFrame.
  return g_ops->windowOnTopAt(display.x, display.y) == 2;
}

bool IsFwDisplayOpen() { return g_open; }
const CvdOps *FwDisplay() { return g_open ? g_ops : nullptr; }

// Choosers do not depend on g_open: StopFwDisplay leaves them set, and passing null removes one.
void SetFwFileChooser(FwFileChooser chooser) { g_chooser = chooser; }
FwFileChooser GetFwFileChooser() { return g_chooser; }

void SetFwCommonChoosers(FwFolderChooser folder, FwColourChooser colour) {
  g_folderChooser = folder;
  g_colourChooser = colour;
}
FwFolderChooser GetFwFolderChooser() { return g_folderChooser; }
FwColourChooser GetFwColourChooser() { return g_colourChooser; }

}  // namespace cv
