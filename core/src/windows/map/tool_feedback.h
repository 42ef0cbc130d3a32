// The feedback the mouse tools draw over a map's bitmap while they work: outlines of
// objects drawn so that drawing them again erases them (XOR with a grey pen), kept as
// client-pixel rings that can be drawn at an offset.
#pragma once

#include <vector>

#include "coordsys/coordsys.h"
#include "rect.h"
#include "platform/framework/framework_app.h"

namespace cv {

struct ObjectRecord;

// A world point in client pixels through ctx, kept within +-30000 (a point far off the view
// or not finite must not overflow what the drawing layer takes).
IntPoint WorldToToolPixel(const IntPoint &world, const DisplayContext *ctx);

struct ToolOutline {
  struct Ring {
    std::vector<IntPoint> points;
    std::vector<char> fixed;   // per point: 1 stays where it is (empty: every point moves)
    bool closed = false;
  };
  std::vector<Ring> rings;
  bool drawn = false;
  IntPoint offset{};     // where it is drawn, from the object's place

  // Adds an object's outline (its nodes in client pixels through ctx; the box of a shape or
  // text; a small square round a point).
  void Add(const ObjectRecord *object, const DisplayContext *ctx);
  // Draws it at the offset (or, when drawn, erases it), on the window's bitmap.
  void Draw(FwObject window) const;
  void Show(FwObject window, IntPoint at);
  void Erase(FwObject window);
  void Clear() {
    rings.clear();
    drawn = false;
  }
};

}  // namespace cv
