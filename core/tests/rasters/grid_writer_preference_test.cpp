// The grid format of new grids in the map window preferences: the grid engine's writers
// listed by their descriptions (GDAL's long names), the chosen one's name kept at its place
// in the preferences, a Cancel keeping what was there.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>

#include "app/app.h"
#include "app/dialog_answers.h"
#include "foundation/error_stack.h"
#include "preference_dialogs/preference_dialogs.h"
#include "settings/preferences.h"
#include "test_support.h"

namespace {
namespace grid_writer_preference_test {

std::string StoredWriter() {
  char name[256] = {};
  EXPECT_TRUE(cv::GetPreference(name, 4, 59, 255));
  name[255] = 0;
  return name;
}

class GridWriterPreference : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = cvtest::FreshFolder("grid_writer_preference");
    ASSERT_EQ(cv::AllocPreferences(), 1);
  }
  void TearDown() override { cv::ForgetDialogAnswers(); }
  int Run(const std::string &answers) {
    const std::string path = folder_ + "/answers" + std::to_string(++count_) + ".txt";
    std::ofstream(path) << answers;
    EXPECT_TRUE(cv::LoadDialogAnswersFile(path.c_str()));
    const int stored = cv::RunMapPrefsDialog();
    EXPECT_EQ(cv::DialogAnswersLeft(), 0u);
    cv::ClearErrors();
    return stored;
  }
  std::string folder_;
  int count_ = 0;
};

TEST_F(GridWriterPreference, TheChosenWriterIsKeptByName) {
  const struct {
    const char *answers;
    int stored;
    const char *writer;
  } cases[] = {
      {"dialog 4130\nset 27 \"Arc/Info ASCII Grid\"\nok\n", 1, "AAIGrid"},
      {"dialog 4130\nok\n", 1, "AAIGrid"},   // shown selected, kept
      {"dialog 4130\nset 27 \"Erdas Imagine Images (.img)\"\ncancel\n", 0, "AAIGrid"},
      {"dialog 4130\nset 27 GeoTIFF\nok\n", 1, "GTiff"},
      {"dialog 4130\nset 27 \"No such format\"\nok\n", 0, "GTiff"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.answers);
    EXPECT_EQ(Run(c.answers) != 0, c.stored != 0);
    EXPECT_EQ(StoredWriter(), c.writer);
  }
}

}  // namespace grid_writer_preference_test
}  // namespace
