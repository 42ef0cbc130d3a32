// Who the product is and which version runs: the version texts, the splash timing, the
// About dialog, and the maker's update and feedback pages opened in the browser.
#pragma once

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

}  // namespace cv
