// Shared set-up of the date, time and value tests: the clock pinned to a known day, the
// session's format settings and the locale restored after each test, and readers of
// the error stack.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "foundation/date_time.h"
#include "foundation/error_stack.h"
#include "foundation/locale_format.h"

namespace cvtest {

// 1 May 2008, 10:20:30 local time unless a test pins another moment.
class ValueEnvTest : public ::testing::Test {
 protected:
  void SetUp() override {
    savedSession_ = *cv::GetSessionFormatSettings();
    savedLocale_ = cv::GetLocaleSettings();
    cv::SetLocaleSettings(cv::NeutralLocaleSettings());
    *cv::GetSessionFormatSettings() = cv::FormatSettings{};
    PinClock(2008, 5, 1, 10, 20, 30);
    cv::ClearErrors();
  }
  void TearDown() override {
    *cv::GetSessionFormatSettings() = savedSession_;
    cv::SetLocaleSettings(savedLocale_);
    cv::SetClockOverride(nullptr);
    cv::ClearErrors();
  }
  static void PinClock(int y, int mo, int d, int h, int mi, int s) {
    cv::DateTimeRec now{};
    now.date = cv::DateRec{static_cast<std::int16_t>(y), static_cast<std::uint8_t>(mo),
                           static_cast<std::uint8_t>(d)};
    now.time = cv::TimeRec{0, static_cast<std::uint8_t>(s), static_cast<std::uint8_t>(mi),
                           static_cast<std::int8_t>(h)};
    cv::SetClockOverride(&now);
  }
  // Message ids posted since the last clear, comma-separated.
  static std::string PostedIds() {
    cv::ErrorStack *stack = cv::GetErrorStack();
    std::string ids;
    if (!stack) return ids;
    for (int i = 0; i < stack->postCount && i < cv::kErrorEntries; ++i) {
      if (!ids.empty()) ids += ",";
      ids += std::to_string(stack->entries[i].id);
    }
    return ids;
  }
  // The first posted entry formatted as the user sees it.
  static std::string FirstErrorText() {
    cv::ErrorStack *stack = cv::GetErrorStack();
    if (!stack || stack->postCount == 0) return "";
    const char *text = cv::FormatErrorEntry(&stack->entries[0]);
    return text ? text : "";
  }
  static void UseLocale(const cv::LocaleSettings &s) { cv::SetLocaleSettings(s); }

 private:
  cv::FormatSettings savedSession_;
  cv::LocaleSettings savedLocale_;
};

inline cv::DateRec D(int y, int m, int d) {
  return cv::DateRec{static_cast<std::int16_t>(y), static_cast<std::uint8_t>(m),
                     static_cast<std::uint8_t>(d)};
}
inline cv::TimeRec T(int h, int m, int s, int ms = 0) {
  return cv::TimeRec{static_cast<std::uint16_t>(ms), static_cast<std::uint8_t>(s),
                     static_cast<std::uint8_t>(m), static_cast<std::int8_t>(h)};
}

}  // namespace cvtest
