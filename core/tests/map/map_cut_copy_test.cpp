// Cut and Copy of a map's selection: Copy puts the selected rows on the clipboard as text
// (plain and "CVte", the same bytes) and their objects ("CVma" with "CVcs"); Cut does the
// same, then deletes the objects as Clear does, and Undo brings them back. The Edit menu
// offers Cut for an editable selection.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "windows/clipboard_copy.h"
#include "foundation/error_stack.h"
#include "map_support.h"
#include "windows/map/map_window.h"
#include "menus/menu_records.h"
#include "object_handle.h"
#include "platform/framework/fw_menus.h"
#include "platform/framework/fw_window_services.h"
#include "test_support.h"

namespace {
namespace map_cut_copy_test {

using maptest::PrintValue;
using maptest::RunStatement;

std::string Format(const char *name) {
  std::size_t size = 0;
  const char *data = static_cast<const char *>(
      name ? cv::GetClipboardFormatData(cv::kFwClipboardNamed, name, &size)
           : cv::GetClipboardFormatData(cv::kFwClipboardText, nullptr, &size));
  return data ? std::string(data, size) : std::string();
}

int CountWithObjects() {
  if (RunStatement("Select * From states Where Obj Into withobj NoSelect") != 1) return -1;
  return std::stoi(PrintValue("TableInfo(withobj, 8)"));
}

class MapCutCopy : public ::testing::Test {
 protected:
  void SetUp() override {
    maptest::PrepareDrawing();
    const std::string folder = cvtest::FreshFolder("map_cut_copy");
    ASSERT_EQ(RunStatement("Open Table \"" + cvtest::CopyFixtureTable("us/states", folder) + "\""), 1);
    cv::ResetFwMenuState();
    cv::EmptyFwClipboard();
    ASSERT_EQ(RunStatement("Map From states"), 1);
  }
  void TearDown() override {
    cv::EmptyFwClipboard();
    RunStatement("Rollback Table states");
    maptest::CloseAll();
    cv::ResetFwMenuState();
    cv::ClearErrors();
  }
  void Front() {
    cv::ActivateAppWindow(maptest::FrontMap());
    cv::UpdateMapWindowMenus(maptest::FrontMapRecord(), maptest::FrontMap());
  }
  // The clipboard's text of the two states: a row each, the values in column order
  // separated by tabs, each row ended by a carriage return and a line feed, then a 0 byte.
  static void ExpectTwoStatesText(const std::string &text) {
    EXPECT_EQ(text.rfind("49\tUtah\t", 0), 0u) << text;
    const std::size_t second = text.find("\r\n32\tNevada\t");
    EXPECT_NE(second, std::string::npos) << text;
    EXPECT_EQ(text.size() >= 3 ? text.substr(text.size() - 3) : text, std::string("\r\n\0", 3));
  }
};

TEST_F(MapCutCopy, CutCopiesEveryFormatThenDeletesAndUndoBringsThemBack) {
  ASSERT_EQ(RunStatement("Set Map Layer states Editable On"), 1);
  ASSERT_EQ(RunStatement("Select * From states Where name = \"Utah\" Or name = \"Nevada\" Into two"), 1);
  Front();
  EXPECT_EQ(cv::IsMenuCommandShownEnabled(202), 1);
  const int before = CountWithObjects();
  ASSERT_GT(before, 2);

  ASSERT_EQ(RunStatement("Run Menu Command 202"), 1);
  ExpectTwoStatesText(Format(nullptr));
  EXPECT_EQ(Format("CVte"), Format(nullptr));
  EXPECT_EQ(Format("CVcs").size(), cv::kClipCoordSysSize);
  const std::string records = Format("CVma");
  std::vector<cv::ObjectHandle> objects;
  ASSERT_EQ(cv::ReadObjectChunk(records.data(), records.size(), &objects), 1);
  ASSERT_EQ(objects.size(), 2u);
  for (cv::ObjectHandle &h : objects) {
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->type, cv::kObjRegion);
    cv::FreeObject(&h);
  }
  EXPECT_EQ(CountWithObjects(), before - 2);

  ASSERT_EQ(RunStatement("Run Menu Command 201"), 1);
  EXPECT_EQ(CountWithObjects(), before);
}

// A layer that is not editable: Copy works, Cut is greyed and deletes nothing.
TEST_F(MapCutCopy, CopyOfASelectionThatCannotBeEdited) {
  ASSERT_EQ(RunStatement("Select * From states Where name = \"Utah\" Or name = \"Nevada\" Into two"), 1);
  Front();
  EXPECT_EQ(cv::IsMenuCommandShownEnabled(202), 0);
  EXPECT_EQ(cv::IsMenuCommandShownEnabled(203), 1);
  const int before = CountWithObjects();
  ASSERT_EQ(RunStatement("Run Menu Command 203"), 1);
  ExpectTwoStatesText(Format(nullptr));
  EXPECT_TRUE(cv::HasClipboardFormat(cv::kFwClipboardNamed, "CVma"));
  EXPECT_EQ(CountWithObjects(), before);
}

}  // namespace map_cut_copy_test
}  // namespace
