// An error in a compiled program run by the launcher names where it stands: the source file
// the program names (else the program's own file), its case kept, and the line; an error in
// a statement text the program runs (Run Command) names that line and the text. The run
// fails, and the statements after the failing one do not run.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <string>
#include <utility>

#include "lxx_assembler_support.h"
#include "test_support.h"

namespace {
namespace program_error_messages_launcher_test {

const char *kFailingOpen = R"(
source Tools/Report.LXB
proc Main
  code 250 w:3 252 kw:Print 253 "before" 255 254
       250 w:7 252 kw:Open kw:Table 253 "Data/Missing.TAB" 255 254
       250 w:8 252 kw:Print 253 "after" 255 254
       248
endproc
)";

const char *kNoSource = R"lxx(
proc Main
  code 250 w:4 252 kw:Run kw:Command 253 "Print 1" 255 254
       250 w:5 252 kw:Run kw:Command 253 "Print Zork(1)" 255 254
       250 w:9 252 kw:Open kw:Table 253 "Data/Missing.TAB" 255 254
       248
endproc
)lxx";

// An error inside the OnError handler is told as any other and fails the run (it ended
// the program in silence, with a run that seemed to succeed).
const char *kFailingHandler = R"(
source Tools/Handler.LB
proc Main
  code 250 w:2 234 246 >trap
       250 w:3 252 kw:Error 253 #5001 255 254
       250 w:4 252 kw:Print 253 "never" 255 254
       248
       @trap: 250 w:9 252 kw:Print 253 "trapped" 255 254
              250 w:10 252 kw:Print 253 #2 #0 15 255 254
              250 w:11 252 kw:Print 253 "after" 255 254
              233 1
endproc
)";

struct Result {
  int status = -1;
  std::string out, err;
};

// Runs the launcher in the folder with the arguments and the input.
Result RunLauncherIn(const std::string &folder, const std::string &args, const std::string &input) {
  cvtest::WriteWhole(folder + "/in.txt", input);
  const std::string launcher = std::string(CV_BINARY_DIR) + "/bin/zodavozi";
  const std::string command = "cd '" + folder + "' && HOME='" + folder + "' '" + launcher + "' " + args +
                              " < in.txt > out.txt 2> err.txt";
  const int raw = std::system(command.c_str());
  Result r;
  r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  r.out = cvtest::ReadWhole(folder + "/out.txt");
  r.err = cvtest::ReadWhole(folder + "/err.txt");
  return r;
}

struct Case {
  const char *listing;
  const char *file;     // the program's file, below Sub/
  const char *out;      // what the program printed before it failed
  const char *message;  // the error, where it came from first
  const char *statement;  // the failing statement's text when it has one ("" for code)
};

const Case kCases[] = {
    {kFailingOpen, "Report.LXX", "before\n", "Error: (Report.LXB:7) File not found: ", ""},
    {kNoSource, "Plain.LXX", "1\n", "Error: (Plain.LXX:5) Unknown function: Zork\n",
     "The statement: Print Zork(1)\n"},
    {kFailingHandler, "Handler.LXX", "trapped\n", "Error: (Handler.LB:10) Division by zero.\n", ""},
};

TEST(ProgramErrorMessages, AProgramsErrorNamesItsSourceAndLine) {
  for (const Case &c : kCases) {
    SCOPED_TRACE(c.file);
    const std::string folder = cvtest::FreshFolder("program-error-messages");
    std::string error;
    const std::string bytes = cvtest::AssembleProgram(c.listing, &error);
    ASSERT_FALSE(bytes.empty()) << error;
    ASSERT_EQ(std::system(("mkdir -p '" + folder + "/Sub'").c_str()), 0);
    cvtest::WriteWhole(folder + "/Sub/" + c.file, bytes);
    // Run from a typed line and named on the command line.
    for (const auto &[args, input] :
         {std::pair<std::string, std::string>{"", std::string("Run Application \"Sub/") + c.file + "\"\n"},
          {std::string("Sub/") + c.file, ""}}) {
      SCOPED_TRACE(args + input);
      const Result r = RunLauncherIn(folder, args, input);
      EXPECT_EQ(r.status, 1);
      EXPECT_EQ(r.out, c.out) << r.err;
      EXPECT_EQ(r.err.rfind(c.message, 0), 0u) << r.err;
      EXPECT_NE(r.err.find(c.statement), std::string::npos) << r.err;
    }
  }
}

// A ? typed while a program is stopped that cannot show what it names fails the run, as
// a Print of an unknown name does; one that shows its variable leaves the run as it was.
// The failed lookup used to end the run with status 0.
const char *kStopped = R"(
names
source stopped.lb
global Count integer
proc Main
  code 250 w:3 235 G:Count #7 255
       250 w:4 252 kw:Stop 254
       248
endproc
)";

TEST(ProgramErrorMessages, AQuestionThatFindsNothingFailsTheRun) {
  const struct {
    const char *question;
    int status;
    const char *line;
  } cases[] = {
      {"? Count", 0, "Count = 7\n"},
      {"? nothing", 1, "No variable named nothing.\n"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.question);
    const std::string folder = cvtest::FreshFolder("program-question");
    std::string error;
    const std::string bytes = cvtest::AssembleProgram(kStopped, &error);
    ASSERT_FALSE(bytes.empty()) << error;
    cvtest::WriteWhole(folder + "/Stopped.LXX", bytes);
    const Result r = RunLauncherIn(folder, "", std::string("Run Application \"Stopped.LXX\"\n") + c.question +
                                                   "\nContinue\n");
    EXPECT_EQ(r.status, c.status) << r.out << r.err;
    EXPECT_NE(r.out.find(c.line), std::string::npos) << r.out << r.err;
  }
}

}  // namespace program_error_messages_launcher_test
}  // namespace
