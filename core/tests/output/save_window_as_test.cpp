// The Save Window As command with scripted answers: the save dialog's type and name, the
// options dialog's size and resolution, the composed statement run (a file name holding
// quotes stays one name), Cancel in either dialog running nothing, the proposed name
// following the type used last, and the options dialog's arithmetic (proportions kept,
// resolution lowered until the size fits, a bad resolution put back).
#include <gtest/gtest.h>

#include <gdal.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "settings/default_directories.h"
#include "foundation/error_stack.h"
#include "foundation/res_string.h"
#include "language/interpreter/interpreter.h"
#include "tables/open_tables.h"
#include "tables/table_versions.h"
#include "foundation/message_ids.h"
#include "shapes_window.h"
#include "test_support.h"
#include "foundation/paths.h"
#include "output/window_export.h"
#include "windows/registry/window_registry.h"
#include "platform/framework/fw_dialogs.h"

using namespace cv;

namespace {

constexpr unsigned kSaveDialog = 2582;
constexpr int kTypeList = 1136;
constexpr int kFileName = 1152;
constexpr int kPngPosition = 7;   // in the image type list
constexpr int kJpegPosition = 5;

bool Exists(const std::string &path) { return std::ifstream(path).good(); }

// The size GDAL reads from a file (0 x 0 when it cannot open it).
std::pair<int, int> ImageSize(const std::string &path, std::string *driver = nullptr) {
  GDALAllRegister();
  GDALDatasetH ds = GDALOpen(path.c_str(), GA_ReadOnly);
  if (!ds) return {0, 0};
  const std::pair<int, int> size{GDALGetRasterXSize(ds), GDALGetRasterYSize(ds)};
  if (driver) *driver = GDALGetDriverShortName(GDALGetDatasetDriver(ds));
  GDALClose(ds);
  return size;
}

class SaveWindowAs : public cvtest::ShapesWindowTest {
 protected:
  SaveWindowAs() : ShapesWindowTest(240, 160) {}
  void SetUp() override {
    ShapesWindowTest::SetUp();
    folder_ = Path("save_as_" + std::to_string(++round_));
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
    SetDefaultDirectory(22, (folder_ + "/").c_str());
    SetLastExportType(kExportBmp);
    SetExportResolution(96);
  }
  void TearDown() override {
    ClearScriptedDialogs();
    ShapesWindowTest::TearDown();
  }
  std::string folder_;
  static inline int round_ = 0;
};

TEST_F(SaveWindowAs, TheComposedStatementSavesUnderANameHoldingQuotes) {
  // The file dialog reads quotes in its name field as the quoting of several names, so
  // the quotes come with the folder: the statement must keep the whole path one name.
  const std::string quoted = folder_ + "/say \"cheese\" Type \"BMP";
  std::filesystem::create_directories(quoted);
  SetDefaultDirectory(22, (quoted + "/").c_str());
  const std::string name = quoted + "/pic.png";
  PushScriptedDialog({kSaveDialog, {FwSelect(kTypeList, kPngPosition), FwType(kFileName, "pic.png"), FwPress(1)}});
  PushScriptedDialog({kSaveWindowDialog, {FwType(12, "192"), FwPress(1)}});
  ClearErrors();
  ASSERT_EQ(SaveWindowToFile(window_), 1);
  EXPECT_EQ(ScriptedDialogsLeft(), 0u);
  EXPECT_EQ(GetErrorStack()->postCount, 0);
  std::string driver;
  EXPECT_EQ(ImageSize(name, &driver), std::make_pair(480, 320));  // twice the window at 192
  EXPECT_EQ(driver, "PNG");
  EXPECT_EQ(LastExportType(), kExportPng);
  EXPECT_EQ(ExportResolution(), 192);
  // Nothing else was written: the quotes did not end the name.
  int files = 0;
  for (const auto &entry : std::filesystem::recursive_directory_iterator(folder_))
    files += entry.is_regular_file();
  EXPECT_EQ(files, 1);
}

// The type chosen in the list is the type written: a name typed with another type's
// extension keeps its name and the user is warned which type the file holds.
TEST_F(SaveWindowAs, ANameWithAnotherTypesExtensionIsWrittenAsTheChosenTypeWithAWarning) {
  const std::string name = folder_ + "/x.png";
  PushScriptedDialog({kSaveDialog, {FwType(kFileName, "x.png"), FwPress(1)}});
  PushScriptedDialog({kSaveWindowDialog, {FwPress(1)}});
  ClearErrors();
  ASSERT_EQ(SaveWindowToFile(window_), 1);
  std::string driver;
  ImageSize(name, &driver);
  EXPECT_EQ(driver, "BMP");
  EXPECT_NE(cvtest::TakeShownMessages().find(
                "The name ends in .png, the extension of another type: the file is written as BMP"),
            std::string::npos);
  ClearErrors();
}

// The warning about the extension is shown before the options dialog opens: posted and
// left for later, it came up over the options dialog at the user's first click there and
// took the keys typed into the dialog's fields.
std::string g_shownBeforeOptions;
bool g_optionsOpened = false;
void NoteMessagesAtOptions(FwObject dialog, int) {
  if (GetFwDialogTemplateId(dialog) != kSaveWindowDialog) return;
  g_optionsOpened = true;
  g_shownBeforeOptions = cvtest::TakeShownMessages();
}

TEST_F(SaveWindowAs, TheExtensionWarningIsShownBeforeTheOptionsDialogOpens) {
  PushScriptedDialog({kSaveDialog, {FwType(kFileName, "early.png"), FwPress(1)}});
  PushScriptedDialog({kSaveWindowDialog, {FwPress(1)}});
  ClearErrors();
  cvtest::TakeShownMessages();
  g_shownBeforeOptions.clear();
  g_optionsOpened = false;
  SetFwDialogObservers(NoteMessagesAtOptions, nullptr);
  const int saved = SaveWindowToFile(window_);
  SetFwDialogObservers(nullptr, nullptr);
  ASSERT_EQ(saved, 1);
  ASSERT_TRUE(g_optionsOpened);
  EXPECT_NE(g_shownBeforeOptions.find("The name ends in .png"), std::string::npos) << g_shownBeforeOptions;
  // Shown once: nothing of it is left to come up later.
  EXPECT_EQ(cvtest::TakeShownMessages().find("The name ends in .png"), std::string::npos);
  EXPECT_EQ(GetErrorStack()->postCount, 0);
  ClearErrors();
}

// A name typed with double quotes in it is one name, taken whole: the quotes do not cut
// it into a file "q" somewhere else.
TEST_F(SaveWindowAs, ATypedNameHoldingQuotesIsTakenWhole) {
  struct Case {
    const char *typed;
    const char *file;  // written in the folder
  } cases[] = {
      {"say \"q\".bmp", "say \"q\".bmp"},
      {"\"quoted.bmp\"", "quoted.bmp"},  // quoted whole: the text between the quotes
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.typed);
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
    PushScriptedDialog({kSaveDialog, {FwType(kFileName, c.typed), FwPress(1)}});
    PushScriptedDialog({kSaveWindowDialog, {FwPress(1)}});
    ClearErrors();
    EXPECT_EQ(SaveWindowToFile(window_), 1);
    EXPECT_EQ(ScriptedDialogsLeft(), 0u);
    EXPECT_TRUE(Exists(folder_ + "/" + c.file));
    int files = 0;
    for (const auto &entry : std::filesystem::recursive_directory_iterator(folder_))
      files += entry.is_regular_file();
    EXPECT_EQ(files, 1);
    ClearScriptedDialogs();
  }
}

