// The file statements of programs: text files written with Print # and Write # and read
// back with Line Input # and Input #, binary files in both byte orders, EOF, Kill, and
// the statements refused outside programs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include "foundation/charset.h"
#include "foundation/error_stack.h"
#include "foundation/file_name_for_writing.h"
#include "foundation/message_ids.h"
#include "full_disk.h"
#include "language/interpreter/interpreter.h"
#include "lxx_assembler_support.h"
#include "language/programs/programs.h"
#include "language/statements/statement_files.h"
#include "test_support.h"
#include "foundation/vfile.h"

namespace {
namespace file_statements_test {

std::vector<std::string> g_lines;
void Capture(const char *text) { g_lines.push_back(text); }

std::string Replace(std::string text, const std::string &from, const std::string &to) {
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

std::string ReadFile(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

int RunListing(const std::string &listing) {
  std::string path = cvtest::WriteProgram("files.lxx", Replace(listing, "DIR", cvtest::TempDir()));
  g_lines.clear();
  cv::ClearErrors();
  cv::MessageWindowSink previous = cv::SetMessageWindowSink(Capture);
  int ok = cv::RunStatementQuiet(("Run Application \"" + path + "\"").c_str(), 0);
  cv::SetMessageWindowSink(previous);
  cv::EndAllPrograms();
  return ok;
}

std::string Errors() {
  char text[1024] = "";
  cv::FetchErrorText(1, text, sizeof text);
  return text;
}

std::string Output() {
  std::string all;
  for (const std::string &l : g_lines) all += l + "|";
  return all;
}

const char *kTextFiles = R"(
global S char
global T char
global N integer
proc Main
  code 252 kw:Open kw:File 253 "DIR/text.txt" 255 kw:For kw:Output kw:As kw:# 253 #1 255 254
       252 kw:Print kw:# 253 #1 255 kw:, 253 "hello, world" 255 254
       252 kw:Write kw:# 253 #1 255 kw:, 253 "ab" 255 kw:, 253 #12 255 254
       252 kw:Close kw:File kw:# 253 #1 255 254
       252 kw:Open kw:File 253 "DIR/text.txt" 255 kw:For kw:Input kw:As 253 #2 255 254
       252 kw:Line kw:Input kw:# 253 #2 255 kw:, L:x 254
       252 kw:Input kw:# 253 #2 255 kw:, G:T kw:, G:N 254
       252 kw:Print 253 G:S 255 254
       252 kw:Print 253 G:T 255 254
       252 kw:Print 253 G:N #1 12 255 254
       252 kw:Print 253 #2 245 fn:EOF 1 255 254
       252 kw:Close kw:File 253 #2 255 254
       252 kw:Kill 253 "DIR/text.txt" 255 254
       248
endproc
)";

TEST(FileStatements, TextFilesWrittenAndReadBack) {
  // Line Input # reads the whole line into a local passed nowhere: use the global.
  std::string listing = Replace(kTextFiles, "L:x", "G:S");
  ASSERT_EQ(RunListing(listing), 1) << Errors() << Output();
  EXPECT_EQ(Output(), "hello, world|ab|13|T|");
  // Kill removed the file.
  EXPECT_EQ(ReadFile(cvtest::TempDir() + "/text.txt"), "");
}

const char *kCharsetFile = R"(
global S char
proc Main
  code 252 kw:Open kw:File 253 "DIR/set.txt" 255 kw:For kw:Output kw:As kw:# 253 #1 255 kw:CharSet 253 "SET" 255 254
       252 kw:Print kw:# 253 #1 255 kw:, 253 "TEXT" 255 254
       252 kw:Close kw:File kw:# 253 #1 255 254
       252 kw:Open kw:File 253 "DIR/set.txt" 255 kw:For kw:Input kw:As kw:# 253 #2 255 kw:CharSet 253 "SET" 255 254
       252 kw:Line kw:Input kw:# 253 #2 255 kw:, G:S 254
       252 kw:Print 253 G:S 255 254
       252 kw:Close kw:File kw:# 253 #2 255 254
       248
endproc
)";

// Write # doubles the quotes inside a text; Input # reads them back as one, so a text
// with quotes, commas or nothing at all comes back as it was written, and the items after
// it are read from their own places.
const char *kQuotedTexts = R"(
global S char
global T char
global N integer
proc Main
  code 235 S TEXT 255
       252 kw:Open kw:File 253 "DIR/quoted.txt" 255 kw:For kw:Output kw:As 253 #1 255 254
       252 kw:Write kw:# 253 #1 255 kw:, 253 G:S 255 kw:, 253 "after" 255 kw:, 253 #7 255 254
       252 kw:Close kw:File 253 #1 255 254
       235 G:S "" 255
       252 kw:Open kw:File 253 "DIR/quoted.txt" 255 kw:For kw:Input kw:As 253 #2 255 254
       252 kw:Input kw:# 253 #2 255 kw:, G:S kw:, G:T kw:, G:N 254
       252 kw:Print 253 G:S 255 254
       252 kw:Print 253 G:T 255 254
       252 kw:Print 253 G:N 255 254
       248
endproc
)";

TEST(FileStatements, TextsWithQuotesReadBackAsWritten) {
  // Texts are built with Chr$(34): the listing's constants cannot hold a quote.
  const std::string q = " #34 245 fn:Chr$ 1 37 ";
  struct Case {
    std::string expression, text, line;
  } cases[] = {
      {"\"say \"" + q + "\"hi\" 37" + q, "say \"hi\"", "\"say \"\"hi\"\"\",\"after\",7\n"},
      {"#34 245 fn:Chr$ 1" + q, "\"\"", "\"\"\"\"\"\",\"after\",7\n"},
      {"\"a, \"" + q + "\",b\" 37", "a, \",b", "\"a, \"\",b\",\"after\",7\n"},
      {"\"\"", "", "\"\",\"after\",7\n"},
  };
  for (const Case &c : cases) {
    std::string listing = Replace(kQuotedTexts, "235 S TEXT", "235 G:S " + c.expression);
    ASSERT_EQ(RunListing(listing), 1) << c.text << ": " << Errors();
    EXPECT_EQ(ReadFile(cvtest::TempDir() + "/quoted.txt"), c.line);
    EXPECT_EQ(Output(), c.text + "|after|7|");
  }
}

// A CharSet names the set of the file's texts: written converted from the system set
// (WindowsLatin1 here), read back converted into it. A character the file's set lacks
// becomes its substitute; a set no conversion exists for, or an unknown name, is refused
// before anything is written.
TEST(FileStatements, CharSetConvertsTextWrittenAndRead) {
  struct Case {
    const char *set;
    std::string text, file, readBack;
    unsigned error;
  } cases[] = {
      {"Neutral", "Caf\xe9", "Caf\xe9\n", "Caf\xe9", 0},
      {"WindowsLatin1", "Caf\xe9", "Caf\xe9\n", "Caf\xe9", 0},
      {"UTF-8", "Caf\xe9 \xa7", "Caf\xc3\xa9 \xc2\xa7\n", "Caf\xe9 \xa7", 0},
      {"MacRoman", "Caf\xe9", "Caf\x8e\n", "Caf\xe9", 0},
      {"CodePage437", "Caf\xe9", "Caf\x82\n", "Caf\xe9", 0},
      {"WindowsCyrillic", "Caf\xe9", "Caf_\n", "Caf_", 0},
      {"LMBCS", "Caf\xe9", "", "", cv::kMsgStatementNotAvailable},
      {"Klingon", "Caf\xe9", "", "", 1283},
  };
  const std::string path = cvtest::TempDir() + "/set.txt";
  for (const Case &c : cases) {
    std::remove(path.c_str());
    std::string listing = Replace(Replace(kCharsetFile, "SET", c.set), "TEXT", c.text);
    if (c.error) {
      EXPECT_EQ(RunListing(listing), 0) << c.set;
      EXPECT_TRUE(cv::HasError(c.error)) << c.set << ": " << Errors();
      EXPECT_EQ(ReadFile(path), "") << c.set;
      continue;
    }
    ASSERT_EQ(RunListing(listing), 1) << c.set << ": " << Errors();
    EXPECT_EQ(ReadFile(path), c.file) << c.set;
    EXPECT_EQ(g_lines.size() == 1 ? g_lines[0] : "", c.readBack) << c.set;
  }
  std::remove(path.c_str());
}

const char *kBinaryFiles = R"(
global N integer
global K smallint
global R integer
proc Main
  code 235 G:N #258 255
       235 G:K #-2 255
       252 kw:Open kw:File 253 "DIR/high.bin" 255 kw:For kw:Binary kw:As 253 #3 255 kw:ByteOrder kw:HighLow 254
       252 kw:Put 253 #3 255 kw:, 253 #1 255 kw:, G:N 254
       252 kw:Put 253 #3 255 kw:, kw:, G:K 254
       252 kw:Get 253 #3 255 kw:, 253 #1 255 kw:, G:R 254
       252 kw:Print 253 G:R 255 254
       252 kw:Close kw:File 253 #3 255 254
       252 kw:Open kw:File 253 "DIR/low.bin" 255 kw:For kw:Random kw:As 253 #4 255 kw:Len kw:= 253 #6 255 254
       252 kw:Put 253 #4 255 kw:, 253 #2 255 kw:, G:N 254
       252 kw:Get 253 #4 255 kw:, 253 #5 255 kw:, G:K 254
       252 kw:Print 253 G:K 255 254
       248
endproc
)";

