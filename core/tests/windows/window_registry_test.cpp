// The window registry: types and their sets, front-window bookkeeping, titles with their
// numbers, finding by title, close-safe enumeration, closing and the deferred close.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "foundation/error_stack.h"
#include "foundation/mbstring.h"
#include "dialogs/window_painting.h"
#include "window_support.h"

using namespace cv;
using namespace wintest;

namespace {

class Registry : public ::testing::Test {
 protected:
  void TearDown() override { ResetWindows(); }
};

TEST_F(Registry, TypesAnswerTheirSets) {
  struct Case {
    int type;
    bool activation, document, frontDocument;
    int classCode;
  } cases[] = {
      {1, true, true, true, 129},   {2, true, true, true, 128},   {3, true, true, true, 131},
      {4, true, true, true, 130},   {5, true, false, false, 132}, {6, true, true, false, 133},
      {7, true, true, false, 133},  {8, false, false, false, 0},  {13, false, false, false, 0},
      {17, false, false, false, 0}, {27, true, true, true, 0},    {28, true, true, true, 0},
      {30, false, false, false, 0}, {0, false, false, false, 0},  {31, false, false, false, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.type);
    EXPECT_EQ(IsActivationType(c.type), c.activation);
    EXPECT_EQ(IsDocumentWindowType(c.type), c.document);
    EXPECT_EQ(IsFrontDocumentType(c.type), c.frontDocument);
    EXPECT_EQ(GetClassCodeOfType(c.type), c.classCode);
  }
}

TEST_F(Registry, LookupOfFrameControlsAndUnknownWindows) {
  FwObject map = MakeWindow(kWinMap);
  ASSERT_NE(map, 0);
  int type = -1;
  void *data = reinterpret_cast<void *>(1);
  EXPECT_EQ(GetWindowTypeAndData(map, &type, &data), kWinMap);
  EXPECT_EQ(data, nullptr);
  // A control (a scroll bar) carries no record: type 0.
  FwObject control = CreateFwObject(13, map);
  EXPECT_EQ(GetWindowTypeAndData(control, &type, &data), 0);
  EXPECT_EQ(GetWindowTypeAndData(0, &type, &data), 0);
  // The frame answers 17 although it is no registered window.
  FwObject frame = CreateFwObject(kFwKindFrame, 0);
  std::intptr_t oldFrame = GetWinAttr(kFwApplication, kFwAttrFrame);
  SetWinAttr(kFwApplication, kFwAttrFrame, frame);
  EXPECT_EQ(GetWindowTypeAndData(frame, &type, &data), kWinFrame);
  SetWinAttr(kFwApplication, kFwAttrFrame, oldFrame);
  DestroyFwObject(frame);
  DestroyFwObject(control);
  EXPECT_EQ(GetTopWindowOfType(31), 0);
  EXPECT_EQ(GetTopWindowOfType(-1), 0);
}

TEST_F(Registry, FrontWindowFollowsActivationBySet) {
  FwObject map = MakeWindow(kWinMap);
  FwObject browser = MakeWindow(kWinBrowser);
  EXPECT_EQ(GetFrontWindow(), browser);
  EXPECT_EQ(GetFrontDocWindow(), browser);
  // The statement window becomes the front window, never the front document window.
  FwObject lexaform = MakeWindow(kWinLexaform);
  EXPECT_EQ(GetFrontWindow(), lexaform);
  EXPECT_EQ(GetFrontDocWindow(), browser);
  EXPECT_EQ(GetTopWindowOfType(kWinLexaform), lexaform);
  // A message window takes no part in the bookkeeping.
  FwObject message = MakeWindow(kWinMessage, "", 100, 100, 7);
  EXPECT_EQ(GetFrontWindow(), lexaform);
  EXPECT_EQ(GetTopWindowOfType(kWinMessage), 0);
  ActivateAppWindow(map);
  EXPECT_EQ(GetFrontWindow(), map);
  EXPECT_EQ(GetFrontDocWindow(), map);
  EXPECT_EQ(GetTopWindowOfType(kWinMap), map);
  EXPECT_EQ(GetTopWindowOfType(kWinBrowser), browser);
  // Closing forgets the window everywhere; the document window in front before it comes
  // forward again.
  CloseAppWindow(map);
  EXPECT_EQ(GetFrontWindow(), browser);
  EXPECT_EQ(GetFrontDocWindow(), browser);
  EXPECT_EQ(GetTopWindowOfType(kWinMap), 0);
  EXPECT_FALSE(IsWindowInList(map));
  EXPECT_FALSE(FwObjectExists(map));
  CloseAppWindow(message);
}

TEST_F(Registry, SharedTitlesAreNumberedAndRenumberedOnClose) {
  // The names given are followed by the word of the window's type.
  FwObject a = MakeWindow(kWinMap), b = MakeWindow(kWinMap), c = MakeWindow(kWinMap);
  MakeWindowTitle(a, kWinMap, "Countries");
  EXPECT_EQ(ShownTitle(a), "Countries Map");
  MakeWindowTitle(b, kWinMap, "Countries");
  EXPECT_EQ(ShownTitle(a), "Countries Map:1");
  EXPECT_EQ(ShownTitle(b), "Countries Map:2");
  // Titles compare without regard to case; the numbers follow the title just given.
  MakeWindowTitle(c, kWinMap, "countries");
  EXPECT_EQ(ShownTitle(a), "countries Map:1");
  EXPECT_EQ(ShownTitle(b), "countries Map:2");
  EXPECT_EQ(ShownTitle(c), "countries Map:3");
  // Closing one of three renumbers the other two as 1 and 2, in list order.
  CloseAppWindow(a);
  EXPECT_EQ(ShownTitle(b), "Countries Map:1");
  EXPECT_EQ(ShownTitle(c), "Countries Map:2");
  // Left alone, a title is shown plain.
  CloseAppWindow(b);
  EXPECT_EQ(ShownTitle(c), "Countries Map");
  // Retitling a unique window to a title another window has numbers both, in list order.
  FwObject d = MakeWindow(kWinMap);
  MakeWindowTitle(d, kWinMap, "Cities");
  EXPECT_EQ(ShownTitle(d), "Cities Map");
  MakeWindowTitle(c, kWinMap, "Cities");
  EXPECT_EQ(ShownTitle(c), "Cities Map:1");
  EXPECT_EQ(ShownTitle(d), "Cities Map:2");
  // A browser's title ends with its own word.
  FwObject e = MakeWindow(kWinBrowser);
  MakeWindowTitle(e, kWinBrowser, "Cities");
  EXPECT_EQ(ShownTitle(e), "Cities Browser");
}

TEST_F(Registry, ExplicitTitleHoldsUntilTheDefaultComesBack) {
  FwObject lexaform = MakeWindow(kWinLexaform);
  UpdateWindowTitle(lexaform, kWinLexaform);
  EXPECT_EQ(ShownTitle(lexaform), "Lexaform");
  SetExplicitWindowTitle(lexaform, "My statements");
  MakeWindowTitle(lexaform, kWinLexaform, "ignored");
  EXPECT_EQ(ShownTitle(lexaform), "My statements");
  UpdateWindowTitle(lexaform, kWinLexaform);
  EXPECT_EQ(ShownTitle(lexaform), "Lexaform");
}

// A 3D window's title says what it shows: a grid view ends with its own word, prisms with
// the word and the text of their expression ("Expr" when that has none).
struct RegistryThreeDCase {
  int grid;
  const char *expression;
};
RegistryThreeDCase g_registryThreeD{1, ""};
int RegistryThreeDTitle(FwObject, char *expression, int size) {
  strcpyn(expression, g_registryThreeD.expression, static_cast<std::size_t>(size));
  return g_registryThreeD.grid;
}

TEST_F(Registry, ThreeDTitlesNameTheGridOrThePrismExpression) {
  const WindowRegistryHooks saved = GetWindowRegistryHooks();
  WindowRegistryHooks hooks = saved;
  hooks.threeDTitle = RegistryThreeDTitle;
  SetWindowRegistryHooks(hooks);
  const struct {
    RegistryThreeDCase given;
    const char *title;
  } cases[] = {
      {{1, "ignored"}, "States 3D Window"},
      {{0, "Pop_1990 / Area(obj, \"sq mi\")"}, "States Prism Map of Pop_1990 / Area(obj, \"sq mi\")"},
      {{0, ""}, "States Prism Map of Expr"},
  };
  FwObject w = MakeWindow(kWin3DMap);
  for (const auto &c : cases) {
    SCOPED_TRACE(c.title);
    g_registryThreeD = c.given;
    MakeWindowTitle(w, kWin3DMap, "States");
    EXPECT_EQ(ShownTitle(w), c.title);
  }
  SetWindowRegistryHooks(saved);
  // No 3D layer to ask: the grid word, as before.
  MakeWindowTitle(w, kWin3DMap, "States");
  EXPECT_EQ(ShownTitle(w), "States 3D Window");
  // A long expression is cut with the rest of the title at its 100 bytes.
  const std::string longExpression(300, 'x');
  ThreeDTitle prism;
  prism.gridView = false;
  prism.expression = longExpression.c_str();
  const std::string title = ComposeDefaultTitle(kWin3DMap, "States", &prism);
  EXPECT_EQ(title.size(), static_cast<std::size_t>(kWindowTitleSize - 1));
  EXPECT_EQ(title.rfind("States Prism Map of xxx", 0), 0u);
}

TEST_F(Registry, FindByTitleNumberedAndPlain) {
  FwObject a = MakeWindow(kWinMap), b = MakeWindow(kWinMap), g = MakeWindow(kWinGraph);
  MakeWindowTitle(a, kWinMap, "World");
  MakeWindowTitle(b, kWinMap, "World");
  MakeWindowTitle(g, kWinGraph, "Population");
  char legend[256] = "Population Graph";
  WrapLegendTitle(legend, sizeof legend);
  struct Case {
    const char *title;
    FwObject window;
    int type;
  } cases[] = {
      {"World Map:2", b, kWinMap},      // numbered: found in the first pass
      {"world map:1", a, kWinMap},
      {"World Map", a, kWinMap},        // plain: the first in list order
      {"World Map:7", a, kWinMap},      // no such number: the second pass strips it
      {"Population", g, kWinGraph},     // a prefix
      {legend, g, kWinThemeLegend},  // the legend of a window
      {"Nothing", 0, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.title);
    int type = -1;
    FwObject w = -1;
    EXPECT_EQ(FindWindowByTitle(c.title, &type, &w), c.window ? 1 : 0);
    EXPECT_EQ(w, c.window);
    EXPECT_EQ(type, c.type);
  }
}

TEST_F(Registry, StripTitleNumber) {
  struct Case {
    const char *in, *out;
  } cases[] = {{"Map:12", "Map"}, {"Map:12 x", "Map x"}, {"Map:", "Map"}, {"Map", "Map"},
               {"a:1:2", "a:2"}, {"", ""}};
  for (const Case &c : cases) {
    char text[32];
    strcpyn(text, c.in, sizeof text);
    StripTitleNumber(text);
    EXPECT_STREQ(text, c.out) << c.in;
  }
}

TEST_F(Registry, EnumerationSurvivesClosingEachWindow) {
  std::set<FwObject> made;
  for (int i = 0; i < 5; ++i) made.insert(MakeWindow(i % 2 ? kWinBrowser : kWinMap));
  std::set<FwObject> visited;
  WindowCursor c;
  for (FwObject w = NextDocWindow(true, &c); w; w = NextDocWindow(false, &c)) {
    EXPECT_TRUE(visited.insert(w).second) << "visited twice";
    CloseAppWindow(w);
  }
  EXPECT_EQ(visited, made);
  EXPECT_EQ(GetWindowList()->first, nullptr);
}

TEST_F(Registry, EnumerationSurvivesClosingAnEarlierWindow) {
  FwObject a = MakeWindow(kWinMap), b = MakeWindow(kWinMap), c = MakeWindow(kWinMap);
  WindowCursor cursor;
  EXPECT_EQ(NextDocWindow(true, &cursor), a);
  EXPECT_EQ(NextDocWindow(false, &cursor), b);
  CloseAppWindow(a);
  EXPECT_EQ(NextDocWindow(false, &cursor), c);
  EXPECT_EQ(NextDocWindow(false, &cursor), 0);
}

TEST_F(Registry, ClosingFlagIsSetOnce) {
  FwObject w = MakeWindow(kWinMap);
  EXPECT_EQ(IsWindowClosing(w, false), 0);
  EXPECT_EQ(IsWindowClosing(w, true), 0);
  EXPECT_EQ(IsWindowClosing(w, false), 1);
  EXPECT_EQ(IsWindowClosing(0, true), 0);
  EXPECT_EQ(IsWindowClosable(w), 1);
  EnableWindowSystemClose(w, 0);
  EXPECT_EQ(IsWindowClosable(w), 0);
  EXPECT_EQ(IsWindowClosable(0), 1);
}

TEST_F(Registry, DeferredCloseChecksTheWindowIsStillThere) {
  FwObject w = MakeWindow(kWinMap);
  FwObject other = MakeWindow(kWinBrowser);
  // Closed by another road before the posted close arrives: nothing else is touched.
  CloseAppWindow(w);
  WindowEvent posted{};
  posted.code = kEvProgram;
  posted.param1 = kEvDeferredClose;
  posted.param2 = static_cast<std::uintptr_t>(w);
  DispatchWindowEvent(0, &posted);
  EXPECT_TRUE(IsWindowInList(other));
  // A posted close of a registered window closes it.
  posted.code = kEvProgram;
  posted.param2 = static_cast<std::uintptr_t>(other);
  DispatchWindowEvent(0, &posted);
  EXPECT_FALSE(IsWindowInList(other));
}

TEST_F(Registry, HandlerRefusingItsWindowFailsTheCreation) {
  static int closes = 0;
  closes = 0;
  SetWindowTypeHandler(kWinGraph, [](FwObject window, WindowEvent *e, void **) {
    if (e->code == kEvCreated) GetWindowRecord(window)->flags |= kWinFlagRefused;
    if (e->code == kEvClose) {
      ++closes;
      CloseAppWindow(window);
    }
    return 1;
  });
  EXPECT_EQ(MakeWindow(kWinGraph), 0);
  EXPECT_EQ(closes, 1);
  EXPECT_EQ(GetLastCreatedWindow(), 0);
  EXPECT_FALSE(IsWindowTypeOpen(kWinGraph));
  SetWindowTypeHandler(kWinGraph, nullptr);
}

TEST_F(Registry, NextDocumentValuesApplyToOneWindow) {
  FwObject parent = MakeWindow(kWinMap, "", 640, 480);
  SetNextDocumentParent(parent);
  SetNextDocumentStyle(1);
  FwObject filled = MakeWindow(kWinBrowser, "", 10, 10);
  int rect[4];
  GetAppClientRect(filled, rect);
  EXPECT_EQ(rect[2], 640);
  EXPECT_EQ(rect[3], 480);
  EXPECT_EQ(GetNextDocumentParent(), 0);
  EXPECT_EQ(GetNextDocumentStyle(), 0);
  // An empty parent gives the 160 x 120 window.
  FwObject empty = CreateFwObject(1, 0);
  SetNextDocumentParent(empty);
  SetNextDocumentStyle(1);
  FwObject small = MakeWindow(kWinBrowser, "", 10, 10);
  GetAppClientRect(small, rect);
  EXPECT_EQ(rect[2], 160);
  EXPECT_EQ(rect[3], 120);
  DestroyFwObject(empty);
}

TEST_F(Registry, ClientRectLessTheShownScrollBars) {
  AppWindowCreate a;
  a.rect[2] = 300;
  a.rect[3] = 200;
  a.type = kWinMap;
  a.vertical = -1;  // created hidden
  a.horizontal = 1;
  FwObject w = CreateAppWindow(&a);
  ASSERT_NE(w, 0);
  AppWindowRecord *r = GetWindowRecord(w);
  ASSERT_NE(r->vScrollBar, 0);
  ASSERT_NE(r->hScrollBar, 0);
  int rect[4];
  GetWindowClientRect(w, rect);
  EXPECT_EQ(rect[2], 300);  // the hidden vertical bar takes nothing
  EXPECT_EQ(rect[3], 200 - static_cast<int>(GetScrollBarSize(0)));
}

}  // namespace

