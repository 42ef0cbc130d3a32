// Oracle annotation text as text objects: the value's text form read and written, the
// first element with the layer's metadata made into a text object (font and colour from
// the attributes, height from the point size and base scale, width measured by our text
// layer, placed at a point or along a line by its alignment, with its leader as label
// line), and text objects written back as elements that make the same objects again.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "coordsys/coordsys.h"
#include "foundation/error_stack.h"
#include "objects/object_record.h"
#include "foundation/message_ids.h"
#include "scripted_server_support.h"
#include "tables/open_tables.h"
#include "tables/rows/row_fetch.h"
#include "servers/server_layer.h"
#include "server_test_support.h"
#include "tables/table_record.h"
#include "servers/oracle/annotation_text_object.h"
#include "servers/oracle/sdo_geometry_text.h"
#include "test_support.h"
#include "objects/text_box_rotation.h"

namespace {
namespace oracle_annotation_objects_test {

cv::CoordSys Plane() {
  cv::CoordSys cs{};
  EXPECT_TRUE(cv::CoordSysFromClauseText(&cs, "NonEarth Units \"m\" Bounds (-1000, -1000) (1000, 1000)", 1));
  return cs;
}

cv::AnnotationMetadata Layer() {
  cv::AnnotationMetadata m;
  m.baseScale = 100;
  m.textExpression = "unnamed";
  m.textAttributes = "<text fontfamily=\"DejaVu Sans\" fontsize=\"10\" fill=\"black\"/>";
  return m;
}

const char kLine[] = "MDSYS.SDO_GEOMETRY(2002, NULL, NULL, MDSYS.SDO_ELEM_INFO_ARRAY(1, 2, 1), "
                     "MDSYS.SDO_ORDINATE_ARRAY(10, 20, 110, 20))";

cv::AnnotationElement Element(const std::string &text) {
  cv::AnnotationElement e;
  EXPECT_TRUE(cv::ParseAnnotationText(text, &e)) << text;
  return e;
}

struct TextCase {
  const char *what;
  std::string text;
  bool reads;
};

TEST(AnnotationText, ValuesReadAndWriteTheirFirstElement) {
  const std::string line = kLine;
  const TextCase cases[] = {
      {"text, line, leader and attributes",
       "ST_ANNOTATION_TEXT(ST_ANNOT_TEXTELEMENT_ARRAY(ST_ANNOT_TEXTELEMENT('Main St', " + line + ", " + line +
           ", 'fontsize=\"10\"')))",
       true},
      {"a quote in the text, words in lower case",
       "st_annotation_text(st_annot_textelement_array(st_annot_textelement('O''Hare', " + line + ", NULL, NULL)))",
       true},
      {"a second element", "ST_ANNOTATION_TEXT(ST_ANNOT_TEXTELEMENT_ARRAY(ST_ANNOT_TEXTELEMENT('A', " + line +
                               ", NULL, NULL), ST_ANNOT_TEXTELEMENT('B', " + line + ", NULL, NULL)))",
       true},
      {"no location", "ST_ANNOTATION_TEXT(ST_ANNOT_TEXTELEMENT_ARRAY(ST_ANNOT_TEXTELEMENT('A', NULL, NULL, NULL)))",
       false},
      {"an open quote", "ST_ANNOTATION_TEXT(ST_ANNOT_TEXTELEMENT_ARRAY(ST_ANNOT_TEXTELEMENT('A, " + line + ", NULL, NULL)))",
       false},
      {"three arguments", "ST_ANNOTATION_TEXT(ST_ANNOT_TEXTELEMENT_ARRAY(ST_ANNOT_TEXTELEMENT('A', " + line + ", NULL)))",
       false},
      {"a text where the leader goes",
       "ST_ANNOTATION_TEXT(ST_ANNOT_TEXTELEMENT_ARRAY(ST_ANNOT_TEXTELEMENT('A', " + line + ", 'x', NULL)))", false},
      {"an unbalanced bracket", "ST_ANNOTATION_TEXT(ST_ANNOT_TEXTELEMENT_ARRAY(ST_ANNOT_TEXTELEMENT('A', " + line +
                                    ", NULL, NULL))",
       false},
      {"a text longer than an element holds",
       "ST_ANNOTATION_TEXT(ST_ANNOT_TEXTELEMENT_ARRAY(ST_ANNOT_TEXTELEMENT('" + std::string(4001, 'x') + "', " + line +
           ", NULL, NULL)))",
       false},
  };
  for (const TextCase &c : cases) {
    cv::ClearErrors();
    cv::AnnotationElement e;
    EXPECT_EQ(cv::ParseAnnotationText(c.text, &e), c.reads) << c.what;
    if (!c.reads) {
      EXPECT_EQ(cv::GetErrorCode(), cv::kMsgAnnotationDamaged) << c.what;
      continue;
    }
    cv::AnnotationElement again;
    ASSERT_TRUE(cv::ParseAnnotationText(cv::FormatAnnotationText(e), &again)) << c.what;
    EXPECT_EQ(again.text, e.text) << c.what;
    EXPECT_EQ(again.hasLeader, e.hasLeader) << c.what;
    EXPECT_EQ(again.attributes, e.attributes) << c.what;
    EXPECT_EQ(again.location.ordinates, e.location.ordinates) << c.what;
  }
  EXPECT_EQ(Element("ST_ANNOTATION_TEXT(ST_ANNOT_TEXTELEMENT_ARRAY(ST_ANNOT_TEXTELEMENT('O''Hare', " + line +
                    ", NULL, NULL)))")
                .text,
            "O'Hare");
  bool isNull = false;
  cv::AnnotationElement none;
  EXPECT_FALSE(cv::ParseAnnotationText("NULL", &none, &isNull));
  EXPECT_TRUE(isNull);
  cv::ClearErrors();
}

TEST(AnnotationText, AnElementBecomesATextObjectMeasuredInItsFont) {
  const cv::CoordSys cs = Plane();
  const cv::AnnotationMetadata m = Layer();
  auto make = [&](const std::string &text, const std::string &location, const std::string &attributes) {
    cv::AnnotationElement e = Element("ST_ANNOTATION_TEXT(ST_ANNOT_TEXTELEMENT_ARRAY(ST_ANNOT_TEXTELEMENT(" + text +
                                      ", " + location + ", NULL, " + attributes + ")))");
    cv::ObjectHandle o = nullptr;
    EXPECT_EQ(cv::MakeAnnotationTextObject(m, e, &cs, &o), 1) << text;
    return o;
  };
  const std::string point = "MDSYS.SDO_GEOMETRY(2001, NULL, MDSYS.SDO_POINT_TYPE(100, 200, NULL), NULL, NULL)";
  cv::ObjectHandle shortText = make("'Main'", point, "NULL");
  cv::ObjectHandle longText = make("'Main Street'", point, "'fill=\"rgb(255,128,0)\" fontfamily=\"DejaVu Serif\"'");
  cv::ObjectHandle fallback = make("NULL", point, "NULL");
  ASSERT_TRUE(shortText && longText && fallback);
  EXPECT_STREQ(cv::GetTextObjectString(shortText), "Main");
  EXPECT_STREQ(cv::GetTextObjectString(fallback), "unnamed") << "no text of its own: the layer's expression";
  // 10 points at a base scale of 100, 1.2 times: 1200 points, 0.42333 m.
  cv::DblRect box{0, 0, 0, 0};
  cv::IntRectToCoords(&shortText->u.text.textBox, &box, &cs);
  EXPECT_NEAR(box.y2 - box.y1, 1200.0 / 72 * 0.0254, 1e-5);
  // The width is measured: a longer text is wider, and no text is as narrow as nothing.
  const double shortWidth = box.x2 - box.x1;
  cv::IntRectToCoords(&longText->u.text.textBox, &box, &cs);
  EXPECT_GT(shortWidth, 0.5);
  EXPECT_GT(box.x2 - box.x1, 1.8 * shortWidth);
  // The layer's attributes, then the element's own.
  EXPECT_STREQ(shortText->u.text.font.faceName, "DejaVu Sans");
  EXPECT_STREQ(longText->u.text.font.faceName, "DejaVu Serif");
  EXPECT_EQ(longText->u.text.font.foreColor, 0xFF8000u);
  EXPECT_EQ(shortText->u.text.font.pointSize, 10);
  // A point location at the default alignment (top, start): the text's box lies right of
  // and above the point's centre, moved by half its size.
  cv::IntRectToCoords(&shortText->u.text.textBox, &box, &cs);
  EXPECT_NEAR(box.x1, 100, 1e-5);
  EXPECT_NEAR(box.y1, 200, 1e-5);
  EXPECT_EQ((shortText->u.text.textFlags >> 9) & 0xF, 3u);
  for (cv::ObjectHandle o : {shortText, longText, fallback}) cv::FreeObject(&o);
}

struct LineCase {
  double x1, y1, x2, y2;
  int angle;  // tenths of degrees
};

TEST(AnnotationText, LinesTurnTheTextAndLeadersEndItsLabelLine) {
  const cv::CoordSys cs = Plane();
  const cv::AnnotationMetadata m = Layer();
  const LineCase cases[] = {{0, 0, 100, 0, 0}, {100, 0, 0, 0, 1800}, {0, 0, 0, 50, 900}, {0, 0, 10, 10, 450},
                            {0, 0, 10, -10, 3150}};
  for (const LineCase &c : cases) {
    char location[300];
    std::snprintf(location, sizeof location,
                  "MDSYS.SDO_GEOMETRY(2002, NULL, NULL, MDSYS.SDO_ELEM_INFO_ARRAY(1, 2, 1), "
                  "MDSYS.SDO_ORDINATE_ARRAY(%g, %g, %g, %g))",
                  c.x1, c.y1, c.x2, c.y2);
    cv::AnnotationElement e = Element(
        std::string("ST_ANNOTATION_TEXT(ST_ANNOT_TEXTELEMENT_ARRAY(ST_ANNOT_TEXTELEMENT('Road', ") + location + ", " +
        "MDSYS.SDO_GEOMETRY(2002, NULL, NULL, MDSYS.SDO_ELEM_INFO_ARRAY(1, 2, 1), MDSYS.SDO_ORDINATE_ARRAY(5, 5, 300, "
        "400)), 'horizontalalignment=\"end\" verticalalignment=\"bottom\"')))");
    cv::ObjectHandle o = nullptr;
    ASSERT_EQ(cv::MakeAnnotationTextObject(m, e, &cs, &o), 1);
    EXPECT_EQ(o->u.text.angle, c.angle) << c.x2 << " " << c.y2;
    EXPECT_EQ((o->u.text.textFlags >> 9) & 0xF, 6u);
    EXPECT_EQ((o->u.text.textFlags & cv::kTextLabelLineMask) >> 5, 1u);
    cv::DblPoint end{0, 0};
    cv::IntPointsToCoords(&o->u.text.labelEnd, &end, &cs, 1);
    EXPECT_NEAR(end.x, 300, 1e-5);
    EXPECT_NEAR(end.y, 400, 1e-5);
    EXPECT_GE(o->mbr.x2, o->u.text.labelEnd.x);
    EXPECT_GE(o->mbr.y2, o->u.text.labelEnd.y);
    cv::FreeObject(&o);
  }
}

// The frame a turned text is drawn in (and highlighted), in the units of its system.
std::vector<cv::DblPoint> DrawnFrame(const cv::ObjectRecord *o, const cv::CoordSys *cs) {
  cv::IntPoint corners[4];
  cv::TextFrameCornersAsSeen(o->u.text.textBox, o->u.text.textHeight, o->u.text.angle, cs, corners);
  std::vector<cv::DblPoint> c(4);
  cv::IntPointsToCoords(corners, c.data(), cs, 4);
  return c;
}

// A text along a line of 45 degrees in a system whose grid scales its axes apart (a
// hundred times finer north than east) is drawn where it is in a system of the same units
// on an even grid: the frame the map draws it in has the same corners, and it goes back as
// the same line. Turned on the grid, its bounds were those of a rectangle sheared in the
// system's units, and the frame drawn from them was 0.3 m long for a text of 8 mm.
TEST(AnnotationText, ATurnedTextIsDrawnWhereItStandsWhateverTheGridsScales) {
  cv::CoordSys scaled{};
  ASSERT_TRUE(cv::CoordSysFromClauseText(&scaled, "NonEarth Units \"m\" Bounds (-1000, -10) (1000, 10)", 1));
  const cv::IntPoint g[3] = {{0, 0}, {1000, 0}, {0, 1000}};
  cv::DblPoint u[3];
  cv::IntPointsToCoords(g, u, &scaled, 3);
  ASSERT_GT(std::fabs(u[1].x - u[0].x), 10 * std::fabs(u[2].y - u[0].y)) << "the grid's axes are scaled apart";
  const cv::CoordSys even = Plane();
  cv::AnnotationMetadata m = Layer();
  m.baseScale = 1;
  const std::string text = "ST_ANNOTATION_TEXT(ST_ANNOT_TEXTELEMENT_ARRAY(ST_ANNOT_TEXTELEMENT('Elm', "
                           "MDSYS.SDO_GEOMETRY(2002, NULL, NULL, MDSYS.SDO_ELEM_INFO_ARRAY(1, 2, 1), "
                           "MDSYS.SDO_ORDINATE_ARRAY(1, 1, 6, 6)), NULL, "
                           "'verticalalignment=\"bottom\" horizontalalignment=\"start\"')))";
  cv::ObjectHandle o = nullptr, plain = nullptr;
  ASSERT_EQ(cv::MakeAnnotationTextObject(m, Element(text), &scaled, &o), 1);
  ASSERT_EQ(cv::MakeAnnotationTextObject(m, Element(text), &even, &plain), 1);
  EXPECT_EQ(o->u.text.angle, 450);
  const std::vector<cv::DblPoint> c = DrawnFrame(o, &scaled), want = DrawnFrame(plain, &even);
  const double along = std::hypot(want[1].x - want[0].x, want[1].y - want[0].y);
  ASSERT_GT(along, 1e-3);
  for (int k = 0; k < 4; ++k) {
    EXPECT_NEAR(c[k].x, want[k].x, along / 50) << "corner " << k;
    EXPECT_NEAR(c[k].y, want[k].y, along / 50) << "corner " << k;
  }
  // Written back, the same line's direction and the same object again.
  cv::AnnotationElement back;
  ASSERT_EQ(cv::TextObjectToAnnotationElement(o, m, &scaled, &back), 1);
  ASSERT_EQ(back.location.ordinates.size(), 4u);
  const std::vector<double> &b = back.location.ordinates;
  EXPECT_NEAR(std::atan2(b[3] - b[1], b[2] - b[0]) * 180 / 3.14159265358979323846, 45, 0.5);
  cv::ObjectHandle again = nullptr;
  ASSERT_EQ(cv::MakeAnnotationTextObject(m, Element(cv::FormatAnnotationText(back)), &scaled, &again), 1);
  EXPECT_EQ(again->u.text.angle, 450);
  // Its box to within the rounding of its turned bounds on the grid (a tenth of a millimetre).
  cv::DblRect x{}, y{};
  cv::IntRectToCoords(&o->u.text.textBox, &x, &scaled);
  cv::IntRectToCoords(&again->u.text.textBox, &y, &scaled);
  EXPECT_LE(std::fabs(x.x1 - y.x1) + std::fabs(x.y1 - y.y1) + std::fabs(x.x2 - y.x2) + std::fabs(x.y2 - y.y2), 1e-4);
  for (cv::ObjectHandle h : {o, plain, again}) cv::FreeObject(&h);
}

// Every alignment at several angles: written back and read again, the same object.
TEST(AnnotationText, TextObjectsGoBackAsElementsThatMakeThemAgain) {
  const cv::CoordSys cs = Plane();
  const cv::AnnotationMetadata m = Layer();
  static const char *const kAlign[9][2] = {{"center", "center"}, {"top", "end"},      {"top", "center"},
                                           {"top", "start"},     {"center", "end"},   {"center", "start"},
                                           {"bottom", "end"},    {"bottom", "center"}, {"bottom", "start"}};
  for (int code = 0; code < 9; ++code) {
    for (const char *ords : {"10, 20, 110, 20", "10, 20, 60, 70", "300, -50, 200, -60"}) {
      const std::string text = std::string("ST_ANNOTATION_TEXT(ST_ANNOT_TEXTELEMENT_ARRAY(ST_ANNOT_TEXTELEMENT('Elm ") +
                               "Avenue', MDSYS.SDO_GEOMETRY(2002, NULL, NULL, MDSYS.SDO_ELEM_INFO_ARRAY(1, 2, 1), "
                               "MDSYS.SDO_ORDINATE_ARRAY(" + ords + ")), MDSYS.SDO_GEOMETRY(2002, NULL, NULL, "
                               "MDSYS.SDO_ELEM_INFO_ARRAY(1, 2, 1), MDSYS.SDO_ORDINATE_ARRAY(0, 0, -40, 90)), "
                               "'fontsize=\"14\" fill=\"navy\" verticalalignment=\"" + kAlign[code][0] +
                               "\" horizontalalignment=\"" + kAlign[code][1] + "\"')))";
      const std::string what = std::to_string(code) + " " + ords;
      cv::ObjectHandle first = nullptr, second = nullptr;
      ASSERT_EQ(cv::MakeAnnotationTextObject(m, Element(text), &cs, &first), 1) << what;
      cv::AnnotationElement back;
      ASSERT_EQ(cv::TextObjectToAnnotationElement(first, m, &cs, &back), 1) << what;
      // Through the text form, as the server would hand it back.
      cv::AnnotationElement again = Element(cv::FormatAnnotationText(back));
      ASSERT_EQ(cv::MakeAnnotationTextObject(m, again, &cs, &second), 1) << what << "\n" << cv::FormatAnnotationText(back);
      EXPECT_STREQ(cv::GetTextObjectString(second), "Elm Avenue");
      EXPECT_EQ(second->u.text.angle, first->u.text.angle) << what;
      EXPECT_EQ(second->u.text.textFlags, first->u.text.textFlags) << what;
      EXPECT_EQ(second->u.text.font.pointSize, 14) << what;
      EXPECT_EQ(second->u.text.font.foreColor, first->u.text.font.foreColor) << what;
      EXPECT_STREQ(second->u.text.font.faceName, first->u.text.font.faceName) << what;
      EXPECT_EQ(second->u.text.labelEnd.x, first->u.text.labelEnd.x) << what;
      EXPECT_EQ(second->u.text.labelEnd.y, first->u.text.labelEnd.y) << what;
      // The box comes back to within rounding on the grid (a micrometre).
      const cv::IntRect &a = first->u.text.textBox, &b = second->u.text.textBox;
      EXPECT_LE(std::abs(a.x1 - b.x1) + std::abs(a.y1 - b.y1) + std::abs(a.x2 - b.x2) + std::abs(a.y2 - b.y2), 8)
          << what;
      cv::FreeObject(&first);
      cv::FreeObject(&second);
    }
  }
  // Only a text object has an element.
  cv::ObjectHandle h = nullptr;
  cv::ObjectRecord *p = nullptr;
  ASSERT_TRUE(cv::NewObject(&h, &p, cv::kObjPoint, 0));
  cv::AnnotationElement none;
  cv::ClearErrors();
  EXPECT_EQ(cv::TextObjectToAnnotationElement(p, m, &cs, &none), 0);
  EXPECT_EQ(cv::GetErrorCode(), cv::kMsgAnnotationDamaged);
  cv::FreeObject(&h);
  cv::ClearErrors();
}

TEST(AnnotationText, AnAnnotationColumnFetchedThroughTheDriverMakesItsText) {
  const std::string value = std::string("ST_ANNOTATION_TEXT(ST_ANNOT_TEXTELEMENT_ARRAY(ST_ANNOT_TEXTELEMENT('Pier 9', ") +
                            kLine + ", NULL, 'fontsize=\"8\"')))";
  cvtest::ScriptedServer s("SCRIPTED", "when SELECT ID, LABEL FROM HARBOUR\ncolumns ID integer, LABEL annotation\nrow 1 | " +
                                           value + "\nrow 2 | NULL\n");
  ASSERT_TRUE(s.connection());
  cv::DbmsConnection *c = s.connection();
  cv::ServerStatement *st = cv::ServerExecute(c, "SELECT ID, LABEL FROM HARBOUR");
  ASSERT_TRUE(st);
  const cv::CoordSys cs = Plane();
  std::vector<std::string> texts;
  while (cv::ServerFetch(c, st, -1) && !cv::IsStatementAtEnd(st)) {
    const cv::ResultColumn &col = st->columns[1];
    ASSERT_EQ(col.type, cv::kServerTypeAnnotationText);
    if (col.length == -1) {
      texts.push_back("NULL");
      continue;
    }
    ASSERT_GT(col.length, 0) << "the value is handed on whole";
    cv::AnnotationElement e;
    ASSERT_TRUE(cv::ParseAnnotationText(std::string(col.data, static_cast<std::size_t>(col.length)), &e));
    cv::ObjectHandle o = nullptr;
    ASSERT_EQ(cv::MakeAnnotationTextObject(Layer(), e, &cs, &o), 1);
    texts.push_back(cv::GetTextObjectString(o));
    EXPECT_EQ(o->u.text.font.pointSize, 8);
    cv::FreeObject(&o);
  }
  cv::ServerCloseStatement(c, st);
  EXPECT_EQ(texts, (std::vector<std::string>{"Pier 9", "NULL"}));
}

// An annotation layer of an Oracle Spatial server as a live table: its rows' texts are
// text objects, and an edited text is saved as the element it makes.
TEST(AnnotationText, ALiveAnnotationLayerReadsAndSavesItsTexts) {
  const std::string pier = std::string("ST_ANNOTATION_TEXT(ST_ANNOT_TEXTELEMENT_ARRAY(ST_ANNOT_TEXTELEMENT('Pier 9', ") +
                           kLine + ", NULL, NULL)))";
  const std::string script =
      "dbms Oracle\nversion 10.2.0.1\nuser GIS\nkey HARBOUR ID\n"
      "when select value from v$option where parameter='Spatial'\ncolumns VALUE char 10\nrow TRUE\n"
      "when select MAP_BASE_SCALE *\ncolumns MAP_BASE_SCALE integer, TEXT_EXPRESSION char, TEXT_ATTRIBUTES char\n"
      "row 100 | unnamed | fontfamily=\"DejaVu Sans\" fontsize=\"10\"\n"
      "when SELECT SPATIALTYPE, *\ncolumns SPATIALTYPE float, TABLENAME char, OWNERNAME char, SPATIALCOLUMN "
      "char, DB_X_LL float, DB_Y_LL float, DB_X_UR float, DB_Y_UR float, COORDINATESYSTEM char, SYMBOL char, "
      "XCOLUMNNAME char, YCOLUMNNAME char, RENDITIONTYPE integer, RENDITIONCOLUMN char, NUMBER_ROWS float\n"
      "row 16 | HARBOUR | GIS | LABEL | -1000 | -1000 | 1000 | 1000 | NonEarth Units \"m\" Bounds (-1000, -1000) "
      "(1000, 1000) | Pen (1, 2, 0) | NO_COLUMN | NO_COLUMN | 0 | NULL | NULL\n"
      "when SELECT ID FROM GIS.HARBOUR WHERE 1 = 0\ncolumns ID integer\n"
      "when SELECT \"ID\" FROM GIS.HARBOUR ORDER BY \"ID\"\ncolumns ID integer\nrow 1\nrow 2\n"
      "when SELECT ID FROM GIS.HARBOUR WHERE *\ncolumns ID integer\nrow 1\nrow 2\n"
      "when SELECT \"ID\", \"LABEL\" FROM GIS.HARBOUR*\ncolumns ID integer, LABEL annotation\nrow 1 | " +
      pier + "\nrow 2 | NULL\n";
  cvtest::ScriptedServer s("ORAINET", script);
  ASSERT_TRUE(s.connection());
  const std::string tab = cvtest::FreshFolder("annotation-live") + "/harbour.tab";
  ASSERT_TRUE(cvtest::ServerRun("Register Table \"GIS.HARBOUR\" Type ODBC Table \"SELECT ID FROM GIS.HARBOUR\" "
                                "Connection Handle " + std::to_string(s.number()) + " Toolkit \"ORAINET\" Into \"" +
                                tab + "\""));
  ASSERT_TRUE(cvtest::ServerRun("Open Table \"" + tab + "\" As harbour"))
      << ::testing::PrintToString(cvtest::TakeServerErrors());
  cv::TableRecord *t = cv::FindTable("harbour");
  ASSERT_TRUE(t);
  cv::CoordSys cs{};
  ASSERT_TRUE(cv::GetTableCoordSys(t, &cs));
  {
    cv::RowCursor cursor;
    ASSERT_TRUE(cv::RowCursorOpen(&cursor, t));
    cv::ObjectHandle h = nullptr;
    cv::ObjectRecord *o = nullptr;
    ASSERT_TRUE(cv::NewObject(&h, &o, cv::kObjPoint, 0));
    std::vector<std::string> texts;
    while (cv::RowCursorNext(&cursor, 1, o)) {
      ASSERT_EQ(o->type, cv::kObjText);
      texts.push_back(std::to_string(o->rowId) + " " + cv::GetTextObjectString(o));
      EXPECT_EQ(o->u.text.font.pointSize, 10);
    }
    EXPECT_EQ(texts, std::vector<std::string>{"1 Pier 9"});
    cv::FreeObject(&h);
    cv::RowCursorClose(&cursor);
  }
  s.Forget();
  // The text is made in the table's system; the session's goes back as it was after.
  const int session = cv::GetSessionCoordSysIndex();
  struct Restore {
    int index;
    ~Restore() { cv::SetSessionCoordSysIndex(index); }
  } restore{session};
  ASSERT_TRUE(cvtest::ServerRun("Set CoordSys Table harbour\nDim annotation_edit As Object\n"
                                "Create Text Into Variable annotation_edit \"Pier 10\" (10, 20) (60, 20.4233333)\n"
                                "Update harbour Set obj = annotation_edit Where RowID = 2"));
  ASSERT_TRUE(cvtest::ServerRun("Commit Table harbour")) << ::testing::PrintToString(cvtest::TakeServerErrors());
  std::string update;
  for (const std::string &line : s.Sent())
    if (line.rfind("UPDATE", 0) == 0) update = line;
  const std::string head = "UPDATE \"GIS\".\"HARBOUR\" SET \"LABEL\" = ";
  ASSERT_EQ(update.rfind(head, 0), 0u) << update;
  const std::size_t where = update.rfind(" WHERE \"ID\" = 2");
  ASSERT_NE(where, std::string::npos) << update;
  cv::AnnotationElement sent;
  ASSERT_TRUE(cv::ParseAnnotationText(update.substr(head.size(), where - head.size()), &sent)) << update;
  EXPECT_EQ(sent.text, "Pier 10");
  ASSERT_EQ(sent.location.ordinates.size(), 4u);
  // A text made here is centred (alignment 0): the line along it starts at its left side,
  // half its height down from its top.
  EXPECT_NEAR(sent.location.ordinates[0], 10, 1e-5);
  EXPECT_NEAR(sent.location.ordinates[1], 20 + 0.4233333 / 2, 1e-5);
  EXPECT_NEAR(sent.location.ordinates[2], 60, 1e-5);
  EXPECT_NE(sent.attributes.find("horizontalalignment=\"center\" verticalalignment=\"center\""), std::string::npos)
      << sent.attributes;
  cvtest::ServerRun("Close Table harbour");
  cv::ClearErrors();
}

}  // namespace oracle_annotation_objects_test
}  // namespace