TEST_F(SaveWindowAs, CancelInEitherDialogRunsNothing) {
  PushScriptedDialog({kSaveDialog, {FwType(kFileName, folder_ + "/a.bmp"), FwPress(2)}});
  EXPECT_EQ(SaveWindowToFile(window_), 0);
  PushScriptedDialog({kSaveDialog, {FwType(kFileName, folder_ + "/b.bmp"), FwPress(1)}});
  PushScriptedDialog({kSaveWindowDialog, {FwType(12, "300"), FwPress(2)}});
  EXPECT_EQ(SaveWindowToFile(window_), 0);
  EXPECT_EQ(ScriptedDialogsLeft(), 0u);
  EXPECT_FALSE(Exists(folder_ + "/a.bmp"));
  EXPECT_FALSE(Exists(folder_ + "/b.bmp"));
  EXPECT_EQ(ExportResolution(), 96);  // the cancelled resolution is not kept
  // Only document windows are saved.
  AppWindowCreate a;
  a.type = kWinMessage;
  a.rect[2] = a.rect[3] = 50;
  const FwObject message = CreateAppWindow(&a);
  ClearErrors();
  EXPECT_EQ(SaveWindowToFile(message), 0);
  EXPECT_EQ(GetErrorStack()->entries[0].id, 924u);
  ClearErrors();
  EXPECT_EQ(SaveWindowTypeListFlags(window_), 0x400u);  // no GeoTIFF for a graph
}

