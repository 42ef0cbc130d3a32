// Style lists of tables and layers: the distinct styles of the fixture tables' objects
// against what ogrinfo reads from the same files (data/style_census.csv, written by
// scripts/make_style_census_reference.py), served from the map files' style tables where
// they stand for the objects and by reading the objects where they do not; a layer's list
// kept until its table's rows change, the style override of display mode 2, the default
// styles in table metadata and the dominant object kind; lists keyed by the values of an
// expression (data/style_by_kind.csv from the same script) and the default label
// expression of a table.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "windows/map/layer_styles.h"
#include "foundation/error_stack.h"
#include "language/expressions/expression.h"
#include "map_support.h"
#include "foundation/memory_handle.h"
#include "tables/rows/object_store.h"
#include "tables/open_tables.h"
#include "tables/rows/row_fetch.h"
#include "render/style_list.h"
#include "tables/metadata/table_metadata.h"
#include "test_support.h"

using namespace maptest;

namespace {

// One style as a row of the reference: kind, count, values. Brushes of pattern 1 draw
// nothing whatever their colours, and pattern 2 has no back colour: those values are not
// compared, as the style equality of the lists does not compare them.
std::string Row(const std::vector<std::string> &fields) {
  // Works on a copy, since the values that are not compared are overwritten with "*". In a row
  // with its count, f[2] is the brush pattern, f[3] the fore colour and f[4] the back colour:
  // 1,5,2,255,0,1,2,0 becomes 1,5,2,255,*,1,2,0. The size check keeps f[4] in range.
  std::vector<std::string> f = fields;
  if (f.size() >= 6 && f[0] == "1") {
    if (f[2] == "1") f[3] = f[4] = "*";
    else if (f[2] == "2") f[4] = "*";
  }
  std::string out;
  for (const std::string &s : f) out += (out.empty() ? "" : ",") + s;
  return out;
}

// Groups the census rows by table name. A file that cannot be opened gives an empty map and no
// error here, so the caller has to check the size before it loops over the result.
std::map<std::string, std::vector<std::string>> Reference() {
  std::map<std::string, std::vector<std::string>> rows;
  std::ifstream in(std::string(CV_SOURCE_DIR) + "/core/tests/map/data/style_census.csv");
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::vector<std::string> f;
    std::size_t start = 0;
    // Runs one position past the end so that the last field, which no comma follows, is pushed
    // too: for "a,b" the pushes come at i = 1 and i = 3.
    for (std::size_t i = 0; i <= line.size(); ++i) {
      if (i == line.size() || line[i] == ',') {
        f.push_back(line.substr(start, i - start));
        start = i + 1;
      }
    }
    // The first field is only the key; the rest go through Row, so that both sides of the
    // comparison carry the same "*" marks.
    const std::string table = f[0];
    rows[table].push_back(Row(std::vector<std::string>(f.begin() + 1, f.end())));
  }
  // The order is that of the text, not of the numbers ("1,10" comes before "1,2"). That is enough,
  // because Rows sorts its own output the same way.
  for (auto &r : rows) std::sort(r.second.begin(), r.second.end());
  return rows;
}

std::string S(long v) { return std::to_string(v); }

// Gives the list in the form of Reference: kind, count and values as text, sorted. The order of
// the list's entries is therefore not tested through this helper; KeyedRows is the one that keeps
// it.
std::vector<std::string> Rows(const cv::StyleList *list) {
  std::vector<std::string> out;
  for (cv::StyleEntry *e = cv::FirstStyleListEntry(list); e; e = e->next) {
    switch (e->kind) {
      case cv::kEntryRegion:
        out.push_back(Row({"1", S(e->count), S(e->brush.pattern), S(e->brush.foreColor), S(e->brush.backColor),
                           S(e->borderPen.lineWidth), S(e->borderPen.pattern), S(e->borderPen.color)}));
        break;
      case cv::kEntryLine:
        out.push_back(Row({"2", S(e->count), S(e->linePen.lineWidth), S(e->linePen.pattern), S(e->linePen.color)}));
        break;
      case cv::kEntrySymbol:
        out.push_back(Row({"3", S(e->count), S(e->symbol.code), S(e->symbol.color), S(e->symbol.pointSize)}));
        break;
      default:
        // A kind without a case of its own becomes a row that no reference row equals, so the
        // comparison fails instead of passing over the entry.
        out.push_back("kind " + S(e->kind));
    }
  }
  std::sort(out.begin(), out.end());
  return out;
}

