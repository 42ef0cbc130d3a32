// Reading the list of NTv2 grids, "NTv2.xml" among the support files, through the XML
// list layer of the platform: each entry names a grid file and gives its source and
// target datums, by built-in number (matched exactly) or by ellipsoid and translations
// with tolerances. Entries that are disabled, name no file or whose grid does not load
// stay in the list, never used.
#include "coordsys/coordsys.h"
#include "platform/xml/ntinfo_list.h"
#include "foundation/vfile.h"

namespace cv {

namespace {

void ReadDatumSide(const NtInfoList *info, int index, int source, DatumBlock *block, double tolerance[7]) {
  for (int k = 0; k < 7; ++k) tolerance[k] = 0;
  int number = 0;
  if (NtInfoDatumNumber(info, index, source, &number)) {
    GetDatumParams(number, block);
    return;
  }
  ClearDatumBlock(block);
  block->ellipsoid = static_cast<std::uint8_t>(NtInfoEllipsoid(info, index, source));
  block->dX = NtInfoTranslation(info, index, source, 0);
  block->dY = NtInfoTranslation(info, index, source, 1);
  block->dZ = NtInfoTranslation(info, index, source, 2);
  for (int k = 0; k < 3; ++k) tolerance[k] = NtInfoTolerance(info, index, source, k);
}

}  // namespace

int ReadNTv2GridList(const char *path, NTv2GridList *list) {
  if (!path || !list) return 0;
  NtInfoList *info = CreateNtInfoList(path, "DatumConversions");
  if (!info) return 0;
  if (NtInfoListIsValid(info)) {
    const int count = NtInfoListCount(info);
    for (int i = 0; i < count; ++i) {
      char file[kMaxPath] = "";
      if (!NtInfoEnabled(info, i) || !NtInfoGridFile(info, i, file, sizeof file)) file[0] = 0;
      DatumBlock source, target;
      double sourceTolerance[7], targetTolerance[7];
      ReadDatumSide(info, i, 1, &source, sourceTolerance);
      ReadDatumSide(info, i, 0, &target, targetTolerance);
      AddNTv2GridEntry(list, file, &source, sourceTolerance, &target, targetTolerance);
    }
  }
  DestroyNtInfoList(info);
  return 1;
}

}  // namespace cv
