// Table metadata: the tree and its read-only rules, values cut into chunks and joined again,
// the section syntax both ways with its errors, enumerations, default styles, the
// Metadata statement and its traversals.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "foundation/error_stack.h"
#include "foundation/file_kinds.h"
#include "language/expressions/name_binding.h"
#include "foundation/message_ids.h"
#include "open_table_support.h"
#include "tables/open_tables.h"
#include "foundation/paths.h"
#include "tables/metadata/table_metadata.h"
#include "test_support.h"
#include "foundation/vfile.h"

namespace {

using cvtest::RunText;

// Owns one metadata tree for a scope: the root is made with the object and the whole tree is freed
// when the object goes, also when an ASSERT leaves the test early. Use it as a local and hand on
// root; a copy would free the same nodes twice.
struct Tree {
  cv::MetadataNode *root = cv::NewMetadataNode();
  ~Tree() { cv::FreeMetadataTree(root); }
};

// Turns the three outcomes of a lookup into comparable text: a negative result is an absent key,
// while a key that exists without a value gives "". Pass keys with their leading backslash, since
// a key without one returns 0 and could not be told from an empty value here.
std::string Value(cv::MetadataNode *tree, const char *key) {
  char out[4096];
  int n = cv::GetMetadataValue(tree, key, out, sizeof out);
  return n < 0 ? "<absent>" : std::string(out);
}

TEST(MetadataTree, ReadOnlyRules) {
  // The state of the tree before the question is asked. Both columns off is the one row with an
  // empty tree; in the other rows the value of "\IsReadOnly", or its absence, decides.
  struct Case {
    const char *readOnlyValue;  // null: key absent
    bool other;                 // some other key present
    int readOnly;
  } cases[] = {
      {nullptr, false, 0},        // empty tree: writable
      {nullptr, true, 1},         // no "\IsReadOnly": read-only
      {"FALSE", true, 0},         {"false", true, 0},
      {"SUSPEND_FALSE", true, 1}, {"TRUE", true, 1},  {"no", true, 1},
  };
  for (const Case &c : cases) {
    Tree t;
    // Set first so that the tree is not empty: a tree with keys but no "\IsReadOnly" counts as
    // read-only, an empty one does not.
    if (c.other) cv::SetMetadataKeyPath(t.root, "\\Other", "x");
    if (c.readOnlyValue) cv::SetMetadataKeyPath(t.root, "\\IsReadOnly", c.readOnlyValue);
    EXPECT_EQ(cv::IsMetadataReadOnly(t.root), c.readOnly) << (c.readOnlyValue ? c.readOnlyValue : "-");
  }
  // No tree at all counts as writable, like an empty one.
  EXPECT_EQ(cv::IsMetadataReadOnly(nullptr), 0);
  Tree t;
  cv::SetMetadataKeyPath(t.root, "\\IsReadOnly", "FALSE");
  // Suspending makes a writable tree read as read-only for a while, and resuming undoes it. The
  // second resume returns false although the tree is writable by then, so its result tells whether
  // there was something to undo, not whether the tree can be written.
  cv::SuspendMetadataReadOnly(t.root);
  EXPECT_TRUE(cv::IsMetadataReadOnly(t.root));
  EXPECT_TRUE(cv::ResumeMetadataWritable(t.root));
  EXPECT_FALSE(cv::IsMetadataReadOnly(t.root));
  EXPECT_FALSE(cv::ResumeMetadataWritable(t.root));
}

TEST(MetadataTree, PathsValuesAndFlags) {
  Tree t;
  // Setting a path makes the nodes on the way: "\A" and "\A\B" exist from here on, without values,
  // which is why the lookup of "\A\B" gives "" and not "<absent>".
  ASSERT_TRUE(cv::SetMetadataKeyPath(t.root, "\\A\\B\\C", "one"));
  EXPECT_EQ(Value(t.root, "\\a\\b\\c"), "one");  // components ignore case
  EXPECT_EQ(Value(t.root, "\\A\\B"), "");         // an inner node has no value
  EXPECT_EQ(Value(t.root, "\\A\\X"), "<absent>");
  char out[8];
  EXPECT_EQ(cv::GetMetadataValue(t.root, "A\\B\\C", out, sizeof out), 0);  // no backslash
  // The buffer of 3 takes two characters and the terminator, "on", but the result is the full
  // length of "one". A caller sees that the value was cut by a result not smaller than its buffer.
  EXPECT_EQ(cv::GetMetadataValue(t.root, "\\A\\B\\C", out, 3), 3);       // length of the value
  EXPECT_STREQ(out, "on");
  // This size counts the terminator, unlike the result of GetMetadataValue: "one" needs 4.
  EXPECT_EQ(cv::FindMetadataValueSize(t.root, "\\A\\B\\C"), 4);
  ASSERT_TRUE(cv::SetMetadataKeyPath(t.root, "\\A\\B\\C", nullptr));  // null: unchanged
  EXPECT_EQ(Value(t.root, "\\A\\B\\C"), "one");
  ASSERT_TRUE(cv::SetMetadataKeyPath(t.root, "\\A\\B\\C", ""));       // empty: cleared
  EXPECT_EQ(Value(t.root, "\\A\\B\\C"), "");
  // 239 characters of path are accepted, 240 are not.
  std::string key239 = "\\" + std::string(238, 'k');
  // The backslash counts toward the limit: 1 + 238 characters are the longest path taken, 1 + 239
  // are one too many.
  std::string key240 = "\\" + std::string(239, 'k');
  EXPECT_TRUE(cv::SetMetadataKeyPath(t.root, key239.c_str(), "v"));
  EXPECT_FALSE(cv::SetMetadataKeyPath(t.root, key240.c_str(), "v"));
  EXPECT_EQ(Value(t.root, key240.c_str()), "<absent>");
  // One path for each way to be malformed: no component at all, an empty one in the middle, an
  // empty one at the end, and no leading backslash.
  for (const char *bad : {"\\", "\\a\\\\b", "\\a\\", "a"})
    EXPECT_FALSE(cv::SetMetadataKeyPath(t.root, bad, "v")) << bad;
  // Flags.
  EXPECT_FALSE(cv::IsMetadataSeamless(t.root));
  // The flag is off while its key is absent, and the value decides once it is there. Both "TRUE"
  // and, for the drilldown flag below, "yes" switch one on; "false" in small letters switches it
  // off.
  cv::SetMetadataKeyPath(t.root, "\\IsSeamless", "TRUE");
  EXPECT_TRUE(cv::IsMetadataSeamless(t.root));
  cv::SetMetadataKeyPath(t.root, "\\IsSeamless", "false");
  EXPECT_FALSE(cv::IsMetadataSeamless(t.root));
  cv::SetMetadataKeyPath(t.root, "\\IsDrilldown", "yes");
  EXPECT_TRUE(cv::IsMetadataDrilldown(t.root));
}

// A checked value is stored as chunks separated by newlines in the node's value block, and reading
// joins them without the newlines. The limit for a chunk is 237 characters as they are written in
// quotes, so a quote inside the value costs two.
TEST(MetadataTree, CheckedValuesAreCutIntoChunksAndJoinedAgain) {
  Tree t;
  std::string v600;
  // The letters repeat every 26 characters, which does not divide 237, so the chunks start with A,
  // D and G. Chunks joined in a wrong order would not compare equal to the value.
  for (int i = 0; i < 600; ++i) v600 += static_cast<char>('A' + i % 26);
  ASSERT_TRUE(cv::SetMetadataValueChecked(t.root, "\\Long", v600.c_str()));
  cv::MetadataNode *node = cv::FindMetadataNode(t.root, "\\Long");
  ASSERT_NE(node, nullptr);
  // Three chunks of 237, 237 and 126 characters.
  EXPECT_EQ(std::count(node->valueBlock, node->valueBlock + node->valueLength, '\n'), 2);
  // Looks at the stored form, not the value: the first newline stands right after 237 characters,
  // at index 237.
  EXPECT_EQ(std::string(node->valueBlock).find('\n'), 237u);
  EXPECT_EQ(Value(t.root, "\\Long"), v600);
  // Quotes count twice: the chunk with quotes ends earlier.
  std::string q = std::string(230, 'x') + "\"\"\"\"" + std::string(10, 'y');
  // The value is 230 letters, four quotes and ten letters. With three quotes the first chunk costs
  // 230 + 3 * 2 = 236; a fourth would make it 238, over 237. The chunk therefore ends after 233
  // characters, between the third and the fourth quote.
  ASSERT_TRUE(cv::SetMetadataValueChecked(t.root, "\\Quotes", q.c_str()));
  node = cv::FindMetadataNode(t.root, "\\Quotes");
  EXPECT_EQ(std::string(node->valueBlock).find('\n'), 233u);
  EXPECT_EQ(Value(t.root, "\\Quotes"), q);
  // Forbidden characters and the reserved key.
  cv::ClearErrors();
  EXPECT_FALSE(cv::SetMetadataValueChecked(t.root, "\\Bad\"Key", "v"));
  EXPECT_TRUE(cv::HasError(cv::kMsgMetadataBadCharacters));
  cv::ClearErrors();
  // A newline separates the chunks in the stored block, so a value that holds one is refused.
  EXPECT_FALSE(cv::SetMetadataValueChecked(t.root, "\\Bad", "two\nlines"));
  EXPECT_TRUE(cv::HasError(cv::kMsgMetadataBadCharacters));
  cv::ClearErrors();
  // The reserved key is refused without posting an error; the error list was cleared just before,
  // so the code 0 belongs to this call. The Metadata statement does post a reason for the same
  // key, message 57301.
  EXPECT_FALSE(cv::SetMetadataValueChecked(t.root, "\\IsReadOnly", "FALSE"));
  EXPECT_EQ(cv::GetLastErrorCode(), 0);
  EXPECT_EQ(Value(t.root, "\\IsReadOnly"), "<absent>");
}

TEST(MetadataTree, DetachAndChildren) {
  Tree t;
  cv::SetMetadataKeyPath(t.root, "\\P\\one", "1");
  cv::SetMetadataKeyPath(t.root, "\\P\\two", "2");
  cv::SetMetadataKeyPath(t.root, "\\P\\three", "3");
  cv::MetadataNode *first = nullptr;
  // Gives the first child of "\P"; NextChildNode then copies out a name and a value and moves the
  // pointer on, until it is null. The children come in the order they were set, not by name:
  // "three" stays after "two".
  ASSERT_TRUE(cv::GetChildNodes(t.root, "\\P", &first));
  std::vector<std::string> names;
  char name[64], value[64];
  while (first && cv::NextChildNode(&first, name, sizeof name, value, sizeof value) >= 0)
    names.push_back(std::string(name) + "=" + value);
  EXPECT_EQ(names, (std::vector<std::string>{"one=1", "two=2", "three=3"}));
  // A detached node belongs to the caller, who must free it. Its sibling link is cleared, so it no
  // longer leads to "three", which stays in the tree.
  cv::MetadataNode *gone = cv::DetachMetadataNode(t.root, "\\P\\two");
  ASSERT_NE(gone, nullptr);
  EXPECT_EQ(gone->nextSibling, nullptr);
  cv::FreeMetadataTree(gone);
  EXPECT_EQ(Value(t.root, "\\P\\two"), "<absent>");
  EXPECT_EQ(Value(t.root, "\\P\\three"), "3");
  EXPECT_EQ(cv::DetachMetadataNode(t.root, "\\P\\two"), nullptr);
}

// Collects an enumeration as "key=value" texts, with full paths as keys. The two kinds differ in
// how they begin: one walks everything below the path, the other its direct children. Both are
// then advanced and read by the same calls.
std::vector<std::string> Enumerate(cv::MetadataNode *tree, const char *path, bool children) {
  cv::MetadataEnum e{};
  if (children) cv::BeginTreeMetadataChildEnum(tree, path, &e);
  else cv::BeginTreeMetadataEnum(tree, path, &e);
  std::vector<std::string> out;
  while (cv::NextMetadataEntry(&e)) {
    // These two getters take the size before the buffer, the other way round from
    // GetMetadataValue.
    char key[cv::kMetadataNameSize], value[256];
    cv::GetEnumMetadataKey(&e, sizeof key, key);
    cv::GetEnumMetadataValue(&e, sizeof value, value);
    out.push_back(std::string(key) + "=" + value);
  }
  // Asking again after the end must be harmless, so a caller may call once too often.
  EXPECT_FALSE(cv::NextMetadataEntry(&e));  // and again at the end
  return out;
}

TEST(MetadataTree, Enumerations) {
  Tree t;
  cv::SetMetadataKeyPath(t.root, "\\S\\a", "1");
  cv::SetMetadataKeyPath(t.root, "\\S\\a\\x", "2");
  // Has a child but no value of its own: both enumerations leave "\S\b" out, yet the full one
  // still goes below it and finds "\S\b\y".
  cv::SetMetadataKeyPath(t.root, "\\S\\b", "");
  cv::SetMetadataKeyPath(t.root, "\\S\\b\\y", "3");
  cv::SetMetadataKeyPath(t.root, "\\S\\c", "4");
  // Children come before their parent's own value, so "\S\a\x" is listed ahead of "\S\a".
  EXPECT_EQ(Enumerate(t.root, "\\S", false),
            (std::vector<std::string>{"\\S\\a\\x=2", "\\S\\a=1", "\\S\\b\\y=3", "\\S\\c=4"}));
  // A backslash at the end of the start path is accepted here, though SetMetadataKeyPath refuses
  // one. The grandchildren x and y are not listed.
  EXPECT_EQ(Enumerate(t.root, "\\S\\", true),
            (std::vector<std::string>{"\\S\\a=1", "\\S\\c=4"}));
  EXPECT_EQ(Enumerate(t.root, "\\", false).size(), 4u);
  EXPECT_TRUE(Enumerate(t.root, "\\Nothing", false).empty());
  // Below ten levels nothing is returned.
  std::string deep = "\\D";
  // Builds one chain, "\D\L1\L2" and so on down to L12, each node holding its level as its value.
  for (int level = 1; level <= 12; ++level) {
    deep += "\\L" + std::to_string(level);
    cv::SetMetadataKeyPath(t.root, deep.c_str(), std::to_string(level).c_str());
  }
  std::vector<std::string> found = Enumerate(t.root, "\\D", false);
  ASSERT_EQ(found.size(), 10u);
  // The deepest entry comes first because children precede parents. Levels 11 and 12 are cut off,
  // so the list starts with the value 10 and runs up to 1.
  EXPECT_EQ(found.front().substr(found.front().find('=')), "=10");
}

TEST(MetadataTree, DefaultStyles) {
  Tree t;
  cv::StyleSet styles{};
  // Starts with all bits set, so that a call that finds no styles shows by leaving the byte as it
  // was.
  std::uint8_t flags = 0xFF;
  cv::ReadDefaultStylesMetadata(t.root, &styles, &flags);
  EXPECT_EQ(flags, 0xFF);  // nothing read from an empty tree
  cv::SetMetadataKeyPath(t.root, "\\DefaultStyles\\Brush\\Forecolor", "16711680");
  flags = 0;
  // One key under Brush is enough to report the brush as read; no other bit is set.
  cv::ReadDefaultStylesMetadata(t.root, &styles, &flags);
  EXPECT_EQ(flags, cv::kDefaultBrush);
  EXPECT_EQ(styles.brush.foreColor, 16711680u);
  // Written and read back.
  cv::StyleSet out{};
  out.linePen = cv::PenStyle{3, 2, 0, 255};
  out.borderPen = cv::PenStyle{1, 5, 0, 65280};
  out.brush = cv::BrushStyle{4, 123, 456, 0};
  out.symbol.kind = cv::kSymbolFont;
  out.symbol.code = 40;
  out.symbol.pointSize = 12;
  out.symbol.color = 99;
  std::strcpy(out.symbol.font.faceName, "Symbol Face");
  out.symbol.font.style = cv::kFontBold;
  // The rotation is held in tenths: 455 is written as the text "45.5" and must come back as 455.
  out.symbol.rotation = 455;
  std::strcpy(out.font.faceName, "Serif");
  out.font.pointSize = 9;
  out.font.style = cv::kFontItalic | cv::kFontShadow;
  out.font.foreColor = 7;
  out.font.opaque = 1;
  Tree w;
  // The value 31 sets the five lowest bits, and the same five must be reported when the tree is
  // read back.
  ASSERT_TRUE(cv::WriteDefaultStylesMetadata(w.root, &out, 31));
  // Writing styles into an empty tree also adds this key. Without it the tree would now have keys
  // but no "\IsReadOnly" and would count as read-only.
  EXPECT_EQ(Value(w.root, "\\IsReadOnly"), "FALSE");
  EXPECT_EQ(Value(w.root, "\\DefaultStyles\\Symbol\\Font\\Rotation"), "45.5");
  cv::StyleSet in{};
  flags = 0;
  cv::ReadDefaultStylesMetadata(w.root, &in, &flags);
  EXPECT_EQ(flags, 31);
  EXPECT_EQ(in.linePen.lineWidth, 3);
  EXPECT_EQ(in.linePen.color, 255u);
  EXPECT_EQ(in.borderPen.pattern, 5);
  EXPECT_EQ(in.brush.backColor, 456u);
  EXPECT_EQ(in.symbol.kind, cv::kSymbolFont);
  EXPECT_EQ(in.symbol.code, 40);
  EXPECT_EQ(in.symbol.rotation, 455);
  EXPECT_STREQ(in.symbol.font.faceName, "Symbol Face");
  // Compares the bold bit alone, while the style of the text font below is compared whole.
  EXPECT_EQ(in.symbol.font.style & cv::kFontBold, cv::kFontBold);
  EXPECT_STREQ(in.font.faceName, "Serif");
  EXPECT_EQ(in.font.style, out.font.style);
  EXPECT_EQ(in.font.opaque, 1);
}

// Runs section text through a real file, since the reader takes a file handle and not a string.
// The folder is made anew for each test, as gtest constructs the fixture each time.
class MetadataSection : public ::testing::Test {
 protected:
  std::string dir = cvtest::FreshFolder("section");
  // Writes the text, opens it as a stream and reads a section into the tree. With skip 1 the text
  // may have lines before the section and its begin line; with 0 it starts at the first entry. The
  // result is kept until the handle is closed and freed, so a refused section takes the same way
  // out.
  int ReadFile(const std::string &text, cv::MetadataNode *tree, const char *prefix, int skip) {
    std::string path = dir + "/s.txt";
    cvtest::WriteWhole(path, text);
    int file = cv::NewVFileHandleUnchecked(path.c_str(), cv::kKindText);
    cv::VFileOpenStream(file, cv::kVFileRead, nullptr);
    int ok = cv::ReadMetadataSection(tree, file, prefix, skip);
    cv::VFileClose(file);
    cv::VFileFree(file);
    return ok;
  }
};

TEST_F(MetadataSection, WrittenAndReadBack) {
  Tree t;
  // The mark of a suspended tree. It lives in memory alone: the section text says "FALSE" in its
  // place, and the tree keeps the mark after the text is made.
  cv::SetMetadataKeyPath(t.root, "\\IsReadOnly", "SUSPEND_FALSE");
  // Setting "\Group\Inner" makes "\Group" too, and the section gives that inner node a line of its
  // own with an empty value.
  cv::SetMetadataKeyPath(t.root, "\\Group\\Inner", "");
  // 500 characters make chunks of 237, 237 and 26. The first is written under the key itself and
  // the others under "\+1" and "\+2", so "\+2" is the last one.
  std::string longValue(500, 'z');
  cv::SetMetadataValueChecked(t.root, "\\Group\\Long", longValue.c_str());
  cv::SetMetadataValueChecked(t.root, "\\Q", "say \"hi\"");
  std::string text = cv::MetadataSectionText(t.root, "  ");
  // Searching backwards from position 0 tests that the text starts with this line. The prefix is
  // not put before it, though it stands before the entries and the end line.
  EXPECT_EQ(text.rfind("begin_metadata\n", 0), 0u);
  EXPECT_NE(text.find("  \"\\IsReadOnly\" = \"FALSE\"\n"), std::string::npos);  // never SUSPEND
  EXPECT_EQ(Value(t.root, "\\IsReadOnly"), "SUSPEND_FALSE");                    // mark kept
  EXPECT_NE(text.find("  \"\\Group\" = \"\"\n"), std::string::npos);
  EXPECT_NE(text.find("  \"\\Group\\Long\\+2\" = \""), std::string::npos);
  // Quotes inside a value are doubled in the text; the third one after "hi" closes the string.
  EXPECT_NE(text.find("  \"\\Q\" = \"say \"\"hi\"\"\"\n"), std::string::npos);
  EXPECT_NE(text.find("  end_metadata\n"), std::string::npos);
  Tree back;
  ASSERT_TRUE(ReadFile("Definition Table\n" + text, back.root, "  ", 1)) << cvtest::FirstErrorText();
  EXPECT_EQ(Value(back.root, "\\Group\\Long"), longValue);
  EXPECT_EQ(Value(back.root, "\\Q"), "say \"hi\"");
  EXPECT_EQ(Value(back.root, "\\IsReadOnly"), "FALSE");
  // The tree read back must give a section of the same length. The one value that changed on the
  // way, the suspended mark, had already been written as "FALSE" the first time.
  EXPECT_EQ(cv::MetadataSectionText(back.root, "  ").size(), text.size());
}

TEST_F(MetadataSection, MalformedSectionsAreRefused) {
  // In order: no equals sign, a value without quotes, a key without quotes, a string that is not
  // closed on its line, and a section that ends without its end line.
  struct Case {
    const char *text;
    unsigned message;
  } cases[] = {
      {"\"\\a\" \"b\"\nend_metadata\n", cv::kMsgSyntaxError},
      {"\"\\a\" = b\nend_metadata\n", cv::kMsgSyntaxError},
      {"a = \"b\"\nend_metadata\n", cv::kMsgSyntaxError},
      {"\"\\a\" = \"unterminated\nend_metadata\n", cv::kMsgUnterminatedString},
      {"\"\\a\" = \"b\"\n", cv::kMsgSyntaxError},  // no end
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.text);
    // Errors stay posted until cleared, so without this a message from the row before could
    // satisfy the check.
    cv::ClearErrors();
    Tree t;
    EXPECT_FALSE(ReadFile(c.text, t.root, nullptr, 0));
    EXPECT_TRUE(cv::HasError(c.message)) << cvtest::FirstErrorText();
  }
  cv::ClearErrors();
  // A chunk key that is not made of digits is a key of its own.
  Tree t;
  // "\a\+1" continues the value of "\a", giving "xy". "\a\+b" has the plus sign but no number, so
  // it becomes an ordinary child of "\a".
  ASSERT_TRUE(ReadFile("\"\\a\" = \"x\"\n\"\\a\\+1\" = \"y\"\n\"\\a\\+b\" = \"z\"\nend_metadata\n",
                       t.root, nullptr, 0));
  EXPECT_EQ(Value(t.root, "\\a"), "xy");
  EXPECT_EQ(Value(t.root, "\\a\\+b"), "z");
}

