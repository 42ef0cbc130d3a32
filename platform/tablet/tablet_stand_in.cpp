// The stand-in tablet's entry points over one record of the run.
#include "platform/tablet/tablet_stand_in.h"

#include "platform/tablet/tablet_library.h"

namespace cv {

namespace {

struct StandIn {
  StandInTabletSetup setup;
  std::int32_t x = 0, y = 0;
  std::uint32_t buttons = 0;
  bool initialized = false, enabled = false, inUse = false;
  int enableCount = 0;
};

StandIn &Tablet() {
  static StandIn t;
  return t;
}

int Initialize(int) {
  Tablet().initialized = true;
  return 1;
}

void Deinitialize() {
  StandIn &t = Tablet();
  t.initialized = false;
  t.enabled = false;
}

int Enable(int on) {
  StandIn &t = Tablet();
  if (!t.initialized) return 0;
  if (on && !t.enabled) ++t.enableCount;
  t.enabled = on != 0;
  return 1;
}

void Dimensions(std::int32_t *w, std::int32_t *h) {
  *w = Tablet().setup.width;
  *h = Tablet().setup.height;
}

void Resolution(double *x, double *y) {
  *x = Tablet().setup.resolutionX;
  *y = Tablet().setup.resolutionY;
}

int Buttons() { return Tablet().setup.buttons; }

int State(std::int32_t *x, std::int32_t *y, std::int32_t *buttons) {
  const StandIn &t = Tablet();
  if (!t.initialized || !t.enabled) return 0;
  *x = t.x;
  *y = t.y;
  *buttons = static_cast<std::int32_t>(t.buttons);
  return 1;
}

}  // namespace

void UseStandInTablet(const StandInTabletSetup &setup) {
  StandIn &t = Tablet();
  t = StandIn{};
  t.setup = setup;
  t.inUse = true;
  TabletEntryPoints points;
  points.initialize = Initialize;
  points.deinitialize = Deinitialize;
  points.enable = Enable;
  points.getDimensions = Dimensions;
  points.getResolution = Resolution;
  points.getNumButtons = Buttons;
  points.getState = State;
  BindTabletEntryPoints(&points);
}

bool IsStandInTabletInUse() { return Tablet().inUse && IsTabletLibraryBound(); }

void SetStandInTabletState(std::int32_t x, std::int32_t y, std::uint32_t buttons) {
  StandIn &t = Tablet();
  t.x = x;
  t.y = y;
  t.buttons = buttons;
}

bool IsStandInTabletEnabled() { return Tablet().enabled; }
int StandInTabletEnableCount() { return Tablet().enableCount; }

}  // namespace cv