// Opens the five fixture tables before a test and closes all tables after it. A failed open is
// fatal in SetUp, so googletest skips the test's body but still runs TearDown.
class StyleLists : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char *t : {"world/countries.tab", "world/places.tab", "world/borders.tab", "us/states.tab",
                          "shapes/shapes.tab"})
      ASSERT_EQ(RunStatement("Open Table \"" + cvtest::FixturePath(t) + "\""), 1) << t;
  }
  void TearDown() override { CloseAll(); }
};

// For each table of the reference, checks first which of the two ways its styles are gathered and
// then that the gathered styles equal the reference.
TEST_F(StyleLists, TableCensusAgreesWithTheIndependentReader) {
  const auto reference = Reference();
  // Guards the loop below: without the reference file the map is empty and the test would pass
  // without comparing anything.
  ASSERT_EQ(reference.size(), 5u);
  // Region-only and line-only files whose style tables hold every style are served from
  // those tables; points, and regions beside lines with pens of their own, are read.
  const std::map<std::string, bool> scanned = {
      {"countries", false}, {"states", false}, {"borders", false}, {"places", true}, {"shapes", true}};
  for (const auto &r : reference) {
    SCOPED_TRACE(r.first);
    cv::TableRecord *table = cv::FindTable(r.first.c_str());
    ASSERT_NE(table, nullptr);
    // at() throws for a name missing from scanned, so a table added to the reference also needs
    // its entry there.
    EXPECT_EQ(cv::StoreStylesNeedScan(&cv::GetTableSourceRecord(table)->objects), scanned.at(r.first));
    cv::RowCursor cursor;
    ASSERT_EQ(cv::RowCursorOpen(&cursor, table), 1);
    cv::StyleList list;
    cv::StyleListOptions options{};
    options.kind = cv::kStyleListAllObjects;
    ASSERT_EQ(cv::InitStyleList(&list, &options, r.first.c_str()), 1);
    // The cursor has to stay open while the styles are gathered. It is closed before the rows are
    // compared, so the entries must not depend on it.
    EXPECT_EQ(cv::CollectTableStyles(&cursor, &list), 1);
    cv::RowCursorClose(&cursor);
    EXPECT_EQ(Rows(&list), r.second);
    cv::FreeStyleList(&list);
  }
}

// Lists each table twice with the same options, the second time with a sample callback, and
// expects equal rows from both passes.
TEST_F(StyleLists, ReadingTheObjectsGivesWhatTheStyleTablesGive) {
  // The same census of a table served from its style tables, once by reading every
  // object: a sample-text source forces the scan.
  for (const char *name : {"countries", "borders"}) {
    SCOPED_TRACE(name);
    cv::TableRecord *table = cv::FindTable(name);
    ASSERT_NE(table, nullptr);
    cv::StyleListOptions options{};
    options.kind = cv::kStyleListAllObjects;
    std::vector<std::string> got[2];
    // Starts at zero for each table and reaches the callback through its context pointer; a lambda
    // with a capture could not be passed as a plain function pointer.
    int samples = 0;
    for (int scan = 0; scan < 2; ++scan) {
      cv::StyleList list;
      cv::InitStyleList(&list, &options, name);
      if (scan)
        cv::SetStyleListSample(&list, [](void *context, char *buffer, int size) {
          // Counts the calls, so that the test sees how often a text was asked for and not only
          // which text arrived.
          ++*static_cast<int *>(context);
          std::snprintf(buffer, size, "first");
          return 1;
        }, &samples);
      cv::RowCursor cursor;
      ASSERT_EQ(cv::RowCursorOpen(&cursor, table), 1);
      EXPECT_EQ(cv::CollectTableStyles(&cursor, &list), 1);
      cv::RowCursorClose(&cursor);
      // Copied out as text, because the list is freed at the end of each pass while the comparison
      // needs both results.
      got[scan] = Rows(&list);
      if (scan) {
        ASSERT_NE(cv::FirstStyleListEntry(&list), nullptr);
        EXPECT_STREQ(cv::FirstStyleListEntry(&list)->label, "first");
      }
      cv::FreeStyleList(&list);
    }
    EXPECT_EQ(got[0], got[1]);
    EXPECT_EQ(samples, 1) << "one sample text per distinct style";
  }
}

