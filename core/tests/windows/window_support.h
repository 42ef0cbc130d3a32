// Helpers of the window tests: windows of any type made through the one creation road,
// and a recording handler that keeps what each window's handler received.
#pragma once

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "windows/registry/window_registry.h"

namespace wintest {

struct Received {
  cv::FwObject window;
  std::uint32_t code;
  std::uintptr_t param1, param2;
  std::uint32_t notice;  // for notifications
  void *table;
  std::intptr_t row;
};

// Every event that reached a recording handler, in order.
std::vector<Received> &Log();
// Installs the recording handler for a type (restored by ResetWindows).
void Record(int type);
// A window of a type, title and size (pixels) through CreateAppWindow.
cv::FwObject MakeWindow(int type, const char *title = "", int width = 400, int height = 300,
                        int kind = 1);
// Closes every window, forgets handlers and state the tests set.
void ResetWindows();
std::string ShownTitle(cv::FwObject window);

// The lines that Print and the message window echoed while an EchoingTest ran.
std::vector<std::string> &EchoedLines();

// A test that keeps the echoed lines, leaves errors on the stack for the test to read,
// and closes every window at the end.
class EchoingTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

 private:
  cv::MessageEchoSink previous_ = nullptr;
};

}  // namespace wintest
