// Name similarity for Find: when a typed name is not in the index, the names around the
// place it would stand are scored against it, word by word, so that a missing letter or
// two swapped words still find the street.
#include <cstring>

#include "find/find_engine.h"
#include "foundation/mbstring.h"

namespace cv {

namespace {

constexpr int kMaxWords = 8;
constexpr int kMaxWordLength = 40;
constexpr int kNameRoom = 100;

bool IsWordBreak(char c) { return c == ' ' || c == '.' || c == ',' || c == ';'; }

}  // namespace

int SplitFindWords(const char *text, int offsets[8], int lengths[8]) {
  int count = 0;
  const char *p = text;
  while (*p && count < kMaxWords) {
    while (*p && IsWordBreak(*p)) ++p;
    if (!*p) break;
    const char *start = p;
    // A double-byte character is never a break, whatever its trail byte.
    while (*p && !IsWordBreak(*p)) p = NextChar(p);
    const int length = static_cast<int>(p - start);
    offsets[count] = static_cast<int>(start - text);
    lengths[count] = length > kMaxWordLength ? kMaxWordLength : length;
    ++count;
  }
  return count;
}

int CommonSubsequenceLength(const char *a, int lengthOfA, const char *b, int lengthOfB) {
  if (lengthOfA > kMaxWordLength) lengthOfA = kMaxWordLength;
  if (lengthOfB > kMaxWordLength) lengthOfB = kMaxWordLength;
  // table[1..filled]: for each length of a common subsequence, the lowest position in b
  // at which one of that length can end (table[0] stands below every position).
  int table[kMaxWordLength + 1];
  table[0] = -1;
  int filled = 0;
  for (int i = 0; i < lengthOfA; ++i) {
    for (int k = lengthOfB - 1; k >= 0; --k) {
      if (b[k] != a[i]) continue;
      int slot = 1;
      while (slot <= filled && table[slot] < k) ++slot;
      table[slot] = k;
      if (slot > filled) filled = slot;
    }
  }
  return filled;
}

int MatchFindNames(const char *a, const char *b) {
  char ua[kNameRoom], ub[kNameRoom];
  strcpyn(ua, a ? a : "", sizeof ua);
  strcpyn(ub, b ? b : "", sizeof ub);
  StringToUpper(ua);
  StringToUpper(ub);
  int offA[kMaxWords], lenA[kMaxWords], offB[kMaxWords], lenB[kMaxWords];
  const int na = SplitFindWords(ua, offA, lenA);
  const int nb = SplitFindWords(ub, offB, lenB);
  if (na == 0 || nb == 0) return 0;
  int s[kMaxWords][kMaxWords];
  int total = 0;
  for (int i = 0; i < na; ++i) total += lenA[i];
  for (int j = 0; j < nb; ++j) total += lenB[j];
  for (int i = 0; i < na; ++i)
    for (int j = 0; j < nb; ++j) s[i][j] = CommonSubsequenceLength(ua + offA[i], lenA[i], ub + offB[j], lenB[j]);
  int partner[kMaxWords];
  for (int i = 0; i < na; ++i) partner[i] = -1;
  int matched = 0;
  const int pairs = na < nb ? na : nb;
  for (int round = 0; round < pairs; ++round) {
    int bi = 0, bj = 0, best = -1;
    for (int i = 0; i < na; ++i)
      for (int j = 0; j < nb; ++j)
        if (s[i][j] > best) {
          best = s[i][j];
          bi = i;
          bj = j;
        }
    matched += best;
    for (int k = 0; k < nb; ++k) s[bi][k] = 0;
    for (int k = 0; k < na; ++k) s[k][bj] = 0;
    partner[bi] = bj;
  }
  int score = total ? matched * 200 / total : 0;
  int previous = -1;
  for (int i = 0; i < na; ++i) {
    if (partner[i] < 0) continue;
    if (partner[i] < previous) score = score >= 10 ? score - 10 : 0;
    previous = partner[i];
  }
  return score;
}

}  // namespace cv
