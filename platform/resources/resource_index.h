// The joined resource file's own index, written by the build as the file's last lines: the
// loader finds a text by a binary search of fixed-width entries, and every block from a short
// list, so a start reads the few pages of the file it asks for instead of every page of it
// (on a virtual machine each page a process touches for the first time costs microseconds,
// and the file is mostly pictures no short run shows).
//   #T <id> <line>                       a text's line, the last of its id, by id (8 hex digits each)
//   #B <kind> <id> <head> <begin> <end>  a block in file order, as the loader's scan gives it
//   #I <texts> <count> <blocks> <count> <size>   where each list starts, its entries, and the
//                                        file's size (8 hex digits each): the file's last line
// Every line begins with '#', so a reader that knows no index takes them as comments. An
// index is only a guide: the loader takes it only when it fits the file it ends, and checks
// each entry against the line it names before using it.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "platform/resources/resource_lines.h"

namespace cv {

struct ResourceIndex {
  std::size_t textsAt = 0;  // offset of the first "#T" entry
  std::size_t textCount = 0;
  std::size_t blocksAt = 0;  // offset of the first "#B" entry
  std::size_t blockCount = 0;
  // The block entries, read when a block is first asked for (a short run asks for none, and
  // reading the few hundred entries was the most of a start's look at the file).
  bool blocksRead = false;
  std::vector<ResourceBlockLines> blocks;  // in file order, once read
};

// Appends the index of the bytes (every line ended by a line feed, no index yet). Nothing is
// appended when the bytes are too large for the index's offsets.
void AppendResourceIndex(std::string *bytes);

// The index the bytes end with, when there is one that fits them (its lists where its last
// line says, of the entries it gives, inside the file); false otherwise. The block entries
// are left for ReadResourceIndexBlocks.
bool ReadResourceIndex(const char *data, std::size_t size, ResourceIndex *index);

// The block entries of an index ReadResourceIndex took (at once when read already): false
// when they are not every one an entry of a block inside the file's body.
bool ReadResourceIndexBlocks(const char *data, std::size_t size, ResourceIndex *index);

// By the index's text entries: the slot of an id and the line it gives (1), no entry of the
// id (0), or an entry that does not read (-1).
int FindIndexedText(const char *data, const ResourceIndex &index, unsigned id, std::size_t *slot,
                    std::size_t *line);

}  // namespace cv
