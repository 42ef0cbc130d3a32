// The spatial extension on SQL Server through the scripted driver: its vocabulary of
// predicates and functions, the spatial condition through the column's index function or
// the box literal, and the procedures that make a table spatial and drop it, with every
// name and value quoted.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/error_stack.h"
#include "foundation/message_ids.h"
#include "scripted_server_support.h"
#include "servers/server_layer.h"
#include "server_test_support.h"
#include "servers/spatial/sf_vocabulary.h"
#include "servers/spatial/sqlserver_sf.h"
#include "test_support.h"

namespace {
namespace sqlserver_sf_test {

using Texts = std::vector<std::string>;

// Compares the generated SQL as whole text, so a changed blank, quote or order of statements makes
// a test fail. The vocabulary and select-item tests call their functions directly on small cases;
// the others open a ScriptedServer with this banner plus the answers the test needs, and most read
// back from Sent() what was asked. An SfLayer names the table, its column and key, and an
// SfQueryState carries what one build settled into the next.
const char kSqlServer[] = "dbms SQL Server SF\nversion 15.00.2000\nuser dbo\ndatabase gis\n";

// Letter case does not matter, and a name inside a string literal does not count. ST_Area gives a
// number and is no predicate. What follows a name matters: ZT_IS_ZT_CURVE is found before a blank,
// not before a parenthesis.
TEST(SfVocabulary, PredicatesAreFoundAsWordsOfTheCondition) {
  struct Case {
    const char *condition;
    bool found;
  } const cases[] = {{"a = 1 and (ZT_IS_CLOSED(t.g) = 1)", true},
                     {"st_overlaps(t.g, ?)", true},
                     {"ZT_IS_ZT_CURVE(t.g) = 1", false},
                     {"ZT_IS_ZT_CURVE t.g", true},
                     {"name = 'ZT_ABOVE(x)'", false},
                     {"ST_Area(t.g) > 5", false},
                     {"", false}};
  for (const Case &c : cases) EXPECT_EQ(cv::HasSpatialPredicate(c.condition), c.found) << c.condition;
}

// The form of an item decides as well as its name: BUFFER counts alone but not with arguments,
// while ZT_EXTRACT_AT is both geometry and scalar alone and geometry only when called.
TEST(SfVocabulary, SelectItemsThatGiveGeometriesOrScalars) {
  struct Case {
    const char *item;
    bool geometry, scalar;
    int classBefore, classAfter;
  } const cases[] = {
      {"BUFFER", true, false, 0, 3},
      {"BUFFER(t.g, 5)", false, false, 0, 0},
      {"\"zt_centroid\"(t.g)", true, false, 2, 3},
      {"ZT_CENTROID(t.g)", true, false, 0, 0},
      {"ZT_AS_PATHS(t.g)", true, false, 1, 1},
      {"st_area(t.g)", false, true, 2, 2},
      {"ZT_EXTRACT_AT(t.g)", true, false, 3, 3},
      {"ZT_EXTRACT_AT", true, true, 3, 3},
      {"NAME", false, false, 2, 2}};
  for (const Case &c : cases) {
    int geometryClass = c.classBefore;
    double number = 14.2;
    EXPECT_EQ(cv::IsGeometryFunctionItem(c.item, "\"", &geometryClass, &number), c.geometry) << c.item;
    EXPECT_EQ(cv::IsScalarSpatialFunction(c.item, "\""), c.scalar) << c.item;
    EXPECT_EQ(geometryClass, c.classAfter) << c.item;
    // The number changes only together with the class: BUFFER goes from 0 to 3 and 14.2 becomes
    // 14.3, while ZT_EXTRACT_AT starts at 3 and leaves 14.2.
    EXPECT_DOUBLE_EQ(number, c.classAfter != c.classBefore ? 14.3 : 14.2) << c.item;
  }
  EXPECT_TRUE(cv::UsesSpatialFunctions({"NAME", "ST_X(t.g)"}, "", "\""));
  EXPECT_FALSE(cv::UsesSpatialFunctions({"NAME"}, "POP > 5", "\""));
}

TEST(SfSelectItem, MovesOrReplacesTheGeometryItem) {
  cv::SfLayer layer;
  layer.column = "SHAPE";
  Texts items = {"A", "OBJ", "B"};
  // Each call works on the list the one before it left. With false the item at index 1 moves to
  // the end unchanged; with true it gives way to the quoted column, also put at the end.
  ASSERT_TRUE(cv::AddSfGeometrySelectItem(&items, 1, "T", "\"", &layer, false));
  EXPECT_EQ(items, (Texts{"A", "B", "OBJ"}));
  ASSERT_TRUE(cv::AddSfGeometrySelectItem(&items, 2, "T", "\"", &layer, true));
  EXPECT_EQ(items, (Texts{"A", "B", "T.\"SHAPE\""}));
  // Without a layer the name SF_GEOMETRY is used, and an empty alias gives no prefix.
  ASSERT_TRUE(cv::AddSfGeometrySelectItem(&items, 0, "", "\"", nullptr, true));
  EXPECT_EQ(items, (Texts{"B", "T.\"SHAPE\"", "\"SF_GEOMETRY\""}));
  EXPECT_FALSE(cv::AddSfGeometrySelectItem(&items, 3, "", "\"", nullptr, true));
}

TEST(SfCondition, UsesTheIndexFunctionWhereTheExtensionListsOne) {
  // Only ROADS gets a row. The wildcard answer has columns but no rows, which is how PARKS comes
  // out without an index function.
  cvtest::ScriptedServer s("SCRIPTED", std::string(kSqlServer) +
                                           "when select id_column, udf_name from fn_sf_udfs('dbo', 'ROADS', "
                                           "'SHAPE') where udf_type = 'p'\ncolumns ID char 30, UDF char 60\n"
                                           "row SW_MEMBER | roads_shape_p\n"
                                           "when select id_column, udf_name from fn_sf_udfs*\ncolumns ID char 30, "
                                           "UDF char 60\n");
  ASSERT_TRUE(s.connection());
  cv::SfLayer layer{"dbo", "ROADS", "SHAPE", "ID", "", ""};
  cv::SfQueryState query;
  std::string where;
  cv::BuildSfSpatialCondition(s.connection(), &query, &layer, "T", false, false, "1", "2", "3", "4", &where);
  // The column compared is SW_MEMBER from the server's row, not the layer's key ID; the box itself
  // is handed back in boxParameter.
  EXPECT_EQ(where, "T.\"SW_MEMBER\" = \"gis\".\"dbo\".\"roads_shape_p\".\"member\"");
  EXPECT_EQ(query.boxParameter, "ST_Spatial(ZT_Box(ST_Point(1,2),ST_Point(3,4)))");
  EXPECT_FALSE(query.extensionSyntax);
  std::string from = "\"dbo\".\"ROADS\" T";
  cv::AddSfIndexFunctionToFrom(&from, where, layer);
  // The second call must add nothing, or the function would stand twice in the FROM list.
  cv::AddSfIndexFunctionToFrom(&from, where, layer);
  EXPECT_EQ(from, "\"dbo\".\"ROADS\" T,\"gis\".\"dbo\".\"roads_shape_p\"(?, 'ST_Overlaps', 1)");
  // A table without an index function, and a query already in the extension's syntax,
  // get the overlap with the box.
  cv::SfLayer plain{"dbo", "PARKS", "SHAPE", "ID", "", ""};
  cv::SfQueryState second;
  std::string other;
  cv::BuildSfSpatialCondition(s.connection(), &second, &plain, "P", true, false, "1", "2", "3", "4", &other);
  EXPECT_EQ(other, "ST_Overlaps(P.\"SHAPE\", ST_Spatial('ZT_Box(ST_Point(1,2),ST_Point(3,4))'))");
  EXPECT_TRUE(second.extensionSyntax);
  EXPECT_TRUE(second.holderHasObject);
  std::string again;
  s.Forget();
  // ROADS has an index function, yet second still has extensionSyntax set by the PARKS build, so
  // the overlap form is used. Forget() makes the empty Sent() below speak for this call alone.
  cv::BuildSfSpatialCondition(s.connection(), &second, &layer, "T", false, false, "1", "2", "3", "4", &again);
  EXPECT_EQ(again.rfind("ST_Overlaps(T.\"SHAPE\"", 0), 0u);
  EXPECT_TRUE(s.Sent().empty()) << "the extension is not asked again";
}

TEST(SfTables, SpatializingAndDroppingQuoteTheirArguments) {
  cvtest::ScriptedServer s("SCRIPTED", std::string(kSqlServer) + "when exec sp_sf_create_rtree*\nerror no rtree\n"
                                                                    "when drop table*\nerror still in use\n");
  ASSERT_TRUE(s.connection());
  cv::SfLayer layer{"dbo", "O'Hare", "SHAPE", "ID", "", ""};
  cv::ClearErrors();
  // The r-tree is refused after the column was spatialized, so the call gives 0 and takes that
  // step back: the first despatialize in the list below.
  EXPECT_EQ(cv::MakeSfTableSpatial(s.connection(), layer), 0);
  EXPECT_TRUE(cv::HasError(cv::kMsgSfRtreeFailed));
  cv::ClearErrors();
  EXPECT_EQ(cv::DropSfTable(s.connection(), layer), 0) << "the server's refusal is reported";
  EXPECT_TRUE(cv::HasError(956));
  cv::ClearErrors();
  cv::SfLayer keyless{"dbo", "T", "SHAPE", "", "", ""};
  // Without a key column the sp_sf procedures are skipped and only the drop table goes out.
  cv::DropSfTable(s.connection(), keyless);
  cv::ClearErrors();
  // In a procedure argument the apostrophe is doubled, O''Hare; in the double-quoted table name it
  // stays single.
  EXPECT_EQ(s.Sent(), (Texts{"exec sp_sf_spatialize_column 'dbo', 'O''Hare','SHAPE', 'ID'",
                             "exec sp_sf_create_rtree 'dbo', 'O''Hare','SHAPE', 'ID', null, null, null",
                             "exec sp_sf_despatialize_column 'dbo', 'O''Hare','SHAPE', 'ID'",
                             "exec sp_sf_drop_rtree 'dbo', 'O''Hare','SHAPE', 'ID'",
                             "exec sp_sf_despatialize_column 'dbo', 'O''Hare','SHAPE', 'ID'",
                             "drop table \"dbo\".\"O'Hare\"", "drop table \"dbo\".\"T\""}));
}

TEST(SfTables, IdentityKeysAreAskedOfTheServer) {
  const std::string columns = "columns Q char 30, O char 30, T char 30, C char 30, D integer, TYPE char 30\n";
  cvtest::ScriptedServer s("SCRIPTED", std::string(kSqlServer) +
                                           "when exec sp_columns @table_name = 'ROADS', @table_owner = 'dbo', "
                                           "@column_name = 'ID'\n" + columns + "row gis | dbo | ROADS | ID | 4 | int identity\n"
                                           "when exec sp_columns @table_name = 'PARKS'*\n" + columns +
                                           "row gis | dbo | PARKS | ID | 4 | int\n"
                                           "when exec sp_columns*\nerror no such table\n");
  ASSERT_TRUE(s.connection());
  // The type text decides: "int identity" for ROADS gives true, plain "int" for PARKS gives false.
  EXPECT_TRUE(cv::IsIdentityKeyColumn(s.connection(), "dbo", "ROADS", "ID"));
  EXPECT_FALSE(cv::IsIdentityKeyColumn(s.connection(), "dbo", "PARKS", "ID"));
  EXPECT_FALSE(cv::IsIdentityKeyColumn(s.connection(), "dbo", "GONE", "ID"));
  // A failed lookup counts as no identity key and leaves no error behind for the caller.
  EXPECT_EQ(cv::GetLastErrorCode(), 0);
  EXPECT_EQ(s.Sent().back(), "exec sp_columns @table_name = 'GONE', @table_owner = 'dbo', @column_name = 'ID'");
}

}  // namespace sqlserver_sf_test
}  // namespace
