// Access databases with a password (written by scripts/make_access_fixtures.py): the
// password read from the header page (Jet 4 masked with the creation date, Jet 3 plain),
// a protected database opened only with its own password (letter case counts; a prefix,
// a longer text, none or an empty one refused), a database without one opened with any,
// damaged headers refused; Register Table and Open Table with and without Password (the
// .TAB never keeps it), and an interactive open asking in the password dialog, which
// shows message 4003 for a wrong password and stays open.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "foundation/error_stack.h"
#include "language/expressions/expression.h"
#include "language/interpreter/interpreter.h"
#include "foundation/memory_handle.h"
#include "language/expressions/name_binding.h"
#include "open_table_support.h"
#include "tables/open_tables.h"
#include "platform/access_db/access_db.h"
#include "platform/framework/framework.h"
#include "platform/framework/fw_dialogs.h"
#include "tables/formats/access/access_tables.h"
#include "test_support.h"
#include "foundation/value.h"
#include "statement_support.h"

namespace {
namespace access_passwords_test {

const std::string kData = std::string(CV_SOURCE_DIR) + "/core/tests/tables/data/access/";
const char *const kPassword = "Open Sesame 42!";

std::vector<std::uint8_t> Bytes(const std::string &path) {
  const std::string whole = cvtest::ReadWhole(path);
  return std::vector<std::uint8_t>(whole.begin(), whole.end());
}

TEST(AccessPasswords, TheHeaderPageGivesThePassword) {
  struct Case {
    const char *file;
    std::size_t keep;  // bytes of the file given (0 all)
    bool read;
    const char *password;
  } const cases[] = {
      {"protected.mdb", 0, true, "Open Sesame 42!"},
      {"protected.mdb", 256, true, "Open Sesame 42!"},  // the header's start is enough
      {"sample.mdb", 0, true, ""},                      // no password
      {"jet3_header.bin", 0, true, "Jet3 Key"},         // Jet 3: not masked by the date
      {"protected_bad_date.mdb", 0, false, ""},         // the mask's date is no number
      {"protected_bad_text.mdb", 0, false, ""},         // half a UTF-16 pair
      {"protected.mdb", 100, false, ""},                // the masked part cut short
      {"sample_types.csv", 0, false, ""},               // no Jet header at all
  };
  for (const Case &c : cases) {
    std::vector<std::uint8_t> bytes = Bytes(kData + c.file);
    if (c.keep) bytes.resize(c.keep);
    std::string password = "left over";
    EXPECT_EQ(cv::ReadAccessHeaderPassword(bytes.data(), bytes.size(), &password), c.read) << c.file << " " << c.keep;
    EXPECT_EQ(password, c.password) << c.file << " " << c.keep;
  }
}

TEST(AccessPasswords, OnlyItsOwnPasswordOpensAProtectedDatabase) {
  struct Case {
    const char *file;
    const char *password;
    cv::AccessDbStatus status;
  } const cases[] = {
      {"protected.mdb", "Open Sesame 42!", cv::kAccessDbOk},
      {"protected.mdb", nullptr, cv::kAccessDbPasswordRefused},
      {"protected.mdb", "", cv::kAccessDbPasswordRefused},
      {"protected.mdb", "open sesame 42!", cv::kAccessDbPasswordRefused},   // letter case counts
      {"protected.mdb", "Open Sesame 42", cv::kAccessDbPasswordRefused},    // a prefix
      {"protected.mdb", "Open Sesame 42!!", cv::kAccessDbPasswordRefused},  // longer
      {"protected.mdb", "Jet3 Key", cv::kAccessDbPasswordRefused},
      {"sample.mdb", nullptr, cv::kAccessDbOk},
      {"sample.mdb", "anything at all", cv::kAccessDbOk},
      {"protected_bad_date.mdb", "Open Sesame 42!", cv::kAccessDbDamaged},
      {"protected_bad_text.mdb", nullptr, cv::kAccessDbDamaged},
  };
  for (const Case &c : cases) {
    const std::string path = kData + c.file;
    cv::AccessDatabasePtr db;
    EXPECT_EQ(cv::OpenAccessDatabaseFile(path.c_str(), c.password, &db), c.status)
        << c.file << " " << (c.password ? c.password : "(none)");
    EXPECT_EQ(db != nullptr, c.status == cv::kAccessDbOk) << c.file;
    // The same from memory (the fuzz target's road).
    const std::vector<std::uint8_t> bytes = Bytes(path);
    cv::AccessDatabasePtr fromMemory;
    EXPECT_EQ(cv::OpenAccessDatabaseBuffer(bytes.data(), bytes.size(), c.password, &fromMemory), c.status) << c.file;
  }
  // No bytes at all (an empty vector's data() is null) and a file name that is none are
  // refused, never read.
  cv::AccessDatabasePtr none;
  const std::vector<std::uint8_t> empty;
  EXPECT_EQ(cv::OpenAccessDatabaseBuffer(empty.data(), 0, nullptr, &none), cv::kAccessDbNotAccess);
  const std::uint8_t one = 0;
  EXPECT_EQ(cv::OpenAccessDatabaseBuffer(&one, 0, nullptr, &none), cv::kAccessDbNotAccess);
  EXPECT_EQ(cv::OpenAccessDatabaseFile(nullptr, nullptr, &none), cv::kAccessDbNotOpened);
  EXPECT_EQ(none, nullptr);
  cv::AccessDatabasePtr db;
  ASSERT_EQ(cv::OpenAccessDatabaseFile((kData + "protected.mdb").c_str(), kPassword, &db), cv::kAccessDbOk);
  EXPECT_EQ(cv::ListAccessTables(db.get()), std::vector<std::string>{"plain"});
  cv::AccessTableData table;
  ASSERT_EQ(cv::ReadAccessTable(db.get(), "plain", true, &table), cv::kAccessDbOk);
  EXPECT_EQ(table.rows.size(), 3u);
}

TEST(AccessPasswords, ProbeTellsARefusedPasswordFromAFailure) {
  struct Case {
    const char *file;
    const char *password;
    int result, accepted, version;
  } const cases[] = {
      {"protected.mdb", kPassword, 1, 1, 5},
      {"protected.mdb", nullptr, 1, 0, 0},
      {"protected.mdb", "wrong", 1, 0, 0},
      {"sample.mdb", "wrong", 1, 1, 5},
      // A password of 20 characters or more is never handed on.
      {"sample.mdb", "01234567890123456789", 1, 1, 5},
      {"protected_bad_date.mdb", kPassword, 0, 0, 0},
      {"missing.mdb", nullptr, 0, 0, 0},
  };
  for (const Case &c : cases) {
    cv::ClearErrors();
    int version = -1, accepted = -1;
    EXPECT_EQ(cv::ProbeAccessDatabase((kData + c.file).c_str(), c.password, &version, &accepted), c.result) << c.file;
    EXPECT_EQ(accepted, c.accepted) << c.file;
    EXPECT_EQ(version, c.version) << c.file;
    // A refused password is an answer, not an error; a failure says why.
    EXPECT_EQ(cv::GetLastErrorCode() != 0, c.result == 0) << c.file << " " << cvtest::FirstErrorText();
  }
  cv::ClearErrors();
}

class AccessPasswordTables : public ::testing::Test {
 protected:
  void SetUp() override {
    folder = cvtest::FreshFolder("access_passwords");
    for (const char *file : {"protected.mdb", "sample.mdb", "protected_bad_date.mdb"})
      cvtest::WriteWhole(folder + "/" + file, cvtest::ReadWhole(kData + file));
  }
  void TearDown() override {
    cv::ClearScriptedDialogs();
    cv::ClearScriptedAnswers();
    cvtest::CloseEverything();
  }
  int Register(const std::string &database, const std::string &table, const char *password) {
    std::string text = "Register Table \"" + folder + "/" + database + "\" Type ACCESS Table \"" + table + "\"";
    if (password) text += std::string(" Password \"") + password + "\"";
    return cvtest::RunText(text);
  }
  std::string folder;
};

TEST_F(AccessPasswordTables, RegisterAndOpenNeedThePasswordWhichTheTabNeverKeeps) {
  // A wrong or missing password registers nothing.
  for (const char *wrong : {static_cast<const char *>(nullptr), "", "open sesame 42!"}) {
    cv::ClearErrors();
    EXPECT_EQ(Register("protected.mdb", "plain", wrong), 0);
    EXPECT_TRUE(cv::HasError(1342)) << (wrong ? wrong : "(none)");
    EXPECT_NE(cvtest::FirstErrorText().find("password"), std::string::npos) << cvtest::FirstErrorText();
    EXPECT_FALSE(std::filesystem::exists(folder + "/plain.TAB"));
  }
  cv::ClearErrors();
  ASSERT_EQ(Register("protected.mdb", "plain", kPassword), 1) << cvtest::FirstErrorText();
  const std::string tab = cvtest::ReadWhole(folder + "/plain.TAB");
  EXPECT_EQ(tab.find("Sesame"), std::string::npos) << tab;
  EXPECT_EQ(tab.find("Password"), std::string::npos) << tab;
  const std::string open = "Open Table \"" + folder + "/plain.TAB\" As p";
  // Without the password, or with another, the table does not open.
  for (const std::string &clause : {std::string(), std::string(" Password \"Open Sesame\""),
                                    std::string(" Password \"Open Sesame 42!\" + \"x\"")}) {
    cv::ClearErrors();
    EXPECT_EQ(cvtest::RunText(open + clause), 0) << clause;
    EXPECT_TRUE(cv::HasError(1342)) << clause;
    EXPECT_EQ(cv::FindOpenTable("p", nullptr, nullptr), 0);
  }
  cv::ClearErrors();
  ASSERT_EQ(cvtest::RunText(open + " Password \"Open Sesame 42!\""), 1) << cvtest::FirstErrorText();
  EXPECT_EQ(cv::GetLastErrorCode(), 0);
  EXPECT_EQ(cvtest::EvalValue("TableInfo(p, 8)"), "3");
  EXPECT_EQ(cvtest::EvalValue("p.word"), "zeta");
}

TEST_F(AccessPasswordTables, ADatabaseWithoutPasswordTakesAnyAndADamagedHeaderNone) {
  ASSERT_EQ(Register("sample.mdb", "plain", "whatever it is"), 1) << cvtest::FirstErrorText();
  EXPECT_EQ(cvtest::RunText("Open Table \"" + folder + "/plain.TAB\" Password \"another\" As s"), 1)
      << cvtest::FirstErrorText();
  EXPECT_EQ(cvtest::EvalValue("TableInfo(s, 8)"), "3");
  cvtest::RunText("Close Table s");
  cv::ClearErrors();
  EXPECT_EQ(Register("protected_bad_date.mdb", "plain", kPassword), 0);
  EXPECT_TRUE(cv::HasError(1342));
  EXPECT_NE(cvtest::FirstErrorText().find("damaged"), std::string::npos) << cvtest::FirstErrorText();
}

TEST_F(AccessPasswordTables, AnInteractiveOpenAsksUntilThePasswordIsRight) {
  ASSERT_EQ(Register("protected.mdb", "plain", kPassword), 1) << cvtest::FirstErrorText();
  const std::string open = "Open Table \"" + folder + "/plain.TAB\" Interactive As p";
  // A wrong password shows 4003 (its box answered) and the dialog stays open for the next.
  cv::PushScriptedDialog({7260, {cv::FwValue(5, "open sesame 42!"), cv::FwPress(1), cv::FwValue(5, kPassword),
                                 cv::FwPress(1)}});
  cv::PushScriptedAnswer(cv::kFwOk);
  testing::internal::CaptureStderr();
  const int opened = cvtest::RunText(open);
  const std::string shown = testing::internal::GetCapturedStderr();
  ASSERT_EQ(opened, 1) << cvtest::FirstErrorText();
  EXPECT_EQ(cv::ScriptedDialogsLeft(), 0u);
  EXPECT_EQ(cv::ScriptedAnswersLeft(), 0u) << "no message box was shown";
  EXPECT_EQ(shown.find(kPassword), std::string::npos) << shown;
  EXPECT_EQ(cvtest::EvalValue("TableInfo(p, 8)"), "3");
  cvtest::RunText("Close Table p");
  // Cancel: the table does not open, and says why.
  cv::ClearErrors();
  cv::PushScriptedDialog({7260, {cv::FwPress(2)}});
  EXPECT_EQ(cvtest::RunText(open), 0);
  EXPECT_TRUE(cv::HasError(1342));
  EXPECT_EQ(cv::FindOpenTable("p", nullptr, nullptr), 0);
}

}  // namespace access_passwords_test
}  // namespace
