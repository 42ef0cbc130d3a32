// Statements and expressions as the tests run them: one statement run as typed (with or
// without its errors kept), and an expression's value as text, three ways: as the value
// converts to text, as a program's expression evaluates to text, and as Print shows it.
#pragma once

#include <string>

namespace cvtest {

// Runs one statement without echo; its errors stay on the error stack for the test to read.
int RunText(const std::string &statement);
// The same after the stack was cleared, so that the errors on it are this statement's.
int RunFresh(const std::string &statement);
// Runs one statement without echo, keeping errors from being shown (report mode 2, left
// set): the stack is cleared before and after, the id of the first error it posted going
// to *error (0 when none) and that error's text to *errorText.
int RunStatement(const std::string &statement, unsigned *error = nullptr, std::string *errorText = nullptr);
// The text of the first error on the stack ("" when none).
std::string FirstErrorText();

// The value of an expression over the open tables converted to text (ValueToTextCore,
// trailing blanks dropped): "<no code>" when it does not parse, "<error>" when it fails.
std::string EvalValue(const std::string &expression);
// The text EvaluateToText makes of an expression over the open tables ("<error>" when it
// does not parse or fails). Errors it posts stay on the stack.
std::string EvalText(const std::string &expression);
// The same, with the errors it posts cleared.
std::string EvalTextQuiet(const std::string &expression);
// What Print shows of an expression (the last line echoed, "" when none) through
// RunStatement; "error <id>" when the Print fails.
std::string PrintValue(const std::string &expression);

}  // namespace cvtest
