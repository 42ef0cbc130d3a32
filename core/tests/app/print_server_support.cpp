/*
 * Sets up and inspects print queues on the tests' own CUPS server by running shell commands, with
 * the server's address and folders read from CV_TEST_CUPS_* variables at each call. A Queue prints
 * to a file in the output folder, so a test creates one, lets the program print, waits in
 * WaitForJob and then reads that file with the Pdf helpers. Missing must have returned "" first,
 * since the other functions take the variables and programs for granted.
 */
#include "print_server_support.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "app_support.h"
#include "test_support.h"

namespace printserver {

namespace {

std::string Env(const char *name) {
  const char *v = std::getenv(name);
  return v ? v : "";
}

// Inside single quotes the shell takes all but the quote itself literally, so each one closes the
// string, adds an escaped quote and reopens it: it's becomes 'it'\''s'.
std::string Quote(const std::string &text) {
  std::string out = "'";
  for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

bool Has(const std::string &program) {
  return apptest::ShellOutput("command -v " + program + " 2>/dev/null") != "";
}

}  // namespace

std::string Missing() {
  if (Env("CV_TEST_CUPS_SERVER").empty() || Env("CV_TEST_CUPS_OUT").empty() || Env("CV_TEST_CUPS_DIR").empty())
    return "no print server: start one with scripts/servers/cups.sh";
  for (const char *p : {"pdfinfo", "pdftotext", "lpadmin", "lpstat"})
    if (!Has(p)) return std::string("no ") + p;
  return "";
}

std::string ServerEnv() { return "CUPS_SERVER=" + Quote(Env("CV_TEST_CUPS_SERVER")); }

std::string QueueFile(const std::string &queue) { return Env("CV_TEST_CUPS_OUT") + "/" + queue + ".out"; }

// The server's variable is set for the first command only; a caller chaining with && must repeat
// ServerEnv() before the next one.
int Admin(const std::string &command) {
  return std::system((ServerEnv() + " " + command + " >/dev/null 2>&1").c_str());
}

// Binding to port 0 lets the system pick a free port, which nothing holds once python has exited.
std::string GoneServerEnv() {
  const std::string port = apptest::ShellOutput(
      "python3 -c 'import socket; s=socket.socket(); s.bind((\"127.0.0.1\",0)); print(s.getsockname()[1])'");
  return "CUPS_SERVER='127.0.0.1:" + port + "'";
}

std::string QueueCopies(const std::string &queue) {
  std::string text = cvtest::ReadWhole(Env("CV_TEST_CUPS_OUT") + "/" + queue + ".copies");
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  return text;
}

// The process id in the name keeps test processes running at once apart. In orientation-requested
// 4 is landscape and 3 portrait; copies of 0 or less leaves the default unset.
Queue::Queue(const std::string &prefix, const std::string &model, bool landscape, int copies)
    : name_(prefix + std::to_string(::getpid())) {
  const std::string dir = Env("CV_TEST_CUPS_DIR");
  std::remove(file().c_str());
  std::remove((Env("CV_TEST_CUPS_OUT") + "/" + name_ + ".copies").c_str());
  ok_ = Admin("lpadmin -p " + name_ + " -E -v " + Quote("file://" + file()) + " -P " +
              Quote(dir + "/ppd/" + model + ".ppd") + " -o orientation-requested-default=" +
              (landscape ? "4" : "3") + (copies > 0 ? " -o copies-default=" + std::to_string(copies) : "")) == 0;
}

Queue::~Queue() {
  Admin("lpadmin -x " + name_);
  std::remove(file().c_str());
  std::remove((Env("CV_TEST_CUPS_OUT") + "/" + name_ + ".copies").c_str());
}

DefaultQueueLock::DefaultQueueLock() {
  const std::string path = Env("CV_TEST_CUPS_DIR") + "/default-queue.lock";
  // O_CLOEXEC keeps launched programs from inheriting the descriptor, which would hold the lock
  // after this process closes it.
  fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd_ >= 0) ::flock(fd_, LOCK_EX);
}

DefaultQueueLock::~DefaultQueueLock() {
  if (fd_ >= 0) ::close(fd_);
}

std::string PendingJobs(const std::string &queue) {
  return apptest::ShellOutput(ServerEnv() + " lpstat -o " + queue + " 2>/dev/null");
}

std::string WaitForJob(const std::string &queue) {
  const std::string path = QueueFile(queue);
  for (int i = 0; i < 200; ++i) {
    const std::string bytes = cvtest::ReadWhole(path);
    // The file may be seen half written, so both its header and an end mark in its last 64 bytes
    // are required, and only then is lpstat asked whether the queue is empty.
    if (bytes.rfind("%PDF", 0) == 0 && bytes.find("%%EOF", bytes.size() > 64 ? bytes.size() - 64 : 0) != std::string::npos &&
        PendingJobs(queue).empty())
      return bytes;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return "";
}

std::string PdfInfo(const std::string &path, const std::string &key) {
  return apptest::ShellOutput("pdfinfo " + Quote(path) + " 2>/dev/null | sed -n " +
                              Quote("s/^" + key + ": *//p"));
}

std::string PdfSheet(const std::string &path) {
  // "595.2 x 841.92 pts (A4)": the page is the sheet in whole device pixels.
  const std::string size = PdfInfo(path, "Page size");
  double w = 0, h = 0;
  char name[32] = "";
  // A size without a name in brackets fills only two fields and gives "". 595.2 x 841.92 with A4
  // gives "A4 portrait"; equal sides count as portrait.
  if (std::sscanf(size.c_str(), "%lf x %lf pts (%31[^)])", &w, &h, name) != 3) return "";
  return std::string(name) + (w > h ? " landscape" : " portrait");
}

std::string PdfText(const std::string &path) {
  return apptest::ShellOutput("pdftotext " + Quote(path) + " - 2>/dev/null");
}

}  // namespace printserver
