// Printing to a real print server (the tests' own cupsd, scripts/servers/cups.sh) through
// the launcher as a user does: PrintWin to the server's default printer, File > Print with
// a printer chosen in the Print dialog, the printer set up in Printer Setup with the
// sheets that printer takes; the jobs arrive in the queues' files as PDF of the printer's
// sheet, turned as chosen. A printer that is stopped or refuses jobs, and a server that is
// gone, give a clear error and nothing printed (nothing falls back to the PDF printer).
#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>

#include <cstdlib>
#include <string>

#include "app_support.h"
#include "print_server_support.h"
#include "test_support.h"

namespace {
namespace print_server_launcher_test {

using printserver::PdfInfo;

// The files in a folder whose names end in .pdf (what the PDF printer would have written).
int PdfFilesIn(const std::string &folder) {
  int n = 0;
  if (DIR *d = opendir(folder.c_str())) {
    while (dirent *e = readdir(d)) {
      const std::string name = e->d_name;
      if (name.size() > 4 && name.compare(name.size() - 4, 4, ".pdf") == 0) ++n;
    }
    closedir(d);
  }
  return n;
}

struct PrintRun {
  std::string folder, states, env, home;
};

PrintRun Prepare(const std::string &name, const std::string &server) {
  PrintRun r;
  r.folder = cvtest::FreshFolder(name);
  r.states = cvtest::CopyFixtureTable("us/states", r.folder);
  r.home = r.folder + "/home";
  EXPECT_EQ(mkdir(r.home.c_str(), 0700), 0);
  const char *display = std::getenv("CV_TEST_DISPLAY");
  r.env = apptest::OwnUserFolders(r.home, r.home) + " " + server + " DISPLAY='" + (display ? display : "") + "'";
  return r;
}

TEST(PrintServerLauncher, WindowsPrintOnTheServersPrintersAndSheets) {
  ASSERT_EQ(printserver::Missing(), "");
  const printserver::DefaultQueueLock defaultQueue;
  ASSERT_TRUE(std::getenv("CV_TEST_DISPLAY")) << "no test display: start one with scripts/servers/xvfb.sh";
  printserver::Queue plotter("cv-tplot", "plotter", true);
  ASSERT_TRUE(plotter.ok());
  const PrintRun r = Prepare("print_server_launcher", printserver::ServerEnv());
  const std::string open = "Open Table \"" + r.states + "\" As states\n";
  const std::string plot = plotter.name();
  const struct {
    const char *what;
    std::string input, answers, queue;
    const char *sheet;  // the page's sheet as pdfinfo names it, and its way
    const char *pages;
    const char *text;  // a word the page holds ("" for a map)
  } cases[] = {
      // No choice made: the server's default printer, its default sheet upright.
      {"PrintWin to the default", "Map From states\nPrintWin\n", "", printserver::kDefaultQueue,
       "A4 portrait", "1", ""},
      // The Print dialog opens on the server's default printer.
      {"File > Print as it opens", "Map From states\nRun Menu Command 112\n", "dialog 1741\nok\n",
       printserver::kDefaultQueue, "A4 portrait", "1", ""},
      // The Print dialog lists the server's printers by name; the one chosen prints the
      // browser on its own sheet, turned as it turns it (A3, landscape): all its rows, on two.
      {"File > Print, the plotter chosen", "Browse * From states\nRun Menu Command 112\n",
       "dialog 1741\nset 1139 " + plot + "\nok\n", plot, "A3 landscape", "2", "Rhode Island"},
      // A window that names the plotter prints as the plotter turns its sheet, unless it
      // says otherwise; the workspace it saves keeps that.
      {"Set Window names the plotter",
       "Map From states\nSet Window FrontWindow() Printer Name \"" + plot + "\" Copies 1\n"
       "Save Workspace As \"plotter.wor\"\nClose All\nRun Application \"plotter.wor\"\nPrintWin\n",
       "", plot, "A3 landscape", "1", ""},
      {"Set Window names the plotter, upright",
       "Map From states\nSet Window FrontWindow() Printer Name \"" + plot + "\" Orientation Portrait\nPrintWin\n",
       "", plot, "A3 portrait", "1", ""},
      // Printer Setup offers the plotter's sheets; A4 chosen, the plotter's landscape kept.
      {"Printer Setup, the plotter on A4", "Run Menu Command 217\nMap From states\nPrintWin\n",
       "dialog 1746\nset 11 on\nset 1136 " + plot + "\nset 1137 A4\nok\n", plot,
       "A4 landscape", "1", ""},
  };
  int n = 0;
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    const std::string file = printserver::QueueFile(c.queue);
    std::remove(file.c_str());
    std::string args = "-nosplash";
    if (!c.answers.empty()) {
      const std::string answers = r.folder + "/answers" + std::to_string(++n) + ".txt";
      cvtest::WriteWhole(answers, c.answers);
      args += " --answers '" + answers + "'";
    }
    auto run = apptest::RunLauncher(args, open + c.input, r.env, r.folder);
    EXPECT_EQ(run.status, 0) << run.err;
    ASSERT_NE(printserver::WaitForJob(c.queue), "") << "no job came to " << c.queue << "\n" << run.err;
    EXPECT_EQ(printserver::PdfSheet(file), c.sheet);
    EXPECT_EQ(PdfInfo(file, "Pages"), c.pages);
    if (*c.text) {
      EXPECT_NE(printserver::PdfText(file).find(c.text), std::string::npos) << printserver::PdfText(file);
    }
    EXPECT_EQ(PdfFilesIn(r.home), 0);
  }
  // The plotter's sheets alone are offered (A4 and A3) by Printer Setup and by the page
  // setup of a window printing on it.
  const struct {
    const char *what;
    std::string input, answers, sheet;
  } refused[] = {
      {"Printer Setup", "Run Menu Command 217\n", "dialog 1746\nset 11 on\nset 1136 " + plot + "\nset 1137 Letter\nok\n",
       "Letter"},
      {"Page Setup", "Map From states\nSet Window FrontWindow() Printer Name \"" + plot + "\"\nRun Menu Command 111\n",
       "dialog 1742\nset 1137 Legal\nok\n", "Legal"},
  };
  for (const auto &c : refused) {
    SCOPED_TRACE(c.what);
    cvtest::WriteWhole(r.folder + "/refused.txt", c.answers);
    auto run = apptest::RunLauncher("-nosplash --answers '" + r.folder + "/refused.txt'", open + c.input, r.env,
                                    r.folder);
    EXPECT_NE(run.err.find("has no item \"" + c.sheet + "\"; it holds: A4, A3"), std::string::npos) << run.err;
  }
}

// A window that names a printer prints as many copies as that printer makes by default,
// unless it gives its own count; its workspace keeps which it was.
TEST(PrintServerLauncher, AWindowNamingAPrinterKeepsThatPrintersCopies) {
  ASSERT_EQ(printserver::Missing(), "");
  ASSERT_TRUE(std::getenv("CV_TEST_DISPLAY")) << "no test display: start one with scripts/servers/xvfb.sh";
  printserver::Queue queue("cv-tcopies", "laser", false, 3);
  ASSERT_TRUE(queue.ok());
  const PrintRun r = Prepare("print_server_copies", printserver::ServerEnv());
  const std::string q = queue.name();
  const std::string named = "Map From states\nSet Window FrontWindow() Printer Name \"" + q + "\"";
  const std::string restored = "\nSave Workspace As \"copies.wor\"\nClose All\nRun Application \"copies.wor\"\n";
  const struct {
    const char *what;
    std::string input, copies;
  } cases[] = {
      {"the printer named alone", named + "\n", "3"},
      {"with its margins", named + " Margins Left 1 Units \"in\"\n", "3"},
      {"restored from its workspace", named + restored, "3"},
      {"its own count", named + " Copies 2\n", "2"},
      {"its own count, restored", named + " Copies 2" + restored, "2"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    std::remove(queue.file().c_str());
    auto run = apptest::RunLauncher("-nosplash",
                                    "Open Table \"" + r.states + "\" As states\n" + c.input +
                                        "Print WindowInfo(FrontWindow(), 23)\nPrintWin\n",
                                    r.env, r.folder);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, c.copies + "\n");
    ASSERT_NE(printserver::WaitForJob(q), "") << "no job came to " << q << "\n" << run.err;
    EXPECT_EQ(printserver::QueueCopies(q), c.copies);
    EXPECT_EQ(PdfInfo(queue.file(), "Pages"), "1");
  }
}

TEST(PrintServerLauncher, StoppedRefusingOrUnreachablePrintersPrintNothing) {
  ASSERT_EQ(printserver::Missing(), "");
  ASSERT_TRUE(std::getenv("CV_TEST_DISPLAY")) << "no test display: start one with scripts/servers/xvfb.sh";
  printserver::Queue queue("cv-tfail", "laser", false);
  ASSERT_TRUE(queue.ok());
  const std::string q = queue.name();
  const struct {
    const char *what;
    std::string admin, server, message;
    bool named = true;  // the window names the printer (else the default one is used)
  } cases[] = {
      {"stopped", "cupsdisable " + q, printserver::ServerEnv(), "The printer " + q + " is stopped"},
      {"refusing jobs", "cupsreject " + q, printserver::ServerEnv(), "The printer " + q + " takes no jobs now"},
      {"server gone", "", printserver::GoneServerEnv(), "The printer " + q + " cannot be reached: the print server 127.0.0.1:"},
      // Nothing falls back to the PDF printer unasked.
      {"server gone, the default printer", "", printserver::GoneServerEnv(),
       "The system's default printer cannot be reached: the print server 127.0.0.1:", false},
  };
  int n = 0;
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(printserver::Admin("cupsenable " + q + " && " + printserver::ServerEnv() + " cupsaccept " + q), 0);
    if (!c.admin.empty()) { ASSERT_EQ(printserver::Admin(c.admin), 0); }
    const PrintRun r = Prepare("print_server_failures" + std::to_string(++n), c.server);
    const std::string input = "Open Table \"" + r.states + "\" As states\nMap From states\n" +
                              (c.named ? "Set Window FrontWindow() Printer Name \"" + q + "\"\n" : std::string()) +
                              "PrintWin\n";
    auto run = apptest::RunLauncher("-nosplash", input, r.env, r.folder);
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    EXPECT_EQ(printserver::PendingJobs(q), "");
    EXPECT_EQ(cvtest::ReadWhole(queue.file()), "");
    EXPECT_EQ(PdfFilesIn(r.home), 0);
  }
  printserver::Admin("cupsenable " + q + " && " + printserver::ServerEnv() + " cupsaccept " + q);
}

}  // namespace print_server_launcher_test
}  // namespace
