// The walk from recorded drawing calls to device-context operations: each call brings the
// pen, brush, font, modes and clip it was drawn with; only what changed is written. A clip
// is set inside a saved state and left by restoring it, so the objects selected when the
// state was saved stay alive until it is restored.
#include <algorithm>
#include <cstring>

#include "platform/graphics/metafile_internal.h"

namespace cv {

namespace {

// Turns self-contained drawing calls into a stream of state changes and figures for a
// MetafileSink. The Walker mirrors in dc_ what a reader of the records would hold at that point,
// compares each call with it and writes the differences before the figure. Draw first sorts out
// the call, then sets the clip, then the objects and modes, and last emits the figure. The mirror
// must change together with the records: a sink call without its update to dc_, or the reverse,
// makes later calls skip records they need.
bool SamePen(const FwPen &a, const FwPen &b) {
  return a.width == b.width && a.pattern == b.pattern && a.style == b.style && a.color == b.color;
}

// Text and back colours, the opaque flag and the ascent and descent are not compared, since a
// difference in them needs no new font object; the colours are written as modes.
bool SameFont(const FwCallFont &a, const FwCallFont &b) {
  return a.height == b.height && a.width == b.width && a.escapement == b.escapement &&
         a.weight == b.weight && a.italic == b.italic && a.underline == b.underline &&
         a.strikeOut == b.strikeOut && a.charSet == b.charSet && a.face == b.face;
}

// The background belongs to the key because a pattern's clear bits take their colour when the
// brush is made. The same pattern on another background is therefore another brush object.
struct BrushKey {
  FwBrush brush{1, 0};
  std::uint32_t back = 0;
  bool transparent = false;
  bool operator==(const BrushKey &o) const {
    return brush.pattern == o.brush.pattern && brush.color == o.brush.color && back == o.back &&
           transparent == o.transparent;
  }
};

// What the device context holds.
struct DcState {
  // -1 means that the walk has not selected an object of that type yet, so the first use creates
  // one.
  int pen = -1, brush = -1, font = -1;
  FwPen penValue{};
  BrushKey brushValue{};
  FwCallFont fontValue{};
  // These are the values a fresh device context starts with: copy pen, alternate fill, opaque
  // white background and black text. A mode is therefore not written until a call departs from
  // them.
  int rop = kRopCopyPen, fillMode = kFillAlternate, backMode = kBackOpaque;
  std::uint32_t backColor = 0xFFFFFF, textColor = 0;
};

class Walker {
 public:
  Walker(MetafileSink *sink, int width, int height) : sink_(sink), width_(width), height_(height) {}

  int Run(const std::vector<FwDrawCall> &calls) {
    for (const FwDrawCall &call : calls) Draw(call);
    // A clip still open after the last call is closed here, so that each SaveDc has its RestoreDc.
    if (clipped_) Restore();
    return highest_;
  }

 private:
  // Takes the lowest free slot, matching how a reader of the records numbers them. With slots 1 to
  // 3 in use and 2 then freed, the next object gets 2 and highest_ stays 4.
  int NewIndex() {
    int index = sink_->FirstObjectIndex();
    while (used_.size() > static_cast<std::size_t>(index) && used_[index]) ++index;
    if (used_.size() <= static_cast<std::size_t>(index)) used_.resize(index + 1, false);
    used_[index] = true;
    highest_ = std::max(highest_, index + 1);
    return index;
  }

  // Objects selected when the clip's state was saved become current again on RestoreDc, so their
  // slots may not be deleted or reused before that.
  bool HeldBySaved(int index) const {
    return clipped_ && (index == saved_.pen || index == saved_.brush || index == saved_.font);
  }

  // Selects a new object in place of old; old goes unless the saved state holds it.
  void Replace(int *slot, int index) {
    // The new object is selected first because a selected object must not be deleted. Its slot was
    // taken while the old one was still in use, so with pen 1 and brush 2 a new pen gets 3, and
    // only then does 1 become free.
    sink_->SelectObject(index);
    const int old = *slot;
    *slot = index;
    if (old >= 0 && !HeldBySaved(old)) Free(old);
  }

  // Leaves dc_ alone: callers must already have replaced the index there, or do so right after.
  void Free(int index) {
    sink_->DeleteObject(index);
    used_[index] = false;
  }

  void UsePen(const FwPen &pen) {
    if (dc_.pen >= 0 && SamePen(dc_.penValue, pen)) return;
    const int index = NewIndex();
    sink_->CreatePen(index, pen);
    dc_.penValue = pen;
    Replace(&dc_.pen, index);
  }

  void UseBrush(const FwDrawCall &call) {
    // Either a transparent background mode or a transparent fill leaves the clear bits unpainted,
    // so both lead to the same key.
    BrushKey key{call.brush, call.backColor,
                 call.backMode == kBackTransparent || call.fillTransparent};
    if (dc_.brush >= 0 && dc_.brushValue == key) return;
    const int index = NewIndex();
    sink_->CreateBrush(index, key.brush, key.back, key.transparent);
    dc_.brushValue = key;
    Replace(&dc_.brush, index);
  }