TEST_F(StyleLists, LayerListFollowsTheRowsOfItsTable) {
  const std::string path = cvtest::TempDir() + "/styled_lines.tab";
  // CreateLine takes the current pen, so the pen is set before the rows are inserted. Both lines
  // get width 3, pattern 2 and colour 255, and should fall together into one style.
  for (const std::string &s : {
           "Create Table styled_lines (n Integer) File \"" + path + "\"",
           std::string("Create Map For styled_lines CoordSys Earth Projection 1, 104"),
           std::string("Set Style Pen MakePen(3, 2, 255)"),
           std::string("Insert Into styled_lines (n, obj) Values (1, CreateLine(0, 0, 1, 1))"),
           std::string("Insert Into styled_lines (n, obj) Values (2, CreateLine(1, 1, 2, 0))"),
           std::string("Commit Table styled_lines"),
           std::string("Map From styled_lines")}) {
    unsigned error = 0;
    ASSERT_EQ(RunStatement(s, &error), 1) << s << " error " << error;
  }
  cv::MapWindowRecord *map = FrontMapRecord();
  ASSERT_NE(map, nullptr);
  cv::LayerRecord *layer = cv::GetMapLayer(map, 0);
  ASSERT_NE(layer, nullptr);
  cv::StyleListOptions all{};
  all.kind = cv::kStyleListAllObjects;
  cv::StyleList *list = cv::GetLayerStyleList(layer, &all);
  ASSERT_NE(list, nullptr);
  EXPECT_STREQ(list->title, "styled_lines");
  // One entry for the two rows: kind 2, count 2, then width 3, pattern 2 and colour 255.
  EXPECT_EQ(Rows(list), std::vector<std::string>{"2,2,3,2,255"});
  // Compares pointers, not contents: equal options on unchanged rows have to return the very same
  // list.
  EXPECT_EQ(cv::GetLayerStyleList(layer, &all), list) << "kept while nothing changed";

  // An added row with another pen (pending, in the edit store) makes the list stale.
  ASSERT_EQ(RunStatement("Set Style Pen MakePen(1, 2, 65280)"), 1);
  ASSERT_EQ(RunStatement("Insert Into styled_lines (n, obj) Values (3, CreateLine(2, 0, 3, 1))"), 1);
  // The edit only marks the list. It stays attached to the layer, and the next GetLayerStyleList
  // call replaces its contents with those of the edited rows.
  ASSERT_NE(layer->styleList, nullptr);
  EXPECT_EQ(layer->styleList->stale, 1);
  list = cv::GetLayerStyleList(layer, &all);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(Rows(list), (std::vector<std::string>{"2,1,1,2,65280", "2,2,3,2,255"}));
  // A deleted row's style goes with it.
  ASSERT_EQ(RunStatement("Delete From styled_lines Where RowID = 1"), 1);
  // With rows 1 and 2 gone no object has the wide pen any more, so the entry has to vanish rather
  // than remain with a count of 0. Only the uncommitted third row is left.
  ASSERT_EQ(RunStatement("Delete From styled_lines Where RowID = 2"), 1);
  list = cv::GetLayerStyleList(layer, &all);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(Rows(list), std::vector<std::string>{"2,1,1,2,65280"});

  // The first style of each kind as the table's defaults.
  cv::StyleSet styles{};
  // Receives one bit for each kind of style that was found. The list now holds a single line
  // style, so just the line pen bit is expected, with the colour of the third row.
  std::uint8_t mask = 0;
  EXPECT_TRUE(cv::LayerStylesAsDefaults(layer, &styles, &mask));
  EXPECT_EQ(mask, cv::kDefaultLinePen);
  EXPECT_EQ(styles.linePen.color, 65280u);
  EXPECT_EQ(cv::GetDominantObjectKind(layer->table), 2);
  // Drops the uncommitted insert and both deletes, so the metadata check that follows starts from
  // the committed table.
  ASSERT_EQ(RunStatement("Rollback Table styled_lines"), 1);
  // A table of road shields is not listed by style.
  EXPECT_TRUE(cv::IsLegendVectorLayer(layer));
  ASSERT_EQ(RunStatement("Metadata Table styled_lines SetKey \"\\Shields\" To \"1\""), 1);
  EXPECT_FALSE(cv::IsLegendVectorLayer(layer));
}

