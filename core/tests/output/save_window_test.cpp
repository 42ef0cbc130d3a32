// Save Window: a window kind drawing known shapes is saved in every raster type through
// the statement and read back (size, resolution, colours, format); the window-sized PNG
// equals the window's own picture; the export rectangle, metrics and size fitting; the
// statement's errors leave no file; a file name holding a quote survives the composed
// statement.
#include <gtest/gtest.h>

#include <cpl_conv.h>
#include <gdal.h>
#include <gdal_alg.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "foundation/vfile.h"
#include "render/drawing.h"
#include "foundation/error_stack.h"
#include "language/interpreter/interpreter.h"
#include "foundation/message_ids.h"
#include "platform/graphics/graphics.h"
#include "full_disk.h"
#include "test_support.h"
#include "output/window_export.h"
#include "windows/registry/window_registry.h"
#include "shapes_window.h"

using namespace cv;

namespace {
namespace save_window_test {

bool Exists(const std::string &path) { return std::ifstream(path).good(); }

struct Image {
  int width = 0, height = 0, bands = 0;
  std::string driver, xres;
  std::vector<std::uint8_t> r, g, b;
  std::uint32_t At(int x, int y) const {
    std::size_t i = static_cast<std::size_t>(y) * width + x;
    return static_cast<std::uint32_t>(r[i]) << 16 | g[i] << 8 | b[i];
  }
};

bool ReadImage(const std::string &path, Image *out) {
  GDALAllRegister();
  GDALDatasetH ds = GDALOpen(path.c_str(), GA_ReadOnly);
  if (!ds) return false;
  out->width = GDALGetRasterXSize(ds);
  out->height = GDALGetRasterYSize(ds);
  out->bands = GDALGetRasterCount(ds);
  out->driver = GDALGetDriverShortName(GDALGetDatasetDriver(ds));
  const char *x = GDALGetMetadataItem(ds, "TIFFTAG_XRESOLUTION", nullptr);
  out->xres = x ? x : "";
  const std::size_t n = static_cast<std::size_t>(out->width) * out->height;
  std::vector<std::uint8_t> *planes[3] = {&out->r, &out->g, &out->b};
  for (int i = 0; i < 3; ++i) {
    planes[i]->resize(n);
    GDALRasterBandH band = GDALGetRasterBand(ds, std::min(i + 1, out->bands));
    if (GDALRasterIO(band, GF_Read, 0, 0, out->width, out->height, planes[i]->data(), out->width,
                     out->height, GDT_Byte, 0, 0) != CE_None)
      return GDALClose(ds), false;
    GDALColorTableH table = GDALGetRasterColorTable(band);
    if (table && out->bands == 1) {
      for (auto &v : *planes[i]) {
        const GDALColorEntry *e = GDALGetColorEntry(table, v);
        v = static_cast<std::uint8_t>(i == 0 ? e->c1 : i == 1 ? e->c2 : e->c3);
      }
    }
  }
  GDALClose(ds);
  return true;
}

// The resolution a file holds (pixels per inch): read from the format's own fields where
// GDAL does not report it (PNG pHYs, JFIF density, BMP pixels per metre).
double StoredResolution(const std::string &path, const Image &im) {
  if (!im.xres.empty()) return std::atof(im.xres.c_str());
  std::ifstream f(path, std::ios::binary);
  std::vector<unsigned char> b((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  auto be32 = [&](std::size_t o) { return double(b[o] << 24 | b[o + 1] << 16 | b[o + 2] << 8 | b[o + 3]); };
  if (im.driver == "PNG") {
    for (std::size_t o = 8; o + 12 <= b.size();) {
      std::size_t length = static_cast<std::size_t>(be32(o));
      if (std::string(b.begin() + o + 4, b.begin() + o + 8) == "pHYs" && b[o + 16] == 1)
        return std::round(be32(o + 8) * 0.0254);
      o += 12 + length;
    }
  } else if (im.driver == "JPEG" && b.size() > 18 && b[13] == 1) {
    return b[14] << 8 | b[15];
  } else if (im.driver == "BMP" && b.size() > 46) {
    return std::round((b[38] | b[39] << 8 | b[40] << 16 | b[41] << 24) * 0.0254);
  }
  return 0;
}

bool Near(std::uint32_t a, std::uint32_t b, int tolerance) {
  for (int s = 0; s <= 16; s += 8) {
    int d = static_cast<int>((a >> s) & 255) - static_cast<int>((b >> s) & 255);
    if (d > tolerance || d < -tolerance) return false;
  }
  return true;
}

class SaveWindow : public cvtest::ShapesWindowTest {
 protected:
  SaveWindow() : ShapesWindowTest(240, 160) {}
};

TEST_F(SaveWindow, EveryRasterTypeReadsBackWithItsSizeResolutionAndColours) {
  struct Case {
    const char *type, *file, *driver;
    int tolerance;       // colour difference allowed (lossy or reduced formats)
    bool resolution;     // the format keeps the resolution where GDAL reports it
  };
  const Case cases[] = {
      {"PNG", "a.png", "PNG", 0, true},         {"BMP", "a.bmp", "BMP", 0, true},
      {"GIF", "a.gif", "GIF", 0, false},        {"TIFF", "a.tif", "GTiff", 0, true},
      {"tifflzw", "b.tif", "GTiff", 0, true},   {"TIFFCMYK", "c.tif", "GTiff", 0, true},
      {"JPEG", "a.jpg", "JPEG", 24, true},      {"JP2", "a.jp2", "JP2OpenJPEG", 0, false},
      {"TIFFG4", "g4.tif", "GTiff", -1, true},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.type);
    const std::string path = Path(c.file);
    ASSERT_EQ(Run("Save Window " + id_ + " As \"" + path + "\" Type \"" + c.type +
                  "\" Width 7.62 Units \"cm\" Height 2 Resolution 150"),
              0u);
    EXPECT_EQ(cvtest::g_shapeDpi, 150.0);  // sizes in points followed the export's resolution
    Image im;
    ASSERT_TRUE(ReadImage(path, &im));
    EXPECT_EQ(im.driver, c.driver);
    EXPECT_EQ(im.width, 450);  // 3 in x 150
    EXPECT_EQ(im.height, 300);
    if (c.resolution) {
      EXPECT_EQ(StoredResolution(path, im), 150.0);
    }
    if (c.tolerance < 0) {  // bilevel: the red and blue blocks are dark, the rest white
      EXPECT_EQ(im.At(20, 150) & 0xFF, 0u);
      EXPECT_EQ(im.At(200, 50) & 0xFF, 255u);
      continue;
    }
    EXPECT_PRED3(Near, im.At(50, 150), 0xFF0000u, c.tolerance);
    EXPECT_PRED3(Near, im.At(300, 50), 0xFFFFFFu, c.tolerance);
    EXPECT_PRED3(Near, im.At(400, 250), 0x0000FFu, c.tolerance);
  }
  EXPECT_NEAR(GetOutputDpi(), 96.0, 1e-9);  // the metrics ended with the export
  EXPECT_EQ(PrintScaleFactor(), 0);
}

TEST_F(SaveWindow, WindowSizedPngEqualsTheWindowsPicture) {
  FwObject picture = CreateImageDrawTarget(240, 160);
  IntRect r{0, 0, 239, 159};
  ClearDrawTarget(picture, 0xFFFFFF);
  cvtest::DrawShapes(window_, picture, &r, nullptr, nullptr);
  const std::string path = Path("same.png");
  ASSERT_EQ(Run("Save Window " + id_ + " As \"" + path + "\" Type \"PNG\""), 0u);
  Image im;
  ASSERT_TRUE(ReadImage(path, &im));
  ASSERT_EQ(im.width, 240);
  ASSERT_EQ(im.height, 160);
  int differ = 0;
  for (int y = 0; y < 160; ++y)
    for (int x = 0; x < 240; ++x)
      if (im.At(x, y) != (GetDrawPixel(picture, x, y) & 0xFFFFFFu)) ++differ;
  EXPECT_EQ(differ, 0);
  DestroyDrawTarget(picture);
}

TEST_F(SaveWindow, GifScreenAndPhotoshopHeaderHoldTheImageSize) {
  const std::string gif = Path("s.gif"), psd = Path("s.psd");
  ASSERT_EQ(Run("Save Window " + id_ + " As \"" + gif + "\" Type \"GIF\" Width 2 Height 1 Resolution 100"), 0u);
  ASSERT_EQ(Run("Save Window " + id_ + " As \"" + psd + "\" Type \"PSD\" Width 2 Height 1 Resolution 100"), 0u);
  std::ifstream g(gif, std::ios::binary);
  unsigned char h[10] = {};
  g.read(reinterpret_cast<char *>(h), 10);
  EXPECT_EQ(std::string(reinterpret_cast<char *>(h), 3), "GIF");
  EXPECT_EQ(h[6] | h[7] << 8, 200);
  EXPECT_EQ(h[8] | h[9] << 8, 100);
  std::ifstream p(psd, std::ios::binary);
  std::vector<unsigned char> b((std::istreambuf_iterator<char>(p)), std::istreambuf_iterator<char>());
  ASSERT_GT(b.size(), 26u + 4 + 4 + 28 + 4 + 2);
  EXPECT_EQ(std::string(b.begin(), b.begin() + 4), "8BPS");
  auto be32 = [&](std::size_t o) { return b[o] << 24 | b[o + 1] << 16 | b[o + 2] << 8 | b[o + 3]; };
  EXPECT_EQ(be32(14), 100);  // height
  EXPECT_EQ(be32(18), 200);  // width
  EXPECT_EQ(be32(30), 28);   // the resolution resource
  EXPECT_EQ(be32(42), 16);
  EXPECT_EQ(be32(46), 100 * 65536);
  // Planar data: the red plane's first pixel, then the green plane's.
  const std::size_t data = 26 + 4 + 4 + 28 + 4 + 2;
  ASSERT_EQ(b.size(), data + 3u * 200 * 100);
  EXPECT_EQ(b[data], 255);
  EXPECT_EQ(b[data + 200 * 100], 0);
}

TEST_F(SaveWindow, RefusalsLeaveNoFile) {
  struct Case {
    const char *clauses;
    unsigned error;
  };
  // An unknown type is named as an image type; the types the language names but this
  // system never writes are not available; a statement without a Type says what it lacks.
  const Case cases[] = {
      {"Type \"BMP2\"", kMsgUnknownImageType},
      {"Type \"PICT\"", kMsgStatementNotAvailable},
      {"Type \"EPS\"", kMsgStatementNotAvailable},
      {"Type \"RAS\"", kMsgStatementNotAvailable},
      {"Type \"GEOTIFF\"", 1890},
      {"Width 2", kMsgSaveWindowIncomplete},
      {"Type \"PNG\" Width 300 Resolution 300", kMsgExportTooLarge},  // 90000 pixels: past the limit
      {"Type \"WMF\" Width 400 Units \"in\" Resolution 96", kMsgExportTooLarge},  // past 16-bit records
      {"Type \"PNG\" Resolution 100000", kMsgExportTooLarge},  // the window's size at that resolution
      {"Type \"PNG\" Width 1e12 Height 1", kMsgExportTooLarge},  // never wrapped into a small size
      // A size or resolution given that makes no image is refused, never replaced by the
      // window's own size.
      {"Type \"PNG\" Width 0 Height 1", kMsgExportSizeNoPixel},
      {"Type \"PNG\" Width 2 Height 0", kMsgExportSizeNoPixel},
      {"Type \"PNG\" Width -2 Height 1", kMsgExportSizeNoPixel},
      {"Type \"PNG\" Width 0.001 Height 1", kMsgExportSizeNoPixel},
      {"Type \"PNG\" Width 0", kMsgExportSizeNoPixel},
      {"Type \"PNG\" Width 1 Height 1 Resolution 0", kMsgExportResolutionTooLow},
      {"Type \"PNG\" Resolution -5", kMsgExportResolutionTooLow},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.clauses);
    const std::string path = Path("refused.img");
    EXPECT_EQ(Run("Save Window " + id_ + " As \"" + path + "\" " + c.clauses), c.error);
    EXPECT_FALSE(Exists(path));
  }
  // A window kind that is not drawn for output.
  SetWindowOutputDrawer(kWinGraph, nullptr);
  EXPECT_EQ(Run("Save Window " + id_ + " As \"" + Path("x.png") + "\" Type \"PNG\""),
            kMsgStatementNotAvailable);
  EXPECT_EQ(Run("Save Window Message As \"" + Path("x.png") + "\" Type \"PNG\""), 823u);
  EXPECT_FALSE(Exists(Path("x.png")));
}

// A window saved at its own size and another resolution covers the same inches: 240 x 160
// screen pixels are 2.5 x 1.67 inches, so 750 x 500 pixels at 300 per inch, in a raster
// and in a metafile's bounds alike.
TEST_F(SaveWindow, OwnSizeAtAResolutionKeepsTheWindowsInches) {
  struct Case {
    int resolution, width, height;
  };
  const Case cases[] = {{96, 240, 160}, {300, 750, 500}, {150, 375, 250}, {72, 180, 120}, {100, 250, 167}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.resolution);
    const std::string path = Path("own.png");
    std::remove(path.c_str());
    ASSERT_EQ(Run("Save Window " + id_ + " As \"" + path + "\" Type \"PNG\" Resolution " +
                  std::to_string(c.resolution)), 0u);
    Image im;
    ASSERT_TRUE(ReadImage(path, &im));
    EXPECT_EQ(im.width, c.width);
    EXPECT_EQ(im.height, c.height);
    // The header's bounds: left, top, right and bottom pixels after the record's type and size.
    const std::string emf = Path("own.emf");
    ASSERT_EQ(Run("Save Window " + id_ + " As \"" + emf + "\" Type \"EMF\" Resolution " +
                  std::to_string(c.resolution)), 0u);
    std::ifstream in(emf, std::ios::binary);
    unsigned char header[24] = {};
    ASSERT_TRUE(in.read(reinterpret_cast<char *>(header), sizeof header));
    auto word = [&](int at) { return header[at] | header[at + 1] << 8 | header[at + 2] << 16 | header[at + 3] << 24; };
    EXPECT_EQ(word(16) - word(8) + 1, c.width);
    EXPECT_EQ(word(20) - word(12) + 1, c.height);
  }
}

// The image has the size asked for, down to one pixel a side (a rectangle one pixel wide is
// no request for the window's own size), and a refused size says what it came to.
TEST_F(SaveWindow, GivenSizesDownToOnePixel) {
  struct Case {
    const char *clauses;
    int width, height;
  };
  const Case cases[] = {
      {"Width 1 Height 2 Resolution 1", 1, 2},
      {"Width 3 Height 1 Resolution 1", 3, 1},
      {"Width 1 Height 1 Resolution 1", 1, 1},
      {"Width 0.01 Height 1", 1, 96},
      {"Width 0.5 Height 0.25 Resolution 8", 4, 2},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.clauses);
    const std::string path = Path("small.png");
    std::remove(path.c_str());
    ASSERT_EQ(Run("Save Window " + id_ + " As \"" + path + "\" Type \"PNG\" " + c.clauses), 0u);
    Image im;
    ASSERT_TRUE(ReadImage(path, &im));
    EXPECT_EQ(im.width, c.width);
    EXPECT_EQ(im.height, c.height);
  }
  ClearErrors();
  SetErrorReportMode(2);
  EXPECT_EQ(RunStatementQuiet(("Save Window " + id_ + " As \"" + Path("big.png") +
                               "\" Type \"PNG\" Width 300 Height 2 Resolution 100").c_str(), 0), 0);
  ASSERT_GT(GetErrorStack()->postCount, 0);
  const std::string shown = FormatErrorEntry(&GetErrorStack()->entries[0]);
  EXPECT_NE(shown.find("30000 x 200"), std::string::npos) << shown;
  EXPECT_NE(shown.find("20000"), std::string::npos) << shown;
  ClearErrors();
}

