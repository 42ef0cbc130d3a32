// What the map window's drawing needs of the themes layer above it: how a layer is drawn
// (its kind), the restyling of a base layer's rows by the ranges and individual-values
// themes above it, and the drawing of chart, graduated symbol and dot density layers.
// Without the hooks every layer draws as a plain layer and theme layers draw nothing.
#pragma once

#include "platform/framework/framework_app.h"
#include "platform/graphics/graphics.h"
#include "rect.h"
#include "render/style_records.h"

namespace cv {

struct LayerRecord;
struct MapWindowRecord;
struct ObjectRecord;
struct CoordSys;

struct MapThemeDrawHooks {
  // 0 cosmetic, 1 own styles, 2 global style, 3 charts, 4 graduated symbols, 5 dot
  // density, 6 restyling theme, 7 grid theme.
  int (*layerKind)(const LayerRecord *layer) = nullptr;
  // The restyling of the layer at index (0 top) by the displayed themes above it: null
  // when none restyles it. The state is given back to endRestyle.
  void *(*beginRestyle)(const MapWindowRecord *map, int index) = nullptr;
  // The row's styles (the base style on entry); false when the row is not drawn.
  bool (*resolveStyles)(void *state, const ObjectRecord *object, StyleSet *styles) = nullptr;
  void (*endRestyle)(void *state) = nullptr;
  // Translucent themes under enhanced rendering: each restyling theme is then a pass of
  // its own drawn at its layer's alpha over the base layer drawn with its own styles.
  // translucentPasses answers the number of passes (0: no theme of the state is
  // translucent, the restyle is one opaque pass); passAlpha the alpha of pass k;
  // resolvePass the row's styles for pass k (the base style on entry, the theme of pass k
  // and those above it overlaid), false when that theme does not style the row.
  int (*translucentPasses)(void *state) = nullptr;
  int (*passAlpha)(void *state, int pass) = nullptr;
  bool (*resolvePass)(void *state, int pass, const ObjectRecord *object, StyleSet *styles) = nullptr;
  // Draws a theme layer of kind 3, 4 or 5: the marks drawn, -1 when its rows cannot be
  // read. clip: the map's clip outline in target pixels, or null.
  int (*drawThemeLayer)(FwObject target, LayerRecord *layer, const CoordSys *display, const IntRect *device,
                        FwRegion clip) = nullptr;
};
void SetMapThemeDrawHooks(const MapThemeDrawHooks &hooks);
const MapThemeDrawHooks &GetMapThemeDrawHooks();

}  // namespace cv
