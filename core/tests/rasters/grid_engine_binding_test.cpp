// Binding the grid engine library: the 39 entry points bound all or none, the library loaded
// only by its full path in the program's folder, the engine made on first use and looked for
// again after a failure, and which handler serves a grid.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "foundation/error_stack.h"
#include "rasters/grid_engine.h"
#include "foundation/message_ids.h"
#include "grid_engine_support.h"
#include "rasters/raster_engine.h"
#include "rasters/raster_images.h"
#include "test_support.h"

namespace {
namespace grid_engine_binding_test {

// The tests point the loader at chosen folders and compare the holder's table with what dlopen and
// dlsym report. Word 0 holds the library's module and is null when binding failed; the entry
// points follow it, in the order of the names array. EngineFolder scopes the folder override,
// IsLoaded tells whether a library stayed in the process, and Posted searches the error stack,
// which has to be cleared before the call being checked. The engine made on first use outlives a
// test, so the case without a library runs in a child process.
bool IsLoaded(const std::string &path) {
  // RTLD_NOLOAD yields a handle only if the library is already resident, so asking never loads it.
  // A handle obtained this way still adds a reference, which the dlclose below gives back;
  // otherwise the check itself would keep the library loaded.
  void *m = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
  if (!m) return false;
  dlclose(m);
  return true;
}

bool Posted(unsigned id) {
  for (const cvtest::PostedError &e : cvtest::PostedErrors())
    if (e.id == id) return true;
  return false;
}

// Clears the override when the scope ends, even if a failed ASSERT leaves the test early. It does
// not bring back an earlier override, so these objects are not meant to be nested.
struct EngineFolder {
  explicit EngineFolder(const std::string &folder) { cv::SetEngineLibraryFolder(folder); }
  ~EngineFolder() { cv::SetEngineLibraryFolder(""); }
};

TEST(GridEngineBinding, LibraryLackingOneEntryLeavesTheHolderUnboundAndTheLibraryFreed) {
  const std::string folder = cvtest::GridEngineLackingEntryFolder();
  const std::string path = folder + "/cvgrid.so";
  // The library itself loads and has the other 34 entries.
  void *m = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  // Loading the library directly first shows that the failed binding below comes from the missing
  // entry, not from a file that cannot be loaded.
  ASSERT_NE(m, nullptr) << dlerror();
  EXPECT_NE(dlsym(m, "GE_OpenGrid"), nullptr);
  EXPECT_NE(dlsym(m, "GE_SetNameOfOptionalHillshadeFile"), nullptr);
  EXPECT_EQ(dlsym(m, "GE_GetNameOfHillshadeFile"), nullptr);
  // The test's own reference has to go before the holder is made, or the later IsLoaded check
  // would see this one and not what the binding left behind.
  dlclose(m);
  ASSERT_FALSE(IsLoaded(path));

  EngineFolder use(folder);
  cv::GridEngineHolder *holder = cv::NewGridEngineHolder();
  ASSERT_NE(holder, nullptr);
  ASSERT_NE(holder->table, nullptr);
  EXPECT_FALSE(cv::IsGridEngineBound(holder));
  EXPECT_EQ(holder->table->words[0], nullptr);
  // The entries found before the missing one stay, unusable behind word 0.
  EXPECT_NE(holder->table->words[cv::kGridWord_GE_OpenGrid], nullptr);
  // The lookup goes by word 0 first: it answers null although the word for this entry is filled.
  EXPECT_EQ(cv::BoundGridEntry<cv::GE_OpenGrid_Fn>(holder, cv::kGridWord_GE_OpenGrid), nullptr);
  EXPECT_FALSE(IsLoaded(path));
  cv::FreeGridEngineHolder(holder);
}

TEST(GridEngineBinding, TheLibraryBindsEveryEntryPointInWordOrder) {
  EngineFolder use(cvtest::GridEngineProgramFolder());
  cv::GridEngineHolder *holder = cv::NewGridEngineHolder();
  ASSERT_TRUE(cv::IsGridEngineBound(holder));
  void *module = holder->table->words[0];
  // Word 0 is the module, so names are shifted by one: names[0], GE_OpenGrid, belongs to words[1].
  for (int word = 1; word < cv::kGridEngineTableWords; ++word) {
    SCOPED_TRACE(cv::kGridEngineEntryNames[word - 1]);
    // Comparing addresses catches two entries bound in swapped order, which a null check alone
    // would let through.
    EXPECT_EQ(holder->table->words[word], dlsym(module, cv::kGridEngineEntryNames[word - 1]));
    EXPECT_NE(holder->table->words[word], nullptr);
  }
  EXPECT_STREQ(cv::kGridEngineEntryNames[0], "GE_OpenGrid");
  EXPECT_STREQ(cv::kGridEngineEntryNames[34], "GE_GetNameOfHillshadeFile");
  // A bound table is not bound again.
  EXPECT_FALSE(cv::BindGridEngine(holder));
  EXPECT_EQ(holder->table->words[0], module);
  // Through the table: the dimensions of a grid.
  auto open = cv::BoundGridEntry<cv::GE_OpenGrid_Fn>(holder, cv::kGridWord_GE_OpenGrid);
  auto dimensions = cv::BoundGridEntry<cv::GE_GetDimensions_Fn>(holder, cv::kGridWord_GE_GetDimensions);
  auto close = cv::BoundGridEntry<cv::GE_CloseGrid_Fn>(holder, cv::kGridWord_GE_CloseGrid);
  cv::CvGridHandle h = nullptr;
  ASSERT_EQ(open(cvtest::GridFixture("heights.asc").c_str(), cv::CV_GRID_OPEN_VALUES, &h), 1);
  std::int32_t columns = 0, rows = 0;
  EXPECT_EQ(dimensions(h, &columns, &rows), 1);
  EXPECT_EQ(columns, 6);
  EXPECT_EQ(rows, 5);
  EXPECT_EQ(close(&h), 1);
  EXPECT_EQ(h, nullptr);
  cv::FreeGridEngineHolder(holder);
}

TEST(GridEngineBinding, ALibraryPlantedInTheCurrentFolderIsNotLoaded) {
  const std::string empty = cvtest::FreshFolder("grid-engine-empty");
  const std::string planted = cvtest::FreshFolder("grid-engine-planted");
  // A complete, loadable library is planted, so a search of the current folder would bind it and
  // fail the test.
  std::filesystem::copy_file(cvtest::GridEngineProgramFolder() + "/cvgrid.so", planted + "/cvgrid.so");
  const std::string before = std::filesystem::current_path().string();
  ASSERT_EQ(::chdir(planted.c_str()), 0);
  {
    EngineFolder use(empty);
    // The folder is passed without a trailing slash, and EngineLibraryFolder supplies it, so the
    // library name can be appended directly.
    EXPECT_EQ(cv::EngineLibraryFolder() + cv::kGridEngineLibraryName, empty + "/cvgrid.so");
    cv::GridEngineHolder *holder = cv::NewGridEngineHolder();
    EXPECT_FALSE(cv::IsGridEngineBound(holder));
    cv::FreeGridEngineHolder(holder);
    EXPECT_FALSE(IsLoaded(planted + "/cvgrid.so"));
  }
  {
    // A folder given relative would be the current one: refused, not searched.
    EngineFolder use(".");
    void *module = nullptr;
    EXPECT_FALSE(cv::LoadEngineLibrary(cv::kGridEngineLibraryName, &module));
    EXPECT_EQ(module, nullptr);
    cv::GridEngineHolder *holder = cv::NewGridEngineHolder();
    EXPECT_FALSE(cv::IsGridEngineBound(holder));
    cv::FreeGridEngineHolder(holder);
    EXPECT_FALSE(IsLoaded(planted + "/cvgrid.so"));
  }
  ASSERT_EQ(::chdir(before.c_str()), 0);
  // The program's own folder otherwise, by its full path.
  const std::string path = cv::EngineLibraryFolder() + cv::kGridEngineLibraryName;
  EXPECT_EQ(path, cvtest::GridEngineProgramFolder() + "/cvgrid.so");
  EXPECT_EQ(path.front(), '/');
}

// What a process without the library meets, then finds once the library is there.
[[noreturn]] void MissingEngineThenFound(const std::string &empty) {
  // Each check has its own bit, so the exit status tells which ones failed: 10 is 2 + 8, no
  // message posted and no engine found afterwards.
  int failures = 0;
  cv::SetEngineLibraryFolder(empty);
  if (cv::GetGridEngine()) failures |= 1;
  cv::RasterImageState state{};
  double lo = 0;
  double hi = 0;
  cv::ClearErrors();
  if (cv::GetGridValueRange(&state, &lo, &hi) != 0 || !Posted(cv::kMsgRasterEngineUnavailable))
    failures |= 2;
  int count = 0;
  if (cv::CountGridWriteHandlers(1, &count) != 0) failures |= 4;
  cv::SetEngineLibraryFolder("");
  if (!cv::GetGridEngine()) failures |= 8;
  // The same call that answered 0 above must now succeed, so the earlier failure was not
  // remembered.
  if (cv::CountGridWriteHandlers(1, &count) != 1 || count < 3) failures |= 16;
  std::exit(failures);
}

// In a process of its own: the engine must not have been made yet.
TEST(GridEngineBinding, AMissingEngineIsReportedAndLookedForAgainAtTheNextCall) {
  // The threadsafe style runs the test program anew for the child. A plain fork would inherit an
  // engine that an earlier test had already made in this process.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const std::string empty = cvtest::FreshFolder("grid-engine-none");
  EXPECT_EXIT(MissingEngineThenFound(empty), ::testing::ExitedWithCode(0), "");
}

TEST(GridEngineBinding, AGridCallWithoutImageOrGridPosts1955) {
  // With the engine present, the failures below can only be about the missing image or grid, not
  // about an unavailable library.
  ASSERT_NE(cv::GetGridEngine(), nullptr);
  double lo = 0, hi = 0;
  cv::ClearErrors();
  EXPECT_EQ(cv::GetGridValueRange(nullptr, &lo, &hi), 0);
  EXPECT_TRUE(Posted(cv::kMsgNoRasterImage));
  // The next call is expected to post the same message, so one left over from the previous call
  // would make its check pass wrongly.
  cv::ClearErrors();
  cv::RasterImageState image{};   // an image, not a grid
  EXPECT_EQ(cv::SetGridNullTransparent(&image), 0);
  EXPECT_TRUE(Posted(cv::kMsgNoRasterImage));
  cv::ClearErrors();
  EXPECT_EQ(cv::GetTableGridHandle(nullptr), nullptr);
  EXPECT_TRUE(Posted(cv::kMsgNoRasterImage));
  // No table: relief shading can be added.
  EXPECT_EQ(cv::CanAddGridHillshade(nullptr), 1);
}

TEST(GridEngineBinding, TheEnginesOwnHandlerNameComparesWithoutLetterCase) {
  struct Case {
    const char *name;
    bool own;
  } cases[] = {
      {"cvgrid.so", true},       {"CVGRID.SO", true},        {"/opt/corvane/bin/CvGrid.So", true},
      {"libgdal.so.32", false},  {"cvgrid.so.1", false},     {"cvgrid", false},
      {"", false},               {nullptr, false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name ? c.name : "(null)");
    // Zero means equal, as with strcmp. Folders before the name are ignored, but the rest must
    // match whole: "cvgrid.so.1" and "cvgrid" both differ, and a null name is accepted as
    // different.
    EXPECT_EQ(cv::CompareGridHandlerName(c.name) == 0, c.own);
  }
}

TEST(GridEngineBinding, GridsGdalReadsAreServedByAnotherHandler) {
  EXPECT_NE(cv::IsGridOfOtherHandler(cvtest::GridFixture("heights.asc").c_str()), 0);
  EXPECT_NE(cv::IsGridOfOtherHandler(cvtest::GridFixture("heights_f32.tif").c_str()), 0);
  const std::string folder = cvtest::FreshFolder("grid-handler");
  // The extension alone does not make a grid: an empty file, plain text and an absent path, all
  // named .grd, each answer 0.
  cvtest::WriteWhole(folder + "/empty.grd", "");
  cvtest::WriteWhole(folder + "/text.grd", "not a grid at all\n");
  EXPECT_EQ(cv::IsGridOfOtherHandler((folder + "/empty.grd").c_str()), 0);
  EXPECT_EQ(cv::IsGridOfOtherHandler((folder + "/text.grd").c_str()), 0);
  EXPECT_EQ(cv::IsGridOfOtherHandler((folder + "/absent.grd").c_str()), 0);
}

}  // namespace grid_engine_binding_test
}  // namespace
