// Text output with effects and text extents: every text the system draws goes through
// TextOutEx, which adds the selected font style's effects (all caps, expanded spacing, halo,
// drop shadow, background box) to the framework's plain text, and every layout measures
// through TextExtentEx and GetFontMetricsEx, which leave room for halos and shadows.
//
// Texts are in the system character set; they are converted to UTF-8 only when they reach
// the drawing layer.
#pragma once

#include <cstdint>

#include "platform/graphics/graphics.h"
#include "platform/graphics/text.h"
#include "render/style_records.h"

namespace cv {

constexpr std::uint32_t kShadowGrey = 0x808080;
constexpr std::uint32_t kShadowLightGrey = 0xC0C0C0;

// Plain framework text in the system character set (converted at the boundary).
void DrawSystemText(FwObject window, std::int32_t x, std::int32_t y, const char *text, int length);
int SystemTextExtent(FwObject window, const char *text, int length);
int GetFontMetrics(FwObject window, int *leading, int *ascent, int *descent);

void TextOutEx(FwObject window, std::int32_t x, std::int32_t y, const char *text, int length);
void TextOutExOpts(FwObject window, std::int32_t x, std::int32_t y, const char *text, int length,
                   int option1, int option2, int option3);
void DrawSymbolChar(FwObject window, std::int32_t x, std::int32_t y, std::uint8_t character);
int TextExtentEx(FwObject window, const char *text, int length);
void GetFontMetricsEx(FwObject window, int *leading, int *ascent, int *descent);

void DrawTextWithEffects(const char *text, FwObject window, std::int32_t x, std::int32_t y,
                         int length, const FontStyle *font, int angle, std::uint16_t exactColour);
void BuildTextEffects(FwTextEffects *out, FwObject window, const FontStyle *font);
void DrawTextExactColour(const FontStyle *font, FwObject window, int length, std::int32_t x,
                         std::int32_t y, const char *text);

bool FontHasEffects(const FontStyle *font);
// The working text of all caps and expanded: a new block (free with std::free) and its
// length; null when the text is empty or memory runs out.
char *PrepareEffectText(const FontStyle *font, const char *text, int length, int *workLength);
// Copies up to length characters (-1 whole) with one blank after each but the last, into
// out of outSize bytes; answers the bytes written.
int SpaceOutText(const char *text, int length, char *out, int outSize);
int PlainTextExtent(FwObject window, const char *text, int length);
void GetHaloWidthLimits(int *smallest, int *largest);
int GetHaloWidth(int textHeight);
int GetShadowOffset(int textHeight);
std::uint32_t ShadowColour(const FontStyle *font);
// Halo width and stamping step for a font.
void GetHaloStamping(FwObject window, const FontStyle *font, int textHeight, int *width, int *step);
int EffectTextExtent(FwObject window, const FontStyle *font, const char *text, int length);
void EffectFontMetrics(FwObject window, const FontStyle *font, int *leading, int *ascent,
                       int *descent);
// The drawing target kind while printing or saving an image, and its pixel scaling (the
// export layer installs them).
void SetSaveImageScaling(int kind, double (*scale)(double));

}  // namespace cv
