// The file formats of the Import and Export statements: the format words of their Type
// clauses, the format a file name's extension gives, and the file-name and Type clauses
// both statements parse the same way. Each statement then refuses the formats it has no
// reader or writer for.
#pragma once

#include <cstddef>

namespace cv {

// The file kinds of the formats (the system's file kinds).
enum FileFormatKind : int {
  kFormatNone = 0,
  kFormatText = 4,
  kFormatDbase = 18,
  kFormatInterchange = 22,
  kFormatRvx = 23,
  kFormatLxi = 24,
  kFormatImg = 25,
  kFormatDxf = 26,
  kFormatPic = 27,
  kFormatGml = 81,
  kFormatCsv = 85,
  kFormatXml = 88,
};

// The format a Type word names (any case), kFormatNone for none.
int FormatOfWord(const char *word);
// The format word of a kind, as the statements and messages write it.
const char *FormatWord(int kind);
// The format a file name's extension gives: none or an unknown one is the interchange
// pair, "txt" delimited text.
int FormatOfPath(const char *path);
// Whether the file name (after its last slash) has an extension.
bool PathHasExtension(const char *path);
// The file-name expression at the current token into out; an empty name is refused (905).
// In compile mode a name given by a constant expression is read as it stands; any other is
// empty (the run computes it).
int ParseFileNameClause(char *out, std::size_t size);
// After the Type keyword: the format word, a name or a string (714 when missing, 610
// when unknown), into *kind. In compile mode a string that is no constant expression
// gives kFormatNone: the format is the run's to know.
int ParseFormatWord(int *kind);

}  // namespace cv
