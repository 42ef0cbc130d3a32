// The Like operator: "%" any run of characters, "_" one character, an optional escape
// character. Matching remembers the outcome of every ("%", text position) pair it has
// tried, so patterns with many "%" take polynomial rather than exponential time.
#include <cstdlib>
#include <cstring>
#include <vector>

#include "foundation/charset.h"
#include "foundation/error_stack.h"
#include "foundation/mbstring.h"
#include "foundation/value.h"
#include "foundation/message_ids.h"

namespace cv {

namespace {

enum Outcome : unsigned char { kUnknown = 0, kNoMatch = 1, kMatch = 2, kError = 3 };

struct Matcher {
  std::vector<LikeElement> elements;  // ends with kLikeEnd, or with an error marker
  int errorAt = -1;                   // element index of a pattern error
  std::vector<int> anyIndex;          // per element: its number among the "%" elements
  const char *text = nullptr;
  std::size_t textLen = 0;
  unsigned char *memo = nullptr;      // ("%" number) x (text offset)
  ~Matcher() { std::free(memo); }

  Outcome Run(std::size_t t, int e);
};

Outcome Matcher::Run(std::size_t t, int e) {
  for (;;) {
    if (e == errorAt) return kError;
    const LikeElement &el = elements[static_cast<std::size_t>(e)];
    switch (el.kind) {
      case kLikeEnd:
        return t == textLen ? kMatch : kNoMatch;
      case kLikeLiteral: {
        if (t >= textLen) return kNoMatch;
        std::size_t clen = static_cast<std::size_t>(NextChar(text + t) - (text + t));
        if (clen != static_cast<std::size_t>(el.length) ||
            std::memcmp(text + t, el.ch, clen) != 0)
          return kNoMatch;
        t += clen;
        ++e;
        break;
      }
      case kLikeOne: {
        if (t >= textLen) return kNoMatch;
        t = static_cast<std::size_t>(NextChar(text + t) - text);
        ++e;
        break;
      }
      case kLikeAny: {
        // R(t) = Run(t, e + 1) when that matches or fails with an error, else R(next t);
        // at the end of the text a match only when "%" ends the pattern. Every position
        // walked shares the outcome, so each ("%", position) pair is worked out once.
        std::size_t row = static_cast<std::size_t>(anyIndex[static_cast<std::size_t>(e)]) *
                          (textLen + 1);
        std::size_t pos = t;
        Outcome result = kUnknown;
        while (result == kUnknown) {
          if (memo[row + pos] != kUnknown) {
            result = static_cast<Outcome>(memo[row + pos]);
          } else if (pos >= textLen) {
            int next = e + 1;
            if (next == errorAt) result = kError;
            else result = elements[static_cast<std::size_t>(next)].kind == kLikeEnd ? kMatch : kNoMatch;
          } else {
            Outcome r = Run(pos, e + 1);
            if (r == kMatch || r == kError) result = r;
            else pos = static_cast<std::size_t>(NextChar(text + pos) - text);
          }
        }
        for (std::size_t p = t; p <= pos && p <= textLen;) {
          memo[row + p] = result;
          if (p >= textLen) break;
          p = static_cast<std::size_t>(NextChar(text + p) - text);
        }
        return result;
      }
      default:
        return kNoMatch;
    }
  }
}

int EscapeChars(const char *escape) { return escape ? CountChars(escape) : 0; }

// Whether p starts with the (one-character) escape.
bool AtEscape(const char *p, const char *escape) {
  if (!escape || !*escape || !*p) return false;
  std::size_t elen = static_cast<std::size_t>(NextChar(escape) - escape);
  return std::strncmp(p, escape, elen) == 0 &&
         static_cast<std::size_t>(NextChar(p) - p) == elen;
}

// At an escape: the escaped character ("%", "_" or the escape itself), or null when
// anything else follows (a pattern error).
const char *EscapedChar(const char *p, const char *escape) {
  const char *q = NextChar(p);
  if ((*q == '%' || *q == '_')) return q;
  if (AtEscape(q, escape)) return q;
  return nullptr;
}

}  // namespace

int MatchPatternChar(const char **pattern, const char *escape, LikeElement *element) {
  LikeElement el{kLikeEnd, {0, 0}, 0};
  const char *p = *pattern;
  bool escaped = false;
  if (AtEscape(p, escape)) {
    const char *q = EscapedChar(p, escape);
    if (!q) {
      PostError(4, kMsgLikeBadEscape, nullptr, nullptr);
      if (element) *element = el;
      return 0;
    }
    p = q;
    escaped = true;
  }
  if (!*p) {
    el.kind = kLikeEnd;
  } else if (!escaped && *p == '%') {
    el.kind = kLikeAny;
    ++p;
  } else if (!escaped && *p == '_') {
    el.kind = kLikeOne;
    ++p;
  } else {
    const char *n = NextChar(p);
    el.kind = kLikeLiteral;
    el.length = static_cast<int>(n - p);
    el.ch[0] = p[0];
    if (el.length == 2) el.ch[1] = p[1];
    p = n;
  }
  *pattern = p;
  if (element) *element = el;
  return 1;
}

int MatchPattern(const char *text, const char *pattern, const char *escape, int *matched) {
  if (matched) *matched = 0;
  if (!text) text = "";
  if (!pattern) pattern = "";
  Matcher m;
  m.text = text;
  m.textLen = std::strlen(text);
  int anyCount = 0;
  const char *p = pattern;
  for (;;) {
    LikeElement el;
    // A pattern error counts only when the matching reaches it, so it is noted here
    // without posting; the message is posted below if the match runs into it.
    if (AtEscape(p, escape) && !EscapedChar(p, escape)) {
      m.errorAt = static_cast<int>(m.elements.size());
      m.elements.push_back(LikeElement{kLikeEnd, {0, 0}, 0});
      m.anyIndex.push_back(-1);
      break;
    }
    MatchPatternChar(&p, escape, &el);
    m.anyIndex.push_back(el.kind == kLikeAny ? anyCount++ : -1);
    m.elements.push_back(el);
    if (el.kind == kLikeEnd) break;
  }
  if (anyCount) {
    // calloc leaves every outcome kUnknown (0).
    m.memo = static_cast<unsigned char *>(
        std::calloc(static_cast<std::size_t>(anyCount), m.textLen + 1));
    if (!m.memo) {
      PostError(4, 632, nullptr, nullptr);
      return 0;
    }
  }
  Outcome r = m.Run(0, 0);
  if (r == kError) {
    PostError(4, kMsgLikeBadEscape, nullptr, nullptr);
    return 0;
  }
  if (matched) *matched = r == kMatch;
  return 1;
}

int EvaluateLikeText(const char *text, const char *pattern, const char *escape,
                     int *matched) {
  if (matched) *matched = 0;
  if (!escape) escape = "";
  if (EscapeChars(escape) > 1) {
    PostError(4, kMsgLikeEscapeTooLong, nullptr, nullptr);
    return 0;
  }
  if (!text || !pattern) {
    PostNotComparable(text ? kTagChar : kTagNone, pattern ? kTagChar : kTagNone);
    return 0;
  }
  std::size_t lt = std::strlen(text) + 1, lp = std::strlen(pattern) + 1,
              le = std::strlen(escape) + 1;
  char local[514];
  std::size_t total = lt + lp + le;
  char *work = total <= sizeof local ? local : static_cast<char *>(std::malloc(total));
  if (!work) {
    PostError(4, 632, nullptr, nullptr);
    return 0;
  }
  char *t = work, *pt = work + lt, *es = work + lt + lp;
  std::memcpy(t, text, lt);
  std::memcpy(pt, pattern, lp);
  std::memcpy(es, escape, le);
  NormalizeText(t, 0);
  NormalizeText(pt, 0);
  NormalizeText(es, 0);
  int ok = MatchPattern(t, pt, es, matched);
  if (work != local) std::free(work);
  return ok;
}

}  // namespace cv
