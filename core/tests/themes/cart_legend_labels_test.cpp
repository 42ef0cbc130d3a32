// Cartographic legend frames labelled by an expression of the layer's rows (Using Label):
// each row takes the value for the first row of the table it stands for, the workspace
// keeps the expression, and an expression that does not bind is refused whole. Then the
// legend leaves the program: Copy puts its statements and its picture on the clipboard
// (Paste makes a second legend of the same map), and mail hands its picture or the
// session to the desktop's mail composer as one argument vector (a stand-in composer on
// PATH writes down what it was given).
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <system_error>
#include <cstdlib>
#include <string>
#include <vector>

#include "themes/cart_legend.h"
#include "foundation/error_stack.h"
#include "render/fonts.h"
#include "language/interpreter/interpreter.h"
#include "windows/map/map_window.h"
#include "tables/open_tables.h"
#include "platform/framework/fw_window_services.h"
#include "platform/graphics/graphics.h"
#include "render/symbols.h"
#include "legend_windows_support.h"
#include "test_support.h"
#include "windows/registry/window_registry.h"
#include "windows/workspace_writer.h"

namespace {
namespace cart_legend_labels_test {

int LegendRun(const std::string &text, unsigned *error = nullptr) {
  cv::ClearErrors();
  cv::SetErrorReportMode(2);
  const int ok = cv::RunStatementQuiet(text.c_str(), 0);
  if (error) *error = cv::GetErrorStack()->postCount ? cv::GetErrorStack()->entries[0].id : 0;
  cv::ClearErrors();
  return ok;
}

std::string Id(cv::FwObject w) { return std::to_string(static_cast<long long>(w)); }

std::vector<std::string> Lines(const std::string &text) {
  std::vector<std::string> out;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t end = text.find('\n', at);
    out.push_back(text.substr(at, end == std::string::npos ? std::string::npos : end - at));
    if (end == std::string::npos) break;
    at = end + 1;
  }
  return out;
}

// Layer 1 countries (one region style; 177 rows whose "parts" runs 1, 2, 3 ... 30).
class CartLegendLabels : public ::testing::Test {
 protected:
  void SetUp() override {
    cv::InitUserFolders();
    cv::SetScreenResolution(96, 96);
    cv::ResetDisplayScale();
    cv::InitFonts();
    cv::LoadVectorSymbols();
    if (cv::PenPatternCount() == 0) cv::LoadPenPatterns();
    folder_ = cvtest::FreshFolder("cart-labels");
    const std::string countries = cvtest::CopyFixtureTable("world/countries", folder_);
    ASSERT_EQ(LegendRun("Open Table \"" + countries + "\""), 1);
    ASSERT_EQ(LegendRun("Map From countries"), 1);
    map_ = cv::GetTopWindowOfType(cv::kWinMap);
    ASSERT_NE(map_, 0);
  }
  void TearDown() override {
    if (!path_.empty()) setenv("PATH", path_.c_str(), 1);
    cv::CloseAllAppWindows();
    cv::CloseAllTables();
    cv::ClearErrors();
    cvtest::TakeShownMessages();
  }
  cv::CartLegendRecord *OnlyLegend() {
    const std::vector<cv::FwObject> all = themetest::CartLegendWindows();
    return all.size() == 1 ? cv::GetCartLegendRecord(all[0]) : nullptr;
  }
  // A stand-in mail composer first on PATH: it writes each argument on a line of a file.
  std::string InstallComposer() {
    const std::string bin = folder_ + "/bin", said = folder_ + "/composer-args.txt";
    std::error_code ec;
    std::filesystem::create_directories(bin, ec);
    cvtest::WriteWhole(bin + "/xdg-email", "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" + said + "'\n");
    chmod((bin + "/xdg-email").c_str(), 0755);
    path_ = std::getenv("PATH") ? std::getenv("PATH") : "";
    setenv("PATH", (bin + ":" + path_).c_str(), 1);
    return said;
  }
  std::string folder_, path_;
  cv::FwObject map_ = 0;
};

TEST_F(CartLegendLabels, RowsTakeTheExpressionForTheirFirstRow) {
  unsigned error = 0;
  // By the values of a column: a row per value, labelled by its first country in the table.
  ASSERT_EQ(LegendRun("Create Cartographic Legend From Window " + Id(map_) +
                    " Frame From Layer 1 Using Column parts Label name Frame From Layer 1",
                &error),
            0);
  EXPECT_EQ(error, 4119u);
  ASSERT_EQ(LegendRun("Create Cartographic Legend From Window " + Id(map_) + " Frame From Layer 1 Using Column parts Label name",
                &error),
            1)
      << error;
  cv::CartLegendRecord *r = OnlyLegend();
  ASSERT_NE(r, nullptr);
  const cv::CartFrame *f = r->frames[0].get();
  EXPECT_EQ(f->labelExpression, "name");
  ASSERT_GE(f->rows.size(), 5u);
  // The values in order: 1, 2, 3, 4, ...; the first rows with 1, 2 and 4 parts.
  EXPECT_EQ(f->rows[0].text, "Tanzania");
  EXPECT_EQ(f->rows[1].text, "Fiji");
  EXPECT_EQ(f->rows[3].text, "Papua New Guinea");
  EXPECT_EQ(f->rows.back().text, "Canada");
  // The objects' own styles: the one style is labelled by the first country.
  const std::string w = Id(themetest::CartLegendWindows()[0]);
  ASSERT_EQ(LegendRun("Close Window " + w), 1);
  ASSERT_EQ(LegendRun("Create Cartographic Legend From Window " + Id(map_) + " Frame From Layer 1 Using Label Ucase$(name)",
                &error),
            1)
      << error;
  r = OnlyLegend();
  ASSERT_NE(r, nullptr);
  ASSERT_EQ(r->frames[0]->rows.size(), 1u);
  EXPECT_EQ(r->frames[0]->rows[0].text, "FIJI");
  // Label Default goes back to the rows' own texts.
  ASSERT_EQ(LegendRun("Close Window " + Id(themetest::CartLegendWindows()[0])), 1);
  ASSERT_EQ(LegendRun("Create Cartographic Legend From Window " + Id(map_) + " Frame From Layer 1 Using Label Default"), 1);
  r = OnlyLegend();
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->frames[0]->labelExpression, "");
  EXPECT_NE(r->frames[0]->rows[0].text, "Fiji");
}

