// Outside libraries opened on first use. The heavy libraries behind some layers (GDAL and
// its tree of format libraries, CUPS with its network and security libraries, GEOS)
// would cost every process of ours most of its start-up in the dynamic loader; most
// sessions never write a raster, read a .prj, print or compute an overlay. Such a layer
// lists the functions it calls in a table (CV_DEFERRED_FUNCTIONS below), and the library
// is opened, and every listed function resolved, the first time the layer needs it. A
// library that cannot be opened, or lacks a listed function, leaves the table unusable
// and says why (failure()); the layer then fails its call.
#pragma once

#include <atomic>
#include <mutex>
#include <string>

namespace cv {

class DeferredLibrary {
 public:
  // file: the library's run-time name (its soname, as the build found it).
  constexpr explicit DeferredLibrary(const char *file) : file_(file) {}
  ~DeferredLibrary() { delete texts_; }
  DeferredLibrary(const DeferredLibrary &) = delete;
  DeferredLibrary &operator=(const DeferredLibrary &) = delete;

  // Opens the library once and hands its handle and the resolver to fill (a function
  // of the layer's table, which resolves each listed name with Resolve). True when the
  // library is open and every function was found; the answer is kept for later calls.
  // Safe from several threads.
  template <typename Fill>
  bool Open(Fill fill) {
    std::call_once(once_, [&] {
      if (OpenHandle()) ok_ = fill(*this) && Texts().missing.empty();
      if (!ok_ && Texts().failure.empty()) {
        Texts().failure = file_;
        Texts().failure.append(": no function ").append(Texts().missing);
      }
    });
    return ok_;
  }

  // Resolves one function into its slot; false (and the name kept for the failure) when
  // the library does not have it.
  template <typename F>
  bool Resolve(const char *name, F *slot) {
    void *p = Symbol(name);
    if (!p) {
      std::string &missing = Texts().missing;
      if (!missing.empty()) missing += ", ";
      missing += name;
      return false;
    }
    *slot = reinterpret_cast<F>(p);
    return true;
  }

  // Any symbol of the open library (a variable, say); null before a good Open or when the
  // library has no such symbol.
  void *Symbol(const char *name);

  const char *file() const { return file_; }
  // Why the library cannot be used ("" before the first Open and after a good one).
  const std::string &failure() const;

 private:
  // The texts of a failure, made when there is one: a library's record holds no string
  // of its own, so that it is a constant (constinit) with every compiler's library.
  struct FailureTexts {
    std::string failure, missing;
  };
  FailureTexts &Texts();
  bool OpenHandle();

  const char *file_;
  void *handle_ = nullptr;
  std::once_flag once_;
  bool ok_ = false;
  FailureTexts *texts_ = nullptr;
};

// Says on standard error which library is missing and why, and ends the process.
[[noreturn]] void ExitWithoutLibrary(const DeferredLibrary &library);

// A function table (CV_DEFERRED_FUNCTIONS) with its library, for layers whose calls are too
// many to check one by one (the drawing layer's hundreds of Cairo and Pango calls). The
// layer's entries check Ready() and fail as the layer fails when the library cannot be
// opened; the calls behind them reach the table through Get(), which opens the library
// if nothing has yet. A call that reaches Get() of a library that cannot be opened (an
// entry that did not check) ends the process with the reason, never calls through a null.
template <typename Table>
class DeferredTable {
 public:
  constexpr explicit DeferredTable(const char *file) : library_(file) {}
  DeferredTable(const DeferredTable &) = delete;
  DeferredTable &operator=(const DeferredTable &) = delete;

  bool Ready() {
    if (ready_.load(std::memory_order_acquire)) return true;
    const bool ok = library_.Open([this](DeferredLibrary &library) { return table_.Fill(library); });
    if (ok) ready_.store(true, std::memory_order_release);
    return ok;
  }
  const Table &Get() {
    if (!ready_.load(std::memory_order_acquire) && !Ready()) ExitWithoutLibrary(library_);
    return table_;
  }
  // A variable of the library (Ready() first): its address, null when it has none.
  void *Variable(const char *name) { return Ready() ? library_.Symbol(name) : nullptr; }
  const DeferredLibrary &library() const { return library_; }

 private:
  DeferredLibrary library_;
  Table table_;
  std::atomic<bool> ready_{false};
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
