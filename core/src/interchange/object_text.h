// Objects as statement text: the body of a Create statement for an object (the statement
// form, coordinate pairs in parentheses) and the plain form of interchange files (numbers
// separated by blanks), and the reader that builds objects back from that text. The
// reader's builders are the shape builders the Create statements share.
#pragma once

#include <cstdint>
#include <string>

#include "coordsys/coordsys.h"
#include "object_handle.h"
#include "objects/object_record.h"

namespace cv {

enum ObjectTextForm : int { kObjectTextPlain = 0, kObjectTextStatement = 1 };

// Appends the object's text (without "Create") in the coordinate system given; variable,
// when not null, is written as "Into Variable name". Coordinates are written with ten
// digits, or, with wholeNumbers, with every digit that gives the number back (the text
// then makes the very same object again). 0 for types that have no text (11, 12 and above
// 14), which write nothing.
int WriteObjectText(std::string *out, const ObjectRecord *object, const CoordSys *cs, int form,
                    const char *variable = nullptr, bool wholeNumbers = false);
// The text escapes of both forms: a line end as backslash n, a double quote doubled, a
// backslash doubled; and back.
std::string EscapeObjectText(const char *text, int length);
std::string UnescapeObjectText(const std::string &text);

// A token reader over object text (the interchange file's object section and header).
struct ObjectTextCursor {
  const char *text = nullptr;
  std::size_t length = 0;
  std::size_t pos = 0;
  int line = 1;
  // Mapping of every coordinate read: x' = (negate ? -x : x) * scale + shift.
  double scaleX = 1, scaleY = 1, shiftX = 0, shiftY = 0;
  bool negateX = false;
  // Set once a coordinate read lies outside the bounds of its system, where the grid
  // would hold it on its edge, somewhere the text does not say.
  bool beyondBounds = false;
};

// Skips blanks and line ends; false at the end of the text.
bool SkipObjectTextBlanks(ObjectTextCursor *c);
// The next word (letters, digits, "_"), lower-cased into word; false when none stands.
bool PeekObjectTextWord(ObjectTextCursor *c, std::string *word);
bool ReadObjectTextWord(ObjectTextCursor *c, std::string *word);
bool ReadObjectTextNumber(ObjectTextCursor *c, double *value);
bool ReadObjectTextString(ObjectTextCursor *c, std::string *value);
bool ReadObjectTextPunct(ObjectTextCursor *c, char which);

// Reads one object clause starting at its keyword (point, line, pline, region, arc,
// text, rect, roundrect, ellipse, multipoint, collection, none). *handle receives the
// object (null for none). Coordinates are in cs (after the cursor's mapping). 1 on
// success; 0 with message 49001 (the line) for text that is not an object clause.
int ReadObjectText(ObjectTextCursor *c, const CoordSys *cs, ObjectHandle *handle);

}  // namespace cv
