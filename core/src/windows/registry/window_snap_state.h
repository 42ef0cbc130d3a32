// The snapping and tool-tracking state of the mouse tools, kept per map and layout window
// (and the tool-tracking part also per raster registration view). The mouse tools give
// the fields their meaning; these accessors only store and answer them, so that no code
// touches a window's records directly. Every accessor answers false, and touches
// nothing, for a window of another type or one without a type record.
#pragma once

#include <cstdint>

#include "platform/framework/framework.h"
#include "rect.h"

namespace cv {

constexpr int kSnapBlockWords = 20;

struct WindowSnapState {
  std::uint16_t snapMode;
  std::uint16_t ownThreshold;   // the window has its own threshold
  std::uint16_t threshold;      // pixels
  std::uint16_t found;          // a snap point is held
  std::uint16_t markerDrawn;    // the snap marker is drawn
  std::uint16_t word3;
  IntPoint cursorPoint;         // where the pointer was when the snap was found
  IntRect rect1;
  IntPoint point;               // the snap point in device coordinates
  IntRect rect2;
  std::uint32_t block[kSnapBlockWords];
  std::uint16_t toolTracking;
  IntPoint trackPoint;
};

bool QuerySnapMode(FwObject window, int *out);
bool SetSnapMode(FwObject window, int value);
// own = 0 drops the window's own threshold: it follows the preference default again.
bool SetSnapThreshold(FwObject window, int own, int pixels);
// The window's own threshold when it has one, else the preference default.
bool GetSnapThreshold(FwObject window, int *out);
int HasOwnSnapThreshold(FwObject window);
bool SetSnapFound(FwObject window, int value);
bool GetSnapFound(FwObject window, int *out);
bool SetSnapMarkerDrawn(FwObject window, int value);
bool GetSnapMarkerDrawn(FwObject window, int *out);
bool SetSnapWord3(FwObject window, int value);
bool GetSnapWord3(FwObject window, int *out);
bool SetSnapCursorPoint(FwObject window, IntPoint p);
bool GetSnapCursorPoint(FwObject window, IntPoint *out);
bool SetSnapRect1(FwObject window, const IntRect *r);
bool GetSnapRect1(FwObject window, IntRect *out);
bool SetSnapPoint(FwObject window, IntPoint p);
bool GetSnapPoint(FwObject window, IntPoint *out);
bool SetSnapRect2(FwObject window, const IntRect *r);
bool GetSnapRect2(FwObject window, IntRect *out);
bool SetSnapBlock(FwObject window, const std::uint32_t block[kSnapBlockWords]);
bool GetSnapBlock(FwObject window, std::uint32_t out[kSnapBlockWords]);
// Map, layout and raster registration windows.
bool SetToolTracking(FwObject window, int flag);
bool GetToolTracking(FwObject window, int *out);
bool SetToolTrackPoint(FwObject window, std::int32_t x, std::int32_t y);
// False while the tracking flag is 0.
bool GetToolTrackPoint(FwObject window, IntPoint *out);

}  // namespace cv
