// A gate over the statements of one text: asked before each of its statements is checked
// or run, with the current token at the statement's first word. A pasted window copy runs
// under one, so that only the statements a window copy holds get through.
#pragma once

namespace cv {

// The gate answers 0 to refuse the statement (posting why), which stops the text in
// compile mode before anything of it ran. It applies only to the very text given (the
// one RunStatements is handed), not to statements other texts run on its behalf. One
// gate at a time; a null gate removes it.
using StatementGate = int (*)(void *data);
void SetStatementGate(const char *text, StatementGate gate, void *data);
// The current token's text and the one after it, read without moving on (for a gate).
int PeekStatementWords(char *first, int firstSize, char *second, int secondSize);

}  // namespace cv
