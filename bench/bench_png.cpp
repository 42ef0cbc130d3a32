// Saving pixels as PNG: the image file layer's writer (libpng, with the resolution chunk)
// against two peers given the same pixels in the same binary: Cairo's PNG writer (no
// resolution) and GDAL's PNG driver copying an in-memory dataset (the way the layer wrote
// PNG before). Two pictures of 1500 x 1000 and 3000 x 2000 pixels: a sparse map (a white
// page with a grid of thin lines and a few small filled shapes) and a dense one (every
// pixel in one of six fills, with borders, as the counties draw).
#include <benchmark/benchmark.h>

#include <cairo.h>
#include <gdal.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/image_files/image_files.h"

namespace {

const std::uint32_t kFills[6] = {0xF4D6A0, 0xB8D8B0, 0xA8C8E8, 0xE8B8C8, 0xD8D0A8, 0xC8B8E0};

struct Picture {
  int width, height;
  std::vector<std::uint32_t> pixels;
};

Picture Sparse(int w, int h) {
  Picture p{w, h, std::vector<std::uint32_t>(static_cast<std::size_t>(w) * h, 0xFFFFFF)};
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      std::uint32_t &px = p.pixels[static_cast<std::size_t>(y) * w + x];
      if (x % 100 == 0 || y % 100 == 0) px = 0xC0C0C0;
      const int cx = x % 300 - 150, cy = y % 250 - 125;
      if (cx * cx + cy * cy < 144) px = kFills[(x / 300 + y / 250) % 6];
    }
  return p;
}

Picture Dense(int w, int h) {
  Picture p{w, h, std::vector<std::uint32_t>(static_cast<std::size_t>(w) * h)};
  std::uint32_t seed = 12345;
  std::vector<int> cells(64 * 64);
  for (int &c : cells) c = static_cast<int>((seed = seed * 1103515245u + 12345u) >> 16) % 6;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // Cells of a skewed grid, their edges drawn dark.
      const int u = (x + y / 3) * 64 / (w + h / 3), v = y * 64 / h;
      const bool edge = (x + y / 3) * 64 % (w + h / 3) < 64 || y * 64 % h < 64;
      p.pixels[static_cast<std::size_t>(y) * w + x] = edge ? 0x303030 : kFills[cells[v * 64 + u]];
    }
  return p;
}

struct Folder {
  std::string path;
  Folder() {
    char t[] = "/tmp/cv_bench_pngXXXXXX";
    if (mkdtemp(t)) path = t;
  }
  ~Folder() {
    std::remove((path + "/a.png").c_str());
    rmdir(path.c_str());
  }
};

const Picture &PictureOf(int kind, int scale) {
  static Picture pictures[2][2] = {{Sparse(1500, 1000), Sparse(3000, 2000)},
                                   {Dense(1500, 1000), Dense(3000, 2000)}};
  return pictures[kind][scale];
}

void Label(benchmark::State &state) {
  state.SetLabel(std::string(state.range(0) ? "dense " : "sparse ") +
                 (state.range(1) ? "3000x2000" : "1500x1000"));
}

void PngOurs(benchmark::State &state) {
  const Picture &p = PictureOf(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  Folder folder;
  const std::string file = folder.path + "/a.png";
  cv::ImagePixels image;
  image.width = p.width;
  image.height = p.height;
  image.pixels = p.pixels.data();
  image.strideWords = p.width;
  image.xResolution = image.yResolution = 96;
  for (auto _ : state)
    if (!cv::WriteImageFile(file.c_str(), cv::kImagePng, image)) state.SkipWithError("write failed");
  Label(state);
}

void PngCairo(benchmark::State &state) {
  const Picture &p = PictureOf(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  Folder folder;
  const std::string file = folder.path + "/a.png";
  cairo_surface_t *s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, p.width, p.height);
  cairo_surface_flush(s);
  unsigned char *data = cairo_image_surface_get_data(s);
  const int stride = cairo_image_surface_get_stride(s);
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x)
      reinterpret_cast<std::uint32_t *>(data + static_cast<std::size_t>(y) * stride)[x] =
          p.pixels[static_cast<std::size_t>(y) * p.width + x];
  cairo_surface_mark_dirty(s);
  for (auto _ : state)
    if (cairo_surface_write_to_png(s, file.c_str()) != CAIRO_STATUS_SUCCESS) state.SkipWithError("write failed");
  cairo_surface_destroy(s);
  Label(state);
}

void PngGdal(benchmark::State &state) {
  const Picture &p = PictureOf(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  Folder folder;
  const std::string file = folder.path + "/a.png";
  GDALAllRegister();
  GDALDriverH mem = GDALGetDriverByName("MEM"), png = GDALGetDriverByName("PNG");
  std::vector<std::uint8_t> plane(p.pixels.size());
  for (auto _ : state) {
    // As the layer did: the bands filled into a memory dataset, then copied by the driver.
    GDALDatasetH ds = GDALCreate(mem, "", p.width, p.height, 3, GDT_Byte, nullptr);
    for (int band = 0; band < 3; ++band) {
      for (std::size_t i = 0; i < plane.size(); ++i)
        plane[i] = static_cast<std::uint8_t>(p.pixels[i] >> (16 - 8 * band));
      if (GDALRasterIO(GDALGetRasterBand(ds, band + 1), GF_Write, 0, 0, p.width, p.height,
                       plane.data(), p.width, p.height, GDT_Byte, 0, 0) != CE_None)
        state.SkipWithError("band failed");
    }
    GDALDatasetH out = GDALCreateCopy(png, file.c_str(), ds, FALSE, nullptr, nullptr, nullptr);
    if (!out) state.SkipWithError("write failed");
    else GDALClose(out);
    GDALClose(ds);
  }
  Label(state);
}

void Pictures(benchmark::internal::Benchmark *b) {
  for (int kind = 0; kind < 2; ++kind)
    for (int scale = 0; scale < 2; ++scale) b->Args({kind, scale});
  b->Unit(benchmark::kMillisecond);
}

}  // namespace

BENCHMARK(PngOurs)->Apply(Pictures);
BENCHMARK(PngCairo)->Apply(Pictures);
BENCHMARK(PngGdal)->Apply(Pictures);
