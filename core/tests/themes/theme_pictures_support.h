// Comparing a saved picture with its committed reference in core/tests/themes/data/.
#pragma once

#include <string>

namespace themetest {

// Answers the pixels of the picture saved at `saved` that differ from the reference
// data/NAME (and says which file to look at when some do). CV_REGENERATE_REFERENCES
// writes the reference from the picture instead.
long CompareWithReferencePicture(const std::string &saved, const char *name);

}  // namespace themetest
