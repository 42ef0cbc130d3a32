// Geometry operations on GEOS: every call converts its inputs, runs one GEOS function
// and converts the answer back, mapping GEOS's failures (an exception text, an
// interrupt) to a status. Areal inputs of overlays are checked for validity first.
#include "platform/geometry/geometry_operations.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <cstdlib>
#include <functional>
#include <new>
#include <utility>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/geometry/geos_bridge.h"

namespace cv::geom {

namespace {

// ---- Interrupt poll ------------------------------------------------------------------------

// The reasons of work done apart that passed its bound of memory (its allocations failed
// at the bound), and of work whose process the system killed (for want of memory: nothing
// else sends it SIGKILL). Both begin with kApartMemoryLead.
constexpr const char *kApartMemoryLead = "it needed more memory than";

struct PollState {
  GeomPoll poll = nullptr;
  void *context = nullptr;
  double interval = 0.1;
  std::chrono::steady_clock::time_point last;
  bool interrupted = false;
  bool active = false;
};
PollState g_poll;

// Asks the scope's poll once its interval has passed; false once it said stop.
bool PollGoesOn() {
  if (!g_poll.active || !g_poll.poll) return true;
  if (g_poll.interrupted) return false;
  auto now = std::chrono::steady_clock::now();
  if (std::chrono::duration<double>(now - g_poll.last).count() < g_poll.interval) return true;
  g_poll.last = now;
  if (!g_poll.poll(g_poll.context)) g_poll.interrupted = true;
  return !g_poll.interrupted;
}


GeomResult Fail(GeomStatus status, std::string reason) {
  GeomResult r;
  r.status = status;
  r.reason = std::move(reason);
  return r;
}

// The answer of every operation while GEOS cannot be opened.
GeomResult Unavailable() { return Fail(GeomStatus::kFailed, GeosFailure()); }

// The answer of a GEOS call that made a geometry (taken over) or failed.
GeomResult Finish(GEOSGeometry *made) {
  GeosPtr owned(made);
  std::string error = TakeGeosError();
  if (!owned) {
    if (g_poll.interrupted || GeosErrorWasInterrupt(error)) {
      geos.GEOS_interruptCancel();
      return Fail(GeomStatus::kInterrupted, error.empty() ? "interrupted" : error);
    }
    return Fail(GeomStatus::kFailed, error.empty() ? "the geometry engine failed" : error);
  }
  GeomResult r;
  r.status = GeomStatus::kOk;
  r.geometry = FromGeos(owned.get());
  return r;
}

bool IsAreal(const s2_geometry &g) {
  const int t = g.getType();
  if (t == kS2Polygon || t == kS2Ring || t == kS2MultiPolygon) return true;
  if (t == kS2Mixed)
    for (const s2_geometry &p : g.parts())
      if (IsAreal(p)) return true;
  return false;
}

// Why GEOS finds the geometry invalid, with the place it names ("... near x y"); empty
// when it is valid. flags: GEOS's validity flags.
std::string InvalidityReason(const GEOSGeometry *p, int flags) {
  char *why = nullptr;
  GEOSGeometry *location = nullptr;
  const char valid = geos.GEOSisValidDetail_r(GeosHandle(), p, flags, &why, &location);
  std::string text;
  if (valid != 1) {
    text = why ? why : "not valid";
    if (location) {
      double x = 0, y = 0;
      geos.GEOSGeomGetX_r(GeosHandle(), location, &x);
      geos.GEOSGeomGetY_r(GeosHandle(), location, &y);
      char at[96];
      std::snprintf(at, sizeof at, " near %.9g %.9g", x, y);
      text += at;
    }
  }
  if (location) geos.GEOSGeom_destroy_r(GeosHandle(), location);
  if (why) geos.GEOSFree_r(GeosHandle(), why);
  TakeGeosError();
  return text;
}

// A fingerprint of a geometry's parts and of their x and y, by which the areas found valid
// are known again.
std::uint64_t Fingerprint(const s2_geometry::Node *n, std::uint64_t h) {
  auto mix = [&h](std::uint64_t v) {
    h ^= v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
    h *= 0xff51afd7ed558ccdull;
  };
  mix(static_cast<std::uint64_t>(n->type));
  mix(n->coords.size());
  for (const s2_coord &c : n->coords) {
    std::uint64_t x, y;
    std::memcpy(&x, &c.x, sizeof x);
    std::memcpy(&y, &c.y, sizeof y);
    mix(x);
    mix(y);
  }
  mix(n->parts.size());
  for (const auto &part : n->parts) h = Fingerprint(part.get(), h);
  return h;
}

// The large areas found valid lately (by fingerprint and count of vertices): an overlay
// over the pairs of two tables meets each object in several pairs, and checking a detailed
// area again each time was most of such a run. Checking is the work of n log n; a
// fingerprint one pass over the coordinates. Small areas are checked as quickly as known.
constexpr std::size_t kRememberedVertices = 256;
constexpr std::size_t kRememberedAreas = 4096;
std::vector<std::pair<std::uint64_t, std::size_t>> g_validAreas;

bool KnownValid(std::uint64_t print, std::size_t vertices) {
  const auto known = std::make_pair(print, vertices);
  return std::find(g_validAreas.begin(), g_validAreas.end(), known) != g_validAreas.end();
}

void RememberValid(std::uint64_t print, std::size_t vertices) {
  if (g_validAreas.size() >= kRememberedAreas) g_validAreas.erase(g_validAreas.begin());
  g_validAreas.emplace_back(print, vertices);
}

// Whether the geometry is a large area found valid lately (not even converted again).
bool KnownValidArea(const s2_geometry &g) {
  const std::size_t vertices = g.vertexCount();
  return vertices >= kRememberedVertices && g.node() && KnownValid(Fingerprint(g.node(), 0), vertices);
}

// Converts an input, checking areal inputs; empty reason when it may be used.
GeosPtr Prepare(const s2_geometry &g, std::string *reason) {
  GeosPtr p = ToGeos(g);
  if (!p) {
    *reason = TakeGeosError();
    if (reason->empty()) *reason = "the geometry cannot be built";
    return nullptr;
  }
  if (IsAreal(g)) {
    const std::size_t vertices = g.vertexCount();
    const bool large = vertices >= kRememberedVertices && g.node();
    const std::uint64_t print = large ? Fingerprint(g.node(), 0) : 0;
    if (large && KnownValid(print, vertices)) return p;
    std::string text = InvalidityReason(p.get(), GEOSVALID_ALLOW_SELFTOUCHING_RING_FORMING_HOLE);
    if (!text.empty()) {
      *reason = text;
      return nullptr;
    }
    if (large) RememberValid(print, vertices);
  }
  return p;
}

template <typename F>
GeomResult Binary(const s2_geometry &a, const s2_geometry &b, F op) {
  if (!GeosReady()) return Unavailable();
  std::string reason;
  GeosPtr ga = Prepare(a, &reason);
  if (!ga) return Fail(GeomStatus::kInvalidInput, reason);
  GeosPtr gb = Prepare(b, &reason);
  if (!gb) return Fail(GeomStatus::kInvalidInput, reason);
  return Finish(op(GeosHandle(), ga.get(), gb.get()));
}

// The geometry with every coordinate mapped.
template <typename F>
std::shared_ptr<const s2_geometry::Node> MapNode(const s2_geometry::Node *n, F fn) {
  auto out = std::make_shared<s2_geometry::Node>();
  out->type = n->type;
  out->coords.reserve(n->coords.size());
  for (const s2_coord &c : n->coords) out->coords.push_back(fn(c));
  for (const auto &p : n->parts) out->parts.push_back(MapNode(p.get(), fn));
  return out;
}

template <typename F>
s2_geometry MapCoords(const s2_geometry &g, F fn) {
  if (!g.node()) return g;
  return s2_geometry::fromNode(MapNode(g.node(), fn));
}

GEOSGeometry *BufferGeos(const GEOSGeometry *g, double width, int segments) {
  GEOSContextHandle_t h = GeosHandle();
  GEOSBufferParams *params = geos.GEOSBufferParams_create_r(h);
  if (!params) return nullptr;
  const int quadrant = std::max(1, (std::max(3, segments) + 3) / 4);
  geos.GEOSBufferParams_setQuadrantSegments_r(h, params, quadrant);
  geos.GEOSBufferParams_setEndCapStyle_r(h, params, GEOSBUF_CAP_ROUND);
  geos.GEOSBufferParams_setJoinStyle_r(h, params, GEOSBUF_JOIN_ROUND);
  GEOSGeometry *out = geos.GEOSBufferWithParams_r(h, g, params, width);
  geos.GEOSBufferParams_destroy_r(h, params);
  return out;
}

// Every linear piece of a geometry (rings of areas included) as GEOS line strings.
void CollectLinework(const s2_geometry &g, std::vector<s2_geometry> *out) {
  s2_geometry curves = GeomBoundaryCurves(g);
  for (const s2_geometry &c : curves.parts())
    if (!c.isEmpty()) out->push_back(c);
}

}  // namespace

// ---- Interrupt scope -----------------------------------------------------------------------

// Installed once, as GEOS is set up: GEOS calls it between the steps of its work.
void GeosInterruptCheck() {
  if (g_poll.interrupted) return;
  if (!PollGoesOn()) geos.GEOS_interruptRequest();
}

struct GeomInterruptScope::Saved {
  PollState state;
};

GeomInterruptScope::GeomInterruptScope(GeomPoll poll, void *context, double intervalSeconds)
    : saved_(new Saved{g_poll}) {
  g_poll = PollState{};
  g_poll.poll = poll;
  g_poll.context = context;
  g_poll.interval = intervalSeconds;
  g_poll.last = std::chrono::steady_clock::now();
  g_poll.active = poll != nullptr;
  GeosHandle();  // GEOS set up, its interrupt check with it
}

GeomInterruptScope::~GeomInterruptScope() {
  if (GeosReady()) geos.GEOS_interruptCancel();
  g_poll = saved_->state;
  delete saved_;
}

bool GeomInterruptScope::interrupted() const { return g_poll.interrupted; }

// ---- Operations ----------------------------------------------------------------------------

std::string GeomInvalidReason(const s2_geometry &g) {
  if (!GeosReady()) return GeosFailure();
  std::string reason;
  GeosPtr p = Prepare(g, &reason);
  return p ? std::string() : reason;
}

std::string GeomStrictInvalidReason(const s2_geometry &g) {
  GeosPtr p = ToGeosAsWritten(g);
  if (!p) {
    std::string reason = TakeGeosError();
    return reason.empty() ? "the geometry cannot be built" : reason;
  }
  return InvalidityReason(p.get(), 0);
}

namespace {
GEOSGeometry *ValidFormOf(const GEOSGeometry *g, std::string *apartEnd);
}  // namespace

GeomResult GeomRepairAreas(const s2_geometry &g) {
  GeomResult r;
  r.status = GeomStatus::kOk;
  r.geometry = g;
  if (!IsAreal(g)) return r;
  if (!GeosReady()) return Unavailable();
  std::string reason;
  if (KnownValidArea(g) || Prepare(g, &reason)) return r;
  GeosPtr p = ToGeos(g);
  if (!p) return Fail(GeomStatus::kInvalidInput, reason);
  std::string apartEnd;
  GeomResult made = Finish(ValidFormOf(p.get(), &apartEnd));
  if (made.status == GeomStatus::kInterrupted) return made;
  // A repair whose process ran out of memory, or ended on its own without an answer, says
  // nothing of the area: it is no invalid area but work that could not be done.
  if (!made.ok() && apartEnd.rfind(kApartMemoryLead, 0) == 0) return Fail(GeomStatus::kOverBound, apartEnd);
  if (!made.ok() && !apartEnd.empty()) return Fail(GeomStatus::kFailed, apartEnd);
  if (!made.ok()) return Fail(GeomStatus::kInvalidInput, reason + " (" + made.reason + ")");
  // What the rings enclose, plus the original's own lines and points; the edges a
  // collapsed ring leaves behind are not parts of the object.
  s2_geometry areas = made.geometry.getAllPolygons();
  if (areas.isEmpty()) return Fail(GeomStatus::kInvalidInput, reason);
  std::vector<s2_geometry> parts{areas};
  if (!g.getAllCurves().isEmpty()) parts.push_back(g.getAllCurves());
  if (!g.getAllPoints().isEmpty()) parts.push_back(g.getAllPoints());
  r.geometry = parts.size() == 1 ? areas : s2_multifeaturegeometry(parts);
  return r;
}

// ---- Unions apart ---------------------------------------------------------------------------
//
// GEOS looks for an interrupt between the steps of an overlay, but not while it places the
// holes of the result in their shells, which in the last step of a union of many objects
// is a loop of seconds (12 s for the buffers of 200,000 overlapping points, 2 s for a mesh
// of 120 lines inside a ring of 200,000 vertices). A union of many coordinates therefore
// runs in a child process made by fork for it: the child holds the same inputs, makes the union and hands it back in
// GEOS's binary form (every coordinate exactly), while this process waits and polls as
// GEOS's interrupt would. A stop ends the child at once; nothing of it is left.

namespace {

// Unions with fewer coordinates than this run here: their longest step is short, and the
// child's round (a fork, the answer's binary form read back) would cost more than it is
// worth: a dissolve of the 3,230 counties, whose batches each hold some thousands of
// coordinates, took a fifth longer with every batch made apart.
constexpr int kApartCoordinates = 50000;
int g_apartCoordinates = kApartCoordinates;

bool WriteAll(int fd, const void *data, std::size_t size) {
  const char *p = static_cast<const char *>(data);
  while (size > 0) {
    const ssize_t w = ::write(fd, p, size);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return false;
    p += w;
    size -= static_cast<std::size_t>(w);
  }
  return true;
}

// The work one child does: a GEOS function of one geometry (the union of all, the valid
// form of an area).
using GeosUnary = GEOSGeometry *(*)(GEOSContextHandle_t, const GEOSGeometry *);

// The memory a child's work may take beyond what the process held when it was made: an
// area whose rings cross each other thousands of times can make GEOS's noding take
// gigabytes. Past the bound the work fails with a reason of its own. (Not in the
// sanitizer builds: their runtime maps its shadow memory as it goes.)
constexpr std::uint64_t kApartMemoryBytes = std::uint64_t{2} << 30;

// The bound in force: kApartMemoryBytes, or less where CV_APART_MEMORY_LIMIT (bytes) asks
// for less (the tests reach the bound with a small area that way); it is never raised.
std::uint64_t ApartMemoryBytes() {
  static const std::uint64_t bytes = [] {
    const char *given = std::getenv("CV_APART_MEMORY_LIMIT");
    const long long n = given ? std::atoll(given) : 0;
    return n > 0 && static_cast<std::uint64_t>(n) < kApartMemoryBytes ? static_cast<std::uint64_t>(n)
                                                                       : kApartMemoryBytes;
  }();
  return bytes;
}

// The bound as the reasons name it ("2 GiB", "64 MiB").
std::string ApartMemoryText() {
  const std::uint64_t b = ApartMemoryBytes();
  if (b >= (std::uint64_t{1} << 30) && b % (std::uint64_t{1} << 30) == 0) return std::to_string(b >> 30) + " GiB";
  if (b >= (std::uint64_t{1} << 20)) return std::to_string(b >> 20) + " MiB";
  return std::to_string(b) + " bytes";
}

std::string ApartMemoryReason() {
  return std::string(kApartMemoryLead) + " the " + ApartMemoryText() + " it may have";
}

// Set in the child when an allocation failed: a crash after it is the bound's doing.
volatile sig_atomic_t g_allocationFailed = 0;

void NoteAllocationFailure() {
  g_allocationFailed = 1;
  // The allocation is tried once more and then throws, as it would have.
  std::set_new_handler(nullptr);
}

// Exit codes of a child that crashed: after an allocation failed, or not.
constexpr int kChildCrashedOutOfMemory = 4;
constexpr int kChildCrashed = 5;

void ChildCrashed(int) { ::_exit(g_allocationFailed ? kChildCrashedOutOfMemory : kChildCrashed); }

void CatchChildCrashes() {
  // After the program's other zero-filled data (the large data section), not among the
  // small variables a start writes, which would then each take a page of their own.
#if defined(__x86_64__) && defined(__ELF__)
  __attribute__((section(".lbss")))
#endif
  static char altStack[1 << 16];
  stack_t st{};
  st.ss_sp = altStack;
  st.ss_size = sizeof altStack;
  ::sigaltstack(&st, nullptr);
  struct sigaction sa {};
  sa.sa_handler = ChildCrashed;
  sa.sa_flags = SA_ONSTACK;
  sigemptyset(&sa.sa_mask);
  for (int sig : {SIGSEGV, SIGBUS, SIGABRT}) ::sigaction(sig, &sa, nullptr);
  std::set_new_handler(NoteAllocationFailure);
}

#if defined(__SANITIZE_ADDRESS__)
#define CV_BOUND_CHILD_MEMORY 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define CV_BOUND_CHILD_MEMORY 0
#endif
#endif
#ifndef CV_BOUND_CHILD_MEMORY
#define CV_BOUND_CHILD_MEMORY 1
#endif

void BoundChildMemory() {
#if CV_BOUND_CHILD_MEMORY
  std::FILE *statm = std::fopen("/proc/self/statm", "r");
  unsigned long long pages = 0;
  const bool known = statm && std::fscanf(statm, "%llu", &pages) == 1;
  if (statm) std::fclose(statm);
  if (!known) return;
  struct rlimit limit;
  limit.rlim_cur = limit.rlim_max =
      static_cast<rlim_t>(pages * static_cast<unsigned long long>(::sysconf(_SC_PAGESIZE)) + ApartMemoryBytes());
  ::setrlimit(RLIMIT_AS, &limit);
#endif
}

// The child's side: the work's answer, as 'G' and its WKB, or 'E' and GEOS's reason, each
// after its length. Never returns.
[[noreturn]] void RunInChild(int fd, pid_t parent, const GEOSGeometry *input, GeosUnary op) {
  ::prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (::getppid() != parent) ::_exit(2);
  for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) ::signal(sig, SIG_DFL);
  // Nothing of the parent's polls runs here: the parent polls and ends this process.
  geos.GEOS_interruptRegisterCallback(nullptr);
  g_poll = PollState{};
  CatchChildCrashes();
  BoundChildMemory();
  GEOSContextHandle_t h = GeosHandle();
  GEOSGeometry *made = op(h, input);
  char kind = 'E';
  std::string text;
  unsigned char *wkb = nullptr;
  std::size_t size = 0;
  if (made) {
    GEOSWKBWriter *writer = geos.GEOSWKBWriter_create_r(h);
    if (writer) {
      geos.GEOSWKBWriter_setOutputDimension_r(h, writer, 3);
      wkb = geos.GEOSWKBWriter_write_r(h, writer, made, &size);
    }
    if (wkb) kind = 'G';
  }
  if (kind == 'E') {
    text = TakeGeosError();
    if (g_allocationFailed || text.find("bad_alloc") != std::string::npos) text = ApartMemoryReason();
    if (text.empty()) text = "the geometry engine failed";
  }
  const std::uint64_t length = kind == 'G' ? size : text.size();
  const bool sent = WriteAll(fd, &kind, 1) && WriteAll(fd, &length, sizeof length) &&
                    WriteAll(fd, kind == 'G' ? static_cast<const void *>(wkb) : text.data(), length);
  ::_exit(sent ? 0 : 3);
}

// The work made in a child; null (with the reason in *error) when it failed, and
// g_poll.interrupted set when the scope's poll stopped it. `what` names the work in the
// reasons of a child that ended without its answer.
GEOSGeometry *RunApart(const GEOSGeometry *input, GeosUnary op, const char *what, std::string *error,
                       bool *answered = nullptr) {
  if (answered) *answered = false;
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC) != 0) {
    *error = std::string("no pipe for ") + what + ": " + std::strerror(errno);
    return nullptr;
  }
  const pid_t parent = ::getpid();
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(ends[0]);
    RunInChild(ends[1], parent, input, op);
  }
  ::close(ends[1]);
  if (child < 0) {
    *error = std::string("no process for ") + what + ": " + std::strerror(errno);
    ::close(ends[0]);
    return nullptr;
  }
  std::string got;
  char buffer[1 << 16];
  bool stopped = false, ended = false;
  while (!ended) {
    if (!PollGoesOn()) {
      stopped = true;
      break;
    }
    struct pollfd p {ends[0], POLLIN, 0};
    const int r = ::poll(&p, 1, 20);
    if (r < 0 && errno != EINTR) break;
    if (r <= 0) continue;
    const ssize_t n = ::read(ends[0], buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) break;
    if (n == 0) ended = true;
    got.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(ends[0]);
  // A child stopped, or one whose answer cannot be read, is not waited for.
  if (!ended) ::kill(child, SIGKILL);
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  if (stopped) {
    *error = "interrupted";
    return nullptr;
  }
  std::uint64_t length = 0;
  if (got.size() >= 1 + sizeof length) std::memcpy(&length, got.data() + 1, sizeof length);
  if (got.size() < 1 + sizeof length || got.size() - 1 - sizeof length != length) {
    // Why the child ended without its answer: its memory (an allocation failed at the
    // bound before it crashed, or the system killed it: SIGKILL comes from nothing else
    // here, this process sends it only to a child it stopped), or a crash of its own.
    char why[192];
    const int code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    if (code == kChildCrashedOutOfMemory)
      std::snprintf(why, sizeof why, "%s (%s crashed once its memory ran out)", ApartMemoryReason().c_str(), what);
    else if (ended && WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
      std::snprintf(why, sizeof why, "%s the system could give (%s was killed for want of memory)",
                    kApartMemoryLead, what);
    else if (code == kChildCrashed)
      std::snprintf(why, sizeof why, "%s crashed", what);
    else if (WIFSIGNALED(status))
      std::snprintf(why, sizeof why, "%s ended by signal %d", what, WTERMSIG(status));
    else
      std::snprintf(why, sizeof why, "%s ended without its answer (status %d)", what, code);
    *error = why;
    return nullptr;
  }
  const char *body = got.data() + 1 + sizeof length;
  if (answered) *answered = true;
  if (got[0] != 'G') {
    error->assign(body, length);
    return nullptr;
  }
  GEOSContextHandle_t h = GeosHandle();
  GEOSWKBReader *reader = geos.GEOSWKBReader_create_r(h);
  if (!reader) return nullptr;
  GEOSGeometry *made = geos.GEOSWKBReader_read_r(h, reader, reinterpret_cast<const unsigned char *>(body), length);
  geos.GEOSWKBReader_destroy_r(h, reader);
  return made;
}

// Areas with more coordinates than this are made valid in a child: the rings of one that
// crosses itself a great many times (a coastline drawn over itself) keep GEOS's noding
// busy for minutes without a look at its interrupt, and in memory that grows by
// gigabytes; smaller ones are quick.
constexpr int kApartRepairCoordinates = 1000;

// The valid form of an invalid area (GEOS's MakeValid): null with GEOS's error taken, or,
// for an area made apart that failed, with the reason as GEOS's error; g_poll.interrupted
// set when the scope's poll stopped it. *apartEnd says why a repair made apart ended
// without an answer of GEOS's (its memory, a crash), empty when GEOS answered.
GEOSGeometry *ValidFormOf(const GEOSGeometry *g, std::string *apartEnd) {
  apartEnd->clear();
  GEOSContextHandle_t h = GeosHandle();
  if (geos.GEOSGetNumCoordinates_r(h, g) < kApartRepairCoordinates) return geos.GEOSMakeValid_r(h, g);
  std::string error;
  bool answered = false;
  GEOSGeometry *made = RunApart(g, geos.GEOSMakeValid_r, "the repair's process", &error, &answered);
  if (!made && !g_poll.interrupted) {
    if (!answered || error.rfind(kApartMemoryLead, 0) == 0) *apartEnd = error;
    TakeGeosError();
    OnGeosErrorText(error.empty() ? "the geometry engine failed" : error);
  }
  return made;
}

}  // namespace

