// Compiled programs call static methods of a .NET assembly compiled here with mcs: texts,
// numbers and arrays go in and, by reference, come back; results take the declared type;
// the method's own exception, a missing class or method and an assembly that is not there
// each become their message.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <utility>

#include "foundation/error_stack.h"
#include "language/interpreter/interpreter.h"
#include "lxx_assembler_support.h"
#include "platform/clr_host/clr_host.h"
#include "language/programs/programs.h"
#include "language/statements/statement_files.h"
#include "test_support.h"

namespace {
namespace clr_addins_test {

const char *kAddIn = R"(
namespace Corvane.Tests {
  public static class AddIn {
    public static string Join(string a, string b) { return a + "-" + b; }
    public static int Twice(int n) { return 2 * n; }
    public static double Half(short n) { return n / 2.0; }
    public static bool Odd(int n) { return n % 2 != 0; }
    public static void Scale(double[] values) { for (int i = 0; i < values.Length; ++i) values[i] *= 10; }
    public static void Shout(string[] words) { for (int i = 0; i < words.Length; ++i) words[i] = words[i].ToUpper(); }
    public static void Grow(ref string s) { s = s + " and a much longer tail"; }
    public static void Shrink(ref string s) { s = s.Substring(0, 1); }
    public static void Bump(ref int n, ref double d) { n += 1; d *= 2; }
    public static void Abc(ref string s) { s = "abc"; }
    public static void Fail(string why) { throw new System.InvalidOperationException(why); }
    public static long Big() { return 5000000000L; }
    public static double Huge() { return 1e20; }
  }
}
)";

// Records meet structures and classes: fields one for one in their order, nested records,
// arrays of them; a structure by value is the method's own copy.
const char *kRecordAddIn = R"(
namespace Corvane.Tests {
  public struct Point { public double X; public double Y; public string Name; }
  public class Place {
    public static int Made;
    public string Name; public int Count; public Point Where;
    public Place() { Count = -1; ++Made; }
  }
  public static class Records {
    public static void Sum(Point p, ref double total) { total = p.X + p.Y + p.Name.Length; p.X = 1000; }
    public static void Move(ref Point p) { p.X += 10; p.Y *= 2; p.Name += " moved and longer"; }
    public static void Visit(Place p) { p.Count += 1; p.Where.X = 99; p.Name = p.Name.ToUpper(); }
    public static void Tag(Point[] ps) { for (int i = 0; i < ps.Length; ++i) { ps[i].X = i + 1; ps[i].Name = "p" + (i + 1); } }
    public static void Crowd(ref Place[] ps) { ps[1].Count = ps[0].Count + 5; ps[0].Where.Name = "inner"; }
    public static void Renew(ref Place p) { p = new Place(); p.Name = "new"; p.Count = 7; p.Where.Y = 3.5; }
  }
}
)";

std::string g_folder;

// The assemblies are built once, beside the test programs.
std::string AddInFolder() {
  if (!g_folder.empty()) return g_folder;
  const std::string program = cvtest::WriteProgram("clr_probe.lxx", "proc Main\n  code 248\nendproc\n");
  const std::string folder = program.substr(0, program.rfind('/') + 1);
  const std::pair<const char *, const char *> sources[] = {{"addin", kAddIn}, {"records", kRecordAddIn}};
  for (const auto &[name, text] : sources) {
    std::ofstream(folder + name + ".cs") << text;
    const std::string command =
        "mcs -nologo -target:library -out:" + folder + name + ".dll " + folder + name + ".cs";
    if (std::system(command.c_str()) != 0) return std::string();
  }
  g_folder = folder;
  return g_folder;
}

std::string g_printed;
void Capture(const char *text) { g_printed += std::string(text) + "|"; }

int RunProgram(const std::string &listing) {
  const std::string path = cvtest::WriteProgram("clr_caller.lxx", listing);
  g_printed.clear();
  cv::ClearErrors();
  cv::MessageWindowSink previous = cv::SetMessageWindowSink(Capture);
  const int ok = cv::RunStatementQuiet(("Run Application \"" + path + "\"").c_str(), 0);
  cv::SetMessageWindowSink(previous);
  cv::EndAllPrograms();
  return ok;
}