TEST_F(CartLegendLabels, ALabelThatDoesNotBindIsRefusedWhole) {
  const std::string create = "Create Cartographic Legend From Window " + Id(map_) + " Frame From Layer 1 Using ";
  const struct {
    std::string clauses;
    unsigned message;
  } cases[] = {
      {"Label nosuchcolumn", 1466},
      {"Column parts Label nosuchcolumn + 1", 1466},
      {"Label", 1464},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.clauses);
    unsigned error = 0;
    EXPECT_EQ(LegendRun(create + c.clauses, &error), 0);
    EXPECT_EQ(error, c.message);
    EXPECT_TRUE(themetest::CartLegendWindows().empty());
  }
  // Off is the objects' own styles, as every frame shows them; so is On for a table whose
  // styles no server's map catalog gives.
  EXPECT_EQ(LegendRun(create + "FromMapCatalog Off"), 1);
  EXPECT_EQ(LegendRun(create + "FromMapCatalog On"), 1);
  ASSERT_EQ(themetest::CartLegendWindows().size(), 2u);
  const std::vector<cv::FwObject> legends = themetest::CartLegendWindows();
  const cv::CartLegendRecord *a = cv::GetCartLegendRecord(legends[0]), *b = cv::GetCartLegendRecord(legends[1]);
  ASSERT_TRUE(a && b);
  ASSERT_FALSE(a->frames[0]->rows.empty());
  EXPECT_EQ(a->frames[0]->rows.size(), b->frames[0]->rows.size());
  EXPECT_NE(a->frames[0]->fromCatalog, b->frames[0]->fromCatalog);
}

