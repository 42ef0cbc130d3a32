// DXF groups: the text and binary forms read, the reader's error codes at the line at
// fault, and reals written with as many decimals as make them exact, large coordinates
// included.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "interchange/dxf/dxf_groups.h"
#include "test_support.h"

namespace {

std::string DxfGroupsFile(const std::string &name, const std::string &bytes) {
  const std::string path = cvtest::FreshFolder("dxf-groups") + "/" + name;
  cvtest::WriteWhole(path, bytes);
  return path;
}

// Reads every group; the texts "code=value" and the error that ended the reading.
std::vector<std::string> DxfGroupsRead(const std::string &path, int *error, int *line) {
  std::vector<std::string> out;
  cv::dxf::GroupReader r;
  if (!r.Open(path.c_str())) return out;
  cv::dxf::Group g;
  while (r.Read(&g)) {
    std::string v;
    if (cv::dxf::IsTextKind(g.kind)) v = g.text;
    else if (g.kind == cv::dxf::kValueReal) v = cv::dxf::FormatReal(g.d, 6);
    else v = std::to_string(g.i);
    out.push_back(std::to_string(g.code) + "=" + v);
  }
  *error = r.Error();
  *line = r.ErrorLine();
  return out;
}

TEST(DxfGroups, TextFormCases) {
  struct Case {
    const char *name;
    std::string text;
    std::vector<std::string> groups;
    int error, line;
  };
  const Case cases[] = {
      // Blanks lead a code line; a text value keeps its leading blanks and loses its trailing ones.
      {"blanks", "  0\r\n  SECTION  \r\n", {"0=  SECTION"}, cv::dxf::kErrEndOfFile, 2},
      {"code with letters", "10abc\n1.5\n", {"10=1.5"}, cv::dxf::kErrEndOfFile, 2},
      {"code of letters", "  0\nLINE\nabc\n1\n", {"0=LINE"}, cv::dxf::kErrCodeLine, 3},
      {"unknown code", "  0\nLINE\n1234\nx\n", {"0=LINE"}, cv::dxf::kErrBadCode, 3},
      {"comment skipped", "999\nnote\n  8\nWALLS\n", {"8=WALLS"}, cv::dxf::kErrEndOfFile, 4},
      {"255 characters", "  1\n" + std::string(255, 'a') + "\n", {"1=" + std::string(255, 'a')}, cv::dxf::kErrEndOfFile, 2},
      {"256 characters", "  1\n" + std::string(256, 'a') + "\n", {}, cv::dxf::kErrLongValue, 2},
      {"16 bits", " 62\n40000\n", {}, cv::dxf::kErrBadInteger, 2},
      {"32 bits", " 90\n40000\n", {"90=40000"}, cv::dxf::kErrEndOfFile, 2},
      {"bad real", " 10\n1.2.3\n", {}, cv::dxf::kErrBadReal, 2},
      {"lone point", " 10\n.\n", {"10=0.0"}, cv::dxf::kErrEndOfFile, 2},
      {"ctrl-z", "  0\nEOF\n\x1a\n", {"0=EOF"}, cv::dxf::kErrEndOfFile, 2},
      {"no value line", "  0", {}, cv::dxf::kErrRead, 1},
      // After DIMSTYLE group 5 is a text; elsewhere a handle (both read as text).
      {"dimstyle", "  0\nDIMSTYLE\n  5\nname\n  0\nLINE\n  5\n1F\n", {"0=DIMSTYLE", "5=name", "0=LINE", "5=1F"},
       cv::dxf::kErrEndOfFile, 8},
  };
  for (const Case &c : cases) {
    int error = 0, line = 0;
    const auto got = DxfGroupsRead(DxfGroupsFile("t.dxf", c.text), &error, &line);
    EXPECT_EQ(c.groups, got) << c.name;
    EXPECT_EQ(c.error, error) << c.name;
    EXPECT_EQ(c.line, line) << c.name;
  }
}

TEST(DxfGroups, KeywordsIgnoreCaseButNotBlanks) {
  cv::dxf::Group g;
  g.kind = cv::dxf::kValueText;
  std::snprintf(g.text, sizeof g.text, "%s", "section");
  EXPECT_EQ(cv::dxf::kKwSection, cv::dxf::KeywordId(g));
  std::snprintf(g.text, sizeof g.text, "%s", "  SECTION");
  EXPECT_EQ(0u, cv::dxf::KeywordId(g));
  std::snprintf(g.text, sizeof g.text, "%s", "LwPolyline");
  EXPECT_EQ(cv::dxf::kKwLwpolyline, cv::dxf::KeywordId(g));
  g.kind = cv::dxf::kValueHandle;
  EXPECT_EQ(0u, cv::dxf::KeywordId(g));
}

// The binary form: one-byte codes (release 12) or two-byte codes, told by the byte after
// the signature's first code; what our writer writes reads back the same.
TEST(DxfGroups, BinaryFormsReadAndWriteBack) {
  for (const int version : {12, 13}) {
    const std::string path = cvtest::FreshFolder("dxf-binary") + "/b.dxf";
    std::FILE *f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(nullptr, f);
    cv::dxf::GroupWriter w(f, false, version, 6);
    ASSERT_TRUE(w.Signature() && w.Text(0, "SECTION") && w.Text(2, "ENTITIES") && w.Text(0, "LINE") &&
                w.Int(62, -3) && w.Real(10, 5123456.789) && w.Int(90, 70000) && w.Int(290, 1) && w.Text(1001, "APP") &&
                w.Text(0, "EOF"));
    std::fclose(f);
    const std::string bytes = cvtest::ReadWhole(path);
    EXPECT_EQ(0, bytes.compare(0, 22, std::string(cv::dxf::kBinarySignature, 22)));
    EXPECT_EQ(version >= 13 ? '\0' : 'S', bytes[23]) << version;
    cv::dxf::GroupReader r;
    ASSERT_TRUE(r.Open(path.c_str()));
    EXPECT_FALSE(r.IsText());
    std::vector<std::string> got;
    cv::dxf::Group g;
    double real = 0;
    while (r.Read(&g)) {
      if (g.kind == cv::dxf::kValueReal) real = g.d;
      got.push_back(std::to_string(g.code) + "=" +
                    (cv::dxf::IsTextKind(g.kind) ? std::string(g.text)
                                                 : g.kind == cv::dxf::kValueReal ? "r" : std::to_string(g.i)));
    }
    EXPECT_EQ((std::vector<std::string>{"0=SECTION", "2=ENTITIES", "0=LINE", "62=-3", "10=r", "90=70000", "290=1",
                                        "1001=APP", "0=EOF"}),
              got)
        << version;
    EXPECT_EQ(5123456.789, real);
    EXPECT_EQ(cv::dxf::kErrEndOfFile, r.Error());
  }
}

// Reals print with the fewest decimals that hold them, up to the precision; coordinates
// far beyond the 32-bit range keep their decimals (they were cut to a wrong number).
TEST(DxfGroups, RealsAreWrittenExactly) {
  struct Case {
    double value;
    int decimals;
    const char *text;
  };
  const Case cases[] = {
      {5, 6, "5.0"},
      {0.25, 6, "0.25"},
      {2.5, 6, "2.5"},
      {1.0 / 3, 6, "0.333333"},
      {-7.125, 6, "-7.125"},
      {5123456.789, 6, "5123456.789"},
      {4567890123.25, 6, "4567890123.25"},
      {-98765432109.5, 3, "-98765432109.5"},
      {0.1, 16, "0.1"},
  };
  for (const Case &c : cases) {
    const std::string text = cv::dxf::FormatReal(c.value, c.decimals);
    EXPECT_EQ(c.text, text) << c.value;
    EXPECT_NEAR(c.value, std::strtod(text.c_str(), nullptr), std::fabs(c.value) * 1e-15 + 5e-7);
  }
}

}  // namespace
