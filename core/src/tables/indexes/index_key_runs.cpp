// An index build's keys sorted in bounded memory: runs of a fixed size sorted in memory,
// written to a working file beside the index once there is more than one, and merged
// (a few dozen at a time, in more than one pass only for very many) as the tree is
// written from its leaves up.
#include "tables/indexes/index_key_runs.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "foundation/error_stack.h"
#include "tables/index_file.h"
#include "foundation/message_ids.h"

namespace cv {

namespace {

// Runs merged at once, and the bytes each one's reading takes.
constexpr std::size_t kFanIn = 64;
constexpr std::size_t kCursorBytes = std::size_t{4} << 10;
// Sorted entries are written through a buffer of this size.
constexpr std::size_t kWriteBytes = std::size_t{64} << 10;

std::size_t g_runBytes = 0;  // 0: the default

}  // namespace

std::size_t SetIndexKeyRunBytes(std::size_t bytes) {
  const std::size_t old = g_runBytes;
  g_runBytes = bytes;
  return old;
}

std::size_t IndexKeyRunBytes() { return g_runBytes ? g_runBytes : IndexKeyRuns::kRunBytes; }

IndexKeyRuns::IndexKeyRuns(int width, std::size_t runBytes)
    : width_(width), entrySize_(static_cast<std::size_t>(width) + 4) {
  runEntries_ = std::max<std::size_t>(1, runBytes / (entrySize_ + sizeof(Record)));
  held_.resize(entrySize_);
  peek_.resize(entrySize_);
}

IndexKeyRuns::~IndexKeyRuns() = default;

std::string IndexKeyRuns::WorkName(const std::string &indexPath) { return SortWorkFile::NameBeside(indexPath); }

void IndexKeyRuns::SetWorkBeside(const std::string &indexPath) { beside_ = indexPath; }

void IndexKeyRuns::Fail(int error) {
  if (failed_) return;
  failed_ = true;
  const std::string &name = work_.Name().empty() ? beside_ : work_.Name();
  PostError(4, kMsgIndexSortFile, name.c_str(), std::strerror(error));
}

bool IndexKeyRuns::Write(std::uint64_t offset, const std::uint8_t *bytes, std::size_t size) {
  const int error = work_.Write(offset, bytes, size);
  if (error) Fail(error);
  return !error;
}

bool IndexKeyRuns::Read(std::uint64_t offset, std::uint8_t *bytes, std::size_t size) {
  const int error = work_.Read(offset, bytes, size);
  if (error) Fail(error);
  return !error;
}

bool IndexKeyRuns::Add(const std::uint8_t *key, std::uint32_t row) {
  if (failed_) return false;
  if (records_.size() >= runEntries_ && !SpillRun()) return false;
  if (entries_.capacity() == 0) {
    entries_.reserve(runEntries_ * entrySize_);
    records_.reserve(runEntries_);
  }
  const std::size_t at = entries_.size();
  entries_.resize(at + entrySize_);
  std::uint8_t *e = &entries_[at];
  std::memcpy(e, key, static_cast<std::size_t>(width_));
  for (int i = 0; i < 4; ++i) e[width_ + i] = static_cast<std::uint8_t>(row >> (8 * i));
  std::uint64_t k = 0;
  for (int j = 0; j < 8; ++j) k = (k << 8) | (j < width_ ? key[j] : 0u);
  records_.push_back({k, static_cast<std::uint32_t>(records_.size())});
  ++count_;
  return true;
}

bool IndexKeyRuns::SortRun() {
  // The first eight bytes decide most comparisons from the records alone; longer keys
  // whose first eight are equal compare the rest. Places are unique, so ordering by the
  // place last keeps equal keys in the order of their rows.
  const std::uint8_t *data = entries_.data();
  const std::size_t es = entrySize_;
  const std::size_t rest = width_ > 8 ? static_cast<std::size_t>(width_) - 8 : 0;
  std::sort(records_.begin(), records_.end(), [&](const Record &x, const Record &y) {
    if (x.key != y.key) return x.key < y.key;
    if (rest) {
      const int c = std::memcmp(data + x.at * es + 8, data + y.at * es + 8, rest);
      if (c != 0) return c < 0;
    }
    return x.at < y.at;
  });
  return true;
}

bool IndexKeyRuns::SpillRun() {
  if (records_.empty()) return true;
  if (!work_.IsOpen()) {
    const int error = work_.Open(beside_);
    if (error) {
      Fail(error);
      return false;
    }
  }
  SortRun();
  const Run run{fileEnd_, records_.size()};
  std::vector<std::uint8_t> out;
  out.reserve(std::max(kWriteBytes, entrySize_));
  for (const Record &r : records_) {
    if (out.size() + entrySize_ > out.capacity()) {
      if (!Write(fileEnd_, out.data(), out.size())) return false;
      fileEnd_ += out.size();
      out.clear();
    }
    out.insert(out.end(), entries_.begin() + static_cast<std::ptrdiff_t>(r.at * entrySize_),
               entries_.begin() + static_cast<std::ptrdiff_t>((r.at + 1) * entrySize_));
  }
  if (!Write(fileEnd_, out.data(), out.size())) return false;
  fileEnd_ += out.size();
  runs_.push_back(run);
  entries_.clear();
  records_.clear();
  return true;
}

bool IndexKeyRuns::Refill(Cursor &c) {
  c.at = 0;
  c.filled = static_cast<std::size_t>(std::min<std::uint64_t>(c.buffer.size(), c.end - c.next));
  if (c.filled == 0) return true;
  if (!Read(c.next, c.buffer.data(), c.filled)) return false;
  c.next += c.filled;
  return true;
}

bool IndexKeyRuns::Less(std::size_t a, std::size_t b) const {
  const Cursor &x = cursors_[a], &y = cursors_[b];
  const int c = std::memcmp(x.buffer.data() + x.at, y.buffer.data() + y.at, static_cast<std::size_t>(width_));
  // Runs hold consecutive rows: among equal keys the earlier run's come first.
  return c != 0 ? c < 0 : a < b;
}

void IndexKeyRuns::HeapDown(std::size_t i) {
  const std::size_t n = heap_.size();
  for (;;) {
    std::size_t least = i;
    const std::size_t l = 2 * i + 1, r = l + 1;
    if (l < n && Less(heap_[l], heap_[least])) least = l;
    if (r < n && Less(heap_[r], heap_[least])) least = r;
    if (least == i) return;
    std::swap(heap_[i], heap_[least]);
    i = least;
  }
}

bool IndexKeyRuns::StartMerge(std::size_t first, std::size_t last) {
  cursors_.clear();
  heap_.clear();
  const std::size_t room = std::max<std::size_t>(1, kCursorBytes / entrySize_) * entrySize_;
  cursors_.resize(last - first);
  for (std::size_t i = first; i < last; ++i) {
    Cursor &c = cursors_[i - first];
    c.next = runs_[i].offset;
    c.end = runs_[i].offset + runs_[i].count * entrySize_;
    c.buffer.resize(static_cast<std::size_t>(std::min<std::uint64_t>(room, c.end - c.next)));
    if (!Refill(c)) return false;
    if (c.filled) heap_.push_back(i - first);
  }
  for (std::size_t i = heap_.size() / 2; i-- > 0;) HeapDown(i);
  return true;
}

int IndexKeyRuns::Pull(std::uint8_t *entry) {
  if (failed_) return -1;
  if (runs_.empty()) {
    if (given_ >= records_.size()) return 0;
    std::memcpy(entry, &entries_[records_[given_++].at * entrySize_], entrySize_);
    return 1;
  }
  if (heap_.empty()) return 0;
  Cursor &c = cursors_[heap_[0]];
  std::memcpy(entry, c.buffer.data() + c.at, entrySize_);
  c.at += entrySize_;
  if (c.at >= c.filled && !Refill(c)) return -1;
  if (c.filled == 0) {
    heap_[0] = heap_.back();
    heap_.pop_back();
  }
  if (!heap_.empty()) HeapDown(0);
  return 1;
}

bool IndexKeyRuns::MergeDown() {
  // Groups of runs merged into longer ones, written after them, until one merge takes all.
  std::vector<std::uint8_t> out;
  out.reserve(std::max(kWriteBytes, entrySize_));
  std::vector<std::uint8_t> entry(entrySize_);
  while (runs_.size() > kFanIn) {
    std::vector<Run> merged;
    for (std::size_t first = 0; first < runs_.size(); first += kFanIn) {
      const std::size_t last = std::min(runs_.size(), first + kFanIn);
      if (!StartMerge(first, last)) return false;
      Run run{fileEnd_, 0};
      for (;;) {
        const int got = Pull(entry.data());
        if (got < 0) return false;
        if (got == 0 || out.size() + entrySize_ > out.capacity()) {
          if (!Write(fileEnd_, out.data(), out.size())) return false;
          fileEnd_ += out.size();
          out.clear();
        }
        if (got == 0) break;
        out.insert(out.end(), entry.begin(), entry.end());
        ++run.count;
      }
      merged.push_back(run);
    }
    runs_.swap(merged);
  }
  return true;
}

bool IndexKeyRuns::Finish() {
  if (failed_) return false;
  if (runs_.empty()) {
    SortRun();
    given_ = 0;
    return true;
  }
  if (!SpillRun()) return false;
  // The gathering's room goes before the merge takes its own.
  std::vector<std::uint8_t>().swap(entries_);
  std::vector<Record>().swap(records_);
  return MergeDown() && StartMerge(0, runs_.size());
}

bool IndexKeyRuns::Rewind() {
  if (failed_) return false;
  haveHeld_ = havePeek_ = false;
  givenEntries_ = 0;
  if (runs_.empty()) {
    given_ = 0;
    return true;
  }
  return StartMerge(0, runs_.size());
}

int IndexKeyRuns::Next(std::uint8_t *entries, std::uint32_t n, bool unique) {
  const std::size_t w = static_cast<std::size_t>(width_);
  for (std::uint32_t i = 0; i < n; ++i) {
    std::uint8_t *out = entries + i * entrySize_;
    ++givenEntries_;
    if (!haveHeld_) {
      if (!havePeek_) {
        const int got = Pull(peek_.data());
        if (got < 0) return 0;
        if (got == 0) {
          Fail(EIO);  // fewer entries than were asked for
          return 0;
        }
      }
      held_.swap(peek_);
      haveHeld_ = true;
      havePeek_ = false;
    }
    const int got = Pull(peek_.data());
    if (got < 0) return 0;
    if (got == 1 && std::memcmp(peek_.data(), held_.data(), w) == 0) {
      if (unique) return -1;
      std::memcpy(out, peek_.data(), entrySize_);
      continue;
    }
    // The key changes (or the entries end): its first row goes last.
    std::memcpy(out, held_.data(), entrySize_);
    haveHeld_ = false;
    havePeek_ = got == 1;
  }
  return 1;
}

}  // namespace cv