TEST_F(StyleLists, DisplayModeGlobalListsTheOverride) {
  ASSERT_EQ(RunStatement("Map From shapes"), 1);
  cv::LayerRecord *layer = cv::GetMapLayer(FrontMapRecord(), 0);
  ASSERT_NE(layer, nullptr);
  // Gives one style of each kind for the whole layer, with values unlike each other so that a
  // mix-up between the line pen and the border pen would show.
  ASSERT_EQ(RunStatement("Set Map Layer 1 Display Global Global Line (2, 2, 255) Brush (2, 16711680, 0) "
                   "Pen (1, 2, 0) Symbol (35, 65280, 14)"), 1);
  cv::StyleListOptions all{};
  all.kind = cv::kStyleListAllObjects;
  cv::StyleList *list = cv::GetLayerStyleList(layer, &all);
  ASSERT_NE(list, nullptr);
  // The count is -1 because these styles come from the override and not from counted objects. The
  // brush has pattern 2, so Row turns its back colour 0 into "*".
  EXPECT_EQ(Rows(list), (std::vector<std::string>{"1,-1,2,16711680,*,1,2,0", "2,-1,2,2,255", "3,-1,35,65280,14"}));
  // An override that draws nothing yields no list.
  ASSERT_EQ(RunStatement("Set Map Layer 1 Display Global Global Line (1, 1, 0) Brush (1, 0, 0) Pen (1, 1, 0) "
                   "Symbol (31, 0, 12)"), 1);
  EXPECT_EQ(cv::GetLayerStyleList(layer, &all), nullptr);
  // The list built for the earlier override must not stay behind on the layer either.
  EXPECT_EQ(layer->styleList, nullptr);
}

// A list keyed by values as "label|style" rows, in the list's order; collections are
// compared by their region part, as the independent reader gives them.
std::vector<std::string> KeyedRows(const cv::StyleList *list) {
  // Not sorted, unlike Rows, since the order of the values is part of what the tests check. Counts
  // are left out; KeyedCounts covers those.
  std::vector<std::string> out;
  for (cv::StyleEntry *e = cv::FirstStyleListEntry(list); e; e = e->next) {
    // Stays empty for an entry of another kind, which then appears as "label|" and fails the
    // comparison instead of being dropped.
    std::string style;
    if (e->kind == cv::kEntryRegion || e->kind == cv::kEntryCollection)
      style = Row({"1", S(e->brush.pattern), S(e->brush.foreColor), S(e->brush.backColor),
                   S(e->borderPen.lineWidth), S(e->borderPen.pattern), S(e->borderPen.color)});
    else if (e->kind == cv::kEntryLine)
      style = Row({"2", S(e->linePen.lineWidth), S(e->linePen.pattern), S(e->linePen.color)});
    else if (e->kind == cv::kEntrySymbol)
      style = Row({"3", S(e->symbol.code), S(e->symbol.color), S(e->symbol.pointSize)});
    out.push_back(std::string(e->label) + "|" + style);
  }
  return out;
}

// Reduces each entry to "label=count" in the list's order, for tests where grouping and order
// matter and the styles do not.
std::vector<std::string> KeyedCounts(const cv::StyleList *list) {
  std::vector<std::string> out;
  for (cv::StyleEntry *e = cv::FirstStyleListEntry(list); e; e = e->next)
    out.push_back(std::string(e->label) + "=" + S(e->count));
  return out;
}

// Options for a list keyed by the values of an expression. They start zeroed, so two calls with
// the same text give equal options and the layer can keep its list; snprintf cuts a text longer
// than the field.
cv::StyleListOptions ByValue(const char *expression) {
  cv::StyleListOptions o{};
  o.kind = cv::kStyleListByValue;
  o.lookup = cv::kStyleListKeyLookup;
  std::snprintf(o.expression, sizeof o.expression, "%s", expression);
  return o;
}