std::string ErrorTexts() {
  std::string all;
  char text[1024];
  int restart = 1;
  while (cv::FetchErrorText(restart, text, sizeof text)) {
    all += std::string(text) + "|";
    restart = 0;
  }
  return all;
}

const char *kMethods =
    "methods addin.dll Join=Corvane.Tests.AddIn.Join Twice=Corvane.Tests.AddIn.Twice "
    "Half=Corvane.Tests.AddIn.Half Odd=Corvane.Tests.AddIn.Odd Scale=Corvane.Tests.AddIn.Scale "
    "Shout=Corvane.Tests.AddIn.Shout Grow=Corvane.Tests.AddIn.Grow "
    "Shrink=Corvane.Tests.AddIn.Shrink Bump=Corvane.Tests.AddIn.Bump "
    "Fail=Corvane.Tests.AddIn.Fail Missing=Corvane.Tests.AddIn.Missing "
    "NoClass=Corvane.Tests.Nowhere.Join Abc=Corvane.Tests.AddIn.Abc Big=Corvane.Tests.AddIn.Big "
    "Huge=Corvane.Tests.AddIn.Huge\n";

const char *kGlobals = R"(
global S char
global T char
global N integer
global K smallint
global F float
global B logical
global A float[3]
global W char[2]
global X fixed:10
global Y fixed:2
)";

TEST(ClrAddIns, ArgumentsResultsAndReferencesCrossTheRuntime) {
  ASSERT_FALSE(AddInFolder().empty()) << "mcs could not build the add-in";
  const std::string listing = std::string(kGlobals) + kMethods + R"(
proc Main
  code 235 G:S "abc" "xy" 229 w:0 w:0 2 t:char t:char t:char 255
       252 kw:Print 253 G:S 255 254
       235 G:N #21 229 w:0 w:1 1 t:integer t:integer 255
       252 kw:Print 253 G:N 255 254
       235 G:F #-7 229 w:0 w:2 1 t:float t:smallint 255
       252 kw:Print 253 G:F 255 254
       235 G:B #7 229 w:0 w:3 1 t:logical t:integer 255
       252 kw:Print 253 G:B 255 254
       235 G:A/1 #1 255 #1.5 255
       235 G:A/1 #3 255 #-2 255
       230 w:0 w:4 w:1 t:float[3] G:A
       252 kw:Print 253 G:A/1 #1 255 255 254
       252 kw:Print 253 G:A/1 #3 255 255 254
       235 G:W/1 #1 255 "ab" 255
       235 G:W/1 #2 255 "cd" 255
       230 w:0 w:5 w:1 t:char[2] G:W
       252 kw:Print 253 G:W/1 #2 255 255 254
       235 G:T "tiny" 255
       230 w:0 w:6 w:1 t:char G:T
       252 kw:Print 253 G:T 255 254
       230 w:0 w:7 w:1 t:char G:T
       252 kw:Print 253 G:T 255 254
       235 G:N #41 255
       235 G:F #0.25 255
       230 w:0 w:8 w:2 t:integer G:N t:float G:F
       252 kw:Print 253 G:N 255 254
       252 kw:Print 253 G:F 255 254
       235 G:X "0123456789" 255
       230 w:0 w:12 w:1 t:fixed:10 G:X
       252 kw:Print 253 G:X 255 254
       235 G:Y "zz" 255
       230 w:0 w:12 w:1 t:fixed:2 G:Y
       252 kw:Print 253 G:Y 255 254
       248
endproc
)";
  ASSERT_EQ(RunProgram(listing), 1) << ErrorTexts() << g_printed;
  EXPECT_EQ(g_printed,
            "abc-xy|42|-3.5|T|15|-20|CD|tiny and a much longer tail|t|42|0.5|"
            "abc       |ab|");
}