TEST_F(SaveWindowAs, TheProposedNameTakesTheExtensionOfTheTypeUsedLast) {
  // Accepting the proposal: the image folder and the general name of a new file as a .bmp
  // name the first time, whatever window is saved.
  PushScriptedDialog({kSaveDialog, {FwPress(1)}});
  PushScriptedDialog({kSaveWindowDialog, {FwPress(1)}});
  ASSERT_EQ(SaveWindowToFile(window_), 1);
  std::string bmp;
  for (const auto &entry : std::filesystem::directory_iterator(folder_)) bmp = entry.path().string();
  ASSERT_EQ(std::filesystem::path(bmp).extension(), ".bmp");
  EXPECT_EQ(std::filesystem::path(bmp).stem().string(), "Untitled");
  EXPECT_EQ(ImageSize(bmp), std::make_pair(240, 160));
  // A JPEG saved under another name, then the proposal ends in the JPEG extension.
  PushScriptedDialog({kSaveDialog, {FwSelect(kTypeList, kJpegPosition), FwType(kFileName, folder_ + "/other.jpg"),
                                    FwPress(1)}});
  PushScriptedDialog({kSaveWindowDialog, {FwPress(1)}});
  ASSERT_EQ(SaveWindowToFile(window_), 1);
  EXPECT_EQ(LastExportType(), kExportJpeg);
  PushScriptedDialog({kSaveDialog, {FwPress(1)}});
  PushScriptedDialog({kSaveWindowDialog, {FwPress(1)}});
  ASSERT_EQ(SaveWindowToFile(window_), 1);
  const std::string proposed = std::filesystem::path(bmp).replace_extension(".jpg").string();
  std::string driver;
  EXPECT_EQ(ImageSize(proposed, &driver), std::make_pair(240, 160)) << proposed;
  EXPECT_EQ(driver, "JPEG");
}

// A window whose picture has a size of its own (a layout: its pages, whatever its window
// shows of them) is saved at that size, not at its window's.
int PagesOfThreeByTwoInches(FwObject, int *width, int *height) {
  *width = 288;
  *height = 192;
  return 1;
}

TEST_F(SaveWindowAs, AWindowWithAPictureSizeOfItsOwnIsSavedAtIt) {
  int type = 0;
  GetWindowTypeAndData(window_, &type, nullptr);
  SetWindowOutputSize(type, PagesOfThreeByTwoInches);
  const std::string name = folder_ + "/pages.png";
  PushScriptedDialog({kSaveDialog, {FwSelect(kTypeList, kPngPosition), FwType(kFileName, "pages.png"), FwPress(1)}});
  PushScriptedDialog({kSaveWindowDialog, {FwPress(1)}});
  ClearErrors();
  const int saved = SaveWindowToFile(window_);
  SetWindowOutputSize(type, nullptr);
  ASSERT_EQ(saved, 1);
  EXPECT_EQ(ImageSize(name), std::make_pair(288, 192));  // the window is 240 x 160
}

