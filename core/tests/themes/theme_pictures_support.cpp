/*
 * Counts the pixels by which a saved PNG departs from a stored reference, reporting load and size
 * problems through non-fatal gtest expectations so the count is still returned.
 */
#include "theme_pictures_support.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "platform/graphics/graphics.h"

namespace themetest {

long CompareWithReferencePicture(const std::string &saved, const char *name) {
  const std::string ref = std::string(CV_SOURCE_DIR) + "/core/tests/themes/data/" + name;
  cv::FwObject picture = cv::LoadPngDrawTarget(saved.c_str());
  EXPECT_NE(picture, 0) << saved;
  // A huge count keeps a failed load from passing as a match.
  if (!picture) return 1L << 30;
  // Overwriting the reference before it is loaded makes this run compare the picture with its own
  // copy.
  if (std::getenv("CV_REGENERATE_REFERENCES")) { EXPECT_EQ(cv::WriteDrawTargetPng(picture, ref.c_str()), 1); }
  cv::FwObject expected = cv::LoadPngDrawTarget(ref.c_str());
  EXPECT_NE(expected, 0) << ref;
  long differing = 0;
  if (expected) {
    int w = 0, h = 0, tw = 0, th = 0;
    cv::GetDrawTargetSize(expected, &w, &h);
    cv::GetDrawTargetSize(picture, &tw, &th);
    EXPECT_EQ(w, tw);
    EXPECT_EQ(h, th);
    // Only the overlap is scanned, so pictures of unequal size can still return 0.
    for (int y = 0; y < h && y < th; ++y)
      for (int x = 0; x < w && x < tw; ++x)
        differing += (cv::GetDrawPixel(picture, x, y) & 0xFFFFFFu) != (cv::GetDrawPixel(expected, x, y) & 0xFFFFFFu);
    cv::DestroyDrawTarget(expected);
  } else {
    differing = 1L << 30;
  }
  cv::DestroyDrawTarget(picture);
  if (differing) std::printf("%s: %ld pixels differ; see %s\n", name, differing, saved.c_str());
  return differing;
}

}  // namespace themetest
