// Drawing all 3,230 counties of the United States, filled and outlined, into a 1024 x 768
// image: through the object drawing of the system (aliased, as the classic device context
// draws, and antialiased), and, as a floor, plain Cairo fills and strokes of the same device
// rings converted beforehand.
#include <benchmark/benchmark.h>
#include <cairo.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "coordsys/coordsys.h"
#include "coordsys/display_transform.h"
#include "render/drawing.h"
#include "tables/map_file/map_file.h"
#include "foundation/vfile.h"
#include "render/object_drawing.h"
#include "render/style_clause.h"

namespace {

// Loads the county objects once into a shared Counties record, then times several ways of painting
// them. DrawOurs draws the loaded objects through a world-to-display transform, ReadAndDraw reads
// them from the map file again in every pass, and DrawCairoFloor paints rings already converted to
// device points, so it bears no reading or transforming cost. All of them take the view from the
// same Counties instance and give up with an error if its loading failed. Colours are 0xRRGGBB and
// repeat every six objects.
constexpr int kWidth = 1024, kHeight = 768;
const std::uint32_t kPalette[6] = {0xF4D6A0, 0xB8D8B0, 0xA8C8E8, 0xE8B8C8, 0xD8D0A8, 0xC8B8E0};

// The constructor does all the loading, and an early return leaves ok false, so users must test ok
// before touching the rest. objects and deviceRings run in parallel: entry i of both is the same
// county.
struct Counties {
  std::vector<cv::ObjectHandle> objects;
  cv::CoordSys world, display;
  cv::DisplayContext ctx;
  std::vector<std::vector<std::vector<cv::IntPoint>>> deviceRings;  // per object, per ring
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
    cv::DblRect view{-125, 24, -66, 50};
    cv::CopyCoordSysCentred(&display, &world, &view);
    // The device rectangle has the size of the images drawn into later; the two must stay equal or
    // the map will not fill the image as planned.
    cv::IntRect dev{0, 0, kWidth, kHeight};
    cv::SetDisplayCoordSys(&display, &dev, &view);
    cv::InitCoordTransform(&ctx, &display, &world);
    cv::MapReadSession s;
    cv::BeginMapRead(&s, &st);
    for (std::uint32_t row = 1; row <= 3230; ++row) {
      cv::ObjectHandle h = nullptr;
      cv::ObjectRecord *o = nullptr;
      // The object starts as a point only to have a record to read into; the read sets what the
      // row really holds, which is why the type is tested again below.
      cv::NewObject(&h, &o, cv::kObjPoint, 0);
      int code = 0;
      // Only a result of 1 keeps the object, and the vector then holds its handle. Otherwise the
      // handle is freed here, as nothing else would refer to it.
      if (cv::ReadMapObjectOfRow(&s, &st, row, 1, cv::GetRowPosition, &ids, nullptr, nullptr, o, &code) == 1)
        objects.push_back(h);
      else
        cv::FreeObject(&h);
    }
    // Closing runs in the reverse order of opening: read session, row positions, use of the map,
    // then the map itself.
    cv::EndMapRead(&s);
    cv::CloseRowPositionFile(&ids, 0);
    cv::EndMapFileUse(&st, &image);
    cv::FreeMapFile(&st);
    for (cv::ObjectHandle o : objects) {
      std::vector<std::vector<cv::IntPoint>> rings;
      // An object that is not a region still gets an entry, an empty one, so that the indexes and
      // the palette colours stay in step with objects.
      if (o->type == cv::kObjRegion) {
        // The node block starts with its section records, one per ring; SectionNodes finds the
        // nodes that belong to each.
        const auto *sec = static_cast<const cv::ObjectSection *>(o->nodeBlock);
        for (int i = 0; i < o->u.poly.sectionCount; ++i) {
          std::vector<cv::IntPoint> r(sec[i].nodeCount);
          cv::WorldToDisplayPoints(cv::SectionNodes(o->nodeBlock, &sec[i]), r.data(), &ctx, sec[i].nodeCount);
          rings.push_back(std::move(r));
        }
      }
      deviceRings.push_back(std::move(rings));
    }
    // A single unreadable row makes the whole set unusable, so a run never times fewer counties
    // than it claims.
    ok = objects.size() == 3230;
  }
};