TEST(FileStatements, BinaryAndRandomFilesInBothByteOrders) {
  ASSERT_EQ(RunListing(kBinaryFiles), 1) << Errors() << Output();
  // The record read past the end leaves the variable as it was.
  EXPECT_EQ(Output(), "258|-2|");
  EXPECT_EQ(ReadFile(cvtest::TempDir() + "/high.bin"), std::string("\x00\x00\x01\x02\xFF\xFE", 6));
  // Record 2 of six bytes, padded with zero bytes; the file was closed when the program
  // ended.
  EXPECT_EQ(ReadFile(cvtest::TempDir() + "/low.bin"),
            std::string(6, '\0') + std::string("\x02\x01\x00\x00\x00\x00", 6));
}

// A Random file's record length lies in 1..32767; outside it the open is refused with 688
// and no file is made. A length of 0 was accepted: every record was empty, so each Put of
// a value was refused and each Get read nothing from any position.
const char *kRecordLengths = R"(
proc Main
  code 234 246 >trap
       252 kw:Open kw:File 253 "DIR/length.bin" 255 kw:For kw:Random kw:As 253 #1 255 kw:Len kw:= 253 #LENGTH 255 254
       252 kw:Print 253 "opened" 255 254
       252 kw:Close kw:File 253 #1 255 254
       248
       @trap: 252 kw:Print 253 245 fn:Err 0 255 254
              248
endproc
)";

TEST(FileStatements, ARandomRecordLengthOutsideItsRangeIsRefused) {
  struct Case {
    const char *length;
    const char *output;
  } cases[] = {
      {"0", "688|"}, {"-1", "688|"}, {"32768", "688|"}, {"1", "opened|"}, {"32767", "opened|"},
  };
  const std::string path = cvtest::TempDir() + "/length.bin";
  for (const Case &c : cases) {
    std::remove(path.c_str());
    ASSERT_EQ(RunListing(Replace(kRecordLengths, "LENGTH", c.length)), 1) << c.length << Errors();
    EXPECT_EQ(Output(), c.output) << c.length;
    EXPECT_EQ(std::filesystem::exists(path), std::string(c.output) == "opened|") << c.length;
  }
}

// A time and a datetime are stored whole, the hour included, and read back as they were
// in both byte orders; a high-low file reverses each number in them, as it does a date's
// year. Their hour was dropped: 10:30 came back as 00:30.
const char *kTimesInBinaryFiles = R"(
global T time
global X datetime
proc Main
  code 235 G:T #103015250 255
       235 G:X #20080102103015252 255
       252 kw:Open kw:File 253 "DIR/times.bin" 255 kw:For kw:Binary kw:As 253 #1 255 ORDER 254
       252 kw:Put 253 #1 255 kw:, 253 #1 255 kw:, G:T 254
       252 kw:Put 253 #1 255 kw:, 253 #7 255 kw:, G:X 254
       235 G:T #0 255
       235 G:X #19990101000000000 255
       252 kw:Get 253 #1 255 kw:, 253 #1 255 kw:, G:T 254
       252 kw:Get 253 #1 255 kw:, 253 #7 255 kw:, G:X 254
       252 kw:Print 253 G:T 245 fn:Hour 1 255 254
       252 kw:Print 253 G:T 255 254
       252 kw:Print 253 G:X 255 254
       252 kw:Close kw:File 253 #1 255 254
       248
endproc
)";

TEST(FileStatements, TimesAndDateTimesKeepTheirHourInBinaryFiles) {
  struct Case {
    const char *order;
    std::string bytes;
  } cases[] = {
      {"", std::string("\xfa\x00\x0f\x1e\x0a\x00" "\xd8\x07\x01\x02\xfc\x00\x0f\x1e\x0a\x00", 16)},
      {"kw:ByteOrder kw:HighLow",
       std::string("\x00\xfa\x0f\x1e\x0a\x00" "\x07\xd8\x01\x02\x00\xfc\x0f\x1e\x0a\x00", 16)},
  };
  for (const Case &c : cases) {
    std::remove((cvtest::TempDir() + "/times.bin").c_str());
    ASSERT_EQ(RunListing(Replace(kTimesInBinaryFiles, "ORDER", c.order)), 1) << c.order << Errors();
    EXPECT_EQ(Output(), "10|10:30:15.250 AM|01/02/2008 10:30:15.252 AM|") << c.order;
    EXPECT_EQ(ReadFile(cvtest::TempDir() + "/times.bin"), c.bytes) << c.order;
  }
  // Bytes that make no time or date are refused and leave the variable as it was.
  const char *kBadBytes = R"(
global T time
global D date
proc Main
  code 234 246 >trap
       235 G:T #103015250 255
       235 G:D #20080102 255
       252 kw:Open kw:File 253 "DIR/times.bin" 255 kw:For kw:Binary kw:As 253 #1 255 254
       252 kw:Get 253 #1 255 kw:, 253 #1 255 kw:, G:T 254
       252 kw:Get 253 #1 255 kw:, 253 #7 255 kw:, G:D 254
       252 kw:Print 253 G:T 245 fn:Hour 1 255 254
       252 kw:Print 253 G:D 245 fn:Month 1 255 254
       248
       @trap: 252 kw:Print 253 245 fn:Err 0 255 254
              233 1
endproc
)";
  {
    std::ofstream out(cvtest::TempDir() + "/times.bin", std::ios::binary | std::ios::trunc);
    out.write("\x00\x00\x00\x00\x63\x00" "\xd8\x07\x0d\x01", 10);  // hour 99, month 13
  }
  ASSERT_EQ(RunListing(kBadBytes), 1) << Errors();
  EXPECT_EQ(Output(), "854|854|10|1|");
}

