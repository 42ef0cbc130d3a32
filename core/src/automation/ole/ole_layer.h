// A document window handed to other applications as data: the formats a window copy
// offers, their bytes, and the clipboard that carries them between processes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/framework/framework.h"
#include "rect.h"

namespace cv {

class AutomationObject;

// Names of the registered formats of a window copy.
inline constexpr const char *kClipFormatEmbedSource = "Embed Source";
inline constexpr const char *kClipFormatEmbeddedObject = "Embedded Object";
inline constexpr const char *kClipFormatObjectDescriptor = "Object Descriptor";

// The class id of the embeddable map, as stored (its first three fields little-endian).
extern const unsigned char kMapClassId[16];

// Version of the statements a window copy holds.
inline constexpr std::uint16_t kWindowDataVersion = 450;

// A window's size in units of 0.01 mm.
struct WindowExtent {
  std::int32_t width = 0, height = 0;
};
// The extent of a client area of width x height pixels at the screen's pixels per inch,
// for a map drawn at the size factor (0: none).
WindowExtent ComputeWindowExtent(int width, int height, int dpiX, int dpiY, double sizeFactor);
// The extent of a window's client area as this screen shows it.
WindowExtent WindowExtentOf(FwObject window);

// The "Contents" stream of an embedded map: the statements that recreate it, its extent and
// its layer count.
std::string ComposeContentsStream(const std::string &statements, WindowExtent extent, int layerCount);
// The 92-byte object descriptor of an embedded map of that extent.
std::string ComposeObjectDescriptor(WindowExtent extent);
// The "\1CompObj" stream: the class id, the user type "Corvane Map" and the format name.
std::string ComposeCompObjStream();

// The compound file of a map window ("Embed Source"): 1 with its bytes, 0 for a window that
// is not a map or has nothing to write (or when the file cannot be written).
int ComposeEmbedSource(FwObject window, std::string *out);
// Names of the standard formats a window copy offers, and their clipboard kinds (the
// platform's format numbers).
inline constexpr const char *kClipFormatMetafilePict = "CF_METAFILEPICT";
inline constexpr const char *kClipFormatBitmap = "CF_BITMAP";
inline constexpr const char *kClipFormatEnhMetafile = "CF_ENHMETAFILE";
inline constexpr int kClipKindBitmap = 2;
inline constexpr int kClipKindMetafilePict = 3;
inline constexpr int kClipKindEnhMetafile = 14;

// A format of a window copy: its name, its clipboard kind (0: a registered name), how it is
// drawn and handed over (the aspects and medium kinds of its format entry) and its bytes.
struct WindowFormat {
  std::string name;
  int kind = 0;
  int aspect = 1;
  int tymed = 1;
  std::string bytes;
};
// What ComposeWindowFormats adds besides the window workspace block and, for a map, the
// embedded map ("Embed Source") and its descriptor.
enum WindowFormatParts : int {
  kWindowFormatMetafiles = 1,     // the metafile picture and the enhanced metafile
  kWindowFormatBitmap = 2,        // the bitmap
  kWindowFormatEmbeddedObject = 4,  // "Embedded Object", the embedded map again
};
// The formats of a copy of the window, in the order of the data object's format table:
// metafile picture, bitmap, window workspace, "Embed Source", "Object Descriptor",
// "Embedded Object", enhanced metafile; each present when asked for and when the window
// gives it (a picture its drawer could not draw, the embedding formats of a window that is
// not a map, are left out). Empty for a window that offers no window workspace block.
std::vector<WindowFormat> ComposeWindowFormats(FwObject window, int parts);
// One line of a format list: the name, the aspects and the medium kinds, tab-separated.
std::string FormatEntryLine(const WindowFormat &format);

// The pictures of a window (window_pictures.cpp), drawn by its output drawer; 1 with the
// bytes. The metafile picture: mapping mode, x and y extents (32-bit each) and the Windows
// metafile's records; the enhanced metafile's records; the bitmap as a DIB.
int ComposeWindowMetafilePict(FwObject window, std::string *out);
int ComposeWindowEnhMetafile(FwObject window, std::string *out);
int ComposeWindowBitmap(FwObject window, std::string *out);
// A DIB of 0x00RRGGBB pixels (rows top first): BITMAPINFOHEADER, 24-bit rows bottom first.
std::string ComposeDib(const std::vector<std::uint32_t> &pixels, int width, int height, int dpiX, int dpiY);

// The enumerator of the format entries (format_enumerator.cpp), made without a reference
// (the value handed out takes the caller's).
AutomationObject *CreateFormatEnumerator(const std::vector<WindowFormat> &formats);

// The window copy of Copy (a map with nothing selected): the pictures the copy preferences
// ask for, the window workspace format, and for the map the embedding formats, in the data
// object's order. 1 when any format was put on the clipboard.
int CopyWindowToClipboard(FwObject window);

// The clipboard shared between processes over the session bus (clipboard_owner.cpp).
void InstallSharedClipboard();
void StopSharedClipboard();

// The drag-window tool of map windows (window_drag.cpp).
void InstallWindowDrag();
// The document window under a point of the frame's client area, the front one first (0
// over none).
FwObject DocumentWindowAt(IntPoint frameClient);

// The frame's drop target for windows dragged from other processes (frame_drop_target.cpp),
// served with the application object; drops taken are run when the loop is idle.
void RegisterFrameDropTarget();
void RevokeFrameDropTarget();
void RunPendingDrops();
// The drag-window tool's drop out of the frame, at a point of the framework's screen
// coordinates, onto the frame of another process (remote_drag.cpp); 1 when one took it.
int DropOnAnotherProcess(FwObject window, IntPoint point);

void InstallOleHooks();

}  // namespace cv