  void UseFont(const FwCallFont &font) {
    if (dc_.font >= 0 && SameFont(dc_.fontValue, font)) return;
    const int index = NewIndex();
    sink_->CreateFont(index, font);
    dc_.fontValue = font;
    Replace(&dc_.font, index);
  }

  // Each assignment inside an argument updates the mirror and passes the new value on in one step.
  void UseModes(int rop, int fillMode, int backMode, std::uint32_t backColor) {
    if (rop != dc_.rop) sink_->SetRop(dc_.rop = rop);
    if (fillMode != dc_.fillMode) sink_->SetFillMode(dc_.fillMode = fillMode);
    if (backMode != dc_.backMode) sink_->SetBackMode(dc_.backMode = backMode);
    if (backColor != dc_.backColor) sink_->SetBackColor(dc_.backColor = backColor);
  }

  // With pen 1 saved and pen 3 made inside the clip, the restore selects 1 again, 3 is deleted and
  // dc_ goes back to naming 1. RestoreDc has to come before the deletions, while 3 would still be
  // selected. Modes changed inside the clip fall back too, which copying saved_ reflects.
  void Restore() {
    sink_->RestoreDc();
    // The objects selected inside the saved state are deselected by the restore.
    for (int index : {dc_.pen, dc_.brush, dc_.font})
      if (index >= 0 && index != saved_.pen && index != saved_.brush && index != saved_.font)
        Free(index);
    dc_ = saved_;
    clipped_ = false;
  }

  void UseClip(const FwDrawCall &call) {
    const bool want = call.clipped;
    // Consecutive calls with the same clip share one saved state. The byte comparison relies on
    // IntRect holding nothing but its four integers.
    if (want == clipped_ &&
        (!want || std::memcmp(&call.clip, &clip_, sizeof clip_) == 0))
      return;
    // Intersecting can only narrow a clip, so a different one starts from the unclipped state
    // again. Objects made under the previous clip are gone by then and are created anew when
    // needed.
    if (clipped_) Restore();
    if (want) {
      saved_ = dc_;
      sink_->SaveDc();
      clip_ = call.clip;
      clipped_ = true;
      sink_->IntersectClip(clip_);
    }
  }

