// Segment and run clipping against a rectangle. The segment clipper moves the outside end
// onto one boundary at a time (outcodes); the run clipper passes every point through four
// boundary stages (left, right, top, bottom) one at a time, emitting a crossing wherever an
// edge changes sides, so a ring comes out as one ring whose cut-off parts run along the
// boundary. Runs of inside points skip the stages.
#include "render/clipping.h"

#include <utility>

#include "foundation/numbers.h"

namespace cv {

int ClipOutcode(const IntPoint &p, const IntRect &r) {
  int code = 0;
  if (p.x < r.x1)
    code = 1;
  else if (p.x > r.x2)
    code = 2;
  if (p.y < r.y1)
    code |= 4;
  else if (p.y > r.y2)
    code |= 8;
  return code;
}

std::uint16_t ClipSegmentToRect(const IntPoint in[2], IntPoint out[2], const IntRect *rect) {
  const IntRect &r = *rect;
  IntPoint a = in[0], b = in[1];
  bool swapped = false;
  bool accept = false;
  // Every step settles one boundary; rounding can at worst bring back a corner case, so a
  // few rounds always decide.
  for (int round = 0; round < 8; ++round) {
    int c0 = ClipOutcode(a, r), c1 = ClipOutcode(b, r);
    if ((c0 | c1) == 0) {
      accept = true;
      break;
    }
    if (c0 & c1) break;
    if (c0 == 0) {
      std::swap(a, b);
      std::swap(c0, c1);
      swapped = !swapped;
    }
    double x0 = a.x, y0 = a.y, x1 = b.x, y1 = b.y;
    if (c0 & 1) {
      a.y = RoundToInt(y0 + (r.x1 - x0) * (y1 - y0) / (x1 - x0));
      a.x = r.x1;
    } else if (c0 & 2) {
      a.y = RoundToInt(y0 + (r.x2 - x0) * (y1 - y0) / (x1 - x0));
      a.x = r.x2;
    } else if (c0 & 4) {
      a.x = RoundToInt(x0 + (r.y1 - y0) * (x1 - x0) / (y1 - y0));
      a.y = r.y1;
    } else {
      a.x = RoundToInt(x0 + (r.y2 - y0) * (x1 - x0) / (y1 - y0));
      a.y = r.y2;
    }
  }
  if (swapped) std::swap(a, b);
  if (!accept) return 0;
  out[0] = a;
  out[1] = b;
  return 1;
}

namespace {

struct ClipPoint {
  IntPoint p;
  int code;
};

struct Stage {
  bool firstPending;
  ClipPoint first;
  ClipPoint last;
};

// The state of one run (module state: the clipper is not reentrant).
struct RunState {
  IntPoint *cursor;
  int count;
  int capacity;
  IntRect rect;
  bool haveFirst;
  IntPoint firstOut;
  bool haveStored;
  IntPoint lastStored;
  Stage stages[4];
};

RunState g_run;

void EmitClippedPoint(const IntPoint &p) {
  RunState &s = g_run;
  if (!s.haveFirst) {
    s.haveFirst = true;
    s.firstOut = p;
  }
  if (s.count < s.capacity) {
    if (s.count != 0 && s.haveStored && p.x == s.lastStored.x && p.y == s.lastStored.y) return;
    *s.cursor++ = p;
    s.lastStored = p;
    s.haveStored = true;
    ++s.count;
  } else {
    ++s.count;
  }
}

ClipPoint IntersectClipEdge(const ClipPoint &a, const ClipPoint &b, int stage) {
  const IntRect &r = g_run.rect;
  ClipPoint out;
  double ax = a.p.x, ay = a.p.y, bx = b.p.x, by = b.p.y;
  if (stage < 2) {
    std::int32_t x = stage == 0 ? r.x1 : r.x2;
    out.p.x = x;
    out.p.y = RoundToInt(by + (ay - by) * (x - bx) / (ax - bx));
  } else {
    std::int32_t y = stage == 2 ? r.y1 : r.y2;
    out.p.y = y;
    out.p.x = RoundToInt(bx + (y - by) * (ax - bx) / (ay - by));
  }
  out.code = ClipOutcode(out.p, r);
  return out;
}

void ClipStage(const ClipPoint &p, int k) {
  if (k == 4) {
    EmitClippedPoint(p.p);
    return;
  }
  Stage &st = g_run.stages[k];
  int bit = 1 << k;
  if (st.firstPending) {
    st.first = p;
    st.firstPending = false;
  } else if ((st.last.code ^ p.code) & bit) {
    ClipStage(IntersectClipEdge(st.last, p, k), k + 1);
  }
  st.last = p;
  if (!(p.code & bit)) ClipStage(p, k + 1);
}

void CloseClipStages() {
  for (int k = 0; k < 4; ++k) {
    Stage &st = g_run.stages[k];
    if (st.firstPending) continue;
    int bit = 1 << k;
    if ((st.first.code ^ st.last.code) & bit) ClipStage(IntersectClipEdge(st.first, st.last, k), k + 1);
  }
  if (g_run.haveFirst) EmitClippedPoint(g_run.firstOut);
}

}  // namespace

namespace {

bool ClipRun(const IntPoint *in, IntPoint *out, const IntRect *rect, int *count, int capacity,
             bool ring) {
  int n = *count;
  RunState &s = g_run;
  s.cursor = out;
  s.count = 0;
  s.capacity = capacity < 0 ? 0 : capacity;
  s.rect = *rect;
  s.haveFirst = false;
  s.haveStored = false;
  for (Stage &st : s.stages) st.firstPending = true;
  if (n <= 0) {
    *count = 0;
    return true;
  }
  bool closed = n > 1 && in[0].x == in[n - 1].x && in[0].y == in[n - 1].y;
  // A ring given without its closing point is walked with it.
  int walk = n;
  if (ring && !closed && n > 1) {
    walk = n + 1;
    closed = true;
  }
  int prevCode = 0;
  for (int i = 0; i < walk && s.count <= s.capacity; ++i) {
    const IntPoint &q = in[i < n ? i : 0];
    ClipPoint p{q, ClipOutcode(q, s.rect)};
    if (p.code != 0 || prevCode != 0) {
      ClipStage(p, 0);
    } else {
      EmitClippedPoint(p.p);
      for (Stage &st : s.stages) st.last = p;
      for (int k = 3; k >= 0 && s.stages[k].firstPending; --k) {
        s.stages[k].first = p;
        s.stages[k].firstPending = false;
      }
    }
    prevCode = p.code;
  }
  if (closed && s.count <= s.capacity) CloseClipStages();
  *count = s.count;
  return s.count <= s.capacity;
}

}  // namespace

bool ClipRunToRect(const IntPoint *in, IntPoint *out, const IntRect *rect, int *count,
                   int capacity) {
  return ClipRun(in, out, rect, count, capacity, false);
}

bool ClipRingToRect(const IntPoint *in, IntPoint *out, const IntRect *rect, int *count,
                    int capacity) {
  return ClipRun(in, out, rect, count, capacity, true);
}

}  // namespace cv