GeomResult GeomUnaryUnion(const std::vector<s2_geometry> &inputs) {
  if (!GeosReady()) return Unavailable();
  std::vector<GEOSGeometry *> parts;
  GEOSContextHandle_t h = GeosHandle();
  for (const s2_geometry &g : inputs) {
    if (g.isEmpty()) continue;
    std::string reason;
    GeosPtr p = Prepare(g, &reason);
    if (!p) {
      for (GEOSGeometry *q : parts) geos.GEOSGeom_destroy_r(h, q);
      return Fail(GeomStatus::kInvalidInput, reason);
    }
    parts.push_back(p.release());
  }
  GeosPtr all(geos.GEOSGeom_createCollection_r(h, GEOS_GEOMETRYCOLLECTION,
                                          parts.empty() ? nullptr : parts.data(),
                                          static_cast<unsigned>(parts.size())));
  if (!all) return Finish(nullptr);
  if (geos.GEOSGetNumCoordinates_r(h, all.get()) < g_apartCoordinates) return Finish(geos.GEOSUnaryUnion_r(h, all.get()));
  std::string error;
  GEOSGeometry *made = RunApart(all.get(), geos.GEOSUnaryUnion_r, "the union's process", &error);
  if (!made) {
    if (g_poll.interrupted) return Fail(GeomStatus::kInterrupted, "interrupted");
    TakeGeosError();
    return Fail(GeomStatus::kFailed, error.empty() ? "the geometry engine failed" : error);
  }
  return Finish(made);
}

