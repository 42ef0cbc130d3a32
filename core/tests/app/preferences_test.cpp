// The preference record, its file and the recent-files list.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/app.h"
#include "byte_order.h"
#include "coordsys/coordsys.h"
#include "foundation/error_stack.h"
#include "foundation/mbstring.h"
#include "foundation/paths.h"
#include "foundation/vfile.h"
#include "app/preference_defaults.h"
#include "settings/preferences.h"
#include "foundation/message_ids.h"
#include "full_disk.h"
#include "test_support.h"

namespace {

using Bytes = std::vector<unsigned char>;

// Binary mode keeps the bytes as they are on disk. A file that cannot be opened gives an empty
// vector and no error, which is why callers check the size before they index into the result.
Bytes ReadAll(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
void WriteAll(const std::string &path, const Bytes &bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char *>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}
// Joins the two parts as text and creates nothing, so a name may itself contain folders that do
// not exist, as the unwritable-path test needs.
std::string Temp(const char *name) { return cvtest::TempDir() + "/" + name; }

// Test files double as seeds of the fuzz corpus when CV_PRF_SEEDS names a folder.
void Seed(const char *name, const Bytes &bytes) {
  // With the variable unset or empty this does nothing, so ordinary runs leave no seeds behind.
  // The folder has to exist already, since opening the output file does not create it.
  const char *dir = std::getenv("CV_PRF_SEEDS");
  if (dir && *dir) WriteAll(std::string(dir) + "/" + name, bytes);
}

// Builds a record of its own, apart from the one the process holds, so tests using it need no
// PrefGuard and can keep several records side by side.
Bytes DefaultRecord(bool metric) {
  Bytes record(cv::kPreferenceRecordSize, 0);
  cv::SetDefaultPreferences(record.data(), metric);
  return record;
}
// The position counts from the start of the section, not of the record: section 4 starts at 5028,
// so (4, 22) reads the two bytes at 5050. The id must be a known section, because the lookup
// result is used without a null check.
unsigned At16(const Bytes &record, int id, int pos) {
  return cv::GetU16(record.data() + cv::FindPreferenceSection(id)->position + pos);
}

// Appends one section as the file stores it: id and data size as two 16-bit numbers, low byte
// first, then the data. The file must already have its 4-byte header, whose count at offset 2 is
// raised here. Sections land in call order, not sorted, and sizes above 65535 would be cut to 16
// bits.
void AddSection(Bytes *file, int id, const Bytes &data) {
  unsigned char head[4];
  cv::PutU16(head, static_cast<std::uint16_t>(id));
  cv::PutU16(head + 2, static_cast<std::uint16_t>(data.size()));
  file->insert(file->end(), head, head + 4);
  file->insert(file->end(), data.begin(), data.end());
  cv::PutU16(file->data() + 2, static_cast<std::uint16_t>(cv::GetU16(file->data() + 2) + 1));
}
// The header alone: the mark 0xD1D2 with its low byte first, then a section count of 0 that
// AddSection raises.
Bytes EmptyFile() { return Bytes{0xD2, 0xD1, 0, 0}; }

// Gives a test the process-wide record with default values and a cleared changed flag. The
// destructor also runs when an ASSERT leaves the test early, so a failure does not hand its
// settings on to the next test.
struct PrefGuard {
  PrefGuard() {
    cv::AllocPreferences();
    cv::ClearPreferencesChanged();
  }
  ~PrefGuard() { cv::FreePreferences(); }
};

TEST(PreferenceRecord, SectionsTileTheRecordWithoutGaps) {
  // The known ids in record order; 2, 8 and 9 do not exist. Each section must start where the one
  // before it ends, so the running sum finishes at the record size. A new section has to be added
  // here and must keep that chain unbroken.
  const int ids[] = {0, 1, 3, 4, 5, 6, 7, 10, 11, 12, 13, 14, 15, 16, 17};
  int next = 0;
  for (int id : ids) {
    const cv::PreferenceSectionInfo *info = cv::FindPreferenceSection(id);
    ASSERT_NE(info, nullptr) << id;
    EXPECT_EQ(info->position, next) << id;
    // A section may take more room in the record than in the file, so the stored size can be
    // smaller than the full size but must not exceed it.
    EXPECT_LE(info->stored, info->size) << id;
    next = info->position + info->size;
  }
  EXPECT_EQ(next, cv::kPreferenceRecordSize);
}

TEST(PreferenceRecord, UnknownSectionsAndOverlongFieldsAreRefused) {
  PrefGuard guard;
  struct Case { int id, position, width; };
  // The first five ids are unknown. The others name real sections but reach outside them: in
  // section 3 bytes 2 to 5 and 0 to 4, in section 0 a range ending at 3834 and one starting before
  // the section, and a width larger than section 11.
  const Case cases[] = {{2, 0, 2}, {8, 0, 2}, {9, 0, 2}, {18, 0, 2}, {-1, 0, 2},
                        {3, 2, 4}, {3, 0, 5}, {0, 3830, 4}, {0, -2, 2}, {11, 0, 7945}};
  for (const Case &c : cases) {
    cv::ClearErrors();
    // Larger than the widest request, 7945, so that a range accepted by mistake would fail the
    // expectations rather than run over this buffer.
    unsigned char buf[8000];
    std::memset(buf, 0xAB, sizeof buf);
    EXPECT_EQ(cv::GetPreference(buf, c.id, c.position, c.width), 0) << c.id << " " << c.position;
    // A refused read must leave the caller's buffer as it was, so the fill value is still there.
    EXPECT_EQ(buf[0], 0xAB);
    EXPECT_EQ(cv::SetPreference(buf, c.id, c.position, c.width), 0);
    EXPECT_NE(cv::GetLastErrorCode(), 0);
  }
  EXPECT_FALSE(cv::PreferencesChanged());
  // Section 0 still holds its default marker: nothing was written anywhere.
  std::uint8_t marker[4];
  ASSERT_EQ(cv::GetPreference(marker, 0, 68, 4), 1);
  EXPECT_EQ(cv::GetU32(marker), 0x12345678u);
}

TEST(PreferenceRecord, ChangedFlagFollowsRealChanges) {
  PrefGuard guard;
  unsigned char field[260];
  ASSERT_EQ(cv::GetPreference(field, 7, 0, 260), 1);
  // Writing back the bytes just read succeeds but does not count as a change, so the flag must
  // stay clear.
  ASSERT_EQ(cv::SetPreference(field, 7, 0, 260), 1);
  EXPECT_FALSE(cv::PreferencesChanged());
  // Flipping a bit makes the byte differ whatever it held before. Being the last of 260, it also
  // shows that the comparison covers the whole range and does not stop at an earlier zero byte.
  field[259] ^= 1;  // the last byte of the range
  ASSERT_EQ(cv::SetPreference(field, 7, 0, 260), 1);
  EXPECT_TRUE(cv::PreferencesChanged());
  unsigned char back[260];
  ASSERT_EQ(cv::GetPreference(back, 7, 0, 260), 1);
  EXPECT_EQ(std::memcmp(back, field, 260), 0);
}

TEST(PreferenceRecord, MeasurementSystemChoosesTheUnitDefaults) {
  struct Case { int id, pos; unsigned metric, imperial; };
  // Each row is a section, a position in it, and the value expected under metric and under
  // imperial defaults. Position 30 of section 0, for example, is 6 for metric and 2 for inches.
  const Case cases[] = {{0, 30, 6, 2}, {0, 3808, 1, 0}, {0, 3810, 15, 14}, {4, 22, 1, 0}, {15, 648, 7, 3}};
  Bytes metric = DefaultRecord(true), imperial = DefaultRecord(false);
  for (const Case &c : cases) {
    EXPECT_EQ(At16(metric, c.id, c.pos), c.metric) << c.id << "/" << c.pos;
    EXPECT_EQ(At16(imperial, c.id, c.pos), c.imperial) << c.id << "/" << c.pos;
  }
  // Fields that do not depend on it, at their binding positions.
  EXPECT_EQ(At16(imperial, 0, 1174), 0xFFFFu);
  EXPECT_EQ(cv::GetU32(imperial.data() + 68), 0x12345678u);
  // Position 750 of section 4, which starts at 5028. The same field supplies the session
  // coordinate system in the PreferredSystems test below.
  EXPECT_STREQ(reinterpret_cast<const char *>(imperial.data() + 5028 + 750), "CoordSys Earth Projection 1, 0");
  EXPECT_EQ(cv::GetU32(imperial.data() + 16320 + 8), 300u);
  EXPECT_EQ(At16(imperial, 17, 4), 2u);
}

TEST(PreferenceRecord, LocaleTerritoryDecidesMetric) {
  struct Case { const char *name; bool metric; };
  // The two letters after the underscore decide, and an encoding or a modifier after them does not
  // matter. US and MM are not metric; a name without a territory, an empty one and null count as
  // not metric too.
  const Case cases[] = {{"en_US.UTF-8", false}, {"en_GB.UTF-8", true}, {"de_DE@euro", true},
                        {"C", false}, {"POSIX", false}, {"C.UTF-8", false}, {"", false},
                        {nullptr, false}, {"my_MM", false}, {"fr_CA.ISO-8859-1", true}};
  for (const Case &c : cases)
    EXPECT_EQ(cv::MeasureIsMetricForLocale(c.name), c.metric) << (c.name ? c.name : "null");
}

TEST(PreferenceFile, FreshFileHoldsTheStoredSectionsInOrderAndRoundTrips) {
  Bytes record = DefaultRecord(false);
  cv::PutU16(record.data() + 30, 6);
  // Fifteen bytes are the 14 characters and the closing zero, which the string comparison after
  // reading relies on.
  std::memcpy(record.data() + 6696, "/data/last.wor", 15);
  std::string path = Temp("fresh.prf");
  ASSERT_EQ(cv::WritePreferenceFileFresh(record.data(), path.c_str()), 1);
  Bytes file = ReadAll(path);
  Seed("fresh.prf", file);
  ASSERT_GE(file.size(), 4u);
  EXPECT_EQ(cv::GetU16(file.data()), 0xD1D2);
  EXPECT_EQ(cv::GetI16(file.data() + 2), 14);
  // Section 10 is part of the record but is not written to a fresh file, hence 14 sections here
  // against 15 in the record.
  const int ids[] = {0, 1, 3, 4, 5, 6, 7, 11, 12, 13, 14, 15, 16, 17};
  std::size_t at = 4;
  for (int id : ids) {
    ASSERT_LE(at + 4, file.size());
    EXPECT_EQ(cv::GetU16(file.data() + at), id);
    EXPECT_EQ(cv::GetU16(file.data() + at + 2), cv::PreferenceSectionStoredSize(id));
    // The next header lies 4 bytes of header plus the data size further on. Ending exactly at the
    // file size shows that nothing follows the last section.
    at += 4 + cv::GetU16(file.data() + at + 2);
  }
  EXPECT_EQ(at, file.size());

  // Starts from metric defaults while the file was written from imperial ones. A stored field that
  // reading failed to take over would keep its metric value and make the second file differ from
  // the first.
  Bytes back = DefaultRecord(true);
  ASSERT_EQ(cv::ReadPreferenceFile(back.data(), path.c_str()), 1);
  EXPECT_EQ(At16(back, 0, 30), 6u);
  EXPECT_STREQ(reinterpret_cast<const char *>(back.data() + 6696), "/data/last.wor");
  std::string again = Temp("again.prf");
  ASSERT_EQ(cv::WritePreferenceFileFresh(back.data(), again.c_str()), 1);
  EXPECT_EQ(ReadAll(again), file);
}

TEST(PreferenceFile, NewerSectionsAndLongerTailsSurviveAnOlderSave) {
  Bytes file = EmptyFile();
  // Longer than the 1132 bytes of section 4 that the record takes from a file, so 68 bytes have no
  // place in it. The varying pattern lets a shifted or cut tail show up in the comparison.
  Bytes longMap(1200);
  for (std::size_t i = 0; i < longMap.size(); ++i) longMap[i] = static_cast<unsigned char>(i * 7);
  Bytes unknown20 = {1, 2, 3, 4, 5};
  AddSection(&file, 2, {9, 9});
  AddSection(&file, 4, longMap);
  AddSection(&file, 10, Bytes(130, 0x5A));
  AddSection(&file, 20, unknown20);
  std::string path = Temp("newer.prf");
  WriteAll(path, file);
  Seed("newer.prf", file);

  Bytes record = DefaultRecord(false);
  ASSERT_EQ(cv::ReadPreferenceFile(record.data(), path.c_str()), 1);
  EXPECT_EQ(std::memcmp(record.data() + 5028, longMap.data(), 1132), 0);
  EXPECT_EQ(record[6960 + 125], 0x5A);
  EXPECT_EQ(record[6960 + 126], 0);  // the scratch area takes 126 bytes at most

  // The path already holds a file, so the save merges: sections the record knows are rewritten,
  // while unknown ones and the bytes beyond a known length come from the old file. The record
  // alone could not supply them.
  ASSERT_EQ(cv::WritePreferenceFile(record.data(), path.c_str()), 1);
  Bytes saved = ReadAll(path);
  Seed("merged.prf", saved);
  // Walk the saved file: ids in order, section 4 with its 68 carried bytes, 2/10/20 kept.
  std::vector<int> ids;
  std::size_t at = 4;
  while (at + 4 <= saved.size()) {
    int id = cv::GetU16(saved.data() + at), size = cv::GetU16(saved.data() + at + 2);
    ASSERT_LE(at + 4 + size, saved.size());
    const unsigned char *data = saved.data() + at + 4;
    ids.push_back(id);
    if (id == 4) {
      ASSERT_EQ(size, 1200);
      EXPECT_EQ(std::memcmp(data, longMap.data(), 1200), 0);
    }
    Bytes content(data, data + size);
    if (id == 2) {
      EXPECT_EQ(content, (Bytes{9, 9}));
    } else if (id == 10) {
      // All 130 bytes come back although the record took 126 of them, so the old file's section is
      // what was kept.
      EXPECT_EQ(content, Bytes(130, 0x5A));
    } else if (id == 20) {
      EXPECT_EQ(content, unknown20);
    }
    at += 4 + static_cast<std::size_t>(size);
  }
  EXPECT_EQ(at, saved.size());
  // The 14 sections of a fresh file plus 2, 10 and 20 from the old one make 17, merged in
  // ascending order of id.
  EXPECT_EQ(ids, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 10, 11, 12, 13, 14, 15, 16, 17, 20}));
  EXPECT_EQ(cv::GetI16(saved.data() + 2), 17);
  // Saving again changes nothing, and no temporary file is left behind.
  ASSERT_EQ(cv::WritePreferenceFile(record.data(), path.c_str()), 1);
  EXPECT_EQ(ReadAll(path), saved);
  std::FILE *leftover = std::fopen((path + ".new").c_str(), "rb");
  EXPECT_EQ(leftover, nullptr);
  if (leftover) std::fclose(leftover);
}

