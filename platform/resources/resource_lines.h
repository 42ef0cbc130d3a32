// The lines of a resource file as the loader reads them: which are texts (and of which id),
// which make up blocks, and which are neither (comments, blanks, malformed lines). Shared by
// the loader and by the build step that joins the area files into the installed file, so
// the two can never disagree about what a line is.
#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace cv {

// A block: its "[kind id]" line at head, its raw lines from begin to end (each ended by a
// line feed; end is where its "[end]" line starts, or the end of the file when none).
struct ResourceBlockLines {
  std::string kind;
  unsigned id = 0;
  std::size_t head = 0, begin = 0, end = 0;
};

// Whether the line of length bytes at pos (its line feed, and a carriage return before it,
// left out) is a text, and its id and where its text starts; as the scan below reads it.
bool ReadTextLine(const char *data, std::size_t pos, std::size_t length, unsigned *id,
                  std::size_t *textAt);
// Whether the line at pos is a block's head, "[kind id]", and its kind and id.
bool ReadBlockHead(const char *data, std::size_t pos, std::size_t length, std::string *kind,
                   unsigned *id);

// Scans bytes whose every line, the last included, is ended by a line feed. Texts are given
// in file order as (id, offset of the text after the id and its blanks); blocks in file
// order too (of one kind and id given twice, the later counts).
void ScanResourceLines(const char *data, std::size_t size,
                       std::vector<std::pair<unsigned, std::size_t>> *texts,
                       std::vector<ResourceBlockLines> *blocks);

// The area files' bytes joined (as they were concatenated) into a file the loader reads
// the same way and indexes faster: its text lines in order of id (two of one id in their
// order, the later still counting), then its blocks in file order, each closed by "[end]";
// comments and lines that are neither are left out; last, the index the loader finds them by
// (resource_index.h).
std::string JoinResourceTexts(std::string bytes);

}  // namespace cv
