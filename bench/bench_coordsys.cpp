// Converting a million points from Longitude/Latitude to Albers and to transverse
// Mercator, and back from transverse Mercator: this system's projection library beside
// PROJ's on the same points.
#include <benchmark/benchmark.h>
#include <proj.h>

#include <vector>

#include "coordsys/coordsys.h"

namespace {

// Times two projection libraries over the same million pseudo-random points. Each benchmark draws
// its points from a fixed-seed generator and builds its coordinate system once, outside the timed
// loop, then transforms the whole array in each iteration. The cv calls write to a second array,
// while PROJ overwrites its input, so the PROJ runs refill their buffer with the clock paused. The
// figures compare only while the parameter lists and the PROJ strings describe the same
// projection.
constexpr int kPoints = 1000000;

// The seed is fixed, so equal ranges give equal points in every call, which keeps both libraries
// on identical input.
std::vector<cv::DblPoint> Points(double lon0, double lon1, double lat0, double lat1) {
  std::vector<cv::DblPoint> v(kPoints);
  unsigned s = 12345;
  for (auto &p : v) {
    s = s * 1103515245u + 12345u;
    // Dropping the low 8 bits of a 32-bit state leaves 24, and 16777216 is 2^24, so the fraction
    // lies in [0, 1): s = 0x80000000 gives 0.5.
    double a = (s >> 8) / 16777216.0;
    s = s * 1103515245u + 12345u;
    double b = (s >> 8) / 16777216.0;
    p = {lon0 + (lon1 - lon0) * a, lat0 + (lat1 - lat0) * b};
  }
  return v;
}

// The values fill proj in list order, so a caller must keep to the order its type expects and pass
// no more than proj holds. Whatever is not set here keeps its default.
cv::CoordSys Make(int type, std::initializer_list<double> params) {
  cv::CoordSysParams p;
  cv::SetDefaultCoordSysParams(&p);
  cv::GetDatumParams(74, &p.datum);  // GRS 80
  p.units = cv::kUnitMeter;
  int i = 0;
  for (double v : params) p.proj[i++] = v;
  cv::CoordSys cs;
  cv::MakeCoordSys(&cs, type, &p);
  return cs;
}

void Ours(benchmark::State &state, int type, std::initializer_list<double> params, double lon0, double lon1) {
  cv::CoordSys cs = Make(type, params);
  std::vector<cv::DblPoint> in = Points(lon0, lon1, 25, 49), out(kPoints);
  for (auto _ : state) {
    cv::ProjectPoints(in.data(), out.data(), &cs, kPoints);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(state.iterations() * kPoints);
}

// The inverse, of the points the forward gives.
void OursInverse(benchmark::State &state, int type, std::initializer_list<double> params, double lon0, double lon1) {
  cv::CoordSys cs = Make(type, params);
  std::vector<cv::DblPoint> geo = Points(lon0, lon1, 25, 49), in(kPoints), out(kPoints);
  cv::ProjectPoints(geo.data(), in.data(), &cs, kPoints);
  for (auto _ : state) {
    cv::UnprojectPoints(in.data(), out.data(), &cs, kPoints);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(state.iterations() * kPoints);
}

void ProjInverse(benchmark::State &state, const char *def, double lon0, double lon1) {
  PJ_CONTEXT *ctx = proj_context_create();
  PJ *pj = proj_create(ctx, def);
  std::vector<cv::DblPoint> pts = Points(lon0, lon1, 25, 49);
  std::vector<PJ_COORD> xy(kPoints), buf(kPoints);
  // PROJ takes longitude and latitude in radians for these definitions, hence the conversion from
  // degrees.
  for (int i = 0; i < kPoints; i++) xy[i] = proj_coord(proj_torad(pts[i].x), proj_torad(pts[i].y), 0, 0);
  // One untimed forward pass turns xy into projected metres, the input of the inverse.
  proj_trans_array(pj, PJ_FWD, xy.size(), xy.data());
  for (auto _ : state) {
    state.PauseTiming();
    // The last inverse left angles in buf, so the projected points must be put back before the
    // next one.
    buf = xy;
    state.ResumeTiming();
    proj_trans_array(pj, PJ_INV, buf.size(), buf.data());
    benchmark::DoNotOptimize(buf.data());
  }
  state.SetItemsProcessed(state.iterations() * kPoints);
  proj_destroy(pj);
  proj_context_destroy(ctx);
}

void Proj(benchmark::State &state, const char *def, double lon0, double lon1) {
  PJ_CONTEXT *ctx = proj_context_create();
  PJ *pj = proj_create(ctx, def);
  std::vector<cv::DblPoint> pts = Points(lon0, lon1, 25, 49);
  std::vector<PJ_COORD> buf(kPoints);
  for (auto _ : state) {
    state.PauseTiming();
    // The last pass left metres in buf; without this refill the next one would project its own
    // output.
    for (int i = 0; i < kPoints; i++) buf[i] = proj_coord(proj_torad(pts[i].x), proj_torad(pts[i].y), 0, 0);
    state.ResumeTiming();
    proj_trans_array(pj, PJ_FWD, buf.size(), buf.data());
    benchmark::DoNotOptimize(buf.data());
  }
  state.SetItemsProcessed(state.iterations() * kPoints);
  proj_destroy(pj);
  proj_context_destroy(ctx);
}

// The list follows the PROJ string below: central meridian -96, origin latitude 23, standard
// parallels 29.5 and 45.5, then zero offsets.
void BM_OursAlbers(benchmark::State &s) { Ours(s, 9, {-96, 23, 29.5, 45.5, 0, 0}, -125, -67); }
void BM_ProjAlbers(benchmark::State &s) {
  Proj(s, "+proj=aea +lat_0=23 +lon_0=-96 +lat_1=29.5 +lat_2=45.5 +ellps=GRS80", -125, -67);
}
void BM_OursTransverseMercator(benchmark::State &s) { Ours(s, 8, {-93, 0, 0.9996, 500000, 0}, -96, -90); }
void BM_OursTransverseMercatorKruger(benchmark::State &s) { Ours(s, 24, {-93, 0, 0.9996, 500000, 0}, -96, -90); }
void BM_ProjTransverseMercator(benchmark::State &s) {
  Proj(s, "+proj=tmerc +lat_0=0 +lon_0=-93 +k_0=0.9996 +x_0=500000 +ellps=GRS80", -96, -90);
}
// With +approx PROJ uses its shorter, less accurate transverse Mercator series instead of its
// default algorithm.
void BM_ProjTransverseMercatorApprox(benchmark::State &s) {
  Proj(s, "+proj=tmerc +approx +lat_0=0 +lon_0=-93 +k_0=0.9996 +x_0=500000 +ellps=GRS80", -96, -90);
}
void BM_OursTransverseMercatorKrugerInverse(benchmark::State &s) {
  OursInverse(s, 24, {-93, 0, 0.9996, 500000, 0}, -96, -90);
}
void BM_ProjTransverseMercatorInverse(benchmark::State &s) {
  ProjInverse(s, "+proj=tmerc +lat_0=0 +lon_0=-93 +k_0=0.9996 +x_0=500000 +ellps=GRS80", -96, -90);
}

}  // namespace

// A time is for one pass over the million points, so 25 ms means 25 ns a point.
BENCHMARK(BM_OursAlbers)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProjAlbers)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OursTransverseMercator)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OursTransverseMercatorKruger)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProjTransverseMercator)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProjTransverseMercatorApprox)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OursTransverseMercatorKrugerInverse)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProjTransverseMercatorInverse)->Unit(benchmark::kMillisecond);
