// The data files programs read: the first byte of the input chooses the character set the
// file is opened with (its remainder of 4: none, UTF-8, MacRoman, CodePage437), the rest is
// the file. A program reads it as Binary (Get of an integer, a small integer, a float and
// a fixed text, at record 1 and on) and then as Input (Line Input # and Input # of texts
// again and again, past its end, then of an integer, a float and a small integer).
// Whatever the bytes, each value read stays within its variable, and the program ends with
// its file closed.
#include <cstddef>
#include <cstdint>
#include <string>

#include "harness_support.h"
#include "language/interpreter/interpreter.h"
#include "lxx_assembler_support.h"
#include "language/programs/programs.h"
#include "language/statements/statement_files.h"
#include "test_support.h"

// The assembler's WriteProgram writes into the test folder: here, the fuzzer's own.
const std::string &cvtest::TempDir() { return cvfuzz::TempDir(); }

namespace {
namespace fuzz_program_data_file {

const char *const kCharsets[] = {"", "UTF-8", "MacRoman", "CodePage437"};

std::string Replace(std::string text, const std::string &from, const std::string &to) {
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

std::string Listing(const std::string &dir, const char *charset) {
  std::string read = R"(
global S char
global T char
global N integer
global K smallint
global F float
global C fixed:12
proc Main
  code 252 kw:Open kw:File 253 "DIR/data.txt" 255 kw:For kw:Binary kw:As 253 #3 255 SET 254
       252 kw:Get 253 #3 255 kw:, 253 #1 255 kw:, G:N 254
       252 kw:Get 253 #3 255 kw:, kw:, G:K 254
       252 kw:Get 253 #3 255 kw:, kw:, G:F 254
       252 kw:Get 253 #3 255 kw:, kw:, G:C 254
       252 kw:Get 253 #3 255 kw:, 253 #7 255 kw:, G:C 254
       252 kw:Close kw:File 253 #3 255 254
       252 kw:Open kw:File 253 "DIR/data.txt" 255 kw:For kw:Input kw:As 253 #2 255 SET 254
       252 kw:Line kw:Input kw:# 253 #2 255 kw:, G:S 254
)";
  // Texts first: a number that does not convert ends the program there.
  for (int i = 0; i < 8; ++i) {
    read += "       252 kw:Input kw:# 253 #2 255 kw:, G:T kw:, G:S 254\n";
    read += "       252 kw:Input kw:# 253 #2 255 kw:, G:C 254\n";
    read += "       252 kw:Line kw:Input kw:# 253 #2 255 kw:, G:S 254\n";
  }
  read += R"(       252 kw:Input kw:# 253 #2 255 kw:, G:N kw:, G:F kw:, G:K 254
       252 kw:Close kw:File 253 #2 255 254
       248
endproc
)";
  const std::string set = *charset ? std::string("kw:CharSet 253 \"") + charset + "\" 255" : std::string();
  return Replace(Replace(read, "DIR", dir), "SET", set);
}

void IgnoreOutput(const char *) {}

// One input, run as the target runs it.
int TestOneInput(const std::uint8_t *data, std::size_t size) {
  cvfuzz::Init();
  static std::string programs[4];
  const int choice = size ? data[0] % 4 : 0;
  if (programs[choice].empty())
    programs[choice] = cvtest::WriteProgram("data" + std::to_string(choice) + ".lxx",
                                            Listing(cvfuzz::TempDir(), kCharsets[choice]));
  cvfuzz::WriteInputFile("data.txt", size ? data + 1 : data, size ? size - 1 : 0);
  cv::SetMessageWindowSink(IgnoreOutput);
  cv::RunStatementQuiet(("Run Application \"" + programs[choice] + "\"").c_str(), 0);
  cv::EndAllPrograms();
  cvfuzz::EndInput();
  return 0;
}

}  // namespace fuzz_program_data_file
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  return fuzz_program_data_file::TestOneInput(data, size);
}
