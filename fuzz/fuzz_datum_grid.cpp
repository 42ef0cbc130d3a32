// The datum-shift grid readers: the input is written as a NADCON area (the same bytes as
// its ".los" and ".las" file), as an NTv2 grid file and as a gr3df97a grid. Whatever the headers say, loading
// refuses them or accepts them, and points across and around the grid then shift forward
// and back without reading outside the files, dividing by zero or hanging.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

#include "coordsys/coordsys.h"
#include "foundation/error_stack.h"
#include "harness_support.h"

namespace {

// Tried against each grid whatever its extent: besides ordinary longitude/latitude pairs there are
// the ends of the coordinate range, NaN, infinity and 1e300, which a cell index computed from a
// point has to withstand.
const cv::DblPoint kPoints[] = {
    {-95.3, 33.7}, {-157.9, 21.3}, {170, 60},  {-190, 60},  {-75, 45},  {-80, 45}, {-90, 50},
    {0, 0},        {-180, -90},    {180, 90},  {NAN, 10},   {10, NAN},  {INFINITY, 0}, {-1e300, 1e300},
};

// The direction is passed as a function pointer, so both share one call; the status and the
// shifted point are dropped, since only the call's completing matters here.
void ShiftAround(const cv::DblPoint &p, std::uint16_t (*shift)(cv::NadconState *, const cv::DblPoint *,
                                                               cv::DblPoint *),
                 cv::NadconState *s) {
  cv::DblPoint out{};
  shift(s, &p, &out);
}

}  // namespace

// The three readers get the same bytes in turn, and a refusal by one skips only its own shifts;
// the next still runs.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  cvfuzz::Init();
  if (size > (1u << 20)) return 0;
  const std::string los = cvfuzz::WriteInputFile("fuzz.los", data, size);
  const std::string las = cvfuzz::WriteInputFile("fuzz.las", data, size);
  const char *paths[2] = {los.c_str(), las.c_str()};
  cv::NadconState *s = nullptr;
  if (cv::LoadNadconGridFiles(&s, paths, 1)) {
    const cv::NadconArea a = s->areas[0];
    for (const cv::DblPoint &p : kPoints) {
      ShiftAround(p, cv::NadconForward, s);
      ShiftAround(p, cv::NadconReverse, s);
    }
    for (int i = 0; i <= 8; ++i) {
      // Walks the diagonal from the north-west corner to the south-east one, both edges included.
      // With west -100, east -92, south 30 and north 38, i = 0 gives (-100, 38), i = 2 gives (-98,
      // 36) and i = 8 gives (-92, 30).
      const cv::DblPoint p = {a.west + (a.east - a.west) * i / 8.0, a.south + (a.north - a.south) * (8 - i) / 8.0};
      ShiftAround(p, cv::NadconForward, s);
      ShiftAround(p, cv::NadconReverse, s);
    }
  }
  cv::FreeNadconGrids(&s);

  const std::string gsb = cvfuzz::WriteInputFile("fuzz.gsb", data, size);
  cv::NTv2GridList list{};
  cv::DatumBlock from{}, to{};
  cv::GetDatumParams(62, &from);
  cv::GetDatumParams(74, &to);
  if (cv::AddNTv2GridEntry(&list, gsb.c_str(), &from, nullptr, &to, nullptr)) {
    const cv::NTv2Entry &e = list.entries[0];
    // The count comes from the input, so the cap of 64 bounds the work at 64 * 5 points, each
    // shifted both ways.
    for (int g = 0; g < e.subGridCount && g < 64; ++g) {
      const cv::NTv2SubGrid &sg = e.subGrids[g];
      for (int i = 0; i <= 4; ++i) {
        // NTv2 bounds are arc seconds with longitude positive to the west, hence the negation and
        // the division by 3600. East 288000 and west 360000 give -80 at i = 0 and -100 at i = 4,
        // while latitude falls from north to south.
        const cv::DblPoint p = {-(sg.east + (sg.west - sg.east) * i / 4.0) / 3600.0,
                                (sg.south + (sg.north - sg.south) * (4 - i) / 4.0) / 3600.0};
        cv::DblPoint out{};
        cv::NTv2ListShift(&list, &from, &to, &p, &out);
        // The datums swap places for the reverse call, which starts from p again and not from the
        // forward result.
        cv::NTv2ListShiftReverse(&list, &to, &from, &p, &out);
      }
    }
    for (const cv::DblPoint &p : kPoints) {
      cv::DblPoint out{};
      cv::NTv2ListShift(&list, &from, &to, &p, &out);
      cv::NTv2ListShiftReverse(&list, &to, &from, &p, &out);
    }
  }
  cv::DestroyNTv2GridList(&list);

  const std::string bin = cvfuzz::WriteInputFile("gr3df97a.bin", data, size);
  cv::Gr3dfState *g = nullptr;
  if (cv::LoadDatumShiftGridFileAt(&g, bin.c_str())) {
    cv::DatumBlock ntf{};
    cv::GetDatumParams(107, &ntf);
    for (int i = 0; i <= 8; ++i) {
      // These bounds are used as they stand, without the sign change or scaling of the NTv2 ones.
      const cv::DblPoint p = {g->west + (g->east - g->west) * i / 8.0, g->south + (g->north - g->south) * (8 - i) / 8.0};
      cv::DblPoint out{};
      cv::Gr3dfShiftFromGeocentric(g, &ntf, &p, &out);
      cv::Gr3dfShiftToGeocentric(g, &ntf, &p, &out);
    }
    for (const cv::DblPoint &p : kPoints) {
      cv::DblPoint out{};
      cv::Gr3dfShiftFromGeocentric(g, &ntf, &p, &out);
      cv::Gr3dfShiftToGeocentric(g, &ntf, &p, &out);
    }
  }
  cv::FreeDatumShiftGridFile(&g);
  // Errors left by refused loads are dropped here, so they do not carry over into the next input
  // run in the same process.
  cv::ClearErrors();
  cvfuzz::EndInput();
  return 0;
}
