// Opening an outside library on first use: dlopen by its soname, so the system's loader
// finds it where it would have found it at start-up. The handle is kept for the life of
// the process (the library's own state, GDAL's drivers say, lives as long).
#include "platform/deferred_libraries/deferred_library.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>

namespace cv {

bool DeferredLibrary::OpenHandle() {
  // Local: the library's names never answer for another library's.
  handle_ = dlopen(file_, RTLD_LAZY | RTLD_LOCAL);
  if (!handle_) {
    const char *why = dlerror();
    Texts().failure = why ? why : file_;
  }
  return handle_ != nullptr;
}

void ExitWithoutLibrary(const DeferredLibrary &library) {
  const std::string &why = library.failure();
  std::fprintf(stderr, "Cannot load library %s\n", why.empty() ? library.file() : why.c_str());
  std::fflush(stderr);
  std::_Exit(1);
}

DeferredLibrary::FailureTexts &DeferredLibrary::Texts() {
  if (!texts_) texts_ = new FailureTexts;
  return *texts_;
}

const std::string &DeferredLibrary::failure() const {
  static const std::string none;
  return texts_ ? texts_->failure : none;
}

void *DeferredLibrary::Symbol(const char *name) { return handle_ ? dlsym(handle_, name) : nullptr; }

}  // namespace cv
