// The statements the object-processing commands compose: the text for each kind and
// option set, the Data clause built from the per-column settings (values, sums turning
// into Proportion for the cutting kinds, weighted averages, typed literals), and the
// composed statements run as they stand on copies of the fixtures, with a quote inside
// a text literal reaching the table unchanged.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/error_stack.h"
#include "language/interpreter/interpreter.h"
#include "objects/object_statement_builder.h"
#include "tables/open_tables.h"
#include "statement_folder_support.h"
#include "test_support.h"
#include "render/style_records.h"
#include "foundation/value.h"

namespace {

using namespace cv;

// Fixture with two open tables, source s and target t, that have the same three columns. A
// composed statement therefore shows which table went where by its name alone, and a column index
// means the same column in either table. Most tests fill an ObjectOperationRecord, let
// BuildObjectOperationStatement write its statement member and compare that text; some then run it
// through Do.
class StatementBuilder : public cvtest::StatementFolderTest {
 protected:
  StatementBuilder() : StatementFolderTest("builder") {}
  void SetUp() override {
    StatementFolderTest::SetUp();
    // A fatal assertion in SetUp makes gtest skip the test body, so no test runs against a
    // half-made pair of tables.
    ASSERT_TRUE(Do("Create Table t (name Char(20), pop Float, code Integer) File \"" + dir_ + "/t.tab\""));
    ASSERT_TRUE(Do("Create Map For t CoordSys Earth"));
    ASSERT_TRUE(Do("Create Table s (name Char(20), pop Float, code Integer) File \"" + dir_ + "/s.tab\""));
    ASSERT_TRUE(Do("Create Map For s CoordSys Earth"));
  }
  // The printed lines are cleared first, so an expression that prints nothing gives an empty
  // string and not the answer of an earlier call. Callers that pass the result to strtod then read
  // 0.
  std::string Print(const std::string &expression) {
    PrintedLines().clear();
    RunStatementText(("Print " + expression).c_str(), 0);
    return PrintedLines().empty() ? std::string() : PrintedLines().back();
  }
};

TEST_F(StatementBuilder, EachKindAndOptionSet) {
  TableRecord *t = FindTable("t"), *s = FindTable("s");
  ASSERT_TRUE(t && s);
  struct Case {
    const char *what;
    // Each setter changes only what its case is about; whatever it leaves alone keeps the record's
    // default. The expected texts therefore pin the defaults too, such as Spherical for the type,
    // 12 for the resolution and node 1 for the polyline split.
    void (*set)(ObjectOperationRecord *);
    const char *expected;
  } cases[] = {
      {"voronoi", [](ObjectOperationRecord *r) { r->kind = kOpVoronoi; },
       "Create Object As Voronoi from s Into Table t"},
      {"move: no target part", [](ObjectOperationRecord *r) {
         // Angle and distance are written with six decimals, so 2.5 becomes 2.500000, while a
         // buffer width of 12.5 stays 12.5. With offsetIntoTable unset the verb is Move and the
         // target t is not named.
         r->kind = kOpOffsetMove, r->angle = 45, r->distance = 2.5, r->offsetUnits = 1;
       }, "objects Move angle 45.000000 distance 2.500000 units \"km\" type Spherical"},
      {"offset into a table", [](ObjectOperationRecord *r) {
         // Unit 7 is written as "m" and unit 1 as "km"; the buffer cases below use the same
         // numbers for widthUnits.
         r->kind = kOpOffsetMove, r->offsetIntoTable = 1, r->angle = 180, r->distance = 100, r->offsetUnits = 7,
         r->offsetType = 1;
       }, "objects Offset into table t angle 180.000000 distance 100.000000 units \"m\" type Cartesian"},
      {"polyline split at the first node", [](ObjectOperationRecord *r) { r->kind = kOpPlineSplit; },
       "Objects Pline Split At Node 1 Into Table t"},
      {"combine", [](ObjectOperationRecord *r) { r->kind = kOpCombine; }, "Objects Combine"},
      {"combine into the target", [](ObjectOperationRecord *r) { r->kind = kOpCombine, r->intoTarget = 1; },
       "Objects Combine Into Target"},
      {"combine by a column", [](ObjectOperationRecord *r) {
         // groupColumn counts from 0: in name, pop, code the index 2 is code.
         r->kind = kOpCombine, r->combineByColumn = 1, r->groupColumn = 2;
       }, "Create Object As Union From s Into Table t Group By code"},
      {"split with a cutter", [](ObjectOperationRecord *r) { r->kind = kOpSplitCutter, r->intoTarget = 1; },
       "Objects Split Into Target"},
      {"erase", [](ObjectOperationRecord *r) { r->kind = kOpErase; }, "Objects Erase"},
      {"intersect", [](ObjectOperationRecord *r) { r->kind = kOpIntersect; }, "Objects Intersect"},
      {"overlay", [](ObjectOperationRecord *r) { r->kind = kOpOverlay, r->intoTarget = 1; },
       "Objects Overlay Into Target"},
      {"disaggregate", [](ObjectOperationRecord *r) { r->kind = kOpDisaggregate; },
       "Objects Disaggregate Into Table t"},
      {"disaggregate all", [](ObjectOperationRecord *r) { r->kind = kOpDisaggregate, r->allParts = 1; },
       "Objects Disaggregate All Into Table t"},
      {"disaggregate collections", [](ObjectOperationRecord *r) {
         // With both flags set the word Collection replaces All; the two never appear together.
         r->kind = kOpDisaggregate, r->allParts = 1, r->collectionParts = 1;
       }, "Objects Disaggregate Collection Into Table t"},
      {"buffer by value, one per row", [](ObjectOperationRecord *r) {
         // noGrouping stays unset here, which is what adds "Group by Rowid" at the end; the next
         // case sets it and the clause is gone.
         r->kind = kOpBuffer, r->useSelection = 1, r->width = 12.5, r->widthUnits = 1, r->resolution = 24;
       }, "Create Object As Buffer From Selection Width 12.5 Units \"km\" Type Spherical Resolution 24 Into Table t "
          "Group by Rowid"},
      {"buffer by expression, all at once", [](ObjectOperationRecord *r) {
         // widthIsValue = 0 makes the builder write widthExpression as it stands, without quotes,
         // in place of the number in width.
         r->kind = kOpBuffer, r->widthIsValue = 0, r->widthExpression = "pop / 1000", r->widthUnits = 7,
         r->widthType = 1, r->noGrouping = 1;
       }, "Create Object As Buffer From s Width pop / 1000 Units \"m\" Type Cartesian Resolution 12 Into Table t"},
  };
  for (const Case &c : cases) {
    // A fresh record for each case keeps one case's options out of the next. dataClause is not
    // set, so none of these statements carries a Data clause.
    ObjectOperationRecord r;
    r.source = s;
    r.target = t;
    c.set(&r);
    ASSERT_TRUE(BuildObjectOperationStatement(&r)) << c.what;
    EXPECT_EQ(r.statement, c.expected) << c.what;
  }
}

// The aggregate words are the language's keywords as the keyword table spells them.
// Target t's columns in order: name (Char), pop (Float), code (Integer). The value
// list: the source's columns, then the area entry, then the empty (default) entry.
TEST_F(StatementBuilder, DataClauseFromTheColumnSettings) {
  TableRecord *t = FindTable("t"), *s = FindTable("s");
  ASSERT_TRUE(t && s);
  // This is the index of the empty string in valueColumns below: name 0, pop 1, code 2, Area 3,
  // empty 4.
  const int d = 4;  // the default entry
  struct Case {
    const char *what;
    std::int16_t kind;
    std::int16_t differ;
    // One packed setting per target column, in column order: type, index into valueColumns,
    // method. For an average the index picks the weight: pop with entry 2 gives wtavg(pop,code),
    // code with entry 3 gives wtavg(code,Area(obj,"sq mi")), and the default entry gives a plain
    // avg.
    std::vector<std::uint32_t> settings;
    const char *data;
  } cases[] = {
      {"nothing chosen: no Data clause", kOpCombine, 0,
       {MakeColumnSetting(kTagChar, d, kMethodNone), MakeColumnSetting(kTagFloat, d, kMethodNone),
        MakeColumnSetting(kTagInteger, d, kMethodNone)}, ""},
      {"value, sum, average", kOpCombine, 0,
       {MakeColumnSetting(kTagChar, d, kMethodValue), MakeColumnSetting(kTagFloat, d, kMethodSum),
        MakeColumnSetting(kTagInteger, d, kMethodAverage)}, " Data name=name,pop=sum(pop),code=avg(code)"},
      {"average weighted by a column, and by the area", kOpCombine, 0,
       {MakeColumnSetting(kTagChar, d, kMethodNone), MakeColumnSetting(kTagFloat, 2, kMethodAverage),
        MakeColumnSetting(kTagInteger, 3, kMethodAverage)},
       " Data pop=wtavg(pop,code),code=wtavg(code,Area(obj,\"sq mi\"))"},
      {"sums of the cutting kinds are proportions", kOpSplit, 0,
       {MakeColumnSetting(kTagChar, d, kMethodValue), MakeColumnSetting(kTagFloat, d, kMethodSum),
        MakeColumnSetting(kTagInteger, 2, kMethodAverage)}, " Data name=name,pop=proportion(pop),code=avg(code)"},
      {"structures differ: values from the chosen columns", kOpCombine, 1,
       {MakeColumnSetting(kTagChar, 0, kMethodValue), MakeColumnSetting(kTagFloat, 1, kMethodSum),
        MakeColumnSetting(kTagInteger, d, kMethodValue)}, " Data name=name,pop=sum(pop)"},
  };
  for (const Case &c : cases) {
    ObjectOperationRecord r;
    r.kind = c.kind;
    r.source = s;
    r.target = t;
    r.dataClause = 1;
    // When the structures differ, the index names the source column to read: 0 gives name=name and
    // 1 gives pop=sum(pop). The default entry then names no source, so code is left out although
    // its method is Value. With equal structures the same default entry means the column of the
    // same name.
    r.structuresDiffer = c.differ;
    r.defaultValueIndex = d;
    r.valueColumns = {"name", "pop", "code", "Area", ""};
    r.settings = c.settings;
    ASSERT_TRUE(BuildObjectOperationStatement(&r)) << c.what;
    // The cases use only the Combine and Split kinds, so a case of another kind would need its own
    // head here.
    const std::string head = c.kind == kOpCombine ? "Objects Combine" : "Objects Split";
    EXPECT_EQ(r.statement, head + c.data) << c.what;
  }
}

TEST_F(StatementBuilder, LiteralsAreQuotedOnlyForText) {
  TableRecord *t = FindTable("t"), *s = FindTable("s");
  ObjectOperationRecord r;
  r.kind = kOpCombine;
  r.source = s;
  r.target = t;
  r.dataClause = 1;
  r.defaultValueIndex = 4;
  r.settings = {MakeColumnSetting(kTagChar, 4, kMethodValue, kSettingLiteral | kSettingLiteralListed),
                MakeColumnSetting(kTagFloat, 4, kMethodValue, kSettingLiteral | kSettingLiteralListed),
                MakeColumnSetting(kTagInteger, 4, kMethodNone)};
  r.literals.resize(2);
  // A literal is matched to its setting by this column position, counted from 0, and not by its
  // place in the literals list.
  r.literals[0].column = 0;
  MakeValue(&r.literals[0].value, kTagChar, "Say \"hi\"");
  r.literals[1].column = 1;
  MakeValue(&r.literals[1].value, kTagFloat, 2.5);
  ASSERT_TRUE(BuildObjectOperationStatement(&r));
  // The text value is wrapped in quotes and each quote inside it is doubled; the Float is written
  // bare.
  EXPECT_EQ(r.statement, "Objects Combine Data name=\"Say \"\"hi\"\"\",pop=2.5");
  // A literal the list does not hold: nothing is composed.
  r.settings[2] = MakeColumnSetting(kTagInteger, 4, kMethodValue, kSettingLiteral);
  EXPECT_FALSE(BuildObjectOperationStatement(&r));
  // The first build left a good statement in this record, so an empty one shows that a failed
  // build clears it and no stale text can be run.
  EXPECT_TRUE(r.statement.empty());
}

// The composed text runs: Combine of three states with a text literal holding quotes,
// a sum and a plain value; the row written carries them.
TEST_F(StatementBuilder, ComposedCombineRunsOnTheStates) {
  OpenCopy("us", "states");
  TableRecord *states = FindTable("states");
  ASSERT_NE(states, nullptr);
  ASSERT_TRUE(Do("Select * From states Where name = \"Utah\" Or name = \"Nevada\" Or name = \"Idaho\""));
  ObjectOperationRecord r;
  r.kind = kOpCombine;
  r.source = states;
  r.target = states;
  r.useSelection = 1;
  r.dataClause = 1;
  // Every editable column of the states: the name gets a literal, area_sqdeg a sum.
  std::vector<std::uint32_t> settings;
  // walk numbers the editable columns only, and settings are kept in that numbering. If column 0
  // were not editable, column 1 would have walk 0, so the table's own index c must not be used for
  // settings or literals.
  int name = -1, area = -1, walk = 0;
  for (int c = 0; c < states->columnCount; ++c) {
    if (!states->columns[c].editable) continue;
    const std::string col = states->columns[c].name;
    if (col == "name") name = walk;
    if (col == "area_sqdeg") area = walk;
    // Columns start with no method, which keeps them out of the Data clause; only name and
    // area_sqdeg are changed below.
    settings.push_back(MakeColumnSetting(states->columns[c].type, 0, kMethodNone));
    ++walk;
  }
  // These checks must come before the casts: a -1 turned into size_t would index far outside
  // settings.
  ASSERT_GE(name, 0);
  ASSERT_GE(area, 0);
  settings[static_cast<std::size_t>(name)] = MakeColumnSetting(kTagChar, 0, kMethodValue, kSettingLiteral);
  settings[static_cast<std::size_t>(area)] = MakeColumnSetting(kTagFloat, 0, kMethodSum);
  r.settings = settings;
  r.literals.resize(1);
  r.literals[0].column = name;
  MakeValue(&r.literals[0].value, kTagChar, "The \"Basin\"");
  ASSERT_TRUE(BuildObjectOperationStatement(&r));
  // The expected sum has to be read before the Combine, while the three rows still exist
  // separately.
  ASSERT_TRUE(Do("Select Sum(area_sqdeg) From states Where name = \"Utah\" Or name = \"Nevada\" Or name = \"Idaho\" Into agg NoSelect"));
  Do("Fetch First From agg");
  const double expected = std::strtod(Print("agg.col1").c_str(), nullptr);
  Do("Close Table agg");
  // "Objects Combine" names no table and works on the current selection, so the three states are
  // selected again just before it runs.
  ASSERT_TRUE(Do("Select * From states Where name = \"Utah\" Or name = \"Nevada\" Or name = \"Idaho\""));
  ASSERT_TRUE(Do(r.statement)) << r.statement;
  Do("Fetch Last From states");
  EXPECT_EQ(Print("states.name"), "The \"Basin\"");
  EXPECT_NEAR(std::strtod(Print("states.area_sqdeg").c_str(), nullptr), expected, 1e-6 * expected);
}

// IsoGram: the service options, then the bands with their styles; the service is not
// built, so each of the two statements says so and fails.
TEST_F(StatementBuilder, IsogramComposesTwoStatements) {
  TableRecord *t = FindTable("t"), *s = FindTable("s");
  ObjectOperationRecord r;
  r.kind = kOpIsogram;
  r.source = s;
  r.target = t;
  r.connection = 3;
  r.banding = 1;
  r.returnHoles = 1;
  // This flag is inverted: 1 writes "PointsOnly off", whereas banding and returnHoles write "on"
  // for 1.
  r.pointsOnlyOff = 1;
  r.simplificationFactor = 0.5;
  r.batchSize = 25;
  r.ambientSpeed = 20;
  // One speed unit is written as two words, here Units "mi" Per "hr"; the IsogramUnits test below
  // checks the split.
  r.speedUnit = 2;  // miles per hour
  r.timeUnit = 1001;  // minutes
  ObjectOperationRecord::Band band;
  // Colours come out in decimal: 0xFF0000 is 16711680 and 0xFFFFFF is 16777215. The fourth members
  // of the brush and the pen do not appear in the text.
  band.brush = BrushStyle{2, 0xFF0000, 0xFFFFFF, 0};
  band.pen = PenStyle{1, 2, 0, 0};
  band.value = 5;
  r.bands.push_back(band);
  // push_back stored a copy, so band can be changed and reused: the second band keeps the pen and
  // the background and differs only in value and foreground (0x00FF00 is 65280).
  band.value = 10;
  band.brush.foreColor = 0x00FF00;
  r.bands.push_back(band);
  ASSERT_TRUE(BuildObjectOperationStatement(&r));
  EXPECT_EQ(r.statement,
            "Set Connection 3 IsoGram Banding on MajorRoadsOnly off MaxOffRoadDistance 2147483647 Units \"mi\" "
            "ReturnHoles on MajorPolygonOnly on PointsOnly off SimplificationFactor 0.5 Batch Size 25 "
            "DefaultAmbientSpeed 20 Units \"mi\" Per \"hr\" \n"
            "Create Object as IsoGram From s Into Table t Connection 3 Time 5 Brush (2,16711680,16777215) "
            "Pen (1,2,0), 10 Brush (2,65280,16777215) Pen (1,2,0) Units \"min\"");
  // Distance bands: the propagation factor, no ambient speed.
  r.byTime = 0;
  // ambientSpeed still holds 20 from the first half; byTime alone decides which of the two
  // defaults is written.
  r.propagationFactor = 1.25;
  r.distanceUnit = 1;
  // Until this flag is set the text carries 2147483647 as the distance and "mi" as its unit, as
  // the first statement shows.
  r.maxOffRoadGiven = 1;
  r.maxOffRoad = 0.5;
  r.maxOffRoadUnit = 1;
  r.bands.resize(1);
  ASSERT_TRUE(BuildObjectOperationStatement(&r));
  // The builder returns both statements in one string with a line break between them; they are cut
  // apart here so that each can be run by itself.
  const std::size_t newline = r.statement.find('\n');
  ASSERT_NE(newline, std::string::npos);
  const std::string set = r.statement.substr(0, newline), create = r.statement.substr(newline + 1);
  EXPECT_NE(set.find("MaxOffRoadDistance 0.5 Units \"km\""), std::string::npos) << set;
  EXPECT_NE(set.find("DefaultPropagationFactor 1.25 "), std::string::npos) << set;
  EXPECT_EQ(set.find("DefaultAmbientSpeed"), std::string::npos) << set;
  // Ten characters are the length of Units "km" with its quotes, so this checks that the band unit
  // closes the statement.
  EXPECT_EQ(create.substr(create.size() - 10), "Units \"km\"") << create;
  EXPECT_NE(create.find("Connection 3 Distance 5 Brush"), std::string::npos) << create;
  // Both statements read whole; connection 3 is no open isogram connection (780).
  EXPECT_FALSE(Do(set));
  EXPECT_TRUE(Posted(780));
  // Gives the source s one row with a point, as s is empty until now.
  ASSERT_TRUE(Do("Insert Into s (name, obj) Values (\"a\", CreatePoint(1, 2))"));
  EXPECT_FALSE(Do(create));
  EXPECT_TRUE(Posted(780));
}

TEST(IsogramUnits, SpeedUnitsSplitIntoDistanceAndTime) {
  // Each row is speed unit, distance unit, time unit. Speed 2 gives distance 0 and time 1002, the
  // "mi" and "hr" of the statement above. Values just outside 0 to 3 give 0 for both; since 0 is
  // also a real distance unit, only the time unit of 0 tells such a value apart.
  const int table[][3] = {{0, 3, 1000}, {1, 1, 1002}, {2, 0, 1002}, {3, 7, 1000}, {4, 0, 0}, {-1, 0, 0}};
  for (const auto &row : table) {
    EXPECT_EQ(IsogramDistanceUnit(row[0]), row[1]) << row[0];
    EXPECT_EQ(IsogramTimeUnit(row[0]), row[2]) << row[0];
  }
}

}  // namespace
