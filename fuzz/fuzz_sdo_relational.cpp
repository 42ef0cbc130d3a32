// Geometry rows of Oracle's relational SDO layers, as the rows of the objects' query hand
// them on: the input's first line is the pair count of a row, each further line one row
// (object id, element type, element number, sequence, then the coordinates, NULL for a
// NULL value; missing values are NULL, extra ones dropped). Rows of one id in a row make
// one object. An object that reads writes back to rows, which read again; nothing may be
// read past, crash or leak.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "coordsys/coordsys.h"
#include "foundation/error_stack.h"
#include "harness_support.h"
#include "objects/object_record.h"
#include "servers/oracle/sdo_relational_objects.h"

namespace {

// A whole number for an integer field; anything else stands for 0.
std::int32_t Whole(double v) {
  return std::isfinite(v) && v >= -2147483648.0 && v <= 2147483647.0 ? static_cast<std::int32_t>(v) : 0;
}

void Finish(cv::SdoRelationalAssembler *a, const cv::CoordSys *cs, int pairs) {
  if (!a->started()) return;
  const double gid = a->gid();
  cv::ObjectHandle object = nullptr;
  if (a->Finish(nullptr, cs, &object)) {
    if (!object) std::abort();
    std::vector<cv::SdoRelationalRow> rows;
    if (object->type != cv::kObjNone && cv::ObjectToSdoRelationalRows(object, cs, gid, pairs, &rows)) {
      cv::SdoRelationalAssembler again;
      for (const cv::SdoRelationalRow &r : rows)
        if (!again.Add(r)) {
          std::fprintf(stderr, "rows written from an object that read do not read\n");
          std::abort();
        }
      cv::ObjectHandle back = nullptr;
      if (!again.Finish(nullptr, cs, &back)) {
        std::fprintf(stderr, "rows written from an object that read make no object\n");
        std::abort();
      }
      cv::FreeObject(&back);
    }
    cv::FreeObject(&object);
  } else if (object) {
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  cvfuzz::Init();
  std::istringstream in(std::string(reinterpret_cast<const char *>(data), size));
  std::string line;
  int pairs = 0;
  if (std::getline(in, line)) pairs = std::atoi(line.c_str());
  if (pairs >= 1 && pairs <= 16) {
    cv::CoordSys plane{};
    cv::SetUnitNonEarthCoordSys(&plane);
    cv::SdoRelationalAssembler a;
    bool ok = true;
    int rows = 0;
    while (std::getline(in, line) && ++rows <= 4096) {
      std::istringstream words(line);
      std::vector<double> values;
      std::vector<char> present;
      std::string word;
      while (words >> word && values.size() < 4 + 2 * static_cast<std::size_t>(pairs)) {
        char *end = nullptr;
        const double v = std::strtod(word.c_str(), &end);
        const bool number = end != word.c_str() && *end == 0;
        values.push_back(number ? v : 0);
        present.push_back(number ? 1 : 0);
      }
      if (values.size() < 4) continue;
      values.resize(4 + 2 * static_cast<std::size_t>(pairs), 0);
      present.resize(values.size(), 0);
      cv::SdoRelationalRow row;
      row.gid = values[0];
      row.etype = Whole(values[1]);
      row.eseq = Whole(values[2]);
      row.seq = Whole(values[3]);
      row.ordinates.assign(values.begin() + 4, values.end());
      row.present.assign(present.begin() + 4, present.end());
      if (a.started() && row.gid != a.gid()) {
        if (ok) Finish(&a, &plane, pairs);
        a = cv::SdoRelationalAssembler();
        ok = true;
      }
      if (!a.started()) a.Begin(row.gid);
      if (ok) ok = a.Add(row);
    }
    if (ok) Finish(&a, &plane, pairs);
  }
  cv::ClearErrors();
  cvfuzz::EndInput();
  return 0;
}
