// The version texts, the maker's web pages and the About dialog. The registry values of
// this version name the registered user and may replace the pages' addresses; a value
// that is missing reads as "_Unknown", which means not set.
#include <sys/utsname.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "app/app.h"
#include "dialogs/controls/bitmap_buttons.h"
#include "menus/button_images.h"
#include "dialogs/dialog_controls.h"
#include "dialogs/dialog_drawing.h"
#include "dialogs/dialog_runner.h"
#include "render/fonts.h"
#include "dialogs/help.h"
#include "app/product_links.h"
#include "foundation/res_string.h"
#include "settings/shell_integration.h"
#include "foundation/system_services.h"
#include "foundation/message_ids.h"
#include "platform/framework/framework.h"
#include "platform/framework/fw_dialogs.h"
#include "platform/resources/resources.h"

namespace cv {

namespace {

constexpr const char *kUnknown = "_Unknown";
constexpr unsigned kPictureFlags = 98;  // a plain picture; the control takes its size
constexpr std::uint32_t kTextBlack = 0x000000;
// The pictures stand on the dialog's own face (the button face of the interface colours),
// so that the black texts read on it.
constexpr int kDialogFaceColour = 15;

std::string Text(unsigned id) { return ResStringExists(id) ? LoadResString(id) : std::string(); }

std::string BaseAddress(const char *value, unsigned fallback) {
  std::string base = ReadProductValue(value);
  if (base.empty()) base = Text(fallback);
  if (base.size() > 256) base.resize(256);
  return base;
}

std::string OsVersionText() {
  struct utsname u {};
  if (::uname(&u) != 0) return std::string();
  unsigned major = 0, minor = 0, build = 0;
  if (std::sscanf(u.release, "%u.%u.%u", &major, &minor, &build) < 2) return std::string();
  return std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(build);
}

// The default interface font with the style and size a text asks for (0: the font's own).
FontStyle TextFont(std::uint32_t style, int size) {
  FontStyle f{};
  if (const FontStyle *base = GetDefaultFont(0)) f = *base;
  if (!f.faceName[0]) std::snprintf(f.faceName, sizeof f.faceName, "%s", "Helvetica");
  if (f.pointSize <= 0) f.pointSize = 9;
  if (style) f.style = style;
  if (size) f.pointSize = static_cast<std::int16_t>(size);
  f.foreColor = kTextBlack;
  f.backColor = 0xFFFFFF;
  f.opaque = 0;
  return f;
}

int LineHeight(const FontStyle &font, int *ascent) {
  int a = 0, d = 0, l = 0;
  GetFontMetricsOf(&font, &a, &d, &l);
  if (ascent) *ascent = a;
  return a + d + std::max(l, 2);  // lines never touch
}

// Draws the text in the rectangle from its top, broken between words where a line would
// run past the right edge; lines below the rectangle are not drawn (false: the text did
// not all fit). Without a surface it only measures.
bool DrawWrappedText(DrawSurface *s, const DrawRect &r, const std::string &text, const FontStyle &font) {
  int ascent = 0;
  const int step = LineHeight(font, &ascent);
  int y = r.top;
  std::size_t at = 0;
  while (at < text.size() && y + step <= r.bottom) {
    while (at < text.size() && text[at] == ' ') ++at;
    std::size_t end = at, fit = at;
    while (end < text.size()) {
      std::size_t next = text.find(' ', end + 1);
      if (next == std::string::npos) next = text.size();
      if (MeasureFontText(&font, text.data() + at, static_cast<int>(next - at)) > r.right - r.left) break;
      fit = end = next;
    }
    if (fit == at) {  // one word wider than the line: as much of it as fits
      fit = at + 1;
      while (fit < text.size() && text[fit] != ' ' &&
             MeasureFontText(&font, text.data() + at, static_cast<int>(fit + 1 - at)) <= r.right - r.left)
        ++fit;
    }
    if (s) DrawDialogText(s, r.left, y + ascent, text.data() + at, static_cast<int>(fit - at), &font, kTextBlack);
    at = fit;
    y += step;
  }
  while (at < text.size() && text[at] == ' ') ++at;
  return at >= text.size();
}

void ControlSize(FwObject dialog, int id, int *width, int *height) {
  int r[4] = {0, 0, 0, 0};
  GetWinOuterRect(GetDlgCtl(dialog, id), r);
  *width = r[2] - r[0];
  *height = r[3] - r[1];
}

// Draws a picture on the dialog's face and makes it the control's.
template <typename Draw>
void GiveControlPicture(FwObject dialog, int id, int width, int height, Draw draw) {
  if (!GetDlgCtl(dialog, id) || width <= 0 || height <= 0) return;
  BitmapHandle bitmap = CreateDialogBitmap(width, height);
  if (!bitmap) return;
  if (DrawSurface *s = BeginDialogDraw(bitmap)) {
    FillDrawRect(s, DrawRect{0, 0, width, height}, GetInterfaceColour(kDialogFaceColour));
    draw(s);
    EndDialogDraw(s);
  }
  BitmapRecord *record = MakeBitmapRecord(&bitmap);
  if (!record) {
    DestroyDialogBitmap(bitmap);
    return;
  }
  SetButtonBitmap(dialog, id, &record, 0, 0, kPictureFlags);
  FreeBitmapRecord(&record);
}

void DrawAboutPictures(FwObject dialog) {
  // The logo at its own size, at the top left of its control, clipped to the logo.
  int logoWidth = 0, logoHeight = 0, width = 0, height = 0;
  BitmapHandle logo = static_cast<BitmapHandle>(
      LoadResPicture(AboutLogoBitmapId(DisplayBitsPerPixel()), &logoWidth, &logoHeight));
  ControlSize(dialog, 4, &width, &height);
  if (logo) {
    GiveControlPicture(dialog, 4, std::min(width, logoWidth), std::min(height, logoHeight), [&](DrawSurface *s) {
      DrawBitmapPart(s, logo, DrawRect{0, 0, logoWidth, logoHeight}, 0, 0, logoWidth, logoHeight);
    });
    DestroyDialogBitmap(logo);
  }
  // The notice, wrapped in the normal type.
  std::string notice;
  for (unsigned id = kMsgNoticeFirst; id <= kMsgNoticeLast; ++id) notice += Text(id);
  ControlSize(dialog, 5, &width, &height);
  // A larger type than the control was laid out for (the display's fonts) steps down a
  // point at a time until the whole notice fits.
  FontStyle normal = TextFont(0, 0);
  while (normal.pointSize > 6 && !DrawWrappedText(nullptr, DrawRect{0, 0, width, height}, notice, normal)) --normal.pointSize;
  GiveControlPicture(dialog, 5, width, height,
                     [&](DrawSurface *s) { DrawWrappedText(s, DrawRect{0, 0, width, height}, notice, normal); });
  // The version and the build's label, in bold 11.
  const FontStyle bold = TextFont(kFontBold, 11);
  const std::string version = Text(3772) + " " + GetVersionText();
  ControlSize(dialog, 7, &width, &height);
  GiveControlPicture(dialog, 7, width, height, [&](DrawSurface *s) {
    int ascent = 0;
    const int step = LineHeight(bold, &ascent);
    DrawDialogText(s, 0, ascent, version.data(), static_cast<int>(version.size()), &bold, kTextBlack);
    DrawDialogText(s, 0, step + ascent, kBuildLabel, static_cast<int>(std::strlen(kBuildLabel)), &bold, kTextBlack);
  });
}

int AboutDialogProc(FwObject dialog, FwEvent *event) {
  if (event->code == kFwEventCreate) {
    SetWinText(dialog, Text(kMsgAboutCaption).c_str());
    std::string version = Text(3772) + " " + GetVersionText();
    SetWinText(GetDlgCtl(dialog, 7), version.c_str());
    DrawAboutPictures(dialog);
    std::string owner = ReadProductValue("RegisteredOwner");
    std::string organisation = ReadProductValue("RegisteredOrganization");
    if (!owner.empty()) SetWinText(GetDlgCtl(dialog, 10), owner.c_str());
    if (!organisation.empty()) SetWinText(GetDlgCtl(dialog, 20), organisation.c_str());
  } else if (event->code == kFwEventCommand) {
    switch (event->param) {
      case 6: ShowHelpById(1, 66744); break;
      case 8: ShowHelpById(1, 66743); break;
      case 11: break;  // no system information program on this platform
      default: CloseDialogWindow(dialog); break;
    }
  }
  return 0;
}

}  // namespace

const char *GetVersionText() {
  static char buffer[128];
  std::string format = Text(kMsgVersionFormat);
  std::size_t at = format.find("%s");
  if (at != std::string::npos) format.replace(at, 2, "9.5.1");
  std::snprintf(buffer, sizeof buffer, "%s", format.empty() ? "9.5.1" : format.c_str());
  return buffer;
}

std::string ReadProductValue(const char *name) {
  char key[128];
  if (!FormatVersionSettingsKey(key, sizeof key)) return std::string();
  char value[512] = {};
  PrepareRegistryRead(kHkeyLocalMachine, key, kUnknown, 0, name, kRegReadText);
  ReadRegistryValue(value, sizeof value);
  if (!value[0] || std::strcmp(value, kUnknown) == 0) return std::string();
  return value;
}

std::string ComposeUpdateLink() {
  return BaseAddress("UpdateURL", kMsgUpdateAddress) + "/?action=UPDATE&Version=" + kVersionParameter;
}

std::string ComposeFeedbackLink(const std::string &osVersion, const std::string &culture) {
  std::string link = BaseAddress("FeedbackURL", kMsgFeedbackAddress) + "/?&Version=" + kVersionParameter;
  if (!osVersion.empty()) link += "&OSVersion=" + osVersion;
  if (!culture.empty()) link += "&Culture=" + culture;
  return link;
}

int OpenUpdateLink() {
  std::string link = ComposeUpdateLink();
  return OpenWithShell(link.data()) > 32 ? 1 : 0;
}

int OpenFeedbackLink() {
  char locale[64] = {};
  GetLocaleName(locale, sizeof locale);
  std::string link = ComposeFeedbackLink(OsVersionText(), locale);
  return OpenWithShell(link.data()) > 32 ? 1 : 0;
}

unsigned SplashBitmapId(int bitsPerPixel) { return bitsPerPixel < 3 ? 9049 : bitsPerPixel < 9 ? 9050 : 9054; }
unsigned AboutLogoBitmapId(int bitsPerPixel) { return bitsPerPixel < 3 ? 9051 : bitsPerPixel < 9 ? 9052 : 9053; }

long SplashWaitHundredths(long shownAt, long now) {
  long shown = now - shownAt;
  if (shown < 0) shown = 0;  // a clock that went back never makes the wait longer than the minimum
  return shown >= kSplashMinimumHundredths ? 0 : kSplashMinimumHundredths - shown;
}

int DisplayBitsPerPixel() { return 24; }

std::uintptr_t LoadResPicture(unsigned id, int *width, int *height) {
  if (width) *width = 0;
  if (height) *height = 0;
  const auto *lines = FindResourceBlock(CurrentResourceModule(), "bitmap", id);
  IconPixels pixels;
  if (!lines || !DecodeIconRows(*lines, &pixels)) return 0;
  BitmapHandle bitmap = MakePixelBitmap(pixels);
  if (!bitmap) return 0;
  if (width) *width = pixels.width;
  if (height) *height = pixels.height;
  return bitmap;
}

std::uintptr_t DrawSplashPicture() {
  int width = 0, height = 0;
  BitmapHandle picture = static_cast<BitmapHandle>(LoadResPicture(SplashBitmapId(DisplayBitsPerPixel()), &width, &height));
  if (!picture) return 0;
  BitmapHandle out = CopyDialogBitmap(picture);
  DestroyDialogBitmap(picture);
  if (!out) return 0;
  if (DrawSurface *s = BeginDialogDraw(out)) {
    const FontStyle normal = TextFont(0, 0);
    DrawWrappedText(s, DrawRect{339, 287, 650, 320}, Text(kMsgSplashNotice), normal);
    const std::string owner = ReadProductValue("RegisteredOwner");
    if (!owner.empty()) DrawWrappedText(s, DrawRect{339, 300, 650, 320}, owner, normal);
    EndDialogDraw(s);
  }
  return out;
}

void ShowAboutBox() { RunDialog(kDialogKindModal, kAboutDialog, kDialogStyle, AboutDialogProc, nullptr); }

}  // namespace cv
