// Random 512-byte record reads through the block cache of virtual files against plain
// pread, for a file that fits the 400-block cache and for one many times larger.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "foundation/paths.h"
#include "foundation/vfile.h"

namespace {

constexpr int kRecord = 512;

// Both benchmarks ask for the same record counts, so the second finds the file by its name and
// reads identical data.
std::string MakeFile(int records) {
  static std::string dir = [] {
    char tmpl[] = "/tmp/cvbench-XXXXXX";
    return std::string(mkdtemp(tmpl));
  }();
  std::string path = dir + "/records" + std::to_string(records) + ".dat";
  if (access(path.c_str(), F_OK) == 0) return path;
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  std::vector<char> record(kRecord);
  for (int i = 0; i < records; ++i) {
    // Each record starts one byte value further than the one before: record 3 begins with 3, and
    // its byte 255 is 258 & 255 = 2.
    for (int j = 0; j < kRecord; ++j) record[j] = static_cast<char>((i + j) & 0xFF);
    if (write(fd, record.data(), kRecord) != kRecord) std::abort();
  }
  close(fd);
  return path;
}

// The fixed seed gives both benchmarks the same sequence of record-aligned byte offsets. With
// 32768 records the last possible offset is 32767 * 512 = 16776704, well inside an int. At most
// 4096 different records, 2 MB, are touched.
std::vector<int> Offsets(int records) {
  std::mt19937 rng(42);
  std::uniform_int_distribution<int> pick(0, records - 1);
  std::vector<int> out(4096);
  for (int &o : out) o = pick(rng) * kRecord;
  return out;
}

void BM_CacheRandomRecord(benchmark::State &state) {
  int records = static_cast<int>(state.range(0));
  std::string path = MakeFile(records);
  cv::VFileCacheInit();
  int h = cv::NewVFileHandleUnchecked(path.c_str(), 17);
  if (cv::VFileOpenBinary(h, cv::kVFileRead, nullptr) != h) {
    state.SkipWithError("open failed");
    return;
  }
  std::vector<int> offsets = Offsets(records);
  char buf[kRecord];
  std::size_t i = 0;
  for (auto _ : state) {
    // The mask wraps the index round the 4096 offsets, so read 4096 starts again at the first; it
    // works because that size is a power of two, and the two must change together. Seek and read
    // are timed as a pair.
    cv::VFileSeek(h, offsets[i++ & 4095], 0);
    benchmark::DoNotOptimize(cv::VFileRead(h, buf, kRecord));
  }
  cv::VFileClose(h);
  cv::VFileFree(h);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * kRecord);
}

// The baseline: pread takes the offset as an argument, so one system call stands against the seek
// and read above, with no block cache of the program's own between.
void BM_PreadRandomRecord(benchmark::State &state) {
  int records = static_cast<int>(state.range(0));
  std::string path = MakeFile(records);
  int fd = open(path.c_str(), O_RDONLY);
  std::vector<int> offsets = Offsets(records);
  char buf[kRecord];
  std::size_t i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(pread(fd, buf, kRecord, offsets[i++ & 4095]));
  close(fd);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * kRecord);
}

// 300 records fit the cache; 32768 records (16 MB) mostly miss it.
BENCHMARK(BM_CacheRandomRecord)->Arg(300)->Arg(32768);
// The same arguments as the cache benchmark, so each size has its counterpart to compare.
BENCHMARK(BM_PreadRandomRecord)->Arg(300)->Arg(32768);

}  // namespace
