// Index files (.IND): the input is a whole index file. Every slot's tree is checked, then
// walked both ways (bounded), searched in the three modes and, on a copy opened for
// writing, given one entry and relieved of it again.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "foundation/file_kinds.h"
#include "harness_support.h"
#include "tables/index_file.h"
#include "foundation/paths.h"
#include "foundation/vfile.h"

namespace {

constexpr int kMaxSteps = 5000;

void ReadSlot(cv::IndexFile *f, int slot, int width) {
  std::uint32_t entries = 0;
  cv::CheckIndexTree(f, slot, &entries);
  std::uint8_t key[256] = {};
  std::uint8_t last[256] = {};
  std::uint32_t value = 0;
  if (cv::SeekIndexStart(f, slot))
    for (int n = 0; n < kMaxSteps && cv::StepIndex(f, slot, +1, key, &value); ++n)
      std::memcpy(last, key, sizeof last);
  if (cv::SeekIndexEnd(f, slot))
    for (int n = 0; n < kMaxSteps && cv::StepIndex(f, slot, -1, key, &value); ++n) {
    }
  for (int mode : {cv::kSearchFirst, cv::kSearchLast, cv::kSearchExact}) {
    std::uint8_t probe[256];
    std::memcpy(probe, last, sizeof probe);
    value = 1;
    cv::SearchIndex(f, slot, probe, mode, &value);
    std::memset(probe, 0x7F, sizeof probe);
    value = 0;
    cv::SearchIndex(f, slot, probe, mode, &value);
  }
  (void)width;
}

void ChangeSlot(cv::IndexFile *f, int slot, int width) {
  std::uint8_t key[256];
  std::memset(key, 0x41, sizeof key);
  if (width < 1 || width > 255) return;
  if (cv::InsertIndexEntry(f, slot, key, 7, 0) == 1) cv::DeleteIndexEntry(f, slot, key, 7);
}

// Runs `work` over every slot of the file at path, opened for reading (mode 1) or writing.
template <typename Work>
void EachSlot(const std::string &path, int mode, Work work) {
  const int h = cv::NewVFileHandle(path.c_str(), cv::kKindIndex);
  if (h <= 0) return;
  cv::IndexFile *f = nullptr;
  if (!cv::LoadIndexFile(h, 0, &f) || !f) return;  // the index file freed the handle
  if (cv::BeginIndexFileUse(f, mode)) {
    for (int slot = 1; slot <= f->slotCount; ++slot) {
      const cv::IndexSlot &s = f->slots[slot - 1];
      if (s.root) work(f, slot, s.width);
    }
    cv::EndIndexFileUse(f);
  }
  cv::CloseIndexFile(f);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  cvfuzz::Init();
  const std::string path = cvfuzz::WriteInputFile("input.IND", data, size);
  EachSlot(path, 1, ReadSlot);
  EachSlot(path, 2, ChangeSlot);
  cvfuzz::EndInput();
  return 0;
}
