// A password inside an address (http://user:secret@host/...) that a statement names as a
// file, an image or a source: whatever message echoes the address shows it as
// user:****@, in the message itself as in the statement quoted after it.
#include <gtest/gtest.h>

#include <string>

#include "app_support.h"
#include "test_support.h"

namespace {
namespace address_password_launcher_test {

TEST(AddressPassword, NoMessageShowsTheAddressesPassword) {
  const std::string folder = cvtest::FreshFolder("address_password");
  const std::string address = "http://ann:s3cret@127.0.0.1:1";
  struct Case {
    const char *what;
    std::string statement;
    std::string shown;  // in the message, the password masked
  } cases[] = {
      {"an image at an address", "Register Table \"" + address + "/x.tif\" Type \"RASTER\" Into \"" + folder + "/r.tab\"",
       "The image file http://ann:****@127.0.0.1:1/x.tif was not found."},
      {"a table at an address", "Open Table \"" + address + "/x.tab\"",
       "File not found: " + folder + "/http:/ann:****@127.0.0.1:1/x.tab"},
      {"a feature file at an address", "Import \"" + address + "/x.gml\" Type \"GML\" Into \"" + folder + "/g.tab\"",
       "File not found: http://ann:****@127.0.0.1:1/x.gml"},
  };
  for (const Case &c : cases) {
    const apptest::ProcessResult r = apptest::RunLauncher("", c.statement + "\n", "", folder);
    EXPECT_EQ(r.status, 1) << c.what << ": " << r.err;
    EXPECT_NE(apptest::MessageTexts(r.err).find(c.shown), std::string::npos) << c.what << ": " << r.err;
    EXPECT_EQ((r.out + r.err).find("s3cret"), std::string::npos) << c.what << ": " << r.out << r.err;
  }
}

}  // namespace address_password_launcher_test
}  // namespace
