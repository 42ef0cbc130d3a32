// The resource file's format as the loader reads it: texts by id with their escapes, the
// later of two texts of one id, lines ended by carriage returns or not ended at all, lines
// that are no text, and blocks kept raw (their lines looking like texts or comments
// included), a block given twice and a block left open at the end of the file.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/resources/resources.h"
#include "test_support.h"

namespace {

namespace resource_file_test {

cv::ResourceModule *LoadResourceText(const std::string &name, const std::string &text) {
  const std::string path = cvtest::TempDir() + "/" + name;
  cvtest::WriteWhole(path, text);
  return cv::LoadResourceModule(path.c_str());
}

TEST(ResourceFileFormat, TextsBlocksAndTheirEdges) {
  // The last line unended (the file is read) and ended (the file is mapped).
  for (const char *ending : {"", "\n"}) {
  SCOPED_TRACE(*ending ? "last line ended" : "last line unended");
  cv::ResourceModule *m = LoadResourceText(
      "resources.txt",
      std::string("# a comment\n"
      "100 plain text\n"
      "101 \tafter blanks\\sand\\n a line\\tand a tab\\\\\n"
      "102 \\xB0 degrees, \\xZZ not hex, \\q kept, ends with \\\n"
      "103 first\n"
      "104\n"
      "105 crlf\r\n"
      "  106 leading blanks\n"
      "107text without a blank\n"
      "4294967296 too large\n"
      "not a text\n"
      "[dialog 7]\n"
      "200 inside a block\n"
      "# also inside\n"
      "raw \\n escape\r\n"
      "\n"
      "[end]\n"
      "103 second\n"
      "[kind]\n"
      "108 after a header without an id\n"
      "[dialog 8]\nold\n[end]\n"
      "[dialog 8]\nnew\n[end]\n"
      "[menu 9]\n"
      "open to the end\n"
      "last line unended") + ending);
  ASSERT_NE(m, nullptr);
  const struct {
    unsigned id;
    const char *text;  // null: no text of the id
  } texts[] = {
      {100, "plain text"},
      {101, "after blanks and\n a line\tand a tab\\"},
      {102, "\xB0 degrees, \\xZZ not hex, \\q kept, ends with \\"},
      {103, "second"},
      {104, ""},
      {105, "crlf"},
      {106, "leading blanks"},
      {107, nullptr},
      {200, nullptr},
      {108, "after a header without an id"},
      {4294967295u, nullptr},
      {0, nullptr},
  };
  // Asked twice, a text is the same (its escapes are undone once: "\\" stays "\").
  for (int round = 0; round < 2; ++round)
  for (const auto &t : texts) {
    const char *found = cv::FindResourceText(m, t.id);
    if (!t.text) {
      EXPECT_EQ(found, nullptr) << t.id;
    } else {
      ASSERT_NE(found, nullptr) << t.id;
      EXPECT_STREQ(found, t.text) << t.id << " round " << round;
    }
  }
  const struct {
    const char *kind;
    unsigned id;
    std::vector<std::string> lines;
    bool present;
  } blocks[] = {
      {"dialog", 7, {"200 inside a block", "# also inside", "raw \\n escape", ""}, true},
      {"dialog", 8, {"new"}, true},
      {"menu", 9, {"open to the end", "last line unended"}, true},
      {"dialog", 9, {}, false},
      {"kind", 0, {}, false},
  };
  for (const auto &b : blocks) {
    const std::vector<std::string> *lines = cv::FindResourceBlock(m, b.kind, b.id);
    if (!b.present) {
      EXPECT_EQ(lines, nullptr) << b.kind << " " << b.id;
      continue;
    }
    ASSERT_NE(lines, nullptr) << b.kind << " " << b.id;
    EXPECT_EQ(*lines, b.lines) << b.kind << " " << b.id;
    // Asked again, the same lines.
    EXPECT_EQ(cv::FindResourceBlock(m, b.kind, b.id), lines);
  }
  cv::FreeResourceModule(m);
  }
}

TEST(ResourceFileFormat, AnEmptyFileHasNothingAndAMissingOneIsRefused) {
  cv::ResourceModule *m = LoadResourceText("empty.txt", "");
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(cv::FindResourceText(m, 0), nullptr);
  EXPECT_EQ(cv::FindResourceBlock(m, "dialog", 1), nullptr);
  cv::FreeResourceModule(m);
  EXPECT_EQ(cv::LoadResourceModule((cvtest::TempDir() + "/no such file.txt").c_str()), nullptr);
  EXPECT_EQ(cv::LoadResourceModule(cvtest::TempDir().c_str()), nullptr) << "a folder";
}

TEST(ResourceFileFormat, TextsOutOfOrderAreFoundByIdTheLaterOfAnIdCounting) {
  // Ids differing in every byte, given out of order, some twice; numbers the quick read
  // of a line's id must leave to the full one (a sign, eleven digits, a letter after).
  cv::ResourceModule *m = LoadResourceText(
      "unordered.txt",
      "70000 a\n5 b\n300 c\n4294967295 d\n5 e\n65536 f\n256 g\n300 h\n16777216 i\n"
      "0 j\n+9 k\n00000000012 l\n0000000013 m\n14x n\n65536 o\n1 p\n");
  ASSERT_NE(m, nullptr);
  const struct {
    unsigned id;
    const char *text;
  } texts[] = {{0, "j"},     {1, "p"},       {5, "e"},        {9, "k"},          {12, "l"},
               {13, "m"},    {14, nullptr},  {256, "g"},      {300, "h"},        {65536, "o"},
               {70000, "a"}, {16777216, "i"}, {4294967295u, "d"}, {2, nullptr}, {65537, nullptr}};
  for (const auto &t : texts) {
    const char *found = cv::FindResourceText(m, t.id);
    if (!t.text) {
      EXPECT_EQ(found, nullptr) << t.id;
    } else {
      ASSERT_NE(found, nullptr) << t.id;
      EXPECT_STREQ(found, t.text) << t.id;
    }
  }
  cv::FreeResourceModule(m);
}

}  // namespace resource_file_test

}  // namespace