TEST_F(StyleLists, ListByValuesAgreesWithTheIndependentReader) {
  std::vector<std::string> expected;
  {
    std::ifstream in(std::string(CV_SOURCE_DIR) + "/core/tests/map/data/style_by_kind.csv");
    std::string line;
    while (std::getline(in, line)) {
      if (line.empty() || line[0] == '#') continue;
      // The label ends at the first comma and the style follows it: "x,2,1,2,0" becomes
      // "x|2,1,2,0". The rows are not sorted, so the file's order is the order expected of the
      // list.
      const std::size_t comma = line.find(',');
      std::vector<std::string> f;
      std::size_t start = comma + 1;
      for (std::size_t i = start; i <= line.size(); ++i)
        if (i == line.size() || line[i] == ',') {
          f.push_back(line.substr(start, i - start));
          start = i + 1;
        }
      expected.push_back(line.substr(0, comma) + "|" + Row(f));
    }
  }
  // Catches a missing or shortened reference file before its rows are compared.
  ASSERT_EQ(expected.size(), 12u);
  ASSERT_EQ(RunStatement("Map From shapes"), 1);
  cv::LayerRecord *layer = cv::GetMapLayer(FrontMapRecord(), 0);
  ASSERT_NE(layer, nullptr);
  // Puts the table on a known row, because building the list reads rows too and the check further
  // down expects to find row 5 again.
  ASSERT_EQ(RunStatement("Fetch Rec 5 From shapes"), 1);
  const cv::StyleListOptions options = ByValue("kind");
  cv::StyleList *list = cv::GetLayerStyleList(layer, &options);
  ASSERT_NE(list, nullptr);
  EXPECT_STREQ(list->title, "shapes");
  // The text object and the row without an object give no entry; every other value one,
  // in the values' order, styled by its first row.
  EXPECT_EQ(KeyedRows(list), expected);
  EXPECT_EQ(cv::GetLayerStyleList(layer, &options), list) << "kept while nothing changed";
  // The table's current row is where the program left it.
  EXPECT_EQ(cv::GetCurrentRowId(layer->table, nullptr), 5);

  // Other options make another list; an expression that cannot be prepared gives none and
  // leaves no error behind.
  const cv::StyleListOptions byId = ByValue("id > 6");
  list = cv::GetLayerStyleList(layer, &byId);
  ASSERT_NE(list, nullptr);
  // A logical expression gives at most two values, labelled F and T, with false first. Together
  // the counts cover 16 rows, those whose objects can be listed.
  EXPECT_EQ(KeyedCounts(list), (std::vector<std::string>{"F=6", "T=10"}));
  // Three ways to fail: an unknown column, an unfinished expression and no expression at all. Each
  // must also remove the list left from the options before it, and the error code must be 0 again.
  for (const char *bad : {"no_such_column", "kind +", ""}) {
    SCOPED_TRACE(bad);
    const cv::StyleListOptions o = ByValue(bad);
    EXPECT_EQ(cv::GetLayerStyleList(layer, &o), nullptr);
    EXPECT_EQ(layer->styleList, nullptr);
    EXPECT_EQ(cv::GetErrorCode(), 0);
  }
}

