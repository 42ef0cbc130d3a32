// Services of the system: the registry request pair and its type rules, quiet library
// loading, attribute searches, suppressed message boxes, version and locale.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "foundation/error_stack.h"
#include "foundation/message_box.h"
#include "foundation/message_ids.h"
#include "platform/framework/framework.h"
#include "foundation/system_services.h"
#include "test_support.h"

namespace {

using namespace cv;

// Key shared by the registry tests. They keep apart by value name, and "Missing" must not be
// written under it, since the reads of defaults count on its absence.
const char *kKey = "Software\\Corvane\\Test";

// Writing takes two calls: the first prepares the request, the second carries it out and answers 1
// on success. The text argument is null for a number.
std::uint32_t WriteNumber(const char *name, std::int32_t n) {
  PrepareRegistryWrite(kHkeyCurrentUser, kKey, nullptr, n, name, kRegWriteNumber);
  return WriteRegistryValue();
}

// A flag of 0 makes the request a text write, and the number argument is then just 0.
std::uint32_t WriteText(const char *name, const char *text) {
  PrepareRegistryWrite(kHkeyCurrentUser, kKey, text, 0, name, 0);
  return WriteRegistryValue();
}

TEST(Registry, TypeRulesOfReads) {
  ASSERT_EQ(WriteNumber("Answer", 42), 1u);
  ASSERT_EQ(WriteText("Twelve", "12x"), 1u);
  ASSERT_EQ(WriteText("Seven", "7"), 1u);
  ASSERT_EQ(WriteText("Word", "abc"), 1u);
  char buf[64];
  // A number read as text.
  PrepareRegistryRead(kHkeyCurrentUser, kKey, "dflt", 0, "Answer", kRegReadText);
  // The answer is 2, the digits of "42" without the terminator; the stored text below answers with
  // its terminator counted.
  EXPECT_EQ(ReadRegistryValue(buf, sizeof buf), 2u);
  EXPECT_STREQ(buf, "42");
  // Text read as a number: only a whole number counts.
  PrepareRegistryRead(kHkeyCurrentUser, kKey, nullptr, 9, "Twelve", kRegReadNumber);
  // "12x" exists, so the default of 9 does not apply: text that is not a whole number reads as 0.
  EXPECT_EQ(ReadRegistryValue(nullptr, 0), 0u);
  PrepareRegistryRead(kHkeyCurrentUser, kKey, nullptr, 9, "Seven", kRegReadNumber);
  EXPECT_EQ(ReadRegistryValue(nullptr, 0), 7u);
  // Text as text answers the stored size, terminator included, and is cut to the buffer.
  PrepareRegistryRead(kHkeyCurrentUser, kKey, nullptr, 0, "Word", kRegReadText);
  EXPECT_EQ(ReadRegistryValue(buf, sizeof buf), 4u);
  EXPECT_STREQ(buf, "abc");
  // Three bytes hold "ab" and the terminator, yet the answer stays 4, so a caller can tell that
  // the text was cut.
  EXPECT_EQ(ReadRegistryValue(buf, 3), 4u);
  EXPECT_STREQ(buf, "ab");
  // Defaults when missing.
  PrepareRegistryRead(kHkeyCurrentUser, kKey, "fallback", 0, "Missing", kRegReadText);
  // The eight letters of the default are counted without a terminator, unlike stored text.
  EXPECT_EQ(ReadRegistryValue(buf, sizeof buf), 8u);
  EXPECT_STREQ(buf, "fallback");
  PrepareRegistryRead(kHkeyCurrentUser, kKey, nullptr, 507, "Missing", kRegReadNumber);
  EXPECT_EQ(ReadRegistryValue(nullptr, 0), 507u);
  // With neither a type flag nor a default, a missing value answers kRegNotFound itself, compared
  // here as an unsigned number.
  PrepareRegistryRead(kHkeyCurrentUser, kKey, nullptr, 0, "Missing", 0);
  EXPECT_EQ(ReadRegistryValue(buf, sizeof buf), static_cast<std::uint32_t>(kRegNotFound));
}

TEST(Registry, VersionKey) {
  char key[64];
  ASSERT_EQ(FormatVersionSettingsKey(key, sizeof key), 1);
  EXPECT_STREQ(key, "Software\\Corvane\\Corvane\\Velstar\\950");
  // The key has 36 characters and needs a terminator too, so ten bytes are refused with 0.
  EXPECT_EQ(FormatVersionSettingsKey(key, 10), 0);
}

TEST(Registry, WrittenTextIsRegSzWithTerminator) {
  ASSERT_EQ(WriteText("Stored", "abc"), 1u);
  RegValueData v;
  // Asks the store directly, past the request pair, to see the raw type and the stored size.
  ASSERT_EQ(RegStoreQueryValue(kHkeyCurrentUser, kKey, "Stored", &v), kRegOk);
  EXPECT_EQ(v.type, kRegSz);
  EXPECT_EQ(v.data.size(), 4u);
}

TEST(Registry, BinaryOfFourBytesReadsAsNumber) {
  // Creates the key first, so the test does not depend on an earlier one having written there.
  RegStoreCreateKey(kHkeyCurrentUser, kKey, nullptr, nullptr);
  std::uint8_t four[4] = {1, 2, 0, 0}, three[3] = {1, 2, 3};
  RegStoreSetValue(kHkeyCurrentUser, kKey, "Four", kRegBinary, four, 4);
  RegStoreSetValue(kHkeyCurrentUser, kKey, "Three", kRegBinary, three, 3);
  PrepareRegistryRead(kHkeyCurrentUser, kKey, nullptr, 5, "Four", kRegReadNumber);
  // The lowest byte comes first: 1 + 2 * 256 = 513, which is 0x201.
  EXPECT_EQ(ReadRegistryValue(nullptr, 0), 0x201u);
  PrepareRegistryRead(kHkeyCurrentUser, kKey, nullptr, 5, "Three", kRegReadNumber);
  // Three bytes do not make a number. The value exists, so the answer is 0 and not the default 5.
  EXPECT_EQ(ReadRegistryValue(nullptr, 0), 0u);
  char buf[8];
  PrepareRegistryRead(kHkeyCurrentUser, kKey, nullptr, 0, "Four", kRegReadText);
  EXPECT_EQ(ReadRegistryValue(buf, sizeof buf), 0u);
}

TEST(Registry, DeleteValueAndKey) {
  ASSERT_EQ(WriteText("Gone", "x"), 1u);
  // For a deletion the value's name travels in the text argument, and the name argument is null.
  PrepareRegistryWrite(kHkeyCurrentUser, kKey, "Gone", 0, nullptr, kRegDeleteValue);
  EXPECT_EQ(WriteRegistryValue(), 1u);
  RegValueData v;
  EXPECT_EQ(RegStoreQueryValue(kHkeyCurrentUser, kKey, "Gone", &v), kRegNotFound);
  PrepareRegistryWrite(kHkeyCurrentUser, "Software\\Nowhere", "x", 0, nullptr, kRegDeleteValue);
  EXPECT_EQ(WriteRegistryValue(), 0u);
  PrepareRegistryWrite(kHkeyCurrentUser, "Software\\Corvane\\Leaf", "v", 0, "n", 0);
  ASSERT_EQ(WriteRegistryValue(), 1u);
  // The key still holds the value "n" here; it can be deleted without emptying it first.
  PrepareRegistryWrite(kHkeyCurrentUser, "Software\\Corvane\\Leaf", nullptr, 0, nullptr,
                       kRegDeleteKey);
  EXPECT_EQ(WriteRegistryValue(), 1u);
  EXPECT_FALSE(RegStoreKeyExists(kHkeyCurrentUser, "Software\\Corvane\\Leaf"));
}

TEST(MessageBoxes, SuppressedBoxes) {
  SetUserInterfaceSuppressed(true);
  EXPECT_EQ(ShowMessageBox(kFwApplication, "plain", "Caption", 0), 1);
  EXPECT_EQ(GetErrorCode(), 0);
  // Both suppressed boxes answer 1, but the one of style 4 also leaves an error on the stack.
  EXPECT_EQ(ShowMessageBox(kFwApplication, "question", "Caption", 4), 1);
  EXPECT_TRUE(HasError(kMsgSuppressedBox));
  SetUserInterfaceSuppressed(false);
  ClearErrors();
  cvtest::TakeShownMessages();
  // The answer has to be queued before the box is shown, because the box returns it at once.
  PushScriptedAnswer(kFwNo);
  EXPECT_EQ(ShowMessageBox(kFwApplication, "shown", "Caption", 4), kFwNo);
  EXPECT_NE(cvtest::TakeShownMessages().find("shown"), std::string::npos);
}

TEST(Libraries, QuietLoadPostsTheSystemsOwnWords) {
  void *m = LoadLibraryQuiet("libm.so.6");
  ASSERT_NE(m, nullptr);
  EXPECT_NE(GetLibrarySymbol(m, "cos"), nullptr);
  FreeLibraryQuiet(m);
  EXPECT_EQ(LoadLibraryQuiet("/nowhere/libabsent.so"), nullptr);
  EXPECT_TRUE(HasError(kMsgLibraryNotFound));
  // Drops the first failure, so the text fetched below belongs to the second load.
  ClearErrors();
  std::string junk = cvtest::TempDir() + "/junk.so";
  // The unnamed stream closes at the end of this statement, so the 200 letters are in the file
  // before the load tries to read it as a library.
  std::ofstream(junk) << std::string(200, 'j');
  EXPECT_EQ(LoadLibraryQuiet(junk.c_str()), nullptr);
  EXPECT_TRUE(HasError(kMsgLibraryNotImage));
  char text[256];
  ASSERT_GT(FetchErrorText(1, text, sizeof text), 0);
  EXPECT_NE(std::strstr(text, "junk.so"), nullptr);
  EXPECT_EQ(std::strstr(text, cvtest::TempDir().c_str()), nullptr);  // the name only
  ClearErrors();
}

TEST(FileSearch, AttributeMasks) {
  std::string dir = cvtest::TempDir() + "/search";
  mkdir(dir.c_str(), 0755);
  std::ofstream(dir + "/one.TAB") << "1";
  std::ofstream(dir + "/two.tab") << "2";
  std::ofstream(dir + "/three.dat") << "3";
  FindState state;
  // Directories only, in a folder of files: only "." and ".." match, never a file.
  EXPECT_EQ(FindFirstMatchingFile((dir + "/*.tab").c_str(), kAttrDirectory, &state), 0u);
  FindCloseMatching(&state);
  std::vector<std::string> names;
  // The search pattern ignores case: "*.tab" has to find "one.TAB" as well.
  for (std::uint32_t ok = FindFirstMatchingFile((dir + "/*.tab").c_str(), kAttrNormal, &state);
       ok; ok = FindNextMatchingFile(&state))
    names.push_back(state.name);
  FindCloseMatching(&state);
  // A folder lists its files in no fixed order, so the names are sorted before they are compared.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"one.TAB", "two.tab"}));
  mkdir((dir + "/sub").c_str(), 0755);
  ASSERT_EQ(FindFirstMatchingFile((dir + "/s?b").c_str(), kAttrDirectory, &state), 1u);
  EXPECT_STREQ(state.name, "sub");
  FindCloseMatching(&state);
  EXPECT_EQ(FindFirstMatchingFile("/no/such/*", 0xFF, &state), 0u);
}

TEST(SystemInfo, VersionLocaleAndSmallConversions) {
  DetectOsVersion();
  EXPECT_TRUE(IsWindowsNT());
  EXPECT_TRUE(IsVistaOrLater());
  EXPECT_FALSE(IsWindows2000());
  EXPECT_EQ(GetWinAttr(kFwApplication, 10030), 1);
  char buf[64];
  EXPECT_EQ(GetOsVersionText(buf, 14), 0);
  EXPECT_EQ(GetOsVersionText(buf, sizeof buf), 1);
  EXPECT_EQ(std::count(buf, buf + std::strlen(buf), '.'), 2);
  setenv("LC_ALL", "fr_CA.UTF-8", 1);
  EXPECT_EQ(GetLocaleName(buf, sizeof buf), 1);
  // The underscore of the environment's form becomes a hyphen and the character set is dropped.
  EXPECT_STREQ(buf, "fr-CA");
  // "fr-CA" needs six bytes with its terminator: five are refused, six are enough.
  EXPECT_EQ(GetLocaleName(buf, 5), 0);
  EXPECT_EQ(GetLocaleName(buf, 6), 1);
  // The environment belongs to the whole process, so the variable must not stay set for later
  // tests.
  unsetenv("LC_ALL");
  std::uint32_t out = 0;
  // The outer bytes 0x11 and 0x33 change places and 0x22 stays. The result is both returned and
  // stored.
  EXPECT_EQ(SwapRedBlue(0x112233, &out), 0x332211u);
  EXPECT_EQ(out, 0x332211u);
  // The top byte is dropped, and the second argument may be null.
  EXPECT_EQ(SwapRedBlue(0xFF000000u, nullptr), 0u);
  EXPECT_EQ(IsChmFile("/help/Corvane.chm"), 1u);
  EXPECT_EQ(IsChmFile(".CHM"), 0u);
  EXPECT_EQ(IsChmFile("/help/x.txt"), 0u);
}

TEST(Windows, BadWindowError) {
  PostBadWindowError(77);
  EXPECT_TRUE(HasError(kMsgBadWindowHandle));
  // Zero passes as "no window", while a number that belongs to no window does not.
  EXPECT_EQ(IsValidWindowOrNull(0), 1u);
  EXPECT_EQ(IsValidWindowOrNull(987654), 0u);
}

}  // namespace
