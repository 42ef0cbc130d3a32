// The names of one layer of a draw stream, each kept once, numbered from 1 in the order
// of first use. The texts live in fixed 254-byte records on a temporary file; memory holds
// only a hash of each text and its record number, so a layer with many long distinct
// names does not hold their texts.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <unordered_map>
#include <vector>

namespace cv {

class DrawStreamNames {
 public:
  DrawStreamNames() = default;
  ~DrawStreamNames() { Close(); }
  DrawStreamNames(const DrawStreamNames &) = delete;
  DrawStreamNames &operator=(const DrawStreamNames &) = delete;

  // An empty table on a new temporary file (the previous one is closed). 1 when made.
  int Create();
  // The number of the name: the one it was given, or the next one when it is new. 1 when
  // found or added.
  int Lookup(const std::string &name, std::uint32_t *number);
  // The name of a record, trailing blanks removed. 1 when read.
  int Read(std::uint32_t number, std::string *name);
  std::uint32_t Count() const { return count_; }
  // Deletes the temporary file and forgets every name.
  void Close();

 private:
  std::FILE *file_ = nullptr;
  std::uint32_t count_ = 0;
  // Hash of a text -> the record numbers holding texts of that hash.
  std::unordered_map<std::uint64_t, std::vector<std::uint32_t>> byHash_;
};

}  // namespace cv
