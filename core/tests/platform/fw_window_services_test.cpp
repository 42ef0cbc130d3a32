// The framework's window services: native handles, the front window, point conversion
// between nested windows, the rectangle test, cursors and the clipboard's formats.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/framework/framework_app.h"
#include "platform/framework/fw_window_services.h"

using namespace cv;

namespace {
namespace fw_window_services_test {

class FwServices : public ::testing::Test {
 protected:
  void TearDown() override {
    for (FwObject o : made_) DestroyFwObject(o);
    ResetFwWindowServices();
  }
  FwObject Make(FwObject parent, int l, int t, int r, int b) {
    FwObject w = CreateFwObject(1, parent);
    MoveWin(w, l, t, r, b);
    made_.push_back(w);
    return w;
  }
  std::vector<FwObject> made_;
};

TEST_F(FwServices, NativeHandlesFindTheirObjectsUntilDestroyed) {
  FwObject a = Make(0, 0, 0, 10, 10), b = Make(0, 0, 0, 10, 10);
  std::intptr_t ha = GetWinAttr(a, kFwAttrNativeWindow), hb = GetWinAttr(b, kFwAttrNativeWindow);
  ASSERT_NE(ha, 0);
  EXPECT_NE(ha, hb);
  // A handle is no object id: the two number spaces stay apart.
  EXPECT_NE(ha, a);
  EXPECT_TRUE(IsFrameworkHandle(ha));
  EXPECT_EQ(GetWinFromHandle(ha), a);
  EXPECT_EQ(GetWinFromHandle(hb), b);
  for (std::intptr_t bad : {std::intptr_t{0}, std::intptr_t{-1}, std::intptr_t{a}, ha + 1,
                            std::intptr_t{0x7FFFFFFFFFFF}}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(IsFrameworkHandle(bad));
    EXPECT_EQ(GetWinFromHandle(bad), 0);
  }
  DestroyFwObject(a);
  EXPECT_FALSE(IsFrameworkHandle(ha));
  EXPECT_EQ(GetWinFromHandle(ha), 0);
}

TEST_F(FwServices, FrontWindowIsTheLastActivatedThatStillExists) {
  EXPECT_EQ(GetFrontWin(), GetFwFrame() && FwObjectExists(GetFwFrame()) ? GetFwFrame() : 0);
  FwObject a = Make(0, 0, 0, 10, 10), b = Make(0, 0, 0, 10, 10);
  SetFrontWin(a);
  EXPECT_EQ(GetFrontWin(), a);
  SetFrontWin(b);
  EXPECT_EQ(GetFrontWin(), b);
  SetFrontWin(0x7FFF0000);  // no such object: ignored
  EXPECT_EQ(GetFrontWin(), b);
  DestroyFwObject(b);
  EXPECT_NE(GetFrontWin(), b);
}

TEST_F(FwServices, PointsMoveBetweenNestedWindows) {
  // Screen <- frame at (100, 50) <- document at (10, 20) <- child at (5, 5);
  // a second document at (300, 200) in the same frame.
  FwObject frame = Make(0, 100, 50, 900, 650);
  FwObject doc = Make(frame, 10, 20, 410, 320);
  FwObject child = Make(doc, 5, 5, 50, 50);
  FwObject other = Make(frame, 300, 200, 500, 400);
  struct Case {
    FwObject from, to;
    IntPoint in, out;
  } cases[] = {
      {child, 0, {1, 2}, {116, 77}},        // to the screen
      {0, child, {116, 77}, {1, 2}},        // and back
      {doc, frame, {0, 0}, {10, 20}},
      {doc, other, {300, 190}, {10, 10}},   // sibling to sibling
      {other, doc, {-5, -5}, {285, 175}},   // negative coordinates pass through
      {doc, doc, {7, 8}, {7, 8}},
  };
  for (const Case &c : cases) {
    IntPoint p[2] = {c.in, c.in};
    TranslateWinPoints(c.from, c.to, p, 2);
    EXPECT_EQ(p[0].x, c.out.x);
    EXPECT_EQ(p[0].y, c.out.y);
    EXPECT_EQ(p[1].x, c.out.x);
    EXPECT_EQ(p[1].y, c.out.y);
  }
  // A cyclic parent chain (a broken framework state) ends; nothing else is touched.
  SetWinParent(frame, child);
  IntPoint p{0, 0};
  TranslateWinPoints(child, 0, &p, 1);
  SetWinParent(frame, 0);
  TranslateWinPoints(doc, 0, static_cast<IntPoint *>(nullptr), 3);
}

TEST_F(FwServices, PointInRectIncludesLeftTopOnly) {
  IntRect r{10, 20, 30, 40};
  struct Case {
    IntPoint p;
    bool in;
  } cases[] = {{{10, 20}, true}, {{29, 39}, true}, {{30, 25}, false}, {{15, 40}, false},
               {{9, 25}, false}, {{15, 19}, false}};
  for (const Case &c : cases) EXPECT_EQ(IsPointInRect(&r, c.p), c.in) << c.p.x << "," << c.p.y;
  EXPECT_FALSE(IsPointInRect(nullptr, {0, 0}));
  IntRect empty{5, 5, 5, 5};
  EXPECT_FALSE(IsPointInRect(&empty, {5, 5}));
}

TEST_F(FwServices, CursorsBelongToTheirWindow) {
  FwObject a = Make(0, 0, 0, 1, 1), b = Make(0, 0, 0, 1, 1);
  EXPECT_EQ(GetWinCursor(a), 0);  // the arrow
  SetWinCursor(a, 139);
  EXPECT_EQ(GetWinCursor(a), 139);
  EXPECT_EQ(GetWinCursor(b), 0);
  DestroyFwObject(a);
  EXPECT_EQ(GetWinCursor(a), 0);
  SetWinCursor(a, 5);  // a dead window: nothing happens
  EXPECT_EQ(GetWinCursor(a), 0);
}

TEST_F(FwServices, ClipboardFormatsByNumberOrName) {
  EXPECT_FALSE(HasClipboardFormat(kFwClipboardText, nullptr));
  EXPECT_FALSE(HasClipboardFormat(kFwClipboardNamed, "CVma"));
  SetClipboardFormatData(kFwClipboardNamed, "CVma", "abc", 3);
  SetClipboardFormatData(kFwClipboardText, "ignored", "hello", 5);
  EXPECT_TRUE(HasClipboardFormat(kFwClipboardNamed, "CVma"));
  EXPECT_FALSE(HasClipboardFormat(kFwClipboardNamed, "CVte"));
  EXPECT_FALSE(HasClipboardFormat(kFwClipboardNamed, "cvma"));  // names are exact
  EXPECT_TRUE(HasClipboardFormat(kFwClipboardText, "any name"));
  EXPECT_FALSE(HasClipboardFormat(kFwClipboardNamed, ""));
  EXPECT_FALSE(HasClipboardFormat(kFwClipboardNamed, nullptr));
  std::size_t n = 0;
  const void *d = GetClipboardFormatData(kFwClipboardNamed, "CVma", &n);
  ASSERT_EQ(n, 3u);
  EXPECT_EQ(std::memcmp(d, "abc", 3), 0);
  EXPECT_EQ(GetClipboardFormatData(kFwClipboardNamed, "CVte", &n), nullptr);
  EXPECT_EQ(n, 0u);
  EmptyFwClipboard();
  EXPECT_FALSE(HasClipboardFormat(kFwClipboardText, nullptr));
}

// The formats are listed in the order they were put (a format put again keeps its place),
// whatever their numbers and names; a replacement takes the order it is given.
TEST_F(FwServices, ClipboardListsFormatsInTheOrderTheyWerePut) {
  auto listed = [] {
    std::vector<std::pair<int, std::string>> formats;
    for (const FwClipboardFormat &f : FwClipboardFormats()) formats.emplace_back(f.kind, f.name + "=" + f.bytes);
    return formats;
  };
  SetClipboardFormatData(3, nullptr, "m", 1);
  SetClipboardFormatData(2, nullptr, "b", 1);
  SetClipboardFormatData(kFwClipboardNamed, "Zeta", "z", 1);
  SetClipboardFormatData(kFwClipboardNamed, "Alpha", "a", 1);
  SetClipboardFormatData(2, nullptr, "B", 1);
  EXPECT_EQ(listed(), (std::vector<std::pair<int, std::string>>{{3, "=m"}, {2, "=B"}, {0, "Zeta=z"}, {0, "Alpha=a"}}));
  ReplaceFwClipboard({{14, "", "e"}, {0, "Beta", "x"}, {1, "", "t"}});
  EXPECT_EQ(listed(), (std::vector<std::pair<int, std::string>>{{14, "=e"}, {0, "Beta=x"}, {1, "=t"}}));
  EmptyFwClipboard();
  EXPECT_TRUE(FwClipboardFormats().empty());
}

}  // namespace fw_window_services_test
}  // namespace