TEST(PreferenceFile, OlderShorterSectionsKeepTheDefaultsForTheRest) {
  Bytes general(50, 0);  // ends before the clipboard fields at 100 and 102
  cv::PutU16(general.data() + 0, 2);
  cv::PutU16(general.data() + 30, 0);  // a stored paper unit of 0 means inches
  Bytes file = EmptyFile();
  AddSection(&file, 0, general);
  AddSection(&file, 13, {0, 0});
  std::string path = Temp("older.prf");
  WriteAll(path, file);
  Seed("older.prf", file);
  // Metric defaults make the checks tell: the paper unit starts at 6, so the 2 expected below can
  // only come from the stored 0, and the 15 at 3810 shows that a field beyond the 50 stored bytes
  // kept its default.
  Bytes record = DefaultRecord(true);
  cv::PutU16(record.data() + 100, 0);  // 102 stays at its default 1: section 0 was short
  ASSERT_EQ(cv::ReadPreferenceFile(record.data(), path.c_str()), 1);
  EXPECT_EQ(At16(record, 0, 0), 2u);
  EXPECT_EQ(At16(record, 0, 30), 2u);
  EXPECT_EQ(At16(record, 0, 102), 1u);
  EXPECT_EQ(At16(record, 0, 3810), 15u);
  EXPECT_EQ(At16(record, 13, 0), 0u);
  EXPECT_EQ(At16(record, 13, 2), 1u);

  // A long enough section 0 makes 102 follow 100.
  Bytes longer(120, 0);
  // The 120 bytes reach past both fields. The file says 0 at 100 and 1 at 102, and the 0 expected
  // below shows that the stored 1 gives way to the value at 100.
  cv::PutU16(longer.data() + 100, 0);
  cv::PutU16(longer.data() + 102, 1);
  Bytes file2 = EmptyFile();
  AddSection(&file2, 0, longer);
  Bytes record2 = DefaultRecord(false);
  ASSERT_EQ(cv::ReadPreferenceImage(record2.data(), file2.data(), file2.size()), 1);
  EXPECT_EQ(At16(record2, 0, 102), 0u);
}