// Eight bytes that make no number (NaN, as grids of doubles mark "no data", and the
// infinities) are refused as a Get of a Float, as bytes that make no date are, and the
// variable keeps its value: no value of the language is such a number, and the text
// conversions refuse "nan" and "inf" too.
TEST(FileStatements, BytesThatMakeNoNumberAreRefused) {
  const char *listing = R"(
global F float
proc Main
  code 234 246 >trap
       235 G:F #1.5 255
       252 kw:Open kw:File 253 "DIR/doubles.bin" 255 kw:For kw:Binary kw:As 253 #1 255 254
       252 kw:Get 253 #1 255 kw:, 253 #1 255 kw:, G:F 254
       252 kw:Print 253 G:F 255 254
       252 kw:Get 253 #1 255 kw:, 253 #9 255 kw:, G:F 254
       252 kw:Print 253 G:F 255 254
       252 kw:Get 253 #1 255 kw:, 253 #17 255 kw:, G:F 254
       252 kw:Print 253 G:F 255 254
       252 kw:Get 253 #1 255 kw:, 253 #25 255 kw:, G:F 254
       252 kw:Print 253 G:F 255 254
       248
       @trap: 252 kw:Print 253 245 fn:Err 0 255 254
              233 1
endproc
)";
  {
    const double values[] = {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                             -std::numeric_limits<double>::infinity(), 2.25};
    std::ofstream out(cvtest::TempDir() + "/doubles.bin", std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char *>(values), sizeof values);
  }
  ASSERT_EQ(RunListing(listing), 1) << Errors();
  EXPECT_EQ(Output(), "854|1.5|854|1.5|854|1.5|2.25|");
}

TEST(FileStatements, RefusedOutsideProgramsAndForUnknownNumbers) {
  cv::ClearErrors();
  EXPECT_EQ(cv::RunStatementQuiet("Open File \"x.txt\" For Output As #1", 0), 0);
  EXPECT_TRUE(cv::HasError(592));
  const char *listing = R"(
proc Main
  code 252 kw:Close kw:File 253 #9 255 254 248
endproc
)";
  EXPECT_EQ(RunListing(listing), 0);
  EXPECT_TRUE(cv::HasError(366));
}

// An item Input # cannot convert to its variable's type is an error that leaves the
// variable as it was: the failed conversion used to clear it (0, the empty date).
const char *kItemsThatDoNotConvert = R"(
global N integer
global D date
global F float
proc Main
  code 234 246 >trap
       252 kw:Open kw:File 253 "DIR/items.txt" 255 kw:For kw:Output kw:As 253 #1 255 254
       252 kw:Print kw:# 253 #1 255 kw:, 253 "3000000000" 255 254
       252 kw:Print kw:# 253 #1 255 kw:, 253 "abc" 255 254
       252 kw:Print kw:# 253 #1 255 kw:, 253 "20080230" 255 254
       252 kw:Print kw:# 253 #1 255 kw:, 253 "1e400" 255 254
       252 kw:Print kw:# 253 #1 255 kw:, 253 "7" 255 254
       252 kw:Close kw:File 253 #1 255 254
       235 G:N #5 255
       235 G:D #20080102 255
       235 G:F #2.5 255
       252 kw:Open kw:File 253 "DIR/items.txt" 255 kw:For kw:Input kw:As 253 #2 255 254
       252 kw:Input kw:# 253 #2 255 kw:, G:N 254
       252 kw:Input kw:# 253 #2 255 kw:, G:N 254
       252 kw:Input kw:# 253 #2 255 kw:, G:D 254
       252 kw:Input kw:# 253 #2 255 kw:, G:F 254
       252 kw:Print 253 G:N 255 254
       252 kw:Print 253 G:D 245 fn:Day 1 255 254
       252 kw:Print 253 G:F 255 254
       252 kw:Input kw:# 253 #2 255 kw:, G:N 254
       252 kw:Print 253 G:N 255 254
       252 kw:Close kw:File 253 #2 255 254
       248
       @trap: 252 kw:Print 253 "failed" 255 254
              233 1
endproc
)";

TEST(FileStatements, AnItemThatDoesNotConvertLeavesTheVariable) {
  ASSERT_EQ(RunListing(kItemsThatDoNotConvert), 1) << Errors() << Output();
  EXPECT_EQ(Output(), "failed|failed|failed|failed|5|2|2.5|7|");
}

// Input # of a record with an item that does not convert (the date, the second of three)
// gives every variable back what it held, the first too, and the next statement reads the
// next record, not the rest of the failed one.
const char *kRecordThatDoesNotConvert = R"(
global N integer
global D date
global M integer
global S char
proc Main
  code 234 246 >trap
       252 kw:Open kw:File 253 "DIR/record.txt" 255 kw:For kw:Output kw:As 253 #1 255 254
       252 kw:Print kw:# 253 #1 255 kw:, 253 "7,notadate,8" 255 254
       252 kw:Print kw:# 253 #1 255 kw:, 253 "4,20080102,6" 255 254
       252 kw:Close kw:File 253 #1 255 254
       235 G:N #5 255
       235 G:D #20080103 255
       235 G:M #9 255
       252 kw:Open kw:File 253 "DIR/record.txt" 255 kw:For kw:Input kw:As 253 #2 255 254
       252 kw:Input kw:# 253 #2 255 kw:, G:N kw:, G:D kw:, G:M 254
       252 kw:Print 253 G:N 255 254
       252 kw:Print 253 G:D 245 fn:Day 1 255 254
       252 kw:Print 253 G:M 255 254
       252 kw:Input kw:# 253 #2 255 kw:, G:N kw:, G:D kw:, G:M 254
       252 kw:Print 253 G:N 255 254
       252 kw:Print 253 G:D 245 fn:Day 1 255 254
       252 kw:Print 253 G:M 255 254
       235 G:S "kept" 255
       252 kw:Input kw:# 253 #2 255 kw:, G:S kw:, G:N 254
       252 kw:Print 253 G:S 255 254
       252 kw:Print 253 G:N 255 254
       252 kw:Print 253 #2 245 fn:EOF 1 255 254
       252 kw:Close kw:File 253 #2 255 254
       248
       @trap: 252 kw:Print 253 "failed" 255 254
              233 1
endproc
)";

TEST(FileStatements, ARecordWithAnItemThatDoesNotConvertSetsNoVariable) {
  ASSERT_EQ(RunListing(kRecordThatDoesNotConvert), 1) << Errors() << Output();
  // At the end of the file a text variable keeps what it held.
  EXPECT_EQ(Output(), "failed|5|3|9|4|2|6|kept|4|T|");
}

// The items are still read in order: a subscript may name a variable the same Input #
// read before it, and a failure after it gives that variable back its old value too.
const char *kSubscriptReadBefore = R"(
global A integer[3]
global I integer
proc Main
  code 234 246 >trap
       235 G:I #1 255
       252 kw:Open kw:File 253 "DIR/indexed.txt" 255 kw:For kw:Input kw:As 253 #1 255 254
       252 kw:Input kw:# 253 #1 255 kw:, G:I kw:, G:A/1 G:I 255 254
       252 kw:Print 253 G:I G:A/1 #2 255 37 255 254
       252 kw:Input kw:# 253 #1 255 kw:, G:I kw:, G:A/1 G:I 255 254
       252 kw:Print 253 G:I G:A/1 #3 255 37 255 254
       248
       @trap: 252 kw:Print 253 "failed" 255 254
              233 1
endproc
)";

TEST(FileStatements, ASubscriptMayNameAVariableReadBeforeIt) {
  std::ofstream(cvtest::TempDir() + "/indexed.txt", std::ios::binary) << "2,7\n3,x\n";
  ASSERT_EQ(RunListing(kSubscriptReadBefore), 1) << Errors() << Output();
  EXPECT_EQ(Output(), "27|failed|20|");
}

// Write # puts each number in the file with the digits it needs to read back the same:
// a coordinate such as 151.2093456 was written as 151.209 (six significant digits), so
// Input # read back another number than the one written.
const char *kNumbersWrittenAndReadBack = R"(
global F float
global R float
global K logical
proc Main
  code 235 G:F VALUE 255
       252 kw:Open kw:File 253 "DIR/numbers.txt" 255 kw:For kw:Output kw:As 253 #1 255 254
       252 kw:Write kw:# 253 #1 255 kw:, 253 G:F 255 kw:, 253 "next" 255 254
       252 kw:Close kw:File 253 #1 255 254
       252 kw:Open kw:File 253 "DIR/numbers.txt" 255 kw:For kw:Input kw:As 253 #2 255 254
       252 kw:Input kw:# 253 #2 255 kw:, G:R 254
       252 kw:Close kw:File 253 #2 255 254
       235 G:K G:R G:F 20 255
       252 kw:Print 253 G:K 255 254
       248
