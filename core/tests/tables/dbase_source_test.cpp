// dBASE and native data sources: the fixtures' native .DAT files and foreign .DBF files
// read row by row against what an independent library and dbfread read from them;
// files written here read back identically and as dbfread reads them.
#include "tables/formats/dbase/dbase_source.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/charset.h"
#include "foundation/error_stack.h"
#include "fixture_tables.h"
#include "foundation/memory_handle.h"
#include "foundation/paths.h"
#include "foundation/system_services.h"
#include "foundation/message_ids.h"
#include "statement_support.h"
#include "test_support.h"
#include "foundation/vfile.h"

namespace {

using Row = std::vector<std::string>;


// Column definitions from the Fields lines of a .tab file.
std::vector<cv::DbfColumn> ColumnsOfTab(const std::string &tabPath) {
  std::ifstream in(tabPath);
  std::string line;
  std::vector<cv::DbfColumn> cols;
  int left = -1;
  while (std::getline(in, line)) {
    std::istringstream ls(line);
    std::string first;
    ls >> first;
    if (left < 0) {
      if (first == "Fields") ls >> left;
      continue;
    }
    if (left-- == 0) break;
    cv::DbfColumn c{};
    std::snprintf(c.name, sizeof c.name, "%s", first.c_str());
    std::string type;
    ls >> type;
    struct { const char *word; unsigned tag; } types[] = {
        {"Integer", cv::kTagInteger}, {"Char", cv::kTagChar},     {"Float", cv::kTagFloat},
        {"Decimal", cv::kTagDecimal}, {"Date", cv::kTagDate},     {"DateTime", cv::kTagDateTime},
        {"Time", cv::kTagTime},       {"SmallInt", cv::kTagSmallInt}, {"Logical", cv::kTagLogical},
        {"LargeInt", cv::kTagLargeInt}};
    for (auto &t : types)
      if (type == t.word) c.type = t.tag;
    std::size_t open = line.find('(');
    if (open != std::string::npos) std::sscanf(line.c_str() + open, "(%d,%d", &c.width, &c.decimals);
    cols.push_back(c);
  }
  return cols;
}

std::string Utf8(const char *text) {
  std::string out;
  cv::CharsetToUtf8(cv::SystemCharset(), text, std::strlen(text), &out);
  return out;
}

std::string Two(int v) {
  char b[8];
  std::snprintf(b, sizeof b, "%02d", v);
  return b;
}

// The independent library's text of a value.
std::string Text(const cv::DbfColumn &c) {
  const cv::Value &v = c.value;
  char b[64];
  switch (c.type) {
    case cv::kTagChar: return Utf8(cv::GetValueString(&v));
    case cv::kTagInteger: return std::to_string(v.u.integer);
    case cv::kTagSmallInt: return std::to_string(v.u.smallInt);
    case cv::kTagLargeInt: return std::to_string(v.u.largeInt);
    case cv::kTagLogical: return v.u.logical ? "T" : "F";
    case cv::kTagDate:
      if (!cv::IsDateSet(v.u.date)) return "";
      std::snprintf(b, sizeof b, "%04d/%02d/%02d", v.u.date.year, v.u.date.month, v.u.date.day);
      return b;
    case cv::kTagTime:
      if (!cv::IsTimeSet(v.u.time)) return "";
      return Two(v.u.time.hour) + ":" + Two(v.u.time.minute) + ":" + Two(v.u.time.second);
    case cv::kTagDateTime: {
      const cv::DateTimeRec &d = v.u.dateTime;
      if (!cv::IsDateTimeSet(d)) return "";
      std::snprintf(b, sizeof b, "%04d/%02d/%02d %02d:%02d:%02d", d.date.year, d.date.month,
                    d.date.day, d.time.hour, d.time.minute, d.time.second);
      return b;
    }
    default: return "?";
  }
}

void ExpectCell(const cv::DbfColumn &c, const std::string &want, const std::string &where) {
  if (c.type == cv::kTagFloat || c.type == cv::kTagDecimal) {
    double w = std::strtod(want.c_str(), nullptr);
    EXPECT_NEAR(c.value.u.number, w, 1e-9 * std::max(1.0, std::fabs(w))) << where;
  } else {
    EXPECT_EQ(Text(c), want) << where;
  }
}

struct Source {
  cv::DbfSource s{};
  std::vector<cv::DbfColumn> cols;
  int handle = 0;
  explicit Source(const std::string &path) {
    handle = cv::NewVFileHandle(path.c_str(), 0);
    s.file = handle;
    s.charset = cv::CharsetFromName("WindowsLatin1");
  }
  ~Source() {
    cv::FreeDbfSource(&s);
    cv::FreeDbfColumns(cols.data(), static_cast<int>(cols.size()));
    cv::VFileFree(handle);
  }
};

class NativeFixture : public ::testing::TestWithParam<const char *> {};

TEST_P(NativeFixture, ReadsLikeTheIndependentLibrary) {
  std::string table = GetParam();  // "world/places"
  std::string name = table.substr(table.find('/') + 1);
  Source src(cvtest::FixturePath(table + ".dat"));
  src.cols = ColumnsOfTab(cvtest::FixturePath(table + ".tab"));
  int n = static_cast<int>(src.cols.size());
  ASSERT_GT(n, 0);
  ASSERT_EQ(cv::OpenDbfSource(&src.s, src.cols.data(), n), 1);
  auto csv = cvtest::ReadCsvRows(cvtest::FixturePath("expected/" + name + ".csv"));
  ASSERT_EQ(src.s.recordCount + 1, csv.size());
  ASSERT_EQ(cv::UseDbfSource(&src.s, 1, 0), 1);
  for (std::uint32_t r = 1; r <= src.s.recordCount; ++r) {
    ASSERT_EQ(cv::ReadDbfSourceRecord(&src.s, r, src.cols.data()), 1) << r;
    const Row &want = csv[r];
    ASSERT_EQ(want.size(), static_cast<std::size_t>(n + 1));
    for (int c = 0; c < n; ++c)
      ExpectCell(src.cols[c], want[c + 1], name + " row " + std::to_string(r) + " " + src.cols[c].name);
  }
  EXPECT_EQ(cv::ReadDbfSourceRecord(&src.s, src.s.recordCount + 1, src.cols.data()), 0);
  cv::CloseDbfSource(&src.s);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, NativeFixture,
                         ::testing::Values("world/countries", "world/places", "world/borders",
                                           "us/states", "us/counties"));

// The foreign dBASE files of the shapefiles, against the table dbfread made of them.
class DbaseFixture : public ::testing::TestWithParam<const char *> {};

TEST_P(DbaseFixture, ReadsLikeDbfread) {
  std::string name = GetParam();
  Source src(cvtest::FixturePath("shape/" + name + ".dbf"));
  cv::DbfColumn *cols = nullptr;
  int n = 0;
  ASSERT_EQ(cv::ReadDbaseColumns(&src.s, &cols, &n), 1);
  src.cols.assign(cols, cols + n);
  ffree2(&cols);
  std::string dataDir = std::string(CV_SOURCE_DIR) + "/core/tests/tables/data/";
  auto ref = cvtest::ReadCsvRows(dataDir + "shape_" + name + ".csv");
  ASSERT_GE(ref.size(), 2u);
  // Header: NAME:TYPE:LENGTH:DECIMALS as dbfread saw the descriptors.
  ASSERT_EQ(ref[0].size(), static_cast<std::size_t>(n));
  for (int c = 0; c < n; ++c) {
    std::string fieldName = ref[0][c].substr(0, ref[0][c].find(':'));
    std::string column = src.cols[c].name;
    ASSERT_EQ(fieldName.size(), column.size());
    EXPECT_EQ(strcasecmp(fieldName.c_str(), column.c_str()), 0);
  }
  ASSERT_EQ(cv::OpenDbaseSource(&src.s, src.cols.data(), n), 1);
  ASSERT_EQ(src.s.recordCount + 1, ref.size());
  ASSERT_EQ(cv::UseDbfSource(&src.s, 1, 0), 1);
  for (std::uint32_t r = 1; r <= src.s.recordCount; ++r) {
    ASSERT_EQ(cv::ReadDbaseRecord(&src.s, r, src.cols.data()), 1) << r;
    for (int c = 0; c < n; ++c)
      ExpectCell(src.cols[c], ref[r][c], name + " row " + std::to_string(r) + " " + src.cols[c].name);
  }
  cv::CloseDbfSource(&src.s);
  // The same rows as the native table the shapefile came from.
  auto csv = cvtest::ReadCsvRows(cvtest::FixturePath("expected/" + name + ".csv"));
  ASSERT_EQ(csv.size(), ref.size());
  for (std::size_t r = 1; r < csv.size(); ++r) EXPECT_EQ(csv[r][2], ref[r][1]) << r;
}

INSTANTIATE_TEST_SUITE_P(Fixtures, DbaseFixture, ::testing::Values("states", "places", "borders"));

// ---- Writing ---------------------------------------------------------------------------

cv::DbfColumn Col(const char *name, unsigned type, int width = 0, int decimals = 0) {
  cv::DbfColumn c{};
  std::snprintf(c.name, sizeof c.name, "%s", name);
  c.type = type;
  c.width = width;
  c.decimals = decimals;
  return c;
}

std::vector<cv::DbfColumn> AllTypes() {
  return {Col("name", cv::kTagChar, 12),       Col("amount", cv::kTagDecimal, 10, 2),
          Col("count", cv::kTagInteger),        Col("small", cv::kTagSmallInt),
          Col("day", cv::kTagDate),             Col("flag", cv::kTagLogical),
          Col("ratio", cv::kTagFloat),          Col("noon", cv::kTagTime),
          Col("stamp", cv::kTagDateTime),       Col("big", cv::kTagLargeInt)};
}

// Row i of the sample: every value derived from i; row 3 holds the empty forms.
void FillRow(std::vector<cv::DbfColumn> &c, int i) {
  const char *names[] = {"Zürich", "Ōsaka x", "Café", "", "São Paulo"};
  std::string name = names[i % 5];
  std::string latin;
  cv::Utf8ToCharset(cv::SystemCharset(), name.c_str(), name.size(), &latin);
  std::strcpy(cv::GetValueString(&c[0].value), latin.c_str());
  c[1].value.tag = cv::kTagDecimal, c[1].value.u.number = i * 1234.5 - 2000.25;
  c[2].value.tag = cv::kTagInteger, c[2].value.u.integer = i * 1000003 - 7;
  c[3].value.tag = cv::kTagSmallInt, c[3].value.u.smallInt = static_cast<std::int16_t>(-i * 300);
  c[4].value.tag = cv::kTagDate;
  c[4].value.u.date = i == 3 ? cv::DateRec{} : cv::DateRec{static_cast<std::int16_t>(1990 + i), static_cast<std::uint8_t>(1 + i % 12), static_cast<std::uint8_t>(1 + i % 28)};
  c[5].value.tag = cv::kTagLogical, c[5].value.u.logical = i % 2;
  c[6].value.tag = cv::kTagFloat, c[6].value.u.number = i / 7.0;
  c[7].value.tag = cv::kTagTime;
  if (i == 3) cv::ClearTime(&c[7].value.u.time);
  else c[7].value.u.time = {static_cast<std::uint16_t>(i * 111 % 1000), static_cast<std::uint8_t>(i * 7 % 60), static_cast<std::uint8_t>(i * 5 % 60), static_cast<std::int8_t>(i % 24)};
  c[8].value.tag = cv::kTagDateTime;
  if (i == 3) cv::ClearDateTime(&c[8].value.u.dateTime);
  else c[8].value.u.dateTime = {c[4].value.u.date, c[7].value.u.time};
  c[9].value.tag = cv::kTagLargeInt, c[9].value.u.largeInt = -(1LL << 40) * i + 5;
}

std::string Snapshot(const std::vector<cv::DbfColumn> &c) {
  std::string s;
  for (const auto &col : c) {
    if (col.type == cv::kTagFloat || col.type == cv::kTagDecimal) {
      char b[64];
      std::snprintf(b, sizeof b, "%.9f", col.value.u.number);
      s += b;
    } else {
      s += Text(col);
      if (col.type == cv::kTagTime && cv::IsTimeSet(col.value.u.time)) {
        s += '.';
        s += std::to_string(col.value.u.time.milliseconds);
      }
    }
    s += "|";
  }
  return s;
}

struct Kind {
  const char *file;
  int (*create)(cv::DbfSource *, cv::DbfColumn *, int);
  int (*open)(cv::DbfSource *, cv::DbfColumn *, int);
  int (*read)(cv::DbfSource *, std::uint32_t, cv::DbfColumn *);
  int (*append)(cv::DbfSource *, std::uint32_t *, cv::DbfColumn *);
  int (*write)(cv::DbfSource *, std::uint32_t, cv::DbfColumn *);
};

const Kind kKinds[] = {
    {"sample.DAT", cv::CreateDbfSource, cv::OpenDbfSource, cv::ReadDbfSourceRecord,
     cv::AppendDbfSourceRecord, cv::WriteDbfSourceRecord},
    {"sample.dbf", cv::CreateDbaseSource, cv::OpenDbaseSource, cv::ReadDbaseRecord,
     cv::AppendDbaseRecord, cv::WriteDbaseRecord},
};

TEST(DbfSource, WrittenRowsReadBackIdentically) {
  for (const Kind &k : kKinds) {
    std::string path = cvtest::TempDir() + "/" + k.file;
    std::vector<std::string> written;
    {
      Source src(path);
      src.cols = AllTypes();
      ASSERT_EQ(k.create(&src.s, src.cols.data(), 10), 1) << k.file;
      ASSERT_EQ(cv::UseDbfSource(&src.s, 2, 0), 1);
      for (int i = 0; i < 40; ++i) {
        FillRow(src.cols, i);
        std::uint32_t row = 0;
        ASSERT_EQ(k.append(&src.s, &row, src.cols.data()), 1) << k.file << " " << i << " "
                                                                << cv::FetchErrorText(1, nullptr, 0);
        EXPECT_EQ(row, static_cast<std::uint32_t>(i + 1));
        written.push_back(Snapshot(src.cols));
      }
      // Replace row 5 by row 6's values.
      FillRow(src.cols, 6);
      ASSERT_EQ(k.write(&src.s, 5, src.cols.data()), 1);
      written[4] = written[6];
      ASSERT_EQ(cv::DeleteDbfSourceRecord(&src.s, 7), 1);
      ASSERT_EQ(cv::CloseDbfSource(&src.s), 1);
    }
    Source back(path);
    back.cols = AllTypes();
    ASSERT_EQ(k.open(&back.s, back.cols.data(), 10), 1) << k.file;
    EXPECT_EQ(back.s.recordCount, 40u);
    for (std::uint32_t r = 1; r <= 40; ++r) {
      int ok = k.read(&back.s, r, back.cols.data());
      if (r == 7) {
        EXPECT_EQ(ok, 0);  // deleted
        continue;
      }
      ASSERT_EQ(ok, 1) << r;
      EXPECT_EQ(Snapshot(back.cols), written[r - 1]) << k.file << " row " << r;
    }
  }
}

namespace dbase_source_test {

// A file of `rows` rows of AllTypes made at path; the rows' snapshots go to `written`.
void MakeRows(const Kind &k, const std::string &path, int rows, std::vector<std::string> *written) {
  Source src(path);
  src.cols = AllTypes();
  ASSERT_EQ(k.create(&src.s, src.cols.data(), 10), 1) << k.file;
  ASSERT_EQ(cv::UseDbfSource(&src.s, 2, 0), 1);
  for (int i = 0; i < rows; ++i) {
    FillRow(src.cols, i);
    std::uint32_t row = 0;
    ASSERT_EQ(k.append(&src.s, &row, src.cols.data()), 1);
    written->push_back(Snapshot(src.cols));
  }
  ASSERT_EQ(cv::CloseDbfSource(&src.s), 1);
}

std::string ReadAll(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace dbase_source_test

// The file read for the check of an open serves the first reading use, unless the file
// changed in between: rows appended here through another source, or the file rewritten
// by someone else (bytes written over it outside this process's files).
TEST(DbfSource, FirstReadUsesTheCheckedFileUnlessItChanged) {
  using namespace dbase_source_test;
  enum Change { kNone, kAppendedHere, kRewrittenElsewhere };
  for (const Kind &k : kKinds) {
    for (Change change : {kNone, kAppendedHere, kRewrittenElsewhere}) {
      const std::string where = std::string(k.file) + " change " + std::to_string(change);
      const std::string path = cvtest::TempDir() + "/kept_" + k.file;
      const std::string five = cvtest::TempDir() + "/five_" + k.file;
      std::filesystem::remove(path);
      std::vector<std::string> written, fiveRows;
      MakeRows(k, path, 3, &written);
      MakeRows(k, five, 5, &fiveRows);
      const std::string fiveBytes = ReadAll(five);
      Source reader(path);
      reader.cols = AllTypes();
      ASSERT_EQ(k.open(&reader.s, reader.cols.data(), 10), 1) << where;
      ASSERT_EQ(reader.s.recordCount, 3u) << where;
      ASSERT_NE(reader.s.kept, nullptr) << where;
      // A mark no header gives (a day of the month) tells the kept file from one read again.
      reader.s.kept->day = 99;
      if (change == kAppendedHere) {
        // Another source of the same file (a file has one handle in a process).
        cv::DbfSource writer{};
        writer.file = reader.handle;
        writer.charset = reader.s.charset;
        std::vector<cv::DbfColumn> cols = AllTypes();
        ASSERT_EQ(k.open(&writer, cols.data(), 10), 1) << where;
        ASSERT_EQ(cv::UseDbfSource(&writer, 2, 0), 1);
        for (int i = 3; i < 5; ++i) {
          FillRow(cols, i);
          std::uint32_t row = 0;
          ASSERT_EQ(k.append(&writer, &row, cols.data()), 1) << where;
        }
        ASSERT_EQ(cv::CloseDbfSource(&writer), 1);
        cv::FreeDbfSource(&writer);
        cv::FreeDbfColumns(cols.data(), static_cast<int>(cols.size()));
      } else if (change == kRewrittenElsewhere) {
        std::ofstream out(path, std::ios::binary | std::ios::in | std::ios::out);
        out.write(fiveBytes.data(), static_cast<std::streamsize>(fiveBytes.size()));
      }
      ASSERT_EQ(cv::UseDbfSource(&reader.s, 1, 0), 1) << where;
      EXPECT_EQ(reader.s.dbf->day == 99, change == kNone) << where;
      const std::uint32_t rows = change == kNone ? 3u : 5u;
      EXPECT_EQ(reader.s.recordCount, rows) << where;
      for (std::uint32_t r = 1; r <= rows; ++r) {
        ASSERT_EQ(k.read(&reader.s, r, reader.cols.data()), 1) << where << " row " << r;
        EXPECT_EQ(Snapshot(reader.cols), fiveRows[r - 1]) << where << " row " << r;
      }
      EXPECT_EQ(k.read(&reader.s, rows + 1, reader.cols.data()), 0) << where;
      ASSERT_EQ(cv::CloseDbfSource(&reader.s), 1);
      // Closed after reading, the file is kept again for the next use.
      EXPECT_NE(reader.s.kept, nullptr) << where;
    }
  }
}

// The sample dBASE file as dbfread reads it (scripts/make_dbf_reference.py writes it).
TEST(DbfSource, WrittenDbaseFileReadsTheSameInDbfread) {
  std::string path = cvtest::TempDir() + "/outside.dbf";
  {
    Source src(path);
    src.cols = AllTypes();
    ASSERT_EQ(cv::CreateDbaseSource(&src.s, src.cols.data(), 10), 1);
    for (int i = 0; i < 6; ++i) {
      FillRow(src.cols, i);
      ASSERT_EQ(cv::AppendDbaseRecord(&src.s, nullptr, src.cols.data()), 1);
    }
  }
  if (const char *out = std::getenv("CV_DBF_SAMPLE_OUT"))
    std::filesystem::copy_file(path, out, std::filesystem::copy_options::overwrite_existing);
  auto ref = cvtest::ReadCsvRows(std::string(CV_SOURCE_DIR) + "/core/tests/tables/data/written_sample.csv");
  ASSERT_EQ(ref.size(), 7u);
  const char *header[] = {"NAME:C:12:0", "AMOUNT:N:10:2", "COUNT:N:11:0", "SMALL:N:6:0",
                          "DAY:D:8:0",   "FLAG:L:1:0",    "RATIO:N:19:9", "NOON:C:9:0",
                          "STAMP:C:17:0", "BIG:N:20:0"};
  for (int c = 0; c < 10; ++c) EXPECT_EQ(ref[0][c], header[c]);
  Source src(path);
  src.cols = AllTypes();
  ASSERT_EQ(cv::OpenDbaseSource(&src.s, src.cols.data(), 10), 1);
  for (std::uint32_t r = 1; r <= 6; ++r) {
    ASSERT_EQ(cv::ReadDbaseRecord(&src.s, r, src.cols.data()), 1);
    const Row &want = ref[r];
    EXPECT_EQ(Utf8(cv::GetValueString(&src.cols[0].value)), want[0]);
    EXPECT_NEAR(src.cols[1].value.u.number, std::strtod(want[1].c_str(), nullptr), 1e-9);
    EXPECT_EQ(std::to_string(src.cols[2].value.u.integer), want[2]);
    EXPECT_EQ(std::to_string(src.cols[3].value.u.smallInt), want[3]);
    const cv::DateRec &d = src.cols[4].value.u.date;
    EXPECT_EQ(cv::IsDateSet(d) ? std::to_string(d.year) + "-" + Two(d.month) + "-" + Two(d.day) : "", want[4]);
    EXPECT_EQ(src.cols[5].value.u.logical ? "True" : "False", want[5]);
    EXPECT_NEAR(src.cols[6].value.u.number, std::strtod(want[6].c_str(), nullptr), 1e-9);
    char t[32];
    std::int32_t tn = cv::TimeToNumber(&src.cols[7].value.u.time);
    if (tn < 0) t[0] = 0; else std::snprintf(t, sizeof t, "%09d", tn);
    EXPECT_EQ(std::string(t), want[7]) << r;
    std::int64_t dn = cv::DateTimeToNumber(&src.cols[8].value.u.dateTime);
    if (dn < 0) t[0] = 0; else std::snprintf(t, sizeof t, "%017lld", static_cast<long long>(dn));
    EXPECT_EQ(std::string(t), want[8]) << r;
    EXPECT_EQ(std::to_string(src.cols[9].value.u.largeInt), want[9]);
  }
}

// A dBASE file GDAL wrote (scripts/make_ogr_interop_fixtures.py), edited in one text
// column of one row and saved: every other byte of every record stays as GDAL wrote it,
// among them an 18-digit number no double holds (9007199254740993) in the edited row.
TEST(DbfSource, AnEditKeepsTheOtherFieldsBytes) {
  const std::string folder = cvtest::FreshFolder("dbf-edit-keeps");
  const std::string dbf = folder + "/types_dbf.dbf";
  const std::string data = std::string(CV_SOURCE_DIR) + "/core/tests/interchange/data/ogr/";
  std::filesystem::copy_file(data + "types_dbf.dbf", dbf);
  std::filesystem::copy_file(data + "types_dbf.cpg", folder + "/types_dbf.cpg");
  std::filesystem::permissions(dbf, std::filesystem::perms::owner_write, std::filesystem::perm_options::add);
  const std::string before = cvtest::ReadWhole(dbf);
  ASSERT_NE(before.find("9007199254740993"), std::string::npos);
  const auto u16 = [](const std::string &b, std::size_t at) {
    return static_cast<std::size_t>(static_cast<unsigned char>(b[at]) | static_cast<unsigned char>(b[at + 1]) << 8);
  };
  const std::size_t header = u16(before, 8);
  ASSERT_EQ(cvtest::RunText("Register Table \"" + dbf + "\" Type DBF Into \"" + folder + "/types_dbf.tab\""), 1)
      << cvtest::FirstErrorText();
  ASSERT_EQ(cvtest::RunText("Open Table \"" + folder + "/types_dbf.tab\" As kept"), 1) << cvtest::FirstErrorText();
  ASSERT_EQ(cvtest::RunText("Update kept Set col1 = \"Edited\" Where RowID = 1"), 1) << cvtest::FirstErrorText();
  ASSERT_EQ(cvtest::RunText("Commit Table kept"), 1) << cvtest::FirstErrorText();
  ASSERT_EQ(cvtest::RunText("Close Table kept"), 1);
  const std::string after = cvtest::ReadWhole(dbf);
  ASSERT_EQ(after.size(), before.size());
  // The header's date of the last update may change; the records only where edited.
  EXPECT_EQ(after.substr(4, header - 4), before.substr(4, header - 4));
  const std::size_t nameWidth = static_cast<unsigned char>(before[32 + 16]);
  const std::size_t name = header + 1;  // record 1, after its deletion flag
  EXPECT_EQ(after.substr(name, 6), "Edited");
  EXPECT_EQ(after.substr(header, 1), before.substr(header, 1));
  EXPECT_EQ(after.substr(name + nameWidth), before.substr(name + nameWidth));
  EXPECT_NE(after.find("9007199254740993"), std::string::npos);
}

TEST(DbfSource, NumericFieldFormat) {
  struct Case {
    int width, decimals;
    double value;
    int fits;
    const char *text;
  };
  const Case cases[] = {
      {8, 2, 123456.789, 0, "99999.99"}, {8, 2, -123456.0, 0, "-9999.99"},
      {8, 2, 12.345, 1, "   12.35"},    {8, 2, -9999.99, 1, "-9999.99"},
      {8, 2, 99999.995, 0, "99999.99"},  {5, 0, 12345, 1, "12345"},
      {5, 0, 123456, 0, "99999"},        {11, 0, -42, 1, "        -42"},
      {19, 9, 1.0 / 7.0, 1, "        0.142857143"},
      // Values whose rounding overflows fit no field, however wide its text.
      {19, 9, 1e300, 0, "999999999.999999046"}, {20, 6, 1e303, 0, "9999999999999.990234"},
      {20, 6, -1e303, 0, "-999999999999.989990"},
      // Fields whose decimals leave no place for the digit before the point (N(5,4), as
      // GDAL writes them): a number loses its fraction's trailing zeros, then the zero
      // before the point, and fits when nothing of it is lost (its text never gets
      // shorter when it fits).
      {5, 4, 0.25, 1, "0.250"},          {5, 4, -0.125, 1, "-.125"},
      {5, 4, 0.1234, 1, ".1234"},        {5, 4, 9.9, 1, "9.900"},
      {5, 4, 12.5, 1, "12.50"},          {5, 4, 123.45, 0, ".9999"},
      {5, 4, -0.1234, 0, "*****"},       {2, 1, 0.5, 1, ".5"},
      {2, 1, 5, 1, "5."},                {2, 1, -0.5, 0, "**"},
      {1, 1, 0, 1, "0"},
      // In any field a fraction may lose the zero before its point; nothing else goes.
      {6, 4, -0.125, 1, "-.1250"},       {6, 4, -0.1234, 1, "-.1234"},
      {6, 4, -1.125, 0, "-.9999"},       {6, 4, 1.5, 1, "1.5000"},
      // Sixteen digits and more keep the value they were given, also when the text is
      // made again from what was read (saving twice is saving once); a half still rounds
      // up.
      {20, 4, -123456789012.1234, 1, "  -123456789012.1234"},
      {20, 4, 123456789012.1233, 1, "   123456789012.1233"},
      {20, 4, -123456789012.1233, 1, "  -123456789012.1233"},
      {20, 2, 9876543210987.54, 1, "    9876543210987.54"},
      {20, 3, 12345678901.2345, 1, "     12345678901.235"},
      {20, 3, 12345678901.2344, 1, "     12345678901.234"},
      {20, 6, 987654321.123456, 1, "    987654321.123456"},
      // A Float field (19 with 9 decimals) gets no digit its value does not have.
      {19, 9, 2148000, 1, "  2148000.000000000"}, {19, 9, -7290000.25, 1, " -7290000.250000000"},
  };
  for (const Case &c : cases) {
    char text[300];
    EXPECT_EQ(cv::FormatDbaseNumber(text, c.width, c.decimals, c.value, 1), c.fits) << c.value;
    EXPECT_STREQ(text, c.text) << c.value;
    EXPECT_EQ(cv::FormatDbaseNumber(text, c.width, c.decimals, c.value, 0), c.fits);
    if (!c.fits) {
      EXPECT_STREQ(text, "");
    }
  }
}

TEST(DbfSource, ValuesThatDoNotFitAreRefusedUnlessAsked) {
  for (int fit : {0, 1}) {
    std::string path = cvtest::TempDir() + "/fit" + std::to_string(fit) + ".dbf";
    {
    Source src(path);
    src.s.fitValues = fit;
    src.cols = {Col("name", cv::kTagChar, 4), Col("amount", cv::kTagDecimal, 8, 2)};
    ASSERT_EQ(cv::CreateDbaseSource(&src.s, src.cols.data(), 2), 1);
    std::strcpy(cv::GetValueString(&src.cols[0].value), "ok");
    src.cols[1].value.tag = cv::kTagDecimal;
    src.cols[1].value.u.number = 123456.789;
    cv::ClearErrors();
    std::uint32_t row = 0;
    EXPECT_EQ(cv::AppendDbaseRecord(&src.s, &row, src.cols.data()), fit);
    EXPECT_EQ(cv::HasError(cv::kMsgValueDoesNotFit) != 0, !fit);
    src.cols[1].value.u.number = 1.5;
    cv::FreeValue(&src.cols[0].value);
    cv::MakeValue(&src.cols[0].value, cv::kTagChar, "too long");
    cv::ClearErrors();
    EXPECT_EQ(cv::AppendDbaseRecord(&src.s, &row, src.cols.data()), fit);
    EXPECT_EQ(cv::HasError(cv::kMsgValueDoesNotFit) != 0, !fit);
    cv::ClearErrors();
    }
    Source back(path);
    back.cols = {Col("name", cv::kTagChar, 4), Col("amount", cv::kTagDecimal, 8, 2)};
    ASSERT_EQ(cv::OpenDbaseSource(&back.s, back.cols.data(), 2), 1);
    EXPECT_EQ(back.s.recordCount, fit ? 2u : 0u);  // nothing half-written
    if (fit) {
      ASSERT_EQ(cv::ReadDbaseRecord(&back.s, 1, back.cols.data()), 1);
      EXPECT_DOUBLE_EQ(back.cols[1].value.u.number, 99999.99);
      ASSERT_EQ(cv::ReadDbaseRecord(&back.s, 2, back.cols.data()), 1);
      EXPECT_STREQ(cv::GetValueString(&back.cols[0].value), "too");  // cut to "too ", then trimmed
    }
  }
}

// A date field holds eight digits and a datetime's seventeen: a day past the year 9999
// (date arithmetic reaches it) has more, and used to be cut to the field's width, so the
// file held another date, or none, while the write reported success.
TEST(DbfSource, DatesPastTheYear9999AreRefusedWhole) {
  const std::string path = cvtest::TempDir() + "/far_dates.dbf";
  const cv::DateRec far{10000, 1, 1};
  const cv::TimeRec noon{0, 0, 0, 12};
  struct Case {
    unsigned tag;
    bool fits;
  } cases[] = {{cv::kTagDate, false}, {cv::kTagDateTime, false}, {cv::kTagDate, true}};
  int n = 0;
  for (const Case &c : cases) {
    const std::string file = path + std::to_string(n++);
    cv::DateRec day = c.fits ? cv::DateRec{9999, 12, 31} : far;
    {
      Source src(file);
      src.cols = {Col("d", c.tag), Col("n", cv::kTagChar, 3)};
      ASSERT_EQ(cv::CreateDbaseSource(&src.s, src.cols.data(), 2), 1);
      src.cols[0].value.tag = c.tag;
      if (c.tag == cv::kTagDate) src.cols[0].value.u.date = day;
      else src.cols[0].value.u.dateTime = {day, noon};
      std::strcpy(cv::GetValueString(&src.cols[1].value), "abc");
      cv::ClearErrors();
      std::uint32_t row = 0;
      EXPECT_EQ(cv::AppendDbaseRecord(&src.s, &row, src.cols.data()), c.fits ? 1 : 0);
      EXPECT_EQ(cv::HasError(cv::kMsgValueDoesNotFit) != 0, !c.fits);
      cv::ClearErrors();
    }
    Source back(file);
    back.cols = {Col("d", c.tag), Col("n", cv::kTagChar, 3)};
    ASSERT_EQ(cv::OpenDbaseSource(&back.s, back.cols.data(), 2), 1);
    ASSERT_EQ(back.s.recordCount, c.fits ? 1u : 0u);  // nothing half-written
    if (c.fits) {
      ASSERT_EQ(cv::ReadDbaseRecord(&back.s, 1, back.cols.data()), 1);
      EXPECT_EQ(back.cols[0].value.u.date.year, 9999);
      EXPECT_STREQ(cv::GetValueString(&back.cols[1].value), "abc");
    }
  }
}

// A Float column's field (19 with 9 decimals) holds a value of a billion and more when a
// text of the field's width, with the decimals that leave it room, reads back as that
// very value. Such a value used to be refused, and a dBASE copy of a table holding one
// was not made at all. A value that no such text holds (more digits than the field, or
// more than its decimals would keep) is still refused, and nothing of it is written.
TEST(DbfSource, FloatValuesBeyondTheFieldsDecimalsAreWrittenWhole) {
  const std::string path = cvtest::TempDir() + "/floats.dbf";
  struct Case {
    double value;
    const char *text;
  };
  const Case cases[] = {
      {1234567890123.456, "1234567890123.45605"}, {-9.87654321e15, "-9876543210000000.0"},
      {-1.25e17, "-125000000000000000"},        {999999999.5, "999999999.500000000"},
      {123.25, "      123.250000000"},          {1.0 / 3.0 * 1e12, "333333333333.333313"},
  };
  {
    Source src(path);
    src.cols = {Col("ratio", cv::kTagFloat)};
    ASSERT_EQ(cv::CreateDbaseSource(&src.s, src.cols.data(), 1), 1);
    for (const Case &c : cases) {
      src.cols[0].value.tag = cv::kTagFloat;
      src.cols[0].value.u.number = c.value;
      std::uint32_t row = 0;
      cv::ClearErrors();
      EXPECT_EQ(cv::AppendDbaseRecord(&src.s, &row, src.cols.data()), 1) << c.value;
      EXPECT_FALSE(cv::HasError(cv::kMsgValueDoesNotFit)) << c.value;
    }
    for (double refused : {1e300, -1.25e20, 1.2345678901234567e300}) {
      src.cols[0].value.u.number = refused;
      std::uint32_t row = 0;
      cv::ClearErrors();
      EXPECT_EQ(cv::AppendDbaseRecord(&src.s, &row, src.cols.data()), 0) << refused;
      EXPECT_TRUE(cv::HasError(cv::kMsgValueDoesNotFit)) << refused;
    }
    cv::ClearErrors();
  }
  std::ifstream in(path, std::ios::binary);
  const std::string all((std::istreambuf_iterator<char>(in)), {});
  const std::size_t header = static_cast<std::uint8_t>(all[8]) | static_cast<std::uint8_t>(all[9]) << 8;
  Source back(path);
  back.cols = {Col("ratio", cv::kTagFloat)};
  ASSERT_EQ(cv::OpenDbaseSource(&back.s, back.cols.data(), 1), 1);
  ASSERT_EQ(back.s.recordCount, std::size(cases));
  std::uint32_t rec = 0;
  for (const Case &c : cases) {
    ASSERT_GE(all.size(), header + 20 * (rec + 1));
    EXPECT_EQ(all.substr(header + 20 * rec + 1, 19), c.text) << c.value;
    ASSERT_EQ(cv::ReadDbaseRecord(&back.s, ++rec, back.cols.data()), 1);
    EXPECT_NEAR(back.cols[0].value.u.number, c.value, std::fabs(c.value) * 1e-11) << c.value;
  }
}

// The bytes of the first field of record 1, as stored in the file.
std::string FirstFieldBytes(const std::string &path, int width) {
  std::ifstream in(path, std::ios::binary);
  std::string all((std::istreambuf_iterator<char>(in)), {});
  if (all.size() < 12) return "";
  std::size_t header = static_cast<std::uint8_t>(all[8]) | static_cast<std::uint8_t>(all[9]) << 8;
  if (all.size() < header + 1 + static_cast<std::size_t>(width)) return "";
  return all.substr(header + 1, static_cast<std::size_t>(width));
}

// Texts of 300 bytes, longer than any field: with fitting on they are cut to the field
// (never inside a double-byte character of the file's set), converted first when the
// file's set differs from the system's; with fitting off they are refused and nothing
// is written.
TEST(DbfSource, LongTextsAreCutToTheFieldInTheFilesCharacterSet) {
  struct Case {
    const char *what;
    int system, file;
    std::string text;   // in the system set
    int width;
    std::string want;   // the field's bytes before the padding
  };
  const std::string latin = [] {
    std::string t;
    for (int i = 0; i < 300; ++i) t += static_cast<char>(i % 3 == 0 ? '\xE9' : 'a' + i % 26);
    return t;
  }();
  std::string japanese;  // 150 times HIRAGANA LETTER A in code page 932
  for (int i = 0; i < 150; ++i) japanese += "\x82\xA0";
  std::string times(300, '\xD7');  // MULTIPLICATION SIGN: one byte in 1252, two in 932
  std::string timesIn932;
  for (int i = 0; i < 126; ++i) timesIn932 += "\x81\x7E";
  const int w1252 = cv::kCharsetWindowsLatin1, w932 = cv::kCharsetWindowsJapanese;
  const Case cases[] = {
      {"1252", w1252, w1252, latin, 254, latin.substr(0, 254)},
      {"932", w932, w932, japanese, 253, japanese.substr(0, 252)},
      {"1252 into 932", w1252, w932, times, 253, timesIn932},
  };
  int n = 0;
  for (const Case &c : cases) {
    for (const Kind &k : kKinds) {
      for (int fit : {1, 0}) {
        SCOPED_TRACE(std::string(c.what) + " " + k.file + (fit ? " fitting" : " refusing"));
        ASSERT_TRUE(cv::SelectSystemCharset(c.system));
        std::string path = cvtest::TempDir() + "/long" + std::to_string(++n) + "_" + k.file;
        {
          Source src(path);
          src.s.charset = c.file;
          src.s.fitValues = fit;
          src.cols = {Col("name", cv::kTagChar, c.width)};
          ASSERT_EQ(k.create(&src.s, src.cols.data(), 1), 1);
          cv::FreeValue(&src.cols[0].value);
          cv::MakeValue(&src.cols[0].value, cv::kTagChar, c.text.c_str());
          cv::ClearErrors();
          std::uint32_t row = 0;
          EXPECT_EQ(k.append(&src.s, &row, src.cols.data()), fit);
          EXPECT_EQ(cv::HasError(cv::kMsgValueDoesNotFit) != 0, !fit);
          cv::ClearErrors();
          EXPECT_EQ(src.s.recordCount, fit ? 1u : 0u);
        }
        if (!fit) continue;
        std::string field = FirstFieldBytes(path, c.width);
        ASSERT_EQ(field.size(), static_cast<std::size_t>(c.width));
        EXPECT_EQ(field.substr(0, c.want.size()), c.want);
        // The rest of the field is padding: blanks in dBASE files, zeros in native ones.
        for (std::size_t i = c.want.size(); i < field.size(); ++i)
          EXPECT_TRUE(field[i] == ' ' || field[i] == 0) << i;
      }
    }
  }
  cv::SelectSystemCharset(cv::kCharsetWindowsLatin1);
}

TEST(DbfSource, FieldNamesAndDbaseTextRules) {
  char out[11];
  cv::MakeDbaseFieldName("2nd road-name", 1, 0, 0, out);
  EXPECT_STREQ(out, "AND_ROAD_N");
  cv::MakeDbaseFieldName("2nd road-name", 0, 0, 0, out);
  EXPECT_STREQ(out, "2nd road-n");
  // Creating a file: converted names unless the registry or the switch turns it off.
  auto createdName = [](const char *file) {
    std::string path = cvtest::TempDir() + "/" + file;
    {
      Source src(path);
      src.cols = {Col("2nd road-name", cv::kTagLogical)};
      EXPECT_EQ(cv::CreateDbaseSource(&src.s, src.cols.data(), 1), 1);
    }
    std::ifstream in(path, std::ios::binary);
    std::string all((std::istreambuf_iterator<char>(in)), {});
    return std::string(all.c_str() + 32);
  };
  EXPECT_EQ(createdName("conv1.dbf"), "AND_ROAD_N");
  cv::SetDbfNameConversion(1);
  EXPECT_EQ(createdName("conv2.dbf"), "2nd road-n");
  cv::SetDbfNameConversion(0);
  cv::PrepareRegistryWrite(cv::kHkeyLocalMachine, cv::kCommonSettingsKey, nullptr, 1,
                           "CrystalLocalizeFieldNames", cv::kRegWriteNumber);
  cv::WriteRegistryValue();
  EXPECT_EQ(createdName("conv3.dbf"), "2nd road-n");
  cv::PrepareRegistryWrite(cv::kHkeyLocalMachine, cv::kCommonSettingsKey, nullptr, 0,
                           "CrystalLocalizeFieldNames", cv::kRegWriteNumber);
  cv::WriteRegistryValue();
  EXPECT_EQ(createdName("conv4.dbf"), "AND_ROAD_N");
  // 251 columns are refused.
  std::vector<cv::DbfColumn> many(251, Col("c", cv::kTagLogical));
  Source src(cvtest::TempDir() + "/many.dbf");
  cv::ClearErrors();
  EXPECT_EQ(cv::CreateDbaseSource(&src.s, many.data(), 251), 0);
  EXPECT_TRUE(cv::HasError(cv::kMsgTooManyTableColumns));
  cv::ClearErrors();
}

// A dBASE file made by hand: logical letters, a broken date, blank-led times, and a memo
// field that is no column and keeps its bytes when a record is replaced.
TEST(DbfSource, DbaseTextDecodingAndMemoFields) {
  std::string path = cvtest::TempDir() + "/hand.dbf";
  const char *fields[][3] = {{"FLAG", "L", "1"}, {"DAY", "D", "8"}, {"MEMO", "M", "10"}, {"NOON", "C", "9"}};
  std::vector<std::uint8_t> b(32 + 4 * 32 + 1, 0);
  b[0] = 0x83;
  b[4] = 4;
  b[8] = static_cast<std::uint8_t>(b.size());
  b[10] = 1 + 1 + 8 + 10 + 9;
  for (int i = 0; i < 4; ++i) {
    std::memcpy(&b[32 + 32 * i], fields[i][0], std::strlen(fields[i][0]));
    b[32 + 32 * i + 11] = static_cast<std::uint8_t>(fields[i][1][0]);
    b[32 + 32 * i + 16] = static_cast<std::uint8_t>(std::atoi(fields[i][2]));
  }
  b.back() = 0x0D;
  const char *records[][4] = {{"y", "20071231", "memo-one", "     1234"},
                              {"N", "2007xx31", "memo-two", "120000000"},
                              {" ", "20080101", "memo-three", " 30000000"},
                              {"T", "        ", "memo-four", "         "}};
  for (auto &r : records) {
    char rec[40];
    std::snprintf(rec, sizeof rec, " %-1.1s%-8.8s%-10.10s%9.9s", r[0], r[1], r[2], r[3]);
    b.insert(b.end(), rec, rec + 29);
  }
  b.push_back(0x1A);
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char *>(b.data()), static_cast<std::streamsize>(b.size()));

  Source src(path);
  EXPECT_EQ(cv::SourceHasMemoFields(&src.s), 1);
  src.cols = {Col("Flag", cv::kTagLogical), Col("Day", cv::kTagDate), Col("Noon", cv::kTagTime)};
  ASSERT_EQ(cv::OpenDbaseSource(&src.s, src.cols.data(), 3), 1);
  struct Want { int flag; const char *day; const char *noon; };
  const Want want[] = {{1, "2007/12/31", "00:00:01"}, {0, "", "12:00:00"}, {0, "2008/01/01", "03:00:00"},
                       {1, "", ""}};
  for (std::uint32_t r = 1; r <= 4; ++r) {
    ASSERT_EQ(cv::ReadDbaseRecord(&src.s, r, src.cols.data()), 1);
    EXPECT_EQ(src.cols[0].value.u.logical, want[r - 1].flag) << r;
    EXPECT_EQ(Text(src.cols[1]), want[r - 1].day) << r;
    EXPECT_EQ(Text(src.cols[2]), want[r - 1].noon) << r;
  }
  ASSERT_EQ(cv::ReadDbaseRecord(&src.s, 1, src.cols.data()), 1);
  src.cols[0].value.u.logical = 0;
  ASSERT_EQ(cv::WriteDbaseRecord(&src.s, 1, src.cols.data()), 1);
  std::ifstream in(path, std::ios::binary);
  std::string all((std::istreambuf_iterator<char>(in)), {});
  EXPECT_EQ(all.substr(161, 29), " F20071231memo-one  000001234");
}

// A dBASE file GDAL wrote with numbers whose decimals take all of their field but one
// place (N(5,4), N(4,3), N(2,1)): registered, it opens, reads as ogrinfo reads it, and
// takes edits whose values fit the field without losing a digit; one that does not fit
// is refused and the file keeps what it held.
TEST(DbfSource, NarrowNumberFieldsOpenAndTakeEdits) {
  const std::string folder = cvtest::FreshFolder("narrowdbf");
  const std::string data = std::string(CV_SOURCE_DIR) + "/core/tests/interchange/data/ogr/";
  for (const char *ext : {".dbf", ".cpg"}) {
    const std::string to = folder + "/narrow" + ext;
    std::filesystem::copy_file(data + "narrow_shp" + ext, to);
    std::filesystem::permissions(to, std::filesystem::perms::owner_write, std::filesystem::perm_options::add);
  }
  ASSERT_EQ(cvtest::RunText("Register Table \"" + folder + "/narrow.dbf\" Type DBF"), 1) << cvtest::FirstErrorText();
  ASSERT_EQ(cvtest::RunText("Open Table \"" + folder + "/narrow.tab\" As narrow"), 1) << cvtest::FirstErrorText();
  // ogrinfo: first 0.1230 0.500 5.0, fourth 9.9000 0.000 -1.0.
  ASSERT_EQ(cvtest::RunText("Fetch First From narrow"), 1);
  EXPECT_EQ(cvtest::EvalValue("narrow.ratio + \"|\" + narrow.share + \"|\" + narrow.tiny"), "0.123|0.5|5");
  ASSERT_EQ(cvtest::RunText("Fetch Rec 4 From narrow"), 1);
  EXPECT_EQ(cvtest::EvalValue("narrow.ratio + \"|\" + narrow.share + \"|\" + narrow.tiny"), "9.9|0|-1");
  const std::string before = cvtest::ReadWhole(folder + "/narrow.dbf");
  EXPECT_EQ(cvtest::RunText("Update narrow Set ratio = 123.45 Where RowID = 1"), 1);
  EXPECT_EQ(cvtest::RunText("Commit Table narrow"), 0);
  EXPECT_EQ(cvtest::ReadWhole(folder + "/narrow.dbf"), before);
  ASSERT_EQ(cvtest::RunFresh("Rollback Table narrow"), 1) << cvtest::FirstErrorText();
  ASSERT_EQ(cvtest::RunText("Update narrow Set ratio = 0.25, share = -0.5, tiny = 0.5 Where RowID = 2"), 1)
      << cvtest::FirstErrorText();
  ASSERT_EQ(cvtest::RunText("Insert Into narrow (name, ratio, share, tiny) Values (\"fifth\", -0.125, 0.75, 1)"), 1)
      << cvtest::FirstErrorText();
  ASSERT_EQ(cvtest::RunText("Commit Table narrow"), 1) << cvtest::FirstErrorText();
  ASSERT_EQ(cvtest::RunText("Close Table narrow"), 1);
  const std::string bytes = cvtest::ReadWhole(folder + "/narrow.dbf");
  EXPECT_NE(bytes.find("second    0.250-0.5.5"), std::string::npos);
  EXPECT_NE(bytes.find("fifth     -.1250.751."), std::string::npos);
  ASSERT_EQ(cvtest::RunText("Open Table \"" + folder + "/narrow.tab\" As narrow"), 1) << cvtest::FirstErrorText();
  ASSERT_EQ(cvtest::RunText("Fetch Rec 2 From narrow"), 1);
  EXPECT_EQ(cvtest::EvalValue("narrow.ratio + \"|\" + narrow.share + \"|\" + narrow.tiny"), "0.25|-0.5|0.5");
  ASSERT_EQ(cvtest::RunText("Fetch Rec 5 From narrow"), 1);
  EXPECT_EQ(cvtest::EvalValue("narrow.name + \"|\" + narrow.ratio + \"|\" + narrow.share + \"|\" + narrow.tiny"),
            "fifth|-0.125|0.75|1");
  ASSERT_EQ(cvtest::RunText("Close Table narrow"), 1);
}

TEST(DbfSource, OpenChecksTheColumnDefinitions) {
  // A native Integer field must be 4 bytes long.
  std::string path = cvtest::TempDir() + "/int8.DAT";
  {
    Source src(path);
    src.cols = {Col("n", cv::kTagLargeInt)};
    ASSERT_EQ(cv::CreateDbfSource(&src.s, src.cols.data(), 1), 1);
  }
  Source src(path);
  src.cols = {Col("n", cv::kTagInteger)};
  EXPECT_EQ(cv::OpenDbfSource(&src.s, src.cols.data(), 1), 0);
  std::vector<cv::DbfColumn> two = {Col("n", cv::kTagLargeInt), Col("m", cv::kTagLargeInt)};
  EXPECT_EQ(cv::OpenDbfSource(&src.s, two.data(), 2), 0);
  src.cols[0].type = cv::kTagLargeInt;
  EXPECT_EQ(cv::OpenDbfSource(&src.s, src.cols.data(), 1), 1);
}

}  // namespace
