// The interchange file pair: the fixture files (written by hand and by another program)
// read into columns, rows and objects that agree with the independent reader's rows
// (expected/*.csv) and with the clauses they hold; what is written reads back the same;
// the field rules of the data file, the header's version, transform and errors, and the
// text escapes of objects written as text.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "coordsys/coordsys.h"
#include "foundation/error_stack.h"
#include "interchange/interchange_file.h"
#include "foundation/message_ids.h"
#include "interchange_support.h"
#include "objects/object_record.h"
#include "interchange/object_text.h"
#include "test_support.h"

namespace {
namespace interchange_file_test {

std::vector<ictest::Ring> Rings(cv::ObjectHandle h, const cv::CoordSys *cs) {
  std::vector<ictest::Ring> rings;
  if (!h) return rings;
  const cv::ObjectRecord *o = cv::LockObject(h);
  auto convert = [&](const cv::IntPoint *pts, int n) {
    ictest::Ring ring(static_cast<std::size_t>(n));
    cv::IntPointsToCoords(pts, ring.data(), cs, n);
    rings.push_back(ring);
  };
  if (o->type == cv::kObjPoint) {
    cv::IntPoint p{o->u.point.x, o->u.point.y};
    convert(&p, 1);
  } else if (o->type == cv::kObjPolyline || o->type == cv::kObjRegion) {
    const auto *sec = static_cast<const cv::ObjectSection *>(o->nodeBlock);
    for (int i = 0; i < o->u.poly.sectionCount; ++i)
      convert(cv::SectionNodes(o->nodeBlock, &sec[i]), sec[i].nodeCount);
  } else if (o->type == cv::kObjMultipoint) {
    convert(static_cast<const cv::IntPoint *>(o->nodeBlock), o->u.multipoint.nodeCount);
  }
  cv::UnlockObject(h);
  return rings;
}

int TypeOf(cv::ObjectHandle h) { return h ? cv::LockObject(h)->type : 0; }

double Tolerance(const cv::CoordSys &cs) {
  return 1.0 / std::fabs(cs.scaleX) + 1.5e-6 + 1e-9 * std::fabs(cs.dispX / cs.scaleX);
}

struct FixtureCase {
  const char *file;
  const char *expected;
  std::size_t rows;
};

class InterchangeFixture : public ::testing::TestWithParam<FixtureCase> {};

TEST_P(InterchangeFixture, RowsAndObjectsAgreeAndReadBackAfterWriting) {
  const FixtureCase c = GetParam();
  cv::InterchangeFile f;
  ASSERT_EQ(cv::ReadInterchangeFile(cvtest::FixturePath(c.file).c_str(), &f), 1) << ictest::FirstErrorText();
  ASSERT_EQ(f.rows.size(), c.rows);
  ASSERT_EQ(f.objects.size(), c.rows);
  const auto expected = ictest::LoadExpected(c.expected);
  ASSERT_EQ(expected.size(), c.rows);
  for (std::size_t r = 0; r < c.rows; ++r) {
    if (expected[r].kind.empty()) {
      EXPECT_EQ(f.objects[r], nullptr) << r;
      continue;
    }
    EXPECT_TRUE(ictest::SameRings(Rings(f.objects[r], &f.cs), expected[r].rings, Tolerance(f.cs)))
        << c.file << " row " << r + 1;
    // The first column (an integer code) as the independent reader saw it.
    EXPECT_EQ(f.rows[r][0], expected[r].fields[0]) << c.file << " row " << r + 1;
  }
  // Written out and read again: the same columns, values and objects.
  const std::string folder = ictest::FreshFolder("cvf");
  const std::string out = folder + "/copy.cvf";
  f.quoted.assign(f.rows.size(), std::vector<std::uint8_t>(f.columns.size(), 0));
  for (auto &q : f.quoted)
    for (std::size_t k = 0; k < f.columns.size(); ++k) q[k] = f.columns[k].type == 1;
  ASSERT_EQ(cv::WriteInterchangeFile(out.c_str(), f), 1) << ictest::FirstErrorText();
  cv::InterchangeFile back;
  ASSERT_EQ(cv::ReadInterchangeFile(out.c_str(), &back), 1) << ictest::FirstErrorText() << "\n"
                                                            << ictest::ReadWhole(out).substr(0, 600);
  ASSERT_EQ(back.columns.size(), f.columns.size());
  for (std::size_t k = 0; k < f.columns.size(); ++k) {
    EXPECT_STREQ(back.columns[k].name, f.columns[k].name);
    EXPECT_EQ(back.columns[k].type, f.columns[k].type);
    EXPECT_EQ(back.columns[k].width, f.columns[k].width);
    EXPECT_EQ(back.columns[k].decimals, f.columns[k].decimals);
  }
  EXPECT_EQ(back.rows, f.rows);
  EXPECT_TRUE(cv::CoordSysEqual(&back.cs, &f.cs, 0));
  ASSERT_EQ(back.objects.size(), f.objects.size());
  for (std::size_t r = 0; r < c.rows; ++r) {
    EXPECT_EQ(TypeOf(back.objects[r]), TypeOf(f.objects[r])) << r;
    EXPECT_TRUE(ictest::SameRings(Rings(back.objects[r], &back.cs), Rings(f.objects[r], &f.cs),
                                  Tolerance(f.cs)))
        << c.file << " row " << r + 1;
  }
  cv::FreeInterchangeFile(&back);
  cv::FreeInterchangeFile(&f);
}

INSTANTIATE_TEST_SUITE_P(
    Fixtures, InterchangeFixture,
    ::testing::Values(FixtureCase{"interchange/countries.cvf", "countries", 177},
                      FixtureCase{"interchange/places.cvf", "places", 177},
                      FixtureCase{"interchange/states.cvf", "states", 56}),
    [](const auto &info) { return std::string(info.param.expected); });

TEST(InterchangeFile, TheStatesCarryTheAlbersSystem) {
  cv::InterchangeFile f;
  ASSERT_EQ(cv::ReadInterchangeFile(cvtest::FixturePath("interchange/states.cvf").c_str(), &f), 1);
  char clause[400];
  cv::CoordSysToText(&f.cs, clause, sizeof clause, 0);
  EXPECT_STREQ(clause, "CoordSys Earth Projection 9, 74, \"m\", -96, 23, 29.5, 45.5, 0, 0");
  cv::FreeInterchangeFile(&f);
}

// shapes.cvf holds one object of every kind, which stay what they are.
TEST(InterchangeFile, EveryKindOfObjectWithItsStyles) {
  cv::InterchangeFile f;
  ASSERT_EQ(cv::ReadInterchangeFile(cvtest::FixturePath("shapes/shapes.cvf").c_str(), &f), 1)
      << ictest::FirstErrorText();
  ASSERT_EQ(f.rows.size(), 14u);
  const int types[] = {cv::kObjPoint,  cv::kObjLine,      cv::kObjPolyline, cv::kObjPolyline,
                       cv::kObjRegion, cv::kObjRegion,    cv::kObjArc,      cv::kObjEllipse,
                       cv::kObjRect,   cv::kObjRoundrect, cv::kObjText,     cv::kObjMultipoint,
                       cv::kObjCollection, 0};
  for (int r = 0; r < 14; ++r) EXPECT_EQ(TypeOf(f.objects[r]), types[r]) << "row " << r + 1;
  EXPECT_EQ(f.rows[13][1], "none");
  const cv::ObjectRecord *point = cv::LockObject(f.objects[0]);
  EXPECT_EQ(point->u.point.symbol.code, 35);
  EXPECT_EQ(point->u.point.symbol.color, 16711680u);
  EXPECT_EQ(point->u.point.symbol.pointSize, 12);
  const cv::ObjectRecord *line = cv::LockObject(f.objects[1]);
  EXPECT_EQ(line->pen.lineWidth, 2);
  EXPECT_EQ(line->pen.color, 255u);
  const cv::ObjectRecord *smooth = cv::LockObject(f.objects[2]);
  EXPECT_EQ(smooth->u.poly.polyFlags & 1, 1u);
  EXPECT_EQ(cv::LockObject(f.objects[3])->u.poly.sectionCount, 2);
  const cv::ObjectRecord *hole = cv::LockObject(f.objects[5]);
  EXPECT_EQ(hole->u.poly.sectionCount, 2);
  EXPECT_EQ(hole->brush.pattern, 8);
  EXPECT_EQ(hole->brush.foreColor, 255u);
  EXPECT_EQ(hole->brush.backColor, 16777215u);
  const cv::ObjectRecord *text = cv::LockObject(f.objects[10]);
  EXPECT_STREQ(static_cast<const char *>(text->nodeBlock), "Hello world");
  EXPECT_EQ(text->u.text.angle, 150);
  EXPECT_EQ((text->u.text.textFlags & cv::kTextJustifyMask) >> 1, 1u);
  EXPECT_STREQ(text->u.text.font.faceName, "Arial");
  const cv::ObjectRecord *multi = cv::LockObject(f.objects[11]);
  EXPECT_EQ(multi->u.multipoint.nodeCount, 3);
  EXPECT_EQ(multi->u.multipoint.symbol.code, 34);
  const cv::ObjectRecord *coll = cv::LockObject(f.objects[12]);
  ASSERT_NE(coll->u.collection.regionPart, nullptr);
  ASSERT_NE(coll->u.collection.polylinePart, nullptr);
  EXPECT_EQ(coll->u.collection.regionPart->brush.foreColor, 16711680u);
  // Written and read again: the kinds, the text and the styles stay.
  const std::string out = ictest::FreshFolder("shapes") + "/shapes.cvf";
  ASSERT_EQ(cv::WriteInterchangeFile(out.c_str(), f), 1);
  cv::InterchangeFile back;
  ASSERT_EQ(cv::ReadInterchangeFile(out.c_str(), &back), 1) << ictest::FirstErrorText() << ictest::ReadWhole(out);
  for (int r = 0; r < 14; ++r) {
    EXPECT_EQ(TypeOf(back.objects[r]), types[r]) << "row " << r + 1;
    EXPECT_TRUE(ictest::SameRings(Rings(back.objects[r], &back.cs), Rings(f.objects[r], &f.cs), 1e-6)) << r;
  }
  const cv::ObjectRecord *text2 = cv::LockObject(back.objects[10]);
  EXPECT_STREQ(static_cast<const char *>(text2->nodeBlock), "Hello world");
  EXPECT_EQ(text2->u.text.angle, 150);
  EXPECT_EQ(cv::LockObject(back.objects[5])->brush.backColor, 16777215u);
  EXPECT_EQ(cv::LockObject(back.objects[2])->u.poly.polyFlags & 1, 1u);
  EXPECT_EQ(cv::LockObject(back.objects[6])->u.arc.startAngle, cv::LockObject(f.objects[6])->u.arc.startAngle);
  EXPECT_EQ(cv::LockObject(back.objects[6])->u.arc.endAngle, cv::LockObject(f.objects[6])->u.arc.endAngle);
  // The arc is written as the file gave it.
  EXPECT_NE(ictest::ReadWhole(out).find("Arc 60 60 70 70 0 90\n"), std::string::npos) << ictest::ReadWhole(out);
  cv::FreeInterchangeFile(&back);
  cv::FreeInterchangeFile(&f);
}

TEST(InterchangeFile, FieldRules) {
  struct Case {
    std::string line;
    std::vector<std::string> fields;
  };
  const std::string longField(300, 'x');
  const Case cases[] = {
      {"1,\"a\"\"b\",3", {"1", "a\"b", "3"}},
      {"\"x,y\",z", {"x,y", "z"}},
      {"\"quoted\" junk,next", {"quoted", "next"}},
      {"a,,", {"a", "", ""}},
      {"", {""}},
      // A long field keeps 255 bytes and never spills into the next column.
      {longField + ",after", {std::string(255, 'x'), "after"}},
      {"\"" + longField + "\",after", {std::string(255, 'x'), "after"}},
  };
  for (const Case &c : cases) EXPECT_EQ(cv::SplitInterchangeLine(c.line, ','), c.fields) << c.line.substr(0, 40);
}

class InterchangeHeaders : public ::testing::Test {
 protected:
  void SetUp() override { folder = ictest::FreshFolder("headers"); }
  std::string Write(const std::string &name, const std::string &header, const std::string &data) {
    ictest::WriteWhole(folder + "/" + name + ".cvf", header);
    ictest::WriteWhole(folder + "/" + name + ".cvd", data);
    return folder + "/" + name + ".cvf";
  }
  std::string folder;
};

TEST_F(InterchangeHeaders, VersionTransformAndErrors) {
  const std::string body = "Columns 1\n  a Integer\nData\nPoint 1 2\n";
  struct Case {
    std::string head;
    int reads;
    double x, y;  // the point read
    unsigned message;
  };
  const Case cases[] = {
      {"Version 950\n", 1, 1, 2, 0},
      {"Version 951\n", 0, 0, 0, cv::kMsgInterchangeVersion},
      {"Version 1\n", 1, -1, 2, 0},
      {"Version 300\nTransform 0, 0, 10, 20\n", 1, 11, 22, 0},
      {"Version 300\nTransform 2, 3, 0, 0\n", 1, 2, 6, 0},
      {"Columns 1\n", 0, 0, 0, cv::kMsgInterchangeHeader},
  };
  int n = 0;
  for (const Case &c : cases) {
    cv::ClearErrors();
    cv::InterchangeFile f;
    const std::string path = Write("h" + std::to_string(++n), c.head + body, "5\n");
    ASSERT_EQ(cv::ReadInterchangeFile(path.c_str(), &f), c.reads) << c.head;
    if (!c.reads) {
      EXPECT_TRUE(cv::HasError(c.message)) << c.head;
      continue;
    }
    const auto rings = Rings(f.objects[0], &f.cs);
    ASSERT_EQ(rings.size(), 1u);
    EXPECT_NEAR(rings[0][0].x, c.x, 1e-6) << c.head;
    EXPECT_NEAR(rings[0][0].y, c.y, 1e-6) << c.head;
    cv::FreeInterchangeFile(&f);
  }
  cv::ClearErrors();
  // Broken object clauses and column types name what is wrong; nothing is kept.
  const std::string broken[] = {
      "Version 300\nColumns 1\n  a Integer\nData\nRegion 1\n  5\n1 1\n2 2\n",
      "Version 300\nColumns 1\n  a Integer\nData\nPline 99999999\n1 1\n",
      "Version 300\nColumns 1\n  a Integer\nData\nBlob 1 2\n",
      "Version 300\nColumns 1\n  a Number\nData\nnone\n",
      "Version 300\nColumns 1\n  a Char 20\nData\nnone\n",
  };
  for (const std::string &h : broken) {
    cv::ClearErrors();
    cv::InterchangeFile f;
    EXPECT_EQ(cv::ReadInterchangeFile(Write("b" + std::to_string(++n), h, "1\n").c_str(), &f), 0) << h;
    EXPECT_NE(cv::GetLastErrorCode(), 0u) << h;
    EXPECT_TRUE(f.objects.empty());
  }
  cv::ClearErrors();
  // Fewer fields than columns: the rest are empty.
  cv::InterchangeFile f;
  const std::string path = Write("short", "Version 300\nDelimiter \";\"\nColumns 3\n  a Integer\n  b Char(5)\n  c Float\nData\nnone\nnone\n", "1;x\n2\n");
  ASSERT_EQ(cv::ReadInterchangeFile(path.c_str(), &f), 1);
  ASSERT_EQ(f.rows.size(), 2u);
  EXPECT_EQ(f.rows[0], (std::vector<std::string>{"1", "x", ""}));
  EXPECT_EQ(f.rows[1], (std::vector<std::string>{"2", "", ""}));
  cv::FreeInterchangeFile(&f);
}

// A header naming a character set no one knows is refused with the name (its texts
// would all come out wrong), whether the name stands before the other lines or not.
TEST_F(InterchangeHeaders, AnUnknownCharsetIsRefused) {
  const std::string heads[] = {
      "Version 300\nCharset \"Klingon\"\nColumns 1\n  a Integer\nData\nnone\n",
      "Version 300\nDelimiter \",\"\nCharset \"Klingon\"\nColumns 1\n  a Integer\nData\nnone\n",
  };
  int n = 0;
  for (const std::string &h : heads) {
    cv::ClearErrors();
    cv::InterchangeFile f;
    EXPECT_EQ(cv::ReadInterchangeFile(Write("cs" + std::to_string(++n), h, "1\n").c_str(), &f), 0) << h;
    const auto posted = cvtest::PostedErrors();
    ASSERT_FALSE(posted.empty()) << h;
    EXPECT_EQ(posted[0].id, 1283u) << h;
    EXPECT_EQ(posted[0].arg1, "Klingon") << h;
  }
  cv::ClearErrors();
}

// GDAL writes its pairs in UTF-8 and names the set "Neutral": such text is read as UTF-8
// when it is well-formed UTF-8 beyond plain ASCII ("Curaçao" came in as "CuraÃ§ao").
// Plain ASCII, and bytes that are no UTF-8 (a single-byte set), stand as they are.
TEST_F(InterchangeHeaders, NeutralTextThatIsUtf8IsReadAsUtf8) {
  struct Case {
    std::string name, data, object, wantData, wantObject;
  };
  const Case cases[] = {
      {"utf8", "\"Cura\xC3\xA7" "ao\"\n", "Text \"\xC3\x86r\xC3\xB8\" 1 1 2 2", "Cura\xE7" "ao", "\xC6r\xF8"},
      {"ascii", "\"Curacao\"\n", "Text \"Aero\" 1 1 2 2", "Curacao", "Aero"},
      {"latin1", "\"Cura\xE7" "ao\"\n", "Text \"\xC6r\xF8\" 1 1 2 2", "Cura\xE7" "ao", "\xC6r\xF8"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    cv::ClearErrors();
    const std::string path = Write("neutral_" + c.name,
                                   "Version 300\nCharset \"Neutral\"\nColumns 1\n  name Char(20)\nData\n" + c.object + "\n",
                                   c.data);
    cv::InterchangeFile f;
    ASSERT_EQ(cv::ReadInterchangeFile(path.c_str(), &f), 1) << ictest::FirstErrorText();
    ASSERT_EQ(f.rows.size(), 1u);
    EXPECT_EQ(f.rows[0][0], c.wantData);
    ASSERT_NE(f.objects[0], nullptr);
    const char *text = cv::GetTextObjectString(cv::LockObject(f.objects[0]));
    EXPECT_EQ(std::string(text ? text : ""), c.wantObject);
    cv::UnlockObject(f.objects[0]);
    cv::FreeInterchangeFile(&f);
  }
}

// A damaged object clause is reported at the line that is damaged, with that line's own
// text: the line of the text found where something else was expected, or, when that is
// the next clause on a line of its own, the line where the short clause ended (it was
// reported with the next line's number and text).
TEST_F(InterchangeHeaders, ADamagedObjectLineIsNamedWithItsOwnText) {
  const std::string head = "Version 300\nColumns 1\n  a Integer\nData\n\n";  // objects from line 6
  struct Case {
    std::string objects, line, text;
  };
  const Case cases[] = {
      {"Point 1 2\nPoint 3\nPoint 5 6\n", "7", "Point 3"},
      {"Point 1 2\nPoint 3\n    Symbol (35,0,12)\n", "7", "Point 3"},
      {"Point 1\n", "6", "Point 1"},
      {"Point 1 x\nPoint 5 6\n", "6", "Point 1 x"},
      {"Pline 3\n1 2\nx y\nPoint 5 6\n", "8", "x y"},
      {"Pointx 1 2\nPoint 5 6\n", "6", "Pointx 1 2"},
      {"Point 1 2\n  12 13\n", "7", "12 13"},
  };
  int n = 0;
  for (const Case &c : cases) {
    SCOPED_TRACE(c.objects);
    cv::ClearErrors();
    cv::InterchangeFile f;
    EXPECT_EQ(cv::ReadInterchangeFile(Write("line" + std::to_string(++n), head + c.objects, "1\n2\n3\n").c_str(), &f), 0);
    const auto posted = cvtest::PostedErrors();
    ASSERT_FALSE(posted.empty());
    EXPECT_EQ(posted[0].id, static_cast<unsigned>(cv::kMsgObjectTextSyntax));
    EXPECT_EQ(posted[0].arg1, c.line);
    EXPECT_EQ(posted[0].arg2, c.text);
  }
  cv::ClearErrors();
}

// The pair read a slice at a time, as the import reads it under the progress meter: the
// header alone first (no object read yet), then rows in slices whose position moves
// through the header file; objects and data lines pair up as in the whole read (an
// object past the lines gets empty values, a line past the objects no object, a second
// header is skipped); a damaged clause ends the reading with the rows before it kept.
TEST_F(InterchangeHeaders, ThePairIsReadASliceAtATime) {
  std::string head = "Version 300\nDelimiter \",\"\nColumns 2\n  id Integer\n  name Char(10)\nData\n\n";
  std::string objects, lines;
  for (int i = 1; i <= 25; ++i) {
    objects += i == 12 ? "Version 300\nColumns 1\n  x Integer\nData\n" : "";
    objects += "Point " + std::to_string(i) + " 1\n";
    if (i <= 23) lines += std::to_string(i) + ",\"n" + std::to_string(i) + "\"\n";
  }
  lines += "24\n25\n26,\"extra\"\n";  // line 26 has no object
  const std::string path = Write("slices", head + objects, lines);
  cv::InterchangeFile whole;
  ASSERT_EQ(cv::ReadInterchangeFile(path.c_str(), &whole), 1);

  cv::InterchangeFile f;
  cv::InterchangeReader reader;
  ASSERT_EQ(cv::BeginInterchangeRead(path.c_str(), &f, &reader), 1);
  EXPECT_TRUE(f.objects.empty());
  EXPECT_EQ(f.columns.size(), 2u);
  std::size_t position = cv::InterchangeReadPosition(reader);
  EXPECT_LT(position, reader.text.size() / 4);  // still in the header
  std::vector<std::vector<std::string>> rows;
  std::vector<std::string> xs;
  int more = 1, slices = 0;
  while (more) {
    more = cv::ReadInterchangeRows(&reader, &f, 10);
    ++slices;
    EXPECT_LE(f.rows.size(), 10u);
    EXPECT_GE(cv::InterchangeReadPosition(reader), position);
    position = cv::InterchangeReadPosition(reader);
    for (std::size_t r = 0; r < f.rows.size(); ++r) {
      rows.push_back(f.rows[r]);
      xs.push_back(f.objects[r] ? std::to_string(static_cast<int>(Rings(f.objects[r], &f.cs)[0][0].x)) : "-");
    }
    cv::FreeInterchangeFile(&f);
  }
  EXPECT_EQ(slices, 3);
  EXPECT_EQ(f.brokenAt, 0);
  ASSERT_EQ(rows.size(), 26u);
  EXPECT_EQ(rows, whole.rows);
  EXPECT_EQ(rows[23], (std::vector<std::string>{"24", ""}));
  EXPECT_EQ(rows[25], (std::vector<std::string>{"26", "extra"}));
  EXPECT_EQ(xs[11], "12");  // after the repeated header
  EXPECT_EQ(xs[24], "25");
  EXPECT_EQ(xs[25], "-");
  cv::EndInterchangeRead(&reader);
  cv::FreeInterchangeFile(&whole);

  // A damaged clause in the second slice: the first slice is whole, the second holds the
  // rows before the damage, and the reading ends with the message posted.
  std::string damaged;
  for (int i = 1; i <= 15; ++i) damaged += i == 14 ? "Pline 99999999\n1 1\n" : "Point " + std::to_string(i) + " 1\n";
  const std::string bad = Write("damaged", head + damaged, "");
  cv::ClearErrors();
  cv::InterchangeReader again;
  ASSERT_EQ(cv::BeginInterchangeRead(bad.c_str(), &f, &again), 1);
  EXPECT_EQ(cv::ReadInterchangeRows(&again, &f, 10), 1);
  EXPECT_EQ(f.rows.size(), 10u);
  EXPECT_EQ(cv::GetLastErrorCode(), 0u);
  cv::FreeInterchangeFile(&f);
  EXPECT_EQ(cv::ReadInterchangeRows(&again, &f, 10), 0);
  EXPECT_EQ(f.rows.size(), 3u);
  EXPECT_EQ(f.brokenAt, 14);  // the row of the file
  EXPECT_NE(cv::GetLastErrorCode(), 0u);
  EXPECT_EQ(cv::ReadInterchangeRows(&again, &f, 10), 0);  // nothing more after the damage
  EXPECT_EQ(f.rows.size(), 3u);
  cv::FreeInterchangeFile(&f);
  cv::ClearErrors();
}

TEST(ObjectText, TextEscapesAndForms) {
  cv::CoordSys cs{};
  cv::SetDefaultLongLat(&cs);
  const std::string texts[] = {"say \"hi\"", "back\\slash", "two\nlines", "\x82\xa0\x82\xa2 dbcs",
                               std::string(600, 'w')};
  for (const std::string &s : texts) {
    std::string clause = "Text\n    \"" + cv::EscapeObjectText(s.c_str(), static_cast<int>(s.size())) +
                         "\"\n    1 2 3 4\n    Font (\"Arial\",0,9,0)\n";
    cv::ObjectTextCursor c;
    c.text = clause.c_str();
    c.length = clause.size();
    cv::ObjectHandle h = nullptr;
    ASSERT_EQ(cv::ReadObjectText(&c, &cs, &h), 1) << clause;
    const cv::ObjectRecord *o = cv::LockObject(h);
    EXPECT_EQ(std::string(static_cast<const char *>(o->nodeBlock)), s);
    // Plain form: one quoted string; statement form: pieces of at most 254 bytes.
    std::string plain, statement;
    ASSERT_EQ(cv::WriteObjectText(&plain, o, &cs, cv::kObjectTextPlain), 1);
    ASSERT_EQ(cv::WriteObjectText(&statement, o, &cs, cv::kObjectTextStatement), 1);
    cv::ObjectTextCursor again;
    again.text = plain.c_str();
    again.length = plain.size();
    cv::ObjectHandle h2 = nullptr;
    ASSERT_EQ(cv::ReadObjectText(&again, &cs, &h2), 1) << plain;
    EXPECT_EQ(std::string(static_cast<const char *>(cv::LockObject(h2)->nodeBlock)), s);
    const std::size_t pieces = std::count(statement.begin(), statement.end(), '+');
    EXPECT_EQ(pieces, s.size() == 600 ? 2u : 0u);
    cv::FreeObject(&h2);
    cv::FreeObject(&h);
  }
}

TEST(ObjectText, PointsInBothForms) {
  cv::CoordSys cs{};
  cv::SetDefaultLongLat(&cs);
  const std::string clause = "Point 10.5 -45.25\n    Symbol (35,0,12)\n";
  cv::ObjectTextCursor c;
  c.text = clause.c_str();
  c.length = clause.size();
  cv::ObjectHandle h = nullptr;
  ASSERT_EQ(cv::ReadObjectText(&c, &cs, &h), 1);
  std::string plain, statement;
  cv::WriteObjectText(&plain, cv::LockObject(h), &cs, cv::kObjectTextPlain);
  cv::WriteObjectText(&statement, cv::LockObject(h), &cs, cv::kObjectTextStatement, "v");
  EXPECT_EQ(plain, "Point 10.5 -45.25\n    Symbol (35,0,12)\n");
  EXPECT_EQ(statement, "Point Into Variable v (10.5,-45.25)\n    Symbol (35,0,12)\n");
  cv::FreeObject(&h);
}

// An arc's angles are the file's and the statement's in every system and for every
// rectangle, one of no width or height too (nothing in it shows which way the grid runs):
// made by Create Arc and written, read from a file, copied into another system.
TEST(InterchangeFile, ArcAnglesStayWhateverTheRectangle) {
  const std::string folder = ictest::FreshFolder("arc-angles");
  const char *systems[] = {"Earth Projection 1, 104", "Earth Projection 10, 104, \"m\", 0"};
  const char *rects[] = {"(10, 10) (20, 20)", "(10, 10) (10, 20)", "(10, 10) (20, 10)", "(10, 10) (10, 10)"};
  int n = 0;
  for (const char *system : systems) {
    for (const char *rect : rects) {
      SCOPED_TRACE(std::string(system) + " " + rect);
      const std::string id = std::to_string(n++), made = "arcs" + id, read = "back" + id, moved = "moved" + id;
      ASSERT_EQ(ictest::RunText("Create Table " + made + " (id Integer) File \"" + folder + "/" + made + ".tab\""), 1);
      ASSERT_EQ(ictest::RunText("Create Map For " + made + " CoordSys " + system), 1) << ictest::FirstErrorText();
      ASSERT_EQ(ictest::RunText("Dim arc" + id + " As Object\nCreate Arc Into Variable arc" + id + " " + rect +
                                " 30 60\nInsert Into " + made + " (id, obj) Values (1, arc" + id + ")\nCommit Table " +
                                made),
                1)
          << ictest::FirstErrorText();
      const std::string cvf = folder + "/" + made + ".cvf";
      ASSERT_EQ(ictest::RunText("Export " + made + " Into \"" + cvf + "\" Type \"CVF\""), 1) << ictest::FirstErrorText();
      const std::string text = ictest::ReadWhole(cvf);
      EXPECT_NE(text.find(" 30 60\n"), std::string::npos) << text;
      ASSERT_EQ(ictest::RunText("Import \"" + cvf + "\" Type \"CVF\" Into \"" + folder + "/" + read + ".tab\""), 1)
          << ictest::FirstErrorText();
      ASSERT_EQ(ictest::RunText("Commit Table " + read + " As \"" + folder + "/" + moved + ".tab\" CoordSys " +
                                systems[n <= 4 ? 1 : 0] + "\nOpen Table \"" + folder + "/" + moved + ".tab\""),
                1)
          << ictest::FirstErrorText();
      for (const std::string &table : {made, read, moved}) {
        ASSERT_EQ(ictest::RunText("Fetch First From " + table), 1);
        EXPECT_EQ(ictest::EvalValue("ObjectGeography(" + table + ".obj, 5) + \" \" + ObjectGeography(" + table + ".obj, 6)"),
                  "30 60")
            << table;
      }
    }
  }
  ictest::CloseEverything();
}

}  // namespace interchange_file_test
}  // namespace
