// Well-known binary into the translator geometry tree. Every count is checked against the
// bytes that remain before anything is reserved for it, so a damaged or hostile count
// never makes the reader allocate or read beyond the bytes it was given.
#include "tables/formats/translator/translator_geometry.h"

#include <cmath>

#include "byte_order.h"

namespace cv {

namespace {

// The outermost geometry is depth 0. The limit bounds the recursion of Geometry, and with it the
// stack that nested input can use.
constexpr int kMaxDepth = 32;

// A cursor over bytes it does not own, which must outlive it. Each read checks left_ before
// touching p_ and moves both together; a false result passes up through all callers and ends the
// read.
class WkbReader {
 public:
  WkbReader(const std::uint8_t *bytes, std::size_t size) : p_(bytes), left_(size) {}

  bool Fail(const char *why) {
    // Only the first reason is kept. Returning false lets a caller fail and leave in one
    // statement.
    if (why_.empty()) why_ = why;
    return false;
  }
  const std::string &why() const { return why_; }
  std::size_t left() const { return left_; }

  bool Byte(std::uint8_t *out) {
    if (left_ < 1) return Fail("the geometry ends early");
    *out = *p_++;
    --left_;
    return true;
  }
  bool U32(std::uint32_t *out) {
    if (left_ < 4) return Fail("the geometry ends early");
    std::uint32_t v = GetU32(p_);
    // Reverses the four bytes for big-endian data: a count stored as 00 00 00 02 arrives as
    // 0x02000000 and becomes 2.
    if (big_) v = (v >> 24) | ((v >> 8) & 0xFF00u) | ((v << 8) & 0xFF0000u) | (v << 24);
    *out = v;
    p_ += 4;
    left_ -= 4;
    return true;
  }
  bool Double(double *out) {
    if (left_ < 8) return Fail("the geometry ends early");
    std::uint8_t b[8];
    for (int i = 0; i < 8; ++i) b[i] = big_ ? p_[7 - i] : p_[i];
    *out = GetDouble(b);
    p_ += 8;
    left_ -= 8;
    return true;
  }
  // A count of items of at least `each` bytes: refused when the bytes cannot hold them.
  bool Count(std::uint32_t *out, std::size_t each) {
    if (!U32(out)) return false;
    // Divides instead of multiplying, so a huge count cannot overflow the test. With 40 bytes left
    // and 16 per point, 2 passes and 3 is refused.
    if (each && *out > left_ / each) return Fail("a count goes beyond the geometry's bytes");
    return true;
  }

  // One coordinate sequence of n points with the given ordinates per point.
  bool Points(std::uint32_t n, int ordinates, bool hasZ, bool hasM, TranslatorGeometry *g) {
    // Callers pass 1 or an n already checked by Count, which keeps this reservation within the
    // size of the input.
    g->coords.reserve(n);
    if (hasZ) g->z.reserve(n);
    for (std::uint32_t i = 0; i < n; ++i) {
      double x = 0, y = 0, z = 0, m = 0;
      if (!Double(&x) || !Double(&y)) return false;
      if (hasZ && !Double(&z)) return false;
      // M is read only to step over it; otherwise the next point's x would be taken from it.
      if (hasM && !Double(&m)) return false;
      (void)ordinates;
      g->coords.push_back(DblPoint{x, y});
      if (hasZ) g->z.push_back(z);
    }
    g->dimension = hasZ ? 3 : 2;
    return true;
  }

