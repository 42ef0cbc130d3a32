// Notes of the server transaction a linked copy's save goes with (server_commit_note.h).
// A note is four lines: the server kind ("postgres"), the transaction's 64-bit id, the
// toolkit and the connection string without its passwords. Nothing of it is put into SQL
// but the id, which is read back as digits only.
#include "servers/server_commit_note.h"

#include <chrono>
#include <cstring>
#include <string>
#include <thread>

#include "foundation/error_stack.h"
#include "foundation/value.h"
#include "servers/live_remote_source.h"
#include "servers/server_layer.h"

namespace cv {

namespace {

constexpr char kPostgresNote[] = "postgres";
// How long a transaction the server is still ending (its client killed a moment ago) is
// waited for.
constexpr int kEndingWaitMs = 10000;
constexpr int kEndingLookMs = 100;

// The first column of the first row of a query, as text; false when it failed or gave none.
bool QueryText(DbmsConnection *c, const std::string &sql, std::string *out) {
  ServerStatement *s = ServerExecute(c, sql.c_str());
  if (!s) return false;
  bool got = false;
  if (ServerFetch(c, s, -1) && !IsStatementAtEnd(s)) {
    Value v{};
    if (GetFetchedColumnValue(c, s, &v, 1) && v.tag == kTagChar) {
      const char *text = GetValueString(&v);
      *out = text ? text : "";
      got = true;
    }
    FreeValue(&v);
  }
  ServerCloseStatement(c, s);
  return got;
}

bool AllDigits(const std::string &text) {
  return !text.empty() && text.size() <= 20 && text.find_first_not_of("0123456789") == std::string::npos;
}

}  // namespace

int MakeServerCommitNote(DbmsConnection *c, std::string *note) {
  if (!c || !IsPostgresConnection(c)) return -1;
  std::string xid;
  if (!QueryText(c, "SELECT txid_current()::text", &xid) || !AllDigits(xid)) return 0;
  *note = std::string(kPostgresNote) + "\n" + xid + "\n" + c->toolkit + "\n" +
          ConnectionStringWithoutPasswords(c->connectionString) + "\n";
  return 1;
}

bool ParseServerCommitNote(const char *text, ServerCommitNote *out) {
  if (!text) return false;
  std::string lines[4];
  const char *p = text;
  for (int i = 0; i < 4 && *p; ++i) {
    const char *end = std::strchr(p, '\n');
    lines[i] = end ? std::string(p, end) : std::string(p);
    p = end ? end + 1 : p + std::strlen(p);
  }
  if (lines[0] != kPostgresNote || !AllDigits(lines[1]) || lines[3].empty()) return false;
  out->xid = lines[1];
  out->toolkit = lines[2];
  out->connection = lines[3];
  return true;
}

int ServerCommitOutcome(const char *text) {
  ServerCommitNote note;
  if (!ParseServerCommitNote(text, &note)) return -1;
  bool mine = false;
  DbmsConnection *c = ConnectLinkedTable(note.connection, note.toolkit, &mine);
  if (!c) return -1;
  int outcome = -1;
  if (IsPostgresConnection(c)) {
    // A transaction whose client was killed is ended by the server once it sees the
    // connection gone: "in progress" a moment longer.
    const std::string sql = "SELECT COALESCE(txid_status(" + note.xid + "), 'unknown')";
    for (int waited = 0; waited <= kEndingWaitMs; waited += kEndingLookMs) {
      std::string status;
      if (!QueryText(c, sql, &status)) break;
      if (status == "committed") outcome = 1;
      else if (status == "aborted") outcome = 0;
      if (outcome >= 0 || status != "in progress") break;
      std::this_thread::sleep_for(std::chrono::milliseconds(kEndingLookMs));
    }
  }
  if (mine) DisconnectServer(c, false);
  return outcome;
}

}  // namespace cv