TEST_F(SaveWindowAs, OptionsKeepProportionsAndFitTheTypesLimits) {
  MoveAppWindow(window_, 0, 0, 800, 600);
  struct Case {
    const char *name;
    int type, resolution;
    std::vector<FwScriptStep> steps;
    int width, height, finalResolution, custom;
    bool tooLarge;   // message 1250 shown
  };
  const Case cases[] = {
      {"window size", kExportPng, 96, {}, 800, 600, 96, 0, false},
      // The window is 8.33 inches wide as the field shows it (two decimals show one
      // screen pixel): 19992 pixels at 2400 fit the raster limit of 20000, 20825 at 2500
      // do not, and the resolution comes down by 20 until they do.
      {"2400 ppi fits", kExportPng, 2400, {}, 19992, 14994, 2400, 0, false},
      {"2500 ppi is lowered", kExportPng, 2500, {}, 19992, 14994, 2400, 0, false},
      {"width in pixels", kExportPng, 96, {FwType(13, "1000")}, 1000, 750, 96, 1, false},
      {"height in pixels", kExportPng, 96, {FwType(15, "300")}, 400, 300, 96, 1, false},
      {"pixels clamped", kExportPng, 96, {FwType(13, "90000")}, 20000, 15000, 96, 1, false},
      // The paper size (8.33 inches as shown) stays; the pixels follow the resolution.
      {"resolution", kExportPng, 96, {FwType(12, "192")}, 1599, 1199, 192, 0, false},
      {"bad resolution", kExportPng, 96, {FwType(12, "many"), FwType(12, "0")}, 800, 600, 96, 0, false},
      {"paper width", kExportPng, 96, {FwType(6, "4")}, 384, 288, 96, 1, false},
      {"back to window size", kExportPng, 96, {FwType(13, "1000"), FwPress(4)}, 800, 600, 96, 0, false},
      // Metafiles reach further than rasters.
      {"metafile limits", kExportEmf, 2500, {}, 20825, 15619, 2500, 0, false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    SaveWindowOptions o;
    o.window = window_;
    o.type = c.type;
    o.resolution = c.resolution;
    o.paperUnits = 2;
    FwDialogScript script{kSaveWindowDialog, c.steps};
    script.steps.push_back(FwPress(1));
    PushScriptedDialog(script);
    cvtest::TakeShownMessages();
    ASSERT_EQ(RunSaveWindowOptions(&o), 1);
    EXPECT_EQ(ScriptedDialogsLeft(), 0u);
    EXPECT_EQ(o.imageWidth, c.width);
    EXPECT_EQ(o.imageHeight, c.height);
    EXPECT_EQ(o.resolution, c.finalResolution);
    EXPECT_EQ(o.customSize, c.custom);
    EXPECT_EQ(cvtest::TakeShownMessages().find(LoadResString(kMsgExportSizeCannotFit)) != std::string::npos,
              c.tooLarge);
  }
}

TEST_F(SaveWindowAs, MenuCommandSavesTheFrontWindow) {
  ActivateAppWindow(window_);
  const std::string name = folder_ + "/menu.png";
  PushScriptedDialog({kSaveDialog, {FwSelect(kTypeList, kPngPosition), FwType(kFileName, name), FwPress(1)}});
  PushScriptedDialog({kSaveWindowDialog, {FwType(13, "120"), FwPress(1)}});
  ASSERT_EQ(Run("Run Menu Command 609"), 0u);
  EXPECT_EQ(ImageSize(name), std::make_pair(120, 80));
  // Cancelled: the command ran, nothing was written.
  PushScriptedDialog({kSaveDialog, {FwPress(2)}});
  EXPECT_EQ(Run("Run Menu Command 609"), 0u);
}

// A map whose system has a code is offered GeoTIFF; its image carries the map's
// georeference, and the raster table it asks for is registered through a composed
// Register Table statement.
TEST_F(SaveWindowAs, MapsAreOfferedGeoTiffAndRegisterTheirImage) {
  InitUserFolders();  // the projection file that gives the map's code is a support file
  for (const char *ext : {".tab", ".dat", ".map", ".id"}) {
    const std::string to = folder_ + "/states" + ext;
    std::filesystem::copy_file(cvtest::FixturePath(std::string("us/states") + ext), to);
    std::filesystem::permissions(to, std::filesystem::perms::owner_write, std::filesystem::perm_options::add);
  }
  struct CloseTables {
    ~CloseTables() { cv::RunStatementQuiet("Close All", 0); }
  } closeTables;
  ASSERT_EQ(Run("Open Table \"" + folder_ + "/states.tab\" As save_as_states"), 0u);
  ASSERT_EQ(Run("Map From save_as_states Width 3 Units \"in\" Height 2 Units \"in\""), 0u);
  const FwObject map = GetFrontDocWindow();
  ASSERT_NE(map, 0);
  EXPECT_EQ(SaveWindowTypeListFlags(map), 0x04000000u);
  const std::string name = folder_ + "/states_map.tif";
  constexpr int kGeoTiffPosition = 8;  // in the list with GeoTIFF
  PushScriptedDialog({kSaveDialog, {FwSelect(kTypeList, kGeoTiffPosition), FwType(kFileName, name), FwPress(1)}});
  PushScriptedDialog({kSaveWindowDialog, {FwType(13, "400"), FwPress(19), FwPress(1)}});
  ClearErrors();
  cvtest::TakeShownMessages();
  SaveWindowToFile(map);
  EXPECT_EQ(ScriptedDialogsLeft(), 0u);
  EXPECT_EQ(LastExportType(), kExportGeoTiff);
  std::string driver;
  const std::pair<int, int> size = ImageSize(name, &driver);
  EXPECT_EQ(driver, "GTiff");
  EXPECT_EQ(size.first, 400);
  GDALAllRegister();
  GDALDatasetH ds = GDALOpen(name.c_str(), GA_ReadOnly);
  ASSERT_NE(ds, nullptr);
  double geo[6] = {};
  EXPECT_EQ(GDALGetGeoTransform(ds, geo), CE_None);
  EXPECT_LT(geo[0], -100);  // the west of the map's view, in degrees
  GDALClose(ds);
  // The composed registration writes the image's raster table beside it, its corners tied
  // to the map's coordinates, and the table opens and draws in a map of its own.
  const std::string shown = cvtest::TakeShownMessages();
  EXPECT_EQ(shown, "");
  const std::string tab = folder_ + "/states_map.TAB";
  const std::string definition = cvtest::ReadWhole(tab);
  EXPECT_NE(definition.find("Type \"RASTER\""), std::string::npos) << tab << ": " << definition;
  EXPECT_NE(definition.find("(0,0)"), std::string::npos) << definition;
  ASSERT_EQ(Run("Open Table \"" + tab + "\" As states_image"), 0u);
  ASSERT_EQ(Run("Map From states_image"), 0u);
  const std::string png = folder_ + "/states_image.png";
  EXPECT_EQ(Run("Save Window FrontWindow() As \"" + png + "\" Type \"PNG\""), 0u);
  EXPECT_TRUE(std::filesystem::exists(png));
  cv::TableRecord *image = nullptr;
  ASSERT_TRUE(cv::FindOpenTable("states_image", &image, nullptr));
  EXPECT_TRUE(cv::IsRasterTable(image));
  ClearErrors();
}

}  // namespace
