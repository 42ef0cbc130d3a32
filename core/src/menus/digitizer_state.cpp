// The run's digitizer: the tablet's library bound on first use, the stored setup, and
// enabling the tablet with its poll.
#include <cmath>
#include <cstring>

#include "menus/digitizer.h"
#include "foundation/error_stack.h"
#include "menus/menus_internal.h"
#include "foundation/paths.h"
#include "settings/preferences.h"
#include "foundation/units.h"
#include "foundation/vfile.h"
#include "platform/tablet/tablet_library.h"
#include "platform/tablet/tablet_stand_in.h"

namespace cv {

namespace {

struct DigitizerRun {
  DigitizerState *state = nullptr;
  bool tabletAvailable = false;
  bool enabled = false;
  TabletFacts facts;
  DigitizerTimerHooks timer;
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

const DigitizerState *DigitizerStateIfMade() { return Run().state; }

void ShutdownDigitizer() {
  DigitizerRun &r = Run();
  // Digitizing ends first: the window lets the tablet go and the poll stops.
  EndDigitizerMode();
  if (r.state) {
    if (r.enabled) EnableTablet(0);
    if (r.tabletAvailable) TabletDeinitialize();
    delete r.state;
  }
  // A stand-in a batch run bound goes with the run, used or not.
  UnloadTabletLibrary();
  // The shell's timer stays installed for the next run of the digitizer.
  const DigitizerTimerHooks timer = r.timer;
  r = DigitizerRun{};
  r.timer = timer;
}

// The tablet fed by input events: bound in the library's place when no library is, and
// taken as the run's tablet from then on.
void AttachEventTablet() {
  InitDigitizer();
  DigitizerRun &r = Run();
  if (r.tabletAvailable) return;
  if (IsTabletLibraryBound() && !IsStandInTabletInUse()) return;
  if (!IsStandInTabletInUse()) UseStandInTablet();
  r.tabletAvailable = TabletInitialize(kTabletInitArgument) != 0;
}

int IsTabletAvailable() {
  InitDigitizer();
  return Run().tabletAvailable ? 1 : 0;
}

void SetDigitizerTimerHooks(const DigitizerTimerHooks &hooks) { Run().timer = hooks; }

int EnableTablet(int on) {
  InitDigitizer();
  DigitizerRun &r = Run();
  // The poll stops before the tablet does, and starts only once it answers.
  if (!on && r.timer.stop) r.timer.stop();
  const int ok = TabletEnable(on ? 1 : 0) != 0;
  r.enabled = on && ok;
  if (r.enabled && r.timer.start) r.timer.start();
  return ok ? 1 : 0;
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