// Loading happens on the first call, which each benchmark makes before its timed loop. The record
// is never deleted and later benchmarks reuse it; a failed load is not tried again.
Counties &Data() {
  static Counties *c = new Counties;
  return *c;
}

void DrawOurs(benchmark::State &state, int smoothing) {
  Counties &c = Data();
  if (!c.ok) {
    state.SkipWithError("the counties fixture could not be read");
    return;
  }
  cv::FwObject target = cv::CreateImageDrawTarget(kWidth, kHeight);
  cv::SetSmoothingMode(target, smoothing);
  cv::StyleSet styles = cv::InitialStyles();
  // The outline grey 0x30 is 48, and 48 / 255 is about 0.19, the grey the Cairo floor strokes
  // with.
  styles.borderPen = cv::PenStyle{1, 2, 0, 0x303030};
  for (auto _ : state) {
    cv::ClearDrawTarget(target, 0xFFFFFF);
    for (std::size_t i = 0; i < c.objects.size(); ++i) {
      styles.brush = cv::BrushStyle{2, kPalette[i % 6], 0xFFFFFF, 0};
      cv::DrawObject(target, c.objects[i], &c.ctx, &styles, 0, 0, 0, 0);
    }
    // This stands inside the timed loop, so its cost counts in every pass.
    cv::FreeRegionScratch();
    // Reading a pixel back makes the result of the drawing used, so the work cannot be dropped as
    // dead.
    benchmark::DoNotOptimize(cv::GetDrawPixel(target, 500, 300));
  }
  // The picture is written after the loop and adds nothing to the time. Both smoothing modes write
  // to the same path, so the last run's image remains; filter to one benchmark to choose.
  if (const char *out = std::getenv("CV_BENCH_PNG")) cv::WriteDrawTargetPng(target, out);
  cv::DestroyDrawTarget(target);
  state.counters["objects"] = double(c.objects.size());
}

void DrawCairoFloor(benchmark::State &state, cairo_antialias_t aa) {
  Counties &c = Data();
  if (!c.ok) {
    state.SkipWithError("the counties fixture could not be read");
    return;
  }
  cairo_surface_t *surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kWidth, kHeight);
  cairo_t *cr = cairo_create(surface);
  cairo_set_antialias(cr, aa);
  cairo_set_line_width(cr, 1.0);
  // All rings of a county form one path, and the even-odd rule leaves its holes unfilled whichever
  // way the rings are wound.
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
  for (auto _ : state) {
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    for (std::size_t i = 0; i < c.deviceRings.size(); ++i) {
      cairo_new_path(cr);
      for (const auto &ring : c.deviceRings[i]) {
        // ring[0] below needs at least one point.
        if (ring.empty()) continue;
        cairo_move_to(cr, ring[0].x, ring[0].y);
        for (std::size_t k = 1; k < ring.size(); ++k) cairo_line_to(cr, ring[k].x, ring[k].y);
        cairo_close_path(cr);
      }
      std::uint32_t col = kPalette[i % 6];
      // Each byte is scaled to Cairo's 0 to 1 range: 0xF4D6A0 gives 244, 214 and 160, or about
      // 0.957, 0.839 and 0.627.
      cairo_set_source_rgb(cr, ((col >> 16) & 255) / 255.0, ((col >> 8) & 255) / 255.0, (col & 255) / 255.0);
      // The preserving form keeps the path for the stroke below; a plain fill would clear it and
      // no outline would appear.
      cairo_fill_preserve(cr);
      cairo_set_source_rgb(cr, 0.19, 0.19, 0.19);
      cairo_stroke(cr);
    }
    // Cairo requires a flush before the pixels are read directly, so that pending drawing has
    // reached them.
    cairo_surface_flush(surface);
    benchmark::DoNotOptimize(cairo_image_surface_get_data(surface));
  }
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
}

