// The binding of the web-service library: loading all or nothing, the clients, time-outs
// from the preferences, and the library's errors turned into our messages.
#include <dlfcn.h>

#include <cstdint>
#include <cstring>

#include "app/app.h"
#include "byte_order.h"
#include "foundation/error_stack.h"
#include "foundation/paths.h"
#include "settings/preferences.h"
#include "foundation/res_string.h"
#include "test_support.h"
#include "webservices/web_service_library.h"

namespace {
namespace web_service_library_test {

// Each variant is a library in a folder of its own, so a test picks one by folder: "lacking_entry"
// gives test_modules/websvc_lacking_entry/ in the build tree.
std::string ModuleFolder(const char *variant) {
  return std::string(CV_BINARY_DIR) + "/test_modules/websvc_" + variant + "/";
}

// Each test starts without a library and leaves none behind for the next.
class WebServiceLibrary : public ::testing::Test {
 protected:
  // Shutting down first drops whatever an earlier suite in this process left loaded; the
  // preferences must exist before a test reads or writes its time-outs.
  void SetUp() override {
    cv::ShutdownWebServices();
    cv::InitUserFolders();
    cv::AllocPreferences();
  }
  void TearDown() override {
    cv::ShutdownWebServices();
    cv::FreePreferences();
    // The folder setting outlives the test, so it goes back to the build's own library.
    cv::SetWebServiceLibraryFolder(std::string(CV_BINARY_DIR) + "/bin/");
  }
};

TEST_F(WebServiceLibrary, LoadsTheProgramsLibraryWithEveryEntry) {
  cv::SetWebServiceLibraryFolder(std::string(CV_BINARY_DIR) + "/bin/");
  EXPECT_FALSE(cv::IsWebServiceLibraryLoaded());
  ASSERT_EQ(cv::LoadWebServiceLibrary(), 1);
  EXPECT_TRUE(cv::IsWebServiceLibraryLoaded());
  EXPECT_NE(cv::ResolveWebServiceEntry("GeocodeClientFactory_Create"), nullptr);
  EXPECT_EQ(cv::ResolveWebServiceEntry("NoSuchEntry"), nullptr);
  EXPECT_EQ(cv::UnloadWebServiceLibrary(), 1);
  EXPECT_FALSE(cv::IsWebServiceLibraryLoaded());
}

TEST_F(WebServiceLibrary, BindingIsAllOrNoneButForTheTemporaryFolder) {
  // One missing entry fails the whole load: nothing counts as loaded and creating a client gives
  // null.
  cv::SetWebServiceLibraryFolder(ModuleFolder("lacking_entry"));
  EXPECT_EQ(cv::LoadWebServiceLibrary(), 0);
  EXPECT_FALSE(cv::IsWebServiceLibraryLoaded());
  EXPECT_EQ(cv::CreateGeocodeClient(), nullptr);
  cv::SetWebServiceLibraryFolder(ModuleFolder("lacking_temp_dir"));
  EXPECT_EQ(cv::LoadWebServiceLibrary(), 1);
  // The module loaded just before is still held, so it is unloaded before the load that must fail
  // in the new folder.
  cv::SetWebServiceLibraryFolder(cvtest::TempDir());  // no library there at all
  cv::UnloadWebServiceLibrary();
  EXPECT_EQ(cv::LoadWebServiceLibrary(), 0);
}

TEST_F(WebServiceLibrary, TimeoutsReachTheClientNegativeAsMinusOne) {
  unsigned char s[728] = {};
  ASSERT_TRUE(cv::GetPreference(s, cv::kPrefWebServices, 0, 728));
  const std::int32_t stored[3] = {7, -5, 0};
  // The time-outs are 32-bit numbers at bytes 616, 620 and 624 of the block; the rest is written
  // back as read. -5 is stored as its bit pattern 0xFFFFFFFB.
  for (int i = 0; i < 3; ++i) cv::PutU32(s + 616 + 4 * i, static_cast<std::uint32_t>(stored[i]));
  ASSERT_TRUE(cv::SetPreference(s, cv::kPrefWebServices, 0, 728));
  cv::SetWebServiceLibraryFolder(ModuleFolder("lacking_temp_dir"));
  // No call applies the time-outs here, so creating the client must hand them over; that is why
  // the preferences are stored first.
  ASSERT_NE(cv::CreateGeocodeClient(), nullptr);
  EXPECT_EQ(cv::CreateGeocodeClient(), cv::CreateGeocodeClient());  // made once
  auto given = reinterpret_cast<void (*)(std::int32_t *)>(cv::ResolveWebServiceEntry("TestGivenTimeouts"));
  ASSERT_NE(given, nullptr);
  std::int32_t t[3] = {};
  given(t);
  EXPECT_EQ(t[0], 7);
  EXPECT_EQ(t[1], -1);
  EXPECT_EQ(t[2], 0);
}

TEST_F(WebServiceLibrary, ErrorCodesMapToMessagesOthersToTheDefault) {
  // Unmapped codes beside mapped ones are tried too: 120 gives 988, but 121 falls to the default
  // 812.
  const struct {
    int code;
    unsigned id;
  } cases[] = {{1, 304}, {120, 988}, {405, 1804}, {601, 1805}, {615, 1815}, {717, 1815}, {811, 1838},
               {911, 1285}, {1008, 1010}, {1110, 1023}, {0, 812}, {121, 812}, {809, 812}, {99999, 812}};
  for (const auto &c : cases) EXPECT_EQ(cv::MapWebServiceError(c.code, 812), c.id) << c.code;
  // A second default shows that the fallback is the caller's number, not a fixed 812.
  EXPECT_EQ(cv::MapWebServiceError(121, 1), 1u);
}

TEST_F(WebServiceLibrary, CaretsExpandToTheLibraryTexts) {
  // ^0 and ^1 stand for the two texts and ^^ for one caret. A caret before another character
  // vanishes with it, and a caret at the end is dropped.
  const struct {
    const char *message, *expected;
  } cases[] = {{"^0, ^1 and ^^", "a, b and ^"},
               {"x^qy", "xy"},
               {"end^", "end"},
               {"^1^0^1", "bab"},
               {"none", "none"}};
  for (const auto &c : cases) EXPECT_EQ(cv::ExpandWebServiceMessage(c.message, "a", "b"), c.expected) << c.message;
}

TEST_F(WebServiceLibrary, LibraryErrorsArePostedOrCollected) {
  cv::SetWebServiceLibraryFolder(std::string(CV_BINARY_DIR) + "/bin/");
  // A client this library does not hold (its datum conversions) leaves its error in the store.
  auto datum = reinterpret_cast<void *(*)(const char *, const char *)>(cv::ResolveWebServiceEntry("NtInfoList_Create"));
  ASSERT_NE(datum, nullptr);
  EXPECT_EQ(datum("x", "y"), nullptr);
  // This empties only the program's error stack; the library's store still holds the error, as the
  // 1 below shows.
  cv::ClearErrors();
  EXPECT_EQ(cv::RetrieveWebServiceErrors(true), 1);
  const auto posted = cvtest::PostedErrors();
  ASSERT_EQ(posted.size(), 1u);
  EXPECT_EQ(posted[0].id, 1812u);
  EXPECT_EQ(posted[0].arg1, "DatumConversions");
  EXPECT_EQ(cv::RetrieveWebServiceErrors(true), 0);  // taken once
  cv::ClearErrors();
  // The store was emptied by the retrieval above, so collecting needs a fresh failure.
  EXPECT_EQ(datum("x", "y"), nullptr);
  EXPECT_EQ(cv::RetrieveWebServiceErrors(false), 1);
  EXPECT_EQ(std::string(cv::GetWebServiceErrorText()),
            cv::ExpandWebServiceMessage(cv::LoadResString(1812), "DatumConversions", ""));
  EXPECT_TRUE(cvtest::PostedErrors().empty());
}

TEST_F(WebServiceLibrary, CollectedTextKeepsTheErrorsThatFit) {
  cv::SetWebServiceLibraryFolder(std::string(CV_BINARY_DIR) + "/bin/");
  auto datum = reinterpret_cast<void *(*)(const char *, const char *)>(cv::ResolveWebServiceEntry("NtInfoList_Create"));
  ASSERT_NE(datum, nullptr);
  for (int i = 0; i < 200; ++i) datum("x", "y");
  ASSERT_EQ(cv::RetrieveWebServiceErrors(false), 1);
  const std::string text = cv::GetWebServiceErrorText();
  const std::string line = cv::ExpandWebServiceMessage(cv::LoadResString(1812), "DatumConversions", "") + "\n";
  EXPECT_LE(text.size(), 2047u);
  // Another line would not have fitted. If a line took 60 characters with its newline, 34 lines
  // would make 2039 without the last newline, above 2047 - 60 - 8 = 1979.
  EXPECT_GT(text.size(), 2047u - line.size() - 8);
  // The text ends without a newline, so one is added back before dividing by the line length.
  EXPECT_EQ((text + "\n").size() % line.size(), 0u);  // whole lines only
}

}  // namespace web_service_library_test
}  // namespace
