// The projections against PROJ's results (reference table made by
// scripts/make_proj_reference.py): forward within a millimetre, inverse within two
// millimetres on the ground (2e-8 degree; the authalic series of the equal-area inverses
// stops at e^6). Mollweide and the Eckerts stop their Newton iteration one step early (the
// last correction, below 1e-7 radian, is not applied), which leaves up to a centimetre.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <map>
#include <string>

#include "coordsys/coordsys.h"
#include "reference_support.h"

namespace {

double MetresPerUnit(int units) {
  switch (units) {
    case cv::kUnitSurveyFoot: return 1200.0 / 3937.0;
    case cv::kUnitKilometer: return 1000.0;
    default: return 1.0;
  }
}

struct CaseError {
  double forward = 0, inverse = 0;
  int rows = 0, type = 0;
};

double ForwardTolerance(int type) { return (type >= 13 && type <= 15) ? 0.01 : 0.001; }

TEST(ProjectionReference, MatchesProjWithinAMillimetre) {
  cvtest::CsvTable t = cvtest::ReadReferenceTable("projections.csv");
  ASSERT_FALSE(t.rows.empty()) << "reference table missing";
  std::map<std::string, CaseError> errors;
  for (const auto &r : t.rows) {
    const std::string name = r[0];
    int type = std::atoi(r[1].c_str()), ell = std::atoi(r[2].c_str()), units = std::atoi(r[3].c_str());
    double p[6];
    for (int i = 0; i < 6; i++) p[i] = std::atof(r[4 + i].c_str());
    cv::DblPoint geo = {std::atof(r[10].c_str()), std::atof(r[11].c_str())};
    cv::DblPoint ref = {std::atof(r[12].c_str()), std::atof(r[13].c_str())};
    cv::CoordSysParams params = cvtest::ParamsOnEllipsoid(ell, units, p);
    cv::CoordSys cs;
    ASSERT_EQ(cv::MakeCoordSys(&cs, type, &params), 1) << name;
    cv::DblPoint xy, back;
    cv::ProjectPoints(&geo, &xy, &cs, 1);
    cv::UnprojectPoints(&ref, &back, &cs, 1);
    double m = MetresPerUnit(units);
    double fwd = std::hypot(xy.x - ref.x, xy.y - ref.y) * m;
    double dlon = back.x - geo.x;
    while (dlon > 180) dlon -= 360;
    while (dlon < -180) dlon += 360;
    double inv = std::hypot(dlon * std::cos(geo.y * M_PI / 180), back.y - geo.y);
    CaseError &e = errors[name];
    e.forward = std::max(e.forward, fwd);
    e.inverse = std::max(e.inverse, inv);
    e.rows++;
    e.type = type;
  }
  for (const auto &[name, e] : errors) {
    EXPECT_LT(e.forward, ForwardTolerance(e.type)) << name << ": forward off by " << e.forward << " m";
    EXPECT_LT(e.inverse, 2e-8) << name << ": inverse off by " << e.inverse << " degree";
    if (std::getenv("CV_SHOW_PROJECTION_ERRORS"))
      printf("%-28s rows %3d forward %.3g m inverse %.3g deg\n", name.c_str(), e.rows, e.forward, e.inverse);
  }
}

// Places more than half a turn from the central meridian (cases *_far): the conics fold
// them onto their own side of the cone as PROJ does (the forward is checked above), and
// every folding member, azimuthal and transverse Mercator zone beside the antimeridian
// gives their longitude back within -180..180 as it stands, not as an origin-relative
// value a full turn away.
TEST(ProjectionReference, PlacesBeyondTheOppositeMeridianComeBackAsTheyStand) {
  cvtest::CsvTable t = cvtest::ReadReferenceTable("projections.csv");
  int rows = 0;
  for (const auto &r : t.rows) {
    const std::string name = r[0];
    if (name.size() < 4 || name.compare(name.size() - 4, 4, "_far") != 0) continue;
    int type = std::atoi(r[1].c_str()), ell = std::atoi(r[2].c_str()), units = std::atoi(r[3].c_str());
    double p[6];
    for (int i = 0; i < 6; i++) p[i] = std::atof(r[4 + i].c_str());
    cv::DblPoint geo = {std::atof(r[10].c_str()), std::atof(r[11].c_str())};
    cv::DblPoint ref = {std::atof(r[12].c_str()), std::atof(r[13].c_str())};
    ASSERT_GT(std::fabs(geo.x - p[0]), 180.0) << name;
    cv::CoordSysParams params = cvtest::ParamsOnEllipsoid(ell, units, p);
    cv::CoordSys cs;
    ASSERT_EQ(cv::MakeCoordSys(&cs, type, &params), 1) << name;
    cv::DblPoint xy, back;
    cv::ProjectPoints(&geo, &xy, &cs, 1);
    EXPECT_LT(std::hypot(xy.x - ref.x, xy.y - ref.y) * MetresPerUnit(units), 0.001)
        << name << " forward at " << geo.x << ", " << geo.y;
    cv::UnprojectPoints(&ref, &back, &cs, 1);
    EXPECT_NEAR(back.x, geo.x, 2e-8) << name << " inverse at " << geo.x << ", " << geo.y;
    EXPECT_NEAR(back.y, geo.y, 2e-8) << name << " inverse at " << geo.x << ", " << geo.y;
    rows++;
  }
  EXPECT_GT(rows, 0) << "no *_far rows in the reference table";
}

}  // namespace
