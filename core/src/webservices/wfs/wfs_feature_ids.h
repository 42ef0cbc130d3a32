// The feature ids of an editable WFS table: for each row, the id the server gave its
// feature. Updates and deletes go to the server by these ids, and an insert's new ids come
// back only in the server's answer, so they are kept in a small file beside the table's
// request file (".fid"): records of (row id, id length, id bytes), little-endian, in
// ascending row id, with no header.
#pragma once

#include <cstdint>
#include <map>
#include <string>

namespace cv {

class WfsFeatureIds {
 public:
  explicit WfsFeatureIds(std::string path) : path_(std::move(path)) {}

  // Reads the file anew. False (with the whole records before the fault kept) when it
  // cannot be read, a record is cut short or claims more bytes than are left, or a row id
  // occurs twice.
  bool Load();
  // Replaces the file with the registry, whole or not at all.
  bool Save() const;
  // Adds the id of a row that has none; false (the first id kept) when it has one.
  bool Add(std::uint32_t row, const std::string &id);
  const std::string *Find(std::uint32_t row) const;
  bool Remove(std::uint32_t row);
  void Clear() { ids_.clear(); }
  std::size_t Count() const { return ids_.size(); }
  const std::map<std::uint32_t, std::string> &Entries() const { return ids_; }
  const std::string &Path() const { return path_; }
  void SetPath(std::string path) { path_ = std::move(path); }

  // Reads records from memory (the file's bytes): the same rules as Load.
  bool Parse(const unsigned char *data, std::size_t size);

 private:
  std::string path_;
  std::map<std::uint32_t, std::string> ids_;
};

}  // namespace cv
