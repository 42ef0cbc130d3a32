// Shared by the font files of this layer.
#pragma once

#include "render/fonts.h"

namespace cv {

// Enters a face met for the first time by a font style (not by the enumeration).
FontListEntry *EnterFirstUse(const char *face);

}  // namespace cv
