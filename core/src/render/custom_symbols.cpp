// The custom symbol table: one catalogue of the image files below the custom symbols folder,
// each folder with a small id and a sorted list of its images, and a cache of 50 loaded
// images that the drawing of bitmap symbols takes its pixels from.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <strings.h>
#include <system_error>
#include <vector>

#include "render/custom_symbols.h"
#include "foundation/error_stack.h"
#include "foundation/paths.h"
#include "foundation/res_string.h"
#include "foundation/message_ids.h"

namespace cv {

namespace {

// Upper bound on one image read into memory; a file of exactly this size still passes, a single
// byte more is refused.
constexpr std::uintmax_t kMaxImageFileBytes = 16u * 1024 * 1024;

struct SymbolFolder {
  std::string displayName;
  std::string path;   // full path with a trailing "/"
  // Kept in CompareNames order, because FindImage searches it by halving; an image's position here
  // plus 32 is its symbol code.
  std::vector<BitmapImageInfo> images;
};

// Everything one scan produces plus the pixel cache, held in one object so that resetting g_table
// drops catalogue and cached pixels together.
struct CustomSymbolTable {
  std::string rootName;
  std::string rootPath;
  // Starts at 1, which leaves 0 free to mean no folder: FindFolder refuses it and a blanked cache
  // slot carries it.
  std::uint16_t nextFolderId = 1;
  std::map<std::uint16_t, SymbolFolder> folders;
  std::vector<std::string> imageExtensions;
  bool cacheOn = false;
  // Empty until the first load, then fixed at kImageCacheSlots entries; LoadSymbolImage hands out
  // pointers into it, so it must not be resized again.
  std::vector<BitmapImageInfo> cache;
  // The slot the next load overwrites; it runs round the cache in load order, however recently a
  // slot was used.
  int cacheNext = 0;
};

std::unique_ptr<CustomSymbolTable> g_table;
// Lives outside the table so that the notice of a change survives the table being reset.
bool g_changed = false;

// The patterns the image layer reads; "*.adf" (grids) is never a symbol.
const char *const kImagePatterns = "*.bmp;*.png";

// Splits the pattern list at semicolons: for "*.bmp;*.png" the first separator is at 5, giving
// "*.bmp", and the search goes on from 6, giving "*.png". False when no pattern is left, which
// makes Table refuse to build.
bool MakeImageExtensionList(CustomSymbolTable *t) {
  t->imageExtensions.clear();
  std::string list = kImagePatterns;
  std::size_t start = 0;
  while (start <= list.size()) {
    std::size_t end = list.find(';', start);
    std::string p = list.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (!p.empty() && strcasecmp(p.c_str(), "*.adf") != 0) t->imageExtensions.push_back(p);
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return !t->imageExtensions.empty();
}

bool MatchesPattern(const std::string &name, const std::string &pattern) {
  // Patterns are "*.ext": compare the extension ignoring case.
  if (pattern.size() < 2 || pattern[0] != '*') return false;
  // Drops only the star, so the dot stays part of the comparison. For "DOT.BMP" and ".bmp" the
  // tail starts at 7 - 4 = 3 and matches; a file named just ".bmp" does not, as the name must be
  // longer than the extension.
  std::string ext = pattern.substr(1);
  return name.size() > ext.size() &&
         strcasecmp(name.c_str() + name.size() - ext.size(), ext.c_str()) == 0;
}

// Reads a whole file in chunks. An empty file succeeds with no bytes; on false the contents of
// bytes must be ignored, since an oversized file leaves its first part there.
bool ReadFileBytes(const std::string &systemPath, std::vector<std::uint8_t> *bytes) {
  char os[1024];
  if (!PathToOs(systemPath.c_str(), os, sizeof os)) return false;
  std::FILE *f = std::fopen(os, "rb");
  if (!f) return false;
  std::uint8_t chunk[65536];
  bytes->clear();
  std::size_t got;
  while ((got = std::fread(chunk, 1, sizeof chunk, f)) > 0) {
    bytes->insert(bytes->end(), chunk, chunk + got);
    // Stops after the chunk that crosses the limit, so memory use stays bounded whatever the
    // file's length; the return value then turns the file down.
    if (bytes->size() > kMaxImageFileBytes) break;
  }
  std::fclose(f);
  return bytes->size() <= kMaxImageFileBytes;
}

// Fills one catalogue entry. An image that cannot be read or parsed still gets its entry, with
// readable false, and LoadSymbolImage refuses it later.
void ReadImageInfo(const std::string &path, const std::string &name, BitmapImageInfo *info) {
  std::snprintf(info->fileName, sizeof info->fileName, "%s", name.c_str());
  std::vector<std::uint8_t> bytes;
  // Set before the read, so the early return leaves a complete entry marked as unreadable.
  info->imageKind = kImageRaster;
  info->readable = false;
  if (!ReadFileBytes(path + name, &bytes)) return;
  // The two signature bytes decide, not the extension: a PNG file named .bmp goes the general way
  // below.
  if (bytes.size() >= 2 && bytes[0] == 'B' && bytes[1] == 'M') {
    const char *why = nullptr;
    if (!ReadBmpBytes(bytes.data(), bytes.size(), info, &why)) {
      // Listed, but it cannot be drawn: a damaged file never reaches the drawing.
      info->imageKind = kImageBmp;
      info->readable = false;
    }
    return;
  }
  // Nothing has been decoded at this point; readable says only that the bytes could be fetched. A
  // file that is no valid image fails when LoadSymbolImage decodes it.
  info->imageKind = kImageRaster;
  info->readable = true;
}

// The one ordering for image names, case-sensitive and over the 31 characters that fit in
// fileName. Insertion and binary search must both use it, or lookups would miss entries.
int CompareNames(const char *a, const char *b) { return std::strncmp(a, b, 31); }

// Inserts at the sorted position, which moves later images up by one index. Once the folder holds
// kMaxFolderImages, further images are dropped silently.
void AddImage(SymbolFolder *folder, BitmapImageInfo &&info) {
  if (static_cast<int>(folder->images.size()) >= kMaxFolderImages) return;
  auto at = std::lower_bound(folder->images.begin(), folder->images.end(), info,
                             [](const BitmapImageInfo &x, const BitmapImageInfo &y) {
                               return CompareNames(x.fileName, y.fileName) < 0;
                             });
  folder->images.insert(at, std::move(info));
}

// Gives an empty string when the name cannot be converted; the scans skip empty names.
std::string OsToSystem(const std::filesystem::path &p) {
  char out[1024];
  if (!PathFromOs(p.c_str(), out, sizeof out)) return {};
  return out;
}

// Builds a fresh folder entry without touching the table, so the first scan and a rescan share it.
// If the directory cannot be opened the result still has its path and name, with no images.
SymbolFolder ScanFolder(CustomSymbolTable *t, const std::string &path, std::uint16_t id) {
  SymbolFolder folder;
  folder.path = path;
  if (path == t->rootPath) {
    folder.displayName = t->rootName;
  } else if (path.compare(0, t->rootPath.size(), t->rootPath) == 0) {
    // The name is the path relative to the root without the final slash: with root "/s/", the
    // folder "/s/a/b/" is shown as "a/b".
    folder.displayName = path.substr(t->rootPath.size());
    if (!folder.displayName.empty() && folder.displayName.back() == '/') folder.displayName.pop_back();
  } else {
    folder.displayName = t->rootName + " " + path;
  }
  char os[1024];
  if (!PathToOs(path.c_str(), os, sizeof os)) return folder;
  std::error_code ec;
  std::vector<std::string> names;
  // With the error code passed, a directory that cannot be opened yields an end iterator and the
  // loop body does not run.
  for (const auto &entry : std::filesystem::directory_iterator(os, ec)) {
    if (!entry.is_regular_file(ec)) continue;
    std::string name = OsToSystem(entry.path().filename());
    // fileName holds 31 characters and a terminator. A longer name would be cut, and the cut name
    // could not be used to open the file again.
    if (name.empty() || name.size() >= 32) continue;
    names.push_back(name);
  }
  for (const std::string &pattern : t->imageExtensions)
    for (const std::string &name : names) {
      if (!MatchesPattern(name, pattern)) continue;
      // A name that matches more than one pattern must be listed once only, since duplicates would
      // shift the indexes after it.
      bool listed = std::any_of(folder.images.begin(), folder.images.end(),
                                [&](const BitmapImageInfo &i) { return CompareNames(i.fileName, name.c_str()) == 0; });
      if (listed) continue;
      // The braces zero the plain fields, which ReadImageInfo does not all set.
      BitmapImageInfo info{};
      ReadImageInfo(path, name, &info);
      info.folderId = id;
      AddImage(&folder, std::move(info));
    }
  return folder;
}

// Takes the next id whether or not it is used; ids above kMaxSymbolFolders get no entry.
void AddFolder(CustomSymbolTable *t, const std::string &path) {
  std::uint16_t id = t->nextFolderId++;
  if (id < 1 || id > kMaxSymbolFolders) return;
  t->folders[id] = ScanFolder(t, path, id);
}

// Walks the tree parent first, handing out ids on the way: a root with a, a/x and b gives 1, 2, 3
// and 4. A folder at depth 33 is still catalogued, but nothing below it.
void ScanFolderTree(CustomSymbolTable *t, const std::string &path, int depth) {
  AddFolder(t, path);
  if (depth > 32) return;
  char os[1024];
  if (!PathToOs(path.c_str(), os, sizeof os)) return;
  std::error_code ec;
  // Collected and sorted before descending, because directory order is unspecified and the ids
  // would otherwise depend on it. Symbolic links are left out, so a link back to a parent cannot
  // make the walk circle.
  std::vector<std::string> subs;
  for (const auto &entry : std::filesystem::directory_iterator(os, ec))
    if (entry.is_directory(ec) && !entry.is_symlink(ec)) subs.push_back(OsToSystem(entry.path().filename()));
  std::sort(subs.begin(), subs.end());
  for (const std::string &s : subs)
    if (!s.empty() && s != "." && s != "..") ScanFolderTree(t, path + s + "/", depth + 1);
}

// Replaces the whole catalogue and restarts the ids, so ids from an earlier root no longer hold.
// Returns the number of folders, which is 0 when the path is empty or no directory; an existing
// root counts even without images.
int SetRoot(CustomSymbolTable *t, const std::string &path) {
  t->folders.clear();
  t->nextFolderId = 1;
  t->rootPath = path;
  // The slash is needed for joining names to the path and for cutting the root off in ScanFolder.
  if (!t->rootPath.empty() && t->rootPath.back() != '/') t->rootPath += '/';
  if (!t->rootPath.empty() && IsDirectory(t->rootPath.c_str())) ScanFolderTree(t, t->rootPath, 0);
  return static_cast<int>(t->folders.size());
}

// Creates the table on first use. It is filled as a local and moved into g_table only after both
// checks, so a half-built table is never visible.
CustomSymbolTable *Table() {
  if (!g_table) {
    auto t = std::make_unique<CustomSymbolTable>();
    t->rootName = LoadResString(kMsgCustomSymbolRoot);
    if (t->rootName.empty() || !MakeImageExtensionList(t.get())) return nullptr;
    g_table = std::move(t);
  }
  return g_table.get();
}

SymbolFolder *FindFolder(std::uint16_t id) {
  if (!g_table || id < 1 || id > kMaxSymbolFolders) return nullptr;
  auto it = g_table->folders.find(id);
  return it == g_table->folders.end() ? nullptr : &it->second;
}

// Binary search in CompareNames order; index receives the position in the folder and may be null.
bool FindImage(const SymbolFolder &f, const char *name, int *index) {
  if (!name || !*name) return false;
  auto it = std::lower_bound(f.images.begin(), f.images.end(), name,
                             [](const BitmapImageInfo &x, const char *n) { return CompareNames(x.fileName, n) < 0; });
  if (it == f.images.end() || CompareNames(it->fileName, name) != 0) return false;
  if (index) *index = static_cast<int>(it - f.images.begin());
  return true;
}

}  // namespace

// ---- The table's life ------------------------------------------------------------------------

int InitCustomSymbols(const char *path) {
  // The scan may raise errors of its own. They are cleared at the end only if none was pending on
  // entry, so an earlier error is not lost.
  int pending = GetErrorCode();
  std::string root;
  if (path && *path) {
    root = path;
  } else {
    char name[1024];
    std::snprintf(name, sizeof name, "%s", LoadResString(kMsgCustomSymbolFolder));
    char program[1024] = {};
    GetFolderPath(kFolderProgram, program, sizeof program);
    root = std::string(program) + name;
  }
  CustomSymbolTable *t = Table();
  int found = t ? SetRoot(t, root) : 0;
  // A root without folders leaves no table at all, and this also drops one that existed before the
  // call.
  if (t && found == 0) g_table.reset();
  if (g_table) g_table->cacheOn = true;
  if (pending == 0) ClearErrors();
  return g_table ? 1 : 0;
}

int StartCustomSymbols() { return InitCustomSymbols(nullptr); }

int ReloadCustomSymbols(const char *path) {
  // Resetting first makes the new scan start with an empty cache; pointers obtained from
  // LoadSymbolImage are invalid from here on.
  g_table.reset();
  int r = InitCustomSymbols(path);
  g_changed = true;
  return r;
}

// Rereads one folder under its existing id, without looking for new subfolders. Added or removed
// files shift the indexes, so a symbol code for this folder may then mean another image.
int RescanCustomSymbolFolder(std::uint16_t folderId) {
  SymbolFolder *f = FindFolder(folderId);
  if (!f) return 0;
  std::string path = f->path;
  *f = ScanFolder(g_table.get(), path, folderId);
  // The cached pixels may be outdated. A blanked slot has folder id 0 and no pixels, so it cannot
  // match a lookup; the image is decoded again when next needed.
  for (BitmapImageInfo &slot : g_table->cache)
    if (slot.folderId == folderId) slot = BitmapImageInfo{};
  g_changed = true;
  return 1;
}

// Reading clears the flag, so one change is reported to one caller only.
bool TakeCustomSymbolsChanged() {
  bool c = g_changed;
  g_changed = false;
  return c;
}

void FreeCustomSymbols() { g_table.reset(); }
bool HasCustomSymbolTable() { return g_table != nullptr; }

int CustomSymbolFolderCount() { return g_table ? static_cast<int>(g_table->folders.size()) : 0; }
int FolderImageCount(std::uint16_t folderId) {
  SymbolFolder *f = FindFolder(folderId);
  return f ? static_cast<int>(f->images.size()) : 0;
}
bool GetSymbolFolderDisplayName(std::uint16_t folderId, char *text, int size) {
  SymbolFolder *f = FindFolder(folderId);
  if (!f) return false;
  // size includes the terminator; a longer name is cut to fit.
  std::snprintf(text, static_cast<std::size_t>(size), "%s", f->displayName.c_str());
  return true;
}
bool GetSymbolFolderPath(std::uint16_t folderId, char *buffer, int size) {
  SymbolFolder *f = FindFolder(folderId);
  if (!f) return false;
  std::snprintf(buffer, static_cast<std::size_t>(size), "%s", f->path.c_str());
  return true;
}
bool FindFolderByName(const char *displayName, std::uint16_t *folderId) {
  if (!g_table || !displayName) return false;
  // Runs in ascending id order, so the lowest id wins if two names are equal; the comparison is
  // case-sensitive.
  for (auto &kv : g_table->folders)
    if (kv.second.displayName == displayName) {
      *folderId = kv.first;
      return true;
    }
  return false;
}

// Tries exact names in all folders before ignoring case in any: an exact "dot.bmp" in folder 2
// beats "DOT.BMP" in folder 1. Within a pass the lowest folder id wins. Each output may be null,
// and none is written when nothing is found.
bool FindImageByName(const char *name, BitmapImageInfo *info, int *index, std::uint16_t *folderId) {
  if (!g_table || !name || !*name) return false;
  auto found = [&](std::uint16_t folder, const SymbolFolder &f, int i) {
    if (info) *info = f.images[static_cast<std::size_t>(i)];
    if (index) *index = i;
    if (folderId) *folderId = folder;
    return true;
  };
  for (auto &kv : g_table->folders) {
    int i;
    if (FindImage(kv.second, name, &i)) return found(kv.first, kv.second, i);
  }
  // Names written on a system that ignores letter case ("dot.bmp" for DOT.BMP) are looked
  // for again ignoring it, as files named in tables and workspaces are.
  for (auto &kv : g_table->folders) {
    const std::vector<BitmapImageInfo> &images = kv.second.images;
    // A linear scan, as the list is sorted with case and cannot be halved when case is ignored.
    for (std::size_t i = 0; i < images.size(); ++i)
      if (strncasecmp(images[i].fileName, name, 31) == 0) return found(kv.first, kv.second, static_cast<int>(i));
  }
  return false;
}

bool GetImageByIndex(std::uint16_t folderId, int index, BitmapImageInfo *info) {
  SymbolFolder *f = FindFolder(folderId);
  if (!f || index < 0 || index >= static_cast<int>(f->images.size())) return false;
  if (info) *info = f->images[static_cast<std::size_t>(index)];
  return true;
}

int ImageCacheNext() { return g_table ? g_table->cacheNext : 0; }
const char *ImageCacheSlotName(int slot) {
  if (!g_table || slot < 0 || slot >= static_cast<int>(g_table->cache.size())) return "";
  return g_table->cache[static_cast<std::size_t>(slot)].fileName;
}

// The image of a symbol, loaded: from the cache, else read into the next slot.
const BitmapImageInfo *LoadSymbolImage(const SymbolStyle *symbol, std::uint16_t *folderOut) {
  if (!g_table) return nullptr;
  BitmapImageInfo info;
  std::uint16_t folderId = symbol->folderId;
  // A nonzero code is an index plus 32 within the symbol's own folder, so 32 is image 0 and 40 is
  // image 8. With code 0 the name decides, and the search may settle on another folder.
  if (symbol->code != 0) {
    if (!GetImageByIndex(folderId, symbol->code - 32, &info)) return nullptr;
  } else if (!FindImageByName(symbol->bitmapName, &info, nullptr, &folderId)) {
    return nullptr;
  }
  // Reported before anything is loaded, so the caller learns the folder even when null is returned
  // for the pixels.
  if (folderOut) *folderOut = folderId;
  if (!g_table->cacheOn) return nullptr;
  for (const BitmapImageInfo &slot : g_table->cache)
    if (slot.folderId == folderId && CompareNames(slot.fileName, info.fileName) == 0 && !slot.pixels.empty())
      return &slot;
  if (!info.readable) return nullptr;
  std::vector<std::uint32_t> pixels;
  if (info.imageKind == kImageBmp) {
    if (!DecodeBmpPixels(info, &pixels)) return nullptr;
  } else {
    // The catalogue keeps no data for this kind, so the file is read again here, and its width and
    // height become known only now.
    SymbolFolder *f = FindFolder(folderId);
    std::vector<std::uint8_t> bytes;
    int w = 0, h = 0;
    if (!f || !ReadFileBytes(f->path + info.fileName, &bytes) ||
        !DecodeImageBytes(bytes.data(), bytes.size(), &w, &h, &pixels))
      return nullptr;
    info.width = w;
    info.height = h;
  }
  // Takes effect on the first load only; afterwards the slots keep their addresses while the table
  // lives.
  if (g_table->cache.size() < kImageCacheSlots) g_table->cache.resize(kImageCacheSlots);
  BitmapImageInfo &slot = g_table->cache[static_cast<std::size_t>(g_table->cacheNext)];
  slot = info;
  slot.pixels = std::move(pixels);
  slot.folderId = folderId;
  // After slot 49 comes slot 0, so the 51st load replaces the first image. A returned pointer
  // keeps its image only until its slot is reused, its folder rescanned or the table reset.
  g_table->cacheNext = (g_table->cacheNext + 1) % kImageCacheSlots;
  return &slot;
}

// ---- Symbol-level accessors ---------------------------------------------------------------------

int BitmapSymbolFolderCount(const SymbolStyle *symbol) { return FolderImageCount(symbol->folderId); }

// Turns the name into a folder id and code for the current catalogue; index 0 becomes code 32.
bool SymbolCodeFromName(SymbolStyle *symbol) {
  if (!g_table) return false;
  int index;
  std::uint16_t folder;
  if (FindImageByName(symbol->bitmapName, nullptr, &index, &folder)) {
    symbol->code = static_cast<std::int16_t>(32 + index);
    symbol->folderId = folder;
    return true;
  }
  // One below the first valid code: 31 - 32 = -1, which GetImageByIndex rejects, so the symbol
  // draws no image.
  symbol->code = 31;
  return false;
}

// The reverse of SymbolCodeFromName. The code ends as 0, which makes later lookups go by name; if
// the code matched no image, the name is left empty.
bool SymbolNameFromCode(SymbolStyle *symbol) {
  if (!g_table) return false;
  BitmapImageInfo info;
  std::memset(symbol->bitmapName, 0, sizeof symbol->bitmapName);
  bool found = GetImageByIndex(symbol->folderId, symbol->code - 32, &info);
  if (found) std::snprintf(symbol->bitmapName, sizeof symbol->bitmapName, "%s", info.fileName);
  symbol->code = 0;
  return found;
}

bool SameBitmapFolder(const SymbolStyle *a, const SymbolStyle *b) {
  return a->kind == kSymbolBitmap && b->kind == kSymbolBitmap && a->folderId == b->folderId;
}

// Looks the image up again and stores the answer in the symbol's flags, so the call modifies the
// symbol. A missing image clears the flag; without a table the flags stay as they were.
bool IsRasterBitmapSymbol(SymbolStyle *symbol) {
  if (!g_table) return false;
  BitmapImageInfo info;
  bool found = symbol->code != 0 ? GetImageByIndex(symbol->folderId, symbol->code - 32, &info)
                                 : FindImageByName(symbol->bitmapName, &info, nullptr, nullptr);
  if (found && info.imageKind == kImageRaster)
    symbol->bitmapFlags |= kBitmapRasterDrawn;
  else
    symbol->bitmapFlags &= ~static_cast<std::uint32_t>(kBitmapRasterDrawn);
  return (symbol->bitmapFlags & kBitmapRasterDrawn) != 0;
}

bool IsTransparentRasterBitmapSymbol(SymbolStyle *symbol) {
  return IsRasterBitmapSymbol(symbol) && !(symbol->bitmapFlags & kBitmapShowBackground);
}

}  // namespace cv
