// Table data files and index files: a full scan of a 1,000,000-row native data file, and
// 100,000 key lookups in an index file.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>

#include "tables/column_key.h"
#include "tables/formats/dbase/dbase_source.h"
#include "foundation/file_kinds.h"
#include "tables/index_file.h"
#include "foundation/paths.h"
#include "foundation/vfile.h"

namespace {

// A private folder of this run under $TMPDIR (or /tmp), removed with its files at exit;
// without one the benchmarks cannot run.
std::string BenchDir() {
  static std::string dir = [] {
    // Only an absolute TMPDIR is taken; unset, empty or relative, it gives way to /tmp.
    const char *base = std::getenv("TMPDIR");
    std::string tmpl = std::string(base && *base == '/' ? base : "/tmp") + "/cvbench-XXXXXX";
    // mkdtemp replaces the X's inside tmpl itself, so from here on tmpl holds the real folder
    // name.
    if (!::mkdtemp(tmpl.data())) {
      std::perror("bench_tables: no private temporary folder");
      std::exit(1);
    }
    // The exit handler must be a plain function, so it cannot capture tmpl and reads this static
    // copy instead. Being constructed before the handler is registered, the copy is destroyed only
    // after the handler has run.
    static const std::string made = tmpl;
    std::atexit([] {
      std::error_code ec;
      std::filesystem::remove_all(made, ec);
    });
    return tmpl;
  }();
  return dir;
}

constexpr int kRows = 1000000;
constexpr int kKeys = 100000;

cv::DbfColumn Col(const char *name, unsigned type, int width = 0, int decimals = 0) {
  cv::DbfColumn c{};
  std::snprintf(c.name, sizeof c.name, "%s", name);
  c.type = type;
  c.width = width;
  c.decimals = decimals;
  return c;
}

// Integer, Char(20), Float, Date, Decimal(12,2): the shape of a typical native table.
const std::string &DataFile() {
  // Built once, on the first call. The benchmark library may call a benchmark function several
  // times while it settles the iteration count, and later calls get the path without writing the
  // million rows again.
  static std::string path = [] {
    std::string p = BenchDir() + "/scan.DAT";
    cv::DbfColumn cols[] = {Col("id", cv::kTagInteger), Col("name", cv::kTagChar, 20),
                            Col("area", cv::kTagFloat), Col("day", cv::kTagDate),
                            Col("amount", cv::kTagDecimal, 12, 2)};
    cv::DbfSource s{};
    s.file = cv::NewVFileHandle(p.c_str(), 0);
    cv::CreateDbfSource(&s, cols, 5);
    cv::UseDbfSource(&s, 2, 0);
    for (int i = 0; i < kRows; ++i) {
      cols[0].value.tag = cv::kTagInteger, cols[0].value.u.integer = i;
      // The size 21 is the 20 characters of the column plus the terminator; the longest text, "row
      // 999999", takes 10.
      std::snprintf(cv::GetValueString(&cols[1].value), 21, "row %d", i);
      cols[2].value.tag = cv::kTagFloat, cols[2].value.u.number = i * 0.5;
      cols[3].value.tag = cv::kTagDate;
      // Days stop at 28, so the date exists in every month: row 59 gives year 1959, month 1 + 11 =
      // 12 and day 1 + 3 = 4.
      cols[3].value.u.date = {static_cast<std::int16_t>(1900 + i % 100), static_cast<std::uint8_t>(1 + i % 12),
                              static_cast<std::uint8_t>(1 + i % 28)};
      cols[4].value.tag = cv::kTagDecimal, cols[4].value.u.number = i / 100.0;
      cv::AppendDbfSourceRecord(&s, nullptr, cols);
    }
    cv::CloseDbfSource(&s);
    cv::FreeDbfSource(&s);
    cv::FreeDbfColumns(cols, 5);
    cv::VFileFree(s.file);
    return p;
  }();
  return path;
}

// The file is made before the timed loop, so its cost stays out of the figure. The columns repeat
// the names, types, widths and order DataFile wrote; change both lists together.
void BM_FullScanOfDataFile(benchmark::State &state) {
  const std::string &path = DataFile();
  cv::DbfColumn cols[] = {Col("id", cv::kTagInteger), Col("name", cv::kTagChar, 20),
                          Col("area", cv::kTagFloat), Col("day", cv::kTagDate),
                          Col("amount", cv::kTagDecimal, 12, 2)};
  cv::DbfSource s{};
  s.file = cv::NewVFileHandle(path.c_str(), 0);
  cv::OpenDbfSource(&s, cols, 5);
  for (auto _ : state) {
    // Beginning and ending the use of the file lie inside the loop, so each iteration is timed
    // with them and not for the record reads alone.
    cv::UseDbfSource(&s, 1, 0);
    double sum = 0;
    // Record numbers start at 1, so recordCount itself is the last one read. Every read fills the
    // same cols, and the sum takes the integer and the decimal before the next read replaces them.
    for (std::uint32_t r = 1; r <= s.recordCount; ++r) {
      cv::ReadDbfSourceRecord(&s, r, cols);
      sum += cols[0].value.u.integer + cols[4].value.u.number;
    }
    cv::CloseDbfSource(&s);
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * kRows);
  cv::FreeDbfSource(&s);
  cv::FreeDbfColumns(cols, 5);
  cv::VFileFree(s.file);
}
BENCHMARK(BM_FullScanOfDataFile)->Unit(benchmark::kMillisecond);

// Inserts the keys before the timed loop, then measures lookups alone. The index is removed and
// rebuilt at each call, so keys from an earlier call do not add to it.
void BM_KeyLookups(benchmark::State &state) {
  std::string path = BenchDir() + "/lookup.IND";
  std::remove(path.c_str());
  cv::IndexFile *f = nullptr;
  cv::CreateIndexFile(cv::NewVFileHandle(path.c_str(), cv::kKindIndex), 0, &f);
  cv::BeginIndexFileUse(f, 2);
  cv::IndexRecord rec{};
  cv::AddIndexToFile(f, &rec, cv::kTagInteger, 0, 0);
  cv::IndexKey key{};
  cv::InitIndexKey(&key, cv::kTagInteger, 0);
  std::mt19937 rng(7);
  for (int i = 0; i < kKeys; ++i) {
    key.value.u.integer = static_cast<std::int32_t>(rng() % 1000000);
    // Random values can repeat among 100,000 draws from 1,000,000, but row ids run from 1 to
    // 100,000 without repeats, so no two entries are the same pair.
    key.rowId = i + 1;
    cv::InsertIndexKey(f, &rec, &key);
  }
  std::uint64_t found = 0;
  for (auto _ : state) {
    // The same seed as the insertion replays the same values in the same order, so each lookup
    // asks for a value that was inserted. Changing one seed or modulus alone would mix in absent
    // keys.
    std::mt19937 probe(7);
    for (int i = 0; i < kKeys; ++i) {
      key.value.u.integer = static_cast<std::int32_t>(probe() % 1000000);
      found += cv::FindIndexKey(f, &rec, &key);
    }
  }
  benchmark::DoNotOptimize(found);
  state.SetItemsProcessed(state.iterations() * kKeys);
  cv::FreeIndexKey(&key);
  cv::FreeIndexRecord(&rec);
  cv::EndIndexFileUse(f);
  cv::CloseIndexFile(f);
}
BENCHMARK(BM_KeyLookups)->Unit(benchmark::kMillisecond);

}  // namespace