TEST_F(StyleLists, ListByValuesFollowsEdits) {
  const std::string path = cvtest::TempDir() + "/keyed_lines.tab";
  // Row 1 has value 10 and colour 16711680; rows 2 and 3 have values 9 and 10 and colour 255. The
  // two rows of value 10 differ in pen, which shows whose style is taken. Row 4 has a value but no
  // object.
  for (const std::string &s : {
           "Create Table keyed_lines (n Integer, zone Char(8)) File \"" + path + "\"",
           std::string("Create Map For keyed_lines CoordSys Earth Projection 1, 104"),
           std::string("Set Style Pen MakePen(2, 2, 16711680)"),
           std::string("Insert Into keyed_lines (n, zone, obj) Values (10, \"b\", CreateLine(0, 0, 1, 1))"),
           std::string("Set Style Pen MakePen(3, 2, 255)"),
           std::string("Insert Into keyed_lines (n, zone, obj) Values (9, \"A\", CreateLine(1, 1, 2, 0))"),
           std::string("Insert Into keyed_lines (n, zone, obj) Values (10, \"a\", CreateLine(2, 0, 3, 1))"),
           std::string("Insert Into keyed_lines (n, zone) Values (2, \"c\")"),
           std::string("Commit Table keyed_lines"),
           std::string("Map From keyed_lines")}) {
    unsigned error = 0;
    ASSERT_EQ(RunStatement(s, &error), 1) << s << " error " << error;
  }
  cv::LayerRecord *layer = cv::GetMapLayer(FrontMapRecord(), 0);
  ASSERT_NE(layer, nullptr);
  // Numbers in numeric order (9 before 10), each styled by its first row; the row
  // without an object is not counted.
  const cv::StyleListOptions byN = ByValue("n");
  cv::StyleList *list = cv::GetLayerStyleList(layer, &byN);
  ASSERT_NE(list, nullptr);
  // As text "10" would come before "9", so this order shows that the values are compared as
  // numbers. Value 2 is missing because its only row has no object.
  EXPECT_EQ(KeyedCounts(list), (std::vector<std::string>{"9=1", "10=2"}));
  ASSERT_NE(cv::FirstStyleListEntry(list), nullptr);
  EXPECT_EQ(cv::FirstStyleListEntry(list)->linePen.color, 255u);
  EXPECT_EQ(cv::FirstStyleListEntry(list)->next->linePen.color, 16711680u) << "the first row of 10, not the last";
  // Values of an expression over several columns.
  const cv::StyleListOptions byText = ByValue("zone + \":\" + Str$(n)");
  list = cv::GetLayerStyleList(layer, &byText);
  ASSERT_NE(list, nullptr);
  // The three rows with objects give b:10, A:9 and a:10, all different, so none of them are
  // merged.
  EXPECT_EQ(KeyedCounts(list).size(), 3u);

  // A pending insert with a new value and an update that moves a row to another value:
  // the list is marked stale and built again from the edited rows.
  list = cv::GetLayerStyleList(layer, &byN);
  // Asking with byN again replaces the list of the text expression, so the edits below meet a list
  // built with the options that are used to read it afterwards.
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(RunStatement("Set Style Pen MakePen(1, 2, 65280)"), 1);
  ASSERT_EQ(RunStatement("Insert Into keyed_lines (n, zone, obj) Values (1, \"d\", CreateLine(3, 1, 4, 0))"), 1);
  ASSERT_NE(layer->styleList, nullptr);
  EXPECT_EQ(layer->styleList->stale, 1);
  // Row 1 moves from value 10 to 9. From 9=1 and 10=2 the counts become 9=2 and 10=1, and the
  // pending insert adds 1=1 at the front.
  ASSERT_EQ(RunStatement("Update keyed_lines Set n = 9 Where RowID = 1"), 1);
  list = cv::GetLayerStyleList(layer, &byN);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(KeyedCounts(list), (std::vector<std::string>{"1=1", "9=2", "10=1"}));
  // The first entry is now value 1, styled by the row that is not yet committed.
  EXPECT_EQ(cv::FirstStyleListEntry(list)->linePen.color, 65280u);
  unsigned error = 0;
  // Row 3 is the last row with value 10, so the whole entry has to go, not just its count.
  ASSERT_EQ(RunStatement("Delete From keyed_lines Where RowID = 3", &error), 1) << error;
  list = cv::GetLayerStyleList(layer, &byN);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(KeyedCounts(list), (std::vector<std::string>{"1=1", "9=2"}));
  ASSERT_EQ(RunStatement("Rollback Table keyed_lines"), 1);
}