TEST(PreferenceFile, DamagedFilesLeaveDefaultsAndLoseNothing) {
  const Bytes defaults = DefaultRecord(false);
  Bytes good(14, 0x33);
  Bytes truncated = EmptyFile();
  AddSection(&truncated, 6, good);
  AddSection(&truncated, 3, {7, 0});
  cv::PutU16(truncated.data() + 2, 3);  // announces a third section that is not there
  Bytes lying = EmptyFile();
  AddSection(&lying, 6, good);
  AddSection(&lying, 1, Bytes(10, 0x44));
  // The size field of section 1, counted from the end: 10 data bytes and the 2 of the field
  // itself. In the 36-byte file that is offset 24, and 9000 bytes are far more than the 10 that
  // follow.
  cv::PutU16(lying.data() + lying.size() - 12, 9000);  // size beyond the end of the file
  Bytes zeroCount = {0xD2, 0xD1, 0, 0, 6, 0, 2, 0, 1, 1};
  // The count is a signed 16-bit number, so 0xFFFF is -1 and no section may be read, although a
  // whole one follows.
  Bytes negative = {0xD2, 0xD1, 0xFF, 0xFF, 6, 0, 2, 0, 1, 1};
  Bytes wrongMagic = {0xD1, 0xD2, 1, 0, 6, 0, 2, 0, 1, 1};
  // findRead tells whether section 6 reached the record, threeRead whether section 3 did. Both can
  // be true although the read returns 0, because sections complete before the damage are still
  // taken over.
  struct Case { const char *name; Bytes bytes; bool findRead; bool threeRead; };
  const Case cases[] = {{"truncated.prf", truncated, true, true},
                        {"lying.prf", lying, true, false},
                        {"zero.prf", zeroCount, false, false},
                        {"negative.prf", negative, false, false},
                        {"magic.prf", wrongMagic, false, false},
                        {"empty.prf", {}, false, false}};
  for (const Case &c : cases) {
    Seed(c.name, c.bytes);
    // A new copy for each case, since a failed read may already have changed part of the record.
    Bytes record = defaults;
    EXPECT_EQ(cv::ReadPreferenceImage(record.data(), c.bytes.data(), c.bytes.size()), 0) << c.name;
    EXPECT_EQ(record[6680] == 0x33, c.findRead) << c.name;
    EXPECT_EQ(At16(record, 3, 0) == 7, c.threeRead) << c.name;
    EXPECT_EQ(std::memcmp(record.data() + 3832, defaults.data() + 3832, 1192), 0) << c.name;
  }
  // The merged save keeps the whole sections before the damage.
  std::string path = Temp("damaged.prf");
  Bytes withUnknown = EmptyFile();
  AddSection(&withUnknown, 30, {1, 2, 3});
  AddSection(&withUnknown, 31, Bytes(50, 1));
  // Section 31 still announces 50 bytes but has 40 left, while section 30 before it stays whole.
  withUnknown.resize(withUnknown.size() - 10);
  WriteAll(path, withUnknown);
  ASSERT_EQ(cv::WritePreferenceFile(defaults.data(), path.c_str()), 1);
  Bytes saved = ReadAll(path);
  // Section 30 as stored: id, size 3 and its data. It has the highest id left, so it must close
  // the file; a kept section 31 would stand after it and fail the comparison.
  const unsigned char tail[] = {30, 0, 3, 0, 1, 2, 3};
  ASSERT_GE(saved.size(), sizeof tail);
  EXPECT_EQ(std::memcmp(saved.data() + saved.size() - sizeof tail, tail, sizeof tail), 0);
}