int SetUnionApartCoordinates(int coordinates) {
  const int was = g_apartCoordinates;
  g_apartCoordinates = coordinates > 0 ? coordinates : kApartCoordinates;
  return was;
}

GeomResult GeomUnion(const s2_geometry &a, const s2_geometry &b) {
  return Binary(a, b, geos.GEOSUnion_r);
}

GeomResult GeomIntersection(const s2_geometry &a, const s2_geometry &b) {
  return Binary(a, b, geos.GEOSIntersection_r);
}

GeomResult GeomIntersectionOfRepaired(const s2_geometry &a, const s2_geometry &b) {
  if (!GeosReady()) return Unavailable();
  GeosPtr ga = ToGeos(a), gb = ToGeos(b);
  if (ga && gb) {
    GeomResult r = Finish(geos.GEOSIntersection_r(GeosHandle(), ga.get(), gb.get()));
    if (r.ok() || r.status == GeomStatus::kInterrupted) return r;
  } else {
    TakeGeosError();
  }
  return GeomIntersection(a, b);
}

GeomResult GeomDifference(const s2_geometry &a, const s2_geometry &b) {
  return Binary(a, b, geos.GEOSDifference_r);
}

namespace {

// The geometry with each polygon that encloses nothing (its rings along one line, or at
// one place) given as its rings' lines; false when it has none.
bool FlatPolygonsAsLines(const s2_geometry &g, s2_geometry *out) {
  if (!IsAreal(g)) return false;
  const s2_geometry polygons = g.getAllPolygons();
  std::vector<s2_polygon> kept;
  std::vector<s2_geometry> parts;
  for (int i = 0; i < polygons.nPolygons(); ++i) {
    const s2_polygon p = polygons.getPolygon(i);
    if (GeomArea(p) != 0) {
      kept.push_back(p);
      continue;
    }
    // Each ring as its line, or as its point when all its nodes are one.
    for (const auto &ring : p.node()->parts) {
      if (ring->coords.size() == 1) {
        parts.push_back(s2_point(ring->coords[0]));
      } else if (ring->coords.size() >= 2) {
        s2_coordList l;
        l.coords() = ring->coords;
        parts.push_back(s2_curve(l));
      }
    }
  }
  if (parts.empty()) return false;
  if (!kept.empty()) parts.push_back(s2_multipolygon(kept));
  if (!g.getAllCurves().isEmpty()) parts.push_back(g.getAllCurves());
  if (!g.getAllPoints().isEmpty()) parts.push_back(g.getAllPoints());
  *out = s2_multifeaturegeometry(parts);
  return true;
}

}  // namespace