// A save that fails keeps what the name held: a device is written into, never read,
// replaced or removed (/dev/full says the disk is full at once), and on a full disk an
// old file stays as it was while nothing of the new one is left; a save that succeeds
// wrote the whole image.
TEST_F(SaveWindow, AFailedSaveKeepsWhatTheNameHeld) {
  struct stat device;
  if (::stat("/dev/full", &device) != 0 || !S_ISCHR(device.st_mode)) GTEST_SKIP() << "no /dev/full";
  for (const char *type : {"PNG", "JPEG", "BMP", "TIFF", "GIF", "PSD", "EMF"}) {
    SCOPED_TRACE(type);
    EXPECT_EQ(Run(std::string("Save Window ") + id_ + " As \"/dev/full\" Type \"" + type + "\""),
              static_cast<unsigned>(kMsgDiskFullWrite));
    struct stat after;
    ASSERT_EQ(::stat("/dev/full", &after), 0);
    EXPECT_TRUE(S_ISCHR(after.st_mode) && after.st_rdev == device.st_rdev) << "the device stays";
  }
  // Uncompressed, so that the file takes many pages.
  const std::string roomy = Path("roomy.bmp");
  ASSERT_EQ(Run("Save Window " + id_ + " As \"" + roomy + "\" Type \"BMP\" Width 2 Height 1.5 Resolution 150"), 0u);
  const std::string whole = cvtest::ReadWhole(roomy);
  ASSERT_GT(whole.size(), 4096u);
  int failures = 0;
  for (std::size_t pages : {0, 1, 2, 4, 8, 16, 64, 128}) {
    SCOPED_TRACE("room of " + std::to_string(pages) + " pages");
    cvtest::FullDisk disk("full-save", 1 << 20);
    if (!disk.ok()) GTEST_SKIP() << "no file system of its own can be mounted here";
    const std::string target = disk.path() + "/map.bmp";
    cvtest::WriteWhole(target, "the user's old picture");
    disk.Fill(pages * 4096);
    const unsigned error =
        Run("Save Window " + id_ + " As \"" + target + "\" Type \"BMP\" Width 2 Height 1.5 Resolution 150");
    disk.Empty();
    int files = 0;
    for (const auto &e : std::filesystem::directory_iterator(disk.path())) files += e.path().filename() != ".filler";
    EXPECT_EQ(files, 1) << "nothing but the target";
    if (error) {
      ++failures;
      EXPECT_EQ(error, static_cast<unsigned>(kMsgDiskFullWrite));
      EXPECT_EQ(cvtest::ReadWhole(target), "the user's old picture");
    } else {
      EXPECT_EQ(cvtest::ReadWhole(target), whole);
    }
  }
  EXPECT_GT(failures, 0) << "the save never met the full disk";
}

