// Map files: the input is a whole map file. It is opened and every object read, once by
// a full scan and once through a window; the style tables are read item by item. Then a
// copy is opened for writing and an object inserted and deleted again, so damage met on
// the way to a change is refused as well as damage met while reading.
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

#include "harness_support.h"
#include "tables/map_file/map_file.h"
#include "objects/object_record.h"
#include "render/style_records.h"
#include "foundation/vfile.h"

namespace {

constexpr int kMaxObjects = 20000;  // a scan longer than this is a loop, not a file

struct Positions {
  std::map<std::uint32_t, std::uint32_t> pos;
  static int Set(std::uint32_t row, std::uint32_t p, void *c) {
    static_cast<Positions *>(c)->pos[row] = p;
    return 1;
  }
  static int Get(std::uint32_t row, std::uint32_t *p, void *c) {
    auto &pos = static_cast<Positions *>(c)->pos;
    auto it = pos.find(row);
    *p = it == pos.end() ? 0 : it->second;
    return 1;
  }
};

int OverlapFilter(const cv::IntRect *r, int, void *context) {
  const auto *w = static_cast<const cv::IntRect *>(context);
  return r->x1 <= w->x2 && w->x1 <= r->x2 && r->y1 <= w->y2 && w->y1 <= r->y2;
}

void ReadEverything(cv::MapFileState *st, cv::ObjectRecord *o, Positions *positions) {
  cv::MapReadSession s;
  if (!cv::BeginMapRead(&s, st)) return;
  int code = 0;
  for (int n = 0; n < kMaxObjects && cv::ReadNextMapObject(&s, st, 1, nullptr, nullptr, o, &code); ++n)
    positions->pos.emplace(o->rowId, 0);
  cv::IntRect extent{};
  if (cv::GetMapIndexExtent(st, &extent)) {
    // The lower left quarter of the extent.
    cv::IntRect window{extent.x1, extent.y1,
                       static_cast<std::int32_t>(extent.x1 / 2 + extent.x2 / 2),
                       static_cast<std::int32_t>(extent.y1 / 2 + extent.y2 / 2)};
    cv::RewindMapRead(&s, st);
    for (int n = 0; n < kMaxObjects && cv::ReadNextMapObject(&s, st, 1, OverlapFilter, &window, o, &code); ++n) {
    }
  }
  cv::EndMapRead(&s);
  for (int i = 1; i <= cv::GetMapPenCount(st); ++i) {
    cv::PenStyle pen{};
    cv::GetPen(st, i, &pen, 0);
  }
  for (int i = 1; i <= cv::GetMapSymbolCount(st); ++i) {
    cv::SymbolStyle symbol{};
    cv::GetSymbol(st, i, &symbol, 0);
  }
  for (int i = 1; i <= cv::GetMapFontCount(st); ++i) {
    char name[32];
    cv::GetFontName(st, i, name, 0);
  }
}

void Change(cv::MapFileState *st, cv::MapHeaderImage *image, Positions *positions) {
  if (!cv::BeginMapFileUse(st, image, cv::kVFileReadWrite, nullptr)) return;
  cv::MapWriteSession w;
  if (!cv::BeginMapWrite(&w, st)) {
    cv::EndMapFileUse(st, image);
    return;
  }
  std::uint32_t row = positions->pos.empty() ? 1 : positions->pos.rbegin()->first + 1;
  if (row == 0) row = 1;
  cv::ObjectHandle h = nullptr;
  cv::ObjectRecord *point = nullptr;
  if (cv::NewObject(&h, &point, cv::kObjPoint, 0)) {
    const cv::IntRect &b = image->bounds;
    point->u.point.x = static_cast<std::int32_t>(b.x1 / 2 + b.x2 / 2);
    point->u.point.y = static_cast<std::int32_t>(b.y1 / 2 + b.y2 / 2);
    cv::RecomputeObjectMBR(point);
    if (cv::InsertMapObject(&w, st, image, point, row, Positions::Set, positions)) {
      int had = 0, type = 0;
      std::uint16_t mask = 0;
      cv::DeleteMapObject(&w, st, image, row, Positions::Get, positions, &had, &type, &mask);
    }
    cv::FreeObject(&h);
  }
  cv::EndMapWrite(&w);
  cv::EndMapFileUse(st, image);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  cvfuzz::Init();
  const std::string path = cvfuzz::WriteInputFile("input.map", data, size);
  cv::ObjectHandle h = nullptr;
  cv::ObjectRecord *o = nullptr;
  if (!cv::NewObject(&h, &o, cv::kObjPoint, 0)) return 0;
  Positions positions;
  {
    cv::MapFileState st;
    cv::MapHeaderImage image;
    if (cv::OpenMapFile(&st, &image, 0, path.c_str(), -1)) {
      if (cv::BeginMapFileUse(&st, &image, cv::kVFileRead, nullptr)) {
        ReadEverything(&st, o, &positions);
        cv::EndMapFileUse(&st, &image);
      }
      cv::FreeMapFile(&st);
    }
  }
  {
    cv::MapFileState st;
    cv::MapHeaderImage image;
    if (cv::OpenMapFile(&st, &image, 0, path.c_str(), -1)) {
      Change(&st, &image, &positions);
      cv::CloseMapFile(&st, &image);
    }
  }
  cv::FreeObject(&h);
  cvfuzz::EndInput();
  return 0;
}
