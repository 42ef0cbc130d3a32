// Labels of a clipped map as a user sees them: under Display PolyObj and Overlay, which
// clip object by object, a state whose centroid the clip region leaves out gets no label
// (AutoLabel turns the labels the map places into text objects, which tell them); under
// Display All the labels of every state in view are placed and the clip cuts their pixels.
#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>

#include "app_support.h"
#include "test_support.h"

namespace {
namespace map_clip_labels_launcher_test {

// The clip rectangle around Utah, in the states' Albers metres.
const double kX1 = -1700000, kY1 = 1300000, kX2 = -900000, kY2 = 2400000;

// The run writes the states whose centroid (as the table keeps it) lies in the clip into
// inside.csv, and the texts AutoLabel made of the map's labels into labels.csv.
std::string Statements(const std::string &states, const std::string &folder, const std::string &mode) {
  std::ostringstream s;
  s << "Open Table \"" << states << "\" As states\n"
    << "Map From states\n"
    << "Dim w As Integer\n"
    << "w = FrontWindow()\n"
    << "Set CoordSys Table states\n"
    << "Set Map Window w Center (-1300000, 1850000) Zoom 2500 Units \"km\"\n"
    << "Set Map Window w Layer 1 Label With name Auto On\n"
    << "Dim c As Object\n"
    << "Create Rect Into Variable c (" << kX1 << ", " << kY1 << ") (" << kX2 << ", " << kY2 << ")\n"
    << "Set Map Window w Clipping Object c Using " << mode << "\n"
    << "Select name From states Where CentroidX(obj) > " << kX1 << " And CentroidX(obj) < " << kX2
    << " And CentroidY(obj) > " << kY1 << " And CentroidY(obj) < " << kY2 << " Into inside NoSelect\n"
    << "Export inside Into \"" << folder << "/inside.csv\" Type \"CSV\" Overwrite\n"
    << "AutoLabel Window w Layer 1\n"
    << "Select ObjectInfo(obj, 3) \"label\" From Cosmetic1 Into labels NoSelect\n"
    << "Export labels Into \"" << folder << "/labels.csv\" Type \"CSV\" Overwrite\n";
  return s.str();
}

// The lines of a file written by Export, without their quotes.
std::set<std::string> Lines(const std::string &path) {
  std::set<std::string> out;
  std::istringstream in(cvtest::ReadWhole(path));
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.size() >= 2 && line.front() == '"' && line.back() == '"') line = line.substr(1, line.size() - 2);
    if (!line.empty()) out.insert(line);
  }
  return out;
}

TEST(MapClipLabels, ObjectByObjectClipsLabelOnlyWhatTheirCentroidKeeps) {
  const std::string folder = cvtest::FreshFolder("map-clip-labels");
  const std::string states = cvtest::CopyFixtureTable("us/states", folder);
  for (const char *mode : {"Overlay", "Display PolyObj"}) {
    SCOPED_TRACE(mode);
    const auto r = apptest::RunLauncher("", Statements(states, folder, mode), "", folder);
    EXPECT_EQ(r.status, 0) << r.err;
    const std::set<std::string> inside = Lines(folder + "/inside.csv");
    EXPECT_EQ(inside, (std::set<std::string>{"Arizona", "New Mexico", "Utah", "Wyoming"}));
    EXPECT_EQ(Lines(folder + "/labels.csv"), inside);
  }
  // Display All clips the whole paint, labels too, pixel by pixel: every state in view is
  // labelled, also those whose centroid lies outside the clip.
  const auto r = apptest::RunLauncher("", Statements(states, folder, "Display All"), "", folder);
  EXPECT_EQ(r.status, 0) << r.err;
  const std::set<std::string> labels = Lines(folder + "/labels.csv");
  for (const std::string &state : Lines(folder + "/inside.csv")) EXPECT_EQ(labels.count(state), 1u) << state;
  for (const char *outside : {"Nevada", "Colorado", "Idaho"}) EXPECT_EQ(labels.count(outside), 1u) << outside;
}

}  // namespace map_clip_labels_launcher_test
}  // namespace