GeomResult GeomBuffer(const s2_geometry &g, double width, int segments) {
  if (!GeosReady()) return Unavailable();
  // A ring that encloses nothing is buffered outwards as the line or the point it is, as
  // GEOS buffers such a polygon when it takes it as given; inwards nothing is left of it.
  s2_geometry lines;
  if (width > 0 && FlatPolygonsAsLines(g, &lines)) return GeomBuffer(lines, width, segments);
  std::string reason;
  GeosPtr p = Prepare(g, &reason);
  if (!p) return Fail(GeomStatus::kInvalidInput, reason);
  return Finish(BufferGeos(p.get(), width, segments));
}

GeomResult GeomBufferXY(const s2_geometry &g, double xWidth, double yWidth, int segments) {
  xWidth = std::fabs(xWidth) * (yWidth < 0 ? -1 : 1);
  if (xWidth == 0 || yWidth == 0 || xWidth == yWidth) return GeomBuffer(g, yWidth, segments);
  // Scale x about the centre so that the x extent becomes the y extent.
  const s2_envelope e = g.getEnvelope();
  const double cx = (e.minX + e.maxX) / 2;
  const double k = yWidth / xWidth;
  s2_geometry scaled = MapCoords(g, [&](const s2_coord &c) {
    return s2_coord(cx + (c.x - cx) * k, c.y, c.z, c.m);
  });
  GeomResult r = GeomBuffer(scaled, yWidth, segments);
  if (!r.ok()) return r;
  r.geometry = MapCoords(r.geometry, [&](const s2_coord &c) {
    return s2_coord(cx + (c.x - cx) / k, c.y, c.z, c.m);
  });
  return r;
}