TEST(PreferenceFile, UnwritablePathIsAnErrorAndTheOldFileStays) {
  Bytes record = DefaultRecord(false);
  // Errors are cleared before each attempt, so that the one found afterwards comes from that
  // attempt.
  cv::ClearErrors();
  std::string missingDir = Temp("no/such/folder/prefs.prf");
  EXPECT_EQ(cv::WritePreferenceFile(record.data(), missingDir.c_str()), 0);
  EXPECT_TRUE(cv::HasError(cv::kMsgPrefSaveFailed));
  // A path that is a folder cannot be replaced: the merge fails and nothing is lost.
  std::string folder = cvtest::TempDir();
  cv::ClearErrors();
  EXPECT_EQ(cv::WritePreferenceFileMerged(record.data(), folder.c_str()), 0);
  EXPECT_TRUE(cv::HasError(cv::kMsgPrefSaveFailed));
}

TEST(PreferenceFile, AFullDiskKeepsTheOldFile) {
  cvtest::FullDisk disk("full-prefs", 256 * 1024);
  // The test needs a small file system it can fill up. Where none can be mounted it is skipped
  // instead of failing.
  if (!disk.ok()) GTEST_SKIP() << "no file system of its own can be mounted here";
  const std::string path = disk.path() + "/prefs.prf";
  cvtest::WriteWhole(path, "the old preferences");
  disk.Fill(0);
  Bytes record = DefaultRecord(false);
  cv::ClearErrors();
  EXPECT_EQ(cv::WritePreferenceFileFresh(record.data(), path.c_str()), 0);
  EXPECT_TRUE(cv::HasError(cv::kMsgPrefSaveFailed));
  disk.Empty();
  EXPECT_EQ(cvtest::ReadWhole(path), "the old preferences");
  int files = 0;
  // Counts the entries apart from the filler. One means the old preferences file alone: the failed
  // save left no half-written file beside it.
  for (const auto &e : std::filesystem::directory_iterator(disk.path())) files += e.path().filename() != ".filler";
  EXPECT_EQ(files, 1);
}

