// The row map of a view kept within a memory budget. Row ids gather in memory; once they
// pass the budget, they go in blocks to a file in the temporary folder and are read back
// one page at a time, so a view of a million rows costs the same memory as one of a few
// thousand. The file is removed from the folder as soon as it is opened: it lives only as
// long as the open handle, so no end of the process (a failure, a user break, a crash)
// leaves it behind.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "byte_order.h"
#include "foundation/error_stack.h"
#include "foundation/paths.h"
#include "foundation/vfile.h"
#include "queries/queries.h"
#include "foundation/message_ids.h"
#include "queries/query_internal.h"

namespace cv {

namespace {

std::size_t g_rowMapBudget = kDefaultRowMapBudget;

constexpr std::size_t kPageIds = 1 << 14;  // ids read back at a time (64 KiB)

}  // namespace

void SetQueryRowMapBudget(std::size_t bytes) { g_rowMapBudget = bytes ? bytes : kDefaultRowMapBudget; }

RowMapStore::~RowMapStore() { clear(); }

void RowMapStore::clear() {
  if (file) std::fclose(file);
  file = nullptr;
  tail.clear();
  tail.shrink_to_fit();
  page.clear();
  page.shrink_to_fit();
  pageFirst = kNoPage;
  onDisk = 0;
  failed = false;
}

void RowMapStore::swap(RowMapStore &other) noexcept {
  std::swap(file, other.file);
  tail.swap(other.tail);
  page.swap(other.page);
  std::swap(pageFirst, other.pageFirst);
  std::swap(onDisk, other.onDisk);
  std::swap(failed, other.failed);
}

bool RowMapStore::Fail() {
  if (!failed) PostError(4, kMsgOrderRunFailed, GetTempFolder(), nullptr);
  failed = true;
  return false;
}

bool RowMapStore::Spill() {
  if (!file) {
    char name[kMaxPath] = "";
    if (!MakeTempFileName(name, nullptr)) return Fail();
    file = std::fopen(name, "w+b");
    std::remove(name);  // the open handle keeps it; the folder never shows it again
    if (!file) return Fail();
  }
  if (std::fseek(file, static_cast<long>(onDisk * 4), SEEK_SET) != 0) return Fail();
  std::vector<std::uint8_t> bytes(tail.size() * 4);
  for (std::size_t i = 0; i < tail.size(); ++i) PutU32(&bytes[i * 4], static_cast<std::uint32_t>(tail[i]));
  if (!bytes.empty() && std::fwrite(bytes.data(), bytes.size(), 1, file) != 1) return Fail();
  if (std::fflush(file) != 0) return Fail();
  onDisk += tail.size();
  tail.clear();
  pageFirst = kNoPage;  // the page read before may have been the tail's
  return true;
}

bool RowMapStore::push_back(std::int32_t id) {
  if (failed) return false;
  tail.push_back(id);
  if (tail.size() * 4 >= g_rowMapBudget) return Spill();
  return true;
}

std::int32_t RowMapStore::At(std::size_t index) const {
  if (index >= onDisk) {
    const std::size_t i = index - onDisk;
    return i < tail.size() ? tail[i] : 0;
  }
  const std::size_t first = index - index % kPageIds;
  if (first != pageFirst) {
    const std::size_t count = std::min(kPageIds, onDisk - first);
    std::vector<std::uint8_t> bytes(count * 4);
    if (!file || std::fseek(file, static_cast<long>(first * 4), SEEK_SET) != 0 ||
        std::fread(bytes.data(), bytes.size(), 1, file) != 1) {
      pageFirst = kNoPage;
      return 0;  // an unreadable row id: the row cannot be loaded
    }
    page.resize(count);
    for (std::size_t i = 0; i < count; ++i) page[i] = GetI32(&bytes[i * 4]);
    pageFirst = first;
  }
  return page[index - first];
}

}  // namespace cv