endproc
)";

TEST(FileStatements, WriteKeepsEveryDigitOfANumber) {
  const struct {
    const char *value;  // postfix items of the number
    const char *written;
  } cases[] = {
      {"#151.2093456", "151.2093456"}, {"#1 #3 15", "0.3333333333333333"}, {"#0.1", "0.1"},
      {"#-2.5", "-2.5"}, {"#12", "12"}, {"#0.000012345678", "1.2345678e-05"},
      {"#123456789012345680000", "123456789012345683968"}, {"#0 #-1 14", "0"},
  };
  for (const auto &c : cases) {
    ASSERT_EQ(RunListing(Replace(kNumbersWrittenAndReadBack, "VALUE", c.value)), 1) << c.value << Errors();
    EXPECT_EQ(ReadFile(cvtest::TempDir() + "/numbers.txt"), std::string(c.written) + ",\"next\"\n") << c.value;
    EXPECT_EQ(Output(), "T|") << c.value;
  }
}

// Blanks after a quoted text, before its comma or at the end of its line, are no item:
// the number after the comma was read as an empty item (0), and the rest of the line
// then as the first item of the next statement.
const char *kBlanksAfterQuotedTexts = R"(
global S char
global N integer
proc Main
  code 252 kw:Open kw:File 253 "DIR/blanks.txt" 255 kw:For kw:Input kw:As 253 #1 255 254
       252 kw:Input kw:# 253 #1 255 kw:, G:S kw:, G:N 254
       252 kw:Print 253 G:S "/" 37 G:N 37 255 254
       252 kw:Input kw:# 253 #1 255 kw:, G:S kw:, G:N 254
       252 kw:Print 253 G:S "/" 37 G:N 37 255 254
       252 kw:Input kw:# 253 #1 255 kw:, G:S kw:, G:N 254
       252 kw:Print 253 G:S "/" 37 G:N 37 255 254
       248
endproc
)";

TEST(FileStatements, BlanksAfterAQuotedTextAreNoItem) {
  std::ofstream(cvtest::TempDir() + "/blanks.txt", std::ios::binary) << "\"a\" , 5\n\"b\"\t \n6\n\"c\",7\n";
  ASSERT_EQ(RunListing(kBlanksAfterQuotedTexts), 1) << Errors() << Output();
  EXPECT_EQ(Output(), "a/5|b/6|c/7|");
}

// A file open under two numbers is one file: the line Print # wrote through one number is
// read through the other (it was still held by the first one's stream: the read found an
// empty file, while LOF said 9 bytes), and so is a line written after the reader met the
// end; an Append through a third goes after what the first wrote (it went to the start,
// and the first number's line then overwrote it).
const char *kOneFileUnderTwoNumbers = R"(
global S char
proc Main
  code 252 kw:Open kw:File 253 "DIR/two.txt" 255 kw:For kw:Output kw:As 253 #1 255 254
       252 kw:Print kw:# 253 #1 255 kw:, 253 "one" 255 254
       252 kw:Open kw:File 253 "DIR/two.txt" 255 kw:For kw:Input kw:As 253 #2 255 254
       252 kw:Line kw:Input kw:# 253 #2 255 kw:, G:S 254
       252 kw:Print 253 G:S #2 245 fn:EOF 1 37 255 254
       252 kw:Print kw:# 253 #1 255 kw:, 253 "two" 255 254
       252 kw:Line kw:Input kw:# 253 #2 255 kw:, G:S 254
       252 kw:Print 253 G:S 255 254
       252 kw:Print kw:# 253 #1 255 kw:, 253 "three" 255 254
       252 kw:Open kw:File 253 "DIR/two.txt" 255 kw:For kw:Append kw:As 253 #3 255 254
       252 kw:Print kw:# 253 #3 255 kw:, 253 "four" 255 254
       252 kw:Close kw:File 253 #3 255 254
       252 kw:Close kw:File 253 #2 255 254
       252 kw:Close kw:File 253 #1 255 254
       248
endproc
)";

TEST(FileStatements, AFileOpenUnderTwoNumbersIsOneFile) {
  ASSERT_EQ(RunListing(kOneFileUnderTwoNumbers), 1) << Errors() << Output();
  EXPECT_EQ(Output(), "oneT|two|");
  EXPECT_EQ(ReadFile(cvtest::TempDir() + "/two.txt"), "one\ntwo\nthree\nfour\n");
}

// Output and Append write a new file that takes the name's place at Close File: the file
// named keeps its permissions, a link named stays a link to the file that gets the text,
// and a number that had the file open before reads the new text, as it read the old.
const char *kOutputOverAnOpenFile = R"(
global S char
proc Main
  code 252 kw:Open kw:File 253 "NAME" 255 kw:For kw:Input kw:As 253 #2 255 254
       252 kw:Open kw:File 253 "NAME" 255 kw:For kw:MODE kw:As 253 #1 255 254
       252 kw:Print kw:# 253 #1 255 kw:, 253 "new" 255 254
       252 kw:Line kw:Input kw:# 253 #2 255 kw:, G:S 254
       252 kw:Print 253 G:S 255 254
       252 kw:Close kw:File 253 #1 255 254
       252 kw:Close kw:File 253 #2 255 254
       248
endproc
)";

