// The file names the structure operations work with: a table file's path from its handle,
// whether a file is there, and names with another extension. Each operation writes its new
// table beside the old one and swaps the files in, so all of them need the same names.
#pragma once

#include <string>

namespace cv {

// The path of an open file handle ("" for none).
std::string TableFilePath(int handle);
// Whether a file is at the path ("" never is).
bool TableFileExists(const std::string &path);
// The path with its extension (after the last dot of the file name) replaced, or the
// extension added when it has none.
std::string WithExtension(const std::string &path, const std::string &ext);
// The extension with its dot, "" for none.
std::string ExtensionOf(const std::string &path);

}  // namespace cv
