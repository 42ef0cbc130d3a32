// Style values written as the calls of the style functions: each call, evaluated, makes a
// value of the same clause, and written again gives the same text.
#include <gtest/gtest.h>

#include <string>

#include "foundation/memory_handle.h"
#include "foundation/value.h"
#include "language/expressions/expression.h"
#include "language/interpreter/interpreter.h"
#include "render/style_constant.h"
#include "render/style_records.h"

namespace {

// The value of the expression text; false when it does not compile or evaluate.
bool Evaluate(const std::string &text, cv::Value *out) {
  cv::MemHandle code = cv::ParseExpressionText(text.c_str(), 1);
  if (!code) return false;
  const int ok = cv::EvaluateExpression(static_cast<const cv::ExpressionCode *>(code), out);
  ffree2(&code);
  return ok != 0;
}

std::string Clause(const cv::Value *v) {
  char text[256] = "";
  cv::ValueToText(v, text, sizeof text, 0);
  return text;
}

TEST(StyleConstant, EachStyleComesBackFromItsCall) {
  const struct {
    const char *made, *written;
  } cases[] = {
      {"MakePen(3, 5, 255)", "MakePen ( 3 , 5 , 255 )"},
      {"MakePen(12, 130, 16711680)", "MakePen ( 12 , 130 , 16711680 )"},  // interleaved
      {"MakeBrush(4, 65280, -1)", "MakeBrush ( 4 , 65280 , ( - 1 ) )"},      // no background
      {"MakeBrush(2, 255, 65535)", "MakeBrush ( 2 , 255 , 65535 )"},
      {"MakeSymbol(34, 16711680, 9)", "MakeSymbol ( 34 , 16711680 , 9 )"},
      {"MakeFontSymbol(65, 255, 18, \"Arial\", 257, 27.5)", nullptr},
      {"MakeFontSymbol(66, 0, 12, \"Arial\", 48, -90)", nullptr},
      {"MakeCustomSymbol(\"pin.bmp\", 255, 20, 3)", "MakeCustomSymbol ( \"pin.bmp\" , 255 , 20 , 3 )"},
      {"MakeFont(\"Arial\", 257, 11, 255, 65535)", nullptr},   // a halo
      {"MakeFont(\"Arial\", 1, 12, 255, 16776960)", nullptr},  // a box
      {"MakeFont(\"Arial\", 514, 9, 0, -1)", nullptr},         // neither
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.made);
    cv::Value made{}, again{};
    ASSERT_TRUE(Evaluate(c.made, &made));
    std::string text, second;
    ASSERT_EQ(cv::StyleValueAsConstantText(&made, &text), 1);
    if (c.written) { EXPECT_EQ(text, c.written); }
    ASSERT_TRUE(Evaluate(text, &again)) << text;
    EXPECT_EQ(again.tag, made.tag);
    EXPECT_EQ(Clause(&again), Clause(&made)) << text;
    ASSERT_EQ(cv::StyleValueAsConstantText(&again, &second), 1);
    EXPECT_EQ(second, text);
    cv::FreeValue(&made);
    cv::FreeValue(&again);
  }
}

// What the functions cannot make is not written: the caller keeps the variable's name.
TEST(StyleConstant, ValuesNoCallMakesAreRefused) {
  cv::Value brush{}, number{};
  ASSERT_EQ(cv::MakeValue(&brush, cv::kTagBrush, 2, 0, 0), 1);
  brush.u.brush->pattern = 0;
  std::string text = "left";
  EXPECT_EQ(cv::StyleValueAsConstantText(&brush, &text), 0);
  EXPECT_EQ(text, "");
  ASSERT_EQ(cv::MakeValue(&number, cv::kTagInteger, 3), 1);
  EXPECT_EQ(cv::StyleValueAsConstantText(&number, &text), 0);
  cv::FreeValue(&brush);
}

}  // namespace
