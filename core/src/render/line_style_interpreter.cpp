// The line-style interpreter: draws a path of device points with a complex line style. Each
// pass of the pattern's record is a small program of elements measured in pen widths
// (dashes, gaps, continuous runs, ticks and chevrons across the line, bands of points offset
// to either side drawn as polygons or polylines) and instructions that change the pen and
// the fill. The walker moves along the path segment by segment; a setup phase finds the next
// element and a drawing phase draws it where it ends.
//
// Programs are read within their bounds only (a counter past the end reads as "loop"), band
// corners never go beyond the band buffer, and a program that would stop advancing along the
// path (no element of positive length in its loop) is abandoned instead of spinning.
// Smoothing computes in 64 bits, so coordinates of any size are safe.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "foundation/numbers.h"
#include "render/styled_drawing_internal.h"

namespace cv {

namespace {

// Lengths along the path are never shorter than this (a width code of 0 points would make
// every element zero long and the walk would never advance).
constexpr double kMinUnitLength = 0.25;

// Everything the walk carries from one path segment to the next. DrawStyledPath resets it for each
// pass it draws, so an element cut by a corner goes on in the next segment while nothing leaks
// into the next pass.
struct InterpreterState {
  FwObject target;
  const std::uint8_t *prog;
  int length;
  int pc;
  int loopMark;
  int penCode;
  int recordFlags;
  std::uint32_t penColor;   // the window pen's colour, default applied
  FwPen pen;                // working pen of the pass
  FwBrush brush;
  double elementLength;
  bool continuous, skipToEnd, endSection, wrapped;
  bool broken;              // the program stopped advancing: the pass ends
  IntPoint current;
  // Phase of the last drawing step: 0 when the path turned inside the element, 1 when the element
  // ended there, 2 when the path ended.
  int prevPhase;
  IntPoint anchor;
  bool newSegment;
  // Bands.
  bool bandPolygon;
  // Front points fill the band buffer from its start, back points from capacity downwards; the
  // band is complete when the two counts add up to capacity.
  int bandN, capacity, front, back;
  double A, B;
  double accumulated;
  double lastVx, lastVy;
  double prevAngle;
  double pullBack;
};

InterpreterState g;

std::uint8_t Byte(int i) { return i >= 0 && i < g.length ? g.prog[i] : 0; }
int Op() { return g.pc < g.length ? g.prog[g.pc] : 0; }

double Units(double n) { return PenWidthScale(n, g.penCode); }
double LengthUnits(double n) {
  if (n <= 0) return 0;
  return std::max(Units(n), kMinUnitLength);
}

IntPoint OffsetPathPoint(double along, double across, double x, double y, double ux, double uy) {
  // The normal (uy, -ux) lies to the left of the direction of travel on the screen.
  double px = x + along * ux + across * uy;
  double py = y + along * uy - across * ux;
  return IntPoint{RoundToInt(px), RoundToInt(py)};
}

std::uint32_t Rgb(int at) { return (std::uint32_t(Byte(at)) << 16) | (Byte(at + 1) << 8) | Byte(at + 2); }

void SelectPen() { SetPen(g.target, &g.pen); }
void SelectBrush() { SetBrush(g.target, &g.brush); }

// Runs instructions until the counter stands on an element and leaves it there, since
// DrawPatternElement still reads the operands and moves past them. In the program 6 2 5 2 3 3 2
// the width is set once, 5 puts the mark at index 3, and from then on elements 2 and 3 alternate.
void RunPatternSetup() {
  g.elementLength = 0;
  g.continuous = g.skipToEnd = g.wrapped = g.endSection = false;
  // Every instruction that goes on moves the counter; more steps than the program holds
  // bytes (plus one loop) means it loops without ever stopping.
  for (int guard = 0; guard <= 2 * g.length + 4; ++guard) {
    int op = Op();
    int n = Byte(g.pc + 1);
    switch (op) {
      case 0:
        if (g.wrapped && g.pc == g.loopMark) {
          // A loop that reached itself again without stopping on an element.
          g.broken = true;
          return;
        }
        g.pc = g.loopMark;
        g.wrapped = true;
        if (g.length == 0) {
          g.broken = true;
          return;
        }
        continue;
      case 1:
        g.continuous = true;
        return;
      case 2:
      case 3:
      case 17:
      case 19:
        g.elementLength = LengthUnits(n);
        return;
      case 4:
      case 13:
      case 14:
      case 16:
      case 18:
        return;
      case 5:
        g.loopMark = g.pc + 1;
        g.pc += 1;
        continue;
      case 6:
        g.pen.width = PenWidthScaleRounded(std::int16_t(n), g.penCode);
        SelectPen();
        g.pc += 2;
        continue;
      case 7:
        g.pen.color = Rgb(g.pc + 1);
        SelectPen();
        g.pc += 4;
        continue;
      case 8:
        g.pen.color = g.penColor;
        SelectPen();
        g.pc += 1;
        continue;
      case 9:
        g.pen.width = PenWidthToPixels(std::int16_t(g.penCode));
        SelectPen();
        g.pc += 1;
        continue;
      case 10:
        g.pen.width = PenWidthToPixels(std::int16_t(n)) + PenWidthToPixels(std::int16_t(g.penCode));
        SelectPen();
        g.pc += 2;
        continue;
      case 11:
        g.pen.width = std::max<int>(g.pen.width, PenWidthToPixels(std::int16_t(n)));
        SelectPen();
        g.pc += 2;
        continue;
      case 12:
        g.pen.width = std::min<int>(g.pen.width, PenWidthToPixels(std::int16_t(n)));
        SelectPen();
        g.pc += 2;
        continue;
      case 15:
        g.skipToEnd = true;
        return;
      case 20:
        g.brush = FwBrush{2, Rgb(g.pc + 1)};
        SelectBrush();
        g.pc += 4;
        continue;
      case 21:
        g.brush = FwBrush{2, g.penColor};
        SelectBrush();
        g.pc += 1;
        continue;
      case 22:
        g.brush.pattern = 1;
        SelectBrush();
        g.pc += 1;
        continue;
      case 23:
      case 24:
        g.endSection = true;
        return;
      // An unknown code stops here with zero length and the counter unmoved. DrawPatternElement
      // ignores it too, so the count of zero-length elements in DrawPatternSegment is what ends
      // the pass.
      default:
        return;
    }
  }
  g.broken = true;
}

void LineTo(const IntPoint &p) {
  DrawLine(g.target, g.current.x, g.current.y, p.x, p.y);
  g.current = p;
}

void AddFront(const IntPoint &p) {
  if (g.front + g.back >= g.capacity) return;
  BandBuffer()[g.front++] = p;
}

// Filling the far side from the end backwards leaves the buffer as one outline, out along the
// front edge and back along the other, which DrawPolygon can take as it stands.
void AddBack(const IntPoint &p) {
  if (g.front + g.back >= g.capacity) return;
  ++g.back;
  BandBuffer()[g.capacity - g.back] = p;
}

// Moves the back points by k places and adds k to the capacity.
void InsertBandPoints(int k) {
  IntPoint *buf = BandBuffer();
  int oldStart = g.capacity - g.back;
  int newStart = oldStart + k;
  // The old and new places can overlap, so the copy starts at the end it moves towards. Three
  // points going from 3-5 to 5-7 would overwrite the one at 5 if copied in rising order.
  if (k > 0) {
    for (int i = g.back - 1; i >= 0; --i) buf[newStart + i] = buf[oldStart + i];
  } else if (k < 0) {
    for (int i = 0; i < g.back; ++i) buf[newStart + i] = buf[oldStart + i];
  }
  g.capacity += k;
}

// Moves an edge offset c towards the target t by the share of the remaining way covered in this
// step: d is the step, r what is left after it. Going from 0 to 10 with d = 3 and r = 2 gives 6;
// going from 10 to 0 gives 4.
std::int16_t InterpolateBandOffset(double r, double t, double d, double c) {
  double result;
  if (c == t) {
    result = std::trunc(t);
  } else if (d + r <= 0) {
    result = std::trunc(t);
  } else if (c < t) {
    result = std::trunc(c) + std::trunc((t - std::trunc(c)) * d / (d + r));
  } else {
    result = std::trunc(t) + std::trunc((c - std::trunc(t)) * r / (d + r));
  }
  return static_cast<std::int16_t>(std::clamp(result, -32768.0, 32767.0));
}

void DrawBand() {
  if (g.bandPolygon)
    DrawPolygon(g.target, BandBuffer(), g.capacity);
  else
    DrawPolyline(g.target, BandBuffer(), g.front);
}

void BandStart(double x, double y, double ux, double uy, bool polygon) {
  int n = Byte(g.pc + 1);
  int a = static_cast<std::int8_t>(Byte(g.pc + 2));
  g.bandPolygon = polygon;
  g.bandN = n;
  // Room for the starting pair plus one pair for each of n steps; a polyline needs one point where
  // a polygon needs two. Nothing is drawn until BandAdvance finds the band full.
  g.capacity = polygon ? 2 * n + 2 : n + 1;
  if (g.capacity > kBandBufferPoints) g.capacity = kBandBufferPoints;
  g.front = g.back = 0;
  g.A = std::trunc(Units(a));
  AddFront(OffsetPathPoint(0, g.A, x, y, ux, uy));
  if (polygon) {
    int b = Byte(g.pc + 3);
    g.B = std::trunc(Units(a - b));
    AddBack(OffsetPathPoint(0, g.B, x, y, ux, uy));
  }
  g.accumulated = 0;
}

void BandAdvance(double x, double y, double distance, int phase, double ux, double uy,
                 double angle, bool polygon) {
  int n = Byte(g.pc + 1);
  int a = static_cast<std::int8_t>(Byte(g.pc + 2));
  int b = polygon ? Byte(g.pc + 3) : 0;
  double tA = Units(a), tB = Units(a - b);
  // The previous step stopped at a corner, whose point could not be placed before the new
  // direction was known. Capacity grows along with it where the buffer allows, because n counts
  // program steps and not path corners.
  if (g.prevPhase == 0) {
    int need = polygon ? 2 : 1;
    if (g.capacity + need <= kBandBufferPoints) {
      if (polygon)
        InsertBandPoints(2);
      else
        g.capacity += 1;
    }
    double m = (g.prevAngle + angle) / 2;
    // The mean goes wrong where angles jump from pi to -pi: 3.0 and -3.0 average to 0, the
    // opposite direction, and adding half a turn puts it right.
    if ((angle < 0 && g.prevAngle - 3.14159 > angle) || (angle > 0 && g.prevAngle + 3.14159 < angle))
      m += 3.14159;
    if (g.front + g.back + need <= g.capacity) {
      AddFront(IntPoint{RoundToInt(g.lastVx + g.A * std::sin(m)), RoundToInt(g.lastVy - g.A * std::cos(m))});
      if (polygon)
        AddBack(IntPoint{RoundToInt(g.lastVx + g.B * std::sin(m)), RoundToInt(g.lastVy - g.B * std::cos(m))});
    }
  }
  if (phase == 0 || phase == 2) {
    g.accumulated += distance;
    double r = LengthUnits(n) - g.accumulated;
    double d = std::trunc(distance);
    g.A = InterpolateBandOffset(r, tA, d, g.A);
    if (polygon) g.B = InterpolateBandOffset(r, tB, d, g.B);
  }
  if (phase == 0) {
    g.lastVx = x;
    g.lastVy = y;
    g.prevAngle = angle;
    return;
  }
  if (phase == 1) {
    g.A = std::trunc(tA);
    g.B = std::trunc(tB);
  }
  AddFront(OffsetPathPoint(0, g.A, x, y, ux, uy));
  if (polygon) AddBack(OffsetPathPoint(0, g.B, x, y, ux, uy));
  // The path ended before all n steps came, so capacity shrinks to the points gathered and the
  // test below finds the band full and draws it. In a polygon the back points move down to close
  // the gap.
  if (phase == 2 && g.front + g.back < g.capacity) {
    int sum = g.front + g.back;
    if (polygon)
      InsertBandPoints(sum - g.capacity);
    else
      g.capacity = sum;
  }
  g.accumulated = 0;
  if (g.front + g.back == g.capacity && g.capacity > 0) {
    DrawBand();
    g.current = IntPoint{RoundToInt(x), RoundToInt(y)};
  }
}

// On the last piece it stops d short of the path's end and records d in pullBack, leaving that
// stretch to the elements that follow in the program. With 10 left and d = 4 the line covers 6;
// with less than d left it draws nothing.
void EndSection(double x, double y, double distance, int phase, double ux, double uy, bool draw) {
  IntPoint p{RoundToInt(x), RoundToInt(y)};
  if (phase != 2) {
    if (draw)
      LineTo(p);
    else
      g.current = p;
    g.pullBack = 0;
    return;
  }
  double d = LengthUnits(Byte(g.pc + 1));
  if (distance < d) {
    g.pullBack = d;
    return;
  }
  IntPoint q = OffsetPathPoint(-d, 0, x, y, ux, uy);
  if (draw)
    LineTo(q);
  else
    g.current = q;
  g.pullBack = d;
}

// Draws the element under the counter at (x, y). In phase 0 elements with a length leave the
// counter alone, as they go on in the next segment; elements without one move it at once.
void DrawPatternElement(double x, double y, double distance, int phase, double ux, double uy,
                        double angle) {
  IntPoint p{RoundToInt(x), RoundToInt(y)};
  int op = Op();
  int n = Byte(g.pc + 1);
  switch (op) {
    case 1:
      LineTo(p);
      if (phase != 0) g.pc += 1;
      break;
    case 2:
      LineTo(p);
      if (phase != 0) g.pc += 2;
      break;
    case 3:
      g.current = p;
      if (phase != 0) g.pc += 2;
      break;
    case 4: {
      // One byte holds both sides: 0x21 gives 1 pen width to the left and 2 to the right. A zero
      // half ends on the path itself.
      int a = n & 15, b = n >> 4;
      IntPoint e1 = a ? OffsetPathPoint(0, Units(a), x, y, ux, uy) : p;
      IntPoint e2 = b ? OffsetPathPoint(0, -Units(b), x, y, ux, uy) : p;
      DrawLine(g.target, e1.x, e1.y, e2.x, e2.y);
      g.current = e2;
      g.pc += 2;
      break;
    }
    case 13:
    case 14: {
      int a = n & 15, b = n >> 4;
      double s = op == 13 ? 1.0 : -1.0;
      if (a) {
        double ua = Units(a);
        IntPoint from = OffsetPathPoint(s * ua, s * ua, x, y, ux, uy);
        DrawLine(g.target, from.x, from.y, p.x, p.y);
        g.current = p;
      }
      if (b) {
        double ub = Units(b);
        IntPoint to = OffsetPathPoint(s * ub, -s * ub, x, y, ux, uy);
        DrawLine(g.target, p.x, p.y, to.x, to.y);
        g.current = to;
      }
      g.pc += 2;
      break;
    }
    case 15:
      g.current = p;
      if (phase != 0) g.pc += 1;
      break;
    case 16:
      BandStart(x, y, ux, uy, true);
      g.pc += 4;
      break;
    case 17:
      BandAdvance(x, y, distance, phase, ux, uy, angle, true);
      if (phase != 0) g.pc += 4;
      break;
    case 18:
      BandStart(x, y, ux, uy, false);
      g.pc += 3;
      break;
    case 19:
      BandAdvance(x, y, distance, phase, ux, uy, angle, false);
      if (phase != 0) g.pc += 3;
      break;
    case 23:
    case 24:
      EndSection(x, y, distance, phase, ux, uy, op == 23);
      if (phase != 0) g.pc += 2;
      break;
    default:
      break;
  }
  // Set after the drawing, because BandAdvance still needs the previous value.
  g.prevPhase = phase;
}

// These elements have no length of their own and run on to the end of the path.
bool AnyFlag() { return g.continuous || g.skipToEnd || g.endSection; }

// Plays the elements that follow an open-ended one, starting from the pulled-back point e. The
// caller has already set up the first of them; if that setup wrapped, the program holds nothing
// after the open-ended element and there is no tail to draw.
void FinishPatternAtEnd(const IntPoint &e, double distance, double ux, double uy, double angle) {
  g.current = e;
  if (g.wrapped || g.broken) return;
  double x = e.x, y = e.y, D = distance;
  for (int guard = 0; guard < 4 * g.length + 16; ++guard) {
    x += g.elementLength * ux;
    y += g.elementLength * uy;
    DrawPatternElement(x, y, D, 1, ux, uy, angle);
    RunPatternSetup();
    if (g.broken) return;
    if (g.elementLength > D) {
      x += D * ux;
      y += D * uy;
      DrawPatternElement(x, y, D, 2, ux, uy, angle);
      return;
    }
    D -= g.elementLength;
    if (g.wrapped) return;
  }
}

void DrawPatternSegment(bool last, const IntPoint &previous, const IntPoint &point,
                        double minimumSegment) {
  if (g.broken) return;
  if (g.newSegment) {
    g.anchor = previous;
    g.newSegment = false;
  }
  double dx = double(point.x) - g.anchor.x, dy = double(point.y) - g.anchor.y;
  double L = std::sqrt(dx * dx + dy * dy);
  // Points too close to the anchor are merged: with a minimum of 2, steps of one pixel along a
  // straight line are held until the third and drawn as one segment of 3. The last point is exempt
  // so that the path reaches its end.
  if (!last && L <= minimumSegment) return;
  if (L <= 0) {
    g.newSegment = true;
    return;
  }
  double ux = dx / L, uy = dy / L;
  double angle = std::atan2(dy, dx);
  double x = g.anchor.x, y = g.anchor.y, R = L;
  if (!AnyFlag()) {
    int zeroRun = 0;
    while (g.elementLength <= R) {
      double e = g.elementLength;
      if (e > 0) {
        x += e * ux;
        y += e * uy;
        R -= e;
        zeroRun = 0;
      } else if (++zeroRun > 4 * g.length + 16) {
        g.broken = true;
        return;
      }
      DrawPatternElement(x, y, e, 1, ux, uy, angle);
      RunPatternSetup();
      if (g.broken) return;
      if (AnyFlag()) break;
    }
  }
  if (!last) {
    if (R > 0) {
      // The rest of the segment goes to the unfinished element: a dash with 4 to go and R = 1
      // carries 3 round the corner. Drawing to point itself, and not to the summed x and y, stops
      // rounding from building up.
      DrawPatternElement(point.x, point.y, R, 0, ux, uy, angle);
      g.elementLength -= R;
    }
    g.newSegment = true;
    return;
  }
  // Both flags are read now because RunPatternSetup clears them for the next element.
  bool done = AnyFlag();
  bool endSec = g.endSection;
  DrawPatternElement(point.x, point.y, R, 2, ux, uy, angle);
  RunPatternSetup();
  IntPoint e = point;
  double v = 0;
  if (endSec) {
    v = std::min(g.pullBack, L);
    if (v > 0) {
      e.x = point.x - static_cast<std::int32_t>(std::trunc(ux * v));
      e.y = point.y - static_cast<std::int32_t>(std::trunc(uy * v));
      g.current = e;
    } else {
      v = 0;
    }
  }
  if (done) FinishPatternAtEnd(e, v, ux, uy, angle);
  g.newSegment = true;
}

void WalkStyledPath(const IntPoint *points, int count, double minimumSegment) {
  RunPatternSetup();
  g.current = points[0];
  for (int i = 1; i < count && !g.broken; ++i)
    DrawPatternSegment(i == count - 1, points[i - 1], points[i], minimumSegment);
}

// Each inner point is the control point of a quadratic curve, and the curves meet at the midpoints
// between inner points. With points P0 to P3 the first runs from P0 to the middle of P1 and P2,
// the second from there to P3. The caller must have run RunPatternSetup.
void WalkSmoothedPath(const IntPoint *points, int count, double minimumSegment) {
  int scale = PrintScaleFactor();
  std::int64_t S = scale ? RoundToInt(24.0 * scale) : 24;
  if (S > 180) S = 180;
  if (S < 1) S = 1;
  g.current = points[0];
  if (count == 2) return;
  IntPoint prevQ = points[0];
  IntPoint start = points[0];
  const std::int64_t S2 = S * S;
  for (int k = 1; k <= count - 2 && !g.broken; ++k) {
    IntPoint K = points[k];
    IntPoint end;
    if (k == count - 2)
      end = points[count - 1];
    else
      MidpointInt(&points[k], &points[k + 1], &end);
    for (std::int64_t t = 0; t <= S && !g.broken; ++t) {
      // The weights add up to S2. With S = 24 and t = 12 they are 144, 288 and 144 of 576: a
      // quarter, a half and a quarter.
      std::int64_t w0 = (S - t) * (S - t), w1 = 2 * t * (S - t), w2 = t * t;
      IntPoint q{static_cast<std::int32_t>((start.x * w0 + K.x * w1 + end.x * w2) / S2),
                 static_cast<std::int32_t>((start.y * w0 + K.y * w1 + end.y * w2) / S2)};
      bool last = t == S && k == count - 2;
      DrawPatternSegment(last, prevQ, q, minimumSegment);
      prevQ = q;
    }
    start = end;
  }
}

}  // namespace

void DrawStyledPath(FwObject target, const IntPoint *points, int count, std::uint16_t smooth,
                    double minimumSegment) {
  if (!points || count < 1) return;
  const StyledDrawState &st = DrawState();
  int recordLength = 0;
  const std::uint8_t *record = GetPenPatternRecord(st.copy.pen.pattern, &recordLength);
  int passes = record[0];
  int firstPass = 0, lastPass = passes - 1;
  std::int16_t k = GetInterleavePass();
  if ((st.copy.pen.pattern & 128) && k != -1) {
    if (k >= passes) return;
    firstPass = lastPass = k;
  }
  // Programs start at index 3, each after its length byte: a 5 at index 3 covers 4 to 8 and the
  // next length stands at 9. Passes before the wanted one must still be stepped over to find it.
  int pos = 3;
  for (int pass = 0; pass <= lastPass; ++pass) {
    if (pos >= recordLength) return;
    int len = record[pos];
    if (pos + 1 + len > recordLength) return;
    const std::uint8_t *prog = record + pos + 1;
    pos += 1 + len;
    if (pass < firstPass) continue;
    g = InterpreterState{};
    g.target = target;
    g.prog = prog;
    g.length = len;
    g.penCode = st.copy.pen.width;
    g.recordFlags = record[2];
    g.penColor = DefaultPatternColor(st.copy.pen.color, g.recordFlags);
    g.pen = FwPen{PenWidthToPixels(std::int16_t(g.penCode)), 2, st.copy.pen.style, g.penColor};
    SelectPen();
    g.brush = FwBrush{2, g.penColor};
    SelectBrush();
    // There is no earlier step yet, and 0 would make a first BandAdvance add a corner.
    g.prevPhase = 1;
    g.newSegment = true;
    if (smooth && count >= 3) {
      RunPatternSetup();
      WalkSmoothedPath(points, count, minimumSegment);
    } else {
      WalkStyledPath(points, count, minimumSegment);
    }
  }
}

}  // namespace cv
