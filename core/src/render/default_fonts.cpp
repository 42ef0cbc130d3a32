// The default font records built at start-up from the resource texts of the system
// character set: a base record and four copies with their own sizes and faces.
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "fonts.h"
#include "res_string.h"

namespace cv {

namespace {

FontStyle g_defaults[5];

// Parses a decimal number at *p; advances past it. False when there is none.
bool ParseNumber(const char **p, long *value) {
  const char *s = *p;
  if (!std::isdigit(static_cast<unsigned char>(*s))) return false;
  long v = 0;
  while (std::isdigit(static_cast<unsigned char>(*s))) {
    if (v < 100000) v = v * 10 + (*s - '0');
    ++s;
  }
  *value = v;
  *p = s;
  return true;
}

std::int16_t Clamp16(long v) { return static_cast<std::int16_t>(v > 32767 ? 32767 : v); }

}  // namespace

void LoadFontFromMessage(unsigned messageId, std::int16_t *size, char face[kFaceNameSize]) {
  const char *text = ResStringExists(messageId) ? LoadResString(messageId) : "";
  const char *p = text;
  long v = 0;
  if (ParseNumber(&p, &v) && p[0] && p[1]) {
    *size = Clamp16(v);
    SubstituteFontName(p + 1, face);
    return;
  }
  *size = 12;
  SubstituteFontName("Helvetica", face);
}

int BuildDefaultFonts(int charsetId, bool multibyte, std::uint32_t interfaceColour) {
  FontStyle base{};
  char face[kFaceNameSize];
  unsigned faceId = kMsgDefaultFontFace + static_cast<unsigned>(charsetId);
  SubstituteFontName(ResStringExists(faceId) ? LoadResString(faceId) : "Arial", face);
  CopyFontName(face, base.faceName);
  base.foreColor = interfaceColour;
  base.backColor = 0xFFFFFF;
  for (int i = 0; i < 5; ++i) g_defaults[i] = base;
  unsigned uiId = kMsgInterfaceFontFace + static_cast<unsigned>(charsetId);
  if (ResStringExists(uiId) && *LoadResString(uiId)) CopyFontName(LoadResString(uiId), g_defaults[4].faceName);
  std::int16_t size = 12;
  LoadFontFromMessage(kMsgThirdDefaultFont + static_cast<unsigned>(charsetId), &size, face);
  g_defaults[3].pointSize = size;
  CopyFontName(face, g_defaults[3].faceName);
  g_defaults[3].style &= ~static_cast<std::uint32_t>(kFontBold);
  g_defaults[3].foreColor = 0;
  g_defaults[3].backColor = 0xFFFFFF;
  unsigned sizesId = multibyte ? kMsgDefaultFontSizesMultibyte : kMsgDefaultFontSizes;
  const char *p = ResStringExists(sizesId) ? LoadResString(sizesId) : "";
  long sizes[4] = {0, 0, 0, 0};
  for (int i = 0; i < 3; ++i) {
    if (!ParseNumber(&p, &sizes[i]) || !*p) return 0;
    ++p;   // the separator
  }
  if (ParseNumber(&p, &sizes[3]) && *p) ++p;
  g_defaults[0].pointSize = Clamp16(sizes[0]);
  g_defaults[1].pointSize = Clamp16(sizes[1]);
  g_defaults[2].pointSize = Clamp16(sizes[2]);
  g_defaults[4].pointSize = Clamp16(sizes[3]);
  return 1;
}

const FontStyle *GetDefaultFont(int index) {
  if (index < 0 || index > 4) return nullptr;
  return &g_defaults[index];
}

}  // namespace cv
