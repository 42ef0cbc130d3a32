// Outside libraries opened on first use. The heavy libraries behind some layers (GDAL and
// its tree of format libraries, CUPS with its network and security libraries, GEOS)
// would cost every process of ours most of its start-up in the dynamic loader; most
// sessions never write a raster, read a .prj, print or compute an overlay. Such a layer
// lists the functions it calls in a table (CV_DEFERRED_FUNCTIONS below), and the library
// is opened, and every listed function resolved, the first time the layer needs it. A
// library that cannot be opened, or lacks a listed function, leaves the table unusable
// and says why (failure()); the layer then fails its call.
#pragma once

#include <mutex>
#include <string>

namespace cv {

class DeferredLibrary {
 public:
  // file: the library's run-time name (its soname, as the build found it).
  explicit DeferredLibrary(const char *file) : file_(file) {}
  DeferredLibrary(const DeferredLibrary &) = delete;
  DeferredLibrary &operator=(const DeferredLibrary &) = delete;

  // Opens the library once and hands its handle and the resolver to fill (a function
  // of the layer's table, which resolves each listed name with Resolve). True when the
  // library is open and every function was found; the answer is kept for later calls.
  // Safe from several threads.
  template <typename Fill>
  bool Open(Fill fill) {
    std::call_once(once_, [&] {
      if (OpenHandle()) ok_ = fill(*this) && missing_.empty();
      if (!ok_ && failure_.empty()) failure_ = file_ + std::string(": no function ") + missing_;
    });
    return ok_;
  }

  // Resolves one function into its slot; false (and the name kept for the failure) when
  // the library does not have it.
  template <typename F>
  bool Resolve(const char *name, F *slot) {
    void *p = Symbol(name);
    if (!p) {
      if (!missing_.empty()) missing_ += ", ";
      missing_ += name;
      return false;
    }
    *slot = reinterpret_cast<F>(p);
    return true;
  }

  const char *file() const { return file_; }
  // Why the library cannot be used ("" before the first Open and after a good one).
  const std::string &failure() const { return failure_; }

 private:
  bool OpenHandle();
  void *Symbol(const char *name);

  const char *file_;
  void *handle_ = nullptr;
  std::once_flag once_;
  bool ok_ = false;
  std::string failure_, missing_;
};

}  // namespace cv

// A table of outside functions: LIST(X) names each function once, X(name). The struct
// NAME holds one pointer of the function's own type per name (declared by the library's
// header, included before), and NAME::Fill resolves them all from an DeferredLibrary.
#define CV_DEFERRED_FUNCTION_SLOT(f) decltype(&::f) f = nullptr;
#define CV_DEFERRED_FUNCTION_RESOLVE(f) ok = library.Resolve(#f, &f) && ok;
#define CV_DEFERRED_FUNCTIONS(NAME, LIST)                  \
  struct NAME {                                           \
    LIST(CV_DEFERRED_FUNCTION_SLOT)                        \
    bool Fill(::cv::DeferredLibrary &library) {            \
      bool ok = true;                                     \
      LIST(CV_DEFERRED_FUNCTION_RESOLVE)                   \
      return ok;                                          \
    }                                                     \
  }
