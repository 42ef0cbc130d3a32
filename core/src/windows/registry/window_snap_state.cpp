// The mouse tools' snapping and tool-tracking state of map and layout windows (the
// raster registration view keeps the tool-tracking part too). The state hangs on the
// window's record, made zeroed on first use and freed when the window is unregistered;
// the snap threshold falls back to the preference default (section 4, field 20) while a
// window has no threshold of its own.
#include <cstdlib>
#include <cstring>

#include "settings/preferences.h"
#include "windows/registry/window_registry.h"
#include "windows/registry/window_snap_state.h"

namespace cv {

namespace {

constexpr int kPrefSnapSection = 4;
constexpr int kPrefSnapThreshold = 20;

// Gate for the whole state: the window needs a record with a type record and a fitting type,
// otherwise the result is null and the accessors report failure. The pointer is borrowed from the
// record, so callers must not free it.
WindowSnapState *StateOf(FwObject window, bool trackingToo) {
  AppWindowRecord *r = window ? GetWindowRecord(window) : nullptr;
  if (!r || !r->typeRecord) return nullptr;
  const bool fits = r->type == kWinMap || r->type == kWinLayout ||
                    (trackingToo && r->type == kWinRasterRegistration);
  if (!fits) return nullptr;
  // Getters come through here as well, so merely reading a fitting window creates its state and
  // yields zeros instead of failing. If the allocation fails the field stays null, the call fails,
  // and the next call tries again.
  if (!r->snapState)
    r->snapState = static_cast<WindowSnapState *>(std::calloc(1, sizeof(WindowSnapState)));
  return r->snapState;
}

// Map and layout windows only. A raster registration window is refused here even after a tracking
// call has given it a state.
WindowSnapState *Snap(FwObject window) { return StateOf(window, false); }
WindowSnapState *Tracking(FwObject window) { return StateOf(window, true); }

// Reads the preference afresh on each call; 0 when it cannot be read.
int PreferenceThreshold() {
  std::uint16_t v = 0;
  if (!GetPreference(&v, kPrefSnapSection, kPrefSnapThreshold, 2)) return 0;
  return v;
}

// The field is chosen by a pointer to member, so one body serves all the plain 16-bit settings.
// The value is cut to its low 16 bits: -1 is stored as 65535 and reads back as 65535, and 65536
// becomes 0.
bool SetWord(std::uint16_t WindowSnapState::*field, FwObject window, int value) {
  WindowSnapState *s = Snap(window);
  if (!s) return false;
  s->*field = static_cast<std::uint16_t>(value);
  return true;
}

// On failure the output is left untouched, so callers must check the result. A null output merely
// tests whether the window can hold the state.
bool GetWord(std::uint16_t WindowSnapState::*field, FwObject window, int *out) {
  WindowSnapState *s = Snap(window);
  if (!s) return false;
  if (out) *out = s->*field;
  return true;
}

// Unlike SetWord this stores the value unconverted: T is deduced from both the field and the
// value, so the two types must match exactly.
template <typename T>
bool SetField(T WindowSnapState::*field, FwObject window, const T &value) {
  WindowSnapState *s = Snap(window);
  if (!s) return false;
  s->*field = value;
  return true;
}

template <typename T>
bool GetField(T WindowSnapState::*field, FwObject window, T *out) {
  WindowSnapState *s = Snap(window);
  if (!s) return false;
  if (out) *out = s->*field;
  return true;
}

}  // namespace

bool QuerySnapMode(FwObject w, int *out) { return GetWord(&WindowSnapState::snapMode, w, out); }
bool SetSnapMode(FwObject w, int v) { return SetWord(&WindowSnapState::snapMode, w, v); }

bool SetSnapThreshold(FwObject window, int own, int pixels) {
  WindowSnapState *s = Snap(window);
  if (!s) return false;
  if (own) {
    s->ownThreshold = 1;
    s->threshold = static_cast<std::uint16_t>(pixels);
  } else {
    s->ownThreshold = 0;
    s->threshold = static_cast<std::uint16_t>(PreferenceThreshold());
  }
  return true;
}

// While the window has no threshold of its own, the preference is asked for again instead of using
// the stored number. With an own threshold of 8 the result is 8; after SetSnapThreshold with own 0
// it is the preference, say 5, and a later change of that to 7 shows at once.
bool GetSnapThreshold(FwObject window, int *out) {
  WindowSnapState *s = Snap(window);
  if (!s) return false;
  if (out) *out = s->ownThreshold ? s->threshold : PreferenceThreshold();
  return true;
}

// 0 also when the window can have no state, so it does not prove that GetSnapThreshold would
// succeed.
int HasOwnSnapThreshold(FwObject window) {
  WindowSnapState *s = Snap(window);
  return s ? s->ownThreshold : 0;
}

bool SetSnapFound(FwObject w, int v) { return SetWord(&WindowSnapState::found, w, v); }
bool GetSnapFound(FwObject w, int *out) { return GetWord(&WindowSnapState::found, w, out); }
bool SetSnapMarkerDrawn(FwObject w, int v) { return SetWord(&WindowSnapState::markerDrawn, w, v); }
bool GetSnapMarkerDrawn(FwObject w, int *out) { return GetWord(&WindowSnapState::markerDrawn, w, out); }
bool SetSnapWord3(FwObject w, int v) { return SetWord(&WindowSnapState::word3, w, v); }
bool GetSnapWord3(FwObject w, int *out) { return GetWord(&WindowSnapState::word3, w, out); }

bool SetSnapCursorPoint(FwObject w, IntPoint p) { return SetField(&WindowSnapState::cursorPoint, w, p); }
bool GetSnapCursorPoint(FwObject w, IntPoint *out) { return GetField(&WindowSnapState::cursorPoint, w, out); }
bool SetSnapPoint(FwObject w, IntPoint p) { return SetField(&WindowSnapState::point, w, p); }
bool GetSnapPoint(FwObject w, IntPoint *out) { return GetField(&WindowSnapState::point, w, out); }

// The null test comes first, because the rectangle is dereferenced to make the call; a null one
// fails without creating a state.
bool SetSnapRect1(FwObject w, const IntRect *r) {
  return r && SetField(&WindowSnapState::rect1, w, *r);
}
bool GetSnapRect1(FwObject w, IntRect *out) { return GetField(&WindowSnapState::rect1, w, out); }
bool SetSnapRect2(FwObject w, const IntRect *r) {
  return r && SetField(&WindowSnapState::rect2, w, *r);
}
bool GetSnapRect2(FwObject w, IntRect *out) { return GetField(&WindowSnapState::rect2, w, out); }

bool SetSnapBlock(FwObject window, const std::uint32_t block[kSnapBlockWords]) {
  WindowSnapState *s = block ? Snap(window) : nullptr;
  if (!s) return false;
  // The size comes from the member: the array parameter is really a pointer, and its sizeof would
  // be that of a pointer. The caller must supply all kSnapBlockWords words.
  std::memcpy(s->block, block, sizeof s->block);
  return true;
}

bool GetSnapBlock(FwObject window, std::uint32_t out[kSnapBlockWords]) {
  WindowSnapState *s = Snap(window);
  if (!s) return false;
  if (out) std::memcpy(out, s->block, sizeof s->block);
  return true;
}

bool SetToolTracking(FwObject window, int flag) {
  WindowSnapState *s = Tracking(window);
  if (!s) return false;
  s->toolTracking = static_cast<std::uint16_t>(flag);
  return true;
}

bool GetToolTracking(FwObject window, int *out) {
  WindowSnapState *s = Tracking(window);
  if (!s) return false;
  if (out) *out = s->toolTracking;
  return true;
}

// The point is stored whether or not tracking is on.
bool SetToolTrackPoint(FwObject window, std::int32_t x, std::int32_t y) {
  WindowSnapState *s = Tracking(window);
  if (!s) return false;
  s->trackPoint = IntPoint{x, y};
  return true;
}

bool GetToolTrackPoint(FwObject window, IntPoint *out) {
  WindowSnapState *s = Tracking(window);
  // A point is given out only while the tracking flag is non-zero. Clearing the flag hides the
  // point but keeps it, so setting the flag again makes the old point readable until a new one is
  // stored.
  if (!s || !s->toolTracking) return false;
  if (out) *out = s->trackPoint;
  return true;
}

}  // namespace cv