TEST(PreferenceFile, SaveAndReadThroughTheProcessRecord) {
  PrefGuard guard;
  std::string path = Temp("process.prf");
  // A file left by an earlier run would make the first read succeed, and this test needs it to be
  // missing.
  std::remove(path.c_str());
  EXPECT_EQ(cv::ReadPreferences(path.c_str()), 0);  // missing: defaults stay
  unsigned char days[2] = {30, 0};
  ASSERT_EQ(cv::SetPreference(days, 0, 1174, 2), 1);
  ASSERT_EQ(cv::WritePreferenceFile(cv::GetPreferenceRecord(), path.c_str()), 1);
  // Allocating again puts the record back to its defaults, as the 0xFFFF below confirms, so the 30
  // read later must come from the file.
  cv::AllocPreferences();
  unsigned char back[2];
  ASSERT_EQ(cv::GetPreference(back, 0, 1174, 2), 1);
  EXPECT_EQ(cv::GetU16(back), 0xFFFFu);
  ASSERT_EQ(cv::ReadPreferences(path.c_str()), 1);
  ASSERT_EQ(cv::GetPreference(back, 0, 1174, 2), 1);
  EXPECT_EQ(cv::GetU16(back), 30u);
}

TEST(RecentFiles, CaseInsensitiveTopTenStoredInThePreferences) {
  PrefGuard guard;
  cv::ClearRecentFiles();
  // Eleven paths for a list of ten. The newest comes first, so file10 is at index 0 and file01 at
  // index 9.
  for (int i = 0; i < 11; ++i) {
    char path[64];
    std::snprintf(path, sizeof path, "/data/file%02d.tab", i);
    ASSERT_EQ(cv::AddRecentFile(path, 1, 1, cv::kRecentTable), 1);
  }
  EXPECT_EQ(cv::GetRecentFileCount(), 10);  // file00 dropped
  // Differs from file05 in case alone, so that entry moves to the front with its new spelling and
  // kind, and the count stays at ten.
  ASSERT_EQ(cv::AddRecentFile("/DATA/FILE05.TAB", 1, 1, cv::kRecentWorkspace), 1);
  EXPECT_EQ(cv::GetRecentFileCount(), 10);
  char path[cv::kRecentFilePathSize];
  int kind = 0;
  ASSERT_EQ(cv::GetRecentFile(0, path, &kind), 1);
  EXPECT_STREQ(path, "/DATA/FILE05.TAB");
  EXPECT_EQ(kind, cv::kRecentWorkspace);
  ASSERT_EQ(cv::GetRecentFile(9, path, &kind), 1);
  EXPECT_STREQ(path, "/data/file01.tab");
  EXPECT_EQ(cv::GetRecentFile(10, path, &kind), 0);
  EXPECT_TRUE(cv::PreferencesChanged());

  EXPECT_EQ(cv::RemoveRecentFile("/data/FILE10.tab", 1), 1);
  EXPECT_EQ(cv::RemoveRecentFile("/data/nothere.tab", 1), 0);
  // Clearing empties the list in memory but not the entries stored in the preferences. Loading
  // them again gives nine, which shows that adding and removing had been stored; file10 is gone,
  // so file09 now follows FILE05.
  cv::ClearRecentFiles();
  cv::InitRecentFiles();
  ASSERT_EQ(cv::GetRecentFileCount(), 9);
  ASSERT_EQ(cv::GetRecentFile(1, path, &kind), 1);
  EXPECT_STREQ(path, "/data/file09.tab");
  EXPECT_EQ(kind, cv::kRecentTable);

  // Adding to a list not loaded yet loads the stored entries first instead of wiping them.
  cv::ClearRecentFiles();
  ASSERT_EQ(cv::AddRecentFile("/data/new.wor", 1, 1, cv::kRecentWorkspace), 1);
  EXPECT_EQ(cv::GetRecentFileCount(), 10);
  ASSERT_EQ(cv::GetRecentFile(9, path, &kind), 1);
  EXPECT_STREQ(path, "/data/file01.tab");
  ASSERT_EQ(cv::RemoveRecentFile("/data/new.wor", 1), 1);

  // Longer than an entry can hold: the path is refused with an error instead of being cut, and the
  // list keeps its nine entries.
  std::string tooLong(300, 'a');
  cv::ClearErrors();
  EXPECT_EQ(cv::AddRecentFile(tooLong.c_str(), 1, 1, 1), 0);
  EXPECT_NE(cv::GetLastErrorCode(), 0);
  EXPECT_EQ(cv::GetRecentFileCount(), 9);
  cv::ClearRecentFiles();
}

