// The binding's side of the raster operations, against an engine of the test's own that
// records what it is asked: argument checks, messages, the state record's fields, and the
// library found again after it was missing.
#include <gtest/gtest.h>

#include <filesystem>

#include "foundation/error_stack.h"
#include "rasters/raster_drawing.h"
#include "rasters/raster_engine.h"
#include "rasters_support.h"
#include "foundation/system_services.h"
#include "test_support.h"

namespace {
namespace raster_image_binding_test {

// Holds both the answers a test wants from the fake engine and the arguments the fake was given.
// The defaults describe a successful open of a type 3 image.
struct Calls {
  int open = 0, info = 0, colourMode = 0, lastErrorCode = 0, openResult = 1, infoType = 3;
  bool openGivesHandle = true, copyFails = false;
  // These start at -1 because 0 is a value the binding can really pass, so a drawing that never
  // reached the engine can be told from one with no keep flag.
  int drawKeep = -1, drawMode = -1;
  std::uint32_t drawColour = 0;
  std::int64_t total = -1, image = -1;
  int endCopy = 0;
  std::uint8_t pointColour[3] = {0x11, 0x22, 0x33};
  CvRasterRect pickSource{};
};
// The operations are lambdas without captures, as plain function pointers require, so they can
// reach their record only through a global. SetUp resets it before each test.
Calls g_calls;
// Only the addresses matter: they serve as two distinct handles, one for the opened image and one
// for its copy.
int g_handle = 0, g_copyHandle = 0;

// The table is static because the binding is given its address and uses it after SetUp returns. It
// starts zeroed, so an operation not assigned below is a null pointer; a test that needs another
// operation must add it here first.
const CvRasterEngine &FakeEngine() {
  static CvRasterEngine e = [] {
    CvRasterEngine x{};
    x.version = [] { return int32_t{CV_RASTER_ENGINE_VERSION}; };
    x.getInfo = [](void *, CvRasterInfo *i) -> int32_t {
      ++g_calls.info;
      // Without the right tag the fake fills in nothing, so a test that reads 300 by 200 also
      // shows that the binding set the tag before asking.
      if (i->tag != CV_RASTER_INFO_TAG) return 0;
      i->width = 300;
      i->height = 200;
      i->type = g_calls.infoType;
      return 1;
    };
    x.open = [](const char *, int32_t, void **slot) -> int32_t {
      ++g_calls.open;
      *slot = g_calls.openGivesHandle ? &g_handle : nullptr;
      // The result and the handle are set independently, so a test can pair success with no
      // handle, or failure with one.
      return g_calls.openResult;
    };
    x.close = [](void **slot) -> int32_t {
      *slot = nullptr;
      return 1;
    };
    x.lastError = [](void *) -> int32_t { return g_calls.lastErrorCode; };
    x.setColourMode = [](void *, int32_t mode) -> int32_t {
      g_calls.colourMode = mode;
      return 1;
    };
    x.beginCopy = [](void *, void **copy) -> int32_t {
      if (g_calls.copyFails) return 0;
      *copy = &g_copyHandle;
      return 1;
    };
    x.endCopy = [](void *, void **slot) -> int32_t {
      ++g_calls.endCopy;
      *slot = nullptr;
      return 1;
    };
    x.setCacheSizes = [](int64_t total, int64_t image) -> int32_t {
      g_calls.total = total;
      g_calls.image = image;
      return 1;
    };
    x.draw = [](void *, const CvRasterDrawRequest *r) -> int32_t {
      // The request is only noted and nothing is drawn, which lets the drawing tests pass 0 for
      // the target.
      g_calls.drawKeep = r->keep;
      g_calls.drawMode = r->transparencyMode;
      g_calls.drawColour = r->transparentColour;
      return 1;
    };
    x.colourAtPoint = [](void *, const CvRasterRect *s, const CvRasterRect *, const CvRasterPoint *,
                         uint8_t rgb[3]) -> int32_t {
      // Kept as received, so any clamping seen in it was done by the binding.
      g_calls.pickSource = *s;
      std::memcpy(rgb, g_calls.pointColour, 3);
      return 1;
    };
    return x;
  }();
  return e;
}

class RasterImageBinding : public ::testing::Test {
 protected:
  void SetUp() override {
    g_calls = Calls{};
    cv::UseRasterEngineOperations(&FakeEngine());
  }
  // The engine table and the library folder are settings of the whole process, and both would
  // otherwise carry over into later tests.
  void TearDown() override {
    cv::ForgetRasterEngine();
    cv::SetEngineLibraryFolder("");
  }
  // The write takes two steps: the first call describes it, and WriteRegistryValue, which has no
  // arguments, carries out what was described. With remove set, the value is deleted and the
  // number does not matter.
  static void WriteCache(const char *name, int value, bool remove = false) {
    cv::PrepareRegistryWrite(cv::kHkeyLocalMachine, cv::kCommonSettingsKey, remove ? name : nullptr, value,
                             name, remove ? cv::kRegDeleteValue : cv::kRegWriteNumber);
    cv::WriteRegistryValue();
  }
};

// Gives the numbers of the posted messages in order. Comparing the whole list checks their count
// too, so tests that provoke several failures clear the errors in between.
std::vector<unsigned> Ids() {
  std::vector<unsigned> ids;
  for (const auto &e : cvtest::PostedErrors()) ids.push_back(e.id);
  return ids;
}

TEST_F(RasterImageBinding, TypeCodesGiveBitsAndColourKinds) {
  // Type 5 is outside the known codes: the open still succeeds and posts nothing, but bits and
  // colour kind are both 0.
  struct Case {
    int type, bits, kind;
  } cases[] = {{1, 8, 2}, {2, 8, 1}, {3, 24, 3}, {4, 1, 0}, {5, 0, 0}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.type);
    g_calls.infoType = c.type;
    cv::RasterTableRecord record;
    ASSERT_EQ(cv::OpenRasterImage("x.tif", &record), 1);
    EXPECT_EQ(record.image->width, 300);
    EXPECT_EQ(record.image->height, 200);
    EXPECT_EQ(record.image->bitsPerPixel, c.bits);
    EXPECT_EQ(record.image->colourKind, c.kind);
    EXPECT_EQ(cv::CloseRasterImage(&record), 1);
  }
  EXPECT_TRUE(Ids().empty());
}

// An answer of 2 is passed on to the caller with the handle kept. The engine is not asked for the
// image's details, so the sizes stay 0, and the record still has to be closed.
TEST_F(RasterImageBinding, AnOpenAnsweringTwoKeepsTheImageUnread) {
  g_calls.openResult = 2;
  cv::RasterTableRecord record;
  EXPECT_EQ(cv::OpenRasterImage("x.tif", &record), 2);
  ASSERT_NE(record.image, nullptr);
  EXPECT_EQ(g_calls.info, 0);
  EXPECT_EQ(record.image->width, 0);
  EXPECT_EQ(record.image->height, 0);
  cv::CloseRasterImage(&record);
}

// Either sign of failure is enough. Result 0 is refused with 1954 even though a handle came back,
// and result 1 without a handle is refused with 1959. The record holds no image afterwards, so
// there is nothing to close.
TEST_F(RasterImageBinding, FailedOpensPostTheirMessageAndKeepNoImage) {
  struct Case {
    int result;
    bool handle;
    unsigned message;
  } cases[] = {{0, true, 1954}, {1, false, 1959}};
  for (const Case &c : cases) {
    cv::ClearErrors();
    g_calls.openResult = c.result;
    g_calls.openGivesHandle = c.handle;
    cv::RasterTableRecord record;
    EXPECT_EQ(cv::OpenRasterImage("x.tif", &record), 0);
    EXPECT_EQ(record.image, nullptr);
    EXPECT_EQ(Ids(), std::vector<unsigned>{c.message});
  }
}

TEST_F(RasterImageBinding, AMissingEngineIsLookedForAgainAtTheNextCall) {
  // Sets aside the fake from SetUp, so the rest of this test looks for the real library.
  cv::ForgetRasterEngine();
  cv::SetEngineLibraryFolder(cvtest::FreshFolder("no-engine"));
  cv::RasterTableRecord record;
  EXPECT_EQ(cv::OpenRasterImage(rastertest::DataPath("rgb.tif").c_str(), &record), 0);
  EXPECT_EQ(Ids(), std::vector<unsigned>{1956});
  EXPECT_EQ(cv::GetRasterEngine(), nullptr);
  cv::ClearErrors();
  cv::SetEngineLibraryFolder("");   // the program's folder, where the library is
  EXPECT_EQ(cv::OpenRasterImage(rastertest::DataPath("rgb.tif").c_str(), &record), 1);
  EXPECT_TRUE(Ids().empty());
  // The real file is 120 wide; the fake would have said 300.
  EXPECT_EQ(record.image->width, 120);
  cv::CloseRasterImage(&record);
  EXPECT_STREQ(std::getenv("ECW_CLOSE_ON_EXIT"), "1");
}

TEST_F(RasterImageBinding, EngineLibrariesLoadOnlyFromTheProgramsFolder) {
  void *module = reinterpret_cast<void *>(1);
  // A name with a folder is looked for in the program's folder by its file name alone.
  EXPECT_TRUE(cv::LoadEngineLibrary("/elsewhere/cvraster.so", &module));
  EXPECT_NE(module, nullptr);
  EXPECT_TRUE(cv::LoadEngineLibrary("cvraster", &module));   // ".so" added
  // The module pointer is still set from the call before, so the null checked next shows that a
  // failed load clears it.
  EXPECT_FALSE(cv::LoadEngineLibrary("libc", &module));        // not on the library path
  EXPECT_EQ(module, nullptr);
}

// With both values absent the defaults 1048576 and 307200 are passed. An image size of 2000000 is
// cut to the total of 1048576, while 4096 and 1024 go through unchanged.
TEST_F(RasterImageBinding, CacheSizesComeFromTheRegistryWithTheImageNeverMoreThanTheTotal) {
  struct Case {
    int total, image;   // -1: absent
    std::int64_t wantTotal, wantImage;
  } cases[] = {{-1, -1, 1048576, 307200}, {1048576, 2000000, 1048576, 1048576}, {4096, 1024, 4096, 1024}};
  for (const Case &c : cases) {
    WriteCache("TotalCacheSize", c.total, c.total < 0);
    WriteCache("ImageCacheSize", c.image, c.image < 0);
    cv::SetRasterCacheSizes();
    EXPECT_EQ(g_calls.total, c.wantTotal);
    EXPECT_EQ(g_calls.image, c.wantImage);
  }
  // TearDown does not touch the registry, so the values are removed here to give later tests the
  // defaults again.
  WriteCache("TotalCacheSize", 0, true);
  WriteCache("ImageCacheSize", 0, true);
}

TEST_F(RasterImageBinding, ReportPostsTheEnginesCodeOnlyWhenThereIsOne) {
  cv::ReportRasterError(&g_handle);
  EXPECT_TRUE(Ids().empty());
  // 70000 does not fit in 16 bits, so a code cut short on its way to the message would show as
  // 4464.
  g_calls.lastErrorCode = 70000;
  cv::ReportRasterError(&g_handle);
  ASSERT_EQ(cvtest::PostedErrors().size(), 1u);
  EXPECT_EQ(cvtest::PostedErrors()[0].id, 1957u);
  EXPECT_EQ(cvtest::PostedErrors()[0].arg1, "70000");
  cv::ClearErrors();
  // With no image there is no engine code to ask for, yet a message is still posted, with its
  // argument left empty.
  cv::ReportRasterError(nullptr);
  ASSERT_EQ(cvtest::PostedErrors().size(), 1u);
  EXPECT_EQ(cvtest::PostedErrors()[0].arg1, "");
}

TEST_F(RasterImageBinding, TransparencyIsKeptInTheStateHighByteFirst) {
  cv::RasterImageState s;
  std::uint32_t colour = 0xABCDEF;
  EXPECT_EQ(cv::GetRasterTransparency(&s, &colour), 1);
  EXPECT_EQ(colour, 0xABCDEFu);   // mode 0: untouched
  EXPECT_EQ(cv::SetRasterTransparency(&s, 1, 0x123456), 1);
  EXPECT_EQ(s.transparentColour[0], 0x12);
  EXPECT_EQ(s.transparentColour[2], 0x56);
  EXPECT_EQ(cv::GetRasterTransparency(&s, &colour), 1);
  EXPECT_EQ(colour, 0x123456u);
  EXPECT_EQ(cv::SaveRasterTransparency(&s), 1);
  // Changes both mode and colour after the save, so the checks below show that restoring brings
  // back the pair and not just one of them.
  cv::SetRasterTransparency(&s, 0, 0xFFFFFF);
  EXPECT_EQ(cv::RestoreRasterTransparency(&s), 1);
  EXPECT_EQ(s.transparencyMode, 1);
  EXPECT_EQ(cv::GetRasterTransparency(&s, &colour), 1);
  EXPECT_EQ(colour, 0x123456u);
  EXPECT_EQ(cv::SetRasterTransparencyMode(nullptr, 1), 0);
  EXPECT_EQ(Ids(), std::vector<unsigned>{1955});
}

TEST_F(RasterImageBinding, APickedColourIsStoredRedFirst) {
  cv::RasterImageState s;
  s.image = &g_handle;
  s.width = 100;
  s.height = 50;
  // The source reaches past the 100 by 50 image on all four sides: by 10 on the left, 5 at the
  // top, 50 on the right and 10 at the bottom.
  const cv::IntRect source{-10, -5, 150, 60}, device{0, 0, 400, 200};
  const cv::IntPoint screen{5, 5};
  std::uint32_t colour = 0;
  // Mode 0: nothing picked.
  EXPECT_EQ(cv::SetTransparencyFromPoint(0, &s, &screen, 1, &colour, &source, &device), 1);
  // Still 0, so the engine was never asked, although the call reports success.
  EXPECT_EQ(g_calls.pickSource.right, 0);
  s.transparencyMode = 1;
  EXPECT_EQ(cv::SetTransparencyFromPoint(0, &s, &screen, 1, &colour, &source, &device), 1);
  EXPECT_EQ(g_calls.pickSource.left, 0);     // clamped to the image
  EXPECT_EQ(g_calls.pickSource.right, 100);
  EXPECT_EQ(g_calls.pickSource.bottom, 50);
  EXPECT_EQ(colour, 0x112233u);              // red first, as the system numbers colours
}

// The binding and the engine number the modes differently: 0 here becomes 2 for the engine, and 1
// stays 1. A mode of 2 is turned away before the engine is called, and no message is posted.
TEST_F(RasterImageBinding, ColourModeTakesOnlyGreyOrColour) {
  cv::RasterImageState s;
  s.image = &g_handle;
  EXPECT_EQ(cv::SetRasterColorMode(&s, 2), 0);
  EXPECT_EQ(g_calls.colourMode, 0);
  EXPECT_EQ(cv::SetRasterColorMode(&s, 0), 1);
  EXPECT_EQ(g_calls.colourMode, 2);
  EXPECT_EQ(cv::SetRasterColorMode(&s, 1), 1);
  EXPECT_EQ(g_calls.colourMode, 1);
  EXPECT_TRUE(Ids().empty());
}

TEST_F(RasterImageBinding, DrawingWithoutATransparentColourPassesNoKeepFlag) {
  cv::RasterImageState s;
  s.image = &g_handle;
  const cv::IntRect source{0, 0, 10, 10}, destination{0, 0, 4, 4};
  // The keep flag is passed as 1 both times. While the state's transparency mode is 0 the binding
  // sends the engine 0 instead; once the mode is 1 the flag goes through.
  EXPECT_EQ(cv::DrawRasterImage(&s, &source, 0, 0, &destination, 1, 0x0000FF, nullptr, nullptr, 0, 50, 50, 255), 1);
  EXPECT_EQ(g_calls.drawKeep, 0);
  s.transparencyMode = 1;
  EXPECT_EQ(cv::DrawRasterImage(&s, &source, 0, 0, &destination, 1, 0x0000FF, nullptr, nullptr, 0, 50, 50, 255), 1);
  EXPECT_EQ(g_calls.drawKeep, 1);
  EXPECT_EQ(g_calls.drawMode, 1);
  EXPECT_EQ(g_calls.drawColour, 0xFF0000u);   // back to 0x00RRGGBB for the engine
}

TEST_F(RasterImageBinding, AFailedCloneLeavesTheCallerOnItsState) {
  cv::RasterImageState s;
  s.image = &g_handle;
  s.width = 7;
  cv::RasterImageState *ref = &s;
  g_calls.copyFails = true;
  // The engine refuses the copy, and the caller's pointer must not have moved, so the caller can
  // go on using the original state.
  EXPECT_EQ(cv::CloneRasterImage(&ref), 0);
  EXPECT_EQ(ref, &s);
  g_calls.copyFails = false;
  // On success the pointer is redirected to a new state with its own engine handle and the
  // original's fields, linked back through source. EndRasterImageClone follows that link to put
  // the caller's pointer back.
  ASSERT_EQ(cv::CloneRasterImage(&ref), 1);
  ASSERT_NE(ref, &s);
  EXPECT_EQ(ref->source, &s);
  EXPECT_EQ(ref->image, &g_copyHandle);
  EXPECT_EQ(ref->width, 7);
  EXPECT_EQ(cv::EndRasterImageClone(&ref), 1);
  EXPECT_EQ(ref, &s);
  EXPECT_EQ(g_calls.endCopy, 1);
  EXPECT_EQ(cv::EndRasterImageClone(&ref), 0);   // not a copy
  EXPECT_EQ(Ids().back(), 1955u);
}

// The three packers must agree: 0x12 goes to bits 16 to 23, 0x34 to bits 8 to 15 and 0x56 to the
// lowest eight.
TEST_F(RasterImageBinding, ColourPackingPutsRedHighest) {
  const std::uint8_t rgb[3] = {0x12, 0x34, 0x56};
  EXPECT_EQ(cv::RgbToColor(0x12, 0x34, 0x56), 0x123456u);
  EXPECT_EQ(cv::RgbBytesToColor(rgb), 0x123456u);
  EXPECT_EQ(cv::PackRgbBytes(rgb), 0x123456u);
}

// A state whose image was never opened and a null state are both refused with the same message,
// before the other arguments matter: the last call passes null for both.
TEST_F(RasterImageBinding, OperationsWithoutAnImageSay1955) {
  cv::RasterImageState empty;
  std::uint32_t colour;
  const cv::IntPoint at{0, 0};
  EXPECT_EQ(cv::GetRasterPixelColor(&empty, &at, &colour), 0);
  EXPECT_EQ(Ids(), std::vector<unsigned>{1955});
  cv::ClearErrors();
  EXPECT_EQ(cv::SetRasterBrightnessContrast(nullptr, 50, 50), 0);
  EXPECT_EQ(Ids(), std::vector<unsigned>{1955});
  cv::ClearErrors();
  EXPECT_EQ(cv::GetRasterImageInfo(nullptr, nullptr), 0);
  EXPECT_EQ(Ids(), std::vector<unsigned>{1955});
}

}  // namespace raster_image_binding_test
}  // namespace
