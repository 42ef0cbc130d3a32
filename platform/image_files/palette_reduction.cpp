// Palette images of pictures: the picture's own colours when it has at most 256, else a
// colour cube of 6 red, 7 green and 6 blue levels (252 entries), each channel taken to the
// nearest level or mixed from the two levels around it, by an 8 x 8 ordered pattern
// (halftone) or by Floyd and Steinberg's error diffusion, row after row left to right.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "platform/image_files/image_files.h"

namespace cv {

namespace {
namespace palette_reduction {

constexpr int kLevels[3] = {6, 7, 6};  // red, green, blue

// The 8 x 8 ordered pattern: thresholds 0..63.
constexpr int kBayer[8][8] = {
    {0, 32, 8, 40, 2, 34, 10, 42},  {48, 16, 56, 24, 50, 18, 58, 26},
    {12, 44, 4, 36, 14, 46, 6, 38}, {60, 28, 52, 20, 62, 30, 54, 22},
    {3, 35, 11, 43, 1, 33, 9, 41},  {51, 19, 59, 27, 49, 17, 57, 25},
    {15, 47, 7, 39, 13, 45, 5, 37}, {63, 31, 55, 23, 61, 29, 53, 21}};

std::uint32_t PixelAt(const ImagePixels &im, int x, int y) {
  return im.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(im.strideWords) + x] & 0xFFFFFFu;
}

int LevelValue(int channel, int level) { return level * 255 / (kLevels[channel] - 1); }

// The level nearest a value (0..255) of a channel.
int NearestLevel(int channel, int value) {
  const int top = kLevels[channel] - 1;
  const int v = std::clamp(value, 0, 255);
  return (v * top + 127) / 255;
}

// The level an ordered pattern gives a value: the level below it, or the one above when
// the value's place between the two passes the pattern's threshold.
int PatternLevel(int channel, int value, int threshold) {
  const int top = kLevels[channel] - 1;
  const int v = std::clamp(value, 0, 255);
  const int below = v * top / 255;
  if (below >= top) return top;
  const int low = LevelValue(channel, below), high = LevelValue(channel, below + 1);
  // (v - low) / (high - low) against (threshold + 0.5) / 64.
  return 128 * (v - low) > (2 * threshold + 1) * (high - low) ? below + 1 : below;
}

int CubeIndex(const int level[3]) { return (level[0] * kLevels[1] + level[1]) * kLevels[2] + level[2]; }

void CubePalette(std::vector<std::uint32_t> *palette) {
  palette->clear();
  for (int r = 0; r < kLevels[0]; ++r)
    for (int g = 0; g < kLevels[1]; ++g)
      for (int b = 0; b < kLevels[2]; ++b)
        palette->push_back(static_cast<std::uint32_t>(LevelValue(0, r)) << 16 |
                           static_cast<std::uint32_t>(LevelValue(1, g)) << 8 |
                           static_cast<std::uint32_t>(LevelValue(2, b)));
}

// The picture's colours, in ascending order, when there are at most 256 of them.
bool ExactColours(const ImagePixels &im, std::vector<std::uint32_t> *colours) {
  std::unordered_map<std::uint32_t, int> seen;
  for (int y = 0; y < im.height; ++y)
    for (int x = 0; x < im.width; ++x) {
      if (seen.emplace(PixelAt(im, x, y), 0).second && seen.size() > 256) return false;
    }
  colours->clear();
  for (const auto &entry : seen) colours->push_back(entry.first);
  std::sort(colours->begin(), colours->end());
  return true;
}

int Channel(std::uint32_t p, int channel) { return static_cast<int>((p >> (16 - 8 * channel)) & 255); }

void Diffuse(const ImagePixels &im, std::vector<std::uint8_t> *index) {
  const int w = im.width;
  // The error carried to this row and the next, per channel, in sixteenths.
  std::vector<std::array<int, 3>> here(static_cast<std::size_t>(w) + 2), next(here.size());
  for (int y = 0; y < im.height; ++y) {
    std::fill(next.begin(), next.end(), std::array<int, 3>{0, 0, 0});
    for (int x = 0; x < w; ++x) {
      const std::uint32_t p = PixelAt(im, x, y);
      int level[3];
      for (int c = 0; c < 3; ++c) {
        const int wanted = Channel(p, c) + here[x + 1][c] / 16;
        level[c] = NearestLevel(c, wanted);
        const int error = std::clamp(wanted, 0, 255) - LevelValue(c, level[c]);
        here[x + 2][c] += error * 7;
        next[x][c] += error * 3;
        next[x + 1][c] += error * 5;
        next[x + 2][c] += error;
      }
      (*index)[static_cast<std::size_t>(y) * w + x] = static_cast<std::uint8_t>(CubeIndex(level));
    }
    here.swap(next);
  }
}

}  // namespace palette_reduction
}  // namespace

void ReducePalette(const ImagePixels &im, ImagePalette method, std::vector<std::uint8_t> *index,
                   std::vector<std::uint32_t> *palette) {
  using namespace palette_reduction;
  index->assign(static_cast<std::size_t>(im.width) * im.height, 0);
  if (ExactColours(im, palette)) {
    std::unordered_map<std::uint32_t, std::uint8_t> at;
    for (std::size_t i = 0; i < palette->size(); ++i) at.emplace((*palette)[i], static_cast<std::uint8_t>(i));
    for (int y = 0; y < im.height; ++y)
      for (int x = 0; x < im.width; ++x)
        (*index)[static_cast<std::size_t>(y) * im.width + x] = at[PixelAt(im, x, y)];
    return;
  }
  CubePalette(palette);
  if (method == kImagePaletteErrorDiffusion) {
    Diffuse(im, index);
    return;
  }
  for (int y = 0; y < im.height; ++y)
    for (int x = 0; x < im.width; ++x) {
      const std::uint32_t p = PixelAt(im, x, y);
      int level[3];
      for (int c = 0; c < 3; ++c)
        level[c] = method == kImagePaletteHalftone ? PatternLevel(c, Channel(p, c), kBayer[y & 7][x & 7])
                                                   : NearestLevel(c, Channel(p, c));
      (*index)[static_cast<std::size_t>(y) * im.width + x] = static_cast<std::uint8_t>(CubeIndex(level));
    }
}

}  // namespace cv