// The program's texts are in the system's character set (Windows Latin 1 here), the
// runtime's in Unicode: accented letters go in and come back as themselves, as arguments,
// by reference and as results.
TEST(ClrAddIns, AccentedTextsCrossTheRuntimeAsThemselves) {
  ASSERT_FALSE(AddInFolder().empty()) << "mcs could not build the add-in";
  const std::string listing = std::string(kGlobals) + kMethods +
                              "proc Main\n"
                              "  code 235 G:S \"caf\xe9\" \"na\xefve\" 229 w:0 w:0 2 t:char t:char t:char 255\n"
                              "       252 kw:Print 253 G:S 255 254\n"
                              "       235 G:W/1 #1 255 \"\xe9t\xe9\" 255\n"
                              "       235 G:W/1 #2 255 \"s\xfbr\" 255\n"
                              "       230 w:0 w:5 w:1 t:char[2] G:W\n"
                              "       252 kw:Print 253 G:W/1 #1 255 255 254\n"
                              "       252 kw:Print 253 G:W/1 #2 255 255 254\n"
                              "       235 G:T \"\xe0 la carte\" 255\n"
                              "       230 w:0 w:6 w:1 t:char G:T\n"
                              "       252 kw:Print 253 G:T 255 254\n"
                              "       248\n"
                              "endproc\n";
  ASSERT_EQ(RunProgram(listing), 1) << ErrorTexts() << g_printed;
  EXPECT_EQ(g_printed, "caf\xe9-na\xefve|\xc9T\xc9|S\xdbR|\xe0 la carte and a much longer tail|");
  // The method's own exception tells its message in the program's characters too.
  const std::string failing = std::string(kGlobals) + kMethods +
                              "proc Main\n  code 235 G:S \"d\xe9j\xe0 vu\" 255 230 w:0 w:9 w:1 t:char G:S 248\nendproc\n";
  EXPECT_EQ(RunProgram(failing), 0);
  EXPECT_TRUE(cv::HasError(1666)) << ErrorTexts();
  EXPECT_NE(ErrorTexts().find("d\xe9j\xe0 vu"), std::string::npos) << ErrorTexts();
}

TEST(ClrAddIns, FailuresBecomeTheirMessages) {
  ASSERT_FALSE(AddInFolder().empty()) << "mcs could not build the add-in";
  struct Case {
    const char *call;     // the code of the failing call
    unsigned message;
    const char *inText;   // a piece of the message's text
  } cases[] = {
      {"230 w:0 w:9 w:1 t:char G:S", 1666, "the add-in refused"},
      {"230 w:0 w:10 w:1 t:char G:S", 1663, "Missing"},
      {"230 w:0 w:11 w:2 t:char G:S t:char G:S", 1662, "Corvane.Tests.Nowhere"},
      {"230 w:0 w:1 w:1 t:char G:S", 1664, "Twice"},
      // Numbers beyond the parameter's range are no value of it.
      {"230 w:0 w:8 w:2 t:float G:F t:float G:F", 1664, "Bump"},
      {"235 G:F G:N 229 w:0 w:2 1 t:float t:integer 255", 1664, "Half"},
      // A result of another type than the one declared: refused before the method runs.
      {"235 G:N \"a\" \"b\" 229 w:0 w:0 2 t:integer t:char t:char 255", 1664, "Join"},
      {"235 G:S #21 229 w:0 w:1 1 t:char t:integer 255", 1664, "Twice"},
      // A result beyond the range of the declared integer is no value of it.
      {"235 G:N 229 w:0 w:13 0 t:integer 255", 1664, "Big"},
      {"235 G:N 229 w:0 w:14 0 t:integer 255", 1664, "Huge"},
      // A small integer the method raised past its range by reference.
      {"235 G:K #32767 255 230 w:0 w:8 w:2 t:smallint G:K t:float G:F", 1664, "Bump"},
  };
  for (const Case &c : cases) {
    const std::string listing = std::string(kGlobals) + kMethods +
                                "proc Main\n  code 235 G:S \"the add-in refused\" 255 235 G:F #1e20 255 "
                                "235 G:N #100000 255 " + c.call +
                                "\n       252 kw:Print 253 \"after\" 255 254 248\nendproc\n";
    EXPECT_EQ(RunProgram(listing), 0) << c.call;
    EXPECT_TRUE(cv::HasError(c.message)) << c.call << ": " << ErrorTexts();
    EXPECT_NE(ErrorTexts().find(c.inText), std::string::npos) << c.call << ": " << ErrorTexts();
    EXPECT_EQ(g_printed, "") << c.call;
  }
  // An assembly that is not beside the program.
  const std::string listing = std::string(kGlobals) +
                              "methods nothere.dll Join=Corvane.Tests.AddIn.Join\n"
                              "proc Main\n  code 235 G:S \"a\" \"b\" 229 w:0 w:0 2 t:char t:char t:char 255 248\nendproc\n";
  EXPECT_EQ(RunProgram(listing), 0);
  EXPECT_TRUE(cv::HasError(1661)) << ErrorTexts();
}