TEST(FileStatements, OutputTakesTheNamesPlaceWithItsPermissionsAndLinks) {
  namespace fs = std::filesystem;
  const struct {
    const char *mode, *read, *written;
  } modes[] = {{"Output", "new", "new\n"}, {"Append", "old", "old\nnew\n"}};
  for (const auto &m : modes) {
    for (const char *named : {"kept.txt", "link.txt"}) {
      SCOPED_TRACE(std::string(m.mode) + " " + named);
      const std::string folder = cvtest::FreshFolder("output_in_place");
      const std::string file = folder + "/kept.txt", link = folder + "/link.txt";
      cvtest::WriteWhole(file, "old\n");
      fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
      fs::create_symlink("kept.txt", link);
      const std::string listing = Replace(Replace(kOutputOverAnOpenFile, "NAME", folder + "/" + named), "MODE", m.mode);
      ASSERT_EQ(RunListing(listing), 1) << Errors();
      EXPECT_EQ(Output(), std::string(m.read) + "|");
      EXPECT_EQ(ReadFile(file), m.written);
      EXPECT_TRUE(fs::is_symlink(link));
      EXPECT_EQ(fs::status(file).permissions(), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
      std::vector<std::string> names;
      for (const auto &e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
      std::sort(names.begin(), names.end());
      EXPECT_EQ(names, (std::vector<std::string>{"kept.txt", "link.txt"}));
    }
  }
}

// Line Input # ends a line at LF, CR LF or a CR alone, and a UTF-8 file read in its set
// from its start passes over the byte order mark before its first line; Input # reads the
// items of such a line as of any other.
const char *kLinesOfAFile = R"(
global S char
global N integer
proc Main
  code 252 kw:Open kw:File 253 "DIR/lines.txt" 255 kw:For kw:Input kw:As 253 #1 255 SET 254
       252 kw:Input kw:# 253 #1 255 kw:, G:N kw:, G:S 254
       252 kw:Print 253 G:N 255 254
       252 kw:Print 253 G:S 255 254
       @more: 252 kw:Line kw:Input kw:# 253 #1 255 kw:, G:S 254
       252 kw:Print 253 G:S 255 254
       253 #1 245 fn:EOF 1 255 247 >more
       252 kw:Close kw:File 253 #1 255 254
       248
endproc
)";

TEST(FileStatements, LinesEndAtEachLineEndAndAfterAByteOrderMark) {
  const struct {
    const char *what, *set;
    std::string bytes, lines;
  } cases[] = {
      {"LF", "", "12,ab\none\ntwo\n", "12|ab|one|two|"},
      {"CR LF", "", "12,ab\r\none\r\ntwo\r\n", "12|ab|one|two|"},
      {"CR", "", "12,ab\rone\rtwo", "12|ab|one|two|"},
      {"all three, and empty lines", "", "12,ab\rone\n\r\ntwo\r\rthree", "12|ab|one||two||three|"},
      {"a byte order mark", "kw:CharSet 253 \"UTF-8\" 255", "\xEF\xBB\xBF" "12,ab\none\n", "12|ab|one|"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    cvtest::WriteWhole(cvtest::TempDir() + "/lines.txt", c.bytes);
    ASSERT_EQ(RunListing(Replace(kLinesOfAFile, "SET", c.set)), 1) << Errors();
    EXPECT_EQ(Output(), c.lines);
  }
  std::remove((cvtest::TempDir() + "/lines.txt").c_str());
}

// A folder is no file: opened in any mode it is refused, and nothing is read from it as
// if it were an empty file.
TEST(FileStatements, AFolderIsNotOpenedAsAFile) {
  const std::string dir = cvtest::FreshFolder("open_folder");
  // Read, it is said to be no regular file (it was "File not found", of a folder that is
  // there); to be written, it is no name of a file.
  const struct {
    const char *mode;
    unsigned error;
  } modes[] = {
      {"kw:For kw:Input", cv::kMsgNotRegularFile},
      {"kw:For kw:Output", cv::kMsgNotAFileName},
      {"kw:For kw:Append", cv::kMsgNotAFileName},
      {"kw:For kw:Binary", cv::kMsgNotAFileName},
      {"kw:For kw:Binary kw:Access kw:Read", cv::kMsgNotRegularFile},
  };
  for (const auto &[mode, error] : modes) {
    const std::string listing = std::string("global S char\nproc Main\n  code 252 kw:Open kw:File 253 \"") + dir +
                                "\" 255 " + mode + " kw:As 253 #1 255 254\n" +
                                "       252 kw:Print 253 \"opened\" 255 254 248\nendproc\n";
    EXPECT_EQ(RunListing(listing), 0) << mode;
    EXPECT_TRUE(cv::HasError(error)) << mode << ": " << Errors();
    EXPECT_EQ(Output(), "") << mode;
  }
  // Nor is a name without a file name of its own written: "dir/.tab" would be a hidden
  // file the user never meant.
  for (const char *name : {"/", "/.", "/..", "/.tab", "/ . "}) {
    for (const char *mode : {"kw:For kw:Output", "kw:For kw:Append", "kw:For kw:Binary"}) {
      const std::string listing = std::string("proc Main\n  code 252 kw:Open kw:File 253 \"") + dir + name +
                                  "\" 255 " + mode + " kw:As 253 #1 255 254 248\nendproc\n";
      EXPECT_EQ(RunListing(listing), 0) << name << " " << mode;
      EXPECT_TRUE(cv::HasError(cv::kMsgNotAFileName)) << name << " " << mode << ": " << Errors();
      EXPECT_TRUE(std::filesystem::is_empty(dir)) << name << " " << mode;
    }
  }
}

TEST(SaveFile, CopiesAppendsAndRefusesFilesInUse) {
  std::string source = cvtest::FixturePath("world/countries.tab");
  std::string copy = cvtest::TempDir() + "/copy.tab";
  std::remove(copy.c_str());
  cv::ClearErrors();
  ASSERT_EQ(cv::RunStatementQuiet(("Save File \"" + source + "\" As \"" + copy + "\"").c_str(), 0), 1)
      << Errors();
  EXPECT_EQ(ReadFile(copy), ReadFile(source));
  ASSERT_EQ(cv::RunStatementQuiet(("Save File \"" + source + "\" As \"" + copy + "\" Append").c_str(), 0), 1);
  EXPECT_EQ(ReadFile(copy), ReadFile(source) + ReadFile(source));
  // Onto itself the file would be emptied first: refused, and the file is whole.
  std::string before = ReadFile(copy);
  EXPECT_EQ(cv::RunStatementQuiet(("Save File \"" + copy + "\" As \"" + copy + "\"").c_str(), 0), 0);
  EXPECT_TRUE(cv::HasError(432));
  EXPECT_EQ(ReadFile(copy), before);
  // The forms of other layers are theirs: Save CWS names its windows, and without them
  // the statement does not parse (nothing is written).
  cv::ClearErrors();
  EXPECT_EQ(cv::RunStatementQuiet("Save CWS As \"x.cws\"", 0), 0);
  EXPECT_TRUE(cv::HasError(615));
  EXPECT_FALSE(std::filesystem::exists("x.cws"));
  std::remove(copy.c_str());
}

// An append takes the target's place as a whole new file: the file keeps its permissions,
// and a link named as the target stays a link to the file, which gets the bytes.
TEST(SaveFile, AnAppendKeepsTheTargetsPermissionsAndLinks) {
  namespace fs = std::filesystem;
  const std::string folder = cvtest::FreshFolder("save_file_append_kept");
  const std::string source = cvtest::FixturePath("world/countries.tab");
  const std::string file = folder + "/kept.txt", link = folder + "/link.txt";
  cvtest::WriteWhole(file, "the old file\n");
  fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  fs::create_symlink("kept.txt", link);
  for (const std::string &target : {file, link}) {
    SCOPED_TRACE(target);
    const std::string before = ReadFile(file);
    cv::ClearErrors();
    ASSERT_EQ(cv::RunStatementQuiet(("Save File \"" + source + "\" As \"" + target + "\" Append").c_str(), 0), 1)
        << Errors();
    EXPECT_EQ(ReadFile(file), before + ReadFile(source));
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(fs::status(file).permissions(), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    std::vector<std::string> names;
    for (const auto &e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"kept.txt", "link.txt"}));
  }
}

// A file the program has open with Open File cannot be the source or the target.
const char *kSaveOpenFile = R"(
proc Main
  code 252 kw:Open kw:File 253 "DIR/held.txt" 255 kw:For kw:Output kw:As 253 #1 255 254
       252 kw:Print kw:# 253 #1 255 kw:, 253 "held" 255 254
       252 kw:Save kw:File 253 "DIR/held.txt" 255 kw:As 253 "DIR/other.txt" 255 254
       252 kw:Print 253 "copied" 255 254
       248
endproc
)";

TEST(SaveFile, AFileTheProgramHasOpenIsRefused) {
  EXPECT_EQ(RunListing(kSaveOpenFile), 0);
  EXPECT_TRUE(cv::HasError(432)) << Errors();
  EXPECT_EQ(Output(), "");
  EXPECT_EQ(ReadFile(cvtest::TempDir() + "/other.txt"), "");
  std::remove((cvtest::TempDir() + "/held.txt").c_str());
}

