// A statement that names a file that is not there says "File not found" with the name as
// the user wrote it (its case kept: on Linux another case is another file), whatever kind
// of file it is.
#include <gtest/gtest.h>

#include <string>

#include "app_support.h"
#include "test_support.h"

namespace {
namespace missing_file_messages_launcher_test {

using apptest::RunLauncher;

struct Case {
  const char *statement;
  const char *path;  // the name the message must hold
};

const Case kCases[] = {
    {"Register Table \"Text/NoSuch.CSV\" Type ASCII Delimiter \",\" Titles", "Text/NoSuch.CSV"},
    {"Register Table \"NoDir/Data.TXT\" Type ASCII Delimiter \";\" Titles Into \"Out/Data.TAB\"",
     "NoDir/Data.TXT"},
    {"Register Table \"Old/Parcels.DBF\" Type DBF", "Old/Parcels.DBF"},
    {"Open Table \"World/NoSuch.TAB\"", "World/NoSuch.TAB"},
    {"Run Application \"Sub/Session.WOR\"", "Sub/Session.WOR"},
};

TEST(MissingFileMessages, AMissingFileIsNamedAsWritten) {
  for (const Case &c : kCases) {
    SCOPED_TRACE(c.statement);
    const std::string folder = cvtest::FreshFolder("missing-file-messages");
    const auto r = RunLauncher("", std::string(c.statement) + "\n", "", folder);
    EXPECT_EQ(r.status, 1);
    const std::string messages = apptest::MessageTexts(r.err);
    const std::size_t at = messages.find("Error: File not found: ");
    ASSERT_NE(at, std::string::npos) << r.err;
    const std::string line = messages.substr(at, messages.find('\n', at) - at);
    // The name as written, at the end of the message (a folder may stand before it).
    EXPECT_EQ(line.size() >= std::string(c.path).size() &&
                  line.compare(line.size() - std::string(c.path).size(), std::string::npos, c.path) == 0,
              true)
        << line;
  }
}

}  // namespace missing_file_messages_launcher_test
}  // namespace
