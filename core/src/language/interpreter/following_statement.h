// The statement an input runs next, told to the statement running now when nothing can run
// between the two: a batch run's next line already read, no program loaded (no handler),
// no desktop and no events file. A statement whose work the next one finishes (an Update of
// every row of a live table followed by that table's Commit) may rely on it: it claims the
// following statement, which the input then runs at once, without going back to its loop
// (no timer, posted event or request of the automation bus runs between), and `ended` is
// called once that statement has run, whatever it did, or when it could not run at all.
#pragma once

namespace cv {

// The text of the statement that runs next (null: none known). Set by the input for the
// line it runs now, cleared once it has run; told only to the line's last statement at
// its outermost level (not to a statement a Run Command, a file or a program runs).
void SetFollowingStatement(const char *text);
// Whether the statements files the input's line runs (a workspace by Run Application)
// tell their statements the file's next one, for the same reason: nothing but the file's
// loop runs between two of its statements. Set by the input around the line it runs.
void SetFileStatementsFollowed(bool followed);
const char *FollowingStatementText();
// The running statement relies on the following one. `ended` is called by
// EndFollowingStatement, once.
void ClaimFollowingStatement(void (*ended)());
// Whether the statement that ran claimed the following one (the input runs it now).
bool IsFollowingStatementClaimed();
// The following statement ran (or will not run): the claim's `ended` is called, and the
// claim and the text cleared.
void EndFollowingStatement();

}  // namespace cv
