// The block cache of an open map file: queries stay exact while the file is written and
// deleted from with the cache warm, at any memory limit; memory stays under
// the limit; index blocks outlive a long scan; the copies follow writes, failed writes,
// shorter files and another program's changes; nothing is served outside a use.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <ctime>
#include <fstream>
#include <iterator>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "coordsys/coordsys.h"
#include "tables/map_file/map_file.h"
#include "objects/object_record.h"
#include "test_support.h"
#include "foundation/vfile.h"

namespace {

using cv::IntRect;

struct Positions {
  std::vector<std::uint32_t> pos;
  static int Set(std::uint32_t row, std::uint32_t p, void *c) {
    auto *self = static_cast<Positions *>(c);
    if (self->pos.size() <= row) self->pos.resize(row + 1, 0);
    self->pos[row] = p;
    return 1;
  }
  static int Get(std::uint32_t row, std::uint32_t *p, void *c) {
    auto *self = static_cast<Positions *>(c);
    *p = row < self->pos.size() ? self->pos[row] : 0;
    return *p != 0;
  }
};

int Overlap(const IntRect *r, int, void *c) { return cv::IntRectsOverlap(r, static_cast<const IntRect *>(c)) ? 1 : 0; }

// Sets the process-wide limit for one test and puts the old one back.
struct LimitScope {
  std::int64_t old;
  explicit LimitScope(std::int64_t bytes) : old(cv::SetMapBlockCacheLimit(bytes)) {}
  ~LimitScope() { cv::SetMapBlockCacheLimit(old); }
};

cv::MapBlockCacheStats Stats(const cv::MapFileState *st) {
  cv::MapBlockCacheStats s;
  cv::GetMapBlockCacheStats(st, &s);
  return s;
}

// A map file in a read-write use with a write session, objects kept beside it for the
// brute-force answer.
struct CachedMap {
  cv::MapFileState st;
  cv::MapHeaderImage image;
  cv::MapWriteSession w;
  cv::MapReadSession r;
  Positions positions;
  std::vector<IntRect> rects;  // by row; rows not in `live` are deleted
  std::set<std::uint32_t> live;
  cv::ObjectHandle h = nullptr;
  cv::ObjectRecord *o = nullptr;
  std::string path;
  explicit CachedMap(const std::string &name) {
    path = cvtest::TempDir() + "/" + name;
    cv::CoordSys cs;
    cv::SetDefaultLongLat(&cs);
    cv::VFileCacheInit();
    EXPECT_EQ(cv::CreateMapFile(&st, &image, 0, path.c_str(), -1, &cs, 0), 1);
    EXPECT_EQ(cv::BeginMapFileUse(&st, &image, cv::kVFileReadWrite, nullptr), 1);
    EXPECT_EQ(cv::BeginMapWrite(&w, &st), 1);
    EXPECT_EQ(cv::BeginMapRead(&r, &st), 1);
    EXPECT_EQ(cv::NewObject(&h, &o, cv::kObjRect, 0), 1);
  }
  ~CachedMap() {
    cv::FreeObject(&h);
    cv::EndMapRead(&r);
    cv::EndMapWrite(&w);
    cv::FreeMapFile(&st);
  }
  void Put(std::uint32_t row, const IntRect &rect, bool replace) {
    cv::ObjectHandle oh = nullptr;
    cv::ObjectRecord *obj = nullptr;
    ASSERT_EQ(cv::NewObject(&oh, &obj, cv::kObjRect, 0), 1);
    obj->mbr = rect;
    const int ok = replace ? cv::ReplaceMapObject(&w, &st, &image, obj, row, Positions::Get, Positions::Set, &positions)
                           : cv::InsertMapObject(&w, &st, &image, obj, row, Positions::Set, &positions);
    cv::FreeObject(&oh);
    ASSERT_EQ(ok, 1) << row;
    if (rects.size() <= row) rects.resize(row + 1);
    rects[row] = rect;
    live.insert(row);
  }
  void Delete(std::uint32_t row) {
    int had = 0;
    ASSERT_EQ(cv::DeleteMapObject(&w, &st, &image, row, Positions::Get, &positions, &had, nullptr, nullptr), 1);
    EXPECT_EQ(had, 1) << row;
    live.erase(row);
    // A deleted row has no place any more: a later split drops the marked record, and
    // the old place would name other bytes.
    positions.pos[row] = 0;
  }
  std::set<std::uint32_t> Query(const IntRect &window) {
    std::set<std::uint32_t> rows;
    cv::RewindMapRead(&r, &st);
    int code = 0;
    while (cv::ReadNextMapObject(&r, &st, 0, Overlap, const_cast<IntRect *>(&window), o, &code)) {
      EXPECT_TRUE(rows.insert(o->rowId).second) << "row " << o->rowId << " twice";
      EXPECT_TRUE(o->mbr.x1 == rects[o->rowId].x1 && o->mbr.y2 == rects[o->rowId].y2) << "row " << o->rowId;
    }
    return rows;
  }
  std::set<std::uint32_t> Want(const IntRect &window) const {
    std::set<std::uint32_t> rows;
    for (std::uint32_t row : live)
      if (cv::IntRectsOverlap(&rects[row], &window)) rows.insert(row);
    return rows;
  }
};

IntRect RandomRect(std::mt19937 &rng, int extent) {
  std::uniform_int_distribution<int> coord(-100000, 100000), size(0, extent);
  const int x = coord(rng), y = coord(rng);
  return IntRect{x, y, x + size(rng), y + size(rng)};
}

// Window queries against brute force while objects are inserted, replaced and deleted
// between them, with the cache warm all along. Memory stays under the limit at every
// step; limit 0 makes no cache at all.
TEST(MapBlockCache, QueriesStayExactUnderWritesAtAnyLimit) {
  // The file grows to ~300 blocks: the small limits keep only a part of it.
  for (const std::int64_t limit : {std::int64_t{0}, std::int64_t{2000}, std::int64_t{40000},
                                   cv::kMapBlockCacheDefaultLimit}) {
    SCOPED_TRACE(limit);
    LimitScope scope(limit);
    CachedMap m("cache_property" + std::to_string(limit) + ".MAP");
    std::mt19937 rng(static_cast<unsigned>(limit) + 7);
    std::uint32_t next = 1;
    auto check = [&](int queries) {
      for (int q = 0; q < queries; ++q) {
        const IntRect window = RandomRect(rng, 40000);
        ASSERT_EQ(m.Query(window), m.Want(window)) << "window " << q;
        const auto s = Stats(&m.st);
        ASSERT_LE(s.bytes, limit);
        if (limit == 0) {
          ASSERT_EQ(s.blocks, 0);
        }
      }
    };
    for (int round = 0; round < 6; ++round) {
      for (int i = 0; i < 1000; ++i) m.Put(next++, RandomRect(rng, 3000), false);
      check(15);
      // Replacements move objects elsewhere; deletions mark records in leaves the
      // queries have just read.
      for (std::uint32_t row = 1 + round; row < next; row += 37) m.Put(row, RandomRect(rng, 3000), true);
      for (std::uint32_t row = 3 + round; row < next; row += 53)
        if (m.live.count(row)) m.Delete(row);
      check(15);
    }
    const auto warm = Stats(&m.st);
    if (limit == cv::kMapBlockCacheDefaultLimit) {
      // The whole file fits: queries again read nothing from the file.
      EXPECT_GT(warm.hits, 0u);
      check(10);
      EXPECT_EQ(Stats(&m.st).misses, warm.misses);
    }

    for (int i = 0; i < 300; ++i) m.Put(next++, RandomRect(rng, 3000), false);
    check(10);
    for (std::uint32_t row = 2; row < next; row += 11) {
      int code = 0;
      const bool present = m.live.count(row) != 0;
      EXPECT_EQ(cv::ReadMapObjectOfRow(&m.r, &m.st, row, 0, Positions::Get, &m.positions, nullptr, nullptr, m.o,
                                       &code),
                present ? 1 : 0)
          << row;
    }
  }
}

// Every index and leaf block of the file, by walking the tree.
void CollectBlocks(cv::MapFileState *st, std::vector<std::uint32_t> *index, std::vector<std::uint32_t> *leaves) {
  cv::MapBlockBuffer *b = nullptr;
  ASSERT_EQ(cv::AllocBlockBuffer(st, &b), 1);
  std::vector<std::uint32_t> todo{st->root};
  while (!todo.empty()) {
    const std::uint32_t a = todo.back();
    todo.pop_back();
    ASSERT_EQ(cv::ReadMapBlock(st, b, a), 1);
    if (b->bytes[0] == cv::kMapBlockLeaf) {
      leaves->push_back(a);
      continue;
    }
    index->push_back(a);
    const int n = b->bytes[2] | (b->bytes[3] << 8);
    for (int i = 0; i < n; ++i) {
      const std::uint8_t *p = b->bytes + 4 + 20 * i + 16;
      todo.push_back(static_cast<std::uint32_t>(p[0] | (p[1] << 8) | (p[2] << 16)) |
                     (static_cast<std::uint32_t>(p[3]) << 24));
    }
  }
  cv::FreeBlockBuffer(&b);
}

TEST(MapBlockCache, IndexBlocksOutliveAScanOfMoreLeavesThanItHolds) {
  CachedMap m("cache_index_kept.MAP");
  std::mt19937 rng(5);
  for (std::uint32_t row = 1; row <= 12000; ++row) m.Put(row, RandomRect(rng, 2000), false);
  ASSERT_GE(m.st.depth, 3);
  std::vector<std::uint32_t> index, leaves;
  CollectBlocks(&m.st, &index, &leaves);
  // Room for about three times the index blocks: far fewer than the leaves.
  LimitScope scope(static_cast<std::int64_t>(index.size() * 3 + 4) * (m.st.blockSize + 32) + 256);
  cv::MapBlockBuffer *b = nullptr;
  ASSERT_EQ(cv::AllocBlockBuffer(&m.st, &b), 1);
  auto readAll = [&](const std::vector<std::uint32_t> &blocks) {
    for (std::uint32_t a : blocks) {
      b->flags |= 1;  // never the buffer's own copy
      ASSERT_EQ(cv::ReadMapBlock(&m.st, b, a), 1);
    }
  };
  readAll(index);
  readAll(leaves);
  const auto s = Stats(&m.st);
  ASSERT_LT(s.blocks, static_cast<std::int32_t>(leaves.size()) / 2) << "the cache must be smaller than the file";
  ASSERT_LE(s.bytes, cv::GetMapBlockCacheLimit());
  readAll(index);
  EXPECT_EQ(Stats(&m.st).misses, s.misses) << "an index block was pushed out by leaves";
  // Leaves read long ago are gone: the cache is bounded by its limit, not the file.
  readAll(std::vector<std::uint32_t>(leaves.begin(), leaves.begin() + 5));
  EXPECT_GT(Stats(&m.st).misses, s.misses);
  cv::FreeBlockBuffer(&b);
}

TEST(MapBlockCache, CopiesFollowWritesFailedWritesAndShorterFiles) {
  CachedMap m("cache_writes.MAP");
  cv::MapBlockBuffer *b = nullptr;
  ASSERT_EQ(cv::AllocBlockBuffer(&m.st, &b), 1);
  auto read = [&](std::uint32_t a) {
    b->flags |= 1;
    return cv::ReadMapBlock(&m.st, b, a);
  };
  std::uint32_t a1, a2, a3;
  ASSERT_EQ(cv::AllocMapBlock(&m.st, &a1), 1);
  ASSERT_EQ(cv::AllocMapBlock(&m.st, &a2), 1);
  ASSERT_EQ(cv::AllocMapBlock(&m.st, &a3), 1);
  ASSERT_EQ(a2, a1 + 512);
  cv::InitBlockBuffer(&m.st, b, cv::kMapBlockCoord);
  for (int i = 4; i < 512; ++i) b->bytes[i] = static_cast<std::uint8_t>(i);
  ASSERT_EQ(cv::WriteMapBlock(&m.st, b, a1), 1);
  ASSERT_EQ(cv::WriteMapBlock(&m.st, b, a2), 1);
  ASSERT_EQ(read(a1), 1);
  ASSERT_EQ(read(a2), 1);
  const auto before = Stats(&m.st);
  ASSERT_GE(before.blocks, 2);

  // A write across the boundary of two held blocks reaches both copies.
  const std::uint8_t span[8] = {0xA1, 0xA2, 0xA3, 0xA4, 0xB1, 0xB2, 0xB3, 0xB4};
  ASSERT_EQ(cv::MapFileWrite(&m.st, a2 - 4, span, 8), 8);
  ASSERT_EQ(read(a1), 1);
  EXPECT_EQ(b->bytes[508], 0xA1);
  EXPECT_EQ(b->bytes[511], 0xA4);
  EXPECT_EQ(b->bytes[507], 507 & 0xFF);
  ASSERT_EQ(read(a2), 1);
  EXPECT_EQ(b->bytes[0], 0xB1);
  EXPECT_EQ(b->bytes[3], 0xB4);
  EXPECT_EQ(b->bytes[4], 4);
  EXPECT_EQ(Stats(&m.st).misses, before.misses) << "both copies were patched, not dropped";

  // The last block goes back by shortening the file; taken again it holds zeros, not
  // the copy of what it held before.
  cv::InitBlockBuffer(&m.st, b, cv::kMapBlockCoord);
  b->bytes[100] = 77;
  ASSERT_EQ(cv::WriteMapBlock(&m.st, b, a3), 1);
  ASSERT_EQ(read(a3), 1);
  ASSERT_EQ(cv::FreeMapBlock(&m.st, a3), 1);
  ASSERT_EQ(cv::MapFileLength(&m.st), a3);
  EXPECT_EQ(read(a3), 0) << "past the end";
  std::uint32_t again;
  ASSERT_EQ(cv::AllocMapBlock(&m.st, &again), 1);
  ASSERT_EQ(again, a3);
  ASSERT_EQ(read(a3), 1);
  EXPECT_EQ(b->bytes[0], 0);
  EXPECT_EQ(b->bytes[100], 0);

  // A write that fails (the use only reads) changes neither the file nor the copy.
  cv::EndMapRead(&m.r);
  cv::EndMapWrite(&m.w);
  ASSERT_EQ(cv::EndMapFileUse(&m.st, &m.image), 1);
  ASSERT_EQ(cv::BeginMapFileUse(&m.st, &m.image, cv::kVFileRead, nullptr), 1);
  ASSERT_EQ(read(a1), 1);
  const std::uint8_t x = 0x55;
  EXPECT_LT(cv::MapFileWrite(&m.st, a1 + 200, &x, 1), 1);
  ASSERT_EQ(read(a1), 1);
  EXPECT_EQ(b->bytes[200], 200);

  // Outside any use the cache serves nothing (whatever the file layer still allows).
  ASSERT_EQ(cv::EndMapFileUse(&m.st, &m.image), 1);
  ASSERT_EQ(m.st.uses, 0);
  const auto held = Stats(&m.st);
  ASSERT_GT(held.blocks, 0);
  read(a1);
  EXPECT_EQ(Stats(&m.st).hits, held.hits);
  ASSERT_EQ(cv::BeginMapFileUse(&m.st, &m.image, cv::kVFileReadWrite, nullptr), 1);
  ASSERT_EQ(cv::BeginMapWrite(&m.w, &m.st), 1);
  ASSERT_EQ(cv::BeginMapRead(&m.r, &m.st), 1);
  cv::FreeBlockBuffer(&b);
}

std::vector<std::uint8_t> ReadAll(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

TEST(MapBlockCache, AnotherProgramsChangesDropTheCopies) {
  // The same objects in two files, the second moved 8 units to the right: the same
  // blocks at the same places with other bytes.
  const std::string other = cvtest::TempDir() + "/cache_other.MAP";
  std::string path;
  std::mt19937 rng(11);
  std::vector<IntRect> rects;
  for (int i = 0; i < 2000; ++i) rects.push_back(RandomRect(rng, 3000));
  {
    CachedMap moved("cache_other.MAP");
    for (std::uint32_t row = 1; row <= rects.size(); ++row) {
      IntRect r = rects[row - 1];
      r.x1 += 8;
      r.x2 += 8;
      moved.Put(row, r, false);
    }
    ASSERT_EQ(cv::EndMapFileUse(&moved.st, &moved.image), 1);
  }
  CachedMap m("cache_shared.MAP");
  for (std::uint32_t row = 1; row <= rects.size(); ++row) m.Put(row, rects[row - 1], false);
  const IntRect all{-200000, -200000, 200000, 200000};
  ASSERT_EQ(m.Query(all).size(), rects.size());
  ASSERT_GT(Stats(&m.st).blocks, 10);
  cv::EndMapRead(&m.r);
  cv::EndMapWrite(&m.w);
  ASSERT_EQ(cv::EndMapFileUse(&m.st, &m.image), 1);
  cv::VFileCloseIdle();

  // Another program writes the moved file over ours.
  const auto bytes = ReadAll(other);
  {
    std::ofstream out(m.path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char *>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  const struct timespec later[2] = {{0, UTIME_OMIT}, {std::time(nullptr) + 60, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, m.path.c_str(), later, 0), 0);

  int changed = 0;
  ASSERT_EQ(cv::BeginMapFileUse(&m.st, &m.image, cv::kVFileReadWrite, &changed), 1);
  ASSERT_EQ(changed, 1);
  EXPECT_EQ(Stats(&m.st).blocks, 0);
  ASSERT_EQ(cv::BeginMapWrite(&m.w, &m.st), 1);
  ASSERT_EQ(cv::BeginMapRead(&m.r, &m.st), 1);
  for (auto &r : m.rects) {
    r.x1 += 8;
    r.x2 += 8;
  }
  EXPECT_EQ(m.Query(all).size(), rects.size()) << "every object read at its moved place";
}

// A reader that keeps the whole file in its own cache reads what that cache lacks past
// the shared file cache, in runs of blocks: it sees the changes that cache holds and has
// not written back (blocks of a growing file not yet on disk among them), and brings no
// block into it.
TEST(MapBlockCache, ReadingAroundTheFileCacheSeesItsChangesAndTakesNoRoom) {
  CachedMap m("cache_around.MAP");
  std::mt19937 rng(5);
  {
    LimitScope none(0);  // written without copies of its own: the blocks are the file cache's
    for (std::uint32_t row = 1; row <= 3000; ++row) m.Put(row, RandomRect(rng, 2000), false);
  }
  ASSERT_EQ(Stats(&m.st).blocks, 0);
  struct stat onDisk {};
  ASSERT_EQ(stat(m.path.c_str(), &onDisk), 0);
  ASSERT_LT(onDisk.st_size, cv::MapFileLength(&m.st)) << "the blocks given out last are still only in the cache";
  const int held = cv::VFileCachedBlocks(m.st.file);
  ASSERT_GT(held, 10);

  LimitScope whole(64 << 20);
  cv::ReadMapBlocksAroundFileCache(&m.st, 1);
  for (const IntRect &window : {IntRect{-200000, -200000, 200000, 200000}, IntRect{-30000, -20000, 25000, 40000}})
    EXPECT_EQ(m.Query(window), m.Want(window));
  EXPECT_GT(Stats(&m.st).blocks, 10);
  EXPECT_EQ(cv::VFileCachedBlocks(m.st.file), held);

  // Written back and let go by the file cache, the blocks come from the file alone. (A
  // read with no room for copies lets the state's copies go.)
  {
    LimitScope none(0);
    cv::MapBlockBuffer *b = nullptr;
    ASSERT_EQ(cv::AllocBlockBuffer(&m.st, &b), 1);
    EXPECT_EQ(cv::ReadMapBlock(&m.st, b, m.st.root), 1);
    cv::FreeBlockBuffer(&b);
  }
  ASSERT_EQ(Stats(&m.st).blocks, 0);
  ASSERT_EQ(cv::VFileDropBlocks(m.st.file), 0);
  // One block asked for brings the blocks after it in the same read.
  {
    cv::MapBlockBuffer *b = nullptr;
    ASSERT_EQ(cv::AllocBlockBuffer(&m.st, &b), 1);
    EXPECT_EQ(cv::ReadMapBlock(&m.st, b, 512), 1);
    cv::FreeBlockBuffer(&b);
  }
  EXPECT_EQ(Stats(&m.st).misses, 1u);
  EXPECT_GT(Stats(&m.st).blocks, 8);
  const IntRect all{-200000, -200000, 200000, 200000};
  EXPECT_EQ(m.Query(all), m.Want(all));
  EXPECT_EQ(cv::VFileCachedBlocks(m.st.file), 0);
  cv::ReadMapBlocksAroundFileCache(&m.st, 0);
}

}  // namespace
