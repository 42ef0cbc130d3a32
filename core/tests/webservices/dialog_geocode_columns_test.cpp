// Matching a geocode job's address parts to the columns of real tables: the guesses by
// name (prefixes, the excluded word, whole-name candidates), the filters by column type
// and writability, and the choices kept in a table's metadata across a close and a
// reopen, following a renamed column by its number.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "foundation/error_stack.h"
#include "language/interpreter/interpreter.h"
#include "tables/open_tables.h"
#include "queries/queries.h"
#include "test_support.h"
#include "webservices/dialogs/geocode_columns.h"
#include "webservices/dialogs/geocode_job.h"

namespace {
namespace dialog_geocode_columns_test {

struct Tables {
  std::string dir = cvtest::FreshFolder("geocode_columns");
  ~Tables() {
    cv::ClearSelection();
    cv::CloseAllTables();
    cv::ClearErrors();
  }
  cv::TableRecord *Make(const std::string &name, const std::string &columns) {
    Run("Create Table " + name + " (" + columns + ") File \"" + dir + "/" + name + ".tab\"");
    return cv::FindTable(name.c_str());
  }
  void Run(const std::string &s) {
    cv::ClearErrors();
    EXPECT_EQ(cv::RunStatementQuiet(s.c_str(), 0), 1) << s;
  }
};

struct Guess {
  const char *columns;
  int field;      // input text index
  const char *expected;
  int number;
};

TEST(GeocodeColumns, InputGuessesByName) {
  const Guess cases[] = {
      // The prefixed name wins over the plain one, wherever it stands.
      {"Street Char(20), InStreet Char(20)", cv::kGeoStreet, "InStreet", 2},
      // A name holding "Out" is never an input column.
      {"StreetOut Char(20), Addr1 Char(20)", cv::kGeoStreet, "Addr1", 2},
      {"StreetOut Char(20)", cv::kGeoStreet, "", 0},
      // "ST" only as the whole name: FIRST_NAME is no state; COUNTY then is.
      {"FIRST_NAME Char(20), COUNTY Char(20)", cv::kGeoCountrySubdivision, "COUNTY", 2},
      {"FIRST_NAME Char(20), St Char(2)", cv::kGeoCountrySubdivision, "St", 2},
      // Postal codes may be integers; a street must be text.
      {"ZIP Integer", cv::kGeoPostalCode, "ZIP", 1},
      {"ADDRESS Integer, Town Char(10)", cv::kGeoStreet, "", 0},
      {"Cust_Zip4 Char(4), ZIP Char(5)", cv::kGeoSecondaryPostalCode, "Cust_Zip4", 1},
      // An exact candidate of a later place beats a part of an earlier one.
      {"HomeAddress Char(30), ADDR Char(30)", cv::kGeoStreet, "ADDR", 2},
      {"GeoResult Char(10)", cv::kGeoInResultCode, "GeoResult", 1},
  };
  for (const Guess &c : cases) {
    Tables t;
    cv::GeocodeJob job;
    cv::InitGeocodeJob(&job);
    job.inputTable = t.Make("g", c.columns);
    ASSERT_NE(job.inputTable, nullptr) << c.columns;
    cv::ResetInputColumns(&job);
    EXPECT_STREQ(job.inputColumns[c.field], c.expected) << c.columns;
    const int number = c.field == cv::kGeoInResultCode ? job.inputNumbers[cv::kGeoInNumberResultCode]
                                                        : job.inputNumbers[c.field];
    EXPECT_EQ(number, c.number) << c.columns;
  }
}

TEST(GeocodeColumns, OutputGuessesNeedWritableColumnsOfTheirType) {
  Tables t;
  cv::GeocodeJob job;
  cv::InitGeocodeJob(&job);
  job.outputTable = t.Make("o", "InStreet Char(30), OutStreet Char(30), Lat Float, Y Char(5), "
                                "Longitude Decimal(12, 6), X Float");
  ASSERT_NE(job.outputTable, nullptr);
  cv::ResetOutputColumns(&job);
  EXPECT_STREQ(job.outputColumns[cv::kGeoStreet], "OutStreet");
  EXPECT_STREQ(job.outputColumns[cv::kGeoOutLatitude], "Lat");
  EXPECT_EQ(job.outputNumbers[cv::kGeoOutLatitude], 3);
  EXPECT_STREQ(job.outputColumns[cv::kGeoOutLongitude], "Longitude");
  // Not mappable: the points take the default coordinate system and it must be set.
  EXPECT_EQ(job.options.needsCoordSys, 1);
}

TEST(GeocodeColumns, MetadataKeepsTheChoiceAndFollowsARenamedColumn) {
  Tables t;
  cv::GeocodeJob job;
  cv::InitGeocodeJob(&job);
  job.inputTable = t.Make("m", "Name Char(20), Addr Char(30), Town Char(20), Zip Char(10)");
  ASSERT_NE(job.inputTable, nullptr);
  // Choices no guess would make: the town column as the street.
  std::strcpy(job.inputColumns[cv::kGeoStreet], "Town");
  job.inputNumbers[cv::kGeoStreet] = 3;
  std::strcpy(job.inputColumns[cv::kGeoMunicipality], "Gone");
  job.inputNumbers[cv::kGeoMunicipality] = 9;
  std::strcpy(job.inputColumns[cv::kGeoPostalCode], "Addr");
  job.inputNumbers[cv::kGeoPostalCode] = 2;
  cv::SaveInputColumnsMetadata(job.inputTable, job);
  t.Run("Commit Table m");
  t.Run("Alter Table m (Rename Addr Address)");
  t.Run("Close Table m");
  t.Run("Open Table \"" + t.dir + "/m.tab\"");

  cv::GeocodeJob again;
  cv::InitGeocodeJob(&again);
  again.inputTable = cv::FindTable("m");
  ASSERT_NE(again.inputTable, nullptr);
  cv::ResetInputColumns(&again);
  EXPECT_STREQ(again.inputColumns[cv::kGeoStreet], "Town");
  EXPECT_EQ(again.inputNumbers[cv::kGeoStreet], 3);
  // A column gone, its number past the last: nothing.
  EXPECT_STREQ(again.inputColumns[cv::kGeoMunicipality], "");
  EXPECT_EQ(again.inputNumbers[cv::kGeoMunicipality], 0);
  // Renamed: found by its number.
  EXPECT_STREQ(again.inputColumns[cv::kGeoPostalCode], "Address");
  EXPECT_EQ(again.inputNumbers[cv::kGeoPostalCode], 2);
}

TEST(GeocodeColumns, StoredValuesTakenApart) {
  Tables t;
  cv::TableRecord *table = t.Make("v", "A Char(5), B Char(5), C Integer");
  ASSERT_NE(table, nullptr);
  struct Case {
    const char *value;
    const char *name;
    int number;
  };
  const Case cases[] = {
      {"B 1", "B", 2},          // the name wins over the number
      {"Old 1", "A", 1},        // a missing name follows the number
      {"Old 4", "", 0},         // past the last column
      {"Old", "", 0},           // no number
      {"C 3", "C", 3},          // not of the filter's type: found by number all the same
      {"Old x", "", 0},
  };
  for (const Case &c : cases) {
    char name[cv::kGeocodeColumnSize] = "junk";
    std::int16_t number = -1;
    cv::ParseColumnMetadataValue(c.value, table, name, sizeof name, &number, cv::IsCharColumn);
    EXPECT_STREQ(name, c.name) << c.value;
    EXPECT_EQ(number, c.number) << c.value;
  }
}

}  // namespace dialog_geocode_columns_test
}  // namespace