  bool Geometry(TranslatorGeometry *g, int depth) {
    if (depth > kMaxDepth) return Fail("the geometry nests too deeply");
    std::uint8_t order = 0;
    if (!Byte(&order)) return false;
    if (order > 1) return Fail("the geometry has no byte order");
    // Set anew for each nested geometry, since each member brings its own order byte.
    big_ = order == 0;
    std::uint32_t code = 0;
    if (!U32(&code)) return false;
    bool hasZ = (code & 0x80000000u) != 0, hasM = (code & 0x40000000u) != 0;
    if (code & 0x20000000u) {  // an SRID follows (extended form)
      std::uint32_t srid = 0;
      // The SRID is read to move past it and then dropped.
      if (!U32(&srid)) return false;
    }
    code &= 0x0FFFFFFFu;
    // The thousands tell the ordinates and the rest the shape: 3001 is series 3, base 1, a point
    // with Z and M, so 4 ordinates and 32 bytes. The flag bits read above can add Z or M to any
    // series.
    const std::uint32_t series = code / 1000;
    const std::uint32_t base = code % 1000;
    if (series > 3) return Fail("the geometry type is unknown");
    if (series == 1 || series == 3) hasZ = true;
    if (series == 2 || series == 3) hasM = true;
    const int ordinates = 2 + (hasZ ? 1 : 0) + (hasM ? 1 : 0);
    const std::size_t pointBytes = static_cast<std::size_t>(ordinates) * 8;
    const bool bigHere = big_;
    *g = TranslatorGeometry{};
    switch (base) {
      case 1: {  // point
        if (!Points(1, ordinates, hasZ, hasM, g)) return false;
        // An empty point is written with NaN coordinates; it becomes kind 0, so an aggregate
        // leaves it out.
        if (std::isnan(g->coords[0].x) || std::isnan(g->coords[0].y)) {
          *g = TranslatorGeometry{};  // the empty point
          return true;
        }
        g->kind = kTrGeometryPoint;
        return true;
      }
      case 2: {  // line string
        std::uint32_t n = 0;
        if (!Count(&n, pointBytes) || !Points(n, ordinates, hasZ, hasM, g)) return false;
        g->kind = n ? kTrGeometryLine : kTrGeometryNone;
        return true;
      }
      case 3:     // polygon
      case 17: {  // triangle
        std::uint32_t rings = 0;
        // Each ring takes at least the 4 bytes of its own point count.
        if (!Count(&rings, 4)) return false;
        std::vector<TranslatorGeometry> read;
        for (std::uint32_t r = 0; r < rings; ++r) {
          TranslatorGeometry ring;
          std::uint32_t n = 0;
          big_ = bigHere;
          if (!Count(&n, pointBytes) || !Points(n, ordinates, hasZ, hasM, &ring)) return false;
          // Empty rings are dropped, so an outer ring with one empty hole reads as a plain
          // one-ring polygon.
          if (n == 0) continue;
          ring.kind = kTrGeometryPolygon;
          read.push_back(std::move(ring));
        }
        if (read.empty()) return true;
        // The single ring becomes the geometry itself, with its kind, coordinates and heights
        // already set.
        if (read.size() == 1) {
          *g = std::move(read[0]);
          return true;
        }
        // The donut's own coords stay empty; the points are in its parts, in the order read.
        g->kind = kTrGeometryDonut;
        g->dimension = hasZ ? 3 : 2;
        g->parts = std::move(read);
        return true;
      }
      case 4:    // multipoint
      case 5:    // multi line string
      case 6:    // multipolygon
      case 7:    // collection
      case 15:   // polyhedral surface
      case 16: { // triangulated irregular network
        std::uint32_t n = 0;
        if (!Count(&n, 5)) return false;  // each member has at least its order and type
        for (std::uint32_t i = 0; i < n; ++i) {
          TranslatorGeometry member;
          if (!Geometry(&member, depth + 1)) return false;
          if (member.kind != kTrGeometryNone) g->parts.push_back(std::move(member));
        }
        // Members have overwritten big_ with their own order, so this geometry's is put back.
        big_ = bigHere;
        // When no member is left, the kind stays 0, so an outer aggregate drops this one too.
        if (!g->parts.empty()) {
          g->kind = kTrGeometryAggregate;
          g->dimension = hasZ ? 3 : 2;
        }
        return true;
      }
      default:
        return Fail("the geometry type is unknown");
    }
  }

 private:
  const std::uint8_t *p_;
  std::size_t left_;
  bool big_ = false;
  std::string why_;
};

}  // namespace

// Null or empty input succeeds with kind 0. The tree is built in a local and moved out only at the
// end, so after a failure *out is empty, not half read.
bool ReadTranslatorGeometry(const std::uint8_t *bytes, std::size_t size, TranslatorGeometry *out,
                            std::string *why) {
  if (!out) return false;
  *out = TranslatorGeometry{};
  if (!bytes || size == 0) return true;  // no geometry
  WkbReader reader(bytes, size);
  TranslatorGeometry g;
  bool ok = reader.Geometry(&g, 0);
  // The outermost geometry has to use up the input exactly; Fail supplies both the false and the
  // reason.
  if (ok && reader.left() != 0) ok = reader.Fail("bytes follow the geometry");
  if (!ok) {
    if (why) *why = reader.why();
    return false;
  }
  *out = std::move(g);
  return true;
}

}  // namespace cv
