// The graph window's own commands: Copy puts the window (Paste makes a second graph like
// it) and a picture of it on the clipboard, the menus follow the graph in front, and the
// right button shows the graph's shortcut menu.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "foundation/error_stack.h"
#include "graph_support.h"
#include "windows/graph/graph_window.h"
#include "windows/map/map_window.h"
#include "menus/menu_records.h"
#include "platform/framework/fw_menus.h"
#include "platform/framework/fw_window_services.h"
#include "menus/shortcut_menus.h"
#include "test_support.h"
#include "windows/registry/window_registry.h"

namespace {

class GraphWindowCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    graphtest::PrepareDrawing();
    folder_ = cvtest::FreshFolder("graph-window-commands");
    graphtest::MakeTable(folder_, "sales", {"north", "south"},
                         {{"Jan", {5, 12}}, {"Feb", {20, 9}}, {"Mar", {11, 17}}});
    cv::EmptyFwClipboard();
  }
  void TearDown() override {
    cv::CloseAllAppWindows();
    graphtest::RunStatement("Close All");
    cv::EmptyFwClipboard();
    cv::ClearErrors();
    cvtest::TakeShownMessages();
  }
  std::string folder_;
};

TEST_F(GraphWindowCommands, CopyPutsTheWindowAndAPictureOfIt) {
  ASSERT_EQ(graphtest::RunStatement("Graph label, north, south From sales Width 4 Units \"in\" Height 3 Units \"in\""), 1);
  ASSERT_EQ(graphtest::RunStatement("Set Graph Title \"Sales by month\""), 1);
  ASSERT_EQ(graphtest::RunStatement("Run Menu Command 203"), 1);
  // The picture: the window's size, and not blank (bars and text were drawn).
  std::size_t size = 0;
  const auto *block = static_cast<const std::uint32_t *>(
      cv::GetClipboardFormatData(cv::kFwClipboardNamed, cv::kClipFormatGraphPicture, &size));
  ASSERT_NE(block, nullptr);
  int c[4] = {0, 0, 0, 0};
  cv::GetWindowClientRect(graphtest::FrontGraph(), c);
  ASSERT_GE(size, 8u);
  EXPECT_EQ(static_cast<int>(block[0]), c[2] - c[0]);
  EXPECT_EQ(static_cast<int>(block[1]), c[3] - c[1]);
  ASSERT_EQ(size, (2 + static_cast<std::size_t>(block[0]) * block[1]) * 4);
  std::size_t dark = 0;
  for (std::size_t i = 2; i < size / 4; ++i)
    if ((block[i] & 0xFFFFFF) != 0xFFFFFF) ++dark;
  EXPECT_GT(dark, 100u);
  // Paste makes a second graph with the same title.
  ASSERT_TRUE(cv::HasClipboardFormat(cv::kFwClipboardNamed, cv::kClipFormatWindowWorkspace));
  ASSERT_EQ(graphtest::RunStatement("Run Menu Command 204"), 1);
  EXPECT_EQ(graphtest::CountGraphs(), 2);
  EXPECT_EQ(graphtest::FrontRecord()->s.title.text, "Sales by month");
}

TEST_F(GraphWindowCommands, TheMenusFollowTheGraphInFront) {
  ASSERT_EQ(graphtest::RunStatement("Graph label, north From sales"), 1);
  cv::ResetFwMenuState();
  cv::EnableFwMenuCommand(205, 1);
  cv::EnableFwMenuCommand(303, 1);
  cv::EnableFwMenuGroup(1000, 0);
  cv::EnableFwMenuGroup(700, 1);
  // Activation (and notice 4) sets them.
  cv::WindowEvent e{};
  e.code = cv::kEvActivate;
  e.param1 = 1;
  cv::DispatchWindowEvent(graphtest::FrontGraph(), &e);
  EXPECT_EQ(cv::IsFwMenuCommandEnabled(203), 1);
  EXPECT_EQ(cv::IsFwMenuCommandEnabled(205), 0);
  EXPECT_EQ(cv::IsFwMenuCommandEnabled(303), 0);
  EXPECT_EQ(cv::IsFwMenuCommandEnabled(204), 0);  // nothing to paste
  EXPECT_EQ(cv::IsFwMenuGroupEnabled(1000), 1);
  EXPECT_EQ(cv::IsFwMenuGroupEnabled(700), 0);
  cv::ResetFwMenuState();
}

TEST_F(GraphWindowCommands, TheRightButtonShowsTheGraphsMenu) {
  cv::FreeMenus();
  cv::ResetFwMenuState();
  cv::BuildShortcutMenus();
  ASSERT_EQ(graphtest::RunStatement("Graph label, north From sales"), 1);
  cv::WindowEvent e{};
  e.code = cv::kEvMouseDown;
  e.position = 40u | (40u << 16);
  e.button = 1;
  cv::DispatchWindowEvent(graphtest::FrontGraph(), &e);
  // The graph's own menu (20), or the general one standing in for it.
  const std::uint32_t shown = cv::CurrentShortcutMenu();
  EXPECT_TRUE(shown == 20u || shown == 16u) << shown;
  cv::FreeMenus();
  cv::ResetFwMenuState();
}

}  // namespace
