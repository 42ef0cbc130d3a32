// Copy and Paste of selected rows and objects through the clipboard: the rows as text
// (plain text and "CVte"), the objects as "CVma" records with the "CVcs" block that says
// which coordinate system they are in, and the objects pasted back into a layout.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "coordsys/coordsys.h"
#include "object_handle.h"
#include "objects/object_record.h"
#include "platform/framework/framework_app.h"

namespace cv {

struct LayoutRecord;
struct MapWindowRecord;
struct TableRecord;

// The formats a copy may put on the clipboard (bits of its mask).
enum ClipboardCopyFormat : unsigned {
  kCopyPlainText = 0x001,
  kCopyObjectChunks = 0x004,
  kCopyTextRows = 0x010,
  kCopyEveryFormat = 511,
};
// The text formats, and the object formats with the pictures a copy may draw.
constexpr unsigned kCopyTextFormats = 0x011;
constexpr unsigned kCopyObjectFormats = 0x3a6;

inline constexpr const char *kClipFormatCoordSys = "CVcs";
constexpr std::uint16_t kClipCoordSysVersion = 500;
constexpr std::size_t kClipCoordSysSize = 568;

// Copies what the front window has selected in the formats of the mask (pictures are not
// drawn): a layout's selected objects; otherwise the selected rows as text and, when their
// table has objects, the objects. The clipboard is emptied first. 1 when the copy is on the
// clipboard; 0 with nothing selected to copy (posted) or on failure.
int CopyToClipboard(unsigned mask);

// The "CVma" records of the objects (null for a row without object): per object a byte 1,
// its record (inline styles, full coordinates) and the bytes of its coordinate data, or a
// byte 0; then a byte 2. A collection has no record form here and goes as a byte 0.
std::string ComposeObjectChunk(const std::vector<const ObjectRecord *> &objects);
// The "CVcs" block for objects in cs whose internal bounds are given.
std::string ComposeCoordSysChunk(const CoordSys &objects, const CoordSys &display, const IntRect &bounds);
// Reads a "CVcs" block back into the objects' system. 0 (error 397 posted) when it is
// missing, short or of another version.
int ReadCoordSysChunk(const void *data, std::size_t size, CoordSys *objects);
// Reads the objects of a "CVma" block, one per copied row (null for a row without
// object); the caller frees each with FreeObject. 0 (posted) when a record is damaged;
// nothing is kept then.
int ReadObjectChunk(const void *data, std::size_t size, std::vector<ObjectHandle> *objects);

// The clipboard's objects, one per copied row, and their system: 0 when the clipboard
// holds none (nothing posted), or when they cannot be read (posted).
int ReadClipboardObjects(std::vector<ObjectHandle> *objects, CoordSys *cs);
// Paste into a layout: the clipboard's objects become new objects of the layout (moved
// from their system into the layout's), selected afterwards. 1 when pasted.
int PasteObjectsIntoLayout(FwObject window, LayoutRecord *layout);

// Whether pasted rows may be added to the table: not a view, not read-only, rows
// editable. 0 (error 683 posted) when not.
int TableTakesPastedRows(TableRecord *table);
// Paste of rows: with textRows each line of the clipboard's rows of text ("CVte", else
// plain text) a new row of the table, its values converted to the columns' types, with
// the copied objects moved into the table's system; with objectRows, objects beyond the
// rows of text get rows of their own. Every value and object is read before anything is
// added, and the rows are added as one operation (whole or nothing). *added: the new
// rows' ids.
int PasteRowsIntoTable(TableRecord *table, int textRows, int objectRows, std::vector<std::int32_t> *added);

// Paste into a map: into its editable layer (the cosmetic layer when that is the
// editable one), the copied objects moved into the layer's system, with their rows of
// text as the rows' values (objects alone into the cosmetic layer); plain text alone
// becomes a text object centred in the view. One operation; the pasted rows are
// selected afterwards. 1 when pasted.
int PasteIntoMap(FwObject window, MapWindowRecord *map);

// Paste of plain text into a layout: one text object in the current text style (its
// size following the zoom), centred in the view. 1 when made.
int PasteTextIntoLayout(FwObject window, LayoutRecord *layout);

}  // namespace cv
