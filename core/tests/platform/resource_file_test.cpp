// The resource file's format as the loader reads it: texts by id with their escapes, the
// later of two texts of one id, lines ended by carriage returns or not ended at all, lines
// that are no text, and blocks kept raw (their lines looking like texts or comments
// included), a block given twice and a block left open at the end of the file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "platform/resources/resource_lines.h"
#include "platform/resources/resources.h"
#include "test_support.h"

namespace {

namespace resource_file_test {

cv::ResourceModule *LoadResourceText(const std::string &name, const std::string &text) {
  const std::string path = cvtest::TempDir() + "/" + name;
  cvtest::WriteWhole(path, text);
  return cv::LoadResourceModule(path.c_str());
}

// Texts and blocks at the edges of the format: escapes, an id given twice, lines ended by
// carriage returns, lines that are no text, blocks holding lines that look like texts,
// comments or ends, a block given twice and a block left open (the file's last line
// is added by the caller, ended or not).
std::string EdgeCases() {
  return std::string(
      "# a comment\n"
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
      "[dialog 10]\n"
      "a [bracket] line\n"
      "[end] with words after\n"
      " [end]\n"
      "[end\n"
      "[[end]\n"
      "x[end]\n"
      "[end]\r\n"
      "109 after a block ended by a carriage return\n"
      "[dialog 11]\n"
      "[end]\n"
      "[menu 9]\n"
      "open to the end\n"
      "last line unended");
}

TEST(ResourceFileFormat, TextsBlocksAndTheirEdges) {
  // The last line unended (the file is read) and ended (the file is mapped).
  for (const char *ending : {"", "\n"}) {
  SCOPED_TRACE(*ending ? "last line ended" : "last line unended");
  cv::ResourceModule *m = LoadResourceText("resources.txt", EdgeCases() + ending);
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
      {109, "after a block ended by a carriage return"},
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
      {"dialog", 10, {"a [bracket] line", "[end] with words after", " [end]", "[end", "[[end]", "x[end]"}, true},
      {"dialog", 11, {}, true},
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

// Every text and block two modules hold, the same: texts of each id asked for (ids up to
// and past the largest given), blocks of each head the bytes of a holds.
void ExpectSameResources(cv::ResourceModule *a, cv::ResourceModule *b, const std::string &bytesOfA,
                         const std::vector<unsigned> &moreIds) {
  std::vector<unsigned> ids(moreIds);
  for (unsigned id = 0; id <= 70000; ++id) ids.push_back(id);
  for (std::size_t at = 0; at < bytesOfA.size(); at = bytesOfA.find('\n', at) + 1) {
    if (bytesOfA[at] >= '0' && bytesOfA[at] <= '9')
      ids.push_back(static_cast<unsigned>(std::strtoul(bytesOfA.c_str() + at, nullptr, 10)));
    if (bytesOfA.find('\n', at) == std::string::npos) break;
  }
  for (unsigned id : ids) {
    const char *x = cv::FindResourceText(a, id);
    const char *y = cv::FindResourceText(b, id);
    ASSERT_EQ(x == nullptr, y == nullptr) << "text " << id;
    if (x) {
      ASSERT_STREQ(x, y) << "text " << id;
    }
  }
  int heads = 0;
  std::size_t at = 0;
  while (at < bytesOfA.size()) {
    std::size_t feed = bytesOfA.find('\n', at);
    if (feed == std::string::npos) feed = bytesOfA.size();
    const std::string line = bytesOfA.substr(at, feed - at);
    at = feed + 1;
    char kind[64];
    unsigned id = 0;
    if (std::sscanf(line.c_str(), "[%63s %u]", kind, &id) != 2) continue;
    ++heads;
    const std::vector<std::string> *x = cv::FindResourceBlock(a, kind, id);
    const std::vector<std::string> *y = cv::FindResourceBlock(b, kind, id);
    ASSERT_EQ(x == nullptr, y == nullptr) << kind << " " << id;
    if (x) {
      EXPECT_EQ(*x, *y) << kind << " " << id;
    }
  }
  EXPECT_GT(heads, 0);
}

TEST(ResourceFileFormat, AJoinedFileReadsAsTheFilesItJoins) {
  // The build joins the area files, texts put in order of id and blocks after them; what
  // the program reads must not change, whatever the edge a line is at.
  for (const char *ending : {"", "\n"}) {
    SCOPED_TRACE(*ending ? "last line ended" : "last line unended");
    // (The edge cases end inside a block left open: more texts go before them.)
    const std::string parts = "99 after\n5 early\n103 zeroth\n" + EdgeCases() + ending;
    const std::string joined = cv::JoinResourceTexts(parts);
    cv::ResourceModule *a = LoadResourceText("parts.txt", parts);
    cv::ResourceModule *b = LoadResourceText("joined.txt", joined);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    ExpectSameResources(a, b, parts, {4294967295u});
    // The parts have no index; the joined file is read by its own.
    EXPECT_FALSE(cv::ResourceModuleIndexed(a));
    EXPECT_TRUE(cv::ResourceModuleIndexed(b));
    // The last of an id still counts, and the joined texts come in order of id.
    EXPECT_STREQ(cv::FindResourceText(b, 103), "second");
    EXPECT_LT(joined.find("\n5 early"), joined.find("\n99 after"));
    EXPECT_LT(joined.find("\n103 zeroth"), joined.find("\n103 first"));
    EXPECT_LT(joined.find("\n103 first"), joined.find("\n103 second"));
    cv::FreeResourceModule(a);
    cv::FreeResourceModule(b);
  }
}

// A file read with its index against the same bytes without it (every line scanned).
void ExpectReadsAsScanned(const std::string &name, const std::string &bytes, bool indexed) {
  SCOPED_TRACE(name);
  // Without the index's last line its other lines are comments to the loader.
  std::string withoutIndex;
  for (std::size_t at = 0; at < bytes.size();) {
    const std::size_t next = bytes.find('\n', at) + 1;
    if (bytes.compare(at, 3, "#I ") != 0) withoutIndex += bytes.substr(at, next - at);
    at = next;
  }
  cv::ResourceModule *scanned = LoadResourceText(name + ".scanned", withoutIndex);
  cv::ResourceModule *read = LoadResourceText(name, bytes);
  ASSERT_NE(scanned, nullptr);
  ASSERT_NE(read, nullptr);
  EXPECT_FALSE(cv::ResourceModuleIndexed(scanned));
  EXPECT_EQ(cv::ResourceModuleIndexed(read), indexed) << "before any lookup";
  ExpectSameResources(scanned, read, bytes, {});
  cv::FreeResourceModule(scanned);
  cv::FreeResourceModule(read);
}

TEST(ResourceFileFormat, AnIndexThatDoesNotFitItsFileIsLeftForEveryLine) {
  // The index is a guide only: the loader takes it when it fits the file it ends, and checks
  // the line of each entry it uses. An edited file, or one whose index lies, still reads as
  // its lines say.
  const std::string joined = cv::JoinResourceTexts("99 after\n5 early\n" + EdgeCases() + "\n");
  ExpectReadsAsScanned("as joined", joined, true);
  // A text added before the index: the file no longer has the size its index gives.
  ExpectReadsAsScanned("text added", "50 added later\n" + joined, false);
  // Something appended after the index: the index is no longer the last line.
  ExpectReadsAsScanned("text appended", joined + "51 appended\n", false);
  // Two texts of one length swapped, the size kept: the entries name the other's line, and
  // the first lookup that checks one reads every line instead.
  std::string swapped = joined;
  const std::size_t early = swapped.find("5 early\n"), after = swapped.find("99 after\n");
  ASSERT_NE(early, std::string::npos);
  ASSERT_NE(after, std::string::npos);
  swapped.replace(after, 9, "5 earlyx\n");
  swapped.replace(early, 8, "9 after\n");
  ExpectReadsAsScanned("texts swapped", swapped, true);
  // A block's head renamed in place: its entry no longer names a block the file has there.
  std::string renamed = joined;
  const std::size_t head = renamed.find("[dialog 8]\nnew");
  ASSERT_NE(head, std::string::npos);
  renamed.replace(head, 10, "[dialog 7]");
  {
    cv::ResourceModule *m = LoadResourceText("renamed.txt", renamed);
    ASSERT_NE(m, nullptr);
    const std::vector<std::string> *lines = cv::FindResourceBlock(m, "dialog", 8);
    ASSERT_NE(lines, nullptr);
    EXPECT_EQ(*lines, std::vector<std::string>{"old"});
    EXPECT_FALSE(cv::ResourceModuleIndexed(m));
    lines = cv::FindResourceBlock(m, "dialog", 7);
    ASSERT_NE(lines, nullptr);
    EXPECT_EQ(*lines, std::vector<std::string>{"new"});
    cv::FreeResourceModule(m);
  }
  // Damaged index lines: a number out of the file, an entry that is no entry, a cut list.
  const std::size_t at = joined.rfind("\n#I ") + 1;
  for (const auto &[what, bytes] : std::vector<std::pair<std::string, std::string>>{
           {"count too large", joined.substr(0, at + 12) + "ffffffff" + joined.substr(at + 20)},
           {"size wrong", joined.substr(0, joined.size() - 2) + (joined[joined.size() - 2] == '0' ? "1\n" : "0\n")},
           {"not hex", joined.substr(0, at + 3) + "zzzzzzzz" + joined.substr(at + 11)},
           {"no feed before", joined.substr(0, at - 1) + " " + joined.substr(at)},
           {"entry damaged", [&] {
              std::string b = joined;
              b[b.find("\n#T ") + 2] = 'X';
              return b;
            }()}}) {
    ExpectReadsAsScanned(what, bytes, what == "entry damaged");
  }
}

// The index's block entries are read when a block is first asked for: a damaged one leaves
// the texts to the index until then, and the blocks (and from then on the texts) to the
// file's lines.
TEST(ResourceFileFormat, TheBlockEntriesAreReadWhenABlockIsFirstAskedFor) {
  const std::string joined = cv::JoinResourceTexts("99 after\n5 early\n" + EdgeCases() + "\n");
  std::string damaged = joined;
  const std::size_t entry = damaged.find("\n#B ");
  ASSERT_NE(entry, std::string::npos);
  damaged[entry + 2] = 'X';
  ExpectReadsAsScanned("block entry damaged", damaged, true);
  cv::ResourceModule *m = LoadResourceText("damaged.txt", damaged);
  ASSERT_NE(m, nullptr);
  EXPECT_STREQ(cv::FindResourceText(m, 99), "after");
  EXPECT_TRUE(cv::ResourceModuleIndexed(m)) << "texts found by the index";
  const std::vector<std::string> *lines = cv::FindResourceBlock(m, "dialog", 8);
  ASSERT_NE(lines, nullptr);
  EXPECT_EQ(*lines, std::vector<std::string>{"new"});
  EXPECT_FALSE(cv::ResourceModuleIndexed(m)) << "every line read for the block";
  EXPECT_STREQ(cv::FindResourceText(m, 5), "early");
  cv::FreeResourceModule(m);
}

TEST(ResourceFileFormat, TheInstalledFileHoldsTheAreaFilesTextsInOrderOfId) {
  // The resource file the build installed against the area files simply concatenated in
  // the build's order (by name).
  namespace fs = std::filesystem;
  std::vector<fs::path> areas;
  for (const auto &entry : fs::directory_iterator(fs::path(CV_SOURCE_DIR) / "platform" / "resources" / "texts"))
    if (entry.path().extension() == ".txt") areas.push_back(entry.path());
  std::sort(areas.begin(), areas.end());
  ASSERT_GT(areas.size(), 10u);
  std::string parts;
  for (const auto &area : areas) parts += cvtest::ReadWhole(area.string());
  const std::string installedPath = std::string(CV_BINARY_DIR) + "/lib/cvres950.txt";
  const std::string installed = cvtest::ReadWhole(installedPath);
  cv::ResourceModule *a = LoadResourceText("areas.txt", parts);
  cv::ResourceModule *b = cv::LoadResourceModule(installedPath.c_str());
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  ExpectSameResources(a, b, parts, {});
  // Every text and block was found by the installed file's own index.
  EXPECT_TRUE(cv::ResourceModuleIndexed(b));
  cv::FreeResourceModule(a);
  cv::FreeResourceModule(b);
  // Its text lines come in order of id (a start then needs no sort).
  unsigned long previous = 0;
  std::size_t at = 0;
  int texts = 0;
  while (at < installed.size() && installed[at] != '[') {
    if (installed[at] >= '0' && installed[at] <= '9') {
      const unsigned long id = std::strtoul(installed.c_str() + at, nullptr, 10);
      ASSERT_GE(id, previous) << installed.substr(at, 60);
      previous = id;
      ++texts;
    }
    at = installed.find('\n', at) + 1;
  }
  EXPECT_GT(texts, 1000);
}

// A text's copy stays where it was first given (callers keep the pointer) while texts of
// slots far from it, in other runs of slots, are copied after it; so in the installed
// file, found by its index, and in a file of its texts alone, found by its lines.
TEST(ResourceFileFormat, ATextStaysWhereItWasGivenAsOthersAreCopied) {
  std::string lines;
  for (unsigned id = 1; id <= 3000; ++id) lines += std::to_string(id) + " text " + std::to_string(id) + "\n";
  const std::string installedPath = std::string(CV_BINARY_DIR) + "/lib/cvres950.txt";
  cv::ResourceModule *modules[] = {LoadResourceText("many.txt", lines),
                                   cv::LoadResourceModule(installedPath.c_str())};
  for (cv::ResourceModule *m : modules) {
    ASSERT_NE(m, nullptr);
    std::vector<std::pair<unsigned, const char *>> given;
    for (unsigned id = 1; id <= 3000; id += 7)
      if (const char *t = cv::FindResourceText(m, id)) given.emplace_back(id, t);
    ASSERT_GT(given.size(), 10u);
    for (unsigned id = 3000; id >= 1; id -= 3) cv::FindResourceText(m, id);
    for (const auto &[id, text] : given) EXPECT_EQ(cv::FindResourceText(m, id), text) << id;
    cv::FreeResourceModule(m);
  }
  EXPECT_STREQ(cv::FindResourceText(nullptr, 1), nullptr);
}

}  // namespace resource_file_test

}  // namespace