const char *kRecordTypes = R"(
type float float char
type char integer rec:1
type float char
type char float char
global P rec:1
global Q rec:2
global PA rec:1[2]
global QA rec:2[2]
global Z rec:3
global V rec:4
global F float
methods records.dll Sum=Corvane.Tests.Records.Sum Move=Corvane.Tests.Records.Move Visit=Corvane.Tests.Records.Visit Tag=Corvane.Tests.Records.Tag Crowd=Corvane.Tests.Records.Crowd Renew=Corvane.Tests.Records.Renew
)";

TEST(ClrAddIns, RecordsFillStructuresAndClassesAndComeBack) {
  ASSERT_FALSE(AddInFolder().empty()) << "mcs could not build the add-in";
  const std::string listing = std::string(kRecordTypes) + R"(
proc Main
  code 235 G:P/1 236 w:1 #1.5 255
       235 G:P/1 236 w:2 #2 255
       235 G:P/1 236 w:3 "ab" 255
       230 w:0 w:0 w:2 t:rec:1 G:P t:float G:F
       252 kw:Print 253 G:F 255 254
       252 kw:Print 253 G:P/1 236 w:1 255 254
       230 w:0 w:1 w:1 t:rec:1 G:P
       252 kw:Print 253 G:P/1 236 w:1 255 254
       252 kw:Print 253 G:P/1 236 w:2 255 254
       252 kw:Print 253 G:P/1 236 w:3 255 254
       235 G:Q/1 236 w:1 "quay" 255
       235 G:Q/1 236 w:2 #41 255
       235 G:Q/2 236 w:3 236 w:1 #0.5 255
       235 G:Q/2 236 w:3 236 w:3 "w" 255
       230 w:0 w:2 w:1 t:rec:2 G:Q
       252 kw:Print 253 G:Q/1 236 w:1 255 254
       252 kw:Print 253 G:Q/1 236 w:2 255 254
       252 kw:Print 253 G:Q/2 236 w:3 236 w:1 255 254
       252 kw:Print 253 G:Q/2 236 w:3 236 w:3 255 254
       230 w:0 w:3 w:1 t:rec:1[2] G:PA
       252 kw:Print 253 G:PA/2 #1 255 236 w:1 255 254
       252 kw:Print 253 G:PA/2 #2 255 236 w:3 255 254
       235 G:QA/2 #1 255 236 w:2 #3 255
       230 w:0 w:4 w:1 t:rec:2[2] G:QA
       252 kw:Print 253 G:QA/2 #2 255 236 w:2 255 254
       252 kw:Print 253 G:QA/3 #1 255 236 w:3 236 w:3 255 254
       230 w:0 w:5 w:1 t:rec:2 G:Q
       252 kw:Print 253 G:Q/1 236 w:1 255 254
       252 kw:Print 253 G:Q/1 236 w:2 255 254
       252 kw:Print 253 G:Q/2 236 w:3 236 w:2 255 254
       252 kw:Print 253 "[" G:Q/2 236 w:3 236 w:3 37 "]" 37 255 254
       248
endproc
)";
  ASSERT_EQ(RunProgram(listing), 1) << ErrorTexts() << g_printed;
  // Sum's copy was its own; Move's came back; the class object was the method's to change,
  // its nested structure included; the elements of both arrays came back; Renew's new
  // object replaced the record's fields.
  const std::string expected = "5.5|1.5|11.5|4|ab moved and longer|QUAY|42|99|w|1|p2|8|inner|new|7|3.5|[]|";
  EXPECT_EQ(g_printed, expected);
  // The same program run by the launcher, as a user runs it.
  const std::string program = cvtest::WriteProgram("clr_records.lxx", listing);
  const std::string input = AddInFolder() + "records_input.txt";
  cvtest::WriteWhole(input, "Run Application \"" + program + "\"\n");
  std::string output;
  if (FILE *launcher = ::popen(("'" + std::string(CV_BINARY_DIR) + "/bin/zodavozi' < '" + input + "' 2>&1").c_str(), "r")) {
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, launcher)) output += buffer;
    EXPECT_EQ(::pclose(launcher), 0) << output;
  }
  for (char &c : output)
    if (c == '\n') c = '|';
  EXPECT_EQ(output, expected);
}

