// Binding the tablet's library by path (dlopen, local names) and the wrappers over it.
#include "platform/tablet/tablet_library.h"

#include <dlfcn.h>
#include <sys/stat.h>

#include <string>

namespace cv {

namespace {

constexpr const char *kLibraryFile = "libcvdigit.so";

// A table handed in by BindTabletEntryPoints has no handle, so bound, not handle, tells whether
// points may be called.
struct Binding {
  void *handle = nullptr;
  TabletEntryPoints points;
  bool bound = false;
};

Binding &Bound() {
  static Binding b;
  return b;
}

// stat follows symbolic links, so a link to a regular file passes, while a folder of that name
// does not.
bool IsRegularFile(const std::string &path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// F is deduced from the slot, so the symbol is cast to that field's own pointer type. A null
// address counts as missing.
template <typename F>
bool Resolve(void *handle, const char *name, F *slot) {
  *slot = reinterpret_cast<F>(dlsym(handle, name));
  return *slot != nullptr;
}

}  // namespace

// The old binding goes first, so a false return leaves nothing bound, even if a library was bound
// before.
bool LoadTabletLibrary(const char *programFolder, const char *supportFolder) {
  UnloadTabletLibrary();
  std::string path;
  // The first folder holding the file wins. If that file then fails to load, the other folder is
  // not tried.
  for (const char *folder : {programFolder, supportFolder}) {
    if (!folder || !*folder) continue;
    std::string candidate = folder;
    // Both "/opt/cv" and "/opt/cv/" give "/opt/cv/libcvdigit.so".
    if (candidate.back() != '/') candidate += '/';
    candidate += kLibraryFile;
    if (IsRegularFile(candidate)) {
      path = candidate;
      break;
    }
  }
  if (path.empty()) return false;
  // RTLD_NOW makes an unresolved function fail here instead of at its first call.
  void *handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) return false;
  // Filled locally, so a partly resolved table never reaches the shared binding.
  TabletEntryPoints p;
  const bool all = Resolve(handle, "TabletInitialize", &p.initialize) &&
                   Resolve(handle, "TabletDeinitialize", &p.deinitialize) &&
                   Resolve(handle, "TabletEnable", &p.enable) &&
                   Resolve(handle, "TabletGetDimensions", &p.getDimensions) &&
                   Resolve(handle, "TabletGetResolution", &p.getResolution) &&
                   Resolve(handle, "TabletGetNumButtons", &p.getNumButtons) &&
                   Resolve(handle, "TabletGetState", &p.getState);
  if (!all) {
    // A library without every entry point is no tablet library of ours.
    dlclose(handle);
    return false;
  }
  Binding &b = Bound();
  b.handle = handle;
  b.points = p;
  b.bound = true;
  return true;
}

// A null or incomplete table leaves the tablet unbound, since the previous binding is already
// gone.
void BindTabletEntryPoints(const TabletEntryPoints *points) {
  UnloadTabletLibrary();
  if (!points || !points->initialize || !points->deinitialize || !points->enable || !points->getDimensions ||
      !points->getResolution || !points->getNumButtons || !points->getState)
    return;
  Binding &b = Bound();
  b.points = *points;
  b.bound = true;
}

void UnloadTabletLibrary() {
  Binding &b = Bound();
  if (b.handle) dlclose(b.handle);
  // The entry points would dangle after dlclose, so they are cleared together with the handle and
  // the flag.
  b = Binding{};
}

bool IsTabletLibraryBound() { return Bound().bound; }

int TabletInitialize(int arg) {
  const Binding &b = Bound();
  return b.bound ? b.points.initialize(arg) : 0;
}

void TabletDeinitialize() {
  const Binding &b = Bound();
  if (b.bound) b.points.deinitialize();
}

int TabletEnable(int on) {
  const Binding &b = Bound();
  // Only the low 16 bits of the answer count: 0x10000 becomes 0 and 0xFFFF becomes -1.
  return b.bound ? static_cast<std::int16_t>(b.points.enable(on)) : 0;
}

void TabletGetDimensions(std::int32_t *width, std::int32_t *height) {
  // These values stand when no library is bound.
  std::int32_t w = 1000, h = 1000;
  const Binding &b = Bound();
  if (b.bound) b.points.getDimensions(&w, &h);
  if (width) *width = w;
  if (height) *height = h;
}

void TabletGetResolution(double *x, double *y) {
  double rx = 500.0, ry = 500.0;
  const Binding &b = Bound();
  if (b.bound) b.points.getResolution(&rx, &ry);
  if (x) *x = rx;
  if (y) *y = ry;
}

int TabletGetNumButtons() {
  const Binding &b = Bound();
  return b.bound ? b.points.getNumButtons() : 0;
}

int TabletGetState(std::int32_t *x, std::int32_t *y, std::int32_t *buttons) {
  const Binding &b = Bound();
  if (!b.bound) return 0;
  // The library gets the addresses of locals, so callers may pass null for values they don't need.
  std::int32_t sx = 0, sy = 0, sb = 0;
  // On a zero state the caller's variables stay untouched.
  if (!static_cast<std::int16_t>(b.points.getState(&sx, &sy, &sb))) return 0;
  if (x) *x = sx;
  if (y) *y = sy;
  if (buttons) *buttons = sb;
  return 1;
}

}  // namespace cv
