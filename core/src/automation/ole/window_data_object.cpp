// The formats of a window copy: the statements that recreate the window (window workspace
// format), and for a map the embedding formats other applications take: a compound file
// whose "Contents" stream holds those statements with the map's extent, and the object
// descriptor; and the window's pictures (window_pictures.cpp).
#include <cmath>
#include <cstring>
#include <vector>

#include "app/app.h"
#include "automation/ole/ole_layer.h"
#include "windows/map/map_window.h"
#include "foundation/numbers.h"
#include "platform/compound_file/compound_file.h"
#include "platform/framework/framework_app.h"
#include "platform/framework/fw_window_services.h"
#include "settings/preferences.h"
#include "windows/registry/window_registry.h"
#include "windows/workspace_writer.h"

namespace cv {

// The same 16 bytes go into the object descriptor, the "\1CompObj" stream and the compound file
// itself, so all three name one class; they are appended as they stand, with no byte swapping.
const unsigned char kMapClassId[16] = {0x7b, 0x3e, 0x1c, 0x5a, 0x4f, 0x2d, 0x8a, 0x4e,
                                       0x9b, 0x61, 0x0c, 0x7d, 0x3f, 0x2a, 0x8e, 0x15};

namespace {

constexpr const char *kMapUserType = "Corvane Map";
constexpr const char *kSourceOfCopy = "Corvane";

// Writes the low byte first whatever the host's byte order: 450 (0x01C2) becomes C2 01. Put32
// builds on it, low half first.
void Put16(std::string *out, std::uint16_t v) {
  out->push_back(static_cast<char>(v & 0xff));
  out->push_back(static_cast<char>(v >> 8));
}
void Put32(std::string *out, std::uint32_t v) {
  Put16(out, static_cast<std::uint16_t>(v & 0xffff));
  Put16(out, static_cast<std::uint16_t>(v >> 16));
}
// Widens each byte to 16 bits and adds a 16-bit zero, so it suits ASCII text only: a UTF-8
// sequence would come out as several wrong characters.
void PutWide(std::string *out, const char *ascii) {
  for (const char *p = ascii; *p; ++p) Put16(out, static_cast<unsigned char>(*p));
  Put16(out, 0);
}

// An inch is 2540 units, and half the dpi is added so that the integer division rounds to nearest:
// 100 pixels at 96 dpi give 254048 / 96 = 2646. The product is taken in 64 bits because it would
// overflow an int above about 845,000 pixels. A factor of 0 means unscaled and must stay out of
// the second division; a factor of 2 halves the extent.
std::int32_t ExtentOf(int pixels, int dpi, double factor) {
  if (dpi <= 0) return 0;
  const std::int64_t scaled = static_cast<std::int64_t>(pixels) * 2540 + dpi / 2;
  if (factor == 0) return static_cast<std::int32_t>(scaled / dpi);
  return RoundToInt(static_cast<double>(scaled) / (dpi * factor));
}

// The statements that recreate the window ("" when it has none).
std::string WindowStatementsOf(FwObject window) {
  std::string text;
  // A failed compose may leave partial text behind, so it is cleared: callers take an empty string
  // as nothing to copy.
  if (!ComposeWindowWorkspaceText(window, kWindowWriteNoPosition | kWindowWriteQueries, &text)) text.clear();
  return text;
}

// The version comes first as two bytes, then the statements, then one zero byte that ends them; no
// length is stored.
std::string WindowWorkspaceBlock(const std::string &statements) {
  std::string block;
  Put16(&block, kWindowDataVersion);
  block += statements;
  block.push_back('\0');
  return block;
}

}  // namespace

WindowExtent ComputeWindowExtent(int width, int height, int dpiX, int dpiY, double sizeFactor) {
  return {ExtentOf(width, dpiX, sizeFactor), ExtentOf(height, dpiY, sizeFactor)};
}

WindowExtent WindowExtentOf(FwObject window) {
  int rect[4] = {0, 0, 0, 0};
  GetWindowClientRect(window, rect);
  const int dpiX = static_cast<int>(GetWinAttr(kFwApplication, kFwAttrPixelsPerInchX));
  const int dpiY = static_cast<int>(GetWinAttr(kFwApplication, kFwAttrPixelsPerInchY));
  const MapWindowRecord *map = GetMapRecord(window);
  // A resolution that is zero or negative falls back to 96, which keeps the extent from collapsing
  // to 0. A window without a map record is measured unscaled.
  return ComputeWindowExtent(rect[2] - rect[0], rect[3] - rect[1], dpiX > 0 ? dpiX : 96, dpiY > 0 ? dpiY : 96,
                             map ? map->displayScaleFactor : 0);
}

// The statements carry no terminator here, so their length, written at offsets 6 and 13, is what
// marks their end. They start at offset 17 and 14 bytes follow them, making the stream 31 bytes
// longer than the text.
std::string ComposeContentsStream(const std::string &statements, WindowExtent extent, int layerCount) {
  const auto n = static_cast<std::uint32_t>(statements.size());
  std::string s;
  Put32(&s, 0x02100D02u);
  Put16(&s, kWindowDataVersion);
  Put32(&s, n);
  s.push_back(static_cast<char>(0xff));
  Put16(&s, 0xffff);
  Put32(&s, n);
  s += statements;
  Put16(&s, 1);
  Put16(&s, 1);
  Put32(&s, static_cast<std::uint32_t>(extent.width));
  Put32(&s, static_cast<std::uint32_t>(extent.height));
  Put16(&s, static_cast<std::uint16_t>(layerCount));
  return s;
}

std::string ComposeObjectDescriptor(WindowExtent extent) {
  std::string d;
  Put32(&d, 92);                                              // size
  d.append(reinterpret_cast<const char *>(kMapClassId), 16);  // class id
  Put32(&d, 1);                                               // draw aspect: content
  Put32(&d, static_cast<std::uint32_t>(extent.width));
  Put32(&d, static_cast<std::uint32_t>(extent.height));
  Put32(&d, 0);  // point x
  Put32(&d, 0);  // point y
  Put32(&d, 1);  // status: recompose on resize
  // These two offsets are fixed numbers that depend on the strings below: the fields before them
  // fill 52 bytes, and "Corvane Map" takes (11 + 1) * 2 = 24 more, giving 76. A longer or shorter
  // name needs both offsets and the total of 92 worked out again, since the resize would otherwise
  // cut or pad the end.
  Put32(&d, 52);  // full user type name
  Put32(&d, 76);  // source of copy
  PutWide(&d, kMapUserType);  // 52 + 24 bytes
  PutWide(&d, kSourceOfCopy);  // 76 + 16 bytes
  d.resize(92, '\0');
  return d;
}

std::string ComposeCompObjStream() {
  std::string s;
  Put32(&s, 0xFFFE0001u);
  Put32(&s, 0x00000A03u);
  Put32(&s, 0xFFFFFFFFu);
  s.append(reinterpret_cast<const char *>(kMapClassId), 16);
  auto ansi = [&s](const char *text) {
    // Both length prefixes count characters with the terminator, not bytes: "Corvane Map" is given
    // as 12 here and in the wide form, where it fills 24 bytes.
    Put32(&s, static_cast<std::uint32_t>(std::strlen(text) + 1));
    s.append(text, std::strlen(text) + 1);
  };
  auto wide = [&s](const char *text) {
    Put32(&s, static_cast<std::uint32_t>(std::strlen(text) + 1));
    PutWide(&s, text);
  };
  ansi(kMapUserType);
  ansi(kClipFormatEmbedSource);
  Put32(&s, 0);  // no program id
  Put32(&s, 0x71B239F4u);
  wide(kMapUserType);
  wide(kClipFormatEmbedSource);
  Put32(&s, 0);
  return s;
}

int ComposeEmbedSource(FwObject window, std::string *out) {
  if (!out) return 0;
  out->clear();
  MapWindowRecord *map = GetMapRecord(window);
  if (!map) return 0;
  const std::string statements = WindowStatementsOf(window);
  if (statements.empty()) return 0;
  const std::vector<CompoundStream> streams = {
      {"\1CompObj", ComposeCompObjStream()},
      {"Contents", ComposeContentsStream(statements, WindowExtentOf(window), GetMapLayerCount(map))},
  };
  std::string failure;
  return WriteCompoundFile(kMapClassId, streams, out, &failure) ? 1 : 0;
}

// ParseEntry splits this form at its tabs, and EntryLine writes it too, so the three must stay in
// step. The bitmap's line is "CF_BITMAP", 9 and 16.
std::string FormatEntryLine(const WindowFormat &format) {
  return format.name + "\t" + std::to_string(format.aspect) + "\t" + std::to_string(format.tymed);
}

std::vector<WindowFormat> ComposeWindowFormats(FwObject window, int parts) {
  // Aspects: content 1, content or print 9. Media: global block 1, storage 8, GDI 16,
  // metafile picture 32, enhanced metafile 64.
  std::vector<WindowFormat> formats;
  int type = 0;
  void *record = nullptr;
  if (!window || !GetWindowTypeAndData(window, &type, &record) || type == kWinCartLegend || type == kWin3DMap)
    return formats;
  // Composed before any picture is drawn, because a window without statements offers no formats at
  // all, not even its pictures.
  const std::string statements = WindowStatementsOf(window);
  if (statements.empty()) return formats;
  std::string bytes;
  if ((parts & kWindowFormatMetafiles) && ComposeWindowMetafilePict(window, &bytes))
    formats.push_back({kClipFormatMetafilePict, kClipKindMetafilePict, 9, 32, std::move(bytes)});
  if ((parts & kWindowFormatBitmap) && ComposeWindowBitmap(window, &bytes))
    formats.push_back({kClipFormatBitmap, kClipKindBitmap, 9, 16, std::move(bytes)});
  formats.push_back({kClipFormatWindowWorkspace, 0, 1, 1, WindowWorkspaceBlock(statements)});
  std::string embed;
  if (type == kWinMap && ComposeEmbedSource(window, &embed)) {
    // Copied rather than moved, as "Embedded Object" below may still need the same bytes. The
    // medium 9 is 1 + 8: a global block or a storage.
    formats.push_back({kClipFormatEmbedSource, 0, 1, 9, embed});
    formats.push_back({kClipFormatObjectDescriptor, 0, 1, 1, ComposeObjectDescriptor(WindowExtentOf(window))});
    if (parts & kWindowFormatEmbeddedObject)
      formats.push_back({kClipFormatEmbeddedObject, 0, 1, 9, std::move(embed)});
  }
  // Kept apart from the other metafile, though the same flag asks for both, because the format
  // table puts it last.
  if ((parts & kWindowFormatMetafiles) && ComposeWindowEnhMetafile(window, &bytes))
    formats.push_back({kClipFormatEnhMetafile, kClipKindEnhMetafile, 9, 64, std::move(bytes)});
  return formats;
}

int CopyWindowToClipboard(FwObject window) {
  // The copy preferences (16-bit, section 0): offset 100 the metafiles, offset 28 the bitmap.
  // Without a preference record (a program of its own, say) both are taken as set.
  unsigned char metafiles[2] = {1, 0}, bitmap[2] = {1, 0};
  if (GetPreferenceRecord()) {
    GetPreference(metafiles, 0, 100, 2);
    GetPreference(bitmap, 0, 28, 2);
  }
  // Either byte being nonzero sets the preference, so the order of the two bytes doesn't matter.
  // "Embedded Object" is not asked for here, while CreateWindowDataObject does ask for it.
  const int parts = (metafiles[0] | metafiles[1] ? kWindowFormatMetafiles : 0) |
                    (bitmap[0] | bitmap[1] ? kWindowFormatBitmap : 0);
  const std::vector<WindowFormat> formats = ComposeWindowFormats(window, parts);
  // The clipboard is emptied only once there is something to put on it, so a window that offers
  // nothing leaves its earlier contents alone.
  if (formats.empty()) return 0;
  EmptyFwClipboard();
  for (const WindowFormat &f : formats)
    SetClipboardFormatData(f.kind, f.name.c_str(), f.bytes.data(), f.bytes.size());
  return 1;
}

}  // namespace cv
