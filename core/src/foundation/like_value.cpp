// The Like operator on Values, over the text matcher.
#include "foundation/error_stack.h"
#include "foundation/mbstring.h"
#include "foundation/value.h"
#include "foundation/message_ids.h"

namespace cv {

// Returns 1 when the comparison ran, matched or not, and 0 after a posted error; only the return
// value tells a failure from a plain mismatch.
int EvaluateLike(const Value *text, const Value *pattern, const Value *escape, Value *result) {
  int matched = 0;
  int ok = 0;
  const char *esc = "";
  // A null or non-string escape is no error: it leaves the pattern without an escape character.
  if (escape && IsStringTag(escape->tag)) {
    const char *s = GetValueString(escape);
    if (s) esc = s;
  }
  if (CountChars(esc) > 1) {
    PostError(4, kMsgLikeEscapeTooLong, nullptr, nullptr);
  } else if (!text || !pattern || !IsStringTag(text->tag) || !IsStringTag(pattern->tag)) {
    PostNotComparable(text ? text->tag : kTagNone, pattern ? pattern->tag : kTagNone);
  } else {
    const char *t = GetValueString(text);
    const char *p = GetValueString(pattern);
    ok = EvaluateLikeText(t ? t : "", p ? p : "", esc, &matched);
  }
  // Set on failure too, to false, so `result` never keeps an old value.
  if (result) MakeValue(result, kTagLogical, ok && matched ? 1 : 0);
  return ok;
}

}  // namespace cv