// ---- Through tables and statements ---------------------------------------------------------

class TableMetadata : public ::testing::Test {
 protected:
  void SetUp() override { cvtest::CloseEverything(); }
  void TearDown() override { cvtest::CloseEverything(); }
  std::string Var(const char *name) {
    std::uint16_t index = 0;
    if (!cv::LookupVariable(name, &index)) return "<none>";
    char text[512];
    cv::ValueToText(&cv::StatementVariableValues()[index], text, sizeof text, -1);
    return text;
  }
};

TEST_F(TableMetadata, TheMetadataStatementEditsAndTraverses) {
  std::string dir = cvtest::FreshFolder("statement");
  std::string tab = cvtest::CopyFixtureTable("world/countries", dir);
  ASSERT_TRUE(RunText("Open Table \"" + tab + "\""));
  cv::TableRecord *t = cv::FindTable("countries");
  // An empty tree is writable; its first value makes "\IsReadOnly" = "FALSE" appear.
  ASSERT_TRUE(RunText("Metadata Table countries SetKey \"\\Info\\Author\" To \"Ann\" "
                      "SetKey \"\\Info\\Year\" To \"2024\" SetKey \"\\Other\" To \"x\""))
      << cvtest::FirstErrorText();
  EXPECT_EQ(Value(cv::GetTableMetadataTree(t, 0), "\\IsReadOnly"), "FALSE");
  // The statement writes the definition file itself: the key is there without a Commit Table.
  std::string file = cvtest::ReadWhole(tab);
  EXPECT_NE(file.find("\"\\Info\\Author\" = \"Ann\""), std::string::npos);
  EXPECT_EQ(file.find("ReadOnly\nbegin_metadata"), std::string::npos);  // version 900
  ASSERT_TRUE(RunText("Dim id As Integer"));
  ASSERT_TRUE(RunText("Dim k As String"));
  ASSERT_TRUE(RunText("Dim v As String"));
  ASSERT_TRUE(RunText("Metadata Table countries SetTraverse \"\\Info\" Hierarchical Into ID id"));
  std::vector<std::string> seen;
  // Two keys lie under "\Info", so the third step passes the end. That is no error: the statement
  // succeeds and sets both variables to empty, and a further step does the same.
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(RunText("Metadata Traverse id Next Into Key k Into Value v")) << cvtest::FirstErrorText();
    seen.push_back(Var("k") + "=" + Var("v"));
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"\\Info\\Author=Ann", "\\Info\\Year=2024", "="}));
  ASSERT_TRUE(RunText("Metadata Traverse id Next Into Key k Into Value v"));
  EXPECT_EQ(Var("k"), "");
  // Kept as text because the next SetTraverse overwrites the variable id. The first traversal can
  // then still be named by its number and destroyed, while id stands for the second.
  std::string first = Var("id");
  ASSERT_TRUE(RunText("Metadata Table countries SetTraverse \"\\\" Into ID id"));
  EXPECT_NE(Var("id"), first);  // two live traversals never share an id
  ASSERT_TRUE(RunText("Metadata Traverse " + first + " Destroy"));
  // A destroyed traversal is gone for good; its number is refused with message 1995, unlike a
  // traversal that is merely at its end.
  EXPECT_FALSE(RunText("Metadata Traverse " + first + " Next Into Key k Into Value v"));
  EXPECT_TRUE(cv::HasError(1995));
  cv::ClearErrors();
  // A traversal outlives the keys it found.
  ASSERT_TRUE(RunText("Metadata Table countries DropKey \"\\\" Hierarchical"));
  // Here id is the second traversal, begun at "\" before its keys were dropped. It can still be
  // advanced.
  ASSERT_TRUE(RunText("Metadata Traverse id Next Into Key k Into Value v"));
  // Deleting "\" leaves exactly "\IsReadOnly" = "FALSE".
  cv::MetadataNode *tree = cv::GetTableMetadataTree(t, 0);
  // The reserved key survives dropping the root, and no other node is left beside it.
  ASSERT_NE(tree->firstChild, nullptr);
  EXPECT_STREQ(tree->firstChild->name, "IsReadOnly");
  EXPECT_EQ(tree->firstChild->nextSibling, nullptr);
  // DropKey without Hierarchical empties a value.
  ASSERT_TRUE(RunText("Metadata Table countries SetKey \"\\A\" To \"1\" DropKey \"\\A\""));
  // The key itself stays: the lookup gives "" and not "<absent>".
  EXPECT_EQ(Value(tree, "\\A"), "");
  // Errors of the statement.
  EXPECT_FALSE(RunText("Metadata Something"));
  EXPECT_TRUE(cv::HasError(1997));
  cv::ClearErrors();
  EXPECT_FALSE(RunText("Metadata Table nothere SetKey \"\\a\" To \"b\""));
  EXPECT_TRUE(cv::HasError(311));
  cv::ClearErrors();
  // The backslash and 241 letters make 242 characters, over the 239 a path may have.
  EXPECT_FALSE(RunText("Metadata Table countries SetKey \"\\" + std::string(241, 'k') + "\" To \"b\""));
  EXPECT_TRUE(cv::HasError(1993));
  cv::ClearErrors();
  // The traversal id still exists, so the refusal is about the unknown word and carries another
  // number than the one for a destroyed traversal.
  EXPECT_FALSE(RunText("Metadata Traverse id Whatever"));
  EXPECT_TRUE(cv::HasError(1996));
  cv::ClearErrors();
  // A tree read from the file again.
  ASSERT_TRUE(RunText("Metadata Table countries SetKey \"\\Kept\" To \"yes\""));
  // Closing and opening again makes the value come from the file and not from the tree in memory.
  // The table must then be looked up again, because the old pointer belonged to the closed table.
  ASSERT_TRUE(RunText("Close Table countries"));
  ASSERT_TRUE(RunText("Open Table \"" + tab + "\""));
  t = cv::FindTable("countries");
  char value[16];
  ASSERT_TRUE(cv::GetTableMetadata(t, "\\Kept", sizeof value, value));
  EXPECT_STREQ(value, "yes");
  EXPECT_TRUE(cv::IsTableMetadataWritable(t));
}