// Entries are full paths: a name relative to this run's folder would open another file in
// the next run, and one file named two ways would hold two entries.
TEST(RecentFiles, RelativeNamesAreKeptAsFullPaths) {
  PrefGuard guard;
  cv::ClearRecentFiles();
  char cwd[cv::kMaxPath] = {};
  cv::GetCurrentDirectorySlash(cwd);
  ASSERT_TRUE(cwd[0]);
  // The folder step and the ".." cancel out, leaving the same full path as the next call, so the
  // second add finds the first entry and the count stays at one.
  ASSERT_EQ(cv::AddRecentFile("maps/../world.wor", 1, 1, cv::kRecentWorkspace), 1);
  ASSERT_EQ(cv::AddRecentFile((std::string(cwd) + "world.wor").c_str(), 1, 1, cv::kRecentWorkspace), 1);
  EXPECT_EQ(cv::GetRecentFileCount(), 1);
  char path[cv::kRecentFilePathSize];
  int kind = 0;
  ASSERT_EQ(cv::GetRecentFile(0, path, &kind), 1);
  EXPECT_EQ(std::string(path), std::string(cwd) + "world.wor");
  cv::ClearRecentFiles();
}

TEST(RecentFiles, AbbreviationsAndMenuTexts) {
  struct Case { const char *path; const char *shown; };
  // The limit is 40 characters. The first path has 47; dropping Region and Data for "..." gives
  // 39, while keeping Data would give 44. The root and first folder stay, then as many trailing
  // folders as fit. A file name too long by itself is shown whole, without its folders.
  const Case cases[] = {
      {"C:\\Projects\\Region\\Data\\2008\\Survey\\parcels.tab",
       "C:\\Projects\\...\\2008\\Survey\\parcels.tab"},
      {"C:\\Projects\\Region\\Data\\2008\\Surve\\p.tab", "C:\\Projects\\Region\\Data\\2008\\Surve\\p.tab"},  // 40 exactly
      {"C:\\x\\a_very_long_file_name_that_alone_takes_most.tab",
       "a_very_long_file_name_that_alone_takes_most.tab"},
      // A path of this system keeps its own separator.
      {"/home/user/projects/region/data/2008/survey/parcels.tab", "/home/.../data/2008/survey/parcels.tab"},
  };
  for (const Case &c : cases) {
    // The path is shortened in place, so each case works on a copy it may change.
    char buf[260];
    std::snprintf(buf, sizeof buf, "%s", c.path);
    cv::AbbreviatePath(buf, 40, 1);
    EXPECT_STREQ(buf, c.shown) << c.path;
  }
  char name[80] = "C:\\x\\a_very_long_file_name_that_alone_takes_most.tab";
  // With 0 as the last argument a file name that does not fit gives an empty text instead of the
  // whole name.
  cv::AbbreviatePath(name, 40, 0);
  EXPECT_STREQ(name, "");

  char text[128];
  // The ampersand marks the key for the menu entry, so entry 10 uses its 0, and an ampersand in
  // the path is doubled to show as one. With numbering off, as in the last case, the path stands
  // alone.
  cv::FormatRecentFileMenuText("/maps/R&D.tab", 10, 1, text, sizeof text);
  EXPECT_STREQ(text, "1&0. /maps/R&&D.tab");
  cv::FormatRecentFileMenuText("/maps/a.tab", 3, 1, text, sizeof text);
  EXPECT_STREQ(text, "&3. /maps/a.tab");
  cv::FormatRecentFileMenuText("/maps/a.tab", 3, 0, text, sizeof text);
  EXPECT_STREQ(text, "/maps/a.tab");
}

}  // namespace