// Checks the default label twice for each table, as text and as compiled code, and then evaluates
// the compiled form on a row.
TEST_F(StyleLists, DefaultLabelExpression) {
  struct Case {
    std::string create;  // empty: a fixture table
    const char *table;
    // The expected text. The Char column s wins although it stands last; without one, the Date
    // column d is taken over the Logical before it and the Float after it; a table with nothing
    // but a Logical falls back to its object.
    const char *text;
  } cases[] = {
      {"", "countries", "name"},
      {"", "shapes", "kind"},
      {"Create Table numbers_first (flag Logical, d Date, x Float, s Char(5)) File \"" + cvtest::TempDir() +
           "/numbers_first.tab\"", "numbers_first", "s"},
      {"Create Table only_numbers (flag Logical, d Date, x Float) File \"" + cvtest::TempDir() +
           "/only_numbers.tab\"", "only_numbers", "d"},
      {"Create Table only_flags (flag Logical) File \"" + cvtest::TempDir() + "/only_flags.tab\"", "only_flags",
       "str$(obj)"},
  };
  for (Case &c : cases) {
    SCOPED_TRACE(c.table);
    if (!c.create.empty()) {
      ASSERT_EQ(RunStatement(c.create), 1);
      // Makes the new table mappable, which gives it the obj column that the str$(obj) fallback
      // refers to.
      ASSERT_EQ(RunStatement(std::string("Create Map For ") + c.table + " CoordSys Earth Projection 1, 104"), 1);
    }
    cv::TableRecord *t = cv::FindTable(c.table);
    ASSERT_NE(t, nullptr);
    char text[64];
    ASSERT_EQ(cv::DefaultLabelExpressionText(t, text, sizeof text), 1);
    if (c.text) {
      EXPECT_STREQ(text, c.text);
    }
    cv::MemHandle code = cv::DefaultLabelExpression(t);
    ASSERT_NE(code, nullptr);
    // The compiled code belongs to the caller, who frees it through the handle's address.
    ffree2(&code);
  }
  // The compiled label reads the table's current row.
  cv::TableRecord *countries = cv::FindTable("countries");
  // Has to come before the evaluation: the code holds no row of its own and reads whichever row is
  // current at that moment.
  ASSERT_EQ(RunStatement("Fetch Rec 5 From countries"), 1);
  cv::MemHandle code = cv::DefaultLabelExpression(countries);
  ASSERT_NE(code, nullptr);
  char value[128] = "";
  EXPECT_EQ(cv::EvaluateToText(static_cast<const cv::ExpressionCode *>(code), value, sizeof value, 0), 1);
  EXPECT_STREQ(value, "United States of America");
  ffree2(&code);
}

// Builds a metadata tree in memory for each case, so no table or fixture is needed. A kind of
// style counts only when every key it needs is there, as the line pen with and without its colour
// shows. An empty border style or colour is accepted, an empty border pattern is not.
TEST(DefaultStyles, CompleteKindsInMetadata) {
  struct Case {
    const char *label;
    std::vector<std::pair<const char *, const char *>> keys;
    std::uint16_t expected;
  } cases[] = {
      {"empty", {}, 0},
      {"line pen", {{"LinePen\\LineWidth", "1"}, {"LinePen\\LineStyle", "0"}, {"LinePen\\Color", "0"},
                    {"LinePen\\Pattern", "2"}}, 1},
      {"line pen without a colour", {{"LinePen\\LineWidth", "1"}, {"LinePen\\LineStyle", "0"},
                                     {"LinePen\\Pattern", "2"}}, 0},
      {"region with an empty border style and colour",
       {{"Pen\\LineWidth", "1"}, {"Pen\\LineStyle", ""}, {"Pen\\Color", ""}, {"Pen\\Pattern", "2"},
        {"Brush\\Pattern", "2"}, {"Brush\\Forecolor", "255"}, {"Brush\\Backcolor", "0"}}, 1},
      {"region with an empty pattern", {{"Pen\\LineWidth", "1"}, {"Pen\\LineStyle", "0"}, {"Pen\\Color", "0"},
                                        {"Pen\\Pattern", ""}, {"Brush\\Pattern", "2"}, {"Brush\\Forecolor", "255"},
                                        {"Brush\\Backcolor", "0"}}, 0},
      {"vector symbol", {{"Symbol\\Type", "0"}, {"Symbol\\Pointsize", "12"}, {"Symbol\\Color", "255"}}, 1},
      {"symbol type 3", {{"Symbol\\Type", "3"}, {"Symbol\\Pointsize", "12"}, {"Symbol\\Color", "255"}}, 0},
      {"font symbol without its font", {{"Symbol\\Type", "1"}, {"Symbol\\Pointsize", "12"}, {"Symbol\\Color", "1"},
                                        {"Symbol\\Code", "65"}}, 0},
      {"bitmap symbol", {{"Symbol\\Type", "2"}, {"Symbol\\Pointsize", "12"}, {"Symbol\\Color", "1"},
                         {"Symbol\\Bitmap\\Name", "pin.bmp"}, {"Symbol\\Bitmap\\OverrideColor", "FALSE"},
                         {"Symbol\\Bitmap\\Transparent", "TRUE"}, {"Symbol\\Bitmap\\NativeSize", "FALSE"}}, 1},
  };
  for (const Case &c : cases) {
    cv::MetadataNode *tree = cv::NewMetadataNode();
    ASSERT_NE(tree, nullptr);
    // The case keys are relative; the prefix puts them under \DefaultStyles\, so "Pen\Pattern" is
    // stored as \DefaultStyles\Pen\Pattern.
    for (const auto &k : c.keys)
      ASSERT_EQ(cv::SetMetadataKeyPath(tree, (std::string("\\DefaultStyles\\") + k.first).c_str(), k.second), 1)
          << c.label << " " << k.first;
    EXPECT_EQ(cv::TableHasDefaultStyles(tree), c.expected) << c.label;
    cv::FreeMetadataTree(tree);
  }
  // No metadata at all counts as no default styles.
  EXPECT_EQ(cv::TableHasDefaultStyles(nullptr), 0);
}

