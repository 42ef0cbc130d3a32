// The default font records built at start-up from the resource texts of the system
// character set: a base record and four copies with their own sizes and faces. The sizes
// are read (and checked) at start-up; the faces asked for are bound to installed faces
// when a record is first wanted, since finding installed faces opens the font libraries
// and reads their configuration, which a session that never draws text need not pay for.
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "render/fonts.h"
#include "foundation/res_string.h"
#include "foundation/message_ids.h"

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

// The faces asked for, bound to installed ones by the first GetDefaultFont.
char g_askedBase[kFaceNameSize];
char g_askedThird[kFaceNameSize];
bool g_interfaceFace = false;   // record 4 keeps the interface face as the texts name it
bool g_facesPending = false;

// Parses "size<one character>face" into its parts; false (nothing set) when it is not so.
bool SplitFontMessage(unsigned messageId, std::int16_t *size, char face[kFaceNameSize]) {
  const char *text = ResStringExists(messageId) ? LoadResString(messageId) : "";
  const char *p = text;
  long v = 0;
  if (!ParseNumber(&p, &v) || !p[0] || !p[1]) return false;
  *size = Clamp16(v);
  CopyFontName(p + 1, face);
  return true;
}

void BindPendingFaces() {
  if (!g_facesPending) return;
  g_facesPending = false;
  char face[kFaceNameSize];
  SubstituteFontName(g_askedBase, face);
  for (int i = 0; i < 5; ++i)
    if (i != 3 && !(i == 4 && g_interfaceFace)) CopyFontName(face, g_defaults[i].faceName);
  SubstituteFontName(g_askedThird, face);
  CopyFontName(face, g_defaults[3].faceName);
}

}  // namespace

void LoadFontFromMessage(unsigned messageId, std::int16_t *size, char face[kFaceNameSize]) {
  char asked[kFaceNameSize];
  if (!SplitFontMessage(messageId, size, asked)) {
    *size = 12;
    CopyFontName("Helvetica", asked);
  }
  SubstituteFontName(asked, face);
}

int BuildDefaultFonts(int charsetId, bool multibyte, std::uint32_t interfaceColour) {
  FontStyle base{};
  unsigned faceId = kMsgDefaultFontFace + static_cast<unsigned>(charsetId);
  CopyFontName(ResStringExists(faceId) ? LoadResString(faceId) : "Arial", g_askedBase);
  CopyFontName(g_askedBase, base.faceName);
  base.foreColor = interfaceColour;
  base.backColor = 0xFFFFFF;
  for (int i = 0; i < 5; ++i) g_defaults[i] = base;
  unsigned uiId = kTextInterfaceFontFaces + static_cast<unsigned>(charsetId);
  g_interfaceFace = ResStringExists(uiId) && *LoadResString(uiId);
  if (g_interfaceFace) CopyFontName(LoadResString(uiId), g_defaults[4].faceName);
  std::int16_t size = 12;
  if (!SplitFontMessage(kMsgThirdDefaultFont + static_cast<unsigned>(charsetId), &size, g_askedThird)) {
    size = 12;
    CopyFontName("Helvetica", g_askedThird);
  }
  g_defaults[3].pointSize = size;
  CopyFontName(g_askedThird, g_defaults[3].faceName);
  g_facesPending = true;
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

FontStyle GetDefaultFontAsNamed(int index) {
  if (index < 0 || index > 4) return FontStyle{};
  FontStyle font = g_defaults[index];
  if (index == 3) CopyFontName(g_askedThird, font.faceName);
  else if (!(index == 4 && g_interfaceFace)) CopyFontName(g_askedBase, font.faceName);
  return font;
}

const FontStyle *GetDefaultFont(int index) {
  if (index < 0 || index > 4) return nullptr;
  BindPendingFaces();
  return &g_defaults[index];
}

}  // namespace cv
