// The run's output once an end is asked for (FwWriteOutput): what can keep the writer
// waiting (a pipe nobody reads) is given up on after the grace; what takes its bytes at
// once (a file, the null device) is written whole, without a wait.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/framework/fw_interrupt.h"
#include "test_support.h"

using namespace cv;

namespace {

class FwOutput : public ::testing::Test {
 protected:
  void SetUp() override { ClearFwTermination(); }
  void TearDown() override { ClearFwTermination(); }
};

TEST_F(FwOutput, WhatTakesBytesAtOnceIsWrittenAfterAnEndIsAsked) {
  const std::string file = cvtest::FreshFolder("fw-output") + "/out.txt";
  const struct {
    std::string path;
    int flags;
  } cases[] = {
      {"/dev/null", O_WRONLY},
      {file, O_WRONLY | O_CREAT | O_TRUNC},
  };
  const std::string text(10000, 'x');
  for (const auto &c : cases) {
    SCOPED_TRACE(c.path);
    const int fd = ::open(c.path.c_str(), c.flags | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0);
    RaiseFwTermination();
    EXPECT_TRUE(FwWriteOutput(fd, text.data(), text.size()));
    ClearFwTermination();
    ::close(fd);
  }
  EXPECT_EQ(cvtest::ReadWhole(file), text);
}

TEST_F(FwOutput, AFullPipeIsGivenUpOnAfterAnEndIsAsked) {
  int ends[2];
  ASSERT_EQ(::pipe2(ends, O_CLOEXEC | O_NONBLOCK), 0);
  const std::string chunk(4096, 'y');
  while (::write(ends[1], chunk.data(), chunk.size()) > 0) {
  }
  ASSERT_EQ(errno, EAGAIN);
  RaiseFwTermination();
  EXPECT_FALSE(FwWriteOutput(ends[1], "z", 1));
  ::close(ends[0]);
  ::close(ends[1]);
}

}  // namespace
