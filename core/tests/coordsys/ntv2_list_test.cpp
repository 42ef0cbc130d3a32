// The NTv2 grid list file "NTv2.xml": entries by datum number and by parameters with
// tolerances, disabled and broken entries kept but unused, lists that are not valid, and
// a document that tries to pull in another file through an entity.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "coordsys/coordsys.h"
#include "foundation/error_stack.h"
#include "foundation/paths.h"
#include "platform/xml/ntinfo_list.h"
#include "test_support.h"

namespace {
namespace ntv2_list_test {

using namespace cv;

std::string GridDir() { return std::string(CV_SOURCE_DIR) + "/core/tests/coordsys/data/grids/"; }

DatumBlock Datum(int n) {
  DatumBlock b;
  GetDatumParams(n, &b);
  return b;
}

// Each test gets a folder of its own holding just nested.gsb, named as the product data folder, so
// the bare file names in a list are looked up there. The folder setting, the list holder and the
// error stack outlive a single test, so TearDown resets all three.
class NTv2ListTest : public ::testing::Test {
 protected:
  std::string dir_;
  void SetUp() override {
    dir_ = cvtest::TempDir() + "/ntv2-list";
    // Wiping the folder first keeps an NTv2.xml left by an earlier test or run from being read as
    // this test's list.
    std::system(("rm -rf " + dir_ + " && mkdir -p " + dir_ + " && cp " + GridDir() + "nested.gsb " + dir_).c_str());
    SetFolder(kFolderProductData, dir_.c_str());
  }
  void TearDown() override {
    FreeNTv2GridList(NTv2GridListHolder());
    SetFolder(kFolderProductData, nullptr);
    ClearErrors();
  }
  // Truncation makes each call replace the whole list, and the stream closes on return, so the
  // text is on disk before a load reads it.
  void WriteList(const std::string &text) {
    std::ofstream out(dir_ + "/NTv2.xml", std::ios::trunc);
    out << text;
  }
};

TEST_F(NTv2ListTest, EntriesByNumberAndByParameters) {
  WriteList(R"(<?xml version="1.0" encoding="UTF-8"?>
<DatumConversions>
  <Conversion enabled="1" file="nested.gsb">
    <Source datum="62"/>
    <Target datum="74"/>
  </Conversion>
  <Conversion enabled="true" file="nested.gsb">
    <Source ellipsoid="7" dx="-8" dy="160" dz="176" dxTolerance="5" dyTolerance="0.5" dzTolerance="0.5"/>
    <Target ellipsoid="0"/>
  </Conversion>
  <Conversion enabled="0" file="nested.gsb"><Source datum="20"/><Target datum="74"/></Conversion>
  <Conversion enabled="1" file="missing.gsb"><Source datum="63"/><Target datum="74"/></Conversion>
  <Conversion enabled="1" file="nested.gsb"><Source datum="64" dx="1,5"/><Target datum="74"/></Conversion>
  <Conversion enabled="1" file="nested.gsb"><Source datum="65"/></Conversion>
  <Other/>
</DatumConversions>
)");
  // The load succeeds although four of the six conversions can't be used; a bad entry costs only
  // itself.
  ASSERT_EQ(LoadNTv2GridList(NTv2GridListHolder()), 1);
  NTv2GridList *list = *NTv2GridListHolder();
  ASSERT_NE(list, nullptr);
  // Unusable conversions count too and keep their place in document order, while the element Other
  // adds nothing.
  ASSERT_EQ(list->count, 6);
  // In order: by number, by parameters, disabled, grid file absent, dx "1,5" not a number, no
  // Target.
  const int loaded[6] = {1, 1, 0, 0, 0, 0};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(list->entries[i].loaded, loaded[i]) << i;
  EXPECT_EQ(list->entries[1].sourceTolerance[0], 5);
  // Indexes 0 to 2 follow dx, dy, dz; the entry gives no tolerance for index 3, which stays 0.
  EXPECT_EQ(list->entries[1].sourceTolerance[3], 0);
  EXPECT_EQ(list->entries[1].source.dY, 160);

  const DatumBlock nad27 = Datum(62), nad83 = Datum(74);
  EXPECT_TRUE(HasNTv2Forward(&nad27, &nad83));
  // The reverse query names the datums in the direction of travel, so the entry's target comes
  // first.
  EXPECT_TRUE(HasNTv2Reverse(&nad83, &nad27));
  // By parameters: dX within 5 of -8, edges included; dY only within 0.5.
  DatumBlock custom{};
  ClearDatumBlock(&custom);
  custom.ellipsoid = 7;
  // -3 is exactly 5 away from the entry's -8, so this fails if the tolerance is compared with <
  // instead of <=.
  custom.dX = -3;
  custom.dY = 160;
  custom.dZ = 176;
  DatumBlock zero{};
  ClearDatumBlock(&zero);
  EXPECT_TRUE(HasNTv2Forward(&custom, &zero));
  // 160.6 is 0.6 from 160, over the 0.5 allowed; all else still matches, so dY alone causes the
  // refusal.
  custom.dY = 160.6;
  EXPECT_FALSE(HasNTv2Forward(&custom, &zero));
  // Disabled, missing and broken entries are never used.
  for (int n : {20, 63, 64, 65}) {
    const DatumBlock d = Datum(n);
    EXPECT_FALSE(HasNTv2Forward(&d, &nad83)) << n;
  }
  // The listed grid shifts as the same grid added by hand.
  NTv2GridList byHand{};
  // This list belongs to the test and is separate from the holder's, so it needs its own destroy
  // below. Both use the same file, hence the exact comparison of the shifts.
  ASSERT_EQ(AddNTv2GridEntry(&byHand, "nested.gsb", &nad27, nullptr, &nad83, nullptr), 1);
  const DblPoint p = {-75.0, 45.0};
  DblPoint a{}, b{};
  ASSERT_EQ(NTv2Forward(&nad27, &nad83, &p, &a), 1);
  ASSERT_EQ(NTv2ListShift(&byHand, &nad27, &nad83, &p, &b), 1);
  EXPECT_EQ(a.x, b.x);
  EXPECT_EQ(a.y, b.y);
  DestroyNTv2GridList(&byHand);
  // The absent file and the malformed entries must not leave an error behind for the caller.
  EXPECT_EQ(GetLastErrorCode(), 0);
}

TEST_F(NTv2ListTest, ListsThatAreNotValidLeaveItEmptyQuietly) {
  const char *const texts[] = {
      "",
      "not xml at all",
      "<DatumConversions><Conversion enabled=\"1\" file=\"nested.gsb\">",  // cut short
      "<Other><Conversion enabled=\"1\" file=\"nested.gsb\"><Source datum=\"62\"/><Target datum=\"74\"/>"
      "</Conversion></Other>",
      // An entity that would read another file: never loaded, so no file name results.
      "<?xml version=\"1.0\"?><!DOCTYPE d [<!ENTITY e SYSTEM \"nested.gsb\">]>"
      "<DatumConversions><Conversion enabled=\"1\" file=\"&e;\"><Source datum=\"62\"/><Target datum=\"74\"/>"
      "</Conversion></DatumConversions>",
  };
  for (const char *text : texts) {
    WriteList(text);
    // An invalid document still counts as a successful load and yields a list object, not null.
    ASSERT_EQ(LoadNTv2GridList(NTv2GridListHolder()), 1);
    NTv2GridList *list = *NTv2GridListHolder();
    ASSERT_NE(list, nullptr);
    // The count is left open, since a document may still yield entries; what matters is that none
    // is loaded.
    for (int i = 0; i < list->count; ++i) EXPECT_EQ(list->entries[i].loaded, 0) << text;
    const DatumBlock nad27 = Datum(62), nad83 = Datum(74);
    EXPECT_FALSE(HasNTv2Forward(&nad27, &nad83)) << text;
    EXPECT_EQ(GetLastErrorCode(), 0) << text;
    // Freed in each round so that the next text is judged by a fresh load, not by the list already
    // held.
    FreeNTv2GridList(NTv2GridListHolder());
  }
  // No list file at all: an empty list.
  std::system(("rm -f " + dir_ + "/NTv2.xml").c_str());
  ASSERT_EQ(LoadNTv2GridList(NTv2GridListHolder()), 1);
  EXPECT_EQ((*NTv2GridListHolder())->count, 0);
}

TEST(NtInfoList, ValuesOfTheListLayer) {
  const std::string text =
      "<R><Conversion enabled=\"1\" file=\"a.gsb\"><Source datum=\"62\"/>"
      "<Target ellipsoid=\"0\" dx=\"-1.5e1\" dy=\" 2 \" dz=\"3\" dzTolerance=\"0.25\"/></Conversion></R>";
  NtInfoList *l = CreateNtInfoListFromMemory(text.data(), static_cast<int>(text.size()), "R");
  ASSERT_NE(l, nullptr);
  EXPECT_EQ(NtInfoListIsValid(l), 1);
  EXPECT_EQ(NtInfoListCount(l), 1);
  char name[4];
  EXPECT_EQ(NtInfoGridFile(l, 0, name, sizeof name), 0);  // "a.gsb" does not fit 4 bytes
  char big[16];
  EXPECT_EQ(NtInfoGridFile(l, 0, big, sizeof big), 1);
  EXPECT_STREQ(big, "a.gsb");
  int n = 0;
  // The third argument picks the side: 1 is Source, which has a datum number, and 0 is Target,
  // which is given by parameters and so reports none.
  EXPECT_EQ(NtInfoDatumNumber(l, 0, 1, &n), 1);
  EXPECT_EQ(n, 62);
  EXPECT_EQ(NtInfoDatumNumber(l, 0, 0, &n), 0);
  // The last argument picks dx, dy or dz. Exponents are read, -1.5e1 giving -15, and the blanks
  // around the 2 of dy are accepted.
  EXPECT_EQ(NtInfoTranslation(l, 0, 0, 0), -15);
  EXPECT_EQ(NtInfoTranslation(l, 0, 0, 1), 2);
  EXPECT_EQ(NtInfoTolerance(l, 0, 0, 2), 0.25);
  EXPECT_EQ(NtInfoTranslation(l, 5, 0, 0), 0);  // out of range
  DestroyNtInfoList(l);
  // The same text with another expected root name: an object still comes back, marked not valid,
  // and has to be destroyed like a valid one.
  NtInfoList *wrong = CreateNtInfoListFromMemory(text.data(), static_cast<int>(text.size()), "DatumConversions");
  EXPECT_EQ(NtInfoListIsValid(wrong), 0);
  DestroyNtInfoList(wrong);
}

}  // namespace ntv2_list_test
}  // namespace
