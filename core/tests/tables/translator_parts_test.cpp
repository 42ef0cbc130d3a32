// The translator's parts that need no data set: the setting search, passwords kept out of
// what is stored, single settings inside the texts of database sources, the type texts
// mapped to columns, well-known binary read into the geometry tree, and colour texts.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "byte_order.h"
#include "tables/metadata/table_metadata.h"
#include "tables/formats/translator/translator_geometry.h"
#include "tables/formats/translator/translator_tables.h"
#include "foundation/value.h"

namespace {
namespace translator_parts_test {

using Settings = std::vector<std::string>;

// The settings list alternates names and values, so a setting's value is the entry after its name.
// fullName and value are compared only for rows with found set, so the other rows leave them
// empty.
struct SearchCase {
  Settings settings;
  const char *name;
  bool exact;
  bool found;
  const char *fullName;
  const char *value;
};

TEST(TranslatorSettings, SearchFindsPairsNamesInsideAndCommaLists) {
  const SearchCase cases[] = {
      // A trailing name without its value is not a pair.
      {{"A", "1", "PASSWORD"}, "Password", false, false, "", ""},
      {{"A", "1", "MY_PASSWORD_X", "s3"}, "Password", false, true, "MY_PASSWORD_X", "s3"},
      // Exact: letter case aside, but the whole name.
      {{"format", "x", "COORDSYS", "CoordSys Earth"}, "coordsys", true, true, "COORDSYS", "CoordSys Earth"},
      {{"MY_COORDSYS", "1"}, "COORDSYS", true, false, "", ""},
      // A value that is a list of names and values is searched inside.
      {{"CONNECTION", "SERVER,db1,USER_PASSWORD,abc,PORT,5432"}, "Password", false, true, "USER_PASSWORD", "abc"},
      {{"A", "1"}, "Password", false, false, "", ""},
  };
  for (const SearchCase &c : cases) {
    std::string full, value;
    // The search hands back the full name as the settings spell it, not the name asked for:
    // "Password" finds "MY_PASSWORD_X" when exact is false.
    EXPECT_EQ(cv::FindTranslatorSetting(c.settings, c.name, c.exact, &full, &value), c.found) << c.name;
    if (!c.found) continue;
    EXPECT_EQ(full, c.fullName);
    EXPECT_EQ(value, c.value);
  }
}

TEST(TranslatorSettings, PasswordsAreBlankedInEveryFormTheyTake) {
  const Settings given = {"UserName",   "joe",
                          "Password",   "pair-secret",
                          "CONNECTION", "SERVER,db1,USER_PASSWORD,list-secret",
                          "DSN",        "PG:dbname=x password=embedded-secret;sslmode=off"};
  const Settings kept = cv::SettingsWithoutPasswords(given);
  // This has to stop the test on a mismatch, because the checks below index up to kept[7].
  ASSERT_EQ(kept.size(), given.size());
  // The word "secret" is part of all three passwords given and of no other text, so one search
  // covers the plain value, the list and the connection text.
  for (const std::string &text : kept) EXPECT_EQ(text.find("secret"), std::string::npos) << text;
  EXPECT_EQ(kept[1], "joe");
  EXPECT_EQ(kept[3], "");
  // The comma after the name stays, so the list still splits into pairs, the last with an empty
  // value.
  EXPECT_EQ(kept[5], "SERVER,db1,USER_PASSWORD,");
  // Only the text between "password=" and the next semicolon goes; what follows it must survive.
  EXPECT_EQ(kept[7], "PG:dbname=x password=;sslmode=off");
}

TEST(TranslatorDefinition, MetadataKeepsTheLinkButNeverThePassword) {
  cv::FmeOpenRecord r;
  r.format = "PostgreSQL";
  r.featureType = "public.roads";
  r.dataSource = "PG:dbname=gis";
  r.database = 1;
  r.useColor = 1;
  r.settings = {"UserName", "joe", "Password", "hunter2"};
  cv::MetadataNode *tree = cv::NewMetadataNode();
  ASSERT_NE(tree, nullptr);
  ASSERT_EQ(cv::WriteFmeMetadata(tree, &r), 1);
  // The tree's text is searched before anything is read back: a reader that dropped the password
  // would otherwise hide that it had been written.
  const std::string text = cv::MetadataSectionText(tree, "");
  EXPECT_EQ(text.find("hunter2"), std::string::npos) << text;
  cv::FmeOpenRecord back;
  ASSERT_EQ(cv::ReadFmeMetadata(tree, &back), 1);
  EXPECT_EQ(back.format, "PostgreSQL");
  EXPECT_EQ(back.featureType, "public.roads");
  EXPECT_EQ(back.dataSource, "PG:dbname=gis");
  EXPECT_EQ(back.database, 1);
  EXPECT_EQ(back.useColor, 1);
  EXPECT_EQ(back.singleFile, 0);
  // The password's name is kept with an empty value, so the list still has four entries and its
  // pairs stay aligned.
  EXPECT_EQ(back.settings, (Settings{"UserName", "joe", "Password", ""}));
  cv::FreeMetadataTree(tree);
}

TEST(TranslatorDefinition, ARelativeFileSourceIsStoredByItsNameAlone) {
  cv::FmeOpenRecord r;
  r.format = "GPKG";
  r.featureType = "places";
  r.dataSource = "/data/world/world.gpkg";
  r.relative = 1;
  cv::MetadataNode *tree = cv::NewMetadataNode();
  ASSERT_EQ(cv::WriteFmeMetadata(tree, &r), 1);
  cv::FmeOpenRecord back;
  ASSERT_EQ(cv::ReadFmeMetadata(tree, &back), 1);
  // The folder is gone from the stored text and reading does not bring it back:
  // "/data/world/world.gpkg" returns as "world.gpkg".
  EXPECT_EQ(back.dataSource, "world.gpkg");
  cv::FreeMetadataTree(tree);
}

// Here one text can hold a whole comma-separated run of name=value settings, unlike SearchCase,
// where names and values are entries of their own. The first text also labels a failure, so a row
// needs at least one.
struct SettingCase {
  Settings settings;
  const char *name;
  bool found;
  const char *value;
};

TEST(TranslatorDefinition, SingleSettingsInsideTheTextsOfDatabaseSources) {
  const SettingCase reads[] = {
      // A name followed by its separator and directly a comma has no value: the search
      // goes on with the next texts.
      {{"Password=,UserName=joe", "Password=abc"}, "Password", true, "abc"},
      {{"UserName=joe,Password=xyz"}, "password", true, "xyz"},
      {{"UserName=joe,Password"}, "Password", false, ""},
      {{"UserName=joe"}, "Password", false, ""},
  };
  for (const SettingCase &c : reads) {
    cv::FmeOpenRecord r;
    // Without this flag the lookup refuses the record, as the file record further down shows.
    r.database = 1;
    r.settings = c.settings;
    std::string value;
    EXPECT_EQ(cv::GetFmeSetting(r, c.name, &value), c.found) << c.settings[0];
    if (c.found) { EXPECT_EQ(value, c.value); }
  }
  cv::FmeOpenRecord r;
  r.database = 1;
  r.settings = {"Server=db,Password=old", "UserName=a,Password=x,Port=1"};
  // The new value goes into each text that has the name, not just the first. It replaces what runs
  // up to the next comma or the end of the text, so Server, UserName and Port keep their values.
  ASSERT_TRUE(cv::SetFmeSetting(&r, "Password", "new"));
  EXPECT_EQ(r.settings[0], "Server=db,Password=new");
  EXPECT_EQ(r.settings[1], "UserName=a,Password=new,Port=1");
  // A null value empties the setting but leaves its name and separator in place.
  ASSERT_TRUE(cv::SetFmeSetting(&r, "Password", nullptr));
  EXPECT_EQ(r.settings[1], "UserName=a,Password=,Port=1");
  // A source that is not a database never has its settings read or changed.
  cv::FmeOpenRecord file;
  file.settings = {"Password=abc"};
  EXPECT_FALSE(cv::GetFmeSetting(file, "Password", nullptr));
  EXPECT_FALSE(cv::SetFmeSetting(&file, "Password", "x"));
  EXPECT_FALSE(cv::FmeSourceNeedsPassword(&file));
  // Checked after all three calls, since the password question can also change the record it is
  // given.
  EXPECT_EQ(file.settings[0], "Password=abc");
  cv::FmeOpenRecord sspi;
  sspi.database = 1;
  sspi.settings = {"MSSQL_SPATIAL_IN_USE_SSPI=YES,Password=abc"};
  // The SSPI setting decides here, although the same text also carries a password.
  EXPECT_FALSE(cv::FmeSourceNeedsPassword(&sspi));
  cv::FmeOpenRecord plain;
  plain.database = 1;
  plain.settings = {"Password=abc,UserName=u"};
  // A true answer has a side effect: the stored password is blanked in the record. A caller that
  // still wants the old password must read it first.
  EXPECT_TRUE(cv::FmeSourceNeedsPassword(&plain));
  EXPECT_EQ(plain.settings[0], "Password=,UserName=u");
}

struct TypeCase {
  const char *text;
  bool column;
  unsigned type;
  int width, decimals;
};

// Character widths stop at 254, which is also the width of a type without one. A decimal needs
// both numbers and a char just one, otherwise the text maps to no column. Integer widths leave
// room for the sign: -2147483648 takes 11 characters, -32768 takes 6 and -9223372036854775808
// takes 20.
TEST(TranslatorSchema, TypeTextsMapToColumns) {
  const TypeCase cases[] = {
      {"fme_char(20)", true, cv::kTagChar, 20, 0},
      {"fme_char(300)", true, cv::kTagChar, 254, 0},
      {"fme_varchar(40)", true, cv::kTagChar, 40, 0},
      {"fme_buffer", true, cv::kTagChar, 254, 0},
      {"fme_decimal(12,3)", true, cv::kTagDecimal, 12, 3},
      {"fme_decimal(12)", false, 0, 0, 0},
      {"fme_char(20,2)", false, 0, 0, 0},
      {"FME_INT32", true, cv::kTagInteger, 11, 0},
      {"fme_int16", true, cv::kTagSmallInt, 6, 0},
      {"fme_real64", true, cv::kTagFloat, 19, 9},
      {"fme_real32", true, cv::kTagFloat, 19, 9},
      {"fme_boolean", true, cv::kTagLogical, 0, 0},
      {"fme_date", true, cv::kTagDate, 0, 0},
      {"fme_time", true, cv::kTagTime, 0, 0},
      {"fme_datetime", true, cv::kTagDateTime, 0, 0},
      {"fme_int64", true, cv::kTagLargeInt, 20, 0},
      {"something(4)", false, 0, 0, 0},
  };
  for (const TypeCase &c : cases) {
    std::uint8_t type = 0;
    std::int16_t width = 0, decimals = 0;
    EXPECT_EQ(cv::MapTranslatorType(c.text, &type, &width, &decimals), c.column) << c.text;
    // After a refusal the three results are not looked at, so nothing is promised about them.
    if (!c.column) continue;
    EXPECT_EQ(type, c.type) << c.text;
    EXPECT_EQ(width, c.width) << c.text;
    EXPECT_EQ(decimals, c.decimals) << c.text;
  }
}

// The calls share one schema, so each check also sees what earlier calls left in it. An aggregate
// counts as lines, points and text at once.
TEST(TranslatorSchema, GeometryValuesSetTheirFlags) {
  cv::TranslatorSchema s;
  cv::AddTranslatorGeometryFlags("FME_POLYGON", &s);
  EXPECT_TRUE(s.hasAreas);
  EXPECT_FALSE(s.hasLines || s.hasPoints || s.hasText);
  cv::AddTranslatorGeometryFlags("fme_no_geom", &s);
  EXPECT_FALSE(s.hasLines || s.hasPoints || s.hasText);
  cv::AddTranslatorGeometryFlags("fme_aggregate", &s);
  EXPECT_TRUE(s.hasLines && s.hasPoints && s.hasText);
}

// Little-endian well-known binary, written field by field.
struct Wkb {
  std::vector<std::uint8_t> b;
  // Each geometry starts with a byte-order mark, 1 for little-endian, then its type. Members of a
  // collection need a head of their own; the rings of a polygon have only a point count.
  Wkb &Head(std::uint32_t type) {
    b.push_back(1);
    return U32(type);
  }
  Wkb &U32(std::uint32_t v) {
    std::uint8_t p[4];
    cv::PutU32(p, v);
    b.insert(b.end(), p, p + 4);
    return *this;
  }
  Wkb &D(double v) {
    std::uint8_t p[8];
    cv::PutDouble(p, v);
    b.insert(b.end(), p, p + 8);
    return *this;
  }
  Wkb &Pt(double x, double y) { return D(x).D(y); }
};

TEST(TranslatorGeometry, WellKnownBinaryReadsIntoTheTree) {
  cv::TranslatorGeometry g;
  std::string why;
  // A polygon with a hole: a donut whose rings keep their closing points.
  Wkb donut;
  // Type 3 with two rings: 5 bytes of head, 4 for the ring count, 4 + 5 * 16 for the outer ring
  // and 4 + 4 * 16 for the hole, 161 bytes in all.
  donut.Head(3).U32(2).U32(5).Pt(0, 0).Pt(10, 0).Pt(10, 10).Pt(0, 10).Pt(0, 0)
      .U32(4).Pt(2, 2).Pt(3, 2).Pt(3, 3).Pt(2, 2);
  ASSERT_TRUE(cv::ReadTranslatorGeometry(donut.b.data(), donut.b.size(), &g, &why)) << why;
  EXPECT_EQ(g.kind, cv::kTrGeometryDonut);
  ASSERT_EQ(g.parts.size(), 2u);
  EXPECT_EQ(g.parts[0].coords.size(), 5u);
  EXPECT_EQ(g.parts[1].coords.size(), 4u);
  // A collection of a line and a point with z (ISO 1000 series), the point big-endian.
  Wkb mixed;
  // 1007 is a collection (7) with z and 1002 a line (2) with z. The points are (1,2,3) and
  // (4,5,6), so the line's z values are 3 and 6.
  mixed.Head(1007).U32(2).Head(1002).U32(2).D(1).D(2).D(3).D(4).D(5).D(6);
  // A mark of 0 means big-endian. The order belongs to each member, so the reader must switch in
  // the middle of the collection.
  mixed.b.push_back(0);
  for (std::uint8_t x : {0, 0, 0x03, 0xE9}) mixed.b.push_back(x);  // 1001
  for (double v : {7.0, 8.0, 9.0}) {
    std::uint8_t p[8];
    cv::PutDouble(p, v);
    // PutDouble stores the low byte first; going backwards gives the big-endian form.
    for (int i = 7; i >= 0; --i) mixed.b.push_back(p[i]);
  }
  ASSERT_TRUE(cv::ReadTranslatorGeometry(mixed.b.data(), mixed.b.size(), &g, &why)) << why;
  EXPECT_EQ(g.kind, cv::kTrGeometryAggregate);
  // g still held the donut's two parts before this read, so a count of two also shows that the
  // reader starts afresh.
  ASSERT_EQ(g.parts.size(), 2u);
  EXPECT_EQ(g.parts[0].kind, cv::kTrGeometryLine);
  EXPECT_EQ(g.parts[0].dimension, 3);
  EXPECT_EQ(g.parts[0].z, (std::vector<double>{3, 6}));
  EXPECT_EQ(g.parts[1].kind, cv::kTrGeometryPoint);
  EXPECT_EQ(g.parts[1].coords[0].x, 7);
  EXPECT_EQ(g.parts[1].z, (std::vector<double>{9}));
}

TEST(TranslatorGeometry, DamagedBinaryIsRefusedWithoutReadingPastItsEnd) {
  struct Bad {
    const char *what;
    std::vector<std::uint8_t> bytes;
  };
  Wkb hugeCount;
  // The line claims 2147483647 points but holds one. At 16 bytes a point the claimed size does not
  // fit in 32 bits, so the count has to be checked against the bytes left.
  hugeCount.Head(2).U32(0x7FFFFFFF).Pt(1, 1);
  Wkb shortPoint;
  shortPoint.Head(1).D(1);
  Wkb unknown;
  unknown.Head(99);
  Wkb trailing;
  // The point is complete, but four bytes follow it: the geometry must use up the whole buffer.
  trailing.Head(1).Pt(1, 2).U32(0);
  Wkb badOrder;
  // The first byte is neither 0 nor 1; the other four would be a valid point type.
  badOrder.b = {7, 1, 0, 0, 0};
  std::vector<std::uint8_t> deep;
  // Forty collections, each announcing the next as its one member, at 9 bytes a level: 360 bytes
  // are enough for deep nesting.
  for (int i = 0; i < 40; ++i) {
    Wkb level;
    level.Head(7).U32(1);
    deep.insert(deep.end(), level.b.begin(), level.b.end());
  }
  Wkb manyRings;
  // A million rings are announced and none follows, though each would need at least its 4-byte
  // count.
  manyRings.Head(3).U32(1000000);
  const Bad cases[] = {{"huge count", hugeCount.b}, {"short point", shortPoint.b},
                       {"unknown type", unknown.b}, {"bytes after", trailing.b},
                       {"byte order", badOrder.b},  {"nesting", deep},
                       {"ring count", manyRings.b}};
  for (const Bad &c : cases) {
    cv::TranslatorGeometry g;
    std::string why;
    EXPECT_FALSE(cv::ReadTranslatorGeometry(c.bytes.data(), c.bytes.size(), &g, &why)) << c.what;
    EXPECT_FALSE(why.empty()) << c.what;
    // A refusal gives three things together: false, a reason, and a geometry of kind none.
    EXPECT_EQ(g.kind, cv::kTrGeometryNone) << c.what;
  }
  // The empty point and an empty collection are no geometry, not damage.
  Wkb emptyPoint;
  // A point has no count that could be zero, so NaN coordinates mark it as empty.
  emptyPoint.Head(1).Pt(std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::quiet_NaN());
  Wkb emptyCollection;
  emptyCollection.Head(7).U32(0);
  for (const Wkb *w : {&emptyPoint, &emptyCollection}) {
    cv::TranslatorGeometry g;
    std::string why;
    EXPECT_TRUE(cv::ReadTranslatorGeometry(w->b.data(), w->b.size(), &g, &why)) << why;
    // Success does not mean there is a geometry: callers must look at the kind as well.
    EXPECT_EQ(g.kind, cv::kTrGeometryNone);
  }
}

TEST(TranslatorFeature, ColourFractionsTruncate) {
  // Half of 255 is 127.5, cut to 127 (7F) where rounding would give 80. Red is the high byte.
  EXPECT_EQ(cv::ParseFmeColor("1,0.5,0"), 0xFF7F00u);
  EXPECT_EQ(cv::ParseFmeColor("0,0,1"), 0x0000FFu);
  // 0.2 * 255 is 51, or 33 in hexadecimal; the missing green and blue count as 0.
  EXPECT_EQ(cv::ParseFmeColor("0.2"), 0x330000u);
}

}  // namespace translator_parts_test
}  // namespace
