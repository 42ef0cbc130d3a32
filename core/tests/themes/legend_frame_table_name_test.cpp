// Frame-table names: the first free number after the counter, the wrap after 9999, and a
// folder where all 10,000 names are taken answered with a message rather than a search
// that never ends.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "foundation/error_stack.h"
#include "themes/legend_frame_table_name.h"
#include "foundation/message_ids.h"
#include "test_support.h"

namespace {

std::string FrameNameTouch(const std::string &folder, int number) {
  char name[32];
  std::snprintf(name, sizeof name, "LGND%04d.TAB", number);
  const std::string path = folder + "/" + name;
  std::FILE *f = std::fopen(path.c_str(), "wb");
  if (f) std::fclose(f);
  return path;
}

class FrameTableName : public ::testing::Test {
 protected:
  void SetUp() override {
    kept_ = cv::GetFrameTableCounter();
    folder_ = cvtest::FreshFolder("frame_names");
  }
  void TearDown() override {
    cv::SetFrameTableCounter(kept_);
    cv::ClearErrors();
  }
  int kept_ = 0;
  std::string folder_;
};

TEST_F(FrameTableName, SkipsTakenNamesAndWraps) {
  cv::SetFrameTableCounter(9997);
  FrameNameTouch(folder_, 9998);
  FrameNameTouch(folder_, 0);
  char path[512];
  ASSERT_EQ(cv::NextFrameTableName(folder_.c_str(), path, sizeof path), 1);
  EXPECT_EQ(std::string(path), folder_ + "/LGND9999.TAB");
  // After 9999 comes 0000, taken, then 0001.
  ASSERT_EQ(cv::NextFrameTableName(folder_.c_str(), path, sizeof path), 1);
  EXPECT_EQ(std::string(path), folder_ + "/LGND0001.TAB");
  EXPECT_EQ(cv::GetFrameTableCounter(), 1);
}

TEST_F(FrameTableName, AllNamesTakenFailsWithAMessage) {
  for (int n = 0; n < 10000; ++n) FrameNameTouch(folder_, n);
  cv::SetFrameTableCounter(41);
  cv::ClearErrors();
  char path[512] = "unchanged";
  EXPECT_EQ(cv::NextFrameTableName(folder_.c_str(), path, sizeof path), 0);
  EXPECT_STREQ(path, "");
  ASSERT_GT(cv::GetErrorStack()->postCount, 0);
  EXPECT_EQ(cv::GetErrorStack()->entries[0].id, cv::kMsgNoFreeFrameTableName);
  EXPECT_EQ(cv::GetFrameTableCounter(), 41);
  // One name freed is found, wherever the counter stands.
  std::remove((folder_ + "/LGND0040.TAB").c_str());
  cv::ClearErrors();
  ASSERT_EQ(cv::NextFrameTableName(folder_.c_str(), path, sizeof path), 1);
  EXPECT_EQ(std::string(path), folder_ + "/LGND0040.TAB");
}

}  // namespace
