// Real files written by another program: the US states were projected by it into the
// Albers system of the states table ("CoordSys Earth Projection 9, 74, "m", -96, 23, 29.5,
// 45.5, 0, 0"), the US counties left in Longitude/Latitude (NAD 83). States and counties
// share many boundary vertices: our inverse projection of the states' vertices must land
// on the counties' vertices, to the precision the files were written with (6 decimals of
// a degree, 2 decimals of a metre).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "coordsys/coordsys.h"
#include "reference_support.h"
#include "test_support.h"

namespace {

struct Row {
  std::string wkt;
  std::vector<std::string> fields;
};

// The expected/*.csv files: the first field is the quoted WKT, then plain fields.
std::vector<Row> ReadExpected(const std::string &name) {
  std::vector<Row> rows;
  std::ifstream in(cvtest::FixturePath(name));
  std::string line;
  std::getline(in, line);  // header
  while (std::getline(in, line)) {
    Row r;
    size_t pos = 0;
    if (!line.empty() && line[0] == '"') {
      size_t end = line.find('"', 1);
      if (end == std::string::npos) continue;
      r.wkt = line.substr(1, end - 1);
      pos = end + 1;
    }
    while (pos < line.size() && line[pos] == ',') {
      size_t next = line.find(',', pos + 1);
      r.fields.push_back(line.substr(pos + 1, next == std::string::npos ? std::string::npos : next - pos - 1));
      pos = next == std::string::npos ? line.size() : next;
    }
    rows.push_back(r);
  }
  return rows;
}

std::vector<cv::DblPoint> Vertices(const std::string &wkt) {
  std::vector<cv::DblPoint> v;
  const char *p = wkt.c_str();
  while (*p) {
    if ((*p >= '0' && *p <= '9') || *p == '-') {
      char *end;
      double x = std::strtod(p, &end);
      if (*end == ' ') {
        double y = std::strtod(end + 1, &end);
        v.push_back({x, y});
      }
      p = end;
    } else {
      p++;
    }
  }
  return v;
}

TEST(Fixtures, StatesInAlbersLandOnCountyVertices) {
  std::vector<Row> states = ReadExpected("expected/states.csv");
  std::vector<Row> counties = ReadExpected("expected/counties.csv");
  ASSERT_EQ(states.size(), 56u);
  ASSERT_EQ(counties.size(), 3230u);
  // Counties: fips, name, state_fips, area. States: fips, name, area.
  std::map<std::string, std::set<std::pair<long long, long long>>> countyVertices;
  for (const auto &c : counties)
    for (const auto &p : Vertices(c.wkt))
      countyVertices[c.fields[2]].insert({std::llround(p.x * 1e6), std::llround(p.y * 1e6)});

  const double params[6] = {-96, 23, 29.5, 45.5, 0, 0};
  cv::CoordSysParams cp = cvtest::ParamsOnDatum(74, cv::kUnitMeter, params);
  cv::CoordSys albers;
  ASSERT_EQ(cv::MakeCoordSys(&albers, 9, &cp), 1);

  int matched = 0, checked = 0;
  double worst = 0;
  for (const auto &s : states) {
    auto it = countyVertices.find(s.fields[0]);
    if (it == countyVertices.end()) continue;
    std::vector<cv::DblPoint> v = Vertices(s.wkt);
    std::vector<cv::DblPoint> g(v.size());
    cv::UnprojectPoints(v.data(), g.data(), &albers, static_cast<int>(v.size()));
    for (size_t i = 0; i < g.size(); i++) {
      checked++;
      long long gx = std::llround(g[i].x * 1e6), gy = std::llround(g[i].y * 1e6);
      // The nearest county vertex within a few units of the sixth decimal.
      double best = 1e9;
      for (long long dx = -3; dx <= 3; dx++)
        for (long long dy = -3; dy <= 3; dy++)
          if (it->second.count({gx + dx, gy + dy})) best = std::min(best, std::hypot(double(dx), double(dy)));
      if (best < 1e9) {
        matched++;
        worst = std::max(worst, best);
        // And forward again onto the state's own vertex, to the centimetre it was written with.
        cv::DblPoint back;
        cv::ProjectPoints(&g[i], &back, &albers, 1);
        EXPECT_NEAR(back.x, v[i].x, 0.01);
        EXPECT_NEAR(back.y, v[i].y, 0.01);
      }
    }
  }
  // Most state vertices are county vertices; a wrong projection would match none.
  EXPECT_GT(matched, checked / 3) << matched << " of " << checked;
  EXPECT_LE(worst, 2.0);  // in millionths of a degree
}

}  // namespace
