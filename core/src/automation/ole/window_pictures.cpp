// Pictures of a window for other applications, drawn by the window's output drawer as an
// export draws it: the metafile picture (the mapping mode and the extents of a METAFILEPICT
// in hundredths of a millimetre, then the Windows metafile's records), the enhanced
// metafile (its records as a file holds them) and the bitmap (a device-independent bitmap:
// BITMAPINFOHEADER and 24-bit rows, bottom row first, each padded to four bytes).
#include <cstring>

#include "automation/ole/ole_layer.h"
#include "platform/framework/framework_app.h"
#include "platform/image_files/image_files.h"
#include "output/window_export.h"
#include "windows/registry/window_registry.h"

namespace cv {

namespace {

void Put16(std::string *out, std::uint16_t v) {
  out->push_back(static_cast<char>(v & 0xff));
  out->push_back(static_cast<char>(v >> 8));
}
void Put32(std::string *out, std::uint32_t v) {
  Put16(out, static_cast<std::uint16_t>(v & 0xffff));
  Put16(out, static_cast<std::uint16_t>(v >> 16));
}

// Pixels per metre of a resolution in pixels per inch, rounded.
std::uint32_t PerMetre(int dpi) { return dpi > 0 ? static_cast<std::uint32_t>((dpi * 10000 + 127) / 254) : 0; }

}  // namespace

std::string ComposeDib(const std::vector<std::uint32_t> &pixels, int width, int height, int dpiX, int dpiY) {
  std::string dib;
  if (width <= 0 || height <= 0 || pixels.size() < static_cast<std::size_t>(width) * height) return dib;
  const std::size_t stride = (static_cast<std::size_t>(width) * 3 + 3) & ~static_cast<std::size_t>(3);
  Put32(&dib, 40);                                      // header size
  Put32(&dib, static_cast<std::uint32_t>(width));
  Put32(&dib, static_cast<std::uint32_t>(height));      // positive: bottom row first
  Put16(&dib, 1);                                       // planes
  Put16(&dib, 24);                                      // bits per pixel
  Put32(&dib, 0);                                       // BI_RGB
  Put32(&dib, static_cast<std::uint32_t>(stride * height));
  Put32(&dib, PerMetre(dpiX));
  Put32(&dib, PerMetre(dpiY));
  Put32(&dib, 0);                                       // colours used
  Put32(&dib, 0);                                       // colours important
  dib.reserve(dib.size() + stride * height);
  for (int y = height - 1; y >= 0; --y) {
    const std::uint32_t *row = pixels.data() + static_cast<std::size_t>(y) * width;
    const std::size_t start = dib.size();
    for (int x = 0; x < width; ++x) {
      dib.push_back(static_cast<char>(row[x] & 0xff));          // blue
      dib.push_back(static_cast<char>((row[x] >> 8) & 0xff));   // green
      dib.push_back(static_cast<char>((row[x] >> 16) & 0xff));  // red
    }
    dib.resize(start + stride, '\0');
  }
  return dib;
}

int ComposeWindowMetafilePict(FwObject window, std::string *out) {
  out->clear();
  IntRect rect{0, 0, 0, 0};
  FwMetafile *metafile = ExportWindowMetafile(window, &rect, 0, 0, kExportWmf, 1);
  if (!metafile) return 0;
  MemHandle block = MakeMetafilePict(rect, metafile);
  if (!block || metafile->bits.empty()) {
    if (block) ffree2(&block);
    DeleteMetafile(metafile);
    return 0;
  }
  const auto *pict = static_cast<const MetafilePict *>(block);
  Put32(out, static_cast<std::uint32_t>(pict->mappingMode));
  Put32(out, static_cast<std::uint32_t>(pict->xExtent));
  Put32(out, static_cast<std::uint32_t>(pict->yExtent));
  out->append(reinterpret_cast<const char *>(metafile->bits.data()), metafile->bits.size());
  ffree2(&block);
  DeleteMetafile(metafile);
  return 1;
}

int ComposeWindowEnhMetafile(FwObject window, std::string *out) {
  out->clear();
  IntRect rect{0, 0, 0, 0};
  // With enhanced rendering the picture would be recorded with EMF+ records and brought
  // back to plain ones: the plain records of the same recording are that picture.
  FwMetafile *metafile = ExportWindowMetafile(window, &rect, 0, 0, kExportEmf, 1);
  if (!metafile) return 0;
  const bool ok = metafile->kind == kMetafileEmf && !metafile->bits.empty();
  if (ok) out->assign(reinterpret_cast<const char *>(metafile->bits.data()), metafile->bits.size());
  DeleteMetafile(metafile);
  if (ok) SetWinAttr(kFwApplication, kAttrOutputRecordingKind, 1);
  return ok ? 1 : 0;
}

int ComposeWindowBitmap(FwObject window, std::string *out) {
  out->clear();
  IntRect rect{0, 0, 0, 0};
  FwObject bitmap = 0;
  if (!RenderWindowImage(window, 0, nullptr, 0, 0, nullptr, kExportBmp, &bitmap, nullptr, &rect) || !bitmap)
    return 0;
  std::vector<std::uint32_t> pixels;
  int width = 0, height = 0;
  const int read = ReadDrawTargetPixels(bitmap, &pixels, &width, &height);
  DestroyDrawTarget(bitmap);
  if (!read) return 0;
  int dpiX = 96, dpiY = 96;
  GetExportCopyResolution(&dpiX, &dpiY);
  *out = ComposeDib(pixels, width, height, dpiX, dpiY);
  return out->empty() ? 0 : 1;
}

}  // namespace cv
