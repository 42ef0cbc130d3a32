// Value comparison: which operand pairs the language can order, and how; Between,
// including a time range that runs past midnight.
#include <cstring>
#include <string>

#include "foundation/charset.h"
#include "foundation/error_stack.h"
#include "foundation/memory_handle.h"
#include "rect.h"
#include "foundation/value.h"

namespace cv {

namespace {

// Orders two Values by choosing a common type from their tags: dates, times and datetimes come
// first and accept a string partner, then integers, mixed numbers, strings, and last a logical
// with anything. Key comparison and equality skip that choice for two strings and compare bytes.
// Between tests each bound with the general comparison, except that times take a path which can
// wrap past midnight. The return value says whether the comparison worked; the order or truth
// comes back separately, for Between in the tested Value itself.
int Sign(int n) { return n < 0 ? -1 : n > 0 ? 1 : 0; }

const char *TextOrEmpty(const Value *v) {
  const char *text = GetValueString(v);
  return text ? text : "";
}

// An unset date, time or datetime orders before every set one, so that the order of a
// comparable pair is always -1, 0 or 1.
int SettledOrder(int order, bool aSet) {
  // A comparable pair must not report -2, since callers read that as the mark of an incomparable
  // one.
  if (order != -2) return order;
  return aSet ? 1 : -1;
}

bool Refuse(const Value *a, const Value *b, int *order, int report) {
  if (order) *order = -2;
  if (report) PostNotComparable(a->tag, b->tag);
  return false;
}

// Two strings never match, because one side must carry the tag itself; a date beside a datetime
// does not match either and ends in Refuse.
bool PairOf(const Value *a, const Value *b, unsigned tag) {
  return (a->tag == tag && (b->tag == tag || IsStringTag(b->tag))) ||
         (b->tag == tag && IsStringTag(a->tag));
}

}  // namespace

int CompareValues(const Value *a, const Value *b, int *order, int report) {
  int result = 0;
  if (PairOf(a, b, kTagDate)) {
    DateRec da, db;
    // A string that does not parse makes the pair incomparable; the conversion has posted its own
    // error, so report is not consulted.
    if (!ValueToDate(a, &da) || !ValueToDate(b, &db)) {
      if (order) *order = -2;
      return 0;
    }
    result = SettledOrder(CompareDates(&da, &db), IsDateSet(da));
  } else if (PairOf(a, b, kTagTime)) {
    TimeRec ta, tb;
    if (!ValueToTime(a, &ta) || !ValueToTime(b, &tb)) {
      if (order) *order = -2;
      return 0;
    }
    result = SettledOrder(CompareTimes(&ta, &tb), IsTimeSet(ta));
  } else if (PairOf(a, b, kTagDateTime)) {
    DateTimeRec da, db;
    if (!ValueToDateTime(a, &da) || !ValueToDateTime(b, &db)) {
      if (order) *order = -2;
      return 0;
    }
    result = SettledOrder(CompareDateTimes(&da, &db), IsDateTimeSet(da));
  } else if (IsIntegerTag(a->tag) && IsIntegerTag(b->tag)) {
    // Compared as 64-bit integers because doubles would merge neighbours: 9007199254740993 and
    // 9007199254740992 become the same double.
    std::int64_t x = 0, y = 0;
    ValueToInt64(a, &x);
    ValueToInt64(b, &y);
    result = x < y ? -1 : x > y ? 1 : 0;
  } else if (IsNumberTag(a->tag) && IsNumberTag(b->tag)) {
    double x = 0, y = 0;
    ValueToDouble(a, &x);
    ValueToDouble(b, &y);
    if (NearlyEqual(x, y)) result = 0;
    else result = x < y ? -1 : 1;
  } else if (IsStringTag(a->tag) && IsStringTag(b->tag)) {
    result = Sign(CompareTextNormalized(TextOrEmpty(a), TextOrEmpty(b)));
  } else if (a->tag == kTagLogical || b->tag == kTagLogical) {
    // The partner may have any tag here, even a date. Both sides shrink to 0 or 1, so the
    // difference is already a valid order.
    int x = ValueIsNonZero(a) ? 1 : 0;
    int y = ValueIsNonZero(b) ? 1 : 0;
    result = x - y;
  } else {
    Refuse(a, b, order, report);
    return 0;
  }
  if (order) *order = result;
  return 1;
}

int ValuesEqual(const Value *a, const Value *b) {
  // Stricter than CompareValues: strings equal after normalizing can still differ here byte by
  // byte.
  if (IsStringTag(a->tag) && IsStringTag(b->tag))
    return std::strcmp(TextOrEmpty(a), TextOrEmpty(b)) == 0;
  int order = 0;
  return CompareValues(a, b, &order, 0) && order == 0;
}

int CompareSortKeys(const Value *keyA, const Value *keyB, int *order, int report) {
  if (IsStringTag(keyA->tag) && IsStringTag(keyB->tag)) {
    int n = std::strcmp(TextOrEmpty(keyA), TextOrEmpty(keyB));
    if (order) *order = Sign(n);
    return 1;
  }
  return CompareValues(keyA, keyB, order, report);
}

int CompareSortKeysNormalized(const Value *probe, const Value *key, int *order, int report,
                              int tableId) {
  if (!(IsStringTag(probe->tag) && IsStringTag(key->tag)))
    return CompareValues(probe, key, order, report);
  // Only the probe is normalized, in a copy because NormalizeText works in place; the key must
  // already hold normalized text to match.
  const char *text = TextOrEmpty(probe);
  std::size_t n = std::strlen(text);
  char local[256];
  char *copy = local;
  char *allocated = nullptr;
  if (n + 1 > sizeof local) {
    if (!falloc2(static_cast<std::uint32_t>(n + 1), &allocated, nullptr)) {
      if (order) *order = 1;
      return 0;
    }
    copy = allocated;
  }
  std::memcpy(copy, text, n + 1);
  NormalizeText(copy, tableId);
  int result = Sign(std::strcmp(copy, TextOrEmpty(key)));
  if (allocated) ffree2(&allocated);
  if (order) *order = result;
  return 1;
}

bool IsTimeStringPair(const Value *a, const Value *b) {
  return (a->tag == kTagTime && (b->tag == kTagTime || IsStringTag(b->tag))) ||
         (b->tag == kTagTime && IsStringTag(a->tag));
}

int CompareBetweenBounds(const Value *v, const Value *low, const Value *high, int *result,
                         int report) {
  int order = 0;
  if (!CompareValues(v, low, &order, report)) return 0;
  // Below the low bound the answer is settled, so high is never examined, even if it could not be
  // compared.
  if (order < 0) {
    *result = 0;
    return 1;
  }
  if (!CompareValues(v, high, &order, report)) return 0;
  *result = order <= 0 ? 1 : 0;
  return 1;
}

int BetweenTimes(Value *v, const Value *low, const Value *high, int report) {
  TimeRec t, lo, hi;
  if (!ValueToTime(v, &t) || !ValueToTime(low, &lo) || !ValueToTime(high, &hi) ||
      !IsTimeSet(t) || !IsTimeSet(lo) || !IsTimeSet(hi)) {
    if (report) PostNotComparable(v->tag, low->tag == kTagTime ? high->tag : low->tag);
    return 0;
  }
  int result;
  // With bounds 22:00 and 06:00, 23:30 passes the first test and 05:00 the second, while 12:00
  // fails both.
  if (CompareTimes(&lo, &hi) <= 0) {
    result = CompareTimes(&lo, &t) <= 0 && CompareTimes(&t, &hi) <= 0;
  } else {
    // A range across midnight.
    result = CompareTimes(&t, &lo) >= 0 || CompareTimes(&t, &hi) <= 0;
  }
  // The operands are already read into t, lo and hi, so v can give up its content and carry the
  // result.
  FreeValue(v);
  MakeValue(v, kTagLogical, result);
  return 1;
}

int EvaluateBetween(Value *v, const Value *low, const Value *high, int report) {
  if (IsTimeStringPair(v, low) && IsTimeStringPair(v, high))
    return BetweenTimes(v, low, high, report);
  int result = 0;
  if (!CompareBetweenBounds(v, low, high, &result, report)) return 0;
  FreeValue(v);
  MakeValue(v, kTagLogical, result);
  return 1;
}

}  // namespace cv
