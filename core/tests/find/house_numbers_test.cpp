// House numbers: taking the number off a typed address (before or after the street),
// the side of a segment that holds a number, and where along the segment it lies.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "find/find_engine.h"

namespace {
namespace house_numbers_test {

using namespace cv;

struct ParseCase {
  const char *address;
  int numberLast;
  int found;
  std::int32_t number;
  const char *street;  // what stays in the buffer
};

TEST(HouseNumbers, TakesTheNumberOffTheAddress) {
  const ParseCase cases[] = {
      {"12 Main St", 0, 1, 12, "Main St"},
      {"12A Main St", 0, 1, 12, "Main St"},
      {"12-14 Main St", 0, 1, 12, "Main St"},
      {"12 - 14 Main St", 0, 1, 12, "Main St"},
      {"   7 Oak Ave", 0, 1, 7, "Oak Ave"},
      {"Main St", 0, 0, 0, "Main St"},
      {"12", 0, 0, 0, "12"},
      {"12 ", 0, 0, 0, "12 "},
      {"", 0, 0, 0, ""},
      {"Main St 12", 1, 1, 12, "Main St"},
      {"Main St 12 - 14", 1, 1, 12, "Main St"},
      {"Main St 12-14", 1, 1, 12, "Main St"},
      {"  Main St   12  ", 1, 1, 12, "Main St"},
      {"12", 1, 0, 0, "12"},
      {"Main St", 1, 0, 0, "Main St"},
      {"12 - 14", 1, 0, 0, "12 - 14"},
  };
  for (const ParseCase &c : cases) {
    char buffer[257];
    std::snprintf(buffer, sizeof buffer, "%s", c.address);
    std::int32_t n = -1;
    EXPECT_EQ(ParseHouseNumber(buffer, &n, c.numberLast), c.found) << c.address;
    if (c.found) {
      EXPECT_EQ(n, c.number) << c.address;
    }
    EXPECT_STREQ(buffer, c.street) << c.address;
  }
}

TEST(HouseNumbers, SideOfTheStreet) {
  struct Case {
    std::int32_t n, lf, lt, rf, rt;
    int side;
  } const cases[] = {
      {7, 1, 99, 2, 100, 1},  {8, 1, 99, 2, 100, 2},  {101, 1, 99, 2, 100, 0},
      {0, 1, 99, 0, 0, 2},    {99, 99, 1, 100, 2, 1}, {-3, -1, -9, 0, 0, 1},
      {8, 1, 99, 1, 99, 0},   // in range but the wrong parity on both sides
      {5, 1, 9, 1, 9, 2},     // both sides hold it: the right wins
  };
  for (const Case &c : cases)
    EXPECT_EQ(ClassifyHouseNumber(c.n, c.lf, c.lt, c.rf, c.rt), c.side) << c.n << " in " << c.lf << ".." << c.lt;
}

TEST(HouseNumbers, PlaceAlongTheSegment) {
  struct Case {
    int side;
    std::int32_t n;
    double inset;
    std::int32_t lf, lt, rf, rt;
    double percent;
  } const cases[] = {
      {1, 1, 10, 1, 99, 2, 100, 10},  {1, 99, 10, 1, 99, 2, 100, 90}, {1, 1, 10, 99, 1, 2, 100, 90},
      {1, 50, 0, 50, 50, 2, 100, 50}, {0, 7, 0, 1, 99, 2, 100, 50},   {2, 51, 0, 1, 99, 2, 100, 50},
      {1, 50, 0, 1, 99, 2, 100, 50},  {1, 200, 0, 1, 99, 2, 100, 100},
  };
  for (const Case &c : cases)
    EXPECT_NEAR(HouseNumberPercent(c.side, c.n, c.inset, c.lf, c.lt, c.rf, c.rt), c.percent, 1e-9)
        << c.side << " " << c.n;
  EXPECT_EQ(HouseNumberDistance(10, 1, 99, 2, 100), 8);
  EXPECT_EQ(HouseNumberDistance(-5, 1, 99, 2, 100), 6);
}

}  // namespace house_numbers_test
}  // namespace
