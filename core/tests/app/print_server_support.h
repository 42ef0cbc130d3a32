// The tests' own print server (scripts/servers/cups.sh): its address, queues of a test's
// own on it (so that tests running at once never read each other's jobs), and what a job
// left in a queue's file, read back with poppler's pdfinfo and pdftotext.
#pragma once

#include <string>

namespace printserver {

// What a print test lacks: the server's exports, or pdfinfo and pdftotext; empty when
// nothing is missing.
std::string Missing();
// "CUPS_SERVER='127.0.0.1:port'", for the environment of a run that is to see the server.
std::string ServerEnv();
// The server's own queue that is its default, and the file its jobs go to.
constexpr const char *kDefaultQueue = "cv-laser";
std::string QueueFile(const std::string &queue);
// The copies the queue's last job asked for, as the server handed them on ("" before a job).
std::string QueueCopies(const std::string &queue);
// A CUPS command (lpadmin, cupsdisable, lpstat ...) run against the server; its exit status.
int Admin(const std::string &command);
// A loopback address where nothing listens (a server that has gone).
std::string GoneServerEnv();

// A queue of the test's own, made on the server like its two (model "laser": A4, A5,
// Letter and Legal, A4 by default; "plotter": A3 and A4, A3 by default), removed with the
// value. Its name starts with the prefix and ends with the process's id. copies, when not 0,
// is the queue's own default count of copies.
class Queue {
 public:
  Queue(const std::string &prefix, const std::string &model, bool landscape, int copies = 0);
  ~Queue();
  Queue(const Queue &) = delete;
  Queue &operator=(const Queue &) = delete;
  bool ok() const { return ok_; }
  const std::string &name() const { return name_; }
  std::string file() const { return QueueFile(name_); }

 private:
  std::string name_;
  bool ok_ = false;
};

// Held by a test that prints to the server's default queue or checks what reached it, for
// the test's whole length (a lock on a file of the server's folder): tests running at once
// in other processes then never see each other's jobs there.
class DefaultQueueLock {
 public:
  DefaultQueueLock();
  ~DefaultQueueLock();
  DefaultQueueLock(const DefaultQueueLock &) = delete;
  DefaultQueueLock &operator=(const DefaultQueueLock &) = delete;

 private:
  int fd_ = -1;
};

// Waits (up to 20 s) until the queue's file holds a whole PDF (its end marker written and
// the server's job done); its bytes, or "" when none came.
std::string WaitForJob(const std::string &queue);
// The queue's jobs not yet done, as lpstat lists them ("" when none).
std::string PendingJobs(const std::string &queue);
// A value of pdfinfo's report on a file ("Pages", "Page size"); "" when absent.
std::string PdfInfo(const std::string &path, const std::string &key);
// The sheet of a PDF's first page as pdfinfo names it, and which way it is turned:
// "A4 portrait", "A3 landscape" ("" when pdfinfo cannot read it).
std::string PdfSheet(const std::string &path);
// The text of a PDF, as pdftotext reads it.
std::string PdfText(const std::string &path);

}  // namespace printserver