// The coordinate-system layer's preferred systems are the clauses the map section keeps:
// the table system and the session system each from its own field; a field that does not
// read as a clause, or no preferences at all, gives plain Longitude/Latitude.
TEST(PreferenceRecord, PreferredSystemsComeFromTheMapSection) {
  // Turns the system a getter fills in back into clause text, so results can be compared with the
  // stored clauses. The buffer starts empty, so a conversion that writes nothing gives an empty
  // string.
  auto text = [](void (*get)(cv::CoordSys *)) {
    cv::CoordSys cs{};
    get(&cs);
    char out[400] = "";
    cv::CoordSysToText(&cs, out, sizeof out, 0);
    return std::string(out);
  };
  const std::string plain = "CoordSys Earth Projection 1, 0";
  {
    PrefGuard guard;
    // Writes the whole 300-byte field, padded with zeros, so no rest of a longer earlier clause
    // stays behind. The fields lie next to each other: 450 to 749 for the table system, 750 to
    // 1049 for the session system.
    auto store = [](const char *clause, int offset) {
      char field[300] = {};
      cv::strcpyn(field, clause, sizeof field);
      return cv::SetPreference(field, cv::kPrefMap, offset, 300);
    };
    const char *utm = "CoordSys Earth Projection 8, 104, \"m\", -93, 0, 0.9996, 500000, 0";
    const char *mercator = "CoordSys Earth Projection 10, 104, \"m\", 0";
    ASSERT_EQ(store(utm, 450), 1);
    ASSERT_EQ(store(mercator, 750), 1);
    EXPECT_EQ(text(cv::PreferredCoordSys), utm);
    EXPECT_EQ(text(cv::PreferredSessionCoordSys), mercator);
    ASSERT_EQ(store("CoordSys Nowhere At All", 450), 1);
    // Cleared after storing the bad clause, so the check below covers the getter alone: falling
    // back to plain Longitude/Latitude must leave no error behind.
    cv::ClearErrors();
    EXPECT_EQ(text(cv::PreferredCoordSys), plain);
    EXPECT_EQ(cv::GetErrorCode(), 0);
  }
  // The guard has freed the record by now. The check is made when no record is left, which is the
  // case of having no preferences at all.
  if (!cv::GetPreferenceRecord()) {
    EXPECT_EQ(text(cv::PreferredCoordSys), plain);
  }
}
