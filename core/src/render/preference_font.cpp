// The preference record's form of a font (the legend fonts of section 12 and the font
// buttons of the preference dialogs): 64 bytes in the record's byte order.
#include "render/preference_font.h"

#include <cstdint>
#include <cstring>

#include "byte_order.h"
#include "render/fonts.h"

namespace cv {

void PackPreferenceFont(const FontStyle &font, unsigned char *out) {
  std::memset(out, 0, kPreferenceFontSize);
  PutU32(out, font.style);
  PutU16(out + 4, font.halo);
  PutU16(out + 6, font.allCaps);
  PutU16(out + 8, font.expanded);
  std::memcpy(out + 10, font.faceName, kFaceNameSize);
  out[10 + kFaceNameSize - 1] = 0;
  PutU16(out + 42, static_cast<std::uint16_t>(font.pointSize));
  PutU32(out + 44, font.foreColor);
  PutU32(out + 48, font.backColor);
  out[52] = font.opaque;
  PutDouble(out + 56, font.sizeFraction);
}

void UnpackPreferenceFont(const unsigned char *in, FontStyle *font) {
  *font = FontStyle{};
  font->style = GetU32(in);
  font->halo = GetU16(in + 4);
  font->allCaps = GetU16(in + 6);
  font->expanded = GetU16(in + 8);
  std::memcpy(font->faceName, in + 10, kFaceNameSize);
  font->faceName[kFaceNameSize - 1] = 0;
  font->pointSize = static_cast<std::int16_t>(GetU16(in + 42));
  font->foreColor = GetU32(in + 44);
  font->backColor = GetU32(in + 48);
  font->opaque = in[52];
  font->sizeFraction = GetDouble(in + 56);
}

}  // namespace cv
