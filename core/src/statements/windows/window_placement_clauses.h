// The placement clauses of the statements that make a document window (Map From, Browse):
// Position (x, y) [Units u], Width w [Units u], Height h [Units u], Min and Max, read into
// one record in inches so that each statement places its window the same way.
#pragma once

namespace cv {

struct WindowPlacementClauses {
  double x = 0, y = 0, width = 0, height = 0;  // inches
  bool position = false;                      // a Position clause was given
  int show = 0;                                // 0 as made, 1 Min, 2 Max
};

// A paper distance (or, with pair, a point) in the paper units in force or the Units
// clause that follows, converted to inches outside compile mode. 0 on a syntax error.
int ParsePaperDistance(double *value, int pair, double *second);

// Reads one placement clause when the current token starts one (*read = 1), or nothing
// (*read = 0). 0 on an error, which is posted (a value beyond the screen included).
int ParseWindowPlacementClause(WindowPlacementClauses *place, int *read);

// The window rectangle in screen pixels (left, top, right, bottom) the clauses ask for;
// without Position it starts at 0, 0 (the cascade places it).
void WindowPlacementRect(const WindowPlacementClauses &place, int rect[4]);

}  // namespace cv
