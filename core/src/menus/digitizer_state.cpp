// The run's digitizer: the tablet's library bound on first use, the stored setup, and
// switching digitizing on, which checks the setup against the tablet before anything else.
#include <cmath>
#include <cstring>

#include "digitizer.h"
#include "error_stack.h"
#include "paths.h"
#include "preferences.h"
#include "units.h"
#include "vfile.h"
#include "platform/tablet/tablet_library.h"

namespace cv {

namespace {

struct DigitizerRun {
  DigitizerState *state = nullptr;
  bool tabletAvailable = false;
  bool digitizingOn = false;
  bool enabled = false;
  TabletFacts facts;
};

DigitizerRun &Run() {
  static DigitizerRun r;
  return r;
}

constexpr int kTabletInitArgument = 512;

void InitDigitizer() {
  DigitizerRun &r = Run();
  if (r.state) return;
  r.state = new DigitizerState;
  // A stand-in bound already (tests, a batch run's tablet) stays; else the maker's library
  // is looked for beside the program, then in the product's data folder.
  if (!IsTabletLibraryBound()) {
    char program[kMaxPath] = {}, support[kMaxPath] = {};
    GetFolderPath(kFolderProgram, program, kMaxPath);
    GetFolderPath(kFolderProductData, support, kMaxPath);
    LoadTabletLibrary(program, support);
  }
  r.tabletAvailable = IsTabletLibraryBound() && TabletInitialize(kTabletInitArgument) != 0;
}

}  // namespace

DigitizerState *GetDigitizerState() {
  InitDigitizer();
  return Run().state;
}

void ShutdownDigitizer() {
  DigitizerRun &r = Run();
  if (r.state) {
    if (r.enabled) TabletEnable(0);
    if (r.tabletAvailable) TabletDeinitialize();
    delete r.state;
  }
  // A stand-in a batch run bound goes with the run, used or not.
  UnloadTabletLibrary();
  r = DigitizerRun{};
}

int IsTabletAvailable() {
  InitDigitizer();
  return Run().tabletAvailable ? 1 : 0;
}

int IsDigitizingOn() { return Run().digitizingOn ? 1 : 0; }

int EnableTablet(int on) {
  InitDigitizer();
  const int ok = TabletEnable(on ? 1 : 0) != 0;
  Run().enabled = on && ok;
  return ok ? 1 : 0;
}

int SetDigitizerActive(int on) {
  DigitizerState *s = GetDigitizerState();
  DigitizerRun &r = Run();
  r.digitizingOn = false;
  if (!on || !r.tabletAvailable) return 0;
  // A setup made with another tablet does not fit this one.
  std::int32_t width = 0, height = 0;
  double rx = 0, ry = 0;
  TabletGetDimensions(&width, &height);
  TabletGetResolution(&rx, &ry);
  const std::int32_t now[4] = {width, height, static_cast<std::int32_t>(rx), static_cast<std::int32_t>(ry)};
  const std::int32_t stored[4] = {s->setupSize[0], s->setupSize[1], s->setupResolution[0], s->setupResolution[1]};
  for (int i = 0; i < 4; ++i)
    if (stored[i] != 0 && stored[i] != now[i]) {
      PostError(4, kMsgDigitizerOtherTablet, nullptr, nullptr);
      return 0;
    }
  if (s->points.size() < 3) {
    PostError(4, kMsgDigitizerFewPoints, nullptr, nullptr);
    return 0;
  }
  if (!(s->flags & kDigitizerTransformValid)) {
    PostError(4, kMsgDigitizerNoTransform, nullptr, nullptr);
    return 0;
  }
  // The setup is whole; the map windows do not take the tablet's puck yet.
  PostError(4, kMsgDigitizingNotAvailable, nullptr, nullptr);
  return 0;
}

TabletFacts ReadTabletFacts() {
  InitDigitizer();
  TabletFacts f;
  f.buttons = TabletGetNumButtons();
  TabletGetDimensions(&f.width, &f.height);
  TabletGetResolution(&f.resolutionX, &f.resolutionY);
  std::uint16_t unit = kUnitInch;
  if (!GetPreference(&unit, kPrefGeneral, 30, 2) || !IsLinearUnit(unit)) unit = kUnitInch;
  f.paperUnit = unit;
  // The places that show one count of the tablet in the paper unit.
  double count = 0;
  ConvertUnits(&count, f.paperUnit, f.resolutionX > 0 ? 1.0 / f.resolutionX : 1.0, kUnitInch);
  f.decimals = count > 0 ? static_cast<int>(std::lround(-std::log10(count))) : 0;
  if (f.decimals < 0) f.decimals = 0;
  if (f.decimals > 10) f.decimals = 10;
  Run().facts = f;
  return f;
}

const TabletFacts &LastTabletFacts() { return Run().facts; }

void TabletToPaperUnitsF(const TabletFacts &facts, double x, double y, double out[2]) {
  const double inchesX = facts.resolutionX > 0 ? x / facts.resolutionX : x;
  const double inchesY = facts.resolutionY > 0 ? y / facts.resolutionY : y;
  ConvertUnits(&out[0], facts.paperUnit, inchesX, kUnitInch);
  ConvertUnits(&out[1], facts.paperUnit, inchesY, kUnitInch);
}

void TabletToPaperUnits(const TabletFacts &facts, std::int32_t x, std::int32_t y, double out[2]) {
  TabletToPaperUnitsF(facts, x, y, out);
}

}  // namespace cv
