// What the layout tests share: statements run as typed with the first error kept, the
// front layout window, a working copy of a fixture table, the drawing set-up, and a
// layout drawn at a chosen scale into an image of its own.
#pragma once

#include <cstdint>
#include <string>

#include "windows/layout/layout_window.h"
#include "statement_support.h"
#include "platform/framework/framework_app.h"

namespace layouttest {

using cvtest::RunStatement;
using cvtest::EvalTextQuiet;
cv::FwObject FrontLayout();
cv::LayoutRecord *FrontRecord();
int CountLayouts();
// Sets up the screen, fonts and symbols the drawings need, and the virtual printer alone.
void PrepareDrawing();
// The layout drawn for output with view (inches) onto an image of width x height pixels.
cv::FwObject DrawLayoutImage(cv::FwObject window, double x1, double y1, double x2, double y2, int width,
                             int height);
// The number of pixels that are not white in the rectangle of an image target.
int InkInRect(cv::FwObject target, int x1, int y1, int x2, int y2);
// Page count and the pixels of a page of a PDF rendered at the resolution (pixels of
// rendering per point x 72 = dots per inch).
struct PdfPage {
  int pages = 0;
  double width = 0, height = 0;   // points
  int pixelWidth = 0, pixelHeight = 0;
  std::vector<std::uint32_t> pixels;
};
bool RenderPdfPage(const std::string &path, int page, double dpi, PdfPage *out);
int InkInPdf(const PdfPage &p, int x1, int y1, int x2, int y2);
// Runs the launcher as a process with standard input; its exit status and error output.
int RunLauncher(const std::string &args, const std::string &input, std::string *err, const std::string &folder);

}  // namespace layouttest
