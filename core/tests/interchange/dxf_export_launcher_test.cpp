// The DXF export as a user runs it, through the launcher: texts keep their angles
// (counter-clockwise, as DXF counts them, whichever way the table's grid runs), as ezdxf
// read them when the reference was made (data/dxf/rotated_texts.ezdxf.txt,
// scripts/make_dxf_rotation_reference.py) and as our import reads them back; the
// multipoints and collections DXF has no entity for are left out with a warning that
// says how many.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "app_support.h"
#include "interchange/dxf/dxf_groups.h"
#include "test_support.h"

namespace {

namespace dxf_export_launcher_test {

const std::string kData = std::string(CV_SOURCE_DIR) + "/core/tests/interchange/data/dxf/";

// The TEXT entities of a drawing: text and rotation (0 when group 50 is left out).
std::map<std::string, double> TextRotations(const std::string &path) {
  std::map<std::string, double> out;
  cv::dxf::GroupReader r;
  EXPECT_TRUE(r.Open(path.c_str())) << path;
  cv::dxf::Group g;
  bool inText = false;
  std::string text;
  double rotation = 0;
  while (r.Read(&g)) {
    if (g.code == 0) {
      if (inText) out[text] = rotation;
      inText = std::string(g.text) == "TEXT";
      text.clear();
      rotation = 0;
    } else if (inText && g.code == 1) {
      text = g.text;
    } else if (inText && g.code == 50) {
      rotation = g.d;
    }
  }
  return out;
}

// What ezdxf read from each file: text -> rotation.
std::map<std::string, std::map<std::string, double>> EzdxfReference() {
  std::map<std::string, std::map<std::string, double>> out;
  std::ifstream in(kData + "rotated_texts.ezdxf.txt");
  std::string line;
  while (std::getline(in, line)) {
    const std::size_t a = line.find('|'), b = line.rfind('|');
    if (a == std::string::npos || b == a) continue;
    out[line.substr(0, a)][line.substr(a + 1, b - a - 1)] = std::stod(line.substr(b + 1));
  }
  return out;
}

double Normalised(double degrees) {
  double d = std::fmod(degrees, 360.0);
  return d < 0 ? d + 360 : d;
}

TEST(DxfExportLauncher, TextsKeepTheirAnglesAndLeftOutObjectsAreCounted) {
  const std::string folder = cvtest::FreshFolder("dxf-export-launcher");
  const apptest::ProcessResult made =
      apptest::RunLauncher("", cvtest::ReadWhole(kData + "rotated_texts.txt"), "", folder);
  ASSERT_EQ(made.status, 0) << made.err;
  // Two multipoints and three collections in the first table, one multipoint in the
  // second: each export tells how many of its objects it left out.
  const std::string messages = apptest::MessageTexts(made.err);
  EXPECT_NE(messages.find("Warning: Multipoint objects cannot be written to DXF: the objects of 2 rows are left out.\n"
                          "Collection objects cannot be written to DXF: the objects of 3 rows are left out.\n"),
            std::string::npos)
      << made.err;
  EXPECT_NE(messages.find("Warning: Multipoint objects cannot be written to DXF: the object of a row is left out.\n"),
            std::string::npos)
      << made.err;

  const auto reference = EzdxfReference();
  ASSERT_EQ(reference.size(), 2u);
  for (const auto &[file, texts] : reference) {
    SCOPED_TRACE(file);
    const std::map<std::string, double> got = TextRotations(folder + "/" + file);
    ASSERT_EQ(got.size(), texts.size());
    for (const auto &[text, rotation] : texts) {
      ASSERT_TRUE(got.count(text)) << text;
      EXPECT_NEAR(Normalised(got.at(text)), Normalised(rotation), 1e-9) << text;
    }
  }
  // The angles as they were given: what ezdxf read is what the user typed.
  EXPECT_NEAR(reference.at("rotated.dxf").at("Fifteen"), 15, 1e-9);
  EXPECT_NEAR(reference.at("rotated.dxf").at("Minus thirty"), 330, 1e-9);
  EXPECT_NEAR(reference.at("rotated_plane.dxf").at("Plane ninety"), 90, 1e-9);

  // Our import reads the angles back as they were exported.
  const apptest::ProcessResult back = apptest::RunLauncher(
      "",
      "Import \"rotated.dxf\" Type \"DXF\" Into \"back.tab\"\n"
      "Select Str$(ObjectGeography(obj, 7)) \"a\" From back Where Str$(obj) = \"Text\" Order By a Into q\n"
      "Print TableInfo(q, 8)\n"
      "Fetch Rec 1 From q Print q.a\n"
      "Fetch Rec 2 From q Print q.a\n"
      "Fetch Rec 3 From q Print q.a\n"
      "Fetch Rec 4 From q Print q.a\n",
      "", folder);
  ASSERT_EQ(back.status, 0) << back.err;
  EXPECT_EQ(back.out, "4\n0\n15\n200\n330\n") << back.err;
}

// Float attributes keep every digit they need: each ATTRIB's text reads back as the number
// ezdxf read from the file the reference was made of (data/dxf/float_attributes.ezdxf.txt,
// scripts/make_dxf_float_reference.py), written in its shortest form.
TEST(DxfExportLauncher, FloatAttributesReadBackAsTheSameNumbers) {
  const std::string folder = cvtest::FreshFolder("dxf-export-floats");
  const apptest::ProcessResult made =
      apptest::RunLauncher("", cvtest::ReadWhole(kData + "float_attributes.txt"), "", folder);
  ASSERT_EQ(made.status, 0) << made.err;
  std::vector<std::pair<std::string, std::string>> got;
  cv::dxf::GroupReader r;
  ASSERT_TRUE(r.Open((folder + "/fl.dxf").c_str()));
  cv::dxf::Group g;
  bool inAttrib = false;
  std::string tag, value;
  while (r.Read(&g)) {
    if (g.code == 0) {
      if (inAttrib) got.emplace_back(tag, value);
      inAttrib = std::string(g.text) == "ATTRIB";
      tag.clear();
      value.clear();
    } else if (inAttrib && g.code == 2) {
      tag = g.text;
    } else if (inAttrib && g.code == 1) {
      value = g.text;
    }
  }
  std::ifstream in(kData + "float_attributes.ezdxf.txt");
  std::vector<std::pair<std::string, std::string>> reference;
  std::string line;
  while (std::getline(in, line))
    if (line.find('|') != std::string::npos) reference.emplace_back(line.substr(0, line.find('|')), line.substr(line.find('|') + 1));
  ASSERT_EQ(got.size(), reference.size());
  for (std::size_t k = 0; k < got.size(); ++k) {
    SCOPED_TRACE(got[k].first + " " + got[k].second);
    EXPECT_EQ(got[k].first, reference[k].first);
    if (got[k].first != "area_m2" && got[k].first != "perim_m") continue;
    EXPECT_EQ(std::strtod(got[k].second.c_str(), nullptr), std::strtod(reference[k].second.c_str(), nullptr));
    // The shortest form: no more digits than the reference's own shortest text.
    const auto digits = [](const std::string &t) {
      int n = 0;
      for (char c : t.substr(0, t.find_first_of("eE"))) n += c >= '0' && c <= '9';
      return n;
    };
    EXPECT_LE(digits(got[k].second), digits(reference[k].second));
  }
}

}  // namespace dxf_export_launcher_test

}  // namespace
