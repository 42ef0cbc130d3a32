// Thumbnails of graph templates: each chart kind drawn over the fixed sample (three series,
// four groups), compared with committed reference pictures (data/thumb_*.png, drawn again
// by scripts/make_graph_references.sh for a person to look at), each also checked for
// what the kind must show whatever the reference says; and the graph wizard's template
// step showing the chosen template's thumbnail in its picture, following the choice.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "app/dialog_answers.h"
#include "dialogs/dialog_runner.h"
#include "graph_support.h"
#include "windows/graph/graph_template.h"
#include "windows/graph/graph_window.h"
#include "platform/framework/fw_dialogs.h"
#include "platform/graphics/graphics.h"
#include "settings/preferences.h"
#include "foundation/series_style.h"
#include "test_support.h"
#include "themes/theme_dialogs.h"
#include "windows/registry/window_registry.h"

namespace {
namespace graph_thumbnail_test {

constexpr int kWidth = 160, kHeight = 120;
// Text-free drawings of one sample: a few edge pixels may differ between builds.
constexpr long kTolerance = kWidth * kHeight / 200;

long CountColour(cv::FwObject target, std::uint32_t colour) {
  int w = 0, h = 0;
  cv::GetDrawTargetSize(target, &w, &h);
  long n = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) n += cv::GetDrawPixel(target, x, y) == colour;
  return n;
}

std::uint32_t AutomaticFill(int n) {
  cv::StyleSet s{};
  cv::DefaultStyleForIndex(n, &s, 1);
  return s.brush.foreColor;
}

// The differing pixels between the target and a reference picture of data/.
long CompareWithReference(cv::FwObject target, const std::string &name) {
  const std::string ref = std::string(CV_SOURCE_DIR) + "/core/tests/graph/data/" + name;
  if (std::getenv("CV_REGENERATE_REFERENCES")) {
    EXPECT_EQ(cv::WriteDrawTargetPng(target, ref.c_str()), 1);
  }
  const std::string out = cvtest::TempDir() + "/" + name;
  cv::WriteDrawTargetPng(target, out.c_str());
  cv::FwObject expected = cv::LoadPngDrawTarget(ref.c_str());
  EXPECT_NE(expected, 0) << ref;
  if (!expected) return 1L << 30;
  int w = 0, h = 0;
  cv::GetDrawTargetSize(expected, &w, &h);
  EXPECT_EQ(w, kWidth);
  EXPECT_EQ(h, kHeight);
  long differing = 0;
  for (int y = 0; y < h && y < kHeight; ++y)
    for (int x = 0; x < w && x < kWidth; ++x) differing += cv::GetDrawPixel(target, x, y) != cv::GetDrawPixel(expected, x, y);
  cv::DestroyDrawTarget(expected);
  if (differing) std::printf("%s: %ld pixels differ; see %s\n", name.c_str(), differing, out.c_str());
  return differing;
}

cv::GraphSettings Chart(std::int16_t type, std::int16_t stacked, std::int16_t rotated, std::int16_t show3d) {
  cv::GraphSettings s;
  s.type = type;
  s.stacked = stacked;
  s.rotated = rotated;
  s.show3d = show3d;
  return s;
}

class GraphThumbnails : public ::testing::Test {
 protected:
  void SetUp() override { graphtest::PrepareDrawing(); }
};

TEST_F(GraphThumbnails, EachKindDrawsItsSample) {
  const struct {
    const char *file;
    cv::GraphSettings chart;
    int filledSeries;  // series whose fill must show (bars, areas)
  } cases[] = {
      {"thumb_bar.png", Chart(cv::kGraphBar, 0, 1, 0), 3},
      {"thumb_column.png", Chart(cv::kGraphBar, 0, 0, 0), 3},
      {"thumb_column_stacked.png", Chart(cv::kGraphBar, 1, 0, 0), 3},
      {"thumb_column_3d.png", Chart(cv::kGraphBar, 0, 0, 1), 3},
      {"thumb_area.png", Chart(cv::kGraphArea, 1, 0, 0), 3},
      {"thumb_line.png", Chart(cv::kGraphLine, 0, 0, 0), 0},
      {"thumb_pie.png", Chart(cv::kGraphPie, 0, 0, 0), 0},
      {"thumb_scatter.png", Chart(cv::kGraphXY, 0, 0, 0), 0},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.file);
    cv::FwObject target = cv::CreateImageDrawTarget(kWidth, kHeight);
    ASSERT_NE(target, 0);
    ASSERT_EQ(cv::DrawGraphThumbnail(target, c.chart), 1);
    EXPECT_LT(CompareWithReference(target, c.file), kTolerance);
    // Mostly paper: no texts, a chart in the middle.
    EXPECT_GT(CountColour(target, 0xFFFFFF), kWidth * kHeight / 4);
    for (int k = 2; k <= c.filledSeries + 1; ++k) EXPECT_GT(CountColour(target, AutomaticFill(k)), 30) << k;
    cv::DestroyDrawTarget(target);
  }
  // A pie: a wedge for each of the four groups, in the automatic wedge colours.
  cv::FwObject pie = cv::CreateImageDrawTarget(kWidth, kHeight);
  ASSERT_EQ(cv::DrawGraphThumbnail(pie, Chart(cv::kGraphPie, 0, 0, 0)), 1);
  for (int k = 1; k <= 4; ++k) EXPECT_GT(CountColour(pie, AutomaticFill(k)), 100) << k;
  cv::DestroyDrawTarget(pie);
  // Too small a target draws nothing; so does a file that is not a template.
  cv::FwObject tiny = cv::CreateImageDrawTarget(4, 4);
  EXPECT_EQ(cv::DrawGraphThumbnail(tiny, cv::GraphSettings{}), 0);
  cv::DestroyDrawTarget(tiny);
  const std::string bad = cvtest::FreshFolder("graph-thumbnails") + "/bad.3tf";
  cvtest::WriteWhole(bad, "Set Graph Type Pie\n");
  cv::FwObject target = cv::CreateImageDrawTarget(kWidth, kHeight);
  EXPECT_EQ(cv::DrawGraphTemplateThumbnail(target, bad), 0);
  cv::DestroyDrawTarget(target);
}

