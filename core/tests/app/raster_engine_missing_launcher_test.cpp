// Opening files as tables when the raster engine library cannot be loaded: an installation
// whose program folder lacks cvraster.so (a copy of the launcher in a folder of its own, its
// lib/ the build's files). An image says in one line that the engine is missing, naming the
// library it looked for; a file that is not there is only not found; a registered image's
// table says the engine is not available; with the engine beside the program the image opens.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app_support.h"
#include "test_support.h"

namespace {
namespace raster_engine_missing_launcher_test {

namespace fs = std::filesystem;

TEST(RasterEngineMissingLauncher, AnImageSaysOneLineNamingTheLibrary) {
  const std::string dir = cvtest::FreshFolder("raster_engine_missing");
  const std::string bin = dir + "/install/bin/", lib = dir + "/install/lib/";
  fs::create_directories(bin);
  fs::create_directories(lib);
  const std::string program = bin + "zodavozi";
  fs::copy_file(std::string(CV_BINARY_DIR) + "/bin/zodavozi", program);
  for (const auto &e : fs::directory_iterator(std::string(CV_BINARY_DIR) + "/lib"))
    fs::create_symlink(e.path(), lib + e.path().filename().string());
  fs::copy_file(std::string(CV_SOURCE_DIR) + "/core/tests/rasters/data/rgb.tif", dir + "/rgb.tif");
  const std::string env = "XDG_CONFIG_HOME='" + dir + "/config' HOME='" + dir + "/home'";
  // The registered image's table, written by the build's own launcher, which has the engine.
  const auto reg = apptest::RunLauncher(
      "-nosplash", "Register Table \"" + dir + "/rgb.tif\" Type \"RASTER\" Into \"" + dir + "/rgb.tab\"\n", env, dir);
  ASSERT_EQ(reg.err, "");
  const struct {
    const char *statement;
    std::string said;
  } cases[] = {
      {"Open Table \"rgb.tif\"", "File rgb.tif is no table, and it cannot be read as an image: the raster engine " +
                                     bin + "cvraster.so cannot be loaded.\n"},
      {"Open Table \"absent.tif\"", "File not found: " + dir + "/absent.tif\n"},
      {"Open Table \"rgb.tab\"", "The raster or grid engine is not available.\n"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.statement);
    const auto r = apptest::RunProgram(program, "-nosplash", std::string(c.statement) + "\nPrint \"after\"\n", env, dir);
    EXPECT_EQ(apptest::MessageTexts(r.err), "Error: " + c.said) << r.err;
    EXPECT_EQ(r.out, "after\n");
  }
  // With the engine beside the program the same image opens.
  fs::copy_file(std::string(CV_BINARY_DIR) + "/bin/cvraster.so", bin + "cvraster.so");
  const auto r = apptest::RunProgram(program, "-nosplash", "Open Table \"rgb.tif\"\nPrint TableInfo(1, 1)\n", env, dir);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out, "rgb\n");
}

}  // namespace raster_engine_missing_launcher_test
}  // namespace
