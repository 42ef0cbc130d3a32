// A Decimal column's whole numbers show all their digits wherever a value becomes text: the
// Print of the column, Str$, a join with a text, and the row of a table that holds them.
// A Decimal(18, 0) key of 14 digits once came out as 1.23457e+13 in each of them.
#include <gtest/gtest.h>

#include <string>

#include "app_support.h"
#include "test_support.h"

namespace {
namespace decimal_text_launcher_test {

TEST(DecimalText, WholeDecimalsKeepTheirDigits) {
  const std::string folder = cvtest::FreshFolder("decimal-text");
  const std::string statements =
      "Create Table t (d Decimal(18, 0), e Decimal(12, 2)) File \"" + folder + "/t.tab\"\n"
      "Insert Into t (d, e) Values (12345678901234, 1234567.5)\n"
      "Insert Into t (d, e) Values (-98765432109876, 0)\n"
      "Commit Table t\n"
      "Fetch First From t\n"
      "Print t.d\n"
      "Print Str$(t.d)\n"
      "Print \"key \" + t.d\n"
      "Print t.d + 1\n"
      "Print t.e\n"
      "Fetch Next From t\n"
      "Print t.d\n"
      "Print Str$(t.d) + \"|\" + Str$(t.e)\n"
      // Numbers that are not whole, or beyond any Decimal column, keep the general form.
      "Print Str$(t.d / 8)\n"
      "Print Str$(1e25)\n";
  const apptest::ProcessResult r = apptest::RunLauncher("", statements);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out,
            "12345678901234\n"
            "12345678901234\n"
            "key 12345678901234\n"
            "12345678901235\n"
            "1234567.5\n"
            "-98765432109876\n"
            "-98765432109876|0\n"
            "-1.23457e+13\n"
            "1e+25\n");
}

}  // namespace decimal_text_launcher_test
}  // namespace
