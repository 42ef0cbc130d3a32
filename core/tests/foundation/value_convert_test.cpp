/*
 * Exercises the conversion of tagged Values into numbers, dates, times and other Values, the
 * ordering of two Values, and range tests. Sources are mostly temporaries of the owning holder V,
 * handed over through P, so their storage lasts just until the end of the statement that converts
 * them. A refusal shows in the return value 0, in an output reset to its empty form and in the id
 * of a posted message. The fixture keeps posted ids until ClearErrors, so a refused step has to be
 * cleared before a later PostedIds check can mean anything.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "foundation/memory_handle.h"
#include "foundation/value.h"
#include "value_test_support.h"

using namespace cv;
using cvtest::D;
using cvtest::T;

namespace {

class ValueConvertTest : public cvtest::ValueEnvTest {};

// Holds a Value for the length of a test and frees it.
struct V {
  // Zero-initialised, so the destructor's FreeValue finds null pointers when a test never stores
  // anything here.
  Value v{};
  V() = default;
  explicit V(const char *text) { MakeValue(&v, kTagChar, text); }
  // The setter's result is dropped, so the tag passed in has to be one that can hold the number.
  static V Num(double d, unsigned tag = kTagFloat) {
    V r;
    SetValueFromDouble(d, tag, &r.v);
    return r;
  }
  static V Int(std::int64_t n, unsigned tag = kTagInteger) {
    V r;
    SetValueFromInt64(n, tag, &r.v);
    return r;
  }
  // MakeValue takes the date by address. The record ends up inside the payload (v.u.date), so the
  // local may die on return.
  static V Date(int y, int m, int d) {
    V r;
    DateRec date = D(y, m, d);
    MakeValue(&r.v, kTagDate, &date);
    return r;
  }
  static V Time(int h, int m, int s = 0) {
    V r;
    TimeRec t = T(h, m, s);
    MakeValue(&r.v, kTagTime, &t);
    return r;
  }
  static V Bool(int b) {
    V r;
    MakeValue(&r.v, kTagLogical, b);
    return r;
  }
  // Copies the payload bit by bit and then zeroes the source, so a block has one owner and is
  // freed once. Declaring the move also removes the implicit copy, which would leave two holders
  // freeing the same block.
  V(V &&o) noexcept : v(o.v) { std::memset(&o.v, 0, sizeof o.v); }
  ~V() { FreeValue(&v); }
};

// A const reference also binds to a temporary. The pointer is valid until the end of the full
// expression, so it must not be kept in a variable when x is one.
const Value *P(const V &x) { return &x.v; }

// Folds the result and the order into one number: -1, 0 or 1 when the comparison worked, -2 when
// it did not. The start value 99 shows through if CompareValues reports success without writing an
// order.
int Order(const Value &a, const Value &b, int report = 1) {
  int order = 99;
  int ok = CompareValues(&a, &b, &order, report);
  return ok ? order : -2;
}

}  // namespace

TEST_F(ValueConvertTest, Numbers) {
  // Starts away from 0, so the 0 seen after the refused 3e9 proves that a failure writes the
  // output too.
  std::int32_t n = 7;
  EXPECT_EQ(ValueToLong(P(V::Num(3e9)), &n), 0);
  EXPECT_EQ(n, 0);
  // Two ids recur here: 471 when the source is a number too large for the target, 854 when it has
  // no reading as the target type at all.
  EXPECT_EQ(PostedIds(), "471");
  ClearErrors();
  // Rounding comes before the range check: 2147483647.4 becomes 2147483647 and still fits. Halves
  // go away from zero, so -2.5 below gives -3, not -2.
  EXPECT_EQ(ValueToLong(P(V::Num(2147483647.4)), &n), 1);
  EXPECT_EQ(n, 2147483647);
  EXPECT_EQ(ValueToLong(P(V::Num(-2.5)), &n), 1);
  EXPECT_EQ(n, -3);
  // NaN fails any ordered comparison, so a range check written as "too small or too large" would
  // let it through.
  EXPECT_EQ(ValueToLong(P(V::Num(NAN)), &n), 0);
  ClearErrors();

  // 2^63 is one past the largest 64-bit integer: out of range, not wrapped.
  std::int64_t big = 5;
  EXPECT_EQ(ValueToInt64(P(V::Num(9223372036854775808.0)), &big), 0);
  EXPECT_EQ(big, 0);
  EXPECT_EQ(PostedIds(), "471");
  ClearErrors();
  // The lower bound is inclusive because -2^63 is both a valid double and the smallest 64-bit
  // integer. The next case, 2^63 - 1024, is the largest double below the upper limit.
  EXPECT_EQ(ValueToInt64(P(V::Num(-9223372036854775808.0)), &big), 1);
  EXPECT_EQ(big, INT64_MIN);
  EXPECT_EQ(ValueToInt64(P(V::Num(9223372036854774784.0)), &big), 1);
  EXPECT_EQ(big, 9223372036854774784LL);

  std::int16_t s = 1;
  EXPECT_EQ(ValueToShort(P(V::Int(40000)), &s), 0);
  EXPECT_EQ(s, 0);
  EXPECT_EQ(PostedIds(), "471");
  ClearErrors();
  // Blanks around the digits are skipped, and the lowest 16-bit number is accepted.
  EXPECT_EQ(ValueToShort(P(V("  -32768 ")), &s), 1);
  EXPECT_EQ(s, -32768);

  double d = 9;
  EXPECT_EQ(ValueToDouble(P(V("abc")), &d), 0);
  EXPECT_EQ(d, 0);
  EXPECT_EQ(PostedIds(), "854");
  ClearErrors();
  EXPECT_EQ(ValueToDouble(P(V(" 12.5 ")), &d), 1);
  EXPECT_EQ(d, 12.5);
  EXPECT_EQ(ValueToDouble(P(V::Num(-0.0)), &d), 1);
  // Comparing with 0 cannot tell -0.0 from 0.0, so the sign bit is checked to show that negative
  // zero is normalised.
  EXPECT_FALSE(std::signbit(d));
  // Empty text counts as zero and succeeds, unlike "abc" above, which is refused.
  EXPECT_EQ(ValueToLong(P(V("")), &n), 1);
  EXPECT_EQ(n, 0);
  // A date becomes the number yyyymmdd: 2008 * 10000 + 1 * 100 + 31 = 20080131.
  EXPECT_EQ(ValueToLong(P(V::Date(2008, 1, 31)), &n), 1);
  EXPECT_EQ(n, 20080131);
  // A time becomes hhmmssmmm with milliseconds last: 14 * 10000000 + 5 * 100000 + 9 * 1000 =
  // 140509000.
  EXPECT_EQ(ValueToLong(P(V::Time(14, 5, 9)), &n), 1);
  EXPECT_EQ(n, 140509000);
  EXPECT_EQ(ValueToLong(P(V::Int(3000000000LL, kTagLargeInt)), &n), 0);
  EXPECT_EQ(PostedIds(), "471");
  ClearErrors();
  DateTimeRec dt{D(2008, 1, 31), T(1, 2, 3)};
  V vdt;
  MakeValue(&vdt.v, kTagDateTime, &dt);
  // A date with a time needs 17 digits, the date number followed by nine digits of time. That
  // overflows 32 bits but fits the 64-bit conversion below.
  EXPECT_EQ(ValueToLong(&vdt.v, &n), 0);
  EXPECT_EQ(PostedIds(), "471");
  ClearErrors();
  EXPECT_EQ(ValueToInt64(&vdt.v, &big), 1);
  EXPECT_EQ(big, 20080131010203000LL);
  V memo;
  InitValue(&memo.v, kTagMemo, nullptr);
  EXPECT_EQ(ValueToDouble(&memo.v, &d), 0);
  EXPECT_EQ(PostedIds(), "854");
  ClearErrors();

  // The user's number format read when asked for.
  LocaleSettings loc = NeutralLocaleSettings();
  loc.decimalSymbol = ',';
  loc.thousandsSymbol = '.';
  UseLocale(loc);
  // The last argument 1 selects the user's format: the dots are dropped as grouping and the comma
  // starts the fraction, giving 1234.5.
  EXPECT_EQ(ValueToDoubleCore(P(V("1.234,5")), &d, 1), 1);
  EXPECT_EQ(d, 1234.5);
  EXPECT_EQ(ValueToLongCore(P(V("1.234.567")), &n, 1), 1);
  EXPECT_EQ(n, 1234567);
}

TEST_F(ValueConvertTest, DatesAndTimes) {
  DateRec date;
  EXPECT_EQ(ValueToDate(P(V("1/31/2008")), &date), 1);
  EXPECT_EQ(DateToNumber(&date), 20080131);
  EXPECT_EQ(ValueToDate(P(V(" 20080131 ")), &date), 1);
  EXPECT_EQ(DateToNumber(&date), 20080131);
  // Empty text is a valid way to say "no date", so this succeeds with an unset date, while an
  // unreadable word fails.
  EXPECT_EQ(ValueToDate(P(V("")), &date), 1);
  EXPECT_FALSE(IsDateSet(date));
  EXPECT_EQ(ValueToDate(P(V("soon")), &date), 0);
  EXPECT_EQ(PostedIds(), "854");
  ClearErrors();
  // 2008 is a leap year, so 29 February is accepted. The number for the 30th has the right shape
  // but names no real day.
  EXPECT_EQ(ValueToDate(P(V::Num(20080229.0)), &date), 1);
  EXPECT_EQ(DateToNumber(&date), 20080229);
  EXPECT_EQ(ValueToDate(P(V::Int(20080230)), &date), 0);
  EXPECT_FALSE(IsDateSet(date));
  EXPECT_EQ(date.year, 0);   // the empty date, not the fields of the refused number
  ClearErrors();
  EXPECT_EQ(ValueToDate(P(V::Bool(1)), &date), 0);
  EXPECT_EQ(PostedIds(), "854");
  ClearErrors();

  DateTimeRec dt;
  EXPECT_EQ(ValueToDateTime(P(V::Date(2008, 1, 31)), &dt), 1);
  EXPECT_EQ(DateTimeToNumber(&dt), 20080131000000000LL);
  EXPECT_EQ(ValueToDateTime(P(V::Time(14, 5, 9)), &dt), 1);
  // The date part comes from the current day, so this holds only while the clock reads 1 May 2008.
  EXPECT_EQ(DateTimeToNumber(&dt), 20080501140509000LL);   // today, at that time
  EXPECT_EQ(ValueToDateTime(P(V("1/31/2008 2:05 pm")), &dt), 1);
  EXPECT_EQ(DateTimeToNumber(&dt), 20080131140500000LL);
  EXPECT_EQ(ValueToDateTime(P(V::Int(20080131140500000LL, kTagLargeInt)), &dt), 1);
  // The leading date is readable, but the trailing word makes the whole text fail. The output is
  // emptied rather than left with the date alone.
  EXPECT_EQ(ValueToDateTime(P(V("1/31/2008 later")), &dt), 0);
  EXPECT_FALSE(IsDateTimeSet(dt));
  ClearErrors();

  TimeRec t;
  EXPECT_EQ(ValueToTime(P(V("2:05 pm")), &t), 1);
  EXPECT_EQ(TimeToNumber(&t), 140500000);
  EXPECT_EQ(ValueToTime(P(V::Int(140509007)), &t), 1);
  EXPECT_EQ(TimeToNumber(&t), 140509007);
  // Hour 25 is refused. An empty time is marked by a negative hour, because hour 0 is midnight and
  // a real time.
  EXPECT_EQ(ValueToTime(P(V::Int(250000000)), &t), 0);
  EXPECT_LT(t.hour, 0);
  ClearErrors();
  EXPECT_EQ(ValueToTime(P(V("noon")), &t), 0);
  EXPECT_EQ(PostedIds(), "854");
}

// The destination's own tag chooses the conversion, so it must be a properly initialised Value
// before the call.
TEST_F(ValueConvertTest, ConvertInto) {
  // Into a Pen from a Brush: the Pen is emptied.
  V pen, brush;
  MakeValue(&pen.v, kTagPen, 1, 2, 0);
  MakeValue(&brush.v, kTagBrush, 2, 0, 0);
  EXPECT_EQ(ConvertValue(&pen.v, &brush.v), 0);
  EXPECT_EQ(pen.v.tag, kTagPen);
  EXPECT_EQ(pen.v.u.pen, nullptr);
  EXPECT_EQ(PostedIds(), "854");
  ClearErrors();
  V pen2;
  MakeValue(&pen2.v, kTagPen, 3, 2, 255);
  // The failed step left pen without a record, so this one has to allocate. The pointers must
  // differ because both holders free their own record.
  ASSERT_EQ(ConvertValue(&pen.v, &pen2.v), 1);
  ASSERT_NE(pen.v.u.pen, nullptr);
  EXPECT_NE(pen.v.u.pen, pen2.v.u.pen);
  EXPECT_EQ(pen.v.u.pen->lineWidth, 3);
  // Source and destination share one record here. Releasing the destination before reading the
  // source would lose the width.
  ASSERT_EQ(ConvertValue(&pen.v, &pen.v), 1);   // onto itself
  EXPECT_EQ(pen.v.u.pen->lineWidth, 3);

  // Into a text block: cut to its room, which is the block's allocated size (at least
  // the 5 bytes asked for, more as the allocator rounds up) less the terminator. A text
  // longer than any rounding shows the cut wherever the allocator puts it.
  V text;
  AllocValueTextOfType(&text.v, kTagChar, 4);
  const std::size_t room = HandleBlockSize(&text.v.u.text.block);
  ASSERT_GE(room, 5u);
  ASSERT_LT(room, 200u);
  std::string digits;
  for (int i = 0; i < 200; ++i) digits += static_cast<char>('0' + i % 10);
  ASSERT_EQ(ConvertValue(&text.v, P(V(digits.c_str()))), 1);
  EXPECT_EQ(std::string(GetValueString(&text.v)), digits.substr(0, room - 1));
  // The text form has 10 characters. substr clamps its length, so the check holds whether the
  // block has room for the whole number or for part of it.
  ASSERT_EQ(ConvertValue(&text.v, P(V::Num(1234567.25))), 1);
  EXPECT_EQ(std::string(GetValueString(&text.v)), std::string("1234567.25").substr(0, room - 1));
  // A block larger than what the conversion holds on the stack is cut to its room all the
  // same, and a text converted onto itself (the source lying in the destination) stays.
  std::string longDigits;
  for (int i = 0; i < 3000; ++i) longDigits += static_cast<char>('0' + i % 7);
  V big(longDigits.c_str());
  const std::size_t bigRoom = HandleBlockSize(&big.v.u.text.block);
  ASSERT_GT(bigRoom, 2048u);
  // 3000 + 200 + 3000 = 6200 characters, over twice what the block was made for, so the cut shows
  // even after generous rounding.
  const std::string longer = longDigits + digits + longDigits;
  ASSERT_EQ(ConvertValue(&big.v, P(V(longer.c_str()))), 1);
  EXPECT_EQ(std::string(GetValueString(&big.v)), longer.substr(0, bigRoom - 1));
  ASSERT_EQ(ConvertValue(&big.v, &big.v), 1);
  EXPECT_EQ(std::string(GetValueString(&big.v)), longer.substr(0, bigRoom - 1));
  V noBlock;
  InitValue(&noBlock.v, kTagChar, nullptr);
  // Without a block there is no room to write into. The conversion fails and does not allocate
  // one.
  EXPECT_EQ(ConvertValue(&noBlock.v, P(V::Int(5))), 0);
  ClearErrors();

  V fixed;
  MakeValue(&fixed.v, kTagFixedChar, "12345");
  // The width 5 was set by "12345" and stays: shorter text is padded with blanks, longer text is
  // cut.
  ASSERT_EQ(ConvertValue(&fixed.v, P(V("ab"))), 1);
  EXPECT_STREQ(GetValueString(&fixed.v), "ab   ");
  ASSERT_EQ(ConvertValue(&fixed.v, P(V("abcdefgh"))), 1);
  EXPECT_STREQ(GetValueString(&fixed.v), "abcde");

  V memo;
  InitValue(&memo.v, kTagMemo, nullptr);
  EXPECT_EQ(ConvertValue(&memo.v, P(V("x"))), 0);
  EXPECT_EQ(PostedIds(), "854");
  ClearErrors();

  V logical;
  MakeValue(&logical.v, kTagLogical, 0);
  ASSERT_EQ(ConvertValue(&logical.v, P(V("Yes"))), 1);
  EXPECT_EQ(logical.v.u.logical, 1);

  V small;
  MakeValue(&small.v, kTagSmallInt, 1);
  // One million exceeds 32767. The old content 1 is replaced by 0, so a failed conversion leaves
  // no stale number behind.
  EXPECT_EQ(ConvertValue(&small.v, P(V::Num(1e6))), 0);
  EXPECT_EQ(small.v.u.smallInt, 0);
  ClearErrors();

  V converted;
  // Builds the destination from the tag and length given, so nothing has to be prepared by
  // MakeValue first.
  ASSERT_EQ(ConvertValueToTag(&converted.v, P(V::Int(12345)), kTagChar, 10), 1);
  EXPECT_STREQ(GetValueString(&converted.v), "12345");
  V failed;
  // The holder's destructor runs on this result as well, so even a failed conversion must leave
  // something FreeValue can take.
  EXPECT_EQ(ConvertValueToTag(&failed.v, P(V("x")), kTagInteger, 0), 0);
  ClearErrors();

  V other;
  InitValue(&other.v, 20, nullptr);
  EXPECT_EQ(ConvertValue(&other.v, P(V::Int(1))), 0);
  EXPECT_EQ(PostedIds(), "854");
}

TEST_F(ValueConvertTest, FromText) {
  V dec;
  // The fourth argument is the number of decimals and rounds a kTagDecimal: 12.346 becomes 12.35.
  // The kTagFloat below gets the same argument and keeps 12.346.
  ASSERT_EQ(ValueFromText("12.346", kTagDecimal, 0, 2, 1, &dec.v), 1);
  EXPECT_NEAR(dec.v.u.number, 12.35, 1e-12);
  V f;
  ValueFromText("12.346", kTagFloat, 0, 2, 1, &f.v);
  EXPECT_EQ(f.v.u.number, 12.346);
  V s;
  // The result holds its own copy, so the borrowed tag turns into the owning kTagChar. The length
  // 5 cuts the text to "hello".
  ValueFromText("hello world", kTagBorrowedString, 5, 0, 1, &s.v);
  EXPECT_EQ(s.v.tag, kTagChar);
  EXPECT_STREQ(GetValueString(&s.v), "hello");
  // Without make the existing block is filled, within its room.
  ValueFromText("abcdefghijklmnopqrstuvwxyz", kTagChar, 100, 0, 0, &s.v);
  EXPECT_LT(std::strlen(GetValueString(&s.v)), HandleBlockSize(&s.v.u.text.block));
  V alias;
  ValueFromText("Cities", kTagBorrowedAlias, 31, 0, 1, &alias.v);
  EXPECT_EQ(alias.v.tag, kTagAlias);
  EXPECT_STREQ(GetValueString(&alias.v), "Cities");
  V fixed;
  ValueFromText("ab", kTagFixedChar, 4, 0, 1, &fixed.v);
  EXPECT_STREQ(GetValueString(&fixed.v), "ab  ");
  V date;
  ValueFromText("20080131", kTagDate, 0, 0, 1, &date.v);
  EXPECT_EQ(DateToNumber(&date.v.u.date), 20080131);
  V bad;
  // Unreadable text gives the type's empty form and still returns 1. For an integer that is 0, for
  // a time a negative hour.
  EXPECT_EQ(ValueFromText("junk", kTagInteger, 0, 0, 1, &bad.v), 1);   // not reported
  EXPECT_EQ(bad.v.u.integer, 0);
  V time;
  ValueFromText("junk", kTagTime, 0, 0, 1, &time.v);
  EXPECT_LT(time.v.u.time.hour, 0);
  V b;
  ValueFromText("true", kTagLogical, 0, 0, 1, &b.v);
  EXPECT_EQ(b.v.u.logical, 1);
  V big;
  // The largest 64-bit integer has no exact double, so this passes only if the digits are read as
  // an integer all the way.
  ValueFromText("9223372036854775807", kTagLargeInt, 0, 0, 1, &big.v);
  EXPECT_EQ(big.v.u.largeInt, INT64_MAX);
  // Nothing in this test clears the errors, so one check at the end covers the steps above, the
  // junk texts included.
  EXPECT_EQ(PostedIds(), "");
}

TEST_F(ValueConvertTest, Comparisons) {
  // In doubles 0.1 + 0.2 is slightly more than 0.3. The comparison has a tolerance that hides
  // this, yet still sees a difference of 0.0000001 at 1.0.
  V sum = V::Num(0.1 + 0.2), third = V::Num(0.3);
  EXPECT_EQ(Order(sum.v, third.v), 0);
  EXPECT_EQ(Order(V::Num(1.0).v, V::Num(1.0000001).v), -1);
  EXPECT_EQ(Order(V::Int(5).v, V::Num(5.0).v), 0);
  // As doubles both numbers would round to 2^63 and look equal, so large integers have to be
  // compared as integers.
  EXPECT_EQ(Order(V::Int(INT64_MAX, kTagLargeInt).v, V::Int(INT64_MAX - 1, kTagLargeInt).v), 1);
  EXPECT_EQ(Order(V::Date(2008, 1, 31).v, V("1/31/2008").v), 0);
  EXPECT_EQ(Order(V("20080201").v, V::Date(2008, 1, 31).v), 1);
  EXPECT_EQ(Order(V::Date(2008, 1, 31).v, V("").v), 1);   // no date orders first
  EXPECT_EQ(PostedIds(), "");

  // A text that is no date: not comparable (the conversion posted 854).
  int order = 5;
  EXPECT_EQ(CompareValues(P(V::Date(2008, 1, 31)), P(V("soon")), &order, 1), 0);
  EXPECT_EQ(order, -2);
  EXPECT_EQ(PostedIds(), "854");
  ClearErrors();

  struct Bad { V a, b; } bad[] = {
      {V::Int(1), V("1")},
      {V::Date(2008, 1, 1), V::Int(20080101)},
      {V::Date(2008, 1, 1), V::Num(1)},
  };
  // Taken by reference because V can be moved but not copied.
  for (auto &c : bad) {
    ClearErrors();
    EXPECT_EQ(CompareValues(&c.a.v, &c.b.v, &order, 1), 0);
    EXPECT_EQ(order, -2);
    EXPECT_EQ(PostedIds(), "906");
    ClearErrors();
    // With reporting off nothing is posted, and a null order pointer is accepted when only the
    // result matters.
    EXPECT_EQ(CompareValues(&c.a.v, &c.b.v, nullptr, 0), 0);
    EXPECT_EQ(PostedIds(), "");
  }
  V dt;
  DateTimeRec when{D(2008, 1, 1), T(0, 0, 0)};
  MakeValue(&dt.v, kTagDateTime, &when);
  // A date and a date with time are not comparable, even at midnight of the same day. Text is,
  // since it is converted to the other side's type.
  EXPECT_EQ(CompareValues(P(V::Date(2008, 1, 1)), &dt.v, &order, 0), 0);
  EXPECT_EQ(Order(dt.v, V("1/1/2008 00:00").v), 0);
  // Compared as times, 10:00 follows 9:59. Compared as text, "1" would come before "9".
  EXPECT_EQ(Order(V::Time(10, 0).v, V("9:59 am").v), 1);

  // Against a logical the other side counts by its truth: 5 counts as 1, so 0 orders before it,
  // and the text x counts as 1, so it equals true.
  EXPECT_EQ(Order(V::Bool(0).v, V::Int(5).v), -1);
  EXPECT_EQ(Order(V::Bool(1).v, V("x").v), 0);
  EXPECT_EQ(Order(V("apple").v, V("banana").v), -1);
  EXPECT_EQ(Order(V("b").v, V("a").v), 1);

  EXPECT_TRUE(ValuesEqual(P(V("a")), P(V("a"))));
  EXPECT_FALSE(ValuesEqual(P(V("a")), P(V("A"))));
  EXPECT_TRUE(ValuesEqual(P(V::Num(0.1 + 0.2)), P(V::Num(0.3))));
  EXPECT_FALSE(ValuesEqual(P(V::Int(1)), P(V("1"))));

  EXPECT_EQ(CompareSortKeys(P(V("B")), P(V("a")), &order, 0), 1);
  // 'B' is 66 and 'a' is 97, so the capital comes first, where a comparison ignoring case would
  // reverse them.
  EXPECT_EQ(order, -1);   // plain byte order
  std::string longProbe(400, 'q');
  EXPECT_EQ(CompareSortKeysNormalized(P(V(longProbe.c_str())), P(V("r")), &order, 0, 0), 1);
  EXPECT_EQ(order, -1);
  EXPECT_EQ(CompareSortKeysNormalized(P(V::Int(3)), P(V::Int(2)), &order, 0, 0), 1);
  EXPECT_EQ(order, 1);
}

TEST_F(ValueConvertTest, BetweenAcrossMidnight) {
  // A low bound later than the high one means a range over midnight: 22:00 to 2:00 takes 23:30 and
  // 1:00 but not 12:00. Both ends belong to it, so 2:00 is in and 2:01 is out.
  struct Case { int h, m; int expect; } cases[] = {{23, 30, 1}, {1, 0, 1}, {12, 0, 0}, {22, 0, 1}, {2, 0, 1}, {2, 1, 0}};
  for (const auto &c : cases) {
    V value = V::Time(c.h, c.m);
    ASSERT_EQ(EvaluateBetween(&value.v, P(V::Time(22, 0)), P(V::Time(2, 0)), 1), 1);
    EXPECT_EQ(value.v.tag, kTagLogical);
    EXPECT_EQ(value.v.u.logical, c.expect) << c.h << ":" << c.m;
    // Needs a fresh time, because the call above replaced its first argument with the logical
    // answer.
    V text = V::Time(c.h, c.m);
    // As text "22:00" sorts before "2:00", since '2' is below ':'. The bounds must become times
    // first, or the wrap would go unnoticed.
    ASSERT_EQ(EvaluateBetween(&text.v, P(V("22:00")), P(V("2:00")), 1), 1);
    EXPECT_EQ(text.v.u.logical, c.expect) << c.h << ":" << c.m;
  }
  V ordinary = V::Time(12, 0);
  ASSERT_EQ(EvaluateBetween(&ordinary.v, P(V::Time(9, 0)), P(V::Time(17, 0)), 1), 1);
  EXPECT_EQ(ordinary.v.u.logical, 1);
  // One time and one text are enough. Whether the text reads as a time is not looked at, as "x"
  // shows.
  EXPECT_TRUE(IsTimeStringPair(P(V("x")), P(V::Time(1, 0))));
  EXPECT_FALSE(IsTimeStringPair(P(V("x")), P(V("y"))));

  V n = V::Int(5);
  ASSERT_EQ(EvaluateBetween(&n.v, P(V::Int(1)), P(V::Num(10)), 1), 1);
  EXPECT_EQ(n.v.u.logical, 1);
  V low = V::Num(0.5);
  ASSERT_EQ(EvaluateBetween(&low.v, P(V::Int(1)), P(V("x")), 1), 1);   // before low: high unread
  EXPECT_EQ(low.v.u.logical, 0);
  V stays("keep");
  // The answer overwrites the value only on success, so a comparison that cannot be made leaves
  // the text as it was.
  EXPECT_EQ(EvaluateBetween(&stays.v, P(V::Int(1)), P(V::Int(9)), 1), 0);
  EXPECT_EQ(stays.v.tag, kTagChar);
  EXPECT_STREQ(GetValueString(&stays.v), "keep");
  EXPECT_EQ(PostedIds(), "906");
  ClearErrors();
  V t = V::Time(1, 0);
  EXPECT_EQ(EvaluateBetween(&t.v, P(V("late")), P(V::Time(2, 0)), 0), 0);
  EXPECT_EQ(t.v.tag, kTagTime);
  int result = 7;
  // Writes the answer to a separate integer and leaves the value alone. With value and both bounds
  // at 5 the result is 1, so the bounds are inclusive.
  EXPECT_EQ(CompareBetweenBounds(P(V::Int(5)), P(V::Int(5)), P(V::Int(5)), &result, 0), 1);
  EXPECT_EQ(result, 1);
}
