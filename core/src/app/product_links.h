// Who the product is and which version runs: the version texts, the splash timing, the
// About dialog, and the maker's update and feedback pages opened in the browser.
#pragma once

#include <cstdint>
#include <string>

namespace cv {

constexpr const char *kVersionParameter = "9.5.0.0062";
constexpr unsigned kAboutDialog = 9060;
constexpr int kSplashMinimumHundredths = 300;

// The text of message 3771 with "9.5.1".
const char *GetVersionText();
// A per-version value of the machine ("RegisteredOwner", "UpdateURL" ...): empty when
// it is missing or "_Unknown".
std::string ReadProductValue(const char *name);
// The addresses of the update and feedback pages. `osVersion` and `culture` are added
// to the feedback address when not empty.
std::string ComposeUpdateLink();
std::string ComposeFeedbackLink(const std::string &osVersion, const std::string &culture);
// Open them through the desktop opener (which encodes the address). 1 on success.
int OpenUpdateLink();
int OpenFeedbackLink();
// The splash and About bitmaps for a display of `bitsPerPixel`.
unsigned SplashBitmapId(int bitsPerPixel);
unsigned AboutLogoBitmapId(int bitsPerPixel);
// How many hundredths of a second start-up still waits before the splash may close,
// the splash shown at `shownAt` and the time now `now` (hundredths).
long SplashWaitHundredths(long shownAt, long now);
// The About dialog (modal); the registered owner and organisation when they are set.
void ShowAboutBox();

// The build's label, shown under the version in the About dialog: with the word size the
// program was built for.
constexpr const char *kBuildLabel = sizeof(void *) == 8 ? "Alpha Build 62 (64-bit)" : "Alpha Build 62 (32-bit)";
// The bits per pixel of the display the pictures are chosen for: the headless framework
// draws into 24-bit images.
int DisplayBitsPerPixel();
// A picture of the resource file ([bitmap id] with its pixels) as a dialog bitmap, its
// size in *width and *height; 0 when the file has no pixels for it.
std::uintptr_t LoadResPicture(unsigned id, int *width, int *height);
// The splash screen's picture: the splash bitmap with the notice (message 3782) and the
// registered owner drawn over its bottom band. The caller destroys it; 0 when the
// resource file has no splash picture.
std::uintptr_t DrawSplashPicture();

}  // namespace cv
