// Where icon strips come from: the pictures of the resource file (the built-in strips, read
// at start-up by pairs of ids while a pair loads), and the Icon n File clause of buttons,
// which names either a BMP file of small cells or an icon resource file of the user's own
// (the resource file's text form stands in for the icon libraries of other systems).
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "menus/button_images.h"
#include "foundation/error_stack.h"
#include "foundation/message_ids.h"
#include "platform/framework/framework.h"
#include "platform/resources/resources.h"
#include "language/programs/programs.h"

namespace cv {

namespace {

constexpr int kMaxIconPictureSide = 4096;
constexpr int kMaxIconColours = 64;
constexpr unsigned kFirstStartupStrip = 9001;
constexpr int kMaxStartupStrips = 64;

// The word after a key at the start of a line ("size", "colour", "pixels"), or null.
const char *IconLineWord(const std::string &line, const char *key) {
  const std::size_t n = std::char_traits<char>::length(key);
  if (line.compare(0, n, key) != 0 || line.size() <= n || line[n] != ' ') return nullptr;
  return line.c_str() + n + 1;
}

bool ParseIconColour(const char *text, std::uint32_t *out) {
  if (!text || !*text) return false;
  char *end = nullptr;
  const unsigned long v = std::strtoul(text, &end, 16);
  if (end == text || v > 0xFFFFFFul) return false;
  while (*end == ' ' || *end == '\r') ++end;
  if (*end) return false;
  *out = static_cast<std::uint32_t>(v);
  return true;
}

bool IconResourcePicture(const ResourceModule *module, unsigned id, IconPixels *out) {
  const std::vector<std::string> *lines = module ? FindResourceBlock(module, "bitmap", id) : nullptr;
  return lines && DecodeIconRows(*lines, out);
}

bool IconNameHasFolder(const std::string &name) { return name.find('/') != std::string::npos; }

bool IconPathReadable(const std::string &path) {
  std::FILE *f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  std::fclose(f);
  return true;
}

// A bare name is looked for beside the running program first, then as given (the current
// folder); a name with a folder is taken as given.
std::string ResolveIconFile(const std::string &name) {
  if (name.empty() || name[0] == '/') return name;
  if (!IconNameHasFolder(name)) {
    if (const ProgramContext *program = CurrentProgram()) {
      const char *path = ProgramPath(program);
      const std::string programPath = path ? path : "";
      const std::size_t slash = programPath.rfind('/');
      if (slash != std::string::npos) {
        const std::string beside = programPath.substr(0, slash + 1) + name;
        if (IconPathReadable(beside)) return beside;
      }
    }
  }
  return name;
}

IconPixels IconGroundPicture(int width, int height) {
  IconPixels p;
  p.width = width;
  p.height = height;
  p.pixels.assign(static_cast<std::size_t>(width) * height, kIconGround);
  return p;
}

enum class IconFileResult { kLoaded, kNoIcon, kSizeRefused };

// The pair of strips an Icon n File clause gives, and the icon of the strip the button
// shows (from the strip's first). Size errors are posted here (1273/1275 naming the file).
IconFileResult ReadFileIcons(const std::string &name, int n, IconPixels *small, IconPixels *large,
                        int *cell) {
  const std::string path = ResolveIconFile(name);
  std::vector<std::uint8_t> bytes;
  if (path.empty() || !ReadIconFileBytes(path, &bytes) || bytes.empty()) return IconFileResult::kNoIcon;
  if (bytes.size() >= 2 && bytes[0] == 'B' && bytes[1] == 'M') {
    IconPixels strip;
    if (!DecodeIconBmp(bytes.data(), bytes.size(), &strip)) return IconFileResult::kNoIcon;
    if (strip.height != 16) {
      PostError(4, kMsgIconFileHeight, name.c_str(), nullptr);
      return IconFileResult::kSizeRefused;
    }
    if (strip.width % 18 != 0) {
      PostError(4, kMsgIconFileWidth, name.c_str(), nullptr);
      return IconFileResult::kSizeRefused;
    }
    if (n < 0 || n >= strip.width / 18) return IconFileResult::kNoIcon;
    // One cell: as it is for small buttons, centred on the ground for large ones.
    *small = IconGroundPicture(18, 16);
    *large = IconGroundPicture(26, 24);
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 18; ++x) {
        const std::uint32_t p = strip.At(n * 18 + x, y);
        small->pixels[static_cast<std::size_t>(y) * 18 + x] = p;
        large->pixels[static_cast<std::size_t>(y + 4) * 26 + x + 4] = p;
      }
    *cell = 0;
    return IconFileResult::kLoaded;
  }
  if (n < 0 || n >= 65535) return IconFileResult::kNoIcon;
  ResourceModule *module = LoadResourceModule(path.c_str());
  if (!module) return IconFileResult::kNoIcon;
  const bool loaded = IconResourcePicture(module, static_cast<unsigned>(n), small) &&
                      IconResourcePicture(module, static_cast<unsigned>(n) + 1, large);
  FreeResourceModule(module);
  if (!loaded) return IconFileResult::kNoIcon;
  if (!CheckIconStripSizes(*small, *large, 1, name.c_str())) return IconFileResult::kSizeRefused;
  // As the icon libraries' strips: the button shows the strip's last icon.
  *cell = small->width / 18 - 1;
  return IconFileResult::kLoaded;
}

}  // namespace

