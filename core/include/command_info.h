// CommandInfo slots: the channel through which events and statements tell a running
// program what just happened (which window closed, what a Find found, which menu item
// was chosen) and through which a handler answers back. One process-wide store of slots
// 0..31 and 1000, each a Value with a set flag; a slot owns its Value.
//
// Slot 0 is internal: it counts the tool click points waiting to be converted into the
// current coordinate system (0, 1 or 2); the layer that stores them installs the
// resolver, which the first read of slot 1, 2, 5 or 6 calls.
#pragma once

#include "value.h"

namespace cv {

constexpr int kCommandInfoSlots = 32;
constexpr int kCommandInfoSpecialSlot = 1000;
constexpr unsigned kMsgBadCommandInfoSlot = 975;

// Stores a new Value made as MakeValue makes it (tag and its payload arguments) in slot
// 0..31 or 1000 and sets its flag; another slot number changes nothing. 1 on success.
int SetCommandInfo(int slot, unsigned tag, ...);
// The same with a Value the slot takes over (*value is left empty).
int SetCommandInfoValue(int slot, Value *value);
// Frees and clears slots 1..15 (16..31 and 1000 keep their values).
void ClearCommandInfo();
// Frees and clears one slot, 1..31 or 1000.
void ClearCommandInfoSlot(int slot);
// A deep copy of slot 1..31 or 1000 into *out and its set flag; slot 0 and other numbers
// give an empty Value and 0.
int GetCommandInfo(Value *out, int slot);
// Frees every slot (the end of the session).
void FreeCommandInfo();
// The converter of pending click points (null: none pending can be converted).
using PendingPointResolver = void (*)();
void SetPendingPointResolver(PendingPointResolver resolver);
// Slots 1..15 as text separated by commas, unset slots empty and trailing commas cut
// (the callback text sent to outside programs), within size bytes.
void FormatCommandInfoList(char *buffer, int size);

}  // namespace cv
