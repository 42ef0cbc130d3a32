// Create Styles in programs: a series of pens, brushes or symbols written into an array
// variable, graded in colour (RGB and HSV, with an inflection) and in size, and the
// statement's refusals (kinds that differ, counts and inflections out of range, unknown
// methods), which leave the array's values alone.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "foundation/error_stack.h"
#include "language/interpreter/interpreter.h"
#include "lxx_assembler_support.h"
#include "language/programs/programs.h"
#include "language/statements/statement_files.h"
#include "test_support.h"

namespace {
namespace create_styles_test {

std::vector<std::string> g_lines;
void Capture(const char *text) { g_lines.push_back(text); }

// Runs Main of a program with the given globals and code; the printed lines joined by "|".
int RunCode(const std::string &globals, const std::string &code, std::string *printed, unsigned *error) {
  const std::string listing = globals + "\nproc Main\n  code " + code + "\n       248\nendproc\n";
  std::string path = cvtest::WriteProgram("styles.lxx", listing);
  g_lines.clear();
  cv::ClearErrors();
  cv::MessageWindowSink previous = cv::SetMessageWindowSink(Capture);
  int ok = cv::RunStatementQuiet(("Run Application \"" + path + "\"").c_str(), 0);
  cv::SetMessageWindowSink(previous);
  *error = cv::GetErrorStack()->postCount ? cv::GetErrorStack()->entries[0].id : 0;
  cv::EndAllPrograms();
  cv::ClearErrors();
  printed->clear();
  // Numbers print with the locale's thousands separators.
  for (std::string l : g_lines) {
    l.erase(std::remove(l.begin(), l.end(), ','), l.end());
    *printed += l + "|";
  }
  return ok;
}

// A style made by a Make function: "253 a b c 245 fn:Make 3 255".
std::string Made(const char *function, long a, long b, long c) {
  return "253 #" + std::to_string(a) + " #" + std::to_string(b) + " #" + std::to_string(c) + " 245 fn:" +
         function + " 3 255";
}

// Create Styles From <from> To <to> Vary <vary> By <method> <more> Into Variable G:A.
std::string Create(const std::string &from, const std::string &to, const std::string &vary, const std::string &method,
                   const std::string &more) {
  return "252 kw:Create kw:Styles kw:From " + from + " kw:To " + to + " kw:Vary kw:" + vary + " kw:By 253 \"" +
         method + "\" 255 " + more + " kw:Into kw:Variable G:A 254\n";
}

// Prints StyleAttr(A(i), attribute) for i = 1..n.
std::string PrintAttr(int n, int attribute) {
  std::string code;
  for (int i = 1; i <= n; ++i)
    code += "       252 kw:Print 253 G:A/1 #" + std::to_string(i) + " 255 #" + std::to_string(attribute) +
            " 245 fn:StyleAttr 2 255 254\n";
  return code;
}

TEST(CreateStyles, PenColoursSpreadInRgb) {
  // Black to white over five pens: the ends exact, the three between quantised.
  std::string out;
  unsigned error = 0;
  ASSERT_EQ(RunCode("global A pen[1]",
                    Create("kw:Pen " + Made("MakePen", 2, 2, 0), "kw:Pen " + Made("MakePen", 2, 2, 16777215), "Color",
                           "rgb values", "kw:Number 253 #5 255") +
                        PrintAttr(5, 4) + "       252 kw:Print 253 G:A/1 #3 255 #1 245 fn:StyleAttr 2 255 254\n",
                    &out, &error),
            1)
      << error;
  EXPECT_EQ(out, "0|4210752|8421504|12632256|16777215|2|") << "0x404040, 0x808080, 0xC0C0C0 between";
}

TEST(CreateStyles, BrushColoursSpreadInHsvAndThroughAnInflection) {
  std::string out;
  unsigned error = 0;
  // Red to blue in HSV over three brushes: the shorter way round the hue circle passes
  // magenta. Four styles are made without a Number clause.
  ASSERT_EQ(RunCode("global A brush[1]",
                    Create("kw:Brush " + Made("MakeBrush", 2, 16711680, 0),
                           "kw:Brush " + Made("MakeBrush", 2, 255, 0), "Color", "HSV", "kw:Number 253 #3 255") +
                        PrintAttr(3, 2),
                    &out, &error),
            1)
      << error;
  EXPECT_EQ(out, "16711680|16711935|255|");
  // Default count (four), bent through green at the third style (RGB): the second style
  // is half-way from black to green, the third the first step from green towards white.
  ASSERT_EQ(RunCode("global A brush[1]",
                    Create("kw:Brush " + Made("MakeBrush", 2, 0, 0), "kw:Brush " + Made("MakeBrush", 2, 16777215, 0),
                           "Color", "RGB",
                           "kw:Inflect kw:At 253 #3 255 kw:With kw:Brush " + Made("MakeBrush", 2, 65280, 0)) +
                        PrintAttr(4, 2),
                    &out, &error),
            1)
      << error;
  EXPECT_EQ(out, "0|32768|8454016|16777215|");
}

TEST(CreateStyles, BackgroundAndSizeSpreads) {
  std::string out;
  unsigned error = 0;
  // Background in RGB varies the back colour and leaves the fore colour of the From style.
  ASSERT_EQ(RunCode("global A brush[1]",
                    Create("kw:Brush " + Made("MakeBrush", 3, 255, 0), "kw:Brush " + Made("MakeBrush", 3, 255, 16711680),
                           "Background", "RGB", "kw:Number 253 #3 255") +
                        PrintAttr(3, 3) + PrintAttr(3, 2),
                    &out, &error),
            1)
      << error;
  EXPECT_EQ(out, "0|8388608|16711680|255|255|255|");
  // Symbol sizes from 2 to 10 in even steps.
  ASSERT_EQ(RunCode("global A symbol[1]",
                    Create("kw:Symbol " + Made("MakeSymbol", 35, 0, 2), "kw:Symbol " + Made("MakeSymbol", 35, 0, 10),
                           "Size", "Constant", "kw:Number 253 #5 255") +
                        PrintAttr(5, 3),
                    &out, &error),
            1)
      << error;
  EXPECT_EQ(out, "2|4|6|8|10|");
}

TEST(CreateStyles, RefusalsNameTheFault) {
  struct Case {
    const char *label;
    std::string globals, statement;
    unsigned error;
  } cases[] = {
      {"pen to brush", "global A pen[1]",
       Create("kw:Pen " + Made("MakePen", 1, 2, 0), "kw:Brush " + Made("MakeBrush", 2, 0, 0), "Color", "RGB", ""), 684},
      {"brushes into pens", "global A pen[1]",
       Create("kw:Brush " + Made("MakeBrush", 2, 0, 0), "kw:Brush " + Made("MakeBrush", 2, 9, 0), "Color", "RGB", ""),
       684},
      {"not an array", "global A pen",
       Create("kw:Pen " + Made("MakePen", 1, 2, 0), "kw:Pen " + Made("MakePen", 1, 2, 9), "Color", "RGB", ""), 684},
      {"one style", "global A pen[1]",
       Create("kw:Pen " + Made("MakePen", 1, 2, 0), "kw:Pen " + Made("MakePen", 1, 2, 9), "Color", "RGB",
              "kw:Number 253 #1 255"), 1265},
      {"257 styles", "global A pen[1]",
       Create("kw:Pen " + Made("MakePen", 1, 2, 0), "kw:Pen " + Made("MakePen", 1, 2, 9), "Color", "RGB",
              "kw:Number 253 #257 255"), 1265},
      {"inflection past the end", "global A pen[1]",
       Create("kw:Pen " + Made("MakePen", 1, 2, 0), "kw:Pen " + Made("MakePen", 1, 2, 9), "Color", "RGB",
              "kw:Inflect kw:At 253 #5 255 kw:With kw:Pen " + Made("MakePen", 1, 2, 5)), 1266},
      {"colour method", "global A pen[1]",
       Create("kw:Pen " + Made("MakePen", 1, 2, 0), "kw:Pen " + Made("MakePen", 1, 2, 9), "Color", "CMYK", ""), 1264},
      {"size method", "global A pen[1]",
       Create("kw:Pen " + Made("MakePen", 1, 2, 0), "kw:Pen " + Made("MakePen", 1, 2, 9), "Size", "linear", ""), 1263},
  };
  for (const Case &c : cases) {
    std::string out;
    unsigned error = 0;
    EXPECT_EQ(RunCode(c.globals, c.statement, &out, &error), 0) << c.label;
    EXPECT_EQ(error, c.error) << c.label;
  }
  // 256 styles are accepted.
  std::string out;
  unsigned error = 0;
  EXPECT_EQ(RunCode("global A pen[1]",
                    Create("kw:Pen " + Made("MakePen", 1, 2, 0), "kw:Pen " + Made("MakePen", 1, 2, 255), "Color", "RGB",
                           "kw:Number 253 #256 255") +
                        "       252 kw:Print 253 G:A/1 #256 255 #4 245 fn:StyleAttr 2 255 254\n",
                    &out, &error),
            1)
      << error;
  EXPECT_EQ(out, "255|");
}

TEST(CreateStyles, TypedStatementNeedsAnArray) {
  cv::ClearErrors();
  ASSERT_EQ(cv::RunStatementQuiet("Dim p As Pen", 0), 1);
  EXPECT_EQ(cv::RunStatementQuiet(
                "Create Styles From Pen (1, 2, 0) To Pen (1, 2, 255) Vary Color By \"RGB\" Into Variable p", 0),
            0);
  ASSERT_GT(cv::GetErrorStack()->postCount, 0);
  EXPECT_EQ(cv::GetErrorStack()->entries[0].id, 684u);
  cv::ClearErrors();
  // A word other than Color, Background or Size after Vary.
  EXPECT_EQ(cv::RunStatementQuiet(
                "Create Styles From Pen (1, 2, 0) To Pen (1, 2, 255) Vary Width By \"RGB\" Into Variable p", 0),
            0);
  EXPECT_GT(cv::GetErrorStack()->postCount, 0);
  cv::ClearErrors();
}

}  // namespace create_styles_test
}  // namespace
