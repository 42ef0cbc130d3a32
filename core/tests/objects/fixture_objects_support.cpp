// Objects of the fixture tables, read straight from their map and row-position files
// (no table registry needed), with the coordinate system of the map file.
#include "fixture_objects_support.h"

#include <fstream>

#include "tables/map_file/map_file.h"
#include "test_support.h"
#include "foundation/vfile.h"

namespace objtest {

using namespace cv;

namespace {

// The row count the independent reader saw ("Feature Count: N" in expected/NAME.info).
std::uint32_t ExpectedRows(const std::string &base) {
  const std::string name = base.substr(base.find('/') + 1);
  std::ifstream in(cvtest::FixturePath("expected/" + name + ".info"));
  std::string line;
  while (std::getline(in, line))
    if (line.rfind("Feature Count:", 0) == 0) return static_cast<std::uint32_t>(std::stoul(line.substr(14)));
  return 0;
}

}  // namespace

FixtureObjects LoadFixtureObjects(const std::string &base) {
  FixtureObjects out;
  const std::string path = cvtest::FixturePath(base);
  const std::uint32_t rows = ExpectedRows(base);
  MapFileState st;
  MapHeaderImage image;
  if (!OpenMapFile(&st, &image, 0, (path + ".map").c_str(), -1)) return out;
  out.cs = image.coordSys;
  if (!BeginMapFileUse(&st, &image, kVFileRead, nullptr)) {
    FreeMapFile(&st);
    return out;
  }
  RowPositionFile ids;
  if (!OpenRowPositionFile(&ids, 0, (path + ".id").c_str(), 1)) {
    FreeMapFile(&st);
    return out;
  }
  MapReadSession s;
  BeginMapRead(&s, &st);
  for (std::uint32_t row = 1; row <= rows; ++row) {
    ObjectHandle h = nullptr;
    ObjectRecord *o = nullptr;
    NewObject(&h, &o, kObjPoint, 0);
    int code = 0;
    if (ReadMapObjectOfRow(&s, &st, row, 1, GetRowPosition, &ids, nullptr, nullptr, o, &code)) {
      out.objects.push_back(std::make_shared<Owned>(h));
    } else {
      FreeObject(&h);
      out.objects.push_back(std::make_shared<Owned>());
    }
  }
  EndMapRead(&s);
  CloseRowPositionFile(&ids, 0);
  FreeMapFile(&st);
  cv::ClearErrors();
  return out;
}

}  // namespace objtest
