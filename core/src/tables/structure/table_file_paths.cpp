// File names of the structure operations (see table_file_paths.h).
#include "tables/structure/table_file_paths.h"

#include "foundation/paths.h"
#include "foundation/vfile.h"

namespace cv {

namespace {

// The dot that starts the extension: the last dot after the last folder separator.
std::size_t ExtensionDot(const std::string &path) {
  const std::size_t dot = path.rfind('.');
  const std::size_t slash = path.find_last_of('/');
  return dot != std::string::npos && (slash == std::string::npos || dot > slash) ? dot : std::string::npos;
}

}  // namespace

std::string TableFilePath(int handle) {
  char path[kMaxPath] = "";
  if (!handle || VFileGetPath(handle, path) < 0) return std::string();
  return path;
}

bool TableFileExists(const std::string &path) { return !path.empty() && CheckFileAccess(path.c_str(), 0) == 0; }

std::string WithExtension(const std::string &path, const std::string &ext) {
  const std::size_t dot = ExtensionDot(path);
  return (dot == std::string::npos ? path : path.substr(0, dot)) + ext;
}

std::string ExtensionOf(const std::string &path) {
  const std::size_t dot = ExtensionDot(path);
  return dot == std::string::npos ? std::string() : path.substr(dot);
}

}  // namespace cv