// Rename File moves a file to its new name; it never overwrites, and it refuses files
// that are open or missing, leaving everything as it was.
TEST(RenameFile, RenamesAndRefusesWhatWouldLoseData) {
  const std::string dir = cvtest::TempDir() + "/rename";
  std::remove((dir + "/a.txt").c_str());
  std::remove((dir + "/b.txt").c_str());
  std::remove((dir + "/c.txt").c_str());
  std::string mkdir = "mkdir -p '" + dir + "'";
  ASSERT_EQ(std::system(mkdir.c_str()), 0);
  std::ofstream(dir + "/a.txt") << "first";
  std::ofstream(dir + "/c.txt") << "other";
  auto rename = [&](const std::string &from, const std::string &to) {
    cv::ClearErrors();
    return cv::RunStatementQuiet(("Rename File \"" + from + "\" As \"" + to + "\"").c_str(), 0);
  };
  ASSERT_EQ(rename(dir + "/a.txt", dir + "/b.txt"), 1) << Errors();
  EXPECT_EQ(ReadFile(dir + "/b.txt"), "first");
  EXPECT_FALSE(std::ifstream(dir + "/a.txt").good());

  struct Case {
    std::string from, to;
    unsigned error;
  } cases[] = {
      {dir + "/b.txt", dir + "/c.txt", 859},    // the target exists
      {dir + "/none.txt", dir + "/d.txt", 370},  // nothing to rename
  };
  for (const Case &c : cases) {
    EXPECT_EQ(rename(c.from, c.to), 0) << c.from;
    EXPECT_TRUE(cv::HasError(c.error)) << c.from << ": " << Errors();
  }
  EXPECT_EQ(ReadFile(dir + "/b.txt"), "first");
  EXPECT_EQ(ReadFile(dir + "/c.txt"), "other");
  EXPECT_FALSE(std::ifstream(dir + "/d.txt").good());

  // A folder is no file: moved, it took the files of the tables open in it from under
  // them, and their changes could no longer be saved.
  std::filesystem::create_directories(dir + "/folder");
  EXPECT_EQ(rename(dir + "/folder", dir + "/moved"), 0);
  EXPECT_TRUE(cv::HasError(cv::kMsgNotRegularFile)) << Errors();
  EXPECT_TRUE(std::filesystem::is_directory(dir + "/folder"));
  EXPECT_FALSE(std::filesystem::exists(dir + "/moved"));

  // A table's files are held open while the table is.
  std::string tab = dir + "/held.tab";
  for (const char *part : {".tab", ".dat", ".map", ".id"}) {
    std::string from = cvtest::FixturePath(std::string("world/places") + part);
    std::string to = dir + "/held" + part;
    std::ofstream(to, std::ios::binary | std::ios::trunc) << ReadFile(from);
  }
  cv::ClearErrors();
  ASSERT_EQ(cv::RunStatementQuiet(("Open Table \"" + tab + "\"").c_str(), 0), 1) << Errors();
  EXPECT_EQ(rename(dir + "/held.dat", dir + "/moved.dat"), 0);
  EXPECT_TRUE(cv::HasError(432)) << Errors();
  EXPECT_TRUE(std::ifstream(dir + "/held.dat").good());
  cv::RunStatementQuiet("Close All", 0);

  // Rename Table belongs to the tables: a table that is not open is refused, and the
  // refusal is not the "not available" of a form nobody handles.
  cv::ClearErrors();
  EXPECT_EQ(cv::RunStatementQuiet("Rename Table a As b", 0), 0);
  EXPECT_NE(cv::GetLastErrorCode(), 0) << Errors();
  EXPECT_FALSE(cv::HasError(9601)) << Errors();
}

// A writable copy of the fixture table world/places in the folder, as "name.tab" and its
// files; the .tab's path.
static std::string CopyPlacesAs(const std::string &dir, const std::string &name) {
  for (const char *part : {".tab", ".dat", ".map", ".id"}) {
    std::ofstream(dir + "/" + name + part, std::ios::binary | std::ios::trunc)
        << ReadFile(cvtest::FixturePath(std::string("world/places") + part));
  }
  return dir + "/" + name + ".tab";
}

// The current folder moved for the life of the object (relative names are taken from it).
class CurrentFolder {
 public:
  explicit CurrentFolder(const std::string &dir) : saved_(std::filesystem::current_path()) {
    std::filesystem::current_path(dir);
  }
  ~CurrentFolder() { std::filesystem::current_path(saved_); }

 private:
  std::filesystem::path saved_;
};

// Kill of a file an open table holds would lose the table at its next save or close: it
// is refused as Save File and Rename File refuse it, by any name of the file.
TEST(KillFile, AFileAnOpenTableHoldsIsRefused) {
  const std::string dir = cvtest::FreshFolder("kill_held");
  const std::string tab = CopyPlacesAs(dir, "held");
  cv::ClearErrors();
  ASSERT_EQ(cv::RunStatementQuiet(("Open Table \"" + tab + "\"").c_str(), 0), 1) << Errors();
  CurrentFolder here(dir);
  for (const std::string &name : {dir + "/held.tab", dir + "/held.dat", dir + "/held.map",
                                 dir + "/held.id", std::string("held.dat"), std::string("./held.map")}) {
    cv::ClearErrors();
    EXPECT_EQ(cv::RunStatementQuiet(("Kill \"" + name + "\"").c_str(), 0), 0) << name;
    EXPECT_TRUE(cv::HasError(840)) << name << ": " << Errors();
    EXPECT_TRUE(cv::HasError(43013)) << name << ": the refusal says why";
  }
  // A file the system refuses to delete says the system's reason; a folder, even an
  // empty one, is no file and stays.
  std::filesystem::create_directories(dir + "/empty folder");
  for (const char *name : {"no such file.txt", "empty folder"}) {
    cv::ClearErrors();
    EXPECT_EQ(cv::RunStatementQuiet(("Kill \"" + std::string(name) + "\"").c_str(), 0), 0) << name;
    EXPECT_TRUE(cv::HasError(840)) << name << ": " << Errors();
    EXPECT_TRUE(cv::HasError(43014)) << name << ": " << Errors();
  }
  EXPECT_TRUE(std::filesystem::is_directory(dir + "/empty folder"));
  for (const char *part : {".tab", ".dat", ".map", ".id"})
    EXPECT_TRUE(std::filesystem::exists(dir + "/held" + part)) << part;
  // The table is whole: a change is saved, and it opens again.
  cv::ClearErrors();
  ASSERT_EQ(cv::RunStatementQuiet("Update held Set name = \"Kept\" Where RowID = 1", 0), 1) << Errors();
  ASSERT_EQ(cv::RunStatementQuiet("Commit Table held", 0), 1) << Errors();
  ASSERT_EQ(cv::RunStatementQuiet("Close Table held", 0), 1) << Errors();
  // Closed, the files are the user's to delete.
  EXPECT_EQ(cv::RunStatementQuiet("Kill \"held.id\"", 0), 1) << Errors();
  EXPECT_FALSE(std::filesystem::exists(dir + "/held.id"));
}

// A program's Open File never writes into the files an open table holds: Output would
// empty the table's data under it, Append and Random or Binary writes would damage its
// rows. Such a file is refused with the message that says it is open, and read it is as
// any other file (Random and Binary without an access clause open it for reading only).
TEST(FileStatements, FilesAnOpenTableHoldsAreNotWritten) {
  const std::string dir = cvtest::FreshFolder("open_held");
  const std::string tab = CopyPlacesAs(dir, "held");
  cv::ClearErrors();
  ASSERT_EQ(cv::RunStatementQuiet(("Open Table \"" + tab + "\"").c_str(), 0), 1) << Errors();
  const std::string dat = ReadFile(dir + "/held.dat");
  const std::string tabText = ReadFile(tab);
  const char *refused[] = {
      "kw:For kw:Output kw:As 253 #1 255",
      "kw:For kw:Append kw:As 253 #1 255",
      "kw:For kw:Binary kw:Access kw:Read kw:Write kw:As 253 #1 255",
      "kw:For kw:Random kw:Access kw:Write kw:As 253 #1 255 kw:Len kw:= 253 #4 255",
  };
  for (const char *clauses : refused) {
    for (const char *file : {"held.dat", "HELD.TAB"}) {
      const std::string listing = std::string("proc Main\n  code 252 kw:Open kw:File 253 \"") + dir + "/" +
                                  file + "\" 255 " + clauses +
                                  " 254\n 252 kw:Print kw:# 253 #1 255 kw:, 253 \"x\" 255 254 248\nendproc\n";
      EXPECT_EQ(RunListing(listing), 0) << clauses << " " << file;
      EXPECT_TRUE(cv::HasError(cv::kMsgFileAlreadyOpen)) << clauses << " " << file << ": " << Errors();
    }
  }
  EXPECT_TRUE(ReadFile(dir + "/held.dat") == dat);
  EXPECT_EQ(ReadFile(tab), tabText);
  // Read, the table's files are plain files: the first line of the .TAB, and the first
  // bytes of the data through a Binary file opened without an access clause, whose Put is
  // refused as for a file opened for reading.
  const std::string reading = std::string(R"(
global S char
global K smallint
proc Main
  code 252 kw:Open kw:File 253 "DIR/held.tab" 255 kw:For kw:Input kw:As 253 #1 255 254
       252 kw:Line kw:Input kw:# 253 #1 255 kw:, G:S 254
       252 kw:Print 253 G:S 255 254
       252 kw:Open kw:File 253 "DIR/held.dat" 255 kw:For kw:Binary kw:As 253 #2 255 254
       252 kw:Get 253 #2 255 kw:, 253 #1 255 kw:, G:K 254
       252 kw:Print 253 G:K 255 254
       252 kw:Put 253 #2 255 kw:, 253 #1 255 kw:, G:K 254
       248
endproc
)");
  EXPECT_EQ(RunListing(Replace(reading, "DIR", dir)), 0);
  EXPECT_TRUE(cv::HasError(682)) << Errors();
  const std::string firstLine = tabText.substr(0, tabText.find_first_of("\r\n"));
  const int firstWord = static_cast<unsigned char>(dat[0]) | (static_cast<unsigned char>(dat[1]) << 8);
  std::string printed = Output();  // numbers print with the locale's grouping
  printed.erase(std::remove(printed.begin(), printed.end(), ','), printed.end());
  EXPECT_EQ(printed, firstLine + "|" + std::to_string(static_cast<std::int16_t>(firstWord)) + "|");
  EXPECT_TRUE(ReadFile(dir + "/held.dat") == dat);
  // The table is whole: it still reads its rows.
  cv::ClearErrors();
  EXPECT_EQ(cv::RunStatementQuiet("Select * From held Where RowID = 2", 0), 1) << Errors();
  cv::RunStatementQuiet("Close All", 0);
}

