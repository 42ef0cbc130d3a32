// Makes the fuzz seeds that no fixture holds in their own form, with the core library:
// standalone object records of every object of the fixture map files (one file per
// record code), and index files with small and multi-level trees. Run by
// scripts/make_fuzz_seeds.sh: fuzz_seed_maker FIXTURES-FOLDER CORPUS-FOLDER.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "app.h"
#include "file_kinds.h"
#include "index_file.h"
#include "map_file.h"
#include "object_record.h"
#include "paths.h"
#include "vfile.h"

namespace {

bool WriteFile(const std::string &path, const std::uint8_t *data, std::size_t size) {
  std::FILE *f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  const bool ok = std::fwrite(data, 1, size, f) == size;
  return std::fclose(f) == 0 && ok;
}

// Writes the object's standalone record unless a record of its code was written already.
int WriteRecordSeed(const cv::ObjectRecord *o, const std::string &out, std::set<int> *codes) {
  const int need = cv::StandaloneMapRecordSize(o);
  if (need <= 0) return 0;
  std::vector<std::uint8_t> record(static_cast<std::size_t>(need));
  int size = 0;
  if (!cv::WriteStandaloneMapObject(o, record.data(), need, &size)) return 0;
  if (!codes->insert(record[0]).second) return 0;
  char name[64];
  std::snprintf(name, sizeof name, "/seed-code%02d", record[0]);
  return WriteFile(out + name, record.data(), static_cast<std::size_t>(size)) ? 1 : -1;
}

// The kinds the fixture files do not hold (their writer turned them into polylines and
// regions, and split multipoints).
int MadeObjectSeeds(const std::string &out, std::set<int> *codes) {
  int written = 0;
  const cv::IntRect box{-1000, -2000, 3000, 4000};
  for (int type : {cv::kObjArc, cv::kObjEllipse, cv::kObjRect, cv::kObjRoundrect,
                   cv::kObjMultipoint}) {
    cv::ObjectHandle h = nullptr;
    cv::ObjectRecord *o = nullptr;
    if (!cv::NewObject(&h, &o, type, 0)) return -1;
    o->mbr = box;
    if (type == cv::kObjArc) {
      o->u.arc.ellipseRect = box;
      o->u.arc.startAngle = 450;
      o->u.arc.endAngle = 2700;
    } else if (type == cv::kObjRoundrect) {
      o->u.roundrect.cornerWidth = 200;
      o->u.roundrect.cornerHeight = 300;
    } else if (type == cv::kObjMultipoint) {
      const cv::IntPoint pts[3] = {{-1000, -2000}, {0, 0}, {3000, 4000}};
      void *block = o->nodeBlock;
      if (!cv::ResizeObjectBlock(sizeof pts, &block, nullptr, 0)) return -1;
      o->nodeBlock = block;
      std::memcpy(block, pts, sizeof pts);
      o->u.multipoint.nodeCount = 3;
      o->u.multipoint.centroid = pts[1];
    }
    const int r = WriteRecordSeed(o, out, codes);
    cv::FreeObject(&h);
    if (r < 0) return -1;
    written += r;
  }
  return written;
}

int StandaloneSeeds(const std::string &fixtures, const std::string &out) {
  std::set<int> codes;
  int written = MadeObjectSeeds(out, &codes);
  if (written < 0) return -1;
  for (const char *map : {"shapes/shapes.map", "world/places.map", "world/countries.map",
                          "world/borders.map"}) {
    cv::MapFileState st;
    cv::MapHeaderImage image;
    if (!cv::OpenMapFile(&st, &image, 0, (fixtures + "/" + map).c_str(), -1)) return -1;
    if (!cv::BeginMapFileUse(&st, &image, cv::kVFileRead, nullptr)) return -1;
    cv::MapReadSession s;
    cv::BeginMapRead(&s, &st);
    cv::ObjectHandle h = nullptr;
    cv::ObjectRecord *o = nullptr;
    cv::NewObject(&h, &o, cv::kObjPoint, 0);
    int code = 0;
    while (cv::ReadNextMapObject(&s, &st, 1, nullptr, nullptr, o, &code)) {
      const int r = WriteRecordSeed(o, out, &codes);
      if (r < 0) return -1;
      written += r;
    }
    cv::FreeObject(&h);
    cv::EndMapRead(&s);
    cv::EndMapFileUse(&st, &image);
    cv::FreeMapFile(&st);
  }
  return written;
}

// An index of `count` keys in one slot of `width` bytes (big-endian numbers, repeated
// every `repeat` keys so equal keys occur), and a second slot of text keys.
bool IndexSeed(const std::string &path, int width, int count, int repeat) {
  std::remove(path.c_str());
  const int h = cv::NewVFileHandle(path.c_str(), cv::kKindIndex);
  cv::IndexFile *f = nullptr;
  if (h <= 0 || !cv::CreateIndexFile(h, 0, &f) || !cv::BeginIndexFileUse(f, 2)) return false;
  int numbers = 0, texts = 0;
  bool ok = cv::AddIndexSlot(f, width, &numbers) && cv::AddIndexSlot(f, 12, &texts);
  for (int i = 0; ok && i < count; ++i) {
    std::uint8_t key[256] = {};
    const std::uint32_t v = static_cast<std::uint32_t>(i % repeat);
    for (int b = 0; b < 4 && b < width; ++b) key[b] = static_cast<std::uint8_t>(v >> (24 - 8 * b));
    ok = cv::InsertIndexEntry(f, numbers, key, static_cast<std::uint32_t>(i + 1), 0) == 1;
    std::uint8_t text[12];
    std::memset(text, ' ', sizeof text);
    std::snprintf(reinterpret_cast<char *>(text), sizeof text, "K%07d", (i * 7919) % 10007);
    if (ok) ok = cv::InsertIndexEntry(f, texts, text, static_cast<std::uint32_t>(i + 1), 0) == 1;
  }
  cv::EndIndexFileUse(f);
  return cv::CloseIndexFile(f) && ok;
}

}  // namespace

int main(int argc, char **argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s FIXTURES-FOLDER CORPUS-FOLDER\n", argv[0]);
    return 2;
  }
  cv::InstallCoreHooks();
  const std::string fixtures = argv[1], corpus = argv[2];
  const int records = StandaloneSeeds(fixtures, corpus + "/standalone");
  if (records <= 0) {
    std::fprintf(stderr, "no standalone records written\n");
    return 1;
  }
  const bool indexes = IndexSeed(corpus + "/index/seed-small.IND", 4, 5, 5) &&
                       IndexSeed(corpus + "/index/seed-two-levels.IND", 4, 300, 97) &&
                       IndexSeed(corpus + "/index/seed-three-levels.IND", 40, 600, 600);
  if (!indexes) {
    std::fprintf(stderr, "the index seeds could not be written\n");
    return 1;
  }
  std::printf("%d standalone records, 3 index files\n", records);
  return 0;
}
