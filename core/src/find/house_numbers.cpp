// House numbers on street segments: taking the number off a typed address, deciding
// which side of a segment holds it (left and right ranges, by parity), where along the
// segment it lies (kept away from the ends by an inset), and the address point set off
// the street to that side.
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "find/find_engine.h"
#include "foundation/mbstring.h"
#include "objects/object_record.h"

namespace cv {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsLetter(char c) {
  const int u = static_cast<unsigned char>(c);
  return CharToUpper(u) != CharToLower(u);
}

// A base-10 integer at p (an optional sign, then digits); the end in *end. False
// without digits.
bool ReadNumber(const char *p, std::int32_t *n, const char **end) {
  const char *q = p;
  bool negative = false;
  if (*q == '-' || *q == '+') negative = *q++ == '-';
  if (!IsDigit(*q)) return false;
  std::int64_t v = 0;
  while (IsDigit(*q)) {
    if (v < 1000000000000LL) v = v * 10 + (*q - '0');
    ++q;
  }
  if (v > 2147483647LL) v = 2147483647LL;
  *n = static_cast<std::int32_t>(negative ? -v : v);
  *end = q;
  return true;
}

bool SameParity(std::int64_t a, std::int64_t b) { return ((a - b) % 2) == 0; }

bool Between(std::int32_t n, std::int32_t a, std::int32_t b) {
  return a <= b ? (n >= a && n <= b) : (n >= b && n <= a);
}

std::int32_t ClampToInt(double v) {
  if (!(v == v)) return 0;
  if (v > 2147483647.0) return 2147483647;
  if (v < -2147483648.0) return static_cast<std::int32_t>(-2147483647 - 1);
  return static_cast<std::int32_t>(v);
}

}  // namespace

int ParseHouseNumber(char *address, std::int32_t *number, int numberLast) {
  const char *p = address;
  while (IsBlank(*p)) ++p;
  if (!*p) return 0;
  std::int32_t n = 0;
  if (!numberLast) {
    const char *q = nullptr;
    if (!IsDigit(*p) || !ReadNumber(p, &n, &q)) return 0;
    if (IsLetter(*q)) {
      while (*q && !IsBlank(*q)) ++q;  // a suffix such as 12A
      while (IsBlank(*q)) ++q;
    } else {
      while (IsBlank(*q)) ++q;
      if (*q == '-') {  // a number range: 12-14, 12 - 14
        ++q;
        while (IsBlank(*q)) ++q;
        while (*q && !IsBlank(*q)) ++q;
        while (IsBlank(*q)) ++q;
      }
    }
    if (!*q) return 0;
    std::memmove(address, q, std::strlen(q) + 1);
    *number = n;
    return 1;
  }
  // Number last: words from the end, a dash a word of its own.
  struct Word {
    std::size_t start, end;
  };
  std::vector<Word> words;
  const std::size_t length = std::strlen(address);
  std::size_t i = static_cast<std::size_t>(p - address);
  while (i < length) {
    while (i < length && IsBlank(address[i])) ++i;
    if (i >= length) break;
    if (address[i] == '-') {
      words.push_back({i, i + 1});
      ++i;
      continue;
    }
    const std::size_t s = i;
    while (i < length && !IsBlank(address[i]) && address[i] != '-') ++i;
    words.push_back({s, i});
  }
  if (words.size() < 2) return 0;
  std::size_t numberWord = words.size() - 1;
  if (words.size() >= 2 && address[words[words.size() - 2].start] == '-' &&
      words[words.size() - 2].end - words[words.size() - 2].start == 1) {
    if (words.size() < 4) return 0;  // the number before the dash and a street before it
    numberWord = words.size() - 3;
  }
  if (numberWord < 1) return 0;
  const char *q = nullptr;
  const char *w = address + words[numberWord].start;
  if (!IsDigit(*w) || !ReadNumber(w, &n, &q)) return 0;
  std::size_t cut = words[numberWord].start;
  while (cut > 0 && IsBlank(address[cut - 1])) --cut;
  const std::size_t from = static_cast<std::size_t>(p - address);
  std::memmove(address, address + from, cut - from);
  address[cut - from] = '\0';
  *number = n;
  return 1;
}

int ClassifyHouseNumber(std::int32_t n, std::int32_t leftFrom, std::int32_t leftTo, std::int32_t rightFrom,
                        std::int32_t rightTo) {
  if (Between(n, rightFrom, rightTo) && SameParity(n, rightFrom) && SameParity(n, rightTo)) return 2;
  if (Between(n, leftFrom, leftTo) && SameParity(n, leftFrom) && SameParity(n, leftTo)) return 1;
  return 0;
}

double HouseNumberPercent(int side, std::int32_t n, double insetPercent, std::int32_t leftFrom, std::int32_t leftTo,
                          std::int32_t rightFrom, std::int32_t rightTo) {
  std::int64_t from = 0, to = 0;
  if (side == 1) {
    from = leftFrom;
    to = leftTo;
  } else if (side == 2) {
    from = rightFrom;
    to = rightTo;
  } else {
    return 50;
  }
  const std::int64_t span = to - from;
  if (span == 0) return 50;
  const double low = static_cast<double>(from < to ? from : to);
  double pct = insetPercent + std::fabs((n - low) * (100 - 2 * insetPercent) / static_cast<double>(span));
  if (span < 0) pct = 100 - pct;
  if (pct < 0) pct = 0;
  if (pct > 100) pct = 100;
  return pct;
}