// A label the table keeps in its legend metadata serves frames that give none, when it
// binds to the table; one that does not is passed over.
TEST_F(CartLegendLabels, ALabelKeptInTheTableServesWhenItBinds) {
  const struct {
    const char *kept;
    const char *firstRow;
  } cases[] = {{"Ucase$(name)", "FIJI"}, {"nosuchcolumn", ""}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.kept);
    unsigned error = 0;
    ASSERT_EQ(LegendRun(std::string("Metadata Table countries SetKey \"\\Legend\\Label\" To \"") + c.kept + "\"", &error), 1)
        << error;
    ASSERT_EQ(LegendRun("Create Cartographic Legend From Window " + Id(map_) + " Frame From Layer 1", &error), 1) << error;
    cv::CartLegendRecord *r = OnlyLegend();
    ASSERT_NE(r, nullptr);
    ASSERT_EQ(r->frames[0]->rows.size(), 1u);
    if (c.firstRow[0]) {
      EXPECT_EQ(r->frames[0]->labelExpression, c.kept);
      EXPECT_EQ(r->frames[0]->rows[0].text, c.firstRow);
    } else {
      EXPECT_EQ(r->frames[0]->labelExpression, "");
      EXPECT_NE(r->frames[0]->rows[0].text, "Fiji");
    }
    ASSERT_EQ(LegendRun("Close Window " + Id(themetest::CartLegendWindows()[0])), 1);
  }
}

TEST_F(CartLegendLabels, TheWorkspaceKeepsTheLabel) {
  ASSERT_EQ(LegendRun("Create Cartographic Legend From Window " + Id(map_) + " Frame From Layer 1 Using Column parts Label name"),
            1);
  const std::string path = folder_ + "/labelled.wor";
  unsigned error = 0;
  ASSERT_EQ(LegendRun("Save Workspace As \"" + path + "\"", &error), 1) << error;
  const std::string text = cvtest::ReadWhole(path);
  EXPECT_NE(text.find("Using Column parts Label name"), std::string::npos) << text;
  cv::CloseAllAppWindows();
  cv::CloseAllTables();
  ASSERT_EQ(LegendRun("Run Application \"" + path + "\"", &error), 1) << error << text;
  cv::CartLegendRecord *r = OnlyLegend();
  ASSERT_NE(r, nullptr) << text;
  EXPECT_EQ(r->frames[0]->labelExpression, "name");
  ASSERT_FALSE(r->frames[0]->rows.empty());
  EXPECT_EQ(r->frames[0]->rows[0].text, "Tanzania");
}