// A record whose fields are fewer than the structure's, a text for a number field, or a
// number where a structure is wanted: nothing runs and the call names the method.
TEST(ClrAddIns, RecordsThatDoNotFitAreRefused) {
  ASSERT_FALSE(AddInFolder().empty()) << "mcs could not build the add-in";
  const std::pair<const char *, const char *> cases[] = {
      {"230 w:0 w:0 w:2 t:rec:3 G:Z t:float G:F", "Sum"},
      {"230 w:0 w:0 w:2 t:rec:4 G:V t:float G:F", "Sum"},
      {"230 w:0 w:0 w:2 t:float G:F t:float G:F", "Sum"},
      {"230 w:0 w:2 w:1 t:rec:1 G:P", "Visit"},
  };
  for (const auto &[call, method] : cases) {
    const std::string listing = std::string(kRecordTypes) + "proc Main\n  code 235 G:F #-1 255 " + call +
                                "\n       252 kw:Print 253 G:F 255 254 248\nendproc\n";
    EXPECT_EQ(RunProgram(listing), 0) << call;
    EXPECT_TRUE(cv::HasError(1664)) << call << ": " << ErrorTexts();
    EXPECT_NE(ErrorTexts().find(method), std::string::npos) << call << ": " << ErrorTexts();
    EXPECT_EQ(g_printed, "") << call;
  }
}

// The runtime ends an add-in's domain on a thread of its own while calls register new
// domains: the lists stay whole, and each domain leaves the list it joined.
TEST(ClrAddIns, ChildDomainListsTakeChangesFromManyThreads) {
  constexpr int kFirst = 1000000;  // far from the runtime's own domain ids
  constexpr int kDomains = 4000;
  const std::int32_t keys[] = {11, 12, 13};
  std::thread unloader([&] {
    for (int id = kFirst; id < kFirst + kDomains; ++id) {
      while (true) {
        bool present = false;
        for (std::int32_t key : keys)
          for (std::int32_t d : cv::ChildDomains(key)) present = present || d == id;
        if (present) break;
        std::this_thread::yield();
      }
      cv::NoteDomainUnloaded(id);
    }
  });
  for (int id = kFirst; id < kFirst + kDomains; ++id) cv::RegisterChildDomain(keys[id % 3], id);
  unloader.join();
  for (std::int32_t key : keys) EXPECT_TRUE(cv::ChildDomains(key).empty()) << key;
}

// A program's domain lives while the program is loaded and ends with it: its list holds
// the domain, then empties as the runtime reports the unload.
TEST(ClrAddIns, ProgramEndUnloadsItsDomain) {
  ASSERT_FALSE(AddInFolder().empty()) << "mcs could not build the add-in";
  const std::string listing = std::string(kGlobals) + kMethods +
                              "proc Main\n  code 235 G:N #1 229 w:0 w:1 1 t:integer t:integer 255 248\nendproc\n"
                              "proc BeforeCloseHandler\n  code 248\nendproc\n";
  const std::string path = cvtest::WriteProgram("clr_resident.lxx", listing);
  cv::ClearErrors();
  ASSERT_EQ(cv::RunStatementQuiet(("Run Application \"" + path + "\"").c_str(), 0), 1) << ErrorTexts();
  const std::int32_t key = cv::ClrAddInKey(path);
  EXPECT_EQ(cv::ChildDomains(key).size(), 1u);
  cv::EndAllPrograms();
  for (int wait = 0; wait < 500 && !cv::ChildDomains(key).empty(); ++wait)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_TRUE(cv::ChildDomains(key).empty());
}

}  // namespace clr_addins_test
}  // namespace