std::int64_t HouseNumberDistance(std::int32_t n, std::int32_t a, std::int32_t b, std::int32_t c, std::int32_t d) {
  std::int64_t best = std::llabs(static_cast<std::int64_t>(n) - a);
  for (std::int32_t v : {b, c, d}) {
    const std::int64_t e = std::llabs(static_cast<std::int64_t>(n) - v);
    if (e < best) best = e;
  }
  return best;
}

void OffsetAddressPoint(int side, IntPoint *point, double offset, int offsetUnits, const IntPoint *start,
                        const IntPoint *end, const CoordSys *cs) {
  if (!(offset > 0) || (side != 1 && side != 2)) return;
  // The offset amounts are measured at fixed places of the segment: across Y at its start,
  // across X at its end, each a segment stretched to the offset in its units.
  // Plane systems measure in the plane; longitude/latitude on the sphere.
  const int method = GetCoordSysProjection(cs) == kProjLongLat ? kMeasureSpherical : kMeasureCartesian;
  double dX = 0, dY = 0, unused = 0;
  if (!SetIntSegmentLength(start, offset, &unused, &dY, cs, offsetUnits, method)) return;
  if (!SetIntSegmentLength(end, offset, &dX, &unused, cs, offsetUnits, method)) return;
  // The point moves square to the segment, to the left of the way it runs for side 1, to
  // the right for side 2, in coordinates (x east, y north) whichever way the internal grid
  // runs: a street along an axis keeps the point level with the number's place on it.
  DblPoint ends[2];
  const IntPoint both[2] = {*start, *end};
  IntPointsToCoords(both, ends, cs, 2);
  const double ux = ends[1].x - ends[0].x, uy = ends[1].y - ends[0].y;
  const double length = std::hypot(ux, uy);
  if (!(length > 0)) return;
  const double sign = side == 1 ? 1 : -1;
  DblPoint at;
  IntPointsToCoords(point, &at, cs, 1);
  at.x += sign * (-uy / length) * dX;
  at.y += sign * (ux / length) * dY;
  CoordsToIntPoints(&at, point, cs, 1);
}

int ComputeAddressPoint(const ObjectRecord *object, const CoordSys *cs, std::int32_t n, std::int32_t leftFrom,
                        std::int32_t leftTo, std::int32_t rightFrom, std::int32_t rightTo, IntPoint *point,
                        double insetPercent, double offset, int offsetUnits) {
  const int side = ClassifyHouseNumber(n, leftFrom, leftTo, rightFrom, rightTo);
  if (object->type == kObjLine && side != 0) {
    const LineTail &l = object->u.line;
    const double pct = HouseNumberPercent(side, n, insetPercent, leftFrom, leftTo, rightFrom, rightTo);
    point->x = ClampToInt(std::floor(l.x1 + pct * (static_cast<double>(l.x2) - l.x1) / 100 + 0.5));
    point->y = ClampToInt(std::floor(l.y1 + pct * (static_cast<double>(l.y2) - l.y1) / 100 + 0.5));
    const IntPoint a{l.x1, l.y1}, b{l.x2, l.y2};
    OffsetAddressPoint(side, point, offset, offsetUnits, &a, &b, cs);
    return 1;
  }
  if (object->type == kObjPolyline && side != 0 && object->nodeBlock && object->u.poly.sectionCount > 0) {
    const double pct = HouseNumberPercent(side, n, insetPercent, leftFrom, leftTo, rightFrom, rightTo);
    // Segments measured as |dx| + |dy| in the table's coordinates, so that the place along
    // the street does not depend on how the table's integer grid is scaled on each axis.
    struct Segment {
      IntPoint a, b;
      DblPoint ca, cb;
      double length;
    };
    std::vector<Segment> segments;
    const ObjectSection *sections = LockObjectSections(const_cast<ObjectRecord *>(object), 0);
    for (std::int32_t s = 0; s < object->u.poly.sectionCount; ++s) {
      const IntPoint *nodes = SectionNodes(object->nodeBlock, &sections[s]);
      for (std::int32_t k = 0; k + 1 < sections[s].nodeCount; ++k) {
        Segment g{nodes[k], nodes[k + 1], {}, {}, 0};
        IntPointsToCoords(&g.a, &g.ca, cs, 1);
        IntPointsToCoords(&g.b, &g.cb, cs, 1);
        g.length = std::fabs(g.cb.x - g.ca.x) + std::fabs(g.cb.y - g.ca.y);
        segments.push_back(g);
      }
    }
    if (!segments.empty()) {
      double total = 0;
      for (const Segment &g : segments) total += g.length;
      double rest = total * pct / 100;
      const Segment *holder = nullptr;
      for (const Segment &g : segments) {
        if (rest < g.length && g.length != 0) {
          holder = &g;
          break;
        }
        rest -= g.length;
      }
      if (!holder) {
        const Segment &last = segments.back();
        *point = last.b;
        OffsetAddressPoint(side, point, offset, offsetUnits, &last.a, &last.b, cs);
        return 1;
      }
      const double f = rest / holder->length;
      const DblPoint at{holder->ca.x + (holder->cb.x - holder->ca.x) * f, holder->ca.y + (holder->cb.y - holder->ca.y) * f};
      CoordsToIntPoints(&at, point, cs, 1);
      OffsetAddressPoint(side, point, offset, offsetUnits, &holder->a, &holder->b, cs);
      return 1;
    }
  }
  GetObjectCentroid(object, point);
  return 1;
}

}  // namespace cv