TEST_F(CartLegendLabels, CopyPutsTheLegendAndItsPictureOnTheClipboard) {
  ASSERT_EQ(LegendRun("Create Cartographic Legend From Window " + Id(map_) +
                " Frame From Layer 1 Title \"Lands\" Using Column parts Label name"),
            1);
  cv::FwObject legend = themetest::CartLegendWindows()[0];
  ASSERT_EQ(cv::ActivateAppWindow(legend), 1);
  ASSERT_EQ(LegendRun("Run Menu Command 203"), 1);
  std::size_t size = 0;
  const void *data = cv::GetClipboardFormatData(cv::kFwClipboardNamed, cv::kClipFormatWindowWorkspace, &size);
  ASSERT_NE(data, nullptr);
  std::string text;
  ASSERT_EQ(cv::CheckWindowWorkspaceBlock(data, size, &text), 1);
  EXPECT_NE(text.find("Create Cartographic Legend From Window " + Id(map_)), std::string::npos) << text;
  // The picture: the window's size, white around the frame, the title's dark pixels.
  const auto *picture = static_cast<const std::uint32_t *>(
      cv::GetClipboardFormatData(cv::kFwClipboardNamed, cv::kClipFormatLegendPicture, &size));
  ASSERT_NE(picture, nullptr);
  int client[4] = {0, 0, 0, 0};
  cv::GetWindowClientRect(legend, client);
  ASSERT_EQ(picture[0], static_cast<std::uint32_t>(client[2] - client[0]));
  ASSERT_EQ(picture[1], static_cast<std::uint32_t>(client[3] - client[1]));
  ASSERT_EQ(size, (2 + static_cast<std::size_t>(picture[0]) * picture[1]) * 4);
  long white = 0, dark = 0;
  for (std::size_t i = 2; i < size / 4; ++i) {
    white += picture[i] == 0xFFFFFF;
    dark += (picture[i] & 0xFF) < 0x60 && ((picture[i] >> 8) & 0xFF) < 0x60 && ((picture[i] >> 16) & 0xFF) < 0x60;
  }
  EXPECT_GT(white, static_cast<long>(size / 8));
  EXPECT_GT(dark, 20);
  // Paste makes a second legend of the same map, with the same rows.
  ASSERT_EQ(LegendRun("Run Menu Command 204"), 1);
  ASSERT_EQ(themetest::CartLegendWindows().size(), 2u);
  for (cv::FwObject l : themetest::CartLegendWindows()) {
    const cv::CartLegendRecord *r = cv::GetCartLegendRecord(l);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->map, map_);
    ASSERT_EQ(r->frames.size(), 1u);
    EXPECT_EQ(r->frames[0]->title, "Lands");
    ASSERT_FALSE(r->frames[0]->rows.empty());
    EXPECT_EQ(r->frames[0]->rows[0].text, "Tanzania");
  }
}

TEST_F(CartLegendLabels, MailHandsThePictureOrTheSessionToTheComposer) {
  ASSERT_EQ(LegendRun("Create Cartographic Legend From Window " + Id(map_) + " Window Title \"Lands; rm -rf $HOME\" "
                "Frame From Layer 1"),
            1);
  cv::FwObject legend = themetest::CartLegendWindows()[0];
  const std::string said = InstallComposer();
  const struct {
    int command;
    const char *extension;
    std::string content;  // the start of the attachment
    bool titled;          // the window's title as the subject (the session's mail has none)
  } cases[] = {
      {114, ".png", std::string("\x89PNG", 4), true},
      {115, ".wor", "", false},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.command);
    std::remove(said.c_str());
    ASSERT_EQ(cv::ActivateAppWindow(legend), 1);
    unsigned error = 0;
    ASSERT_EQ(LegendRun("Run Menu Command " + std::to_string(c.command), &error), 1) << error;
    const std::vector<std::string> args = Lines(cvtest::ReadWhole(said));
    // The title stays one argument, blanks, semicolon and all: no shell saw it.
    ASSERT_EQ(args.size(), c.titled ? 4u : 2u) << cvtest::ReadWhole(said);
    if (c.titled) {
      EXPECT_EQ(args[0], "--subject");
      EXPECT_EQ(args[1], "Lands; rm -rf $HOME");
    }
    EXPECT_EQ(args[args.size() - 2], "--attach");
    const std::string &file = args.back();
    ASSERT_GT(file.size(), 4u);
    std::string extension = file.substr(file.size() - 4);
    for (char &ch : extension) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    EXPECT_EQ(extension, c.extension);
    const std::string attached = cvtest::ReadWhole(file);
    EXPECT_EQ(attached.compare(0, c.content.size(), c.content), 0);
    if (c.command == 115) {
      EXPECT_NE(attached.find("Create Cartographic Legend"), std::string::npos) << attached;
    }
  }
  // No composer: said, and nothing started.
  setenv("PATH", (folder_ + "/nothing-here").c_str(), 1);
  std::remove(said.c_str());
  unsigned error = 0;
  ASSERT_EQ(cv::ActivateAppWindow(legend), 1);
  EXPECT_EQ(LegendRun("Run Menu Command 114", &error), 0);
  EXPECT_EQ(error, 44010u);
  EXPECT_EQ(cvtest::ReadWhole(said), "");
}

}  // namespace cart_legend_labels_test
}  // namespace
