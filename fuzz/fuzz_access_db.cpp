// Fuzz target of our Access database layer: the bytes are an .mdb file, opened from memory,
// its tables listed and every table read whole with its rows (the frame checks of the layer
// stand between the bytes and mdbtools' library). The header's password is read from the
// bytes first, and the database is opened with the password of the protected seeds, so
// that they reach the library as well.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/access_db/access_db.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  // The library may keep pointers into the buffer while the database is open.
  const std::vector<std::uint8_t> bytes(data, data + size);
  std::string stored;
  cv::ReadAccessHeaderPassword(bytes.data(), bytes.size(), &stored);
  cv::AccessDatabasePtr db;
  if (cv::OpenAccessDatabaseBuffer(bytes.data(), bytes.size(), "Open Sesame 42!", &db) != cv::kAccessDbOk) return 0;
  for (const std::string &name : cv::ListAccessTables(db.get())) {
    cv::AccessTableData table;
    cv::ReadAccessTable(db.get(), name.c_str(), true, &table);
  }
  return 0;
}
