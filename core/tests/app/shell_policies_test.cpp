// The desktop policies read from the settings store (only a value of exactly 1 sets one),
// the security questions answered without the outside utility, and waiting for a
// program with a time-out (argument vector, no command shell).
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <cstdint>
#include <string>
#include <vector>

#include "settings/shell_integration.h"
#include "app/shell_policies.h"
#include "test_support.h"
#include "platform/registry/registry.h"

namespace {

// Both keys lie under the current user's hive, where SetPolicy writes values and the first test
// deletes them again.
const char *kExplorer = "Software\\Microsoft\\Windows\\CurrentVersion\\Policies\\Explorer";
const char *kDialogs = "Software\\Microsoft\\Windows\\CurrentVersion\\Policies\\ComDlg32";

// Stores the value as a four-byte DWORD, low byte first, so 0x101 becomes 01 01 00 00. The key is
// created before the value is set in it. A failed ASSERT here leaves only this helper; the calling
// test runs on.
void SetPolicy(const char *key, const char *name, std::uint32_t value) {
  ASSERT_EQ(cv::RegStoreCreateKey(cv::kHkeyCurrentUser, key, "", nullptr), cv::kRegOk);
  std::uint8_t bytes[4] = {static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8),
                           static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 24)};
  ASSERT_EQ(cv::RegStoreSetValue(cv::kHkeyCurrentUser, key, name, cv::kRegDword, bytes, 4), cv::kRegOk);
}

TEST(ShellPolicies, OnlyAValueOfOneSetsAPolicy) {
  cv::ResetShellPolicies();
  cv::LoadShellPolicies();
  // One sum checks all four flags, and holds only if the store has none of these values set to 1
  // beforehand.
  EXPECT_EQ(cv::IsNoPlacesBar() + cv::IsNoFileMRU() + cv::IsNoRecentDocsHistory() + cv::IsNoNetConnectDisconnect(), 0);
  SetPolicy(kDialogs, "NoPlacesBar", 2);
  SetPolicy(kDialogs, "NoFileMRU", 1);
  SetPolicy(kExplorer, "NoRecentDocsHistory", 1);
  // The low byte of 0x101 is 1, so a reader comparing just that byte would wrongly set the policy;
  // the 2 above catches a plain non-zero test.
  SetPolicy(kExplorer, "NoNetConnectDisconnect", 0x101);
  cv::LoadShellPolicies();
  EXPECT_EQ(cv::IsNoPlacesBar(), 0);
  EXPECT_EQ(cv::IsNoFileMRU(), 1);
  EXPECT_EQ(cv::IsNoRecentDocsHistory(), 1);
  EXPECT_EQ(cv::IsNoNetConnectDisconnect(), 0);
  for (const char *name : {"NoFileMRU", "NoPlacesBar"}) cv::RegStoreDeleteValue(cv::kHkeyCurrentUser, kDialogs, name);
  for (const char *name : {"NoRecentDocsHistory", "NoNetConnectDisconnect"})
    cv::RegStoreDeleteValue(cv::kHkeyCurrentUser, kExplorer, name);
  // Loading again with the values gone must bring a flag that was 1 back to 0.
  cv::LoadShellPolicies();
  EXPECT_EQ(cv::IsNoFileMRU(), 0);
}

TEST(ShellPolicies, SecurityQuestionsWithoutTheUtility) {
  EXPECT_EQ(cv::LoadSecurityUtility(1), 0);
  // Starting from 0 proves that the call itself writes the 1.
  std::uint8_t answer = 0;
  EXPECT_EQ(cv::SecurityUtilCanWrite("/anything", &answer), 1);
  EXPECT_EQ(answer, 1);
  EXPECT_EQ(cv::SecurityUtilPrepareFolder("/anything"), 1);
  answer = 0;
  EXPECT_EQ(cv::CheckAdministrator(&answer), 1);
  EXPECT_EQ(answer, 1);
  cv::ReleaseSecurityUtility();
}

TEST(RunProcessAndWait, EndsInTimeOrNot) {
  using Clock = std::chrono::steady_clock;
  // A time-out of 0 does not mean giving up at once: the program still counts as ended.
  EXPECT_EQ(cv::RunProcessAndWait({"true"}, 0), 1);
  EXPECT_EQ(cv::RunProcessAndWait({"false"}, 5000), 1);  // ended: the status does not matter
  EXPECT_EQ(cv::RunProcessAndWait({"no-such-program-of-corvane"}, 1000), 0);
  EXPECT_EQ(cv::RunProcessAndWait({}, 1000), 0);
  auto start = Clock::now();
  EXPECT_EQ(cv::RunProcessAndWait({"sleep", "3"}, 100), 0);
  // The limit lies below the 3 seconds of sleep, so waiting for the program to finish would fail
  // here.
  EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(2500));
  // An argument with blanks and a ";" is one argument: nothing else runs.
  std::string marker = cvtest::TempDir() + "/ran";
  EXPECT_EQ(cv::RunProcessAndWait({"true", "x; touch " + marker}, 0), 1);
  EXPECT_FALSE(std::ifstream(marker).good());
}

}  // namespace
