// Map3DInfo (and its second name PrismCorvane) answer what Set Map3D set and what the
// window's own statements (WindowInfo code 15) say, code by code; codes a window kind has
// no value for are refused. A prism added to a window draped with an image file takes the
// image; the stereo key switches red-blue stereo.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "foundation/error_stack.h"
#include "language/interpreter/interpreter.h"
#include "map3d_support.h"
#include "windows/map3d/map3d_window.h"
#include "foundation/memory_handle.h"
#include "platform/graphics/graphics.h"
#include "language/expressions/expression.h"
#include "test_support.h"
#include "foundation/value.h"
#include "windows/registry/window_registry.h"

namespace {
namespace map3d_info_test {

// Checks the Map3DInfo function against two sources, the values given to Set Map3D and the
// statements the window writes about itself. Eval parses and evaluates an expression and returns
// its value or first error in this struct; NumbersAfter pulls the numbers out of a clause of the
// statements so that the two can be compared code by code. Further tests cover refused windows and
// codes, the image on a prism added later, and red-blue stereo, the last two by saving the window
// as a PNG and reading single pixels. The fixture supplies the tables, plain images and pixel
// reading they share.
struct Answer {
  int ok = 0;
  unsigned tag = 0;
  double number = 0;
  std::string text;
  unsigned error = 0;
};

Answer Eval(const std::string &expression) {
  Answer a;
  // The stack is emptied first so that the entry read after evaluating belongs to this expression
  // and not to an earlier one.
  cv::ClearErrors();
  cv::SetErrorReportMode(2);
  cv::MemHandle code = cv::ParseExpressionText(expression.c_str(), 0);
  EXPECT_NE(code, nullptr) << expression;
  // A parse failure is recorded but doesn't stop the test; the caller gets ok 0 with error 0, so a
  // check for a given error number fails as well.
  if (!code) return a;
  // Zeroed because FreeValue below runs even when the evaluation failed and may have stored
  // nothing.
  cv::Value v{};
  a.ok = cv::EvaluateExpression(static_cast<cv::ExpressionCode *>(code), &v);
  ffree2(&code);
  const cv::ErrorStack *stack = cv::GetErrorStack();
  // The id must be taken before the stack is cleared again. Only the first entry counts, and 0
  // stands for no error.
  a.error = stack->postCount ? stack->entries[0].id : 0;
  cv::ClearErrors();
  if (a.ok) {
    a.tag = v.tag;
    // Text answers fill text and the others fill number; the unused member keeps its default, so
    // callers check the tag where the kind matters.
    if (v.tag == cv::kTagChar) {
      char buffer[4096] = "";
      cv::ValueToText(&v, buffer, sizeof buffer, -1);
      a.text = buffer;
    } else {
      cv::ValueToDouble(&v, &a.number);
    }
  }
  cv::FreeValue(&v);
  return a;
}

std::string Id(cv::FwObject w) { return std::to_string(static_cast<long>(w)); }

// The numbers of the line of text that holds marker, from the marker on.
std::vector<double> NumbersAfter(const std::string &text, const std::string &marker) {
  // For the line "Light Position (10, 20, 3000) Color 3368601" and the marker "Light Position" the
  // result is 10, 20, 3000, 3368601, so clauses later on the same line count on from the first. A
  // missing marker gives an empty list.
  std::vector<double> out;
  std::size_t at = text.find(marker);
  if (at == std::string::npos) return out;
  const std::size_t end = text.find('\n', at);
  at += marker.size();
  // On a last line without a newline, end is npos, and the test against the text's size is what
  // stops the loop.
  while (at < end && at < text.size()) {
    const char ch = text[at];
    if ((ch >= '0' && ch <= '9') || ch == '-' || ch == '.') {
      char *stop = nullptr;
      // strtod takes the whole number, exponent included, so a value such as 1e-05 counts as one
      // number and the scan resumes behind it.
      out.push_back(std::strtod(text.c_str() + at, &stop));
      at = static_cast<std::size_t>(stop - text.c_str());
    } else {
      ++at;
    }
  }
  return out;
}

class Map3DInfo : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string why;
    if (!map3dtest::UseTestDisplay(&why)) FAIL() << why;
    map3dtest::PrepareDrawing();
    folder_ = cvtest::FreshFolder("map3d-info");
  }
  void TearDown() override {
    // The windows go before the tables they draw.
    cv::CloseAllAppWindows();
    map3dtest::Run("Close All");
  }
  // Leaves a map of the grid in front, which the callers rely on when they create from
  // FrontWindow(). The ASSERTs return from this helper only, not from the test that called it.
  void MakeGrid() {
    for (const char *f : {"heights.asc", "heights.prj"})
      cvtest::WriteWhole(folder_ + "/" + f, cvtest::ReadWhole(std::string(CV_SOURCE_DIR) + "/core/tests/rasters/data/grid/" + f));
    ASSERT_EQ(map3dtest::Run("Register Table \"" + folder_ + "/heights.asc\" Type \"GRID\" Into \"" + folder_ + "/heights.tab\""), 1)
        << map3dtest::LastErrorText();
    ASSERT_EQ(map3dtest::Run("Open Table \"" + folder_ + "/heights.tab\" As heights"), 1) << map3dtest::LastErrorText();
    ASSERT_EQ(map3dtest::Run("Map From heights"), 1);
  }
  // A PNG of one colour.
  std::string Plain(const std::string &name, std::uint32_t rgb) {
    const std::string path = folder_ + "/" + name;
    cv::FwObject image = cv::CreateImageDrawTarget(16, 16);
    // The top byte is alpha, set to opaque; the caller gives just the 24 bits of red, green and
    // blue.
    std::vector<std::uint32_t> pixels(16 * 16, 0xFF000000u | rgb);
    const cv::IntRect all{0, 0, 16, 16};
    cv::DrawImagePixels(image, pixels.data(), 16, 16, &all, false);
    EXPECT_EQ(cv::WriteDrawTargetPng(image, path.c_str()), 1);
    cv::DestroyDrawTarget(image);
    return path;
  }
  // The window saved at 200 x 200 pixels: the pixel at (x, y).
  std::uint32_t PixelOf(cv::FwObject w, int x, int y, const std::string &name) {
    const std::string path = folder_ + "/" + name;
    // At a resolution of 72 a point is one pixel, so 200 pt makes 200 pixels whatever size the
    // window has on the screen.
    EXPECT_EQ(map3dtest::Run("Save Window " + Id(w) + " As \"" + path +
                             "\" Type \"PNG\" Width 200 Units \"pt\" Height 200 Units \"pt\" Resolution 72"),
              1)
        << map3dtest::LastErrorText();
    cv::FwObject picture = cv::LoadPngDrawTarget(path.c_str());
    EXPECT_NE(picture, 0) << path;
    // A picture that can't be loaded reads as black, after the failure has been recorded.
    if (!picture) return 0;
    // Alpha is masked off so that results compare as plain 24-bit colours.
    const std::uint32_t p = cv::GetDrawPixel(picture, x, y) & 0xFFFFFFu;
    cv::DestroyDrawTarget(picture);
    return p;
  }
  std::string folder_;
};

