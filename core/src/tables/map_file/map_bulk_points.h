// The plain points a copy keeps for a map index built from its leaves up, in bounded
// memory: kept in their order in memory up to a fixed number, past that in a working
// file beside the map file; given back in their order, or along the Hilbert curve over
// their extent (ties in their order), sorted in runs (IndexKeyRuns) when they did not fit.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "tables/map_file/map_file.h"
#include "rect.h"
#include "tables/indexes/sort_work_file.h"

namespace cv {

class IndexKeyRuns;

class MapBulkPoints {
 public:
  // Points held in memory at most by default.
  static constexpr std::size_t kMemoryPoints = 16 * 1024;
  explicit MapBulkPoints(std::size_t memoryPoints = kMemoryPoints);
  ~MapBulkPoints();
  MapBulkPoints(const MapBulkPoints &) = delete;
  MapBulkPoints &operator=(const MapBulkPoints &) = delete;

  // The working files go beside this path ("<path>-points-sort-<process>" and the
  // runs' "<path>-sort-<process>"), each removed as soon as it is open.
  void SetWorkBeside(const std::string &path) { beside_ = path; }
  // False: a failure (posted); the points kept so far are still there.
  bool Add(const MapBulkPoint &p);
  std::size_t Size() const { return count_; }
  const IntRect &Extent() const { return box_; }
  // Everything let go.
  void Clear();

  // The points in their order: Rewind, then Next until it gives 0 (-1 a failure, posted).
  bool Rewind();
  int Next(MapBulkPoint *p);
  // The points along the curve over their extent: SortAlongCurve, then NextSorted, each
  // point's key its place on the curve.
  bool SortAlongCurve();
  int NextSorted(MapBulkPoint *p);

 private:
  bool Spill();
  void Fail(int error);

  std::size_t memoryPoints_;
  std::size_t count_ = 0;
  IntRect box_{};
  std::vector<MapBulkPoint> held_;  // the points after those in the file
  std::string beside_;
  SortWorkFile work_;
  std::uint64_t filed_ = 0;  // points in the file
  // Reading back.
  std::uint64_t read_ = 0;    // of the file's points
  std::size_t heldAt_ = 0;    // of the held ones
  std::vector<MapBulkPoint> readBuffer_;
  std::size_t bufferAt_ = 0;
  // Sorted.
  std::unique_ptr<IndexKeyRuns> runs_;
  bool sortedInMemory_ = false;
  bool failed_ = false;
};

// The points the stores made from now on hold in memory (0: kMemoryPoints), and with
// them the entries a level of the index built from them holds (a quarter as many, the
// rest in a working file); the number before is returned.
std::size_t SetMapBulkMemoryPoints(std::size_t points);
std::size_t MapBulkMemoryPoints();

// The place of a point on the Hilbert curve over the extent (a 65536 x 65536 grid).
std::uint32_t MapCurveKey(std::int32_t x, std::int32_t y, const IntRect &extent);

// Writes the store's points into a file whose index is empty, the index built from its
// leaves up: the points in their order along a Hilbert curve over their extent, each leaf
// filled while its records fit (those within reach of the leaf's base point compressed),
// the inner levels made from the level below, nodes full, every block written once,
// leaves first and the root last. The records are those one-by-one insertion writes for
// the same objects into the same leaves. Memory stays bounded whatever the number of
// points. 0 on failure (posted), the file then to be given up.
int BuildMapIndexFromPointStore(MapWriteSession *s, MapFileState *st, MapHeaderImage *image, MapBulkPoints *points,
                                const ObjectRecord *const *like, MapSetPosition setPosition, void *context);

}  // namespace cv
