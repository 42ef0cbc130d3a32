// Labels of map layers as text objects. A label is anchored by the kind of its object (a
// point at its location, a line at the middle of its label segment, an area at its
// centroid), measured in display pixels where it is drawn, moved by its position code or,
// following a line, turned along the segment, and stored as a text object in the target's
// coordinates with its anchor as the end of its call-out line.
#include "windows/map/map_labels.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "coordsys/display_transform.h"
#include "foundation/error_stack.h"
#include "language/expressions/expression.h"
#include "render/fonts.h"
#include "windows/map/layer_styles.h"
#include "foundation/memory_handle.h"
#include "objects/object_geometry.h"
#include "tables/open_tables.h"
#include "tables/rows/row_fetch.h"
#include "render/style_clause.h"
#include "tables/table_versions.h"
#include "render/text_objects.h"
#include "foundation/message_ids.h"

namespace cv {

namespace {

// Shared state for all labels made here: GetLayerLabelText reads the expression hook,
// MakeLabelTextObject the others. Each pointer is tested before it is called, so labels can be
// made with no hooks installed.
LayerLabelHooks g_labelHooks;

constexpr double kPi = 3.14159265358979323846;

bool IsAreaType(int type) { return type >= 5 && type <= 10; }

// The angle of a segment in display pixels (y down) in tenths of degrees, turned so that
// text along it reads left to right: 0..900 or 2700..3599.
int SegmentAngle(const DblPoint &a, const DblPoint &b) {
  // The y difference is negated because display y grows downward: from (0,0) to (10,-10) is 45
  // degrees, or 450 tenths.
  double degrees = std::atan2(-(b.y - a.y), b.x - a.x) * 180.0 / kPi;
  // Half a turn keeps the slope but stops the text from running upside down: 135 degrees becomes
  // -45, stored as 3150 tenths. Exactly 90 and -90 stay, giving 900 and 2700.
  if (degrees > 90) degrees -= 180;
  else if (degrees < -90) degrees += 180;
  int tenths = static_cast<int>(std::lround(degrees * 10));
  if (tenths < 0) tenths += 3600;
  return tenths % 3600;
}

// The point of segment a-b at the location's x (segments flatter than 45 degrees) or y.
IntPoint PointOnSegmentAt(const IntPoint &a, const IntPoint &b, const IntPoint &at) {
  // Widened to double before subtracting, so coordinates far apart cannot overflow 32 bits.
  const double dx = static_cast<double>(b.x) - a.x, dy = static_cast<double>(b.y) - a.y;
  if (std::fabs(dx) >= std::fabs(dy)) {
    // In this branch dx is the larger difference, so zero means both ends coincide; answering a
    // avoids dividing by zero.
    if (dx == 0) return a;
    // The clamp keeps the answer on the segment: for (0,0)-(100,50), x 40 gives t 0.4 and (40,20),
    // while x 150 gives the end (100,50).
    const double t = std::clamp((static_cast<double>(at.x) - a.x) / dx, 0.0, 1.0);
    return IntPoint{static_cast<std::int32_t>(std::lround(a.x + t * dx)),
                    static_cast<std::int32_t>(std::lround(a.y + t * dy))};
  }
  const double t = std::clamp((static_cast<double>(at.y) - a.y) / dy, 0.0, 1.0);
  return IntPoint{static_cast<std::int32_t>(std::lround(a.x + t * dx)),
                  static_cast<std::int32_t>(std::lround(a.y + t * dy))};
}

// Where segment p-q crosses segment a-b, if it does.
bool SegmentCrossing(const DblPoint &p, const DblPoint &q, const DblPoint &a, const DblPoint &b,
                     DblPoint *out) {
  const double rx = q.x - p.x, ry = q.y - p.y, sx = b.x - a.x, sy = b.y - a.y;
  const double denominator = rx * sy - ry * sx;
  // Zero for parallel segments, even overlapping ones, and for a segment of no length: all count
  // as not crossing.
  if (denominator == 0) return false;
  const double t = ((a.x - p.x) * sy - (a.y - p.y) * sx) / denominator;
  const double u = ((a.x - p.x) * ry - (a.y - p.y) * rx) / denominator;
  // t is the fraction along p-q and u along a-b, so touching an end counts. For (0,0)-(10,0) and
  // (5,-5)-(5,5) both are 0.5 and the crossing is (5,0).
  if (t < 0 || t > 1 || u < 0 || u > 1) return false;
  *out = DblPoint{p.x + t * rx, p.y + t * ry};
  return true;
}

}  // namespace

// Replaces the whole set by copy: a hook left null in the new set falls back to its default,
// whatever was installed before.
void SetLayerLabelHooks(const LayerLabelHooks &hooks) { g_labelHooks = hooks; }
const LayerLabelHooks &GetLayerLabelHooks() { return g_labelHooks; }

void NormalizeLineBreaks(char *text) {
  if (text) ReplaceChar(text, '\r', '\n');
}

void ShiftLabelAnchor(DblPoint *position, const DblRect *box, int code) {
  if (!position || !box) return;
  // Only the size of the box matters, not its place or corner order. A 40 by 10 box with
  // kLabelAboveRight moves the position 23 right and 8 up; corner codes appear in both switches.
  const double w = std::fabs(box->x2 - box->x1), h = std::fabs(box->y2 - box->y1);
  const double dy = h / 2 + 3, dx = w / 2 + 3;
  switch (code) {
    case kLabelAboveLeft: case kLabelAbove: case kLabelAboveRight: position->y -= dy; break;
    case kLabelBelowLeft: case kLabelBelow: case kLabelBelowRight: position->y += dy; break;
    default: break;
  }
  switch (code) {
    case kLabelAboveLeft: case kLabelLeft: case kLabelBelowLeft: position->x -= dx; break;
    case kLabelAboveRight: case kLabelRight: case kLabelBelowRight: position->x += dx; break;
    default: break;
  }
}

int GetLayerLabelText(LayerRecord *layer, TableRecord *table, std::int32_t rowId,
                      const IntPoint *, char *text, int size) {
  if (!text || size <= 0) return 0;
  // Emptied before the other checks, so each later failure leaves a valid empty string.
  text[0] = '\0';
  if (!layer || !table) return 0;
  // Grid layers label by the grid's value under the point: grids are not drawn yet.
  if (IsGridTable(table)) {
    char name[64] = "";
    GetLayerName(layer, name, sizeof name);
    PostError(4, kMsgGridLabelNotAvailable, name, nullptr);
    return 0;
  }
  MemHandle owned = nullptr;
  // A handle from the hook stays the layer's. Only the default expression made here goes into
  // owned, and every exit after this must free that one and never the hook's.
  MemHandle code = g_labelHooks.expression ? g_labelHooks.expression(layer) : nullptr;
  if (!code) code = owned = DefaultLabelExpression(table);
  if (!code) return 0;
  if (!AcquireTable(table)) {
    if (owned) ffree2(&owned);
    return 0;
  }
  SavedRow saved;
  // Fetching moves the table's current row, which other code may be using. The row is put back
  // even when the fetch fails, and before the table is released.
  SaveCurrentRow(&saved, table);
  int ok = 0;
  if (FetchRowById(table, rowId))
    ok = EvaluateToText(static_cast<const ExpressionCode *>(code), text, size, 1) != 0;
  RestoreCurrentRow(&saved);
  ReleaseTable(table);
  if (owned) ffree2(&owned);
  if (!ok) text[0] = '\0';
  return ok;
}

int MakeLabelTextObject(FwObject device, LayerRecord *layer, ObjectHandle *out,
                        const CoordSys *target, const DisplayContext *ctx, const char *text,
                        int length, const ObjectRecord *object, const IntPoint *location) {
  if (!out || !layer || !target || !ctx || !object) return 0;
  *out = nullptr;
  ObjectHandle h = nullptr;
  ObjectRecord *r = nullptr;
  if (!NewObject(&h, &r, kObjText, 0) || !r) return 0;
  CoordTransform toTarget;
  InitCoordTransform(&toTarget, &layer->tableCs, target);
  const LayerLabelHooks &hooks = g_labelHooks;
  // Kept to three bits, since the value is later shifted into a three-bit field of textFlags.
  const int lineType = (hooks.lineType ? hooks.lineType(layer) : 0) & 7;
  const int position = hooks.position ? hooks.position(layer) : kLabelCenter;
  FontStyle font{};
  // Falls back in steps: the layer's own font, then the default font, then the initial style.
  if (!hooks.font || !hooks.font(layer, &font)) {
    const FontStyle *standard = GetDefaultFont(0);
    font = standard ? *standard : InitialStyles().font;
  }
  if (font.pointSize <= 0) font.pointSize = 10;   // no size yet: the usual label size
  PenStyle pen = InitialStyles().linePen;
  if (hooks.pen) hooks.pen(layer, &pen);
  const bool isLine = object->type == kObjLine || object->type == kObjPolyline;
  const bool follow = isLine && hooks.orientation && hooks.orientation(layer) == 1;

  // The anchor in the layer's coordinates, then in the target's.
  IntPoint anchor{};
  IntPoint segment[2]{};
  bool haveSegment = false;
  if (object->type == kObjPoint) {
    anchor = IntPoint{object->u.point.x, object->u.point.y};
  } else if (isLine) {
    // A polyline with a given location uses the segment nearest to it; a plain line, or any line
    // without a location, uses the middle segment.
    if (location && object->type == kObjPolyline) {
      IntPoint nearest[2];
      PointToObjectDistance(object, location, nearest);
      segment[0] = nearest[0];
      segment[1] = nearest[1];
      haveSegment = true;
    } else {
      haveSegment = GetMiddleSegment(object, segment) != 0;
    }
    // With no segment the centroid serves as anchor and the angle stays 0, even for a layer whose
    // labels follow lines.
    if (!haveSegment) GetObjectCentroid(object, &anchor);
    else if (location) anchor = PointOnSegmentAt(segment[0], segment[1], *location);
    else MidpointIntSafe(&segment[0], &segment[1], &anchor);
  } else if (location) {
    anchor = *location;
  } else {
    GetObjectCentroid(object, &anchor);
  }
  // Must come before the display conversion, because ctx shows the target's coordinates, not the
  // layer's.
  TransformPointsForward(&anchor, &anchor, &toTarget, 1);
  DblPoint at{};
  IntPointsToDisplay(&anchor, &at, ctx, 1);
  int angle = 0;
  if (follow && haveSegment) {
    IntPoint ends[2] = {segment[0], segment[1]};
    // The angle is taken from the segment as displayed, since the change of coordinate system can
    // turn it.
    TransformPointsForward(ends, ends, &toTarget, 2);
    DblPoint shown[2];
    IntPointsToDisplay(ends, shown, ctx, 2);
    angle = SegmentAngle(shown[0], shown[1]);
  }

  std::string label;
  // A negative length takes the whole string; otherwise at most length bytes, ending early at a
  // terminator. Null text gives an empty label.
  if (text) label.assign(text, length < 0 ? std::strlen(text)
                                          : strnlen(text, static_cast<std::size_t>(length)));
  NormalizeLineBreaks(label.data());
  SetTextObjectString(r, label.c_str());
  TextTail &t = r->u.text;
  t.angle = static_cast<std::int16_t>(angle);
  // Old bits are cleared first because the new values are only OR-ed in: line type from bit 5 (2
  // becomes 0x40), position in bits 9 to 12 (8 becomes 0x1000).
  t.textFlags &= ~static_cast<std::uint32_t>(kTextBits9to12 | kTextLabelLineMask | kTextCurved |
                                             kTextStoredBox);
  t.textFlags |= static_cast<std::uint32_t>(lineType << 5);
  t.textFlags |= static_cast<std::uint32_t>((position & 15) << 9);
  t.font = font;
  r->pen = pen;

  // The box in display pixels.
  DblRect box{};
  // True for lines and for points with a given location. Areas, and points without one, are
  // centred on the anchor instead.
  const bool inPlace = !IsAreaType(object->type) && !(object->type == kObjPoint && !location);
  DblPoint place{};
  if (inPlace) {
    MeasureTextExtent(device, &font, label.c_str(), -1, at.x, at.y, 1, 0, 0, 0, &box, 0, 0);
    const double w = box.x2 - box.x1, d = box.y2 - box.y1;
    if (follow) {
      const double a = angle * kPi / 1800.0;
      double c = 0, s = 0;
      // c and s are the text height resolved across the slope. Both branches yield cos(a)*d and
      // -sin(a)*d; the second just measures its angle from 2700.
      if (angle <= 900) {
        c = std::cos(a) * d;
        s = -std::sin(a) * d;
      } else {
        const double a2 = (angle - 2700) * kPi / 1800.0;
        c = std::sin(a2) * d;
        s = std::cos(a2) * d;
      }
      const double half = (w / kTextWidthFactor) / 2;
      // Steps back half the text's width along the slope and its full height to the upper side. At
      // angle 0 with half 20 and d 10, the text starts at (at.x - 20, at.y - 10), centred above
      // the line.
      place.x = at.x + s - std::cos(a) * half;
      place.y = at.y - (c - std::sin(a) * half);
      if (lineType) place.x += 10;
    } else {
      place.y = at.y - d / 2;
      place.x = at.x + 10;
    }
    box = DblRect{place.x, place.y, place.x + w, place.y + d};
  } else {
    MeasureTextExtent(device, &font, label.c_str(), -1, 0, 0, 1, 0, 0, 0, &box, 0, 0);
    const double w = box.x2 - box.x1, d = box.y2 - box.y1;
    place = DblPoint{at.x - w / 2, at.y - d / 2};
    // The position code moves the label only when it was placed automatically; a given location
    // keeps it centred there.
    if (!location) ShiftLabelAnchor(&place, &box, position);
    box = DblRect{place.x, place.y, place.x + w, place.y + d};
  }

  IntRect world{};
  std::int32_t height = 0;
  TextBoxToWorldRect(&height, &box, &place, ctx, angle, &world);
  IntRect unrotated{};
  // The text box is stored without rotation, beside the angle, while the object's bounds come from
  // the conversion that takes the angle.
  DisplayRectToWorldIntRect(&box, &unrotated, ctx);
  t.textBox = unrotated;
  t.textHeight = height;
  r->mbr = world;
  if (lineType) {
    // The call-out line runs from the box to the anchor: both are in the bounds.
    t.labelEnd = anchor;
    r->mbr.x1 = std::min(r->mbr.x1, anchor.x);
    r->mbr.y1 = std::min(r->mbr.y1, anchor.y);
    r->mbr.x2 = std::max(r->mbr.x2, anchor.x);
    r->mbr.y2 = std::max(r->mbr.y2, anchor.y);
  } else {
    // Without a call-out line, labelEnd holds the middle of the text's bounds rather than the
    // anchor.
    const IntPoint low{world.x1, world.y1}, high{world.x2, world.y2};
    MidpointIntSafe(&low, &high, &t.labelEnd);
  }
  // r and t point into the locked object, so nothing may use them after this.
  UnlockObject(h);
  *out = h;
  return 1;
}

int LabelCalloutEndPoint(FwObject device, const ObjectRecord *text, const DisplayContext *ctx,
                         IntPoint *end, IntPoint *anchor) {
  if (!text || !ctx || !end || !anchor) return 0;
  DblPoint corners[4];
  const IntPoint *frame = text->u.text.frameCorners;
  // Opposite corners both at zero mean no stored frame; the box is then measured and turned by the
  // text's angle.
  const bool stored = frame[0].x || frame[0].y || frame[2].x || frame[2].y;
  if (stored) {
    IntPointsToDisplay(frame, corners, ctx, 4);
  } else {
    DblRect box{};
    MeasureTextObjectAtAnchor(device, text, ctx, &box, 0);
    DblPoint origin{box.x1, box.y1};
    RotatePointByTenths(&box, &origin, text->u.text.angle, corners);
  }
  // The mean of the corners is the centre of the box at any rotation.
  const DblPoint centre{(corners[0].x + corners[1].x + corners[2].x + corners[3].x) / 4,
                        (corners[0].y + corners[1].y + corners[2].y + corners[3].y) / 4};
  DblPoint at{};
  IntPointsToDisplay(&text->u.text.labelEnd, &at, ctx, 1);
  *anchor = IntPoint{static_cast<std::int32_t>(std::lround(at.x)),
                     static_cast<std::int32_t>(std::lround(at.y))};
  *end = *anchor;
  // The index wraps so the last edge closes the box. With corners (0,0), (40,0), (40,10), (0,10)
  // and the anchor at (20,25), the line from (20,5) leaves at (20,10). An anchor inside the box
  // crosses no edge and stays the end.
  for (int i = 0; i < 4; ++i) {
    DblPoint crossing{};
    if (SegmentCrossing(centre, at, corners[i], corners[(i + 1) % 4], &crossing)) {
      *end = IntPoint{static_cast<std::int32_t>(std::lround(crossing.x)),
                      static_cast<std::int32_t>(std::lround(crossing.y))};
      break;
    }
  }
  return 1;
}

void SetDisplayClipRect(FwObject target, const IntRect *rect, const DisplayContext *ctx) {
  if (!rect || !ctx) {
    SetClipRect(target, nullptr);
    return;
  }
  IntRect device{};
  WorldToDisplayRectClamped(rect, &device, ctx);
  // Display y may run against world y, so the converted corners can arrive reversed; they are put
  // in order before clipping.
  if (device.x1 > device.x2) std::swap(device.x1, device.x2);
  if (device.y1 > device.y2) std::swap(device.y1, device.y2);
  SetClipRect(target, &device);
}

}  // namespace cv