// What the idle hook saw in the template step: its picture, saved each time.
std::vector<std::string> g_seen;
int CaptureThumbnail(cv::FwObject dialog) {
  if (cv::GetCurrentDialogId() != 3561) return 0;
  const auto picture = static_cast<cv::FwObject>(cv::GetPreviewInControl(dialog, 10));
  const std::string path = cvtest::TempDir() + "/wizard-thumb-" + std::to_string(g_seen.size()) + ".png";
  g_seen.push_back(picture && cv::WriteDrawTargetPng(picture, path.c_str()) ? path : "");
  return 0;
}

TEST_F(GraphThumbnails, TheWizardShowsTheChosenTemplate) {
  const std::string folder = cvtest::FreshFolder("graph-thumbnail-wizard");
  const std::string templates = folder + "/templates/";
  std::error_code ec;
  std::filesystem::create_directories(templates + "basic", ec);
  cvtest::WriteWhole(templates + "basic/a_round.3tf", "!graph template 1\nSet Graph Type Pie Title \"Shares\"\n");
  cvtest::WriteWhole(templates + "basic/b_columns.3tf", "!graph template 1\nSet Graph Type Bar Rotated Off Stacked\n");
  cv::AllocPreferences();
  cv::SetDefaultDirectory(71, templates.c_str());
  g_seen.clear();
  cv::SetFwIdleHook(CaptureThumbnail);
  // The steps of the answer, each followed by an idle turn that captures the picture.
  cv::FwDialogScript script{3561, {cv::FwValue(7, "a_round"), cv::FwIdle(1), cv::FwValue(7, "b_columns"), cv::FwIdle(1),
                                   cv::FwPress(2)}};
  script.strict = true;
  cv::PushScriptedDialog(script);
  graphtest::RunStatement("Run Menu Command 603");
  cv::SetFwIdleHook(nullptr);
  ASSERT_EQ(g_seen.size(), 2u);
  // Each picture is the chosen template's thumbnail.
  const struct {
    const char *file;
    const char *reference;
  } expected[] = {{"a_round", "thumb_pie.png"}, {"b_columns", "thumb_column_stacked.png"}};
  for (std::size_t i = 0; i < 2; ++i) {
    SCOPED_TRACE(expected[i].file);
    ASSERT_FALSE(g_seen[i].empty());
    cv::FwObject shown = cv::LoadPngDrawTarget(g_seen[i].c_str());
    ASSERT_NE(shown, 0);
    EXPECT_LT(CompareWithReference(shown, expected[i].reference), kTolerance);
    cv::DestroyDrawTarget(shown);
  }
  cv::FreePreferences();
}

}  // namespace graph_thumbnail_test
}  // namespace