  void Draw(const FwDrawCall &call) {
    const std::string &op = call.op;
    const std::vector<std::int32_t> &a = call.args;
    auto points = [&](std::size_t from) {
      return reinterpret_cast<const IntPoint *>(a.data() + from);
    };
    // Malformed calls are dropped here, before any record is written, except that a polygon set
    // gets its full check further down. Lines and polygons need at least two points, text must not
    // be empty, and an image needs a dest with positive sides and exactly width times height
    // pixels.
    enum { kNone, kLine, kPoly, kPolygon, kPolyPolygon, kShape, kArc, kText, kImage } kind = kNone;
    if (op == "DrawLine" && a.size() >= 4) kind = kLine;
    else if (op == "DrawPolyline" && !a.empty() && a[0] >= 2 && a.size() >= 1 + 2 * std::size_t(a[0])) kind = kPoly;
    else if (op == "DrawPolygon" && !a.empty() && a[0] >= 2 && a.size() >= 1 + 2 * std::size_t(a[0])) kind = kPolygon;
    else if (op == "DrawPolyPolygon" && !a.empty()) kind = kPolyPolygon;
    else if ((op == "DrawRect" || op == "DrawEllipse") && a.size() >= 4) kind = kShape;
    else if (op == "DrawRoundRect" && a.size() >= 6) kind = kShape;
    else if ((op == "DrawArc" || op == "DrawPie") && a.size() >= 8) kind = kArc;
    else if ((op == "DrawText" || op == "DrawTextEffects") && a.size() >= 3 && !call.text.empty()) kind = kText;
    else if (op == "DrawImage" && a.size() >= 4 && call.image && call.image->width > 0 &&
             call.image->height > 0 && a[2] > a[0] && a[3] > a[1] &&
             call.image->argb.size() == static_cast<std::size_t>(call.image->width) * call.image->height)
      kind = kImage;
    if (kind == kNone) return;
    // The clip comes before objects and modes because changing it may restore an earlier state,
    // which would undo whatever had been selected for this call.
    UseClip(call);
    sink_->BeginCall(call);
    if (kind == kImage) {
      sink_->Image(IntRect{a[0], a[1], a[2], a[3]}, *call.image, call.alpha);
      return;
    }
    // Text takes this way too, as the check stands ahead of the text branch. At opacity 128 the
    // figure is drawn at 255 and the sink blends its picture at 128; at opacity 0 no picture is
    // written.
    if (call.alpha < 255 && sink_->BlendsTranslucentFigures()) {
      // The format has no translucent pens, brushes or text: the figure goes as a picture.
      IntRect dest{};
      FwCallImage image;
      if (call.alpha > 0 && RasteriseDrawCall(call, width_, height_, &dest, &image))
        sink_->Image(dest, image, call.alpha);
      return;
    }
    if (kind == kText) {
      UseFont(call.font);
      // Passing the current rop and fill mode back leaves them unchanged. The mode is transparent
      // even for opaque text because the sink's Text fills the cell itself, and the back colour is
      // touched only when that cell needs it.
      UseModes(dc_.rop, dc_.fillMode, kBackTransparent,
               call.font.opaque ? call.font.backColor : dc_.backColor);
      if (call.font.textColor != dc_.textColor) sink_->SetTextColor(dc_.textColor = call.font.textColor);
      sink_->Text(a[0], a[1], call);
      return;
    }
    UsePen(call.pen);
    UseBrush(call);
    // A transparent fill leaves the background of hatches clear, as the transparent mode does.
    UseModes(call.rasterOp, call.fillMode,
             call.fillTransparent ? static_cast<int>(kBackTransparent) : call.backMode,
             call.backColor);
    // Used by the shapes and arcs alone. Corners may have been recorded in either order, so they
    // are sorted: (30, 5) to (10, 20) becomes 10, 5, 30, 20.
    IntRect r{a.size() >= 4 ? a[0] : 0, a.size() >= 4 ? a[1] : 0, a.size() >= 4 ? a[2] : 0,
              a.size() >= 4 ? a[3] : 0};
    if (r.x1 > r.x2) std::swap(r.x1, r.x2);
    if (r.y1 > r.y2) std::swap(r.y1, r.y2);
    switch (kind) {
      case kLine: {
        // The sink has no operation for a single line, so it goes as a polyline of two points.
        IntPoint line[2] = {{a[0], a[1]}, {a[2], a[3]}};
        sink_->Polyline(line, 2);
        break;
      }
      case kPoly: sink_->Polyline(points(1), a[0]); break;
      case kPolygon: sink_->Polygon(points(1), a[0]); break;
      case kPolyPolygon: {
        const std::size_t rings = static_cast<std::size_t>(a[0]) + 1;
        // Ensures that the ring sizes exist before the loop reads them; the check after the loop
        // does the same for the points.
        if (a[0] < 0 || a.size() < 1 + rings) return;
        std::vector<int> counts;
        std::size_t total = 0;
        for (std::size_t i = 0; i < rings; ++i) {
          counts.push_back(std::max(a[1 + i], 0));
          total += counts.back();
        }
        if (a.size() < 1 + rings + 2 * total) return;
        // Rings of no points draw nothing and are left out.
        std::vector<int> kept;
        std::vector<IntPoint> pts;
        const IntPoint *p = points(1 + rings);
        // p advances over the packed points ring by ring. Sizes 3, 0 and 4 give kept sizes 3 and 4
        // and seven points, still in their order.
        for (int n : counts) {
          if (n > 0) {
            kept.push_back(n);
            pts.insert(pts.end(), p, p + n);
          }
          p += n;
        }
        if (!kept.empty()) sink_->PolyPolygon(kept, pts.data());
        break;
      }
      case kShape:
        if (op == "DrawRect") sink_->Rectangle(r);
        else if (op == "DrawEllipse") sink_->Ellipse(r);
        else sink_->RoundRect(r, a[4], a[5]);
        break;
      case kArc: sink_->Arc(r, a[4], a[5], a[6], a[7], op == "DrawPie"); break;
      default: break;
    }
  }

  // Not owned; it must outlive the walk.
  MetafileSink *sink_;
  // The picture's size, needed only to bound figures that are turned into pictures.
  int width_, height_;
  // saved_ and clip_ have a meaning only while clipped_ is true.
  DcState dc_, saved_;
  bool clipped_ = false;
  IntRect clip_{};
  // Indexed by object slot, true while the slot's object exists.
  std::vector<bool> used_;
  int highest_ = 0;
};

}  // namespace

int WalkDrawCalls(const std::vector<FwDrawCall> &calls, int width, int height, MetafileSink *sink) {
  // A new Walker assumes untouched defaults, so the sink must be at the start of a picture's
  // records. The answer is 0 when no object was created.
  Walker walker(sink, width, height);
  return walker.Run(calls);
}

// Advances 7, 7 and 8 with ascent 11 and descent 3 at (20, 40) give the cell 20, 40, 42, 54.
// Without advances the cell has no width.
IntRect TextCellOf(int x, int y, const FwDrawCall &call) {
  int width = 0;
  for (int advance : call.advances) width += advance;
  return IntRect{x, y, x + width, y + call.font.ascent + call.font.descent};
}

}  // namespace cv
