// The loader refuses damaged program files with a clear error: every truncation of a
// valid file and a table of corrupted header words, offsets and codes.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "byte_order.h"
#include "foundation/error_stack.h"
#include "language/interpreter/interpreter.h"
#include "foundation/message_ids.h"
#include "lxx_assembler_support.h"
#include "language/programs/programs.h"
#include "language/statements/statement_files.h"
#include "test_support.h"

namespace {

// Main sets x to 2, Other adds 1 to it by reference, and N receives 3. The corruption table
// depends on this listing: it needs globals, a record type and locals to damage, and Main must
// begin with an assignment to a variable, because the last two rows overwrite that first code and
// its variable index.
const char *kProgram = R"(
global N integer
global A smallint[4]
type integer char
global R rec:1
proc Main
  local x integer
  code 235 L:x #2 255
       237 d:Other w:1 t:integer L:x
       235 G:N L:x 255
       248
endproc
proc Other
  local y integer byref
  code 235 L:y L:y #1 12 255 248
endproc
)";

std::string Bytes() {
  std::string error;
  std::string bytes = cvtest::AssembleProgram(kProgram, &error);
  EXPECT_FALSE(bytes.empty()) << error;
  return bytes;
}

// Returns what the Run Application statement returned, 1 or 0. Errors are cleared before the run
// and not after it, so the caller can still ask which one was raised.
int RunBytes(const std::string &bytes) {
  std::string path = cvtest::TempDir() + "/damaged.lxx";
  {
    // The block closes the stream, so the whole file is written before the statement opens it.
    // Truncating matters because every call reuses the same path.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  cv::ClearErrors();
  std::string statement = "Run Application \"" + path + "\"";
  int ok = cv::RunStatementQuiet(statement.c_str(), 0);
  // Unloads whatever a run left behind, so the next damaged file is not tried beside an older
  // program.
  cv::EndAllPrograms();
  return ok;
}

// The baseline for the tests below: their refusals mean something only if the undamaged bytes load
// and run.
TEST(ProgramLoader, ValidProgramRuns) {
  EXPECT_EQ(RunBytes(Bytes()), 1);
  EXPECT_EQ(cv::LoadedProgramCount(), 0);
}

// Lengths go 0, 16, 32 up to 256, then byte by byte to one short of the full size.
TEST(ProgramLoader, EveryTruncationFailsCleanly) {
  const std::string bytes = Bytes();
  // The text header lines are the runner's; every byte of the binary part is cut at.
  for (std::size_t length = 0; length < bytes.size(); length += length < 256 ? 16 : 1) {
    EXPECT_EQ(RunBytes(bytes.substr(0, length)), 0) << "length " << length;
    // Any error code will do here; the corruption test is the one that asks for particular
    // messages.
    EXPECT_NE(cv::GetLastErrorCode(), 0) << "length " << length;
    EXPECT_EQ(cv::LoadedProgramCount(), 0);
  }
}

TEST(ProgramLoader, CorruptedWordsAreRefused) {
  const std::string valid = Bytes();
  // The binary part starts after 256 bytes of text, and the header fields are counted from there.
  const std::size_t header = 256;
  // Offsets stored in the file count from its very start, not from the binary header, so they are
  // added to the data pointer as they are. The first entry at procNames leads to Main's
  // descriptor, whose code begins 40 bytes in.
  const std::uint32_t procNames = cv::GetU32(reinterpret_cast<const std::uint8_t *>(valid.data()) + header + 8);
  const std::uint32_t mainDescriptor =
      cv::GetU32(reinterpret_cast<const std::uint8_t *>(valid.data()) + procNames);
  struct Case {
    const char *what;
    // Counted in bytes from the start of the file.
    std::size_t at;
    int width;
    std::uint32_t value;
    unsigned message;
  } cases[] = {
      {"globals far past the end", header + 4, 4, 0x7FFFFFF0u, cv::kMsgProgramFileDamaged},
      {"huge global count", header + 24, 2, 65000, cv::kMsgProgramFileDamaged},
      {"procedure names past the end", header + 8, 4, 0xFFFFFFF0u, cv::kMsgProgramFileDamaged},
      {"many procedure names", header + 26, 2, 60000, cv::kMsgProgramFileDamaged},
      {"many libraries", header + 30, 2, 40000, cv::kMsgProgramFileDamaged},
      {"name block past the end", header + 16, 4, 0xFFFFFFFFu, cv::kMsgProgramFileDamaged},
      {"record types past the end", header + 12, 4, 0x10000000u, cv::kMsgProgramFileDamaged},
      {"main descriptor past the end", procNames, 4, 0x7FFFFFFFu, cv::kMsgProgramFileDamaged},
      {"code offset past the end", mainDescriptor + 4, 4, 0xFFFFFF00u, cv::kMsgProgramFileDamaged},
      {"many locals", mainDescriptor + 20, 2, 65535, cv::kMsgProgramFileDamaged},
      {"constant area past the end", mainDescriptor + 16, 2, 65535, cv::kMsgProgramFileDamaged},
      {"unknown control code", mainDescriptor + 40, 1, 0x01, cv::kMsgBadProgramCode},
      {"variable index out of range", mainDescriptor + 40 + 3, 2, 900, cv::kMsgBadProgramCode},
  };
  for (const Case &c : cases) {
    // A fresh copy for each row, so only one field is wrong at a time.
    std::string bytes = valid;
    auto *p = reinterpret_cast<std::uint8_t *>(bytes.data()) + c.at;
    if (c.width == 1) *p = static_cast<std::uint8_t>(c.value);
    if (c.width == 2) cv::PutU16(p, static_cast<std::uint16_t>(c.value));
    if (c.width == 4) cv::PutU32(p, c.value);
    EXPECT_EQ(RunBytes(bytes), 0) << c.what;
    // The particular message is checked, which separates a broken file layout from a bad code
    // inside a procedure.
    EXPECT_TRUE(cv::HasError(c.message)) << c.what;
    EXPECT_EQ(cv::LoadedProgramCount(), 0) << c.what;
  }
}

// A declaration of 8 bytes can ask for gigabytes of fixed-width strings: the text is
// bounded before anything is made, as the count of values is.
TEST(ProgramLoader, FixedStringsAreBoundedBeforeTheyAreMade) {
  // The text asked for is width times count: 255 * 2000 is 510,000 bytes and loads, 32767 * 3000
  // is 98,301,000 and does not. One string of 40000 is far smaller than the first row, so its
  // width alone refuses it. The last product, 4,294,770,690, no longer fits a signed 32-bit
  // integer.
  struct Case {
    const char *global;
    int loads;
  } cases[] = {
      {"global S fixed:255[2000]", 1},     // half a megabyte: an ordinary program
      {"global S fixed:32767", 1},         // the widest Dim allows
      {"global S fixed:40000", 0},         // wider than Dim allows
      {"global S fixed:32767[3000]", 0},   // 98 MB of blanks
      {"global S fixed:65535[65534]", 0},  // 4 GB of blanks
  };
  for (const Case &c : cases) {
    // Main ends at once, so the declaration alone decides the outcome.
    std::string listing = std::string(c.global) + "\nproc Main\n  code 248\nendproc\n";
    std::string error;
    std::string bytes = cvtest::AssembleProgram(listing, &error);
    ASSERT_FALSE(bytes.empty()) << error;
    EXPECT_EQ(RunBytes(bytes), c.loads) << c.global;
    if (!c.loads) { EXPECT_TRUE(cv::HasError(cv::kMsgProgramFileDamaged)) << c.global; }
    EXPECT_EQ(cv::LoadedProgramCount(), 0) << c.global;
  }
}

TEST(ProgramLoader, HandlerNamesMatchWithoutCase) {
  struct Case {
    const char *name;
    int slot;
  } cases[] = {{"main", 0}, {"ENDHANDLER", 1}, {"SelChangedHandler", 4},
               {"mapgenhandler", 12}, {"Mains", -1}, {"", -1}};
  for (const Case &c : cases) {
    // 99 is no expected slot, so a match that leaves the slot unwritten fails the comparison.
    std::uint16_t slot = 99;
    int found = cv::FindHandlerSlot(c.name, &slot);
    // The slot counts only when a name was found. Mains shows that the whole name must match, not
    // just its beginning.
    EXPECT_EQ(found ? slot : -1, c.slot) << c.name;
  }
}

}  // namespace
