// Where the statements being run come from when it is neither a statement file nor a
// program: a batch run's input names its lines, so that an error says which line of the
// input failed, as a statement file's errors name the file and line.
#pragma once

namespace cv {

// The statements run from now on come from line `line` of the input named (null: from
// nowhere in particular, as typed at a prompt).
void SetStatementSource(const char *name, long line);
// The name set (null when none) and its line.
const char *StatementSourceName();
long StatementSourceLine();

}  // namespace cv