GeomResult GeomConvexHull(const s2_geometry &g) {
  if (!GeosReady()) return Unavailable();
  GeosPtr p = ToGeos(g);
  if (!p) return Fail(GeomStatus::kInvalidInput, TakeGeosError());
  return Finish(geos.GEOSConvexHull_r(GeosHandle(), p.get()));
}

bool GeomNearestPoints(const s2_geometry &a, const s2_geometry &b, s2_coord *pa, s2_coord *pb) {
  if (!GeosReady()) return false;
  GeosPtr ga = ToGeos(a), gb = ToGeos(b);
  if (!ga || !gb) {
    TakeGeosError();
    return false;
  }
  GEOSContextHandle_t h = GeosHandle();
  GEOSCoordSequence *seq = geos.GEOSNearestPoints_r(h, ga.get(), gb.get());
  TakeGeosError();
  if (!seq) return false;
  double x = 0, y = 0;
  geos.GEOSCoordSeq_getXY_r(h, seq, 0, &x, &y);
  *pa = s2_coord(x, y);
  geos.GEOSCoordSeq_getXY_r(h, seq, 1, &x, &y);
  *pb = s2_coord(x, y);
  geos.GEOSCoordSeq_destroy_r(h, seq);
  return true;
}

namespace {

// A predicate between two geometries. Rings that cross themselves or each other (as real
// data has them) can leave the library unable to decide; the question is then asked again
// of the repaired shapes, which cover the same area. -1 when even they cannot be decided.
template <typename Predicate>
int DecidePredicate(const s2_geometry &a, const s2_geometry &b, Predicate predicate) {
  if (!GeosReady()) return -1;
  GeosPtr ga = ToGeos(a), gb = ToGeos(b);
  if (!ga || !gb) return -1;
  char r = predicate(GeosHandle(), ga.get(), gb.get());
  TakeGeosError();
  if (r != 2) return r;
  GeosPtr va(geos.GEOSMakeValid_r(GeosHandle(), ga.get()));
  GeosPtr vb(geos.GEOSMakeValid_r(GeosHandle(), gb.get()));
  TakeGeosError();
  if (!va || !vb) return -1;
  r = predicate(GeosHandle(), va.get(), vb.get());
  TakeGeosError();
  return r == 2 ? -1 : r;
}

}  // namespace

