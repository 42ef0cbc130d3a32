// Preference files (.PRF): the input is a whole preference file. It is read over a
// record of defaults, from memory and from disk, then saved merged over itself and read
// back: the merge must keep every whole section and the result must read completely.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/app.h"
#include "harness_support.h"
#include "app/preference_defaults.h"
#include "settings/preferences.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  cvfuzz::Init();
  std::vector<unsigned char> record(cv::kPreferenceRecordSize, 0);
  cv::SetDefaultPreferences(record.data(), false);
  cv::ReadPreferenceImage(record.data(), data, size);
  std::string path = cvfuzz::WriteInputFile("input.prf", data, size);
  std::vector<unsigned char> fromDisk(cv::kPreferenceRecordSize, 0);
  cv::SetDefaultPreferences(fromDisk.data(), false);
  cv::ReadPreferenceFile(fromDisk.data(), path.c_str());
  if (std::memcmp(record.data(), fromDisk.data(), record.size()) != 0) std::abort();

  unsigned char *merged = nullptr;
  std::size_t mergedSize = 0;
  if (cv::MergePreferenceImage(record.data(), data, size, &merged, &mergedSize)) {
    std::vector<unsigned char> back(cv::kPreferenceRecordSize, 0);
    cv::SetDefaultPreferences(back.data(), false);
    if (!cv::ReadPreferenceImage(back.data(), merged, mergedSize)) std::abort();
    cv::FreePreferenceImage(merged);
  }
  cv::WritePreferenceFile(record.data(), path.c_str());
  cvfuzz::EndInput();
  return 0;
}
