// Read and write sessions on an object store: the objects of a storage's rows read one
// after another (in the store's own order), by row, or restricted to a rectangle; and the
// objects written, replaced and deleted, with the store's per-class counts, bounds and
// change counter kept up to date.
//
// A session is a caller-owned record, cleared when it begins and ended by its End call
// (also after a scan ran to its end). Objects are read into the caller's object record,
// whose node, Z and M blocks the reader grows and reuses, so a scan allocates only when an
// object is larger than any before. A scan never continues over a store that was written
// since it began (the store's change counter): it ends instead.
#pragma once

#include <cstdint>

#include "tables/map_file/map_file.h"
#include "objects/object_record.h"
#include "tables/table_record.h"

namespace cv {

struct CoordTransform;  // a window layer's display context (coordsys.h)
class MapBulkPoints;    // map_bulk_points.h

// A search made for a window widens its rectangle by what a few pixels cover on the
// window's display at the time of the search (so that a symbol or a thick line drawn
// around an object just outside the rectangle is still found). The display belongs to
// the map windows: their layer installs the conversion.
struct SearchDisplayHooks {
  // The world distances in x and y (the display context's second system) that `pixels`
  // device pixels cover through the display context now; 0 when it cannot tell.
  int (*pixelsToWorld)(long window, const CoordTransform *display, std::int32_t pixels,
                       std::int32_t *worldX, std::int32_t *worldY) = nullptr;
  // Half the width in pixels of a line `points` points wide on that window.
  std::int32_t (*halfLinePixels)(long window, int points) = nullptr;
};
void SetSearchDisplayHooks(const SearchDisplayHooks &hooks);
const SearchDisplayHooks &GetSearchDisplayHooks();
// The width, in points, of the line whose half a search is widened by ("MBRExtraPoints",
// 18 by default; read at start-up).
void SetSearchExtraPoints(int points);
int SearchExtraPoints();

// While a map draws its layers: a store that cannot make one row's object (a server
// geometry no object holds) then passes that row over and tells so once, instead of ending
// the read, so that one row does not keep the map from drawing the others. Every other
// reader still fails on such a row. Scopes nest.
class MapDrawingReads {
 public:
  MapDrawingReads();
  ~MapDrawingReads();
  MapDrawingReads(const MapDrawingReads &) = delete;
  MapDrawingReads &operator=(const MapDrawingReads &) = delete;
};
bool ReadingForMapDrawing();

// The rectangle a search keeps (allocated when it begins, freed by EndObjectRead).
struct ObjectSearch {
  IntRect rect;
  long window;
  std::int32_t inflateX;
  std::int32_t inflateY;
};

struct ObjectReadSession {
  ObjectStore *store;
  MapReadSession map;           // kinds 1 and 5
  std::uint8_t mapBegun;
  std::uint8_t firstPending;    // the first read is still to come
  std::uint32_t changeSnapshot;
  std::uint32_t nextMemoryRow;  // kind 2: the index of the next node to look at
  MapRectFilter filter;         // null: no filter
  void *filterContext;
  ObjectSearch *search;         // the rectangle of a search, or null
};

struct ObjectWriteSession {
  ObjectStore *store;
  MapWriteSession map;          // kinds 1 and 5
  std::uint8_t mapBegun;
};

int BeginObjectRead(ObjectReadSession *session, ObjectStore *store);
// A read restricted to objects whose bounding rectangle meets rect (touching counts).
int BeginObjectSearch(ObjectReadSession *session, ObjectStore *store, const IntRect *rect);
// The search of a window: with inflate and a display context, the rectangle is widened
// by half the width of an "MBRExtraPoints" line, converted to world distances through the
// display at this moment (a window zoomed out widens by more map units). Without the map
// windows' conversion, or without a display, the rectangle is searched as it stands.
int BeginObjectSearchInWindow(ObjectReadSession *session, ObjectStore *store, const IntRect *rect,
                              long window, int inflate, const CoordTransform *display);
void EndObjectRead(ObjectReadSession *session);
// The next object of the scan (its rowId names the row); 0 at the end. withData 0 reads
// the record only (type, styles, bounds), not the nodes.
int ReadNextObject(ObjectReadSession *session, int withData, ObjectRecord *object);
// The object of one row; 0 when the row has none (or the filter refuses it).
int ReadObjectOfRow(ObjectReadSession *session, std::uint32_t row, int withData,
                    ObjectRecord *object);
// Replaces the session's filter (mode 0 whole blocks, 1 single objects).
void SetObjectReadFilter(ObjectReadSession *session, MapRectFilter filter, void *context);

int BeginObjectWrite(ObjectWriteSession *session, ObjectStore *store);
void EndObjectWrite(ObjectWriteSession *session);
// The object of a row that has none yet. An empty Text is accepted and stores nothing;
// any other empty object is refused (894).
int WriteObject(ObjectWriteSession *session, const ObjectRecord *object, std::uint32_t row);
// Points of rows that have no object yet, into a map file that holds none: its index
// built from the leaves up (BuildMapIndexFromPointStore), the counts, bounds and change
// counter as WriteObject keeps them. like[p.like] gives each point's type and styles.
int WritePointObjects(ObjectWriteSession *session, MapBulkPoints *points, const ObjectRecord *const *like);
// The row's object, whether or not it had one.
int ReplaceObject(ObjectWriteSession *session, const ObjectRecord *object, std::uint32_t row);
// Removes the row's object; a row without one succeeds.
int DeleteObject(ObjectWriteSession *session, std::uint32_t row);

// The extent of the store's objects (the spatial index's for map files, else the
// bounds); an empty or unusable store gives -1000000, -1000000, 1000000, 1000000.
int ComputeObjectStoreExtent(ObjectStore *store, IntRect *out);

// The class of an object's type for the per-class counts: 0 points, 1 lines, 2 closed,
// 3 other.
int ObjectCountClass(int type);

}  // namespace cv
