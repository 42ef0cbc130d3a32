// Text objects of a table whose character set is UTF-8, written while the system set is a
// Cyrillic or a Japanese one: the file keeps the UTF-8 form whole (more bytes than the
// system form) and reading the table back gives the system text again.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/charset.h"
#include "foundation/error_stack.h"
#include "language/interpreter/interpreter.h"
#include "open_table_support.h"
#include "test_support.h"
#include "windows/registry/window_registry.h"
#include "statement_support.h"

namespace {
namespace map_text_charset_test {

std::string Replace(std::string text, const std::string &from, const std::string &to) {
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

std::string Repeat(const std::string &s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

TEST(MapTextCharset, Utf8TableKeepsLongerTextsWhole) {
  struct Case {
    const char *label;
    int system;
    const char *systemName;
    std::string text;   // in the system set
    std::string utf8;   // the same in UTF-8
  } cases[] = {
      {"Cyrillic", cv::kCharsetWindowsCyrillic, "WindowsCyrillic", "\xcf\xf0\xe8\xe2\xe5\xf2",
       "\xd0\x9f\xd1\x80\xd0\xb8\xd0\xb2\xd0\xb5\xd1\x82"},
      {"Japanese", cv::kCharsetWindowsJapanese, "WindowsJapanese", "\x93\xfa\x96\x7b", "\xe6\x97\xa5\xe6\x9c\xac"},
      {"long Cyrillic", cv::kCharsetWindowsCyrillic, "WindowsCyrillic", Repeat("\xc6\xe8\xe7\xed\xfc ", 300),
       Repeat("\xd0\x96\xd0\xb8\xd0\xb7\xd0\xbd\xd1\x8c ", 300)},
  };
  int n = 0;
  for (const Case &c : cases) {
    SCOPED_TRACE(c.label);
    ASSERT_TRUE(cv::SelectSystemCharset(c.system));
    const std::string folder = cvtest::FreshFolder("utf8_text_" + std::to_string(n++));
    const std::string tab = folder + "/notes.tab";
    ASSERT_EQ(cvtest::RunText("Create Table notes (n Integer) File \"" + tab + "\""), 1) << cvtest::FirstErrorText();
    ASSERT_EQ(cvtest::RunText("Create Map For notes CoordSys Earth Projection 1, 104"), 1) << cvtest::FirstErrorText();
    ASSERT_EQ(cvtest::RunText("Close Table notes"), 1);
    // The table's character set becomes UTF-8 (no rows are written yet).
    std::string definition = cvtest::ReadWhole(tab);
    ASSERT_NE(definition.find(c.systemName), std::string::npos) << definition;
    cvtest::WriteWhole(tab, Replace(definition, c.systemName, "UTF-8"));
    ASSERT_EQ(cvtest::RunText("Open Table \"" + tab + "\""), 1) << cvtest::FirstErrorText();
    ASSERT_EQ(cvtest::RunText("Dim t As Object"), 1);
    ASSERT_EQ(cvtest::RunText("Create Text Into Variable t \"" + c.text + "\" (0, 0) (10, 2)"), 1)
        << cvtest::FirstErrorText();
    ASSERT_EQ(cvtest::RunText("Insert Into notes (n, obj) Values (1, t)"), 1) << cvtest::FirstErrorText();
    ASSERT_EQ(cvtest::RunText("Commit Table notes"), 1) << cvtest::FirstErrorText();
    ASSERT_EQ(cvtest::RunText("Close Table notes"), 1);
    // The file holds the UTF-8 form (a long one spans blocks: its start is looked for).
    const std::string map = cvtest::ReadWhole(folder + "/notes.map");
    EXPECT_NE(map.find(c.utf8.substr(0, 60)), std::string::npos) << "UTF-8 bytes in the map file";
    ASSERT_EQ(cvtest::RunText("Open Table \"" + tab + "\""), 1) << cvtest::FirstErrorText();
    ASSERT_EQ(cvtest::RunText("Fetch First From notes"), 1);
    EXPECT_EQ(cvtest::PrintValue("ObjectInfo(notes.obj, 3)"), c.text);
    cvtest::RunText("Undim t");
    cvtest::CloseEverything();
  }
  cv::SelectSystemCharset(cv::kCharsetWindowsLatin1);
}

}  // namespace map_text_charset_test
}  // namespace