bool DecodeIconRows(const std::vector<std::string> &lines, IconPixels *out) {
  if (!out) return false;
  int width = 0, height = 0;
  std::uint32_t colours[256];
  bool known[256] = {};
  int colourCount = 0;
  std::vector<std::uint32_t> pixels;
  int rows = 0;
  for (const std::string &line : lines) {
    if (const char *size = IconLineWord(line, "size")) {
      if (width || std::sscanf(size, "%d %d", &width, &height) != 2 || width <= 0 || height <= 0 ||
          width > kMaxIconPictureSide || height > kMaxIconPictureSide)
        return false;
      pixels.reserve(static_cast<std::size_t>(width) * height);
    } else if (const char *colour = IconLineWord(line, "colour")) {
      const auto letter = static_cast<unsigned char>(colour[0]);
      std::uint32_t value = 0;
      if (!letter || letter == ' ' || colour[1] != ' ' || !ParseIconColour(colour + 2, &value)) return false;
      if (!known[letter] && ++colourCount > kMaxIconColours) return false;
      known[letter] = true;
      colours[letter] = value;
    } else if (const char *row = IconLineWord(line, "pixels")) {
      if (!width || rows >= height) return false;
      std::string text(row);
      while (!text.empty() && text.back() == '\r') text.pop_back();
      if (static_cast<int>(text.size()) != width) return false;
      for (char c : text) {
        const auto letter = static_cast<unsigned char>(c);
        if (!known[letter]) return false;
        pixels.push_back(colours[letter]);
      }
      ++rows;
    }
  }
  if (!width || rows != height) return false;
  out->width = width;
  out->height = height;
  out->pixels = std::move(pixels);
  return true;
}

int LoadStartupIconStrips() {
  if (ButtonIconCount() > 0) return ButtonIconCount();
  const ResourceModule *module = CurrentResourceModule();
  for (int k = 0; k < kMaxStartupStrips; ++k) {
    const unsigned smallId = kFirstStartupStrip + 2u * static_cast<unsigned>(k);
    IconPixels small, large;
    if (!IconResourcePicture(module, smallId, &small) || !IconResourcePicture(module, smallId + 1, &large)) break;
    const bool smallWrong = small.height != 16 || small.width % 18 != 0;
    const std::string what = std::to_string(smallWrong ? smallId : smallId + 1);
    if (!AddIconStrip(small, large, 0, what.c_str())) break;
  }
  return ButtonIconCount();
}

int CheckButtonIconFile(const std::string &name, int n) {
  IconPixels small, large;
  int cell = 0;
  return ReadFileIcons(name, n, &small, &large, &cell) == IconFileResult::kLoaded ? 1 : 0;
}

int LoadButtonIconsFromFile(const std::string &name, int n) {
  // The built-in icons keep their numbers before any a program adds.
  LoadStartupIconStrips();
  IconPixels small, large;
  int cell = 0;
  if (ReadFileIcons(name, n, &small, &large, &cell) != IconFileResult::kLoaded) return -1;
  const int count = AddIconStrip(small, large, 1, name.c_str());
  if (!count) return -1;
  return count - small.width / 18 + cell;
}

}  // namespace cv
