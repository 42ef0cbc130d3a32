// The spatial index of map files: building it for 100,000 and 1,000,000 objects, and
// 10,000 window queries over 100,000 objects.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "coordsys.h"
#include "map_file.h"
#include "object_record.h"
#include "rect.h"

namespace {

struct Positions {
  std::vector<std::uint32_t> pos;
  static int Set(std::uint32_t row, std::uint32_t p, void *c) {
    auto *self = static_cast<Positions *>(c);
    if (self->pos.size() <= row) self->pos.resize(row + 1, 0);
    self->pos[row] = p;
    return 1;
  }
};

std::string TempPath(const char *name) {
  const char *dir = std::getenv("TMPDIR");
  return std::string(dir ? dir : "/tmp") + "/" + name + std::to_string(getpid()) + ".map";
}

std::vector<cv::IntRect> Rects(int n) {
  std::vector<cv::IntRect> v(static_cast<std::size_t>(n));
  unsigned s = 12345;
  for (auto &r : v) {
    s = s * 1103515245u + 12345u;
    int x = static_cast<int>(s % 2000000) - 1000000;
    s = s * 1103515245u + 12345u;
    int y = static_cast<int>(s % 2000000) - 1000000;
    s = s * 1103515245u + 12345u;
    r = cv::IntRect{x, y, x + static_cast<int>(s % 5000), y + static_cast<int>((s >> 12) % 5000)};
  }
  return v;
}

struct Built {
  cv::MapFileState st;
  cv::MapHeaderImage image;
  std::string path;
};

void Build(Built *b, const std::vector<cv::IntRect> &rects, Positions *positions) {
  cv::CoordSys cs;
  cv::SetDefaultLongLat(&cs);
  cv::CreateMapFile(&b->st, &b->image, b->path.c_str(), &cs);
  cv::MapWriteSession w;
  cv::BeginMapWrite(&w, &b->st);
  cv::ObjectHandle h = nullptr;
  cv::ObjectRecord *o = nullptr;
  cv::NewObject(&h, &o, cv::kObjRect, 0);
  std::uint32_t row = 1;
  for (const auto &r : rects) {
    o->mbr = r;
    cv::InsertMapObject(&w, &b->st, &b->image, o, row++, Positions::Set, positions);
  }
  cv::FreeObject(&h);
  cv::EndMapWrite(&w);
}

void BM_BuildIndex(benchmark::State &state) {
  const auto rects = Rects(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    Built b;
    b.path = TempPath("bench_build");
    Positions positions;
    Build(&b, rects, &positions);
    benchmark::DoNotOptimize(b.st.depth);
    cv::DeleteMapFile(&b.st);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_BuildIndex)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(1);

int Overlap(const cv::IntRect *r, int, void *c) {
  return cv::IntRectsOverlap(r, static_cast<const cv::IntRect *>(c)) ? 1 : 0;
}

void BM_WindowQueries(benchmark::State &state) {
  const auto rects = Rects(100000);
  Built b;
  b.path = TempPath("bench_query");
  Positions positions;
  Build(&b, rects, &positions);
  cv::MapReadSession s;
  cv::BeginMapRead(&s, &b.st);
  cv::ObjectHandle h = nullptr;
  cv::ObjectRecord *o = nullptr;
  cv::NewObject(&h, &o, cv::kObjRect, 0);
  std::size_t found = 0;
  for (auto _ : state) {
    unsigned seed = 99;
    for (int q = 0; q < 10000; ++q) {
      seed = seed * 1103515245u + 12345u;
      int x = static_cast<int>(seed % 2000000) - 1000000;
      seed = seed * 1103515245u + 12345u;
      int y = static_cast<int>(seed % 2000000) - 1000000;
      cv::IntRect window{x, y, x + 20000, y + 20000};
      cv::RewindMapRead(&s, &b.st);
      int code = 0;
      while (cv::ReadNextMapObject(&s, &b.st, 0, Overlap, &window, o, &code)) ++found;
    }
  }
  state.counters["objects"] = static_cast<double>(found) / static_cast<double>(state.iterations());
  cv::FreeObject(&h);
  cv::EndMapRead(&s);
  cv::DeleteMapFile(&b.st);
}
BENCHMARK(BM_WindowQueries)->Unit(benchmark::kMillisecond);

}  // namespace