namespace {
FwObject g_closedAlongside = 0;
// A layout that takes another window with it when it closes (a dependent).
int ClosesAnotherToo(FwObject window, WindowEvent *e, void **) {
  Log().push_back({window, e->code, e->param1, e->param2, 0, nullptr, 0});
  if (e->code == kEvClose) {
    CloseAppWindow(g_closedAlongside);
    CloseAppWindow(window);
  }
  return 1;
}
}  // namespace

TEST_F(Registry, ExitClosesEveryWindowOneByOneWithItsEvent) {
  Record(kWinMap);
  Record(kWinBrowser);
  FwObject map = MakeWindow(kWinMap, "M");
  WindowHandler old = SetWindowTypeHandler(kWinLayout, ClosesAnotherToo);
  FwObject layout = MakeWindow(kWinLayout, "L");
  FwObject browser = MakeWindow(kWinBrowser, "B");
  g_closedAlongside = browser;
  FwObject message = CreateMessageWindow();  // its close only hides it
  ASSERT_NE(message, 0);
  FwObject last = MakeWindow(kWinMap, "N");
  EnableWindowSystemClose(last, 0);  // SysMenuClose Off does not keep a window at exit
  Log().clear();
  CloseWindowsAtExit();
  SetWindowTypeHandler(kWinLayout, old);
  std::vector<FwObject> closed;
  for (const Received &r : Log())
    if (r.code == kEvClose) closed.push_back(r.window);
  // The browser went with the layout and got no event of its own; the walk went on.
  EXPECT_EQ(closed, (std::vector<FwObject>{map, layout, last}));
  EXPECT_EQ(ListCount(GetWindowList()), 0);
  for (FwObject w : {map, layout, browser, message, last}) EXPECT_FALSE(FwObjectExists(w));
  EXPECT_EQ(GetSingleWindow(kSingleMessage), 0);
}
