// Oracle Spatial through the scripted driver: the program's own connect, execute and
// fetch paths send their texts to a driver that answers as an Oracle server would, and the
// texts it was sent are compared whole. Detection of the Spatial option, versions, the
// catalog probes, table creation with its metadata row and index, and dropping.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "coordsys/coordsys.h"
#include "foundation/error_stack.h"
#include "foundation/message_ids.h"
#include "scripted_server_support.h"
#include "servers/server_layer.h"
#include "server_test_support.h"
#include "servers/oracle/oracle_spatial.h"
#include "servers/oracle/oracle_tables.h"
#include "test_support.h"

namespace {
namespace oracle_connection_test {

using Texts = std::vector<std::string>;

// The common head of the scripts below: it answers the two probes that make a connection
// Oracle_Spatial with version 19. It ends in a newline so that a test can append its own rules
// directly.
const char kSpatialOracle19[] =
    "dbms Oracle\nversion 19.0.0.0.0\nuser scott\n"
    "when select value from v$option where parameter='Spatial'\ncolumns VALUE char 64\nrow TRUE\n"
    "when select sdo_version() from dual\ncolumns V char 32\nrow 19.0.0.0.0\n";

// Tests the scripted driver itself, with a server that is not Oracle: a pattern with "*", a NULL
// value, and a rule that answers with an error.
TEST(ScriptedDriver, AnswersStatementsOfTheLanguageAndRecordsThem) {
  cvtest::ScriptedServer s("SCRIPTED",
                           "dbms Scripted\nversion 2.5\n"
                           "when select name, pop from towns where *\ncolumns NAME char 20, POP float\n"
                           "row Bergen | 285000\nrow Oslo | NULL\n"
                           "when delete from towns*\nerror ORA-01031: insufficient privileges\n");
  ASSERT_TRUE(s.connection());
  const std::string n = std::to_string(s.number());
  // The evaluated result is the statement's number as text, which is pasted into the commands
  // below; a failure gives "<error>" instead.
  const std::string st = cvtest::ServerEval("Server_Execute(" + n + ", \"select name, pop from towns where pop > 0\")");
  ASSERT_NE(st, "<error>");
  // The variables are bound before the first fetch, because it is the fetch that writes the row's
  // values into them.
  ASSERT_TRUE(cvtest::ServerRun("Dim sdName As String"));
  ASSERT_TRUE(cvtest::ServerRun("Dim sdPop As Float"));
  ASSERT_TRUE(cvtest::ServerRun("Dim sdLength As Integer"));
  ASSERT_TRUE(cvtest::ServerRun("Server " + st + " Bind Column 1 To sdName, sdLength"));
  // Both columns share one length variable; its content is not checked.
  ASSERT_TRUE(cvtest::ServerRun("Server " + st + " Bind Column 2 To sdPop, sdLength"));
  ASSERT_TRUE(cvtest::ServerRun("Server " + st + " Fetch Next"));
  EXPECT_EQ(cvtest::ServerEval("sdName"), "Bergen");
  EXPECT_EQ(cvtest::ServerEval("sdPop"), "285000");
  EXPECT_TRUE(cvtest::ServerRun("Server " + st + " Fetch Next"));
  // The second row has NULL for POP, so only its name is compared.
  EXPECT_EQ(cvtest::ServerEval("sdName"), "Oslo");
  EXPECT_TRUE(cvtest::ServerRun("Server " + st + " Close"));
  // The variables are removed so that they do not outlive the test.
  cvtest::ServerRun("Undim sdName");
  cvtest::ServerRun("Undim sdPop");
  cvtest::ServerRun("Undim sdLength");
  // The server's refusal is the statement's failure, with the server's own words.
  EXPECT_EQ(cvtest::ServerEval("Server_Execute(" + n + ", \"delete from towns\")"), "<error>");
  const auto errors = cvtest::PostedErrors();
  ASSERT_FALSE(errors.empty());
  // The newest error is the last in the list, and its first argument holds the text from the
  // script's error rule.
  EXPECT_EQ(errors.back().arg1, "ORA-01031: insufficient privileges");
  cv::ClearErrors();
  // The refused statement is recorded too. Binding, fetching and closing add nothing to the list.
  EXPECT_EQ(s.Sent(), (Texts{"select name, pop from towns where pop > 0", "delete from towns"}));
}

// `script` holds only the rules that differ; the test puts the common Oracle head in front. An
// empty `version` means that no Spatial version is known. `name` becomes part of the test's name
// and so must be unique and made of letters and digits.
struct DetectionCase {
  const char *name;
  const char *toolkit;
  const char *script;
  const char *dbms;
  const char *version;
};

class OracleDetection : public ::testing::TestWithParam<DetectionCase> {};

// The probes run while the connection is made, so the script must be complete before the server is
// constructed.
TEST_P(OracleDetection, NamesTheServerAndItsSpatialVersion) {
  const DetectionCase &k = GetParam();
  cvtest::ScriptedServer s(k.toolkit, std::string("dbms Oracle\nversion 10.2.0.1.0\nuser scott\n") + k.script);
  ASSERT_TRUE(s.connection());
  EXPECT_STREQ(s.connection()->dbmsName, k.dbms);
  EXPECT_EQ(cv::OracleSpatialVersion(s.connection()), k.version);
  // Probes that failed leave nothing behind.
  EXPECT_EQ(cv::GetLastErrorCode(), 0);
}

const char kOption[] = "when select value from v$option where parameter='Spatial'\ncolumns VALUE char 64\nrow TRUE\n";

// The first two cases get a version, the second only after sdo_version() has failed and
// sdo_admin.sdo_version() was asked. In the third neither version query has a rule in a strict
// script: the option alone still makes the server Oracle_Spatial, with an empty version. An option
// query without rows leaves plain Oracle, and so does a toolkit other than ORAINET, even where the
// option would answer TRUE.
INSTANTIATE_TEST_SUITE_P(
    Cases, OracleDetection,
    ::testing::Values(
        DetectionCase{"Version", "ORAINET", "when select value from v$option where parameter='Spatial'\n"
                                            "columns VALUE char 64\nrow TRUE\n"
                                            "when select sdo_version() from dual\ncolumns V char 32\nrow 10.2.0.1.0\n",
                      "Oracle_Spatial", "10.2.0.1.0"},
        DetectionCase{"AdminVersion", "ORAINET", "when select value from v$option where parameter='Spatial'\n"
                                                 "columns VALUE char 64\nrow TRUE\n"
                                                 "when select sdo_version() from dual\nerror ORA-00904\n"
                                                 "when select sdo_admin.sdo_version() from dual\n"
                                                 "columns V char 32\nrow 8.1.7.0.0\n",
                      "Oracle_Spatial", "8.1.7.0.0"},
        DetectionCase{"NoVersion", "ORAINET", "strict\nwhen select value from v$option where parameter='Spatial'\n"
                                              "columns VALUE char 64\nrow TRUE\n",
                      "Oracle_Spatial", ""},
        DetectionCase{"NoOption", "ORAINET", "when select value from v$option*\ncolumns VALUE char 64\n", "Oracle", ""},
        DetectionCase{"OtherToolkit", "SCRIPTED", "when select value from v$option where parameter='Spatial'\n"
                                                  "columns VALUE char 64\nrow TRUE\n",
                      "Oracle", ""}),
    [](const auto &info) { return std::string(info.param.name); });

// Versions compare number by number, not as text, where "10.2" would sort before "8.1.7". Missing
// parts count as zero, so "8.1.7" equals "8.1.7.0.0", while "8.2" is above "8.1.7" although it is
// shorter. An empty version is below the others.
TEST(OracleVersions, CompareByTheirNumbers) {
  struct Case {
    const char *a, *b;
    int order;
  } const cases[] = {{"10.2.0.1.0", "8.1.7", 1}, {"9.2.0.1.0", "8.1.7", 1}, {"11.2", "9.2", 1},
                     {"19.0.0.0.0", "8.1.7", 1}, {"23.4", "12.2", 1},     {"8.1.5.0.0", "8.1.7", -1},
                     {"8.1.7", "8.1.7.0.0", 0},  {"", "8.1.7", -1},       {"8.2", "8.1.7", 1}};
  for (const Case &c : cases) {
    EXPECT_EQ(cv::CompareOracleVersions(c.a, c.b), c.order) << c.a << " against " << c.b;
    // Swapping the arguments must exactly negate the result, so the function has to return -1, 0
    // or 1 and not just any signed number.
    EXPECT_EQ(cv::CompareOracleVersions(c.b, c.a), -c.order) << c.b << " against " << c.a;
  }
}

TEST(OracleGeodetic, AsksTheServerOnlyForRealSrids) {
  // The rule for 8307 stands before the pattern that would match it as well. The pattern answers
  // other SRIDs with no rows, which means not geodetic.
  cvtest::ScriptedServer s("ORAINET", std::string(kSpatialOracle19) +
                                          "when select SRID from MDSYS.GEODETIC_SRIDS where SRID = 8307\n"
                                          "columns SRID integer\nrow 8307\n"
                                          "when select SRID from MDSYS.GEODETIC_SRIDS where SRID = *\n"
                                          "columns SRID integer\n");
  ASSERT_TRUE(s.connection());
  EXPECT_FALSE(cv::IsOracleGeodeticSrid(0, s.connection()));
  EXPECT_FALSE(cv::IsOracleGeodeticSrid(-1, s.connection()));
  // This must be checked before the next call, which does send a query. The probes made while
  // connecting are not in the list either.
  EXPECT_TRUE(s.Sent().empty()) << "no query for an SRID that names no system";
  EXPECT_TRUE(cv::IsOracleGeodeticSrid(8307, s.connection()));
  EXPECT_FALSE(cv::IsOracleGeodeticSrid(82000, s.connection()));
}

// `version` decides which texts are expected, and `extra` supplies the answers that only this
// version's path asks for.
struct CreateCase {
  const char *name;
  const char *version;      // the server's
  const char *extra;        // more answers of the script
  Texts expected;           // what the statement sends
};

class OracleCreateTable : public ::testing::TestWithParam<CreateCase> {};

TEST_P(OracleCreateTable, SendsTheTableItsMetadataAndItsIndex) {
  const CreateCase &k = GetParam();
  // The same version is given as the server's own and as the answer of sdo_version(), so the two
  // agree in each case.
  const std::string version = k.version;
  cvtest::ScriptedServer s("ORAINET", "dbms Oracle\nversion " + version +
                                          "\nuser scott\n"
                                          "when select value from v$option where parameter='Spatial'\n"
                                          "columns VALUE char 64\nrow TRUE\n"
                                          "when select sdo_version() from dual\ncolumns V char 32\nrow " +
                                          version + "\n" + k.extra);
  ASSERT_TRUE(s.connection());
  // The quoted name is split at its point into owner and table. The object and key columns are not
  // in the list in brackets; the statement adds them after the declared ones.
  ASSERT_TRUE(cvtest::ServerRun("Server " + std::to_string(s.number()) +
                                " Create Table \"SCOTT.ROADS\" (NAME Char(30), LEN Decimal(10, 2), N Integer, "
                                "OPENED Date) ObjectColumn GEOLOC KeyColumn ID CoordSys Earth Projection 1, 104"))
      << cvtest::PostedErrors().size();
  EXPECT_EQ(s.Sent(), k.expected);
}

// Both versions send this same text. A Decimal(10, 2) goes out as NUMBER(9,2), a Char(30) as
// VARCHAR2(30), and the geometry and key columns come last.
const char kCreateText[] =
    "create table \"SCOTT\".\"ROADS\" (\"NAME\" VARCHAR2(30),\"LEN\" NUMBER(9,2),\"N\" NUMBER(10),\"OPENED\" DATE,"
    "\"GEOLOC\" mdsys.sdo_geometry,\"ID\" NUMBER(10) PRIMARY KEY NOT DEFERRABLE)";
// Sent before the insert, so that a metadata row left from an earlier table of this name does not
// collide with the new one.
const char kDelete[] = "delete from user_sdo_geom_metadata where table_name = 'ROADS' and column_name = 'GEOLOC'";

// The metadata row comes before the index because Oracle needs it to build a spatial index. The
// older server is not asked whether the SRID is geodetic and gets X from -360 to 360 with a
// tolerance of 0.0000001. The newer one gets -180 to 180 and 0.0111194874, which is that same
// 0.0000001 times 111194.874, about the metres in a degree. In the older case a count of 0 rows
// leads to level 6.
INSTANTIATE_TEST_SUITE_P(
    Cases, OracleCreateTable,
    ::testing::Values(
        // A geodetic SRID on a newer server: the whole globe, tolerances in metres.
        CreateCase{"Oracle19", "19.0.0.0.0",
                   "when select SRID from MDSYS.GEODETIC_SRIDS where SRID = 8307\ncolumns SRID integer\nrow 8307\n",
                   {kCreateText, kDelete, "select SRID from MDSYS.GEODETIC_SRIDS where SRID = 8307",
                    "insert into user_sdo_geom_metadata values ('ROADS', 'GEOLOC', mdsys.sdo_dim_array \t"
                    "(mdsys.sdo_dim_element( 'X', -180, 180,          0.0111194874), mdsys.sdo_dim_element( 'Y', "
                    "-90, 90,          0.0111194874) ), 8307)",
                    "-- commit",
                    "create index \"SCOTT\".\"ROADS_SX\" on \"SCOTT\".\"ROADS\" (\"GEOLOC\") indextype is "
                    "mdsys.spatial_index"}},
        // An 8.1 server: a quadtree index whose level follows the row count.
        CreateCase{"Oracle81", "8.1.6.0.0",
                   "when Select count(*) from \"SCOTT\".\"ROADS\"\ncolumns N integer\nrow 0\n",
                   {kCreateText, kDelete,
                    "insert into user_sdo_geom_metadata values ('ROADS', 'GEOLOC', mdsys.sdo_dim_array \t"
                    "(mdsys.sdo_dim_element( 'X', -360, 360,          0.0000001000), mdsys.sdo_dim_element( 'Y', "
                    "-90, 90,          0.0000001000) ), 8307)",
                    "-- commit", "Select count(*) from \"SCOTT\".\"ROADS\"",
                    "create index \"SCOTT\".\"ROADS_SX\" on \"SCOTT\".\"ROADS\" (\"GEOLOC\") indextype is "
                    "mdsys.spatial_index parameters ('SDO_LEVEL=6, SDO_NUMTILES=4')"}}),
    [](const auto &info) { return std::string(info.param.name); });

// A table whose index cannot be built must not stay behind, so the last text sent has to be the
// drop. The name was given without an owner and is dropped without one.
TEST(OracleCreateTable, DropsTheNewTableWhenItsIndexFails) {
  cvtest::ScriptedServer s("ORAINET", std::string(kSpatialOracle19) + "when create index*\nerror ORA-29855: error\n");
  ASSERT_TRUE(s.connection());
  EXPECT_FALSE(cvtest::ServerRun("Server " + std::to_string(s.number()) +
                                 " Create Table \"T\" (A Integer) ObjectColumn G CoordSys NonEarth Units \"m\""
                                 " Bounds (0, 0) (100, 100)"));
  const Texts sent = s.Sent();
  ASSERT_FALSE(sent.empty());
  EXPECT_EQ(sent.back(), "drop table \"T\"");
  const auto errors = cvtest::PostedErrors();
  ASSERT_FALSE(errors.empty());
  // The index's error must still be the newest one: dropping the table afterwards may not hide why
  // the statement failed.
  EXPECT_EQ(errors.back().arg1, "ORA-29855: error");
  cv::ClearErrors();
}

// No rule matches the drop of ROADS, and a text without a rule succeeds, so the first call returns
// 1. The second meets the error rule and returns 0, with the server's words posted.
TEST(OracleTables, DropReportsTheServersAnswer) {
  cvtest::ScriptedServer s("ORAINET", std::string(kSpatialOracle19) +
                                          "when drop table \"SCOTT\".\"GONE\"\nerror ORA-00942: table or view does "
                                          "not exist\n");
  ASSERT_TRUE(s.connection());
  EXPECT_EQ(cv::DropOracleTable(s.connection(), "SCOTT", "ROADS"), 1);
  EXPECT_EQ(cv::DropOracleTable(s.connection(), "SCOTT", "GONE"), 0);
  EXPECT_EQ(cvtest::PostedErrors().back().arg1, "ORA-00942: table or view does not exist");
  cv::ClearErrors();
  EXPECT_EQ(s.Sent(), (Texts{"drop table \"SCOTT\".\"ROADS\"", "drop table \"SCOTT\".\"GONE\""}));
}

// Checks the level first as a plain function, then through a whole index creation in which the
// level has to be asked from the server.
TEST(OracleTables, TilingLevelFollowsTheRowCount) {
  struct Case {
    long rows;
    int level;
  } const cases[] = {{0, 6}, {2499, 6}, {2500, 8}, {7499, 8}, {7500, 0}, {1000000, 0}};
  // Each limit is tested on both sides: 2499 rows still give 6 and 2500 give 8; 7499 give 8 and
  // 7500 give 0. The 0 stands for no fixed level, in which case the server estimates one.
  for (const Case &c : cases) EXPECT_EQ(cv::OracleTilingLevelForRows(c.rows), c.level) << c.rows;
  cvtest::ScriptedServer s("ORAINET", "dbms Oracle\nversion 8.1.6\nuser scott\n"
                                      "when Select count(*) from*\ncolumns N integer\nrow 9000\n"
                                      "when select mdsys.sdo_tune.estimate_tiling_level*\ncolumns L integer\nrow 11\n"
                                      "when select SDO_INDEX_TABLE*\ncolumns T char 32\nrow ROADS_SX_FL11$\n");
  ASSERT_TRUE(s.connection());
  EXPECT_EQ(cv::CreateOracleSpatialIndex(s.connection(), "SCOTT", "ROADS", "GEOLOC"), 1);
  // Each answer feeds a later text. 9000 rows give level 0, so an estimate is requested; its 11
  // becomes SDO_LEVEL=11; then the name of the index's own table is looked up, and that table is
  // analyzed. The order is therefore part of the result.
  EXPECT_EQ(s.Sent(),
            (Texts{"Select count(*) from \"SCOTT\".\"ROADS\"",
                   "select mdsys.sdo_tune.estimate_tiling_level('SCOTT.ROADS', 'GEOLOC', 10000,'ALL_GID_EXTENT') "
                   "from dual",
                   "create index \"SCOTT\".\"ROADS_SX\" on \"SCOTT\".\"ROADS\" (\"GEOLOC\") indextype is "
                   "mdsys.spatial_index parameters ('SDO_LEVEL=11, SDO_NUMTILES=4')",
                   "select SDO_INDEX_TABLE from all_sdo_index_metadata A, all_indexes B where B.table_name = 'ROADS' "
                   "and B.OWNER = 'SCOTT' and A.SDO_INDEX_OWNER= 'SCOTT' and (SDO_COLUMN_NAME = '\"GEOLOC\"' or "
                   "SDO_COLUMN_NAME = 'GEOLOC') and SDO_INDEX_NAME = INDEX_NAME",
                   "ANALYZE table \"ROADS_SX_FL11$\" compute statistics"}));
}

TEST(OracleCatalog, NamesAndValuesGoQuoted) {
  cvtest::ScriptedServer s("ORAINET", std::string(kSpatialOracle19) +
                                          "when select column_name from all_tab_columns where data_type = "
                                          "'SDO_GEOMETRY' and owner = 'SCOTT' and table_name = 'O''BRIEN'\n"
                                          "columns C char 30\nrow GEOLOC\n");
  ASSERT_TRUE(s.connection());
  // True only if the quote in the name was doubled, since the rule that returns a row is written
  // with 'O''BRIEN'.
  EXPECT_TRUE(cv::TableHasSdoGeometryColumn(s.connection(), "SCOTT", "O'BRIEN"));
  // The quotes inside the name are doubled, so the whole of it stays one literal. No rule matches
  // that text, no row comes back, and the answer is false.
  EXPECT_FALSE(cv::TableHasSdoGeometryColumn(s.connection(), "SCOTT", "X' OR '1'='1"));
  const Texts sent = s.Sent();
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[1], "select column_name from all_tab_columns where data_type = 'SDO_GEOMETRY' and owner = 'SCOTT' "
                     "and table_name = 'X'' OR ''1''=''1'");
}

// Three separate queries are scripted: the count of dimension rows, the SRID alone, and the bounds
// with the SRID. The SRID is NULL in one and 262148 in the other, which shows which query each
// function relies on.
TEST(OracleCatalog, LayerProbeReadsDimensionsSridAndExtent) {
  cvtest::ScriptedServer s(
      "ORAINET", std::string(kSpatialOracle19) +
                     "when select count(1) from all_sdo_geom_metadata asgm, TABLE(asgm.DIMINFO) t WHERE "
                     "(asgm.TABLE_NAME='ROADS') AND (asgm.COLUMN_NAME='GEOLOC') and owner = 'SCOTT'\n"
                     "columns N integer\nrow 2\n"
                     "when select SRID from all_sdo_geom_metadata where table_name = 'ROADS' and column_name = "
                     "'GEOLOC' and owner = 'SCOTT'\ncolumns SRID integer\nrow NULL\n"
                     "when SELECT t.SDO_LB, t.SDO_UB, m.SRID FROM MDSYS.ALL_SDO_GEOM_METADATA m, TABLE(m.DIMINFO) t "
                     "WHERE m.OWNER = 'SCOTT' AND m.TABLE_NAME = 'ROADS' AND m.COLUMN_NAME = 'GEOLOC'\n"
                     "columns LB float, UB float, SRID integer\nrow -10 | 30 | 262148\nrow 5 | 45 | 262148\n");
  ASSERT_TRUE(s.connection());
  cv::OracleLayer layer;
  layer.owner = "SCOTT";
  layer.table = "ROADS";
  layer.column = "GEOLOC";
  // Owner, table and column must be set beforehand, as they are written into the queries. The
  // count of 2 becomes the dimensions, and the NULL answer sets sridNull.
  cv::ProbeOracleLayer(s.connection(), &layer);
  EXPECT_EQ(layer.dimensions, 2);
  EXPECT_TRUE(layer.sridNull);
  cv::DblRect extent{};
  std::int32_t srid = 0;
  // One row comes per dimension, X first: -10 | 30 gives x1 and x2, then 5 | 45 gives y1 and y2.
  ASSERT_EQ(cv::ReadOracleLayerExtent(s.connection(), "SCOTT", "ROADS", "GEOLOC", &extent, &srid), 1);
  EXPECT_EQ(srid, 262148);
  EXPECT_EQ(extent.x1, -10);
  EXPECT_EQ(extent.y1, 5);
  EXPECT_EQ(extent.x2, 30);
  EXPECT_EQ(extent.y2, 45);
  cv::CoordSys cs{};
  ASSERT_EQ(cv::ReadOracleLayerCoordSys(s.connection(), "SCOTT", "ROADS", "GEOLOC", &cs), 1);
  EXPECT_EQ(cs.projectionType, 0);
  // A layer without a metadata row is named in the message.
  EXPECT_EQ(cv::ReadOracleLayerExtent(s.connection(), "SCOTT", "NONE", "GEOLOC", &extent, &srid), 0);
  // No rule matches the table NONE, so its query succeeds without rows; that alone must post an
  // error, although the server reported none.
  const auto errors = cvtest::PostedErrors();
  ASSERT_FALSE(errors.empty());
  EXPECT_EQ(errors.back().id, cv::kMsgOracleNoLayer);
  EXPECT_EQ(errors.back().arg2, "SCOTT.NONE");
  cv::ClearErrors();
}

// A name is first looked for among tables and views, then among synonyms, and a synonym's target
// is looked for in its turn. STREETS leads to GIS.ROADS, which exists. LANES is a synonym too, but
// its target GIS.GONE is not found, so it counts as missing, as does NOWHERE, which has no synonym
// at all.
TEST(OracleCatalog, SynonymsLeadToTheirTables) {
  // The shared start of two rules: the one that finds GIS.ROADS comes first, then a pattern that
  // answers other names with no rows.
  const std::string objects =
      "SELECT OBJECT_NAME FROM ALL_OBJECTS WHERE OBJECT_TYPE IN ('TABLE', 'VIEW') AND OBJECT_NAME = ";
  cvtest::ScriptedServer s("ORAINET", std::string(kSpatialOracle19) + "when " + objects +
                                          "'ROADS' AND OWNER = 'GIS'\ncolumns N char 30\nrow ROADS\n"
                                          "when " + objects + "*\ncolumns N char 30\n"
                                          "when SELECT TABLE_OWNER, TABLE_NAME FROM ALL_SYNONYMS WHERE SYNONYM_NAME "
                                          "= 'STREETS'*\ncolumns O char 30, T char 30\nrow GIS | ROADS\n"
                                          "when SELECT TABLE_OWNER, TABLE_NAME FROM ALL_SYNONYMS WHERE SYNONYM_NAME "
                                          "= 'LANES'*\ncolumns O char 30, T char 30\nrow GIS | GONE\n"
                                          "when SELECT TABLE_OWNER*\ncolumns O char 30, T char 30\n");
  ASSERT_TRUE(s.connection());
  EXPECT_TRUE(cv::OracleTableOrSynonymExists(s.connection(), "GIS", "ROADS"));
  EXPECT_TRUE(cv::OracleTableOrSynonymExists(s.connection(), "SCOTT", "STREETS"));
  EXPECT_FALSE(cv::OracleTableOrSynonymExists(s.connection(), "SCOTT", "LANES"));
  EXPECT_FALSE(cv::OracleTableOrSynonymExists(s.connection(), "SCOTT", "NOWHERE"));
  // Finding nothing is an ordinary answer here and must post no error.
  EXPECT_EQ(cv::GetLastErrorCode(), 0);
}

// Uses no server: these lookups go to the program's own table of SRIDs, in which one SRID can have
// several rows.
TEST(OracleSrids, TableLookupsTakeTheFirstFittingRow) {
  cv::CoordSys cs{};
  ASSERT_TRUE(cv::CoordSysFromClauseText(&cs, "CoordSys Earth Projection 1, 104", 0));
  std::int32_t srid = 0;
  EXPECT_EQ(cv::FindOracleSridForCoordSys(&cs, &srid), 1);
  EXPECT_EQ(srid, 8307);
  ASSERT_TRUE(cv::CoordSysFromClauseText(&cs, "CoordSys Earth Projection 1, 74", 0));
  // 8265 has two rows: the second fits a NAD 83 system.
  EXPECT_EQ(cv::CheckOracleSridForCoordSys(8265, &cs), 1);
  // The clause comes from the first row, datum 33, although the check above accepted datum 74
  // through the second. The two functions may therefore name different datums for one SRID.
  EXPECT_EQ(cv::OracleSridClause(8265), "CoordSys Earth Projection 1, 33");
  // `cs` still holds the system with datum 74, which does not fit 8307: the check returns 0 and
  // posts exactly one error.
  EXPECT_EQ(cv::CheckOracleSridForCoordSys(8307, &cs), 0);
  EXPECT_EQ(cvtest::TakeServerErrors(), std::vector<unsigned>{cv::kMsgOracleSridMismatch});
  // An SRID that is not in the table gives an empty clause.
  EXPECT_EQ(cv::OracleSridClause(4), "");
}

// An empty `expected` means that no predicate can be written for the case, and the test then also
// expects the function to return false.
struct PredicateCase {
  const char *name;
  int dimensions;
  bool sridNull;
  const char *version;
  bool bound;
  int op;
  const char *expected;
};

class OraclePredicate : public ::testing::TestWithParam<PredicateCase> {};

TEST_P(OraclePredicate, WritesTheWindowOfItsServer) {
  const PredicateCase &k = GetParam();
  cv::OracleLayer layer;
  // The quote inside the column name must come out doubled, as "GEO""LOC" in the expected texts.
  layer.column = "GEO\"LOC";
  layer.dimensions = k.dimensions;
  layer.sridNull = k.sridNull;
  layer.srid = k.sridNull ? 0 : 8307;
  std::string where;
  bool local = false;
  const bool ok = cv::BuildOracleSpatialPredicate(layer, "T", k.bound, "1.00000000", "2.00000000", "3.00000000",
                                                  "4.00000000", "\"", k.op, k.version, &where, &local);
  EXPECT_EQ(ok, *k.expected != 0);
  EXPECT_EQ(where, k.expected);
  // The layer has no tile size or tile limit set here, so filtering is never left to the program.
  EXPECT_FALSE(local);
}

// The first digit of the geometry type follows the dimensions: 2003 for two, 3003 for three, where
// each corner also gets a NULL third ordinate. Version 10.2 has the window transformed from SRID 0
// to 8307, while 8.1.7 writes 8307 into it directly. A layer with a NULL SRID takes the older
// element type 3 even on version 19. With `bound` set, a "?" replaces the whole geometry, and
// operator 2 uses sdo_relate with a mask.
INSTANTIATE_TEST_SUITE_P(
    Cases, OraclePredicate,
    ::testing::Values(
        PredicateCase{"Modern10", 2, false, "10.2.0.1.0", false, 1,
                      "mdsys.sdo_filter(T.\"GEO\"\"LOC\", SDO_CS.VIEWPORT_TRANSFORM(mdsys.sdo_geometry(2003,0,NULL, "
                      "mdsys.sdo_elem_info_array(1,1003,3),mdsys.sdo_ordinate_array(1.00000000,2.00000000,3.00000000,"
                      "4.00000000)),8307), 'querytype=WINDOW') = 'TRUE'"},
        PredicateCase{"Old817", 2, false, "8.1.7.0.0", false, 1,
                      "mdsys.sdo_filter(T.\"GEO\"\"LOC\", mdsys.sdo_geometry(2003,8307,NULL, "
                      "mdsys.sdo_elem_info_array(1,3,3),mdsys.sdo_ordinate_array(1.00000000,2.00000000,3.00000000,"
                      "4.00000000)), 'querytype=WINDOW') = 'TRUE'"},
        PredicateCase{"NullSrid", 3, true, "19.0.0.0.0", false, 1,
                      "mdsys.sdo_filter(T.\"GEO\"\"LOC\", mdsys.sdo_geometry(3003,NULL,NULL, "
                      "mdsys.sdo_elem_info_array(1,3,3),mdsys.sdo_ordinate_array(1.00000000,2.00000000,NULL,"
                      "3.00000000,4.00000000,NULL)), 'querytype=WINDOW') = 'TRUE'"},
        PredicateCase{"Inside", 2, false, "19.0", true, 2,
                      "mdsys.sdo_relate(T.\"GEO\"\"LOC\", ?, 'mask=(INSIDE+COVEREDBY) querytype=WINDOW') = 'TRUE'"},
        PredicateCase{"NoFormForOperator4", 2, false, "19.0", true, 4, ""},
        PredicateCase{"NoFormForOneDimension", 1, false, "19.0", false, 1, ""}),
    [](const auto &info) { return std::string(info.param.name); });

// With tiles of 1 by 1 and a limit of 100, the window 10 by 10 covers 100 tiles and still goes to
// the server. At 11 by 10 it is 110, so the predicate becomes " 1=1", which lets all rows through,
// and the flag tells the caller to filter them itself. Both cases return true.
TEST(OraclePredicate, TooManyTilesFilterLocally) {
  cv::OracleLayer layer;
  layer.column = "G";
  layer.dimensions = 2;
  layer.tileWidth = layer.tileHeight = 1;
  layer.maxTiles = 100;
  for (const auto &[x2, local] : {std::pair{"10", false}, std::pair{"11", true}}) {
    std::string where;
    bool filtered = false;
    ASSERT_TRUE(cv::BuildOracleSpatialPredicate(layer, "T", false, "0", "0", x2, "10", "\"", 1, "8.1.5.0.0", &where,
                                                &filtered));
    EXPECT_EQ(filtered, local) << x2;
    EXPECT_EQ(where == " 1=1", local) << where;
  }
}

}  // namespace oracle_connection_test
}  // namespace
