// The name similarity of Find: scores of word pairs, order penalties and the common
// subsequence underneath, against values worked out by hand.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "find/find_engine.h"

namespace {
namespace find_names_test {

using namespace cv;

struct ScoreCase {
  const char *a, *b;
  int score;
};

TEST(FindNames, ScoresOfNamePairs) {
  const ScoreCase cases[] = {
      // Identical names, in any letter case.
      {"Main Street", "MAIN STREET", 100},
      // A four- and a six-letter word against a name whose six-letter word lacks one
      // letter: (4 + 5) * 200 / (4 + 6 + 4 + 5) = 94.
      {"MAIN STRET", "MAIN STREET", 94},
      // The same two words in swapped order: 100 less the order penalty.
      {"OAK AVENUE", "AVENUE OAK", 90},
      // Punctuation breaks words and is not counted.
      {"St. John's;Road", "ST JOHN'S ROAD", 100},
      // Nothing in common.
      {"XYZ", "ABC", 0},
      // An empty or blank name scores 0.
      {"", "MAIN", 0},
      {" . , ", "MAIN", 0},
  };
  for (const ScoreCase &c : cases) EXPECT_EQ(MatchFindNames(c.a, c.b), c.score) << c.a << " / " << c.b;
}

TEST(FindNames, CommonSubsequenceOfWords) {
  const std::string forty(40, 'Q');
  EXPECT_EQ(CommonSubsequenceLength(forty.c_str(), 40, forty.c_str(), 40), 40);
  EXPECT_EQ(CommonSubsequenceLength("ABCBDAB", 7, "BDCABA", 6), 4);
  EXPECT_EQ(CommonSubsequenceLength("STREET", 6, "STRET", 5), 5);
  EXPECT_EQ(CommonSubsequenceLength("ABC", 3, "", 0), 0);
  // Words longer than 40 characters count their first 40.
  const std::string long1(60, 'A');
  EXPECT_EQ(CommonSubsequenceLength(long1.c_str(), 60, long1.c_str(), 60), 40);
}

TEST(FindNames, SplitsAtMostEightWords) {
  int offsets[8], lengths[8];
  EXPECT_EQ(SplitFindWords("a b c d e f g h i j", offsets, lengths), 8);
  EXPECT_EQ(offsets[7], 14);
  const std::string longWord = "X" + std::string(50, 'Y');
  EXPECT_EQ(SplitFindWords(("  " + longWord + ",,z").c_str(), offsets, lengths), 2);
  EXPECT_EQ(offsets[0], 2);
  EXPECT_EQ(lengths[0], 40);
  EXPECT_EQ(lengths[1], 1);
}

}  // namespace find_names_test
}  // namespace
