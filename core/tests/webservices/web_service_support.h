// The set-up of the suites that talk to the test geocoder (scripts/servers/geocoder.sh):
// its address from CV_GEOCODER_URL (a missing server fails the test, saying so), the
// library from the build's bin folder, a fresh folder, errors kept on the stack and
// message-window lines captured; every connection and table closed after.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace cvtest {

class GeocoderTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // The server's address ("" after failing the test when the server is missing).
  std::string Url();
  int Do(const std::string &statement);
  // What "Print expression" shows; "" when nothing.
  std::string Print(const std::string &expression);
  static bool Posted(unsigned id);
  static std::string Errors();
  // Message-window lines since the last Do.
  std::vector<std::string> Lines() const;
  // The geocoding time-outs of the preferences (connect, idle, total) and the clients given them.
  void SetGeocodeTimeouts(int connect, int idle, int total);
  std::string dir_;
};

// The test geocoder's places: name -> (latitude, longitude), read from the fixture it
// answers from (text/places.csv).
struct FixturePlace {
  std::string name;
  double lat, lon;
};
std::vector<FixturePlace> FixturePlaces();

}  // namespace cvtest