// Where each code's answer stands in the window's statements: the numbers of the line
// holding the marker, the index-th of them.
struct CodeCase {
  int code;
  unsigned tag;
  const char *marker;
  int index;
};
// The Camera Position line carries 14 numbers: three of position, three of the focal point and
// eight of orientation, so codes 10 to 23 have index code - 10. The light's colour, code 9, is the
// fourth number of its line. Codes 5 and 24 answer text and are checked separately in the test.
const CodeCase kCodes[] = {
    {1, cv::kTagFloat, "Scale ", 0},
    {4, cv::kTagInteger, "Background ", 0},
    {6, cv::kTagFloat, "Light Position", 0},   {7, cv::kTagFloat, "Light Position", 1},
    {8, cv::kTagFloat, "Light Position", 2},   {9, cv::kTagInteger, "Light Position", 3},
    {10, cv::kTagFloat, "Camera Position", 0}, {11, cv::kTagFloat, "Camera Position", 1},
    {12, cv::kTagFloat, "Camera Position", 2}, {13, cv::kTagFloat, "Camera Position", 3},
    {14, cv::kTagFloat, "Camera Position", 4}, {15, cv::kTagFloat, "Camera Position", 5},
    {16, cv::kTagFloat, "Camera Position", 6}, {17, cv::kTagFloat, "Camera Position", 7},
    {18, cv::kTagFloat, "Camera Position", 8}, {19, cv::kTagFloat, "Camera Position", 9},
    {20, cv::kTagFloat, "Camera Position", 10}, {21, cv::kTagFloat, "Camera Position", 11},
    {22, cv::kTagFloat, "Camera Position", 12}, {23, cv::kTagFloat, "Camera Position", 13},
    {2, cv::kTagInteger, "Resolution", 0},     {3, cv::kTagInteger, "Resolution", 1},
};

