// A document window handed to other applications as data: the formats a window copy
// offers, their bytes, and the clipboard that carries them between processes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/framework/framework.h"

namespace cv {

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
// A format of a window copy: its registered name and its bytes.
struct WindowFormat {
  std::string name;
  std::string bytes;
};
// The formats a copy of the window offers, in the order they go on the clipboard: for a map
// the embedded map and its object descriptor, then the window workspace block of any window
// that can be copied. Empty for a window that offers nothing.
std::vector<WindowFormat> ComposeWindowFormats(FwObject window);

// The window copy of Copy (a map with nothing selected): the window workspace format, and
// for the map the embedding formats. 1 when any format was put on the clipboard.
int CopyWindowToClipboard(FwObject window);

// The clipboard shared between processes over the session bus (clipboard_owner.cpp).
void InstallSharedClipboard();
void StopSharedClipboard();

// The drag-window tool of map windows (window_drag.cpp).
void InstallWindowDrag();

void InstallOleHooks();

}  // namespace cv