// The files of an open table are never written over by a picture, a print or a
// workspace, Overwrite or not: each statement is refused naming the file, and the table's
// files stay as they were.
TEST_F(SaveWindow, TheFilesOfAnOpenTableAreNotWrittenOver) {
  const std::string tab = cvtest::CopyFixtureTable("world/countries", cvtest::FreshFolder("held-files"));
  ASSERT_EQ(Run("Open Table \"" + tab + "\" As held"), 0u);
  const std::string base = tab.substr(0, tab.size() - 4);
  const char *exts[] = {".tab", ".dat", ".map", ".id"};
  std::vector<std::string> before;
  for (const char *ext : exts) before.push_back(cvtest::ReadWhole(base + ext));
  const std::string statements[] = {
      "Save Window " + id_ + " As \"" + base + ".dat\" Type \"PNG\"",
      "Save Window " + id_ + " As \"" + base + ".id\" Type \"BMP\"",
      "PrintWin Window " + id_ + " File \"" + base + ".map\" Overwrite",
      "Save Workspace As \"" + base + ".tab\"",
  };
  for (const std::string &statement : statements)
    EXPECT_EQ(Run(statement), static_cast<unsigned>(kMsgFileAlreadyOpen)) << statement;
  for (std::size_t k = 0; k < before.size(); ++k) EXPECT_EQ(cvtest::ReadWhole(base + exts[k]), before[k]) << exts[k];
  EXPECT_EQ(Run("Close Table held"), 0u);
}