struct WindowCase {
  const char *what;
  bool grid;
  const char *create;
  const char *change;   // Set Map3D on the window made (empty none)
  // Codes and the values the statements set (code 0 ends).
  struct Set {
    int code;
    // The first case has 15 settings, so with the zero entry that ends the list the array is
    // exactly full. A sixteenth setting needs a larger array, or the loop over it would run past
    // the end.
    double value;
  } set[16];
  const char *units;       // code 5
  // Compared with the window's own spelling, not the one typed: "v * 2" comes back as "v*2".
  const char *expression;  // code 24 (null: a 3D map, refused)
};

TEST_F(Map3DInfo, AnswersWhatSetMap3DSetAndWhatTheStatementsSay) {
  const WindowCase cases[] = {
      {"a prism map turned, lit and scaled", false, "Create PrismMap From Window FrontWindow() blocks With v * 2",
       "Camera Position (25, -500, 300) FocalPoint (25, 25, 0) Orientation (0, 0, 1, 0, 0, 0, 0, 0) "
       "Light Position (10, 20, 3000) Color 3368601 Background 1234567 Scale 2.5",
       {{1, 2.5}, {4, 1234567}, {6, 10}, {7, 20}, {8, 3000}, {9, 3368601}, {10, 25}, {11, -500}, {12, 300},
        {13, 25}, {14, 25}, {15, 0}, {16, 0}, {17, 0}, {18, 1}},
       "None", "v*2"},
      {"a 3D map in feet with its resolution changed", true,
       "Create Map3D From Window FrontWindow() Resolution (3, 3) Units \"ft\" Scale 2000",
       "Resolution (4, 2) Background 255 Light Color 65280", {{1, 2000}, {2, 4}, {3, 2}, {4, 255}, {9, 65280}},
       "ft", nullptr},
      {"a 3D map as made, its light never placed", true, "Create Map3D From Window FrontWindow()", "",
       {{1, 1}, {2, 0x7FFFFFFF}, {3, 0x7FFFFFFF}, {4, 0xFFFFFF}, {9, 0xFFFFFF}}, "None", nullptr},
  };
  for (const WindowCase &c : cases) {
    SCOPED_TRACE(c.what);
    // Either branch leaves a map window in front for the create statement to take.
    if (c.grid) MakeGrid();
    else map3dtest::MakeSquares(folder_, "blocks", {{0, 0, 50, 10, "a"}, {100, 0, 50, 30, "b"}});
    ASSERT_EQ(map3dtest::Run(c.create), 1) << map3dtest::LastErrorText();
    const cv::FwObject w = map3dtest::Front3D();
    ASSERT_NE(w, 0);
    if (c.change[0]) {
      ASSERT_EQ(map3dtest::Run("Set Map3D Window " + Id(w) + " " + c.change), 1) << map3dtest::LastErrorText();
    }
    // Read once, after the change, as the reference for the codes below and as the program that
    // remakes the window at the end.
    const Answer statements = Eval("WindowInfo(" + Id(w) + ", 15)");
    ASSERT_EQ(statements.ok, 1);
    const std::string &text = statements.text;
    for (const CodeCase &k : kCodes) {
      // A prism map has no grid resolution; the refusal of these two codes is tested separately.
      if (!c.grid && (k.code == 2 || k.code == 3)) continue;
      SCOPED_TRACE("code " + std::to_string(k.code));
      if ((k.code == 2 || k.code == 3) && text.find(k.marker) == std::string::npos) {
        // A 3D map that samples every cell writes no Resolution clause; the function answers
        // the mark of every cell for it.
        for (const char *name : {"Map3DInfo", "PrismCorvane"}) {
          const Answer a = Eval(std::string(name) + "(" + Id(w) + ", " + std::to_string(k.code) + ")");
          ASSERT_EQ(a.ok, 1) << name << " error " << a.error;
          EXPECT_EQ(a.number, 0x7FFFFFFF) << name << "\n" << text;
        }
        continue;
      }
      const std::vector<double> said = NumbersAfter(text, k.marker);
      // Stops the test before the index below could reach past the numbers found.
      ASSERT_GT(said.size(), static_cast<std::size_t>(k.index)) << text;
      for (const char *name : {"Map3DInfo", "PrismCorvane"}) {
        const Answer a = Eval(std::string(name) + "(" + Id(w) + ", " + std::to_string(k.code) + ")");
        ASSERT_EQ(a.ok, 1) << name << " error " << a.error;
        EXPECT_EQ(a.tag, k.tag) << name;
        // The comparison is exact, so the statements must write enough digits for a number to read
        // back as the same double.
        EXPECT_EQ(a.number, said[static_cast<std::size_t>(k.index)]) << name << "\n" << text;
      }
    }
    // Comparing with the statements alone would miss an error both sides share, so the values
    // typed into the case are checked as well. Code 0 in an unfilled entry ends the loop.
    for (const WindowCase::Set *s = c.set; s->code; ++s) {
      const Answer a = Eval("Map3DInfo(" + Id(w) + ", " + std::to_string(s->code) + ")");
      EXPECT_EQ(a.number, s->value) << "code " << s->code;
    }
    // The view-plane normal points from the focal point to the camera.
    double p[3], f[3], n[3], length = 0;
    // Codes 10 to 12 are the position, 13 to 15 the focal point and 19 to 21 the normal. In the
    // first case the difference is (0, -525, 300) with length about 604.7, which makes the normal
    // about (0, -0.868, 0.496).
    for (int k = 0; k < 3; ++k) {
      p[k] = Eval("Map3DInfo(" + Id(w) + ", " + std::to_string(10 + k) + ")").number;
      f[k] = Eval("Map3DInfo(" + Id(w) + ", " + std::to_string(13 + k) + ")").number;
      n[k] = Eval("Map3DInfo(" + Id(w) + ", " + std::to_string(19 + k) + ")").number;
      // Sums the squares; the root is taken where the normal is compared.
      length += (p[k] - f[k]) * (p[k] - f[k]);
    }
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(n[k], (p[k] - f[k]) / std::sqrt(length), 1e-9) << "normal " << k;
    const Answer units = Eval("Map3DInfo(" + Id(w) + ", 5)");
    EXPECT_EQ(units.tag, static_cast<unsigned>(cv::kTagChar));
    EXPECT_EQ(units.text, c.units);
    const Answer expression = Eval("PrismCorvane(" + Id(w) + ", 24)");
    if (c.expression) {
      EXPECT_EQ(expression.text, c.expression);
      // The statements must carry the expression in the same spelling as the function's answer.
      EXPECT_NE(text.find(std::string("With ") + c.expression), std::string::npos) << text;
    } else {
      EXPECT_EQ(expression.ok, 0);
      EXPECT_EQ(expression.error, 644u);
    }
    // WindowInfo's code 10: the map window behind the 3D window, which stands only while
    // a texture is drawn from it.
    const Answer behind = Eval("WindowInfo(" + Id(w) + ", 10)");
    EXPECT_EQ(behind.ok, 1) << behind.error;
    EXPECT_EQ(behind.tag, static_cast<unsigned>(cv::kTagInteger));
    EXPECT_EQ(behind.number, 0);
    // The window made again from its statements answers the same light and background.
    double before[5];
    const int lit[5] = {4, 6, 7, 8, 9};
    for (int i = 0; i < 5; ++i) before[i] = Eval("Map3DInfo(" + Id(w) + ", " + std::to_string(lit[i]) + ")").number;
    // The first window is closed before the statements run, so that Front3D can't return it in
    // place of the new one. Its answers were saved above because its number is of no use
    // afterwards.
    cv::CloseAppWindow(w);
    ASSERT_EQ(map3dtest::Run(text), 1) << map3dtest::LastErrorText() << "\n" << text;
    const cv::FwObject again = map3dtest::Front3D();
    ASSERT_NE(again, 0);
    for (int i = 0; i < 5; ++i)
      EXPECT_EQ(Eval("Map3DInfo(" + Id(again) + ", " + std::to_string(lit[i]) + ")").number, before[i])
          << "again, code " << lit[i];
    // The two grid cases register and open a table under the same name, so each case has to start
    // with everything closed.
    cv::CloseAllAppWindows();
    map3dtest::Run("Close All");
  }
}

}  // namespace map3d_info_test
}  // namespace

