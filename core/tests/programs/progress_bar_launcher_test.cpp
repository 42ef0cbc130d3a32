// A ProgressBar run in a batch run, where nobody can press Cancel: the operation ends when
// its procedure's count reaches the range, and the program reads that it ran to its end.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <string>

#include "lxx_assembler_support.h"
#include "test_support.h"

namespace {
namespace progress_bar_launcher_test {

// Main:  ProgressBar "Counting" Calling Step Range 5
//        Print Calls
//        Print CommandInfo(1)
// Step:  Calls = Calls + STEP
//        ProgressBar = Calls
const char *kCounting = R"lxx(
global Calls integer
proc Main
  code 252 kw:ProgressBar 253 "Counting" 255 kw:Calling 'Step kw:Range 253 #5 255 254
       252 kw:Print 253 G:Calls 255 254
       252 kw:Print 253 #1 245 fn:CommandInfo 1 255 254
       248
endproc
proc Step
  code 235 G:Calls G:Calls #STEP 12 255
       252 kw:ProgressBar kw:= 253 G:Calls 255 254
       248
endproc
)lxx";

struct ProgressCase {
  const char *what;
  const char *step;
  const char *out;
};

TEST(ProgressBarLauncher, ACountReachingTheRangeEndsTheOperation) {
  const ProgressCase cases[] = {
      {"counting one by one", "1", "5\nT\n"},
      {"counting past the range", "2", "6\nT\n"},
  };
  for (const ProgressCase &c : cases) {
    SCOPED_TRACE(c.what);
    std::string listing = kCounting;
    listing.replace(listing.find("STEP"), 4, c.step);
    const std::string folder = cvtest::FreshFolder("progress-bar-launcher");
    std::string error;
    const std::string bytes = cvtest::AssembleProgram(listing, &error);
    ASSERT_FALSE(bytes.empty()) << error;
    cvtest::WriteWhole(folder + "/Count.LXX", bytes);
    cvtest::WriteWhole(folder + "/in.txt", "");
    // A run that never ends is stopped, and fails.
    const std::string launcher = std::string(CV_BINARY_DIR) + "/bin/zodavozi";
    const std::string command = "cd '" + folder + "' && HOME='" + folder + "' timeout 120 '" + launcher +
                                "' Count.LXX < in.txt > out.txt 2> err.txt";
    const int raw = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(raw));
    EXPECT_EQ(WEXITSTATUS(raw), 0) << cvtest::ReadWhole(folder + "/err.txt");
    EXPECT_EQ(cvtest::ReadWhole(folder + "/out.txt"), c.out) << cvtest::ReadWhole(folder + "/err.txt");
  }
}

}  // namespace progress_bar_launcher_test
}  // namespace