// Reading the objects from the map file in every iteration too, as a renderer reading its
// data source does.
void ReadAndDraw(benchmark::State &state, int smoothing) {
  Counties &c = Data();
  if (!c.ok) {
    state.SkipWithError("the counties fixture could not be read");
    return;
  }
  const char *env = std::getenv("CV_FIXTURES");
  std::string base = std::string(env ? env : CV_FIXTURES_DIR) + "/us/counties";
  cv::FwObject target = cv::CreateImageDrawTarget(kWidth, kHeight);
  cv::SetSmoothingMode(target, smoothing);
  cv::StyleSet styles = cv::InitialStyles();
  styles.borderPen = cv::PenStyle{1, 2, 0, 0x303030};
  cv::ObjectHandle h = nullptr;
  cv::ObjectRecord *o = nullptr;
  // One object serves every row of every pass, each read replacing what the last one left, so no
  // allocation of objects per row is timed. It is freed once, after the loop.
  cv::NewObject(&h, &o, cv::kObjPoint, 0);
  for (auto _ : state) {
    cv::MapFileState st;
    cv::MapHeaderImage image;
    cv::RowPositionFile ids;
    // Opening is part of the timed pass. The results are not tested here; c.ok has already shown
    // that these files open and yield all 3,230 objects.
    cv::OpenMapFile(&st, &image, 0, (base + ".map").c_str(), -1);
    cv::BeginMapFileUse(&st, &image, cv::kVFileRead, nullptr);
    cv::OpenRowPositionFile(&ids, 0, (base + ".id").c_str(), 1);
    cv::MapReadSession s;
    cv::BeginMapRead(&s, &st);
    cv::ClearDrawTarget(target, 0xFFFFFF);
    for (std::uint32_t row = 1; row <= 3230; ++row) {
      int code = 0;
      if (cv::ReadMapObjectOfRow(&s, &st, row, 1, cv::GetRowPosition, &ids, nullptr, nullptr, o, &code) != 1)
        continue;
      // Rows count from 1, so row 1 takes kPalette[1], while DrawOurs gives the same county,
      // objects[0], kPalette[0]. The colours shift by one but the work is alike.
      styles.brush = cv::BrushStyle{2, kPalette[row % 6], 0xFFFFFF, 0};
      // The transform is the one built when the counties were loaded, so setting it up is not
      // timed.
      cv::DrawObject(target, o, &c.ctx, &styles, 0, 0, 0, 0);
    }
    cv::EndMapRead(&s);
    cv::CloseRowPositionFile(&ids, 0);
    cv::EndMapFileUse(&st, &image);
    cv::FreeMapFile(&st);
    cv::FreeRegionScratch();
    benchmark::DoNotOptimize(cv::GetDrawPixel(target, 500, 300));
  }
  cv::FreeObject(&h);
  cv::DestroyDrawTarget(target);
}

// Smoothing 0 is the aliased drawing and 2 the antialiased, paired with Cairo's NONE and DEFAULT
// below.
void BM_DrawCounties(benchmark::State &state) { DrawOurs(state, 0); }
void BM_ReadAndDrawCounties(benchmark::State &state) { ReadAndDraw(state, 0); }
void BM_ReadAndDrawCountiesAntialiased(benchmark::State &state) { ReadAndDraw(state, 2); }
void BM_DrawCountiesAntialiased(benchmark::State &state) { DrawOurs(state, 2); }
void BM_CairoFloorCounties(benchmark::State &state) { DrawCairoFloor(state, CAIRO_ANTIALIAS_NONE); }
void BM_CairoFloorCountiesAntialiased(benchmark::State &state) {
  DrawCairoFloor(state, CAIRO_ANTIALIAS_DEFAULT);
}

BENCHMARK(BM_DrawCounties)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DrawCountiesAntialiased)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadAndDrawCounties)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadAndDrawCountiesAntialiased)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CairoFloorCounties)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CairoFloorCountiesAntialiased)->Unit(benchmark::kMillisecond);

}  // namespace