int GeomCovers(const s2_geometry &a, const s2_geometry &b) {
  return DecidePredicate(a, b, [](GEOSContextHandle_t h, const GEOSGeometry *x, const GEOSGeometry *y) {
    return geos.GEOSCovers_r(h, x, y);
  });
}

int GeomIntersects(const s2_geometry &a, const s2_geometry &b) {
  return DecidePredicate(a, b, [](GEOSContextHandle_t h, const GEOSGeometry *x, const GEOSGeometry *y) {
    return geos.GEOSIntersects_r(h, x, y);
  });
}

GeomPrepared::~GeomPrepared() {
  if (prepared_) geos.GEOSPreparedGeom_destroy_r(GeosHandle(), static_cast<const GEOSPreparedGeometry *>(prepared_));
  if (geos_) geos.GEOSGeom_destroy_r(GeosHandle(), static_cast<GEOSGeometry *>(geos_));
}

std::unique_ptr<GeomPrepared> GeomPrepare(const s2_geometry &g) {
  if (!GeosReady()) return nullptr;
  GeosPtr p = ToGeos(g);
  if (!p) {
    TakeGeosError();
    return nullptr;
  }
  std::unique_ptr<GeomPrepared> out(new GeomPrepared);
  out->prepared_ = geos.GEOSPrepare_r(GeosHandle(), p.get());
  TakeGeosError();
  if (!out->prepared_) return nullptr;
  out->geometry_ = g;
  out->geos_ = p.release();
  return out;
}