// A writer asks both questions of its target from one look at it, the file being held
// asked first: an open table's file the user then marked read-only is refused as open,
// and keeps what it held; a name with no file there is written.
TEST_F(SaveWindow, AHeldFileMarkedReadOnlyIsRefusedAsOpen) {
  const std::string folder = cvtest::FreshFolder("held-read-only");
  const std::string tab = cvtest::CopyFixtureTable("world/countries", folder);
  ASSERT_EQ(Run("Open Table \"" + tab + "\" As held"), 0u);
  const std::string base = tab.substr(0, tab.size() - 4);
  const struct {
    const char *ext;
    std::string statement;
  } cases[] = {
      {".dat", "Save Window " + id_ + " As \"" + base + ".dat\" Type \"PNG\""},
      {".map", "PrintWin Window " + id_ + " File \"" + base + ".map\" Overwrite"},
      {".tab", "Save Workspace As \"" + base + ".tab\""},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.statement);
    const std::string file = base + c.ext;
    const std::string before = cvtest::ReadWhole(file);
    ::chmod(file.c_str(), 0444);
    EXPECT_EQ(Run(c.statement), static_cast<unsigned>(kMsgFileAlreadyOpen));
    ::chmod(file.c_str(), 0644);
    EXPECT_EQ(cvtest::ReadWhole(file), before);
  }
  const std::string fresh = folder + "/fresh.png";
  EXPECT_EQ(Run("Save Window " + id_ + " As \"" + fresh + "\" Type \"PNG\""), 0u);
  EXPECT_TRUE(Exists(fresh));
  EXPECT_EQ(Run("Close Table held"), 0u);
}
// Nor under another name of the same file: a hard link beside it or in another folder, a
// symbolic link, or the name in another letter case. A file only named like one of them
// in another folder is written.
TEST_F(SaveWindow, TheFilesOfAnOpenTableAreNotWrittenOverUnderOtherNames) {
  const std::string tab = cvtest::CopyFixtureTable("world/countries", cvtest::FreshFolder("held-names"));
  const std::string other = cvtest::FreshFolder("held-names-elsewhere");
  const std::string base = tab.substr(0, tab.size() - 4);
  ASSERT_EQ(::link((base + ".dat").c_str(), (other + "/hard.dat").c_str()), 0);
  ASSERT_EQ(::link((base + ".id").c_str(), (base + "-twin.id").c_str()), 0);
  ASSERT_EQ(::symlink((base + ".map").c_str(), (other + "/pointer.map").c_str()), 0);
  ASSERT_EQ(Run("Open Table \"" + tab + "\" As held"), 0u);
  const char *exts[] = {".tab", ".dat", ".map", ".id"};
  std::vector<std::string> before;
  for (const char *ext : exts) before.push_back(cvtest::ReadWhole(base + ext));
  std::string upper = base + ".DAT";
  const std::string statements[] = {
      "Save Window " + id_ + " As \"" + other + "/hard.dat\" Type \"PNG\"",
      "Save Window " + id_ + " As \"" + base + "-twin.id\" Type \"BMP\"",
      "PrintWin Window " + id_ + " File \"" + other + "/pointer.map\" Overwrite",
      "Save Window " + id_ + " As \"" + upper + "\" Type \"PNG\"",
  };
  for (const std::string &statement : statements)
    EXPECT_EQ(Run(statement), static_cast<unsigned>(kMsgFileAlreadyOpen)) << statement;
  for (std::size_t k = 0; k < before.size(); ++k) EXPECT_EQ(cvtest::ReadWhole(base + exts[k]), before[k]) << exts[k];
  // Only a name: written.
  EXPECT_EQ(Run("Save Window " + id_ + " As \"" + other + "/countries.dat\" Type \"PNG\""), 0u);
  EXPECT_TRUE(Exists(other + "/countries.dat"));
  EXPECT_EQ(Run("Close Table held"), 0u);
}