// Rename File takes both names from the current folder, as Save File does: a bare new
// name moves the file into the current folder. A file already there is refused with the
// message that says so, and the file to rename stays where it was.
TEST(RenameFile, NamesAreTakenFromTheCurrentFolder) {
  const std::string dir = cvtest::FreshFolder("rename_current");
  std::filesystem::create_directories(dir + "/sub");
  std::ofstream(dir + "/sub/a.txt") << "first";
  std::ofstream(dir + "/taken.txt") << "other";
  CurrentFolder here(dir);
  auto rename = [](const std::string &from, const std::string &to) {
    cv::ClearErrors();
    return cv::RunStatementQuiet(("Rename File \"" + from + "\" As \"" + to + "\"").c_str(), 0);
  };
  ASSERT_EQ(rename("sub/a.txt", "b.txt"), 1) << Errors();
  EXPECT_EQ(ReadFile(dir + "/b.txt"), "first");
  EXPECT_FALSE(std::filesystem::exists(dir + "/sub/b.txt"));
  // Save File reads the same names the same way.
  cv::ClearErrors();
  ASSERT_EQ(cv::RunStatementQuiet("Save File \"b.txt\" As \"sub/c.txt\"", 0), 1) << Errors();
  EXPECT_EQ(ReadFile(dir + "/sub/c.txt"), "first");

  EXPECT_EQ(rename("b.txt", "taken.txt"), 0);
  EXPECT_TRUE(cv::HasError(859)) << Errors();
  EXPECT_FALSE(cv::HasError(370)) << Errors();
  EXPECT_EQ(rename("sub/c.txt", "taken.txt"), 0);
  EXPECT_TRUE(cv::HasError(859)) << Errors();
  EXPECT_EQ(ReadFile(dir + "/taken.txt"), "other");
  EXPECT_EQ(ReadFile(dir + "/b.txt"), "first");
  EXPECT_EQ(ReadFile(dir + "/sub/c.txt"), "first");
}

// Save File and Rename File (moving to another file system, where it copies) on a disk
// that fills up: the copy is whole or not there at all, and the file it would replace or
// append to stays as it was.
TEST(SaveFile, AFullDiskLeavesTheTargetAsItWas) {
  const std::string source = cvtest::FixturePath("world/countries.map");
  const std::string whole = ReadFile(source);
  ASSERT_GT(whole.size(), 16u * 4096u);
  struct Case {
    const char *what;
    const char *old;  // the target's bytes before, or nullptr for no target
    const char *clause;
  } cases[] = {
      {"a new file", nullptr, ""},
      {"over an old file", "the old file\n", ""},
      {"appended", "the old file\n", " Append"},
      {"appended to nothing", nullptr, " Append"},
  };
  for (const Case &c : cases) {
    for (std::size_t pages : {0, 1, 4, 16}) {
      SCOPED_TRACE(std::string(c.what) + ", room of " + std::to_string(pages) + " pages");
      cvtest::FullDisk disk("full-save-file", 1 << 20);
      if (!disk.ok()) GTEST_SKIP() << "no file system of its own can be mounted here";
      const std::string target = disk.path() + "/copy.map";
      if (c.old) cvtest::WriteWhole(target, c.old);
      disk.Fill(pages * 4096);
      cv::ClearErrors();
      EXPECT_EQ(cv::RunStatementQuiet(("Save File \"" + source + "\" As \"" + target + "\"" + c.clause).c_str(), 0), 0);
      // Appending needs a file to append to; anything else meets the full disk.
      if (!c.old && *c.clause) EXPECT_TRUE(cv::HasError(cv::kMsgFileNotFound)) << Errors();
      else EXPECT_TRUE(cv::HasDiskFullError()) << Errors();
      // The messages name the file the user named, never the copy's working name.
      if (c.old || !*c.clause) {
        EXPECT_NE(Errors().find("copy.map"), std::string::npos) << Errors();
        EXPECT_EQ(Errors().find(".~cv"), std::string::npos) << Errors();
      }
      disk.Empty();
      std::vector<std::string> names;
      for (const auto &e : std::filesystem::directory_iterator(disk.path())) names.push_back(e.path().filename().string());
      EXPECT_EQ(names, c.old ? std::vector<std::string>{"copy.map"} : std::vector<std::string>{});
      if (c.old) { EXPECT_TRUE(ReadFile(target) == c.old) << "the old file stays as it was"; }
    }
  }
  {
    cvtest::FullDisk disk("full-rename-file", 1 << 20);
    if (!disk.ok()) GTEST_SKIP() << "no file system of its own can be mounted here";
    const std::string from = cvtest::FreshFolder("rename-from") + "/moving.map";
    cvtest::WriteWhole(from, whole);
    disk.Fill(4 * 4096);
    cv::ClearErrors();
    EXPECT_EQ(cv::RunStatementQuiet(("Rename File \"" + from + "\" As \"" + disk.path() + "/moved.map\"").c_str(), 0), 0);
    EXPECT_NE(Errors().find("moved.map"), std::string::npos) << Errors();
    EXPECT_EQ(Errors().find(".~cv"), std::string::npos) << Errors();
    disk.Empty();
    EXPECT_TRUE(std::filesystem::is_empty(disk.path())) << "no part of the file is left at its new name";
    EXPECT_TRUE(ReadFile(from) == whole) << "the file stays whole where it was";
  }
}

// Rename File onto another file system copies the file there and removes the old one: the
// moved file keeps its permissions (a file only its owner may read is not made readable by
// all), and nothing of it is left under a working name.
TEST(RenameFile, OntoAnotherDiskTheFileKeepsItsPermissions) {
  namespace fs = std::filesystem;
  cvtest::FullDisk disk("rename-other-disk", 1 << 20);
  if (!disk.ok()) GTEST_SKIP() << "no file system of its own can be mounted here";
  const auto perms = {fs::perms::owner_read | fs::perms::owner_write,
                      fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec};
  int n = 0;
  for (const fs::perms p : perms) {
    const std::string from = cvtest::FreshFolder("rename-other-disk-from") + "/private.txt";
    const std::string to = disk.path() + "/moved" + std::to_string(n++) + ".txt";
    cvtest::WriteWhole(from, "only the owner reads this\n");
    fs::permissions(from, p);
    cv::ClearErrors();
    ASSERT_EQ(cv::RunStatementQuiet(("Rename File \"" + from + "\" As \"" + to + "\"").c_str(), 0), 1) << Errors();
    EXPECT_FALSE(fs::exists(from));
    EXPECT_EQ(ReadFile(to), "only the owner reads this\n");
    EXPECT_EQ(fs::status(to).permissions(), p);
  }
  std::vector<std::string> names;
  for (const auto &e : fs::directory_iterator(disk.path())) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"moved0.txt", "moved1.txt"}));
}