int GeomPreparedIntersects(const GeomPrepared &a, const s2_geometry &b) {
  if (!GeosReady()) return -1;
  GeosPtr gb = ToGeos(b);
  if (!gb) {
    TakeGeosError();
    return -1;
  }
  const char r = geos.GEOSPreparedIntersects_r(GeosHandle(), static_cast<const GEOSPreparedGeometry *>(a.prepared_),
                                               gb.get());
  TakeGeosError();
  // What GEOS cannot decide so (a geometry whose edges it cannot follow) is decided as an
  // unprepared test decides it, the inputs made valid where they must be.
  return r == 2 ? GeomIntersects(a.geometry_, b) : r;
}

double GeomArea(const s2_geometry &g) {
  // Reached only after an operation that needed GEOS succeeded.
  if (!GeosReady()) return 0;
  GeosPtr p = ToGeos(g);
  double area = 0;
  if (p) geos.GEOSArea_r(GeosHandle(), p.get(), &area);
  TakeGeosError();
  return area;
}

s2_geometry GeomBoundaryCurves(const s2_geometry &g) {
  std::vector<s2_curve> curves;
  for (const s2_geometry &part : g.parts()) {
    switch (part.getType()) {
      case kS2CurveSegment: case kS2Curve: case kS2Ring: {
        s2_coordList l;
        l.coords() = part.allCoords();
        if (l.size() >= 2) curves.push_back(s2_curve(l));
        break;
      }
      case kS2Polygon:
        for (const auto &ring : part.node()->parts) {
          s2_coordList l;
          l.coords() = ring->coords;
          if (l.size() >= 2) curves.push_back(s2_curve(l));
        }
        break;
      case kS2MultiCurve: case kS2MultiPolygon: case kS2Mixed:
        for (const s2_geometry &c : GeomBoundaryCurves(part).parts()) {
          s2_coordList l;
          l.coords() = c.allCoords();
          curves.push_back(s2_curve(l));
        }
        break;
      default:
        break;
    }
  }
  return s2_multicurve(curves);
}

