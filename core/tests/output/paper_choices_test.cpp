// The sheets a paper list offers for a printer: those it takes that have a paper code, in
// its order, by its names, each once, either way up; the six common ones for a printer
// that lists none. The code of a printer's sheet, either way up.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "output/window_print.h"

namespace {
namespace paper_choices_test {

std::vector<std::string> Offered(const std::vector<cv::PrinterPaper> &papers) {
  cv::PrinterDevice p;
  p.papers = papers;
  std::vector<std::string> out;
  for (const cv::PaperChoice &c : cv::PaperChoices(p)) out.push_back(std::to_string(c.code) + " " + c.name);
  return out;
}

TEST(PaperChoices, ThePrintersSheetsWithACodeInItsOrder) {
  const struct {
    const char *what;
    std::vector<cv::PrinterPaper> papers;
    std::vector<std::string> offered;
  } cases[] = {
      {"none listed", {}, {"9 A4", "11 A5", "8 A3", "1 Letter", "5 Legal", "3 Tabloid"}},
      // Rounded to a printer's own units, turned, repeated, or of a size of its own.
      {"a plotter's",
       {{"A3", 296.9, 420.1}, {"Own", 100, 100}, {"ISO A4", 297, 210}, {"A4 again", 210, 297}, {"", 105, 148}},
       {"8 A3", "9 ISO A4", "70 A6"}},
      {"only sheets of its own", {{"Card", 90, 50}}, {"9 A4", "11 A5", "8 A3", "1 Letter", "5 Legal", "3 Tabloid"}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Offered(c.papers), c.offered);
  }
}

TEST(PaperChoices, CodeOfASheetEitherWayUp) {
  const struct {
    double w, h;
    int code;
  } cases[] = {{210, 297, 9}, {297, 210, 9}, {215.9, 279.4, 1}, {279.4, 215.9, 1}, {257, 364, 12}, {100, 100, 0}};
  for (const auto &c : cases) {
    cv::PrinterDevice p;
    p.paperWidthMm = c.w;
    p.paperHeightMm = c.h;
    EXPECT_EQ(cv::PaperCodeOf(p), c.code) << c.w << " x " << c.h;
    cv::PrinterDevice sheet;
    if (c.code) {
      ASSERT_TRUE(cv::PaperOfCode(c.code, &sheet));
      EXPECT_EQ(cv::PaperCodeOf(sheet), c.code);
    }
  }
  cv::PrinterDevice unknown;
  EXPECT_FALSE(cv::PaperOfCode(4242, &unknown));
  EXPECT_DOUBLE_EQ(unknown.paperWidthMm, 210);
}

}  // namespace paper_choices_test
}  // namespace