// A change the tree cannot take says why (each failed with "The statement failed."): a
// key longer than a tree keeps, the key the tree keeps for itself, a text that is no key
// path, a read-only tree. Nothing changes.
TEST_F(TableMetadata, RefusedChangesSayWhy) {
  std::string dir = cvtest::FreshFolder("refused");
  std::string tab = cvtest::CopyFixtureTable("world/countries", dir);
  ASSERT_TRUE(RunText("Open Table \"" + tab + "\""));
  ASSERT_TRUE(RunText("Metadata Table countries SetKey \"\\Kept\" To \"yes\""));
  // The file after one accepted change. It is compared at the end, so a refused statement that
  // still wrote something would show.
  const std::string before = cvtest::ReadWhole(tab);
  cv::TableRecord *t = cv::FindTable("countries");
  // Each refused statement with the message it must post and that message's first argument: the
  // limit 239 for a long key, otherwise the key as it was given.
  struct Case {
    std::string statement;
    unsigned message;
    std::string argument;
  };
  const std::string longKey = "\\" + std::string(239, 'k');  // 240 characters
  const Case cases[] = {
      {"Metadata Table countries SetKey \"" + longKey + "\" To \"b\"", 1993, "239"},
      {"Metadata Table countries DropKey \"" + longKey + "\"", 1993, "239"},
      {"Metadata Table countries SetKey \"\\IsReadOnly\" To \"TRUE\"", 57301, "\\IsReadOnly"},
      {"Metadata Table countries DropKey \"\\IsReadOnly\" Hierarchical", 57301, "\\IsReadOnly"},
      {"Metadata Table countries SetKey \"Kept\" To \"b\"", 57302, "Kept"},
      {"Metadata Table countries SetKey \"\\a\\\\b\" To \"b\"", 57302, "\\a\\\\b"},
      {"Metadata Table countries SetKey \"\\\" To \"b\"", 57302, "\\"},
  };
  for (const Case &c : cases) {
    cv::ClearErrors();
    EXPECT_FALSE(RunText(c.statement)) << c.statement;
    // The reason must be the first error posted, not merely one among several, since the first is
    // what FirstErrorText shows.
    const auto posted = cvtest::PostedErrors();
    ASSERT_FALSE(posted.empty()) << c.statement;
    EXPECT_EQ(posted[0].id, c.message) << c.statement;
    EXPECT_EQ(posted[0].arg1, c.argument) << c.statement;
  }
  // Through the table directly: the same reasons.
  cv::ClearErrors();
  EXPECT_FALSE(cv::SetTableMetadata(t, longKey.c_str(), "b"));
  EXPECT_TRUE(cv::HasError(1993));
  // A tree that says it is read-only takes nothing, and says so.
  ASSERT_TRUE(cv::SetMetadataKeyPath(cv::GetTableMetadataTree(t, 0), "\\IsReadOnly", "TRUE"));
  // Setting a value, emptying one and deleting a node are each refused. The mark "TRUE" was put
  // straight into the tree, past the check that guards this key, and exists in memory alone.
  for (const char *statement : {"Metadata Table countries SetKey \"\\Kept\" To \"no\"",
                                "Metadata Table countries DropKey \"\\Kept\"",
                                "Metadata Table countries DropKey \"\\Kept\" Hierarchical"}) {
    cv::ClearErrors();
    EXPECT_FALSE(RunText(statement)) << statement;
    EXPECT_TRUE(cv::HasError(57300)) << statement << ": " << cvtest::FirstErrorText();
  }
  cv::ClearErrors();
  EXPECT_EQ(cvtest::ReadWhole(tab), before);
  char value[16];
  ASSERT_TRUE(cv::GetTableMetadata(t, "\\Kept", sizeof value, value));
  EXPECT_STREQ(value, "yes");
}

