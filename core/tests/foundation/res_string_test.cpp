/*
 * Checks how numbered texts are looked up, handed out and reported when absent. The fixture writes
 * a small resource file, loads it and attaches it to the application, where LoadResString finds
 * it; the last two tests run without it. Returned texts live in a shared ring of buffers, so a
 * pointer holds good only until the ring comes round. The ring, the error stack and the shown
 * messages outlast a single test, so tests must clean up what they change.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "foundation/error_stack.h"
#include "foundation/message_box.h"
#include "foundation/message_ids.h"
#include "platform/framework/framework.h"
#include "platform/resources/resources.h"
#include "foundation/res_string.h"
#include "test_support.h"

using namespace cv;

namespace {
// Points the application at a small resource file of the test's own.
class ResStringTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string path = cvtest::TempDir() + "/res_test.txt";
    FILE *f = std::fopen(path.c_str(), "w");
    // The doubled backslash puts a backslash and a t in the file, so the loader itself has to turn
    // them into a tab.
    std::fputs("# test texts\n3783 950\n100 first\n101 second\n102 tab\\there\n"
               "[dialog 4000]\ncontrol 1 OK\n[end]\n", f);
    std::fclose(f);
    module_ = LoadResourceModule(path.c_str());
    ASSERT_NE(module_, nullptr);
    SetWinAttr(kFwApplication, kFwAttrResourceModule, reinterpret_cast<std::intptr_t>(module_));
  }
  void TearDown() override {
    // The module is detached before it is freed, so the application does not keep a pointer to
    // released memory.
    SetWinAttr(kFwApplication, kFwAttrResourceModule, 0);
    FreeResourceModule(module_);
    SetUserInterfaceSuppressed(false);
    ClearErrors();
  }
  ResourceModule *module_ = nullptr;
};
}  // namespace

TEST_F(ResStringTest, EleventhCallReusesFirstBuffer) {
  const char *first = LoadResString(100);
  // With the load above this makes ten calls, one for each buffer, so the next one must land in
  // the first buffer wherever the ring began.
  for (int i = 0; i < 9; ++i) LoadResString(101);
  EXPECT_STREQ(first, "first");  // still valid after nine more calls
  const char *eleventh = LoadResString(101);
  EXPECT_EQ(eleventh, first);
  EXPECT_STREQ(first, "second");
}

TEST_F(ResStringTest, FallbackTextsWhenTheFileHasNone) {
  // None of these ids is in the small file, yet their texts arrive and no message is shown, unlike
  // an id that has no fallback.
  EXPECT_STREQ(LoadResString(479), "Internal Error: %u");
  EXPECT_STREQ(LoadResString(8006), "System Error");
  EXPECT_STREQ(LoadResString(973),
               "Program cannot run because required resource was not found.  Executable file may be damaged.");
  EXPECT_EQ(cvtest::TakeShownMessages(), "");
}

TEST_F(ResStringTest, UnknownIdGivesEmptyTextAndTellsTheUser) {
  EXPECT_STREQ(LoadResString(55555), "");
  EXPECT_EQ(cvtest::TakeShownMessages(), "Unable to access string resource (55555)");
  // With the interface suppressed the box is not shown; an error on the stack records it instead.
  // TearDown lifts the suppression and clears that error.
  SetUserInterfaceSuppressed(true);
  EXPECT_STREQ(LoadResString(55556), "");
  EXPECT_EQ(cvtest::TakeShownMessages(), "");
  EXPECT_TRUE(HasError(kMsgSuppressedBox));
}

TEST_F(ResStringTest, ExistsDoesNotAdvanceTheRing) {
  // Wherever the ring stands (the tests before this one loaded texts too), the text loaded a
  // whole turn after `a` is in a's buffer only when the two asks took no buffer.
  const char *a = LoadResString(100);
  EXPECT_EQ(ResStringExists(101), 1);
  EXPECT_EQ(ResStringExists(999), 0);
  for (int i = 0; i < kResStringBuffers - 1; ++i) LoadResString(101);
  const char *b = LoadResString(102);
  EXPECT_EQ(b, a);
  EXPECT_STREQ(b, "tab\there");
}

TEST_F(ResStringTest, BlocksAreKeptRaw) {
  const auto *lines = FindResourceBlock(module_, "dialog", 4000);
  ASSERT_NE(lines, nullptr);
  ASSERT_EQ(lines->size(), 1u);
  EXPECT_EQ((*lines)[0], "control 1 OK");
  EXPECT_EQ(FindResourceBlock(module_, "dialog", 4001), nullptr);
}

TEST(ResStringRing, FailedRingGivesValidEmptyText) {
  // Existing buffers are released first, so the next load has to allocate and meets the forced
  // failure. Callers still get an empty text, not null, and can print it unchecked.
  FreeResStringBuffers();
  SetResStringRingFailure(true);
  const char *t = LoadResString(632);
  ASSERT_NE(t, nullptr);
  EXPECT_STREQ(t, "");
  EXPECT_EQ(cvtest::TakeShownMessages(), "Unable to allocate string resource buffer.");
  SetResStringRingFailure(false);
  EXPECT_STREQ(LoadResString(632), "Out of memory.");
  FreeResStringBuffers();
}

TEST(ResourceFile, DefaultFileBesideTheLibraryCarriesVersion950) {
  char buf[16];
  ASSERT_EQ(CopyResString(3783, buf, sizeof buf), 1);
  EXPECT_STREQ(buf, "950");
  ShutdownFramework();
}
