// Saving a window of the 3,230 counties of the United States: as a 3000 x 2000 PNG through
// the Save Window statement and as one PDF page through PrintWin, both for a stand-in window
// and for the map window of the counties table (also as an EMF of the same size). The window is a kind
// whose output drawer draws the counties as the map window draws its layers (object
// drawing through a display transform fitted to the export rectangle).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "coordsys/coordsys.h"
#include "coordsys/display_transform.h"
#include "render/drawing.h"
#include "language/interpreter/interpreter.h"
#include "tables/map_file/map_file.h"
#include "render/object_drawing.h"
#include "render/style_clause.h"
#include "foundation/vfile.h"
#include "platform/printing/printers.h"
#include "output/window_export.h"
#include "windows/registry/window_registry.h"

namespace {

// Fills are handed out by a county's place in the list, modulo 6, so index 6 takes the first
// colour again.
const std::uint32_t kPalette[6] = {0xF4D6A0, 0xB8D8B0, 0xA8C8E8, 0xE8B8C8, 0xD8D0A8, 0xC8B8E0};

// Reads the county objects straight from the map file and its row positions, without opening a
// table. An early return leaves ok false, and Save checks that before it times anything.
struct Counties {
  std::vector<cv::ObjectHandle> objects;
  cv::CoordSys world;
  bool ok = false;
  Counties() {
    const char *env = std::getenv("CV_FIXTURES");
    std::string base = std::string(env ? env : CV_FIXTURES_DIR) + "/us/counties";
    cv::MapFileState st;
    cv::MapHeaderImage image;
    if (cv::OpenMapFile(&st, &image, 0, (base + ".map").c_str(), -1) != 1) return;
    cv::BeginMapFileUse(&st, &image, cv::kVFileRead, nullptr);
    cv::RowPositionFile ids;
    if (cv::OpenRowPositionFile(&ids, 0, (base + ".id").c_str(), 1) != 1) return;
    world = image.coordSys;
    cv::MapReadSession s;
    cv::BeginMapRead(&s, &st);
    // Rows count from 1. Each row gets an object of its own because the list keeps the handle. A
    // row that can't be read frees its handle and leaves the list short, so a single miss makes
    // the count differ from 3230 and ok stays false.
    for (std::uint32_t row = 1; row <= 3230; ++row) {
      cv::ObjectHandle h = nullptr;
      cv::ObjectRecord *o = nullptr;
      cv::NewObject(&h, &o, cv::kObjPoint, 0);
      int code = 0;
      if (cv::ReadMapObjectOfRow(&s, &st, row, 1, cv::GetRowPosition, &ids, nullptr, nullptr, o, &code) == 1)
        objects.push_back(h);
      else
        cv::FreeObject(&h);
    }
    // Released in the reverse order of opening: the read session, the row positions, the use of
    // the map file, then the file state they all worked on.
    cv::EndMapRead(&s);
    cv::CloseRowPositionFile(&ids, 0);
    cv::EndMapFileUse(&st, &image);
    cv::FreeMapFile(&st);
    ok = objects.size() == 3230;
  }
};

// Loaded at the first call and kept until the process ends. Save makes that call before its loop,
// so reading the file is not part of the measured time.
Counties &Data() {
  static Counties *c = new Counties;
  return *c;
}

int DrawCounties(cv::FwObject, cv::FwObject target, const cv::IntRect *r, const cv::IntRect *, void *) {
  Counties &c = Data();
  cv::CoordSys display;
  cv::DblRect view{-125, 24, -66, 50};
  cv::CopyCoordSysCentred(&display, &c.world, &view);
  cv::IntRect dev{0, 0, r->x2 - r->x1 + 1, r->y2 - r->y1 + 1};
  cv::SetDisplayCoordSys(&display, &dev, &view);
  cv::DisplayContext ctx;
  cv::InitCoordTransform(&ctx, &display, &c.world);
  cv::StyleSet styles = cv::InitialStyles();
  styles.borderPen = cv::PenStyle{1, 2, 0, 0x303030};
  for (std::size_t i = 0; i < c.objects.size(); ++i) {
    styles.brush = cv::BrushStyle{2, kPalette[i % 6], 0xFFFFFF, 0};
    cv::DrawObject(target, c.objects[i], &ctx, &styles, 0, 0, 0, 0);
  }
  cv::FreeRegionScratch();
  return 1;
}

// The drawer is set before the window exists. The static handle means one window serves every
// call, since the benchmark library may run a function several times while it settles the
// iteration count.
std::string MakeWindow() {
  cv::SetSystemPrintersEnabled(false);
  cv::SetWindowOutputDrawer(cv::kWinGraph, DrawCounties);
  cv::AppWindowCreate a;
  a.rect[2] = 960;
  a.rect[3] = 640;
  a.type = cv::kWinGraph;
  a.title = "Counties";
  static cv::FwObject w = cv::CreateAppWindow(&a);
  return std::to_string(static_cast<long long>(w));
}

// Deletes the previous output before each run, so every iteration writes a new file; a missing
// file does no harm, as the result of remove is ignored. The deletion is inside the timed loop.
void Save(benchmark::State &state, const std::string &statement, const char *out) {
  if (!Data().ok) {
    state.SkipWithError("the counties fixture could not be read");
    return;
  }
  for (auto _ : state) {
    std::remove(out);
    if (!cv::RunStatementQuiet(statement.c_str(), 0)) {
      state.SkipWithError("the window was not saved");
      return;
    }
  }
}

void SaveWindowPng(benchmark::State &state) {
  const std::string id = MakeWindow();
  const std::string out = "/tmp/cv_bench_counties.png";
  // Width 10 at 300 gives 3000 pixels and 6.666667 at 300 gives 2000, the product reported as a
  // constant in the counter.
  Save(state, "Save Window " + id + " As \"" + out + "\" Type \"PNG\" Width 10 Height 6.666667 Resolution 300", out.c_str());
  state.counters["pixels"] = 3000.0 * 2000.0;
}

void PrintWindowPdf(benchmark::State &state) {
  const std::string id = MakeWindow();
  const std::string out = "/tmp/cv_bench_counties.pdf";
  Save(state, "PrintWin Window " + id + " File \"" + out + "\" Overwrite", out.c_str());
}

// The same through the map window itself: the counties table (a copy in /tmp) opened and
// mapped in a 960 x 640 window, then saved and printed by statement.
std::string MakeMapWindow() {
  // Stays empty until every step has succeeded, so callers read an empty id as failure and a later
  // call tries again. Once set, the same map is reused.
  static std::string id;
  if (!id.empty()) return id;
  cv::SetSystemPrintersEnabled(false);
  const char *env = std::getenv("CV_FIXTURES");
  const std::string from = std::string(env ? env : CV_FIXTURES_DIR) + "/us/counties";
  const std::string dir = "/tmp/cv_bench_output_map";
  // The commands are joined by &&, so a failure of any one gives a nonzero status. The chmod is
  // there because cp carries over a read-only mode.
  const std::string copy = "mkdir -p " + dir + " && cp " + from + ".tab " + from + ".dat " + from +
                           ".map " + from + ".id " + dir + "/ && chmod u+w " + dir + "/*";
  if (std::system(copy.c_str()) != 0) return id;
  if (!cv::RunStatementQuiet(("Open Table \"" + dir + "/counties.tab\" As bench_counties").c_str(), 0) ||
      !cv::RunStatementQuiet("Map From bench_counties Width 10 Units \"in\" Height 6.666667 Units \"in\"", 0))
    return id;
  // An expression, not a number: it is evaluated each time a statement runs, so the map must still
  // be the front window then.
  id = "FrontWindow()";
  return id;
}

void MapSaveWindowPng(benchmark::State &state) {
  const std::string id = MakeMapWindow();
  if (id.empty()) {
    state.SkipWithError("the counties map could not be made");
    return;
  }
  const std::string out = "/tmp/cv_bench_counties_map.png";
  Save(state, "Save Window " + id + " As \"" + out + "\" Type \"PNG\" Width 10 Height 6.666667 Resolution 300", out.c_str());
  state.counters["pixels"] = 3000.0 * 2000.0;
}

void MapPrintWindowPdf(benchmark::State &state) {
  const std::string id = MakeMapWindow();
  if (id.empty()) {
    state.SkipWithError("the counties map could not be made");
    return;
  }
  const std::string out = "/tmp/cv_bench_counties_map.pdf";
  Save(state, "PrintWin Window " + id + " File \"" + out + "\" Overwrite", out.c_str());
}

void MapSaveWindowEmf(benchmark::State &state) {
  const std::string id = MakeMapWindow();
  if (id.empty()) {
    state.SkipWithError("the counties map could not be made");
    return;
  }
  const std::string out = "/tmp/cv_bench_counties_map.emf";
  // Same width, height and resolution as the PNG of this map, so the two times differ by format
  // alone.
  Save(state, "Save Window " + id + " As \"" + out + "\" Type \"EMF\" Width 10 Height 6.666667 Resolution 300", out.c_str());
}

}  // namespace

BENCHMARK(SaveWindowPng)->Unit(benchmark::kMillisecond);
BENCHMARK(PrintWindowPdf)->Unit(benchmark::kMillisecond);
BENCHMARK(MapSaveWindowPng)->Unit(benchmark::kMillisecond);
BENCHMARK(MapPrintWindowPdf)->Unit(benchmark::kMillisecond);
BENCHMARK(MapSaveWindowEmf)->Unit(benchmark::kMillisecond);