TEST_F(TableMetadata, AReadOnlyMediumKeepsTheMetadataUnchanged) {
  std::string dir = cvtest::FreshFolder("medium");
  std::string tab = cvtest::CopyFixtureTable("world/borders", dir);
  ASSERT_TRUE(RunText("Open Table \"" + tab + "\""));
  ASSERT_TRUE(RunText("Metadata Table borders SetKey \"\\Note\" To \"n\""));
  ASSERT_TRUE(RunText("Close All"));
  // The table is closed before its file and folder lose their write permission. The folder keeps
  // the execute permission, without which the file in it could not be opened even for reading.
  std::filesystem::permissions(tab, std::filesystem::perms::owner_read);
  std::filesystem::permissions(dir, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
  ASSERT_TRUE(RunText("Open Table \"" + tab + "\"")) << cvtest::FirstErrorText();
  cv::TableRecord *t = cv::FindTable("borders");
  // The statement did not ask for ReadOnly: the access follows from what the file system allows.
  EXPECT_EQ(t->access, cv::kAccessReadOnly);
  EXPECT_FALSE(cv::IsTableMetadataWritable(t));
  EXPECT_FALSE(RunText("Metadata Table borders SetKey \"\\Note\" To \"changed\""));
  // The same message as for a tree whose own "\IsReadOnly" says "TRUE".
  EXPECT_TRUE(cv::HasError(57300)) << cvtest::FirstErrorText();
  cv::ClearErrors();
  char value[16];
  ASSERT_TRUE(cv::GetTableMetadata(t, "\\Note", sizeof value, value));
  EXPECT_STREQ(value, "n");
  // What would be written back still says the table is writable.
  EXPECT_NE(cv::MetadataSectionText(cv::GetTableMetadataTree(t, 0), "").find("\"FALSE\""),
            std::string::npos);
  // Write permission comes back at the end, since files cannot be deleted from a folder that lacks
  // it.
  std::filesystem::permissions(dir, std::filesystem::perms::owner_all);
  std::filesystem::permissions(tab, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

}  // namespace