GeomResult GeomNode(const std::vector<s2_geometry> &inputs) {
  if (!GeosReady()) return Unavailable();
  std::vector<s2_geometry> lines;
  for (const s2_geometry &g : inputs) CollectLinework(g, &lines);
  std::vector<s2_curve> curves;
  for (const s2_geometry &l : lines) {
    s2_coordList c;
    c.coords() = l.allCoords();
    curves.push_back(s2_curve(c));
  }
  GeosPtr all = ToGeos(s2_multicurve(curves));
  if (!all) return Fail(GeomStatus::kFailed, TakeGeosError());
  return Finish(geos.GEOSNode_r(GeosHandle(), all.get()));
}

GeomResult GeomPolygonize(const std::vector<s2_geometry> &inputs) {
  GeomResult noded = GeomNode(inputs);
  if (!noded.ok()) return noded;
  std::vector<GeosPtr> owned;
  std::vector<const GEOSGeometry *> raw;
  for (const s2_geometry &c : noded.geometry.parts()) {
    GeosPtr p = ToGeos(c);
    if (!p) continue;
    raw.push_back(p.get());
    owned.push_back(std::move(p));
  }
  return Finish(geos.GEOSPolygonize_r(GeosHandle(), raw.empty() ? nullptr : raw.data(),
                                 static_cast<unsigned>(raw.size())));
}

GeomResult GeomSharedLinework(const s2_geometry &a, const s2_geometry &b) {
  if (!GeosReady()) return Unavailable();
  s2_geometry la = GeomBoundaryCurves(a), lb = GeomBoundaryCurves(b);
  GeosPtr ga = ToGeos(la), gb = ToGeos(lb);
  if (!ga || !gb) return Fail(GeomStatus::kFailed, TakeGeosError());
  GeosPtr common(geos.GEOSIntersection_r(GeosHandle(), ga.get(), gb.get()));
  if (!common) return Finish(nullptr);
  GeomResult all = Finish(geos.GEOSGeom_clone_r(GeosHandle(), common.get()));
  if (!all.ok()) return all;
  // Only the linear parts count: points where the boundaries merely cross are dropped.
  s2_geometry curves = all.geometry.getAllCurves();
  if (curves.isEmpty()) {
    all.geometry = curves;
    return all;
  }
  GeosPtr gc = ToGeos(curves);
  if (!gc) return Fail(GeomStatus::kFailed, TakeGeosError());
  return Finish(geos.GEOSLineMerge_r(GeosHandle(), gc.get()));
}

GeomResult GeomSnap(const s2_geometry &a, const s2_geometry &b, double tolerance) {
  if (!GeosReady()) return Unavailable();
  GeosPtr ga = ToGeos(a), gb = ToGeos(b);
  if (!ga || !gb) return Fail(GeomStatus::kFailed, TakeGeosError());
  return Finish(geos.GEOSSnap_r(GeosHandle(), ga.get(), gb.get(), tolerance));
}

s2_geometry GeomThin(const s2_geometry &g, double tolerance) {
  if (tolerance <= 0 || !g.node()) return g;
  auto thin = [&](const std::vector<s2_coord> &in, bool ring) {
    std::vector<s2_coord> out;
    for (std::size_t i = 0; i < in.size(); ++i) {
      const bool end = i + 1 == in.size();
      if (!out.empty() && !end && std::hypot(in[i].x - out.back().x, in[i].y - out.back().y) < tolerance)
        continue;
      out.push_back(in[i]);
    }
    if (ring && out.size() < 4) return std::vector<s2_coord>{};
    return out;
  };
  std::function<std::shared_ptr<const s2_geometry::Node>(const s2_geometry::Node *)> walk =
      [&](const s2_geometry::Node *n) -> std::shared_ptr<const s2_geometry::Node> {
    auto out = std::make_shared<s2_geometry::Node>();
    out->type = n->type;
    if (n->type == kS2Ring) out->coords = thin(n->coords, true);
    else if (n->type == kS2CurveSegment || n->type == kS2Curve) out->coords = thin(n->coords, false);
    else out->coords = n->coords;
    for (const auto &p : n->parts) {
      auto q = walk(p.get());
      if (n->type == kS2Polygon && q->coords.empty()) {
        if (out->parts.empty()) return std::make_shared<s2_geometry::Node>(s2_geometry::Node{kS2Polygon, {}, {}});
        continue;  // a collapsed hole
      }
      if (n->type == kS2MultiPolygon && q->parts.empty()) continue;
      out->parts.push_back(q);
    }
    return out;
  };
  return s2_geometry::fromNode(walk(g.node()));
}

}  // namespace cv::geom
