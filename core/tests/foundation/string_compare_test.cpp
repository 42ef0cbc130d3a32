// The locale order of texts of ASCII characters, compared without ICU, against ICU's own
// root collation (the oracle, as the comparisons of other texts still use it): texts of
// every ASCII character, controls and blanks included, case-sensitive and not.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "foundation/mbstring.h"
#include "platform/collation/collation_library.h"

namespace {
namespace string_compare_test {

int Sign(int v) { return v < 0 ? -1 : v > 0 ? 1 : 0; }

// ICU's answer for two ASCII texts at a strength, with the tie of texts it finds equal
// broken as the comparisons break it.
int Oracle(UCollator *coll, const std::string &a, const std::string &b) {
  std::u16string ua(a.begin(), a.end()), ub(b.begin(), b.end());
  const UCollationResult r = cv::Collation().strcoll(coll, reinterpret_cast<const UChar *>(ua.data()),
                                                     static_cast<int32_t>(ua.size()),
                                                     reinterpret_cast<const UChar *>(ub.data()),
                                                     static_cast<int32_t>(ub.size()));
  return r == UCOL_LESS ? -1 : r == UCOL_GREATER ? 1 : 0;
}

std::vector<std::string> Texts() {
  std::vector<std::string> texts = {"", " ", "a", "A", "b", "B", "ab", "aB", "Ab", "AB", "a b", "a-b", "ab-",
                                    "\tx", "x\t", "\x01x", "x\x7f", "_", "-", "0", "9", "z", "Z", "p500000",
                                    "P500000", "p50000", "p500001", "[a]", "{a}", "a.b", "a,b", "$1", "#1"};
  for (int c = 1; c < 128; ++c) texts.push_back(std::string(1, static_cast<char>(c)));
  std::mt19937 random(20261216);
  // Short texts from a small alphabet meet often on their weights and differ in case or
  // in characters the order ignores.
  const std::string small = "aAbB -_\x01\x1f\t09.";
  for (int i = 0; i < 400; ++i) {
    std::string t;
    const int n = static_cast<int>(random() % 6);
    for (int k = 0; k < n; ++k) t += small[random() % small.size()];
    texts.push_back(t);
  }
  for (int i = 0; i < 200; ++i) {
    std::string t;
    const int n = static_cast<int>(random() % 12);
    for (int k = 0; k < n; ++k) t += static_cast<char>(1 + random() % 127);
    texts.push_back(t);
  }
  return texts;
}

TEST(StringCompare, AsciiTextsFollowTheRootCollation) {
  ASSERT_TRUE(cv::CollationReady()) << "ICU's collation library is the oracle";
  const cv::CollationFunctions &icu = cv::Collation();
  UErrorCode err = U_ZERO_ERROR;
  UCollator *exact = icu.open("", &err);
  ASSERT_TRUE(U_SUCCESS(err));
  UCollator *folded = icu.open("", &err);
  ASSERT_TRUE(U_SUCCESS(err));
  icu.setStrength(folded, UCOL_SECONDARY);
  const std::vector<std::string> texts = Texts();
  int differences = 0;
  for (const std::string &a : texts) {
    for (const std::string &b : texts) {
      int expected = Oracle(exact, a, b);
      if (expected == 0) expected = Sign(a.compare(b));
      const int got = cv::CompareStrings(a.c_str(), b.c_str());
      if (got != expected && ++differences < 20) ADD_FAILURE() << "\"" << a << "\" \"" << b << "\": " << got << " " << expected;
      // Ignoring case: equal texts stay equal only when they are the same letters.
      const int folding = Oracle(folded, a, b);
      const int noCase = cv::CompareNoCase(a.c_str(), b.c_str());
      if (folding != 0 && Sign(noCase) != folding && ++differences < 20)
        ADD_FAILURE() << "no case \"" << a << "\" \"" << b << "\": " << noCase << " " << folding;
    }
  }
  EXPECT_EQ(differences, 0);
  icu.close(exact);
  icu.close(folded);
}

}  // namespace string_compare_test
}  // namespace
