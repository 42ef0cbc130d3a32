// The note a linked copy's save leaves beside its journal just before the server's COMMIT,
// and the question it lets a later open ask: did the server keep that transaction? On
// PostgreSQL the note names the transaction by its id and the connection by its string
// without passwords; the server's own record of the id's fate (txid_status) answers.
#pragma once

#include <string>

namespace cv {

struct DbmsConnection;

// The note of the transaction open on the connection: 1 made, 0 failed (posted), -1 the
// server keeps no record a later process could ask (no note is then written).
int MakeServerCommitNote(DbmsConnection *c, std::string *note);

// A note's parts, as read back; false when the text is no note of ours (another server
// kind, an id that is not a number, no connection).
struct ServerCommitNote {
  std::string xid, toolkit, connection;
};
bool ParseServerCommitNote(const char *text, ServerCommitNote *out);

// Whether the server committed the transaction of a note: 1 yes, 0 no, -1 not known now
// (the server not reached, or still ending the transaction).
int ServerCommitOutcome(const char *note);

}  // namespace cv
