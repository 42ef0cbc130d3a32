// The statements a geocode job composes: Set Connection with the connection-wide options
// of the preferences and the job, and Geocode with its input, output and interactive
// clauses. A job whose names fill every field gives a statement well past a kilobyte,
// which must come whole; a text that would not read back gives no statement.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "app/app.h"
#include "byte_order.h"
#include "foundation/error_stack.h"
#include "foundation/paths.h"
#include "settings/preferences.h"
#include "render/style_clause.h"
#include "tables/table_record.h"
#include "test_support.h"
#include "foundation/units.h"
#include "webservices/dialogs/geocode_job.h"

namespace {
namespace dialog_geocode_statements_test {

// Gives a test its own allocated preferences and frees them at the end. The setters write into
// record 15 at a byte offset, and the statement builders read them from there, so a Prefs must be
// alive before any statement is built.
struct Prefs {
  Prefs() {
    cv::InitUserFolders();
    cv::AllocPreferences();
    cv::ClearErrors();
  }
  ~Prefs() { cv::FreePreferences(); }
  // PutU32 fixes the byte order of the stored integer. An ASSERT here leaves only this helper: the
  // test is marked failed but runs on.
  void Set32(int pos, std::int32_t v) {
    unsigned char b[4];
    cv::PutU32(b, static_cast<std::uint32_t>(v));
    ASSERT_EQ(cv::SetPreference(b, 15, pos, 4), 1);
  }
  void Set16(int pos, int v) {
    unsigned char b[2];
    cv::PutU16(b, static_cast<std::uint16_t>(v));
    ASSERT_EQ(cv::SetPreference(b, 15, pos, 2), 1);
  }
  // Unlike the integer setters, this stores the double's bytes just as they lie in memory.
  void SetDouble(int pos, double d) { ASSERT_EQ(cv::SetPreference(&d, 15, pos, 8), 1); }
};

// Zeroes the whole field, then copies at most size - 1 bytes, so a terminator remains and longer
// text is cut without notice. A size of 0 would wrap in size - 1.
void Put(char *field, std::size_t size, const std::string &text) {
  std::memset(field, 0, size);
  std::memcpy(field, text.data(), std::min(text.size(), size - 1));
}
// The field must be a real array or a reference to one: for a pointer, sizeof would give the
// pointer's size and cut the text.
#define PUT(field, text) Put(field, sizeof(field), text)

// A job over a table named Customers with the usual address columns.
struct Job {
  cv::GeocodeJob job;
  cv::TableRecord table{};
  Job() {
    cv::InitGeocodeJob(&job);
    std::strcpy(table.name, "Customers");
    // The job points into this same object, so a copied Job would still refer to the table of the
    // one it was copied from.
    job.inputTable = job.outputTable = &table;
    PUT(job.inputColumns[cv::kGeoStreet], "ADDRESS");
    PUT(job.inputColumns[cv::kGeoMunicipality], "CITY");
    PUT(job.inputColumns[cv::kGeoCountrySubdivision], "STATE");
    PUT(job.inputColumns[cv::kGeoPostalCode], "ZIP");
    // This entry holds the country code itself, not a column name, which is why it appears in
    // quotes as country="USA".
    PUT(job.inputColumns[cv::kGeoInCountryCode], "USA");
    PUT(job.outputColumns[cv::kGeoStreet], "ADDRESS");
    PUT(job.outputColumns[cv::kGeoOutResultCode], "GEORESULT");
  }
  std::string Geocode(long n = 3) {
    // Computed here rather than in the constructor, so that the states reflect whatever a test
    // changed in the job since.
    cv::ComputeGeocodeFieldStates(&job);
    std::string s;
    // EXPECT rather than ASSERT, because ASSERT returns without a value and cannot stand in a
    // function that returns a string.
    EXPECT_TRUE(cv::BuildGeocodeStatement(job, n, &s));
    return s;
  }
};

TEST(GeocodeSetConnection, CarriesPreferencesAndJobOptions) {
  Prefs prefs;
  int feet = 0;
  ASSERT_EQ(cv::UnitFromKeyword("ft", &feet), 1);
  // Each value can be traced in the expected text: 250 at 652 is the batch size, 2 at 650 reads
  // "prefer address", 12.5 at 632 and 3 at 640 are the center and end offsets, and the unit number
  // at 648 comes back as "ft".
  prefs.Set32(652, 250);
  prefs.Set16(720, 1);
  prefs.Set16(650, 2);
  prefs.SetDouble(632, 12.5);
  prefs.SetDouble(640, 3);
  prefs.Set16(648, feet);
  Job j;
  // Only some switches are turned off, one in each group, so an option written under a neighbour's
  // keyword would change the text.
  j.job.options.mixedCase = 0;
  j.job.options.options.matchStreetName = 0;
  j.job.options.options.fallbackPostalCode = 0;
  std::string s;
  ASSERT_TRUE(cv::BuildGeocodeSetConnectionStatement(j.job, 7, &s));
  EXPECT_EQ(s,
            "set connection 7 geocode batch size 250 resultcode markmultiple on mixedcase off "
            "match streetnumber on, streetname off, municipality on, postalcode on  "
            "fallback geographic on, postalcode off  dictionary prefer address  "
            "offset center 12.5 units \"ft\" ,end 3 units \"ft\"");
}

TEST(GeocodeSetConnection, DictionaryChoiceAndUnitWithoutKeyword) {
  struct Case {
    int dictionary;
    const char *between;  // the text between "dictionary" and "offset"
  };
  // The values 0 to 4 have words. For 5 and -1 no word is written, and only the two spaces around
  // the gap remain.
  const Case cases[] = {{0, " all  "},         {1, " address  "},    {2, " prefer address  "},
                        {3, " prefer user  "}, {4, " user  "},       {5, "  "},
                        {-1, "  "}};
  Prefs prefs;
  prefs.Set16(648, 30000);  // no such unit: neither keyword nor comma
  prefs.SetDouble(632, 2);
  prefs.SetDouble(640, 0.25);
  for (const Case &c : cases) {
    prefs.Set16(650, c.dictionary);
    Job j;
    std::string s;
    ASSERT_TRUE(cv::BuildGeocodeSetConnectionStatement(j.job, 1, &s));
    const auto from = s.find("dictionary") + std::strlen("dictionary");
    EXPECT_EQ(s.substr(from, s.find("offset") - from), c.between) << c.dictionary;
    EXPECT_EQ(s.substr(s.find("offset")), "offset center 2 units end 0.25 units ") << c.dictionary;
  }
}

TEST(GeocodeStatement, UsualJobReadsAsTheExample) {
  Prefs prefs;
  Job j;
  j.job.options.interactive = 1;
  EXPECT_EQ(j.Geocode(),
            "geocode 3 input table Customers  street=ADDRESS, municipality=CITY, "
            "countrysubdivision=STATE, postalcode=ZIP, country=\"USA\" "
            "output point off ADDRESS=street, GEORESULT=resultcode "
            "interactive on max candidates all closematchesonly on ");
}

TEST(GeocodeStatement, ClausesFollowTheJob) {
  Prefs prefs;
  // The change functions capture nothing, so they fit a plain function pointer. Each is applied to
  // a fresh Job, so no case sees another's changes.
  struct Case {
    const char *what;
    void (*change)(cv::GeocodeJob &);
    const char *present;  // a part the statement holds
    const char *absent;   // a part it must not hold ("" none)
  };
  const Case cases[] = {
      {"postal code kind leaves the street out even though a column is named",
       [](cv::GeocodeJob &j) { j.options.options.geocodeKind = cv::kGeocodePostalCode; },
       "Customers  postalcode=ZIP, country=", "street=ADDRESS,"},
      {"geographic kind keeps municipality, drops postal code",
       [](cv::GeocodeJob &j) { j.options.options.geocodeKind = cv::kGeocodeGeographic; },
       "municipality=CITY", "postalcode=ZIP"},
      {"sub-division fields off leave their columns out",
       [](cv::GeocodeJob &j) { PUT(j.inputColumns[cv::kGeoMunicipalitySubdivision], "URB"); },
       "street=ADDRESS", "URB"},
      {"sub-division fields on take them",
       [](cv::GeocodeJob &j) {
         j.subdivisionFields = 1;
         PUT(j.inputColumns[cv::kGeoMunicipalitySubdivision], "URB");
       },
       "municipality=CITY, municipalitysubdivision=URB,", ""},
      {"country from a column",
       [](cv::GeocodeJob &j) {
         // The code "USA" is still in the job; the source setting alone decides that the NATION
         // column is written instead.
         j.countrySource = cv::kCountryFromColumn;
         PUT(j.inputColumns[cv::kGeoCountry], "NATION");
       },
       "postalcode=ZIP, country=NATION output", "\"USA\""},
      {"results into another table",
       [](cv::GeocodeJob &j) { j.outputChoice = cv::kOutputIntoOther; j.outputIsSelection = 1; },
       "output into table Selection point off", ""},
      {"results into the input table name no table", [](cv::GeocodeJob &) {}, "output point off",
       "into table"},
      {"a key needs both sides",
       [](cv::GeocodeJob &j) { PUT(j.outputKey, "ID"); },
       "output point off", "key"},
      {"both keys",
       [](cv::GeocodeJob &j) {
         PUT(j.outputKey, "ID");
         // The input side of the key may be an expression, and it is written as it stands, without
         // quotes.
         PUT(j.inputKey, "CUSTNO + 1");
       },
       "output key ID = CUSTNO + 1 point off", ""},
      {"extra result pairs, incomplete ones skipped",
       [](cv::GeocodeJob &j) {
         // Element 0 is the result's name, written in quotes on the right; element 1 is the column
         // that takes it, on the left. Pair 1 has no column and is skipped, yet pair 2 still
         // follows with a single comma.
         PUT(j.extraResults[0][0], "CENSUS_BLOCK");
         PUT(j.extraResults[0][1], "BLOCK");
         PUT(j.extraResults[1][0], "CENSUS_BLOCK");
         PUT(j.extraResults[2][0], "CENSUS_BLOCK");
         PUT(j.extraResults[2][1], "BLOCK2");
       },
       "GEORESULT=resultcode columns  BLOCK=\"CENSUS_BLOCK\", BLOCK2=\"CENSUS_BLOCK\" interactive", ""},
      {"not interactive takes the first",
       [](cv::GeocodeJob &j) { j.options.interactive = 0; j.options.unmatchedChoice = cv::kUnmatchedTakeFirst; },
       "interactive off first ", "max"},
      {"not interactive takes none",
       [](cv::GeocodeJob &j) { j.options.interactive = 0; j.options.unmatchedChoice = cv::kUnmatchedTakeNone; },
       "interactive off none ", ""},
      {"a candidate count",
       [](cv::GeocodeJob &j) {
         j.options.interactive = 1;
         j.options.options.maxCandidates = 20;
         j.options.options.closeMatchesOnly = 0;
       },
       "interactive on max candidates 20 closematchesonly off ", ""},
      {"points with their symbol",
       [](cv::GeocodeJob &j) {
         j.options.createPoints = 1;
         j.options.pointSymbol.code = 35;
         j.options.pointSymbol.pointSize = 12;
         // The symbol is written as code, color, size, with the color in decimal: 0xFF0000 is
         // 16711680.
         j.options.pointSymbol.color = 0xFF0000;
       },
       "point on Symbol (35,16711680,12)", "point off"},
  };
  for (const Case &c : cases) {
    Job j;
    c.change(j.job);
    const std::string s = j.Geocode();
    EXPECT_NE(s.find(c.present), std::string::npos) << c.what << "\n" << s;
    // An empty string is found at position 0 of any text, so a case without an absent part must
    // skip this check.
    if (*c.absent) {
      EXPECT_EQ(s.find(c.absent), std::string::npos) << c.what << "\n" << s;
    }
  }
}

TEST(GeocodeStatement, FullJobComesWholePastAKilobyte) {
  Prefs prefs;
  Job j;
  j.job.subdivisionFields = 1;
  j.job.options.interactive = 1;
  j.job.options.createPoints = 1;
  j.job.outputChoice = cv::kOutputIntoOther;
  const std::string name(31, 'N');
  // The reference keeps the array type, which PUT needs for its sizeof.
  for (auto &column : j.job.inputColumns) PUT(column, name);
  for (auto &column : j.job.outputColumns) PUT(column, name);
  for (auto &pair : j.job.extraResults) {
    PUT(pair[0], name);
    PUT(pair[1], name);
  }
  PUT(j.job.outputKey, name);
  PUT(j.job.inputKey, std::string(255, 'K'));
  // Fields filled to their last byte, without a terminator, are read to their size.
  std::memset(j.job.outputColumns[cv::kGeoOutLongitude], 'L', cv::kGeocodeColumnSize);
  std::memset(j.job.extraResults[3][0], 'E', cv::kGeocodeColumnSize);
  const std::string s = j.Geocode(12345);
  EXPECT_GT(s.size(), 1500u);
  EXPECT_NE(s.find(std::string(cv::kGeocodeColumnSize, 'L') + "=longitude"), std::string::npos);
  // The closing quote right after the last E shows that reading stopped at the field's size and
  // did not run into the bytes beyond it.
  EXPECT_NE(s.find("=\"" + std::string(cv::kGeocodeColumnSize, 'E') + "\""), std::string::npos);
  EXPECT_NE(s.find("key " + name + " = " + std::string(255, 'K') + " point on Symbol"), std::string::npos);
  const std::string last = "interactive on max candidates all closematchesonly on ";
  // Without this guard a shorter statement would make the unsigned subtraction below wrap, and
  // substr would throw.
  ASSERT_GT(s.size(), last.size());
  EXPECT_EQ(s.substr(s.size() - last.size()), last);
}

TEST(GeocodeStatement, TextThatWouldNotReadBackGivesNoStatement) {
  Prefs prefs;
  Job j;
  PUT(j.job.inputColumns[cv::kGeoInCountryCode], "US\nA");
  // Job::Geocode expects success, so the two steps are done by hand here.
  cv::ComputeGeocodeFieldStates(&j.job);
  // Filled beforehand to show that a failed build empties the string instead of leaving the old
  // text.
  std::string s = "left over";
  EXPECT_FALSE(cv::BuildGeocodeStatement(j.job, 1, &s));
  EXPECT_EQ(s, "");
  // Must stop the test when the list is empty, since back() on an empty container is undefined.
  ASSERT_FALSE(cvtest::PostedErrors().empty());
  EXPECT_EQ(cvtest::PostedErrors().back().id, 9152u);
}

}  // namespace dialog_geocode_statements_test
}  // namespace
