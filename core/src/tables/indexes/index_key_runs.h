// The keys of an index build, gathered row by row and given back in the tree's order in
// bounded memory: keys are sorted in runs of a fixed size, runs that do not fit are
// written to a working file beside the index, and the runs are merged as the tree takes
// them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "tables/indexes/sort_work_file.h"

namespace cv {

class IndexKeyRuns {
 public:
  // The memory of one run (its entries and their sort records) by default.
  static constexpr std::size_t kRunBytes = std::size_t{512} << 10;
  // Keys of `width` bytes; `runBytes` (at least one entry's worth) bounds a run.
  explicit IndexKeyRuns(int width, std::size_t runBytes = kRunBytes);
  ~IndexKeyRuns();
  IndexKeyRuns(const IndexKeyRuns &) = delete;
  IndexKeyRuns &operator=(const IndexKeyRuns &) = delete;

  // Where the working file goes when the keys need more than one run: beside `indexPath`,
  // as "<indexPath>-sort-<process>". It is removed as soon as it is open, so that it lives
  // no longer than the build; a name left by a killed process is removed by the next
  // open of a table of its folder.
  void SetWorkBeside(const std::string &indexPath);
  // The next key (in the order of the rows) with its row. False: a failure (posted).
  bool Add(const std::uint8_t *key, std::uint32_t row);
  // All keys are in: the last run is sorted and the merge made ready. False: a failure.
  bool Finish();
  std::uint32_t Count() const { return count_; }
  // Entries given by Next since the start (or the last Rewind).
  std::uint32_t Given() const { return givenEntries_; }
  // The next `n` entries (key bytes and the little-endian row) in the tree's order: by
  // key, and among equal keys each later row before the first, as inserting the rows one
  // by one leaves them. 1 given, 0 a failure (posted), -1 two equal keys met with
  // `unique` set (nothing posted).
  int Next(std::uint8_t *entries, std::uint32_t n, bool unique);
  // Back to the first entry (after a pass that only checked). False: a failure.
  bool Rewind();
  // True while the keys are held in memory alone (no working file was needed).
  bool InMemory() const { return runs_.empty(); }

  // The working file's name beside an index file, for this process.
  static std::string WorkName(const std::string &indexPath);

 private:
  struct Record {
    std::uint64_t key;  // the first eight bytes, most significant first
    std::uint32_t at;   // place in the run
  };
  struct Run {
    std::uint64_t offset;  // bytes into the working file
    std::uint64_t count;   // entries
  };
  struct Cursor {
    std::uint64_t next, end;  // file offsets still to read
    std::vector<std::uint8_t> buffer;
    std::size_t at = 0, filled = 0;  // bytes of the buffer given / read
  };

  bool SortRun();
  bool SpillRun();
  bool Write(std::uint64_t offset, const std::uint8_t *bytes, std::size_t size);
  bool Read(std::uint64_t offset, std::uint8_t *bytes, std::size_t size);
  bool StartMerge(std::size_t first, std::size_t last);
  bool Refill(Cursor &c);
  // The next entry in key order (before equal keys are arranged): 1, 0 at the end, -1 a
  // failure.
  int Pull(std::uint8_t *entry);
  bool MergeDown();
  bool Less(std::size_t a, std::size_t b) const;
  void HeapDown(std::size_t i);
  void Fail(int error);

  int width_;
  std::size_t entrySize_;
  std::size_t runEntries_;
  std::uint32_t count_ = 0;
  std::uint32_t givenEntries_ = 0;
  std::vector<std::uint8_t> entries_;  // the run being gathered
  std::vector<Record> records_;
  std::size_t given_ = 0;  // of the in-memory run's sorted records
  std::string beside_;
  SortWorkFile work_;
  std::uint64_t fileEnd_ = 0;
  std::vector<Run> runs_;
  std::vector<Cursor> cursors_;
  std::vector<std::size_t> heap_;  // cursors by their current entry
  bool failed_ = false;
  // Arranging equal keys: the first of the current key's rows, held back until its last.
  std::vector<std::uint8_t> held_, peek_;
  bool haveHeld_ = false, havePeek_ = false;
};

// The run size of the builds that follow (0: kRunBytes); the one before is returned.
std::size_t SetIndexKeyRunBytes(std::size_t bytes);
std::size_t IndexKeyRunBytes();

}  // namespace cv
