// The image adjustment window (window type 23): contrast, brightness, colour or grey-scale,
// a transparent colour picked from the image and translucency of an image table, previewed
// on a working copy of the image and applied to the raster record on OK. With no display it
// is worked by the run's answers for its template 6430 (controls: 4 OK, 5 Cancel, 6 and 7
// zoom, 8 colour, 9 grey-scale, 12 contrast, 13 brightness, 22 translucency (sliders 0..100,
// "set 12 70" drags the thumb to 70), 18 transparent, 19 pick).
#pragma once

#include "rasters/image_view_window.h"
#include "windows/registry/window_registry.h"

namespace cv {

constexpr unsigned kAdjustmentTemplate = 6430;
constexpr unsigned kTextPickColour = 3724;
constexpr unsigned kTextAdjustmentTitle = 63742;

// 1 when the window opened; 0 without a raster record or when the image cannot be read.
int OpenImageAdjustWindow(RasterTableRecord *raster, const char *imagePath, ImageWindowCompletion completion,
                          void *context, FwObject parent);
int CloseImageAdjustWindow(FwObject window, int confirmed);
int HandleRasterAdjustEvent(FwObject window, WindowEvent *event, void **data);
// A slider's scroll event on a value 0..100 (code 1 and 2 a step, 3 and 4 ten, 5 the
// thumb at position); the text control shows "%3d%%". 1 when the value changed.
int SliderEvent(FwObject window, int textControl, int code, int position, std::int32_t *value);
// The translucency percentage of an alpha, and back.
int AlphaToPercent(int alpha);
int PercentToAlpha(int percent);

void InstallImageAdjustmentWindow();

}  // namespace cv