// A file the user marked read-only is not replaced by a picture, a print, a workspace or
// an export, Overwrite or not: each statement is refused naming the file, which keeps what
// it held. The new file used to go in beside it and take its name, which the folder alone
// allows. A file that can be written is replaced as before.
TEST_F(SaveWindow, AFileMarkedReadOnlyIsNotWrittenOver) {
  const std::string folder = cvtest::FreshFolder("read-only-files");
  const std::string tab = cvtest::CopyFixtureTable("world/countries", folder);
  ASSERT_EQ(Run("Open Table \"" + tab + "\" As kept"), 0u);
  // (The test's own window is not one a workspace writes, so a workspace is only refused.)
  const struct {
    std::string file, statement;
    bool writable;
  } cases[] = {
      {"picture.png", "Save Window " + id_ + " As \"FILE\" Type \"PNG\"", true},
      {"print.pdf", "PrintWin Window " + id_ + " File \"FILE\" Overwrite", true},
      {"session.wor", "Save Workspace As \"FILE\"", false},
      {"rows.csv", "Export kept Into \"FILE\" Type \"CSV\" Overwrite", true},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.statement);
    const std::string file = folder + "/" + c.file;
    std::string statement = c.statement;
    statement.replace(statement.find("FILE"), 4, file);
    cvtest::WriteWhole(file, "the user's own");
    ::chmod(file.c_str(), 0444);
    EXPECT_EQ(Run(statement), static_cast<unsigned>(kMsgFileReadOnlyKept));
    EXPECT_EQ(cvtest::ReadWhole(file), "the user's own");
    ::chmod(file.c_str(), 0644);
    if (!c.writable) continue;
    EXPECT_EQ(Run(statement), 0u);
    EXPECT_NE(cvtest::ReadWhole(file), "the user's own");
  }
  EXPECT_EQ(Run("Close Table kept"), 0u);
}

TEST_F(SaveWindow, ComposedStatementKeepsAQuotedFileNameWhole) {
  SaveWindowOptions o;
  o.confirmed = 1;
  o.type = kExportPng;
  o.resolution = 96;
  o.imageWidth = 192;
  o.imageHeight = 96;
  const std::string name = Path("say \"cheese\" Type \"BMP.png");
  ASSERT_EQ(SaveWindowToFile(window_, name.c_str(), &o), 1);
  EXPECT_NE(ComposeSaveWindowStatement(o, name.c_str()).find("\"\"cheese\"\""), std::string::npos);
  Image im;
  ASSERT_TRUE(ReadImage(name, &im));
  EXPECT_EQ(im.driver, "PNG");
  EXPECT_EQ(im.width, 192);
  EXPECT_EQ(LastExportType(), kExportPng);
  // Only document windows are saved by the command.
  FwObject message = 0;
  {
    AppWindowCreate a;
    a.type = kWinMessage;
    a.rect[2] = a.rect[3] = 50;
    message = CreateAppWindow(&a);
  }
  ClearErrors();
  EXPECT_EQ(SaveWindowToFile(message, name.c_str(), &o), 0);
  EXPECT_EQ(GetErrorStack()->entries[0].id, 924u);
  ClearErrors();
}

TEST_F(SaveWindow, ExportRectangleFollowsTheResolution) {
  MoveAppWindow(window_, 0, 0, 801, 601);
  struct Case {
    int resolution, right, bottom;
  };
  // 801 x 601 screen pixels are 2503.1 x 1878.1 pixels at 300 per inch.
  for (const Case &c : {Case{300, 2502, 1877}, Case{96, 800, 600}, Case{0, 800, 600}}) {
    IntRect rect{0, 0, 0, 0};
    FwObject bitmap = 0;
    ASSERT_EQ(RenderWindowImage(window_, window_, nullptr, c.resolution, c.resolution, nullptr,
                                kExportPng, &bitmap, nullptr, &rect), 1);
    EXPECT_EQ(rect.x2, c.right);
    EXPECT_EQ(rect.y2, c.bottom);
    int w = 0, h = 0;
    GetDrawTargetSize(bitmap, &w, &h);
    EXPECT_EQ(w, c.right + 1);
    DestroyDrawTarget(bitmap);
  }
  // Exactly one of file and handle.
  IntRect rect{0, 0, 0, 0};
  FwObject bitmap = 0;
  EXPECT_EQ(RenderWindowImage(window_, window_, nullptr, 0, 0, "x", kExportPng, &bitmap, nullptr, &rect), 0);
  EXPECT_EQ(RenderWindowImage(window_, window_, nullptr, 0, 0, nullptr, kExportPng, nullptr, nullptr, &rect), 0);
}

TEST_F(SaveWindow, SizeFitsTheTypesLimitsByLoweringTheResolution) {
  SaveWindowOptions o;
  o.windowWidth = 800;
  o.windowHeight = 600;
  o.paperWidth = 10;   // inches
  o.paperHeight = 7.5;
  o.resolution = 2000;
  RecomputeExportPixels(&o);
  EXPECT_EQ(o.imageWidth, 20000);
  EXPECT_EQ(o.imageHeight, 15000);
  EXPECT_EQ(FitExportSize(&o, 1, 20000), 1);
  EXPECT_EQ(o.resolution, 2000);
  o.resolution = 2090;
  RecomputeExportPixels(&o);
  EXPECT_EQ(o.imageWidth, 20900);
  EXPECT_EQ(FitExportSize(&o, 1, 20000), 1);  // lowered in steps of 20
  EXPECT_EQ(o.resolution, 1990);
  EXPECT_EQ(o.imageWidth, 19900);
  EXPECT_EQ(o.imageHeight, 14925);
  SaveWindowOptions tiny = o;
  EXPECT_EQ(FitExportSize(&tiny, 1, 1), 0);   // no resolution fits: unchanged
  EXPECT_EQ(tiny.resolution, o.resolution);
  // Pixels back to paper at a new resolution.
  o.resolution = 200;
  RecomputeExportPaperSize(&o);
  EXPECT_DOUBLE_EQ(o.paperWidth, 99.5);
}

TEST_F(SaveWindow, ExportMetricsScaleWhileActive) {
  IntRect rect{0, 0, 799, 599};
  BeginExportMetrics(&rect, 300, 300, 1);
  EXPECT_TRUE(IsExportMetricsActive());
  EXPECT_EQ(ScaleToExportResolution(96), 300);
  EXPECT_EQ(ScaleToExportResolution(10), 31);  // (48 + 3000) / 96
  EXPECT_EQ(PrintScaleFactor(), 3);
  EXPECT_EQ(GetOutputDpi(), 300.0);
  EndExportMetrics();
  EXPECT_FALSE(IsExportMetricsActive());
  EXPECT_EQ(ScaleToExportResolution(10), 10);
  EXPECT_EQ(PrintScaleFactor(), 0);
  EXPECT_EQ(GetOutputDpi(), 96.0);
}

