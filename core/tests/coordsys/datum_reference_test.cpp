// Datum shifts against PROJ (reference table made by scripts/make_proj_reference.py).
// Molodensky is compared with PROJ's standard Molodensky within 1e-9 degree (0.1 mm).
// The seven-parameter (Bursa-Wolf) conversion is compared with PROJ's geocentric Helmert
// (rotations given in the coordinate-frame sign, negated for PROJ's position-vector
// form): from the datum to WGS 84 within 2e-8 degree (2 mm); from WGS 84 to the datum
// within 3e-7 degree (3 cm), because a conversion between two datums uses the parameter
// differences, so that direction applies the negated parameters instead of the exact
// inverse Helmert (second-order terms of scale, rotation and shift, up to 2.5 cm for
// datum 1000).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <map>
#include <string>

#include "coordsys/coordsys.h"
#include "reference_support.h"

namespace {

TEST(DatumReference, MolodenskyAndSevenParametersMatchProj) {
  cvtest::CsvTable t = cvtest::ReadReferenceTable("datum_shifts.csv");
  ASSERT_FALSE(t.rows.empty()) << "reference table missing";
  std::map<std::string, double> worst;
  for (const auto &r : t.rows) {
    int src = std::atoi(r[1].c_str()), dst = std::atoi(r[2].c_str());
    cv::DblPoint in = {std::atof(r[3].c_str()), std::atof(r[4].c_str())};
    cv::DblPoint ref = {std::atof(r[5].c_str()), std::atof(r[6].c_str())};
    cv::DatumBlock a, b;
    cv::GetDatumParams(src, &a);
    cv::GetDatumParams(dst, &b);
    cv::EllipsoidConstants ea, eb;
    cv::GetEllipsoid(a.ellipsoid, &ea);
    cv::GetEllipsoid(b.ellipsoid, &eb);
    cv::DblPoint out;
    cv::ShiftDatumPoints(&in, &a, &ea, &out, &b, &eb, 1);
    double err = std::max(std::fabs(out.x - ref.x), std::fabs(out.y - ref.y));
    double &w = worst[r[0]];
    w = std::max(w, err);
  }
  for (const auto &[name, err] : worst) {
    double tol = name.rfind("molodensky", 0) == 0 ? 1e-9 : (name.rfind("bursawolf_wgs84", 0) == 0 ? 3e-7 : 2e-8);
    EXPECT_LT(err, tol) << name << " off by " << err << " degree";
    if (std::getenv("CV_SHOW_PROJECTION_ERRORS")) printf("%-28s %.3g deg\n", name.c_str(), err);
  }
}

}  // namespace