namespace {
namespace map3d_info_test {

struct RefusalCase {
  const char *what;
  const char *call;   // %P the prism window, %G the 3D map, %M the map window
  unsigned error;
};

TEST_F(Map3DInfo, RefusesWindowsAndCodesWithoutAnAnswer) {
  MakeGrid();
  ASSERT_EQ(map3dtest::Run("Create Map3D From Window FrontWindow()"), 1) << map3dtest::LastErrorText();
  // Each window is noted as soon as it is made, because Front3D and GetFrontWindow answer for
  // whatever is in front at the time. The map is likewise taken before the prism window covers it.
  const cv::FwObject grid = map3dtest::Front3D();
  map3dtest::MakeSquares(folder_, "blocks", {{0, 0, 50, 10, "a"}});
  const cv::FwObject map = cv::GetFrontWindow();
  ASSERT_EQ(map3dtest::Run("Create PrismMap From Window FrontWindow() blocks With v"), 1) << map3dtest::LastErrorText();
  const cv::FwObject prism = map3dtest::Front3D();
  ASSERT_NE(prism, grid);
  const RefusalCase cases[] = {
      {"a map window", "Map3DInfo(%M, 1)", 1422},
      {"no window of that number", "Map3DInfo(123456, 1)", 1422},
      {"a prism map's grid resolution x", "Map3DInfo(%P, 2)", 644},
      {"a prism map's grid resolution y", "PrismCorvane(%P, 3)", 644},
      {"a 3D map's height expression", "Map3DInfo(%G, 24)", 644},
      {"code 0", "Map3DInfo(%G, 0)", 644},
      {"past the last code", "Map3DInfo(%P, 25)", 644},
  };
  for (const RefusalCase &c : cases) {
    SCOPED_TRACE(c.what);
    std::string call = c.call;
    // Puts the window's number in place of the two-character mark. A call holds at most one mark,
    // and the one with a made-up window number passes through unchanged.
    for (const auto &[mark, w] : {std::pair<std::string, cv::FwObject>{"%P", prism}, {"%G", grid}, {"%M", map}})
      if (const std::size_t at = call.find(mark); at != std::string::npos) call.replace(at, 2, Id(w));
    const Answer a = Eval(call);
    EXPECT_EQ(a.ok, 0);
    EXPECT_EQ(a.error, c.error);
  }
  // The message names the window.
  unsigned error = 0;
  // Run as a statement this time, since Eval clears the error stack and its message would be gone.
  EXPECT_EQ(map3dtest::Run("Print Map3DInfo(" + Id(map) + ", 1)", &error), 0);
  EXPECT_EQ(error, 1422u);
  EXPECT_NE(map3dtest::LastErrorText().find(Id(map)), std::string::npos) << map3dtest::LastErrorText();
}

// A prism the table gains after the window was made takes the window's image file, as the
// prisms made with the window did.
TEST_F(Map3DInfo, ANewPrismTakesTheDrapeImage) {
  map3dtest::MakeSquares(folder_, "blocks", {{0, 0, 50, 10, "a"}, {100, 0, 50, 10, "b"}});
  // Over a black background, a green pixel can only come from the image on a prism.
  const std::string green = Plain("green.png", 0x00C000);
  ASSERT_EQ(map3dtest::Run("Create PrismMap From Window FrontWindow() blocks With v DrapeImage \"" + green +
                           "\" Background 0"),
            1)
      << map3dtest::LastErrorText();
  const cv::FwObject w = map3dtest::Front3D();
  ASSERT_NE(w, 0);
  ASSERT_EQ(map3dtest::Run("Dim extra As Object"), 1);
  // One polygon of four points, placed 150 north of the first square so that it overlaps neither
  // prism already there.
  ASSERT_EQ(map3dtest::Run("Create Region Into Variable extra 1 4 (0, 200) (50, 200) (50, 250) (0, 250)"), 1);
  ASSERT_EQ(map3dtest::Run("Insert Into blocks (obj, label, v) Values (extra, \"e\", 10)"), 1) << map3dtest::LastErrorText();
  map3dtest::Run("Undim extra");
  // Straight above each prism's top, the middle of the picture shows it.
  const struct {
    const char *what;
    double x, y;
  } tops[] = {{"a prism made with the window", 25, 25}, {"the prism added", 25, 225}};
  for (const auto &t : tops) {
    SCOPED_TRACE(t.what);
    double z = 0;
    int row = 0;
    // Moves the view over the point, so that pixel (100, 100) of the 200 pixel picture taken next
    // is the prism's top.
    ASSERT_TRUE(map3dtest::PickFromAbove(w, t.x, t.y, &z, &row, 200));
    const std::uint32_t p = PixelOf(w, 100, 100, "top.png");
    const int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
    // The limits leave room for shading: the image's green is 192 and anything above 100 passes,
    // while red and blue must stay near zero.
    EXPECT_GT(g, 100) << std::hex << p;
    EXPECT_LT(r, 40) << std::hex << p;
    EXPECT_LT(b, 40) << std::hex << p;
  }
}

// The stereo key (with its second word set) draws the scene in red and blue only, and
// again in full colour the next time.
TEST_F(Map3DInfo, TheStereoKeySwitchesRedBlueStereo) {
  map3dtest::MakeSquares(folder_, "blocks", {{0, 0, 50, 10, "a"}, {100, 0, 50, 30, "b"}});
  // The yellow image has both red and green, and the background 65280 is pure green, 255 * 256, so
  // losing the green channel shows plainly.
  ASSERT_EQ(map3dtest::Run("Create PrismMap From Window FrontWindow() blocks With v DrapeImage \"" +
                           Plain("yellow.png", 0xE0E000) + "\" Background 65280"),
            1)
      << map3dtest::LastErrorText();
  const cv::FwObject w = map3dtest::Front3D();
  // Sends the key event straight to the window; the word goes in param2, which decides whether the
  // key switches or just draws.
  auto key = [&](int word) {
    cv::WindowEvent e{};
    e.code = cv::kEvKey;
    e.param1 = 333;
    e.param2 = static_cast<std::uintptr_t>(word);
    cv::DispatchWindowEvent(w, &e);
  };
  auto stereo = [&] {
    cv::Map3DState st;
    EXPECT_EQ(cv::GetMap3DState(w, &st), 1);
    return st.stereo;
  };
  // The green background: no green at all in red-blue stereo.
  const std::uint32_t plain = PixelOf(w, 2, 2, "plain.png");
  EXPECT_GT((plain >> 8) & 0xFF, 200u) << std::hex << plain;
  key(0);
  EXPECT_FALSE(stereo()) << "without the second word the key only draws";
  key(1);
  EXPECT_TRUE(stereo());
  const std::uint32_t corner = PixelOf(w, 2, 2, "stereo.png");
  EXPECT_EQ((corner >> 8) & 0xFF, 0u) << std::hex << corner;
  key(1);
  EXPECT_FALSE(stereo());
  // The whole colour must come back exactly, not just its green, so no trace of stereo drawing may
  // remain.
  EXPECT_EQ(PixelOf(w, 2, 2, "again.png"), plain);
}

}  // namespace map3d_info_test
}  // namespace
