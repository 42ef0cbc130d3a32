// Compound files (the structured storage other applications embed objects with), written in
// memory: a root storage with its class id and streams directly under it.
#pragma once

#include <string>
#include <vector>

namespace cv {

struct CompoundStream {
  std::string name;
  std::string bytes;
};

// The compound file's bytes in *out: the root's class id (16 bytes as stored) and the
// streams in order. False, with why in *failure, when the library cannot be opened or a
// write fails; *out is then empty.
bool WriteCompoundFile(const unsigned char classId[16], const std::vector<CompoundStream> &streams,
                       std::string *out, std::string *failure);

}  // namespace cv
