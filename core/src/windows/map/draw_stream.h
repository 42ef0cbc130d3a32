// The draw stream: a second way of drawing a map window. When the window's stream request
// is set, the next drawing of the window writes the objects of its plain vector layers
// into one binary file instead of drawing anything: a header describing the view, then for
// each layer a layer block, its distinct styles, its points, lines, polylines and regions
// with coordinates in millionths of a degree (Longitude/Latitude), and the distinct names
// of its objects (the first column of their rows), then an end tag. Every number is
// big-endian.
//
// The file is written under a temporary name beside the one asked for and renamed onto it
// once the end tag is written: a stream that fails before its end leaves no file.
//
// Every operation answers 1 on success, 0 on failure after posting its message (only when
// no error is posted yet, so that the first and innermost failure is the one reported).
#pragma once

#include <cstdint>

namespace cv {

struct MapWindowRecord;
struct LayerRecord;
struct ObjectRecord;
struct DrawStreamContext;

// Block tags of the file.
enum DrawStreamTag : std::uint8_t {
  kStreamTagEnd = 0,
  kStreamTagHeader = 1,
  kStreamTagLayer = 2,
  kStreamTagStyle = 3,
  kStreamTagObject = 4,
  kStreamTagName = 5,
};

// The only coordinate mode defined: Longitude/Latitude, 1,000,000 units per degree.
constexpr int kStreamCoordLongLat = 1;
// At most this many distinct styles are kept per layer; later ones take the first style
// of their kind.
constexpr int kStreamMaxStyles = 255;
// A name holds at most this many bytes (trailing blanks are dropped).
constexpr int kStreamNameWidth = 254;
constexpr int kStreamPathSize = 4096;

// Sets the window's request: the next drawing writes the stream to path. 0 when the path
// does not fit.
int RequestDrawStream(MapWindowRecord *map, const char *path, int coordMode, std::uint32_t value,
                      std::uint8_t byte);

int IsDrawStreamRequested(const MapWindowRecord *map);
// Whether the stream takes the layer: a vector layer without theme (not the cosmetic
// layer, not a raster, WMS or thematic layer). A seamless layer is one layer of the stream
// holding the objects of its members in view.
bool DrawStreamAcceptsLayer(const MapWindowRecord *map, const LayerRecord *layer);
int DrawStreamOpen(MapWindowRecord *map);
int DrawStreamBeginLayer(MapWindowRecord *map, LayerRecord *layer);
int DrawStreamBeginLayerObjects(MapWindowRecord *map, LayerRecord *layer);
// The object is the drawing's record of the current row; its coordinates are converted in
// place. Objects other than points, lines, polylines and regions are passed over.
int DrawStreamAddObject(MapWindowRecord *map, ObjectRecord *object);
int DrawStreamEndLayer(MapWindowRecord *map);
// Writes the end tag and gives the file its name; always clears the request. 1 when the
// end tag was written. A stream closed after a failure (keep false) leaves no file: what
// it wrote is deleted, and a file of the name from before stays as it was.
int DrawStreamClose(MapWindowRecord *map, bool keep = true);

}  // namespace cv
