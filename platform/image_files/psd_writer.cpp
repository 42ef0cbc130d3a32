// Photoshop files (no GDAL driver writes them): version 1, three 8-bit channels in RGB
// mode, no colour table, no layers, raw planar pixels, and the resolution resource
// (0x03ED) when a resolution is given. Every number of the format is big-endian.
#include <cmath>
#include <cstdio>
#include <vector>

#include "platform/image_files/image_files_internal.h"

namespace cv {

namespace {

void Put16(std::vector<unsigned char> *out, unsigned v) {
  out->push_back(static_cast<unsigned char>(v >> 8));
  out->push_back(static_cast<unsigned char>(v));
}
void Put32(std::vector<unsigned char> *out, std::uint32_t v) {
  Put16(out, v >> 16);
  Put16(out, v & 0xFFFFu);
}
void PutText(std::vector<unsigned char> *out, const char *text) {
  while (*text) out->push_back(static_cast<unsigned char>(*text++));
}

}  // namespace

int WritePsdFile(const char *path, const ImagePixels &im) {
  // The format's sides are limited to 30000 pixels.
  if (im.width > 30000 || im.height > 30000) return 0;
  std::vector<unsigned char> head;
  PutText(&head, "8BPS");
  Put16(&head, 1);
  for (int i = 0; i < 6; ++i) head.push_back(0);
  Put16(&head, 3);  // channels
  Put32(&head, static_cast<std::uint32_t>(im.height));
  Put32(&head, static_cast<std::uint32_t>(im.width));
  Put16(&head, 8);  // bits per channel
  Put16(&head, 3);  // RGB
  Put32(&head, 0);  // no colour mode data
  if (im.xResolution > 0 && im.yResolution > 0) {
    Put32(&head, 28);  // the resources: one block of 12 + 16 bytes
    PutText(&head, "8BIM");
    Put16(&head, 0x03ED);
    Put16(&head, 0);   // empty name, padded to an even length
    Put32(&head, 16);
    Put32(&head, static_cast<std::uint32_t>(std::lround(im.xResolution * 65536.0)));
    Put16(&head, 1);   // pixels per inch
    Put16(&head, 1);   // width shown in inches
    Put32(&head, static_cast<std::uint32_t>(std::lround(im.yResolution * 65536.0)));
    Put16(&head, 1);
    Put16(&head, 1);
  } else {
    Put32(&head, 0);
  }
  Put32(&head, 0);  // no layers or masks
  Put16(&head, 0);  // raw pixels
  std::FILE *f = std::fopen(path, "wb");
  if (!f) return 0;
  bool ok = std::fwrite(head.data(), 1, head.size(), f) == head.size();
  std::vector<unsigned char> row(static_cast<std::size_t>(im.width));
  for (int shift = 16; ok && shift >= 0; shift -= 8) {
    for (int y = 0; ok && y < im.height; ++y) {
      const std::uint32_t *p = im.pixels + static_cast<std::size_t>(y) * im.strideWords;
      for (int x = 0; x < im.width; ++x) row[x] = static_cast<unsigned char>(p[x] >> shift);
      ok = std::fwrite(row.data(), 1, row.size(), f) == row.size();
    }
  }
  ok = (std::fclose(f) == 0) && ok;
  if (!ok) RemoveFailedImage(path);
  return ok ? 1 : 0;
}

}  // namespace cv