// Writes a set of styles with only the line pen marked as kept and reads it back: the pen must
// return as written, the brush and symbol as the current ones.
TEST(DefaultStyles, WrittenStylesReadBackWithCurrentOnesForUnkeptKinds) {
  cv::MetadataNode *tree = cv::NewMetadataNode();
  ASSERT_NE(tree, nullptr);
  // The current styles are shared by the whole program, so a style set by an earlier test could
  // otherwise reach the values compared below.
  cv::ResetCurrentStyles();
  cv::StyleSet current = *cv::GetCurrentStyles();
  cv::StyleSet mine = current;
  mine.linePen = cv::PenStyle{4, 5, 0, 0x00FF00};
  // The brush is changed as well but not named in the mask. If it were written all the same,
  // pattern 8 would come back instead of the current pattern.
  mine.brush.pattern = 8;
  mine.brush.foreColor = 0x0000FF;
  EXPECT_EQ(cv::WriteTableDefaultStyles(tree, &mine, cv::kDefaultLinePen), 1);
  EXPECT_NE(cv::TableHasDefaultStyles(tree), 0);
  char value[32];
  // Writing the styles also sets this key. The return value is only required not to be negative,
  // as the text itself is checked next.
  ASSERT_GE(cv::GetMetadataValue(tree, "\\IsReadOnly", value, sizeof value), 0);
  EXPECT_STREQ(value, "FALSE");
  // Starts zeroed, so the current brush and symbol can only have got into it through the read.
  cv::StyleSet back{};
  std::uint8_t flags = 0;
  cv::ReadDefaultStylesMetadata(tree, &back, &flags);
  EXPECT_EQ(back.linePen.lineWidth, 4) << "kept";
  EXPECT_EQ(back.linePen.pattern, 5);
  EXPECT_EQ(back.linePen.color, 0x00FF00u);
  EXPECT_EQ(back.brush.pattern, current.brush.pattern) << "not kept: the current brush";
  EXPECT_EQ(back.brush.foreColor, current.brush.foreColor);
  EXPECT_EQ(back.symbol.code, current.symbol.code);
  cv::FreeMetadataTree(tree);
  // Without a tree there is nowhere to write, and the result is 0 rather than 1.
  EXPECT_EQ(cv::WriteTableDefaultStyles(nullptr, &mine, 0), 0);
}

// The result is a code for the kind that prevails: 3 for the regions of countries, 1 for the
// points of places and 2 for the lines of borders.
TEST_F(StyleLists, DominantKindAndLegendLayers) {
  EXPECT_EQ(cv::GetDominantObjectKind(cv::FindTable("countries")), 3);
  EXPECT_EQ(cv::GetDominantObjectKind(cv::FindTable("places")), 1);
  EXPECT_EQ(cv::GetDominantObjectKind(cv::FindTable("borders")), 2);
}

}  // namespace
