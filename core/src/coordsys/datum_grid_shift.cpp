// The grid shifts that ShiftDatumPoints offers every point before the parameter
// transformation: NTv2 grids listed for the two datums (either way round), then the
// NADCON grids between the North American datums on Clarke 1866 and GRS 80. Each is
// chosen by recognising the two datums from their parameters; the first that shifts the
// point wins. The grids are loaded once at start-up and released at exit.
//
// The regional shifts (the JGD2000 mesh table, the gr3df97a grid, the Irish polynomial)
// are not built yet: their datums take the parameter transformation.
#include "coordsys.h"

namespace cv {

int DatumGridShift(const DblPoint *in, const DatumBlock *src, const EllipsoidConstants *, DblPoint *out,
                   const DatumBlock *dst, const EllipsoidConstants *) {
  if (*NTv2GridListHolder()) {
    if (HasNTv2Forward(src, dst) && NTv2Forward(src, dst, in, out)) return 1;
    if (HasNTv2Reverse(src, dst) && NTv2Reverse(src, dst, in, out)) return 1;
  }
  if (NadconState *nadcon = *NadconGridsHolder()) {
    if (IsNadconSourceDatum(src) && IsGrs80ZeroDatum(dst) && NadconForward(nadcon, in, out)) return 1;
    if (IsGrs80ZeroDatum(src) && IsNadconSourceDatum(dst) && NadconReverse(nadcon, in, out)) return 1;
  }
  return 0;
}

void LoadDatumShiftGrids() {
  if (!*NadconGridsHolder()) LoadNadconGridsAtStartup();
  if (!*NTv2GridListHolder()) LoadNTv2GridList(NTv2GridListHolder());
}

void FreeDatumShiftGrids() {
  FreeNadconGrids(NadconGridsHolder());
  FreeNTv2GridList(NTv2GridListHolder());
}

}  // namespace cv
