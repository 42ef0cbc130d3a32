// The statements that recreate a map window: what a workspace keeps of a map, what the
// window's copy carries, and what the map's information function answers (code 27, the
// layers with their settings, to be added to another map). The text is a sequence of
// Lexaform statements read back by the same interpreter that runs workspaces.
#pragma once

#include <string>

#include "windows/map/map_window.h"
#include "render/style_records.h"

namespace cv {

// What the writer leaves out or limits (the flags of a window's workspace text).
enum MapWriterFlag : int {
  kMapWriteNoPosition = 1,      // no Position clause: the copy lands where new windows land
  kMapWriteQueries = 2,         // query tables count as written tables
  kMapWriteNoTables = 4,        // (the frame's) no Open Table statements
  kMapWriteHiddenTools = 8,
  kMapWriteAlone = 16,          // one window by itself: no maximised-window lines
  kMapWriteBelow32K = 32,       // pieces that would take the text past 32767 bytes are dropped
  kMapWriteBelow64K = 64,       // ... past 65535 bytes
  kMapWriteLayersOnly = 128,    // Add Map Layer and the layers' settings, for an existing map
  kMapWriteAllSmoothing = 256,
};

// The flags of the texts the information functions answer: the window's clone
// (WindowInfo code 15) and the map's layers to add to another map (MapperInfo code 27).
constexpr int kWindowCloneFlags = kMapWriteNoPosition | kMapWriteQueries | kMapWriteNoTables | kMapWriteAllSmoothing;
constexpr int kMapInfoLayersFlags = kMapWriteNoPosition | kMapWriteQueries | kMapWriteNoTables | kMapWriteLayersOnly;

// The workspace version the text written so far needs (the header of a workspace file
// shows the highest). Writers raise it while they write; a workspace run starts it at 0.
int RequireWorkspaceVersion(int version);
int GetRequiredWorkspaceVersion();
void ResetRequiredWorkspaceVersion();
// A pen whose width is given in points needs version 450.
void RequireWorkspaceVersionForStyle(const PenStyle &pen);

// Set while a window is written for a copy (clipboard, mail, an embedded object, the
// information functions) rather than for a workspace: nothing is then marked as saved.
void SetWritingWindowCopy(int on);
int WritingWindowCopy();

// Whether a table's statements would be in a workspace (query tables only while saving
// queries), and whether a layer is written.
int IsTableWrittenToWorkspace(const TableRecord *table, int savingQueries);
int IsLayerWrittenToWorkspace(const LayerRecord *layer, int savingQueries);
// The number the last map written gives the layer (1 the top layer it wrote, thematic
// layers counted), 0 when it did not write it: what is written after the map (the
// legends of its themes) names its layers by these numbers.
int WrittenMapLayerNumber(const LayerRecord *layer);

// Appends the statements that recreate the map window to out. base is the length of what
// the destination already holds (the size limits count it). maximizedBuffer, when not
// null (256 bytes), receives the format of the Preserve statement run after a maximised
// window was maximised. 1 on success (also when no layer is written and nothing is).
int WriteMapWindowText(FwObject window, MapWindowRecord *map, std::string *out, int showState,
                       char *maximizedBuffer, int flags, long base = 0);
// The same written into an open virtual file at its position.
int WriteMapWindow(FwObject window, MapWindowRecord *map, int file, int showState,
                   char *maximizedBuffer, int flags);

}  // namespace cv