// Which access each mode takes: reading only for Input, any writing for Output, and
// anything but reading alone for Append; Random and Binary take all three. A word after
// Access that names none is refused too. Output with Read Write was refused, though only
// reading alone is no access for a file that is written.
TEST(FileStatements, EachModeTakesItsAccesses) {
  struct Case {
    const char *mode, *access;
    bool opens;
  } cases[] = {
      {"kw:Input", "", true},           {"kw:Input", "kw:Read", true},
      {"kw:Input", "kw:Read kw:Write", false}, {"kw:Input", "kw:Write", false},
      {"kw:Output", "", true},          {"kw:Output", "kw:Read", false},
      {"kw:Output", "kw:Read kw:Write", true}, {"kw:Output", "kw:Write", true},
      {"kw:Append", "kw:Read", false},  {"kw:Append", "kw:Read kw:Write", true},
      {"kw:Append", "kw:Write", true},  {"kw:Binary", "kw:Read", true},
      {"kw:Binary", "kw:Read kw:Write", true}, {"kw:Random", "kw:Write", true},
      {"kw:Random", "kw:Read", true},   {"kw:Binary", "kw:Input", false},
  };
  const std::string path = cvtest::TempDir() + "/access.txt";
  for (const Case &c : cases) {
    const std::string access = *c.access ? std::string("kw:Access ") + c.access : "";
    const std::string len = std::string(c.mode) == "kw:Random" ? "kw:Len kw:= 253 #4 255" : "";
    cvtest::WriteWhole(path, "kept\n");
    const std::string listing = "proc Main\n  code 252 kw:Open kw:File 253 \"DIR/access.txt\" 255 kw:For " +
                                std::string(c.mode) + " " + access + " kw:As 253 #1 255 " + len +
                                " 254\n 252 kw:Print 253 \"opened\" 255 254 248\nendproc\n";
    EXPECT_EQ(RunListing(listing), c.opens ? 1 : 0) << c.mode << " " << c.access << ": " << Errors();
    EXPECT_EQ(Output(), c.opens ? "opened|" : "") << c.mode << " " << c.access;
    if (!c.opens) {
      EXPECT_TRUE(cv::HasError(826)) << c.mode << " " << c.access << ": " << Errors();
      EXPECT_EQ(ReadFile(path), "kept\n") << c.mode << " " << c.access;
    }
  }
  std::remove(path.c_str());
}

// A name written with other letter case than the file has finds the file, as FileExists,
// Save File, Rename File and Open Table find theirs: FileExists said the file was there,
// and Open File and Kill then said it was not.
TEST(FileStatements, ANameInOtherLetterCaseFindsTheFile) {
  const std::string dir = cvtest::FreshFolder("letter_case");
  std::ofstream(dir + "/Data.txt") << "first line\n";
  std::ofstream(dir + "/Old.txt") << "old\n";
  const std::string listing = Replace(R"(
global S char
proc Main
  code 252 kw:Print 253 "DIR/DATA.TXT" 245 fn:FileExists 1 255 254
       252 kw:Open kw:File 253 "DIR/DATA.TXT" 255 kw:For kw:Input kw:As 253 #1 255 254
       252 kw:Line kw:Input kw:# 253 #1 255 kw:, G:S 254
       252 kw:Print 253 G:S 255 254
       252 kw:Kill 253 "DIR/data.TXT" 255 254
       252 kw:Print 253 "refused" 255 254
       252 kw:Close kw:File 253 #1 255 254
       252 kw:Open kw:File 253 "DIR/data.txt" 255 kw:For kw:Append kw:As 253 #2 255 254
       252 kw:Print kw:# 253 #2 255 kw:, 253 "second line" 255 254
       252 kw:Close kw:File 253 #2 255 254
       252 kw:Kill 253 "DIR/OLD.TXT" 255 254
       252 kw:Print 253 "killed" 255 254
       248
endproc
)", "DIR", dir);
  // Kill of the file the program has open is refused by any of its names.
  EXPECT_EQ(RunListing(listing), 0) << Output();
  EXPECT_TRUE(cv::HasError(840)) << Errors();
  EXPECT_EQ(Output(), "T|first line|");
  // The program's end closed the file; the rest of it runs on its own.
  const std::string rest = listing.substr(listing.find("252 kw:Open kw:File 253 \"" + dir + "/data.txt"));
  ASSERT_EQ(RunListing("proc Main\n  code " + rest), 1) << Errors();
  EXPECT_EQ(Output(), "killed|");
  EXPECT_EQ(ReadFile(dir + "/Data.txt"), "first line\nsecond line\n");
  EXPECT_FALSE(std::filesystem::exists(dir + "/data.txt"));
  EXPECT_FALSE(std::filesystem::exists(dir + "/Old.txt"));
}

// Writes on a full disk: a record Put is refused when the system does not take it, and the
// lines Print # left in the stream fail the Close File or, for a file left open, the end of
// the program that ran them; each time the message says the disk is full and names the
// file. Both passed for whole: the Put was reported done, and a program's end dropped the
// lines it still held without a word.
TEST(FileStatements, WritesADiskCannotTakeAreToldOf) {
  struct Case {
    const char *what;
    const char *code;
    int ran;
    const char *output;
  } cases[] = {
      {"lines left open at the end",
       "252 kw:Open kw:File 253 \"FULL/lines.txt\" 255 kw:For kw:Output kw:As 253 #1 255 254\n"
       "252 kw:Print kw:# 253 #1 255 kw:, 253 \"a line\" 255 254\n"
       "252 kw:Print 253 \"printed\" 255 254 248\n",
       0, "printed|"},
      {"lines closed",
       "234 246 >trap\n"
       "252 kw:Open kw:File 253 \"FULL/lines.txt\" 255 kw:For kw:Append kw:As 253 #1 255 254\n"
       "252 kw:Write kw:# 253 #1 255 kw:, 253 \"a line\" 255 254\n"
       "252 kw:Close kw:File 253 #1 255 254\n"
       "252 kw:Print 253 \"closed\" 255 254 248\n"
       "@trap: 252 kw:Print 253 245 fn:Err 0 255 254 233 1\n",
       1, "40114|closed|"},
      {"a record",
       "234 246 >trap\n"
       "252 kw:Open kw:File 253 \"FULL/record.bin\" 255 kw:For kw:Random kw:As 253 #1 255 kw:Len kw:= 253 #8 255 254\n"
       "252 kw:Put 253 #1 255 kw:, 253 #1 255 kw:, G:N 254\n"
       "252 kw:Print 253 \"put\" 255 254\n"
       "252 kw:Close kw:File 253 #1 255 254 248\n"
       "@trap: 252 kw:Print 253 245 fn:Err 0 255 254 233 1\n",
       1, "40114|put|40114|"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    cvtest::FullDisk disk("full-program-file", 1 << 20);
    if (!disk.ok()) GTEST_SKIP() << "no file system of its own can be mounted here";
    disk.Fill(0);
    const std::string listing = std::string("global N integer\nproc Main\n  code ") + c.code + "endproc\n";
    EXPECT_EQ(RunListing(Replace(listing, "FULL", disk.path())), c.ran) << Errors();
    std::string printed = Output();  // numbers print with the locale's grouping
    printed.erase(std::remove(printed.begin(), printed.end(), ','), printed.end());
    EXPECT_EQ(printed, c.output);
    if (!c.ran) {
      EXPECT_TRUE(cv::HasDiskFullError()) << Errors();
      EXPECT_NE(Errors().find("lines.txt"), std::string::npos) << Errors();
    }
  }
}

}  // namespace file_statements_test
}  // namespace