TEST(ExportTypes, NamesAndLimits) {
  EXPECT_EQ(ExportTypeFromName("tiff"), kExportTiff);
  EXPECT_EQ(ExportTypeFromName("Emf+Dual"), kExportEmfDual);
  EXPECT_EQ(ExportTypeFromName("BMP2"), 0);
  EXPECT_STREQ(ExportTypeName(kExportGeoTiff), "GEOTIFF");
  EXPECT_STREQ(ExportTypeName(12), "");
  int lo = 0, hi = 0;
  GetExportPixelLimits(kExportEmf, &lo, &hi);
  EXPECT_EQ(hi, 16777216);
  GetExportPixelLimits(kExportPng, &lo, &hi);
  EXPECT_EQ(lo, 1);
  EXPECT_EQ(hi, 20000);
}

}  // namespace save_window_test
}  // namespace

namespace {
namespace save_window_test {

// A map view of (-20, 10) .. (40, 50) degrees over the window: the georeference the map
// layer answers for an image of any size.
int g_mapCode = 4326;
bool g_threePoints = false;
int Georeference(FwObject, int w, int h, ImageGeoreference *out) {
  if (!g_mapCode) return 0;
  out->epsg = g_mapCode;
  out->geographic = true;
  out->threePoints = g_threePoints;
  const double pixels[3][2] = {{0, 0}, {double(w), 0}, {0, double(h)}};
  const double world[3][2] = {{-20, 50}, {40, 50}, {-20, 10}};
  for (int i = 0; i < 3; ++i)
    for (int k = 0; k < 2; ++k) {
      out->pixel[i][k] = pixels[i][k];
      out->world[i][k] = world[i][k];
    }
  return 1;
}
int Yes(FwObject) { return 1; }
int No(FwObject) { return 0; }

TEST_F(SaveWindow, GeoTiffOfAMapCarriesItsView) {
  // The program's own map drawer and export hooks come back however the test ends: left
  // empty, every later test of the program that saves a map window would find no drawer.
  struct MapOutputKept {
    const WindowOutputDrawer drawer = GetWindowOutputDrawer(kWinMap);
    const MapExportHooks hooks = GetMapExportHooks();
    ~MapOutputKept() {
      SetMapExportHooks(hooks);
      SetWindowOutputDrawer(kWinMap, drawer);
    }
  } kept;
  SetWindowOutputDrawer(kWinMap, cvtest::DrawShapes);
  AppWindowCreate a;
  a.rect[2] = 300;
  a.rect[3] = 200;
  a.type = kWinMap;
  FwObject map = CreateAppWindow(&a);
  const std::string id = std::to_string(static_cast<long long>(map));
  MapExportHooks hooks;
  hooks.georeference = Georeference;
  hooks.hasCoordSysCode = Yes;
  hooks.affineIsAxisAligned = Yes;
  SetMapExportHooks(hooks);
  struct Case {
    int code;
    bool threePoints;
    bool georeferenced;
  };
  for (const Case &c : {Case{4326, false, true}, Case{4326, true, true}, Case{0, false, false}}) {
    SCOPED_TRACE(c.code * 10 + c.threePoints);
    g_mapCode = c.code;
    g_threePoints = c.threePoints;
    const std::string path = Path("geo.tif");
    ASSERT_EQ(Run("Save Window " + id + " As \"" + path + "\" Type \"GeoTIFF\" Width 6 Height 4 Resolution 100"), 0u);
    GDALDatasetH ds = GDALOpen(path.c_str(), GA_ReadOnly);
    ASSERT_NE(ds, nullptr);
    EXPECT_EQ(GDALGetRasterXSize(ds), 600);
    double t[6] = {};
    const bool hasTransform = GDALGetGeoTransform(ds, t) == CE_None;
    if (!c.georeferenced) {
      // A system the projection file does not list: a plain TIFF.
      EXPECT_FALSE(hasTransform);
      EXPECT_EQ(GDALGetGCPCount(ds), 0);
    } else if (!c.threePoints) {
      ASSERT_TRUE(hasTransform);
      // The corners of the image are the corners of the view.
      EXPECT_NEAR(t[0], -20, 1e-9);
      EXPECT_NEAR(t[3], 50, 1e-9);
      EXPECT_NEAR(t[0] + 600 * t[1], 40, 0.1);   // within a pixel (0.1 degree)
      EXPECT_NEAR(t[3] + 400 * t[5], 10, 0.1);
      EXPECT_NE(std::string(GDALGetProjectionRef(ds)).find("4326"), std::string::npos);
    } else {
      ASSERT_EQ(GDALGetGCPCount(ds), 3);
      const GDAL_GCP *g = GDALGetGCPs(ds);
      EXPECT_EQ(g[1].dfGCPPixel, 600);
      EXPECT_EQ(g[1].dfGCPX, 40);
      EXPECT_EQ(g[2].dfGCPLine, 400);
      EXPECT_EQ(g[2].dfGCPY, 10);
    }
    GDALClose(ds);
    std::remove(path.c_str());
  }
  // The map's refusals: no code, a rotated system.
  hooks.hasCoordSysCode = No;
  SetMapExportHooks(hooks);
  EXPECT_EQ(Run("Save Window " + id + " As \"" + Path("n.tif") + "\" Type \"GeoTIFF\""), 1891u);
  hooks.hasCoordSysCode = Yes;
  hooks.affineIsAxisAligned = No;
  SetMapExportHooks(hooks);
  EXPECT_EQ(Run("Save Window " + id + " As \"" + Path("n.tif") + "\" Type \"GeoTIFF\""), 1892u);
  EXPECT_FALSE(Exists(Path("n.tif")));
}

// The window's export options reach the saved image: with antialiasing the pixels along
// the blocks' edges are blends, away from the edges nothing changes; without it (the
// default) the edges stay sharp.
TEST_F(SaveWindow, ExportAntialiasingSoftensOnlyTheEdges) {
  const std::string sharp = Path("sharp.png"), soft = Path("soft.png");
  ASSERT_EQ(Run("Save Window " + id_ + " As \"" + sharp + "\" Type \"PNG\""), 0u);
  ASSERT_EQ(Run("Set Window " + id_ + " Export Antialiasing On Threshold 0 MaskSize 3"), 0u);
  ASSERT_EQ(Run("Save Window " + id_ + " As \"" + soft + "\" Type \"PNG\""), 0u);
  Image a, b;
  ASSERT_TRUE(ReadImage(sharp, &a));
  ASSERT_TRUE(ReadImage(soft, &b));
  ASSERT_EQ(a.width, b.width);
  // The red block covers the left quarter of the 240-pixel-wide image: x < 60.
  const int edge = 240 / 4, y = 40;
  EXPECT_EQ(a.At(edge - 1, y), 0xFF0000u);
  EXPECT_EQ(a.At(edge, y), 0xFFFFFFu);
  EXPECT_NE(b.At(edge - 1, y), 0xFF0000u);
  EXPECT_NE(b.At(edge, y), 0xFFFFFFu);
  EXPECT_EQ(b.At(edge - 1, y) >> 16, 0xFFu);  // red and white keep full red
  for (int x : {0, 10, edge - 3, edge + 2, 100}) EXPECT_EQ(a.At(x, y), b.At(x, y)) << x;
  // A threshold above every difference leaves even the edges.
  ASSERT_EQ(Run("Set Window " + id_ + " Export Threshold 255"), 0u);
  ASSERT_EQ(Run("Save Window " + id_ + " As \"" + soft + "\" Type \"PNG\""), 0u);
  ASSERT_TRUE(ReadImage(soft, &b));
  EXPECT_EQ(b.At(edge - 1, y), 0xFF0000u);
}

// A picture of more colours than a palette holds: a flat grey that no entry of the colour
// cube is (the top half) over a band of 256 reds by 20 greens (the bottom half).
int DrawGreyAndRamp(FwObject, FwObject target, const IntRect *r, const IntRect *, void *) {
  const int w = r->x2 - r->x1 + 1, h = r->y2 - r->y1 + 1;
  std::vector<std::uint32_t> argb(static_cast<std::size_t>(w) * h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      argb[static_cast<std::size_t>(y) * w + x] =
          y < h / 2 ? 0xFF808080u
                    : 0xFF000000u | static_cast<std::uint32_t>(x * 256 / w) << 16 |
                          static_cast<std::uint32_t>((y - h / 2) * 20 / (h - h / 2) * 12) << 8 | 0x40u;
  const IntRect all{0, 0, w, h};
  DrawImagePixels(target, argb.data(), w, h, &all, false);
  return 1;
}

// The palette image GDAL reads of a file: its one band's indexes and colour table.
struct PaletteImage {
  int bands = 0, entries = 0, width = 0;
  bool palette = false;
  std::vector<std::uint8_t> index;
  std::vector<std::uint32_t> colours;
  int checksum = 0;
  std::uint32_t At(int x, int y) const { return colours[index[static_cast<std::size_t>(y) * width + x]]; }
};
bool ReadPalette(const std::string &path, PaletteImage *out) {
  GDALDatasetH ds = GDALOpen(path.c_str(), GA_ReadOnly);
  if (!ds) return false;
  out->bands = GDALGetRasterCount(ds);
  out->width = GDALGetRasterXSize(ds);
  const int h = GDALGetRasterYSize(ds);
  GDALRasterBandH band = GDALGetRasterBand(ds, 1);
  out->palette = GDALGetRasterColorInterpretation(band) == GCI_PaletteIndex;
  GDALColorTableH table = GDALGetRasterColorTable(band);
  out->entries = table ? GDALGetColorEntryCount(table) : 0;
  for (int i = 0; i < out->entries; ++i) {
    const GDALColorEntry *e = GDALGetColorEntry(table, i);
    out->colours.push_back(static_cast<std::uint32_t>(e->c1) << 16 | e->c2 << 8 | e->c3);
  }
  out->index.resize(static_cast<std::size_t>(out->width) * h);
  const bool read = GDALRasterIO(band, GF_Read, 0, 0, out->width, h, out->index.data(), out->width, h,
                                 GDT_Byte, 0, 0) == CE_None;
  out->checksum = GDALChecksumImage(band, 0, 0, out->width, h);
  GDALClose(ds);
  return read;
}

// The mean of one channel (shift 16 red, 8 green, 0 blue) over a square of the image.
double MeanChannel(const PaletteImage &im, int x0, int y0, int side, int shift) {
  double sum = 0;
  for (int y = y0; y < y0 + side; ++y)
    for (int x = x0; x < x0 + side; ++x) sum += (im.At(x, y) >> shift) & 255;
  return sum / (side * side);
}

// The checksums gdalinfo gave the palette images the reference script had this test write
// (scripts/make_palette_export_reference.sh): name, then checksum.
std::map<std::string, int> PaletteReference() {
  std::ifstream in(std::string(CV_SOURCE_DIR) + "/core/tests/output/data/palette_export_reference.txt");
  std::map<std::string, int> out;
  std::string name;
  int checksum = 0;
  while (in >> name >> checksum) out[name] = checksum;
  return out;
}

// Without true colour (the export's TrueColor off) the types that hold palettes are saved
// as 8-bit palette images: a picture of few colours keeps them exactly, one of more is
// mixed from a colour cube by the export's dither method, keeping its colours on average
// (halftone in a pattern repeating every 8 pixels, error diffusion without one). JPEG
// stays true colour, and so does everything with TrueColor on.
TEST_F(SaveWindow, WithoutTrueColourTheTypesWithPalettesSaveOne) {
  const char *reference = std::getenv("CV_PALETTE_REFERENCE_OUT");
  const std::map<std::string, int> checksums = PaletteReference();
  struct Type {
    const char *name, *extension;
  } types[] = {{"BMP", "bmp"}, {"GIF", "gif"}, {"PNG", "png"}, {"TIFF", "tif"}, {"TIFFLZW", "tif"}};
  // The shapes: three colours, kept exactly.
  ASSERT_EQ(Run("Set Window " + id_ + " Export TrueColor Off Dither Halftone"), 0u);
  for (const Type &t : types) {
    SCOPED_TRACE(t.name);
    const std::string file = Path(std::string("shapes.") + t.extension);
    ASSERT_EQ(Run("Save Window " + id_ + " As \"" + file + "\" Type \"" + t.name + "\""), 0u);
    PaletteImage im;
    ASSERT_TRUE(ReadPalette(file, &im));
    EXPECT_EQ(im.bands, 1);
    EXPECT_TRUE(im.palette);
    // The formats' tables may be longer (BMP and GIF to a power of two, TIFF to 256): the
    // pixels show the picture's three colours.
    std::set<std::uint32_t> shown;
    for (std::size_t i = 0; i < im.index.size(); ++i) shown.insert(im.colours[im.index[i]]);
    EXPECT_EQ(shown, (std::set<std::uint32_t>{0xFF0000u, 0xFFFFFFu, 0x0000FFu}));
    EXPECT_EQ(im.At(10, 10), 0xFF0000u);
    EXPECT_EQ(im.At(100, 10), 0xFFFFFFu);
    EXPECT_EQ(im.At(200, 140), 0x0000FFu);
  }
  SetWindowOutputDrawer(kWinGraph, DrawGreyAndRamp);
  struct Dither {
    const char *word;
  } dithers[] = {{"Halftone"}, {"ErrorDiffusion"}};
  std::vector<std::uint8_t> grey[2];
  for (int d = 0; d < 2; ++d) {
    ASSERT_EQ(Run("Set Window " + id_ + " Export TrueColor Off Dither " + dithers[d].word), 0u);
    for (const Type &t : types) {
      SCOPED_TRACE(std::string(t.name) + " " + dithers[d].word);
      const std::string name = std::string(dithers[d].word) + "." + t.name + "." + t.extension;
      const std::string file = reference ? std::string(reference) + "/" + name : Path(name);
      ASSERT_EQ(Run("Save Window " + id_ + " As \"" + file + "\" Type \"" + t.name + "\""), 0u);
      if (reference) continue;
      PaletteImage im;
      ASSERT_TRUE(ReadPalette(file, &im));
      EXPECT_EQ(im.bands, 1);
      EXPECT_TRUE(im.palette);
      EXPECT_LE(im.entries, 256);
      // The grey is no colour of the cube: it is mixed, and keeps its shade on average.
      std::set<std::uint32_t> shown;
      for (int y = 16; y < 32; ++y)
        for (int x = 16; x < 32; ++x) shown.insert(im.At(x, y));
      EXPECT_GT(shown.size(), 1u);
      for (int shift : {16, 8, 0}) EXPECT_NEAR(MeanChannel(im, 16, 16, 16, shift), 128, 4) << shift;
      // The ramp keeps its reds from left to right.
      EXPECT_NEAR(MeanChannel(im, 40, 120, 8, 16), 40 * 256 / 240 + 4, 12);
      EXPECT_NEAR(MeanChannel(im, 200, 120, 8, 16), 200 * 256 / 240 + 4, 12);
      // The file as the outside reader saw it when the reference was made.
      const auto it = checksums.find(name);
      ASSERT_NE(it, checksums.end()) << name;
      EXPECT_EQ(im.checksum, it->second) << name;
      if (std::string(t.name) == "PNG") {
        for (int y = 16; y < 32; ++y)
          for (int x = 16; x < 32; ++x) grey[d].push_back(im.index[static_cast<std::size_t>(y) * im.width + x]);
        // A halftone repeats itself every 8 pixels over a flat colour.
        if (d == 0) {
          for (int y = 16; y < 24; ++y)
            for (int x = 16; x < 24; ++x) EXPECT_EQ(im.At(x, y), im.At(x + 8, y + 8));
        }
      }
    }
  }
  if (reference) GTEST_SKIP() << "reference files written";
  EXPECT_NE(grey[0], grey[1]);  // the two methods mix differently
  // With true colour the same picture keeps its colours in three bands; JPEG always does.
  ASSERT_EQ(Run("Set Window " + id_ + " Export TrueColor On"), 0u);
  for (const char *type : {"BMP", "PNG", "TIFF"}) {
    const std::string file = Path(std::string("true.") + type);
    ASSERT_EQ(Run("Save Window " + id_ + " As \"" + file + "\" Type \"" + type + "\""), 0u);
    Image im;
    ASSERT_TRUE(ReadImage(file, &im));
    EXPECT_EQ(im.bands, 3) << type;
    EXPECT_EQ(im.At(20, 20), 0x808080u) << type;
  }
  ASSERT_EQ(Run("Set Window " + id_ + " Export TrueColor Off"), 0u);
  const std::string jpeg = Path("grey.jpg");
  ASSERT_EQ(Run("Save Window " + id_ + " As \"" + jpeg + "\" Type \"JPEG\""), 0u);
  Image im;
  ASSERT_TRUE(ReadImage(jpeg, &im));
  EXPECT_EQ(im.bands, 3);
}

int DrawVerticalHatch(FwObject, FwObject target, const IntRect *r, const IntRect *, void *) {
  FwBrush hatch{4, 0x0000FF};  // one blue column in every eight
  FwPen none{0, 1, 0, 0};
  SetPen(target, &none);
  SetBrush(target, &hatch);
  IntRect all{0, 0, r->x2 + 1, r->y2 + 1};
  DrawIntRect(target, &all);
  return 1;
}

// The distance between the hatch's lines along row 5 (0 when there are fewer than two).
int HatchPeriod(const Image &im) {
  std::vector<int> starts;
  for (int x = 0; x < im.width; ++x)
    if (im.At(x, 5) == 0x0000FFu && (x == 0 || im.At(x - 1, 5) != 0x0000FFu)) starts.push_back(x);
  return starts.size() < 2 ? 0 : starts[1] - starts[0];
}

// Patterns keep their screen size in an export at a higher resolution.
TEST_F(SaveWindow, BrushPatternsScaleWithTheResolution) {
  SetWindowOutputDrawer(kWinGraph, DrawVerticalHatch);
  struct Case {
    int resolution, period;
  } cases[] = {{96, 8}, {288, 24}};
  for (const Case &c : cases) {
    const std::string file = Path("hatch.png");
    ASSERT_EQ(Run("Save Window " + id_ + " As \"" + file + "\" Type \"PNG\" Width 1 Units \"in\" "
                  "Height 0.5 Units \"in\" Resolution " + std::to_string(c.resolution)), 0u);
    Image im;
    ASSERT_TRUE(ReadImage(file, &im));
    EXPECT_EQ(HatchPeriod(im), c.period) << c.resolution;
  }
}

}  // namespace save_window_test
}  // namespace
