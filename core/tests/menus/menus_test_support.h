// The fixture the menu and ButtonPad statement tests share: a statement run as typed, the
// first error posted, an expression's value as text, and the records freed after each test.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "menus/button_pads.h"
#include "foundation/error_stack.h"
#include "language/expressions/expression.h"
#include "language/interpreter/interpreter.h"
#include "foundation/memory_handle.h"
#include "menus/menu_records.h"
#include "language/expressions/name_binding.h"
#include "platform/framework/fw_menus.h"
#include "language/statements/statement_files.h"
#include "test_support.h"

namespace menus_test_support {

class MenuStatementFixture : public ::testing::Test {
 protected:
  void TearDown() override {
    cv::FreeMenus();
    cv::FreeButtonPads();
    cv::ResetFwMenuState();
    cv::FreeStatementVariables();
    cv::ClearErrors();
    cvtest::TakeShownMessages();
  }
  static int Run(const std::string &text) {
    cv::ClearErrors();
    return cv::RunStatementQuiet(text.c_str(), 0);
  }
  static unsigned FirstError() {
    const std::vector<cvtest::PostedError> errors = cvtest::PostedErrors();
    return errors.empty() ? 0 : errors.front().id;
  }
  // The value of an expression as text; "<error n>" with the first error posted.
  static std::string Eval(const std::string &expression) {
    cv::ClearErrors();
    cv::MemHandle code = cv::ParseExpressionText(expression.c_str(), 0);
    if (!code) return "<error " + std::to_string(FirstError()) + ">";
    char buffer[512] = "";
    const bool ok = cv::ResolveExpressionNames(0, nullptr, &code) &&
                    cv::EvaluateToText(static_cast<const cv::ExpressionCode *>(code), buffer, sizeof buffer, 0);
    ffree2(&code);
    return ok ? std::string(buffer) : "<error " + std::to_string(FirstError()) + ">";
  }
};

}  // namespace menus_test_support
