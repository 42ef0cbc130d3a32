// The preference record's form of a font: the legend fonts of section 12, which the
// preference dialogs edit and new cartographic legends start from.
#pragma once

namespace cv {

struct FontStyle;

// 64 bytes: style u32 at 0, halo, all caps and expanded u16 at 4, 6, 8, the face name at 10
// (32 bytes), point size at 42, colours at 44 and 48, the box flag at 52 and the size
// fraction at 56.
constexpr int kPreferenceFontSize = 64;
void PackPreferenceFont(const FontStyle &font, unsigned char *out);
void UnpackPreferenceFont(const unsigned char *in, FontStyle *font);

}  // namespace cv
