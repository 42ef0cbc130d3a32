// Metafile export: a window drawn by its output drawer into the drawing layer's metafile
// target, the picture handed back or written as a placeable Windows metafile or an
// enhanced metafile file, and the memory-block forms of metafiles that the clipboard and
// embedding take.
#include <algorithm>
#include <cstring>

#include "foundation/error_stack.h"
#include "output/window_export.h"
#include "windows/registry/window_registry.h"
#include "foundation/message_ids.h"

namespace cv {

namespace {

MemHandle BitsToGlobal(const FwMetafile *metafile, int kind) {
  if (!metafile || metafile->kind != kind || metafile->bits.empty()) return nullptr;
  MemHandle block = nullptr;
  if (!AllocHandle(static_cast<std::uint32_t>(metafile->bits.size()), &block, nullptr))
    return nullptr;
  std::memcpy(block, metafile->bits.data(), metafile->bits.size());
  return block;
}

// Writes bytes in pieces of at most 16 KiB, stopping at the first short write.
int WriteAll(std::FILE *file, const std::uint8_t *data, std::size_t size) {
  while (size > 0) {
    const std::size_t piece = std::min<std::size_t>(size, 16384);
    if (std::fwrite(data, 1, piece, file) != piece) return 0;
    data += piece;
    size -= piece;
  }
  return 1;
}

}  // namespace

MemHandle MetafileToGlobal(const FwMetafile *metafile) { return BitsToGlobal(metafile, kMetafileWmf); }

MemHandle EnhMetafileToGlobal(const FwMetafile *metafile) {
  return BitsToGlobal(metafile, kMetafileEmf);
}

MemHandle MakeMetafilePict(const IntRect &rect, const FwMetafile *metafile) {
  MemHandle block = nullptr;
  if (!AllocHandle(sizeof(MetafilePict), &block, nullptr)) return nullptr;
  int hx = 96, vy = 96;
  GetExportCopyResolution(&hx, &vy);
  auto *pict = static_cast<MetafilePict *>(block);
  pict->mappingMode = 8;
  std::int64_t x = static_cast<std::int64_t>(rect.x2) * 2540 / hx;
  std::int64_t y = static_cast<std::int64_t>(rect.y2) * 2540 / vy;
  if (x > 32767 || y > 32767) {
    const std::int64_t larger = std::max(x, y);
    x = x * 32767 / larger;
    y = y * 32767 / larger;
  }
  pict->xExtent = static_cast<std::int32_t>(x);
  pict->yExtent = static_cast<std::int32_t>(y);
  pict->metafile = metafile;
  SetWinAttr(kFwApplication, kAttrOutputRecordingKind, 1);
  return block;
}

FwMetafile *EmfToWmf(const FwMetafile *emf, FwObject deviceContext) {
  (void)deviceContext;  // the records are made from the recording, not from a device
  if (!emf || emf->kind != kMetafileEmf) return nullptr;
  return ConvertToWindowsMetafile(emf);
}

int WritePlaceableWmf(std::FILE *file, FwMetafile *metafile, const IntRect &rect) {
  if (!metafile || metafile->kind != kMetafileWmf) {
    DeleteMetafile(metafile);
    PostError(4, kMsgExportNoMetafile, nullptr, nullptr);
    return 0;
  }
  int hx = 96, vy = 96;
  GetExportCopyResolution(&hx, &vy);
  const std::vector<std::uint8_t> header = PlaceableMetafileHeader(rect, hx);
  const int ok = file && WriteAll(file, header.data(), header.size()) &&
                 WriteAll(file, metafile->bits.data(), metafile->bits.size());
  DeleteMetafile(metafile);
  return ok;
}

int WriteEmfFile(std::FILE *file, FwMetafile *metafile) {
  if (!metafile || metafile->kind != kMetafileEmf) {
    DeleteMetafile(metafile);
    PostError(4, kMsgExportNoMetafile, nullptr, nullptr);
    return 0;
  }
  const int ok = file && WriteAll(file, metafile->bits.data(), metafile->bits.size());
  DeleteMetafile(metafile);
  return ok;
}

}  // namespace cv
