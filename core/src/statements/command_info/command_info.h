// The CommandInfo slots: what the system tells a running program about the event or
// statement that just happened, read with the CommandInfo function and written by
// producers and by Set Command Info. Slots 1..31 and 1000; slot 0 counts the tool click
// points waiting to be converted into the current coordinate system when first read.
#pragma once

#include <cstdint>

#include "coordsys/coordsys.h"
#include "foundation/value.h"

namespace cv {

constexpr int kCommandInfoSlots = 32;
constexpr int kCommandInfoMessageSlot = 1000;

// Stores a new value (MakeValue's arguments by tag) in slot 0..31 or 1000 and marks it
// set; other slot numbers are ignored. 1 on success.
int SetCommandInfo(int slot, unsigned tag, ...);
// Stores a copy of a value in a slot (0..31 or 1000) and marks it set.
int SetCommandInfoValue(int slot, const Value *value);
// Frees slots 1..15 (16..31 and 1000 keep theirs).
void ClearCommandInfo();
// Frees one slot, 1..31 or 1000.
void ClearCommandInfoSlot(int slot);
// A deep copy of a slot's value and whether it is set; click points are converted first
// when slot 1, 2, 5 or 6 is read. Other slot numbers give no value and 0.
int GetCommandInfo(Value *out, int slot);
// Tool click points of a window (count 1 or 2), each kept with its window's system;
// they become slots 1, 2 (and 5, 6) in the current system when first read.
void SetPendingClickPoints(int count, const DblPoint points[2], const CoordSys systems[2]);
void ResolvePendingClickPoints();
// Slots 1..15 as text, each set one followed by ",", trailing commas stripped.
void FormatCommandInfoList(char *buffer, int size);
// A HotLink being opened: slots 17 the window id, 18 the table's name (at most 31
// characters), 19 the row id, 20 the layer's number (-1 from a browser), 21 the target.
void SetHotlinkCommandInfo(std::int64_t windowId, const char *tableName, std::int32_t rowId, int layerId,
                           const char *target);
// Frees every slot (end of the process).
void FreeCommandInfo();

}  // namespace cv
