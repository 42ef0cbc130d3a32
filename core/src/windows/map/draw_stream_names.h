// The names of one layer of a draw stream, each kept once, numbered from 1 in the order
// of first use. The texts live in fixed 254-byte records (blank-padded, as a Char(254)
// field holds them) on a temporary file, found again through a temporary index file keyed
// by the record's bytes: however many distinct names a layer has, none is held in memory.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

namespace cv {

struct IndexFile;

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
  IndexFile *index_ = nullptr;   // the record's bytes -> its number
  int slot_ = 0;
  std::uint32_t count_ = 0;
};

}  // namespace cv
