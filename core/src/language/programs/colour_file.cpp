// The colour file: the program-wide colour palette that the colour controls and the
// palette editor share (kept by the dialog toolkit, colour_palette.cpp) is loaded from it
// at start-up and saved back to it. The file holds a marker word, a count and that many
// colours (COLORREF, 0x00BBGGRR), little-endian; the palette holds them as 0x00RRGGBB,
// followed by 15 custom slots that are not stored. The count is checked before it is
// used: a count whose palette would not fit the signed 16-bit palette count, or a file
// shorter than its count says, leaves the palette as it was.
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "byte_order.h"
#include "foundation/charset.h"
#include "dialogs/controls/colour_palette.h"
#include "foundation/error_stack.h"
#include "foundation/file_kinds.h"
#include "foundation/file_replacement.h"
#include "foundation/mbstring.h"
#include "foundation/paths.h"
#include "language/programs/programs.h"
#include "foundation/res_string.h"
#include "foundation/vfile.h"
#include "foundation/message_ids.h"

namespace cv {

namespace {

constexpr std::uint32_t kWhite = 0xFFFFFF;
constexpr int kMaxPaletteCount = 32767;
constexpr unsigned kResSupportFileBase = 6000;
constexpr int kKindColorFile = 43;
constexpr int kColorFileFolderSlot = 2;  // known path of the colour file found at start-up
constexpr int kPathSize = kMaxPath;

// The file's COLORREF and the palette's 0x00RRGGBB differ in the order of red and blue.
std::uint32_t SwapRedAndBlue(std::uint32_t c) {
  return ((c & 0xFFu) << 16) | (c & 0xFF00u) | ((c >> 16) & 0xFFu);
}

void EnsurePalette() {
  if (GetPaletteCount() == 0) ResetPaletteToBuiltIns();
}

// "corvane.CLR": the base name of the support files with the colour file's extension.
std::string ColorFileName() {
  std::string name = LoadResString(kResSupportFileBase);
  if (name.empty()) name = "corvane";
  const char *ext = FileKindExtension(kKindColorFile);
  return name + (ext ? ext : ".CLR");
}

bool SamePrefix(const std::string &path, const std::string &folder) {
  return !folder.empty() && path.size() > folder.size() &&
         CompareNoCaseN(path.c_str(), folder.c_str(), static_cast<int>(folder.size())) == 0 &&
         path.find('/', folder.size()) == std::string::npos;
}

// Start-up: the user's colour file from the support-file folders, else the built-ins.
int LoadUserColorFile() {
  char path[kPathSize];
  strcpyt(path, ColorFileName().c_str(), sizeof path);
  if (!LocateSupportFile(path, kKindColorFile, 0)) {
    EnsurePalette();
    return 0;
  }
  SetKnownFolder(kColorFileFolderSlot, path);
  if (LoadColorFile(path)) return 1;
  EnsurePalette();
  return 0;
}

// The palette editor's save: the file found at start-up when it may be written and is
// not the installation's own; otherwise the user's application-data folder.
int SaveUserColorFile() {
  char found[kPathSize] = "";
  GetKnownFolder(kColorFileFolderSlot, found, sizeof found);
  char program[kPathSize] = "";
  GetFolderPath(kFolderProgram, program, sizeof program);
  std::string target = found;
  if (!target.empty()) {
    std::string os = SystemToUtf8(target.c_str());
    if (::access(os.c_str(), W_OK) != 0 || SamePrefix(target, program)) target.clear();
  }
  if (target.empty()) {
    char folder[kPathSize] = "";
    if (!GetFolderPath(kFolderVersionData, folder, sizeof folder) &&
        !GetFolderPath(kFolderProductData, folder, sizeof folder)) {
      PostError(4, kMsgCopyFailed, ColorFileName().c_str(), nullptr);
      return 0;
    }
    target = std::string(folder) + ColorFileName();
  }
  if (!SaveColorFile(target.c_str())) return 0;
  SetKnownFolder(kColorFileFolderSlot, target.c_str());
  return 1;
}

}  // namespace

int ReadColorTable(const std::uint8_t *data, std::size_t size, const char *name) {
  if (size < 4 || GetU16(data) != kColorFileMarker) {
    PostError(4, kMsgColorFileDamaged, name, nullptr);
    return 0;
  }
  const std::int16_t n = GetI16(data + 2);
  // n + 15 must still be a valid signed 16-bit count.
  if (n < 0 || n > kMaxPaletteCount - kCustomColorSlots) {
    PostError(4, kMsgColorFileDamaged, name, nullptr);
    return 0;
  }
  if (size - 4 < 4u * static_cast<std::size_t>(n)) {
    PostError(4, kMsgColorFileShort, name, nullptr);
    return 0;
  }
  std::vector<std::uint32_t> colors(static_cast<std::size_t>(n) + kCustomColorSlots, kWhite);
  for (int i = 0; i < n; ++i)
    colors[static_cast<std::size_t>(i)] = SwapRedAndBlue(GetU32(data + 4 + 4 * i));
  if (!SetPaletteColours(colors.data(), static_cast<int>(colors.size()))) return 0;
  ResetCustomSlotAges();
  return 1;
}

int LoadColorFile(const char *path) {
  EnsurePalette();
  if (!path) return 0;
  std::string os = SystemToUtf8(path);
  std::FILE *f = std::fopen(os.c_str(), "rb");
  if (!f) return 0;
  // The file holds at most 32767 colours: read no more than that could need.
  std::vector<std::uint8_t> data(4 + 4u * kMaxPaletteCount + 1);
  std::size_t got = std::fread(data.data(), 1, data.size(), f);
  std::fclose(f);
  return ReadColorTable(data.data(), got, path);
}

int WriteColorTable(std::vector<std::uint8_t> *out) {
  const int stored = GetPaletteCount() - kCustomColorSlots;
  if (stored < 0) return 0;
  out->assign(4 + 4u * static_cast<std::size_t>(stored), 0);
  PutU16(out->data(), kColorFileMarker);
  PutU16(out->data() + 2, static_cast<std::uint16_t>(stored));
  for (int i = 0; i < stored; ++i) PutU32(out->data() + 4 + 4 * i, SwapRedAndBlue(GetPaletteColor(i)));
  return 1;
}

int SaveColorFile(const char *path) {
  if (!path) return 0;
  EnsurePalette();
  std::vector<std::uint8_t> bytes;
  WriteColorTable(&bytes);
  // Written beside under a name of its own and renamed over: a failed write leaves the
  // old file whole.
  if (!ReplaceFile(path, bytes.data(), bytes.size())) {
    PostError(4, kMsgCopyFailed, path, nullptr);
    return 0;
  }
  return 1;
}

int PaletteColorCount() {
  EnsurePalette();
  return GetPaletteCount();
}

std::uint32_t ColorFileColor(int index) {
  if (index < 0 || index >= GetPaletteCount()) return 0;
  return SwapRedAndBlue(GetPaletteColor(index));
}

int SetColorFileColor(int index, std::uint32_t color) {
  EnsurePalette();
  if (index < 0 || index >= GetPaletteCount()) return 0;
  SetPaletteColor(index, SwapRedAndBlue(color));
  return 1;
}

void FreeColorFilePalette() { FreePalette(); }

void InstallColorFile() {
  ColourFileHooks hooks;
  hooks.load = LoadUserColorFile;
  hooks.save = SaveUserColorFile;
  SetColourFileHooks(hooks);
}

}  // namespace cv
