// The grid shifts that ShiftDatumPoints offers every point before the parameter
// transformation: NTv2 grids listed for the two datums (either way round), then the
// NADCON grids between the North American datums on Clarke 1866 and GRS 80, then the
// regional shifts (the JGD2000 mesh table, the gr3df97a grid, the Irish polynomial).
// Each is chosen by recognising the two datums from their parameters; the first that
// shifts the point wins. The start asks for the grids; they are looked for and loaded
// when a datum shift first offers a point (most runs never shift a datum, and the search
// visits every support folder), and released at exit.
#include <string>
#include <vector>

#include "coordsys/coordsys.h"
#include "coordsys/datum_grid_loading.h"
#include "foundation/error_stack.h"
#include "foundation/message_ids.h"

namespace cv {

namespace {
bool g_gridsWanted = false;
}  // namespace

int DatumGridShift(const DblPoint *in, const DatumBlock *src, const EllipsoidConstants *srcEll, DblPoint *out,
                   const DatumBlock *dst, const EllipsoidConstants *dstEll) {
  if (g_gridsWanted) LoadDatumShiftGrids();
  if (*NTv2GridListHolder()) {
    if (HasNTv2Forward(src, dst) && NTv2Forward(src, dst, in, out)) return 1;
    if (HasNTv2Reverse(src, dst) && NTv2Reverse(src, dst, in, out)) return 1;
  }
  if (NadconState *nadcon = *NadconGridsHolder()) {
    if (IsNadconSourceDatum(src) && IsGrs80ZeroDatum(dst) && NadconForward(nadcon, in, out)) return 1;
    if (IsGrs80ZeroDatum(src) && IsNadconSourceDatum(dst) && NadconReverse(nadcon, in, out)) return 1;
  }
  if (JgdState *jgd = *Jgd2000TableHolder()) {
    // Between the Japanese datum and a geocentric one the point is always done here: the
    // mesh table where it covers the point, else the parameters of datum 1015.
    DatumBlock jgdParams;
    if (IsGeocentricDatum(src) && IsJgdSourceDatum(dst)) {
      if (JgdReverse(jgd, in, out)) return 1;
      GetDatumParams(1015, &jgdParams);
      ShiftDatumByParameters(in, src, srcEll, out, &jgdParams, dstEll, 1);
      return 1;
    }
    if (IsJgdSourceDatum(src) && IsGeocentricDatum(dst)) {
      if (JgdForward(jgd, in, out)) return 1;
      GetDatumParams(1015, &jgdParams);
      ShiftDatumByParameters(in, &jgdParams, srcEll, out, dst, dstEll, 1);
      return 1;
    }
  }
  if (Gr3dfState *gr3df = *Gr3dfGridHolder()) {
    if (IsGeocentricDatum(src) && IsGr3dfSourceDatum(dst) && Gr3dfShiftFromGeocentric(gr3df, dst, in, out))
      return 1;
    if (IsGr3dfSourceDatum(src) && IsGeocentricDatum(dst) && Gr3dfShiftToGeocentric(gr3df, src, in, out))
      return 1;
  }
  if (IsIrishGridDatum(src) && IsGrs80ZeroDatum(dst) && IrishPolynomialShift(in, out)) return 1;
  if (IsGrs80ZeroDatum(src) && IsIrishGridDatum(dst) &&
      IrishPolynomialShiftReverse(in, src, srcEll, out, dst, dstEll))
    return 1;
  return 0;
}

void DeferDatumShiftGrids() { g_gridsWanted = true; }

void LoadDatumShiftGrids() {
  g_gridsWanted = false;
  // The grids load in the middle of whatever statement first shifts a datum: its errors
  // stay as they were, and a grid that cannot be used is told of after it.
  SavedErrors statement{};
  SaveErrors(&statement);
  std::vector<std::string> unusable;
  auto load = [&unusable](auto step) {
    ClearErrors();
    step();
    const ErrorStack *e = GetErrorStack();
    for (unsigned i = 0; i < e->postCount && i < kErrorEntries; ++i)
      if (e->entries[i].id == kMsgDatumGridUnusable && e->entries[i].arg1Length)
        unusable.emplace_back(e->text + e->entries[i].arg1Offset);
  };
  if (!*NadconGridsHolder()) load([] { LoadNadconGridsAtStartup(); });
  if (!*Jgd2000TableHolder()) load([] { OpenJgd2000Table(Jgd2000TableHolder()); });
  if (!*Gr3dfGridHolder()) load([] { LoadDatumShiftGridFile(Gr3dfGridHolder()); });
  if (!*NTv2GridListHolder()) load([] { LoadNTv2GridList(NTv2GridListHolder()); });
  RestoreErrors(&statement);
  for (const std::string &name : unusable) PostError(kSeverityWarning, kMsgDatumGridUnusable, name.c_str(), nullptr);
}

void FreeDatumShiftGrids() {
  g_gridsWanted = false;
  CloseJgd2000Table(Jgd2000TableHolder());
  FreeNadconGrids(NadconGridsHolder());
  FreeDatumShiftGridFile(Gr3dfGridHolder());
  FreeNTv2GridList(NTv2GridListHolder());
}

}  // namespace cv
