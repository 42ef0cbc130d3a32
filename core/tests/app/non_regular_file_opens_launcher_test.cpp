// A name that is not a regular file (a pipe, a folder) is refused at once by every opener
// of tables, workspaces and programs, with a message that names it: a FIFO used to keep
// the run waiting for a writer for ever. The run goes on with the next line.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "app_support.h"
#include "test_support.h"

namespace {
namespace non_regular_file_opens_launcher_test {

struct Case {
  const char *statement;
  const char *named;  // the file the message names
};

const Case kCases[] = {
    {"Open Table \"pipe.tab\"", "pipe.tab"},
    {"Open Table \"folder.tab\"", "folder.tab"},
    {"Run Application \"pipe.wor\"", "pipe.wor"},
    {"Run Application \"pipe.lxx\"", "pipe.lxx"},
    // A table whose data file is a pipe.
    {"Open Table \"places.tab\"", "places.dat"},
};

TEST(NonRegularFileOpens, APipeOrAFolderIsRefusedAtOnceAndTheRunGoesOn) {
  const std::string launcher = std::string(CV_BINARY_DIR) + "/bin/zodavozi";
  for (const Case &c : kCases) {
    SCOPED_TRACE(c.statement);
    const std::string folder = cvtest::FreshFolder("non-regular-file-opens");
    for (const char *name : {"pipe.tab", "pipe.wor", "pipe.lxx"})
      ASSERT_EQ(::mkfifo((folder + "/" + name).c_str(), 0644), 0);
    ASSERT_EQ(::mkdir((folder + "/folder.tab").c_str(), 0755), 0);
    ASSERT_FALSE(cvtest::CopyFixtureTable("world/places", folder).empty());
    ASSERT_EQ(::unlink((folder + "/places.dat").c_str()), 0);
    ASSERT_EQ(::mkfifo((folder + "/places.dat").c_str(), 0644), 0);
    // A run that waits is ended (status 124) rather than holding the test.
    const auto r = apptest::RunProgram("timeout", "60 '" + launcher + "'",
                                       std::string(c.statement) + "\nPrint \"next\"\n", "", folder);
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_EQ(r.out, "next\n");
    const std::string messages = apptest::MessageTexts(r.err);
    EXPECT_NE(messages.find(std::string(c.named) + " is not a regular file."), std::string::npos) << r.err;
  }
}

}  // namespace non_regular_file_opens_launcher_test
}  // namespace
