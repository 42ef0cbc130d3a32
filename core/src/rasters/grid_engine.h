// The grid engine: the program's side of the grid engine library (bin/cvgrid.so, ours over
// GDAL; its interface is platform/grid_engine/grid_engine_abi.h).
//
// The library is reached two ways. The engine object, made once for the process on first
// use (GetGridEngine, declared with the raster engine in raster_images.h), serves the grid
// calls of raster images below. The 39 flat GE_* entry points are bound, all or none, into a
// GridEngineTable held by a GridEngineHolder: one holder for the process (made on first use,
// freed at shutdown) and one for each grid object of the grid features.
//
// The library is always loaded by its full path in the program's folder (bin/, beside the
// launcher and the test programs; LoadEngineLibrary), never by a bare name: a name would let the loader's search
// order (the current folder, the library path) bring in a planted library.
#pragma once

#include <cstdint>

#include "platform/grid_engine/grid_engine_abi.h"

namespace cv {

struct RasterImageState;
struct TableRecord;

// The engine object of the process: the library's record of operations by slot.
struct GridEngine {
  CvGridEngine *ops = nullptr;
};

// ---- The library ------------------------------------------------------------------------------
// The file name of the grid engine library in the program's folder (loaded, as the raster
// engine's, by LoadEngineLibrary of raster_images.h).
inline constexpr const char *kGridEngineLibraryName = CV_GRID_ENGINE_MODULE_NAME;

// ---- The table of flat entry points -------------------------------------------------------------
enum GridEngineWord : int {
#define CV_GRID_ENGINE_WORD(word, name, parameters) kGridWord_##name = word,
  CV_GRID_ENGINE_ENTRY_POINTS(CV_GRID_ENGINE_WORD)
#undef CV_GRID_ENGINE_WORD
};
inline constexpr int kGridEngineTableWords = CV_GRID_ENGINE_ENTRY_COUNT + 1;
// The names of the entry points, in word order (index 0 is word 1).
extern const char *const kGridEngineEntryNames[CV_GRID_ENGINE_ENTRY_COUNT];

// Word 0: the library's module (null while unbound); words 1..39 the entry points.
struct GridEngineTable {
  void *words[kGridEngineTableWords];
};

struct GridEngineHolder {
  GridEngineTable *table = nullptr;   // owned
};

// Allocates a zeroed table and binds it (an unbound holder is still made: word 0 says).
GridEngineHolder *NewGridEngineHolder();
// Frees the library through the module handle, clears word 0 and frees the table.
void FreeGridEngineHolder(GridEngineHolder *holder);
// Loads the library and binds every entry point, or none: at the first name missing the library
// is freed and word 0 cleared. False, changing nothing, when the table is already bound.
bool BindGridEngine(GridEngineHolder *holder);
// True when the holder's library is bound (callers test this before calling an entry point).
bool IsGridEngineBound(const GridEngineHolder *holder);
// The entry point of a word, typed by the caller: BoundGridEntry<GE_OpenGrid_Fn>(h, kGridWord_GE_OpenGrid).
template <typename Fn>
Fn BoundGridEntry(const GridEngineHolder *holder, int word) {
  if (!IsGridEngineBound(holder) || word < 1 || word >= kGridEngineTableWords) return nullptr;
  return reinterpret_cast<Fn>(holder->table->words[word]);
}
// The holder of the process: made (and bound) on first use, freed at shutdown.
GridEngineHolder *ProcessGridEngineHolder();
void FreeProcessGridEngineHolder();

// ---- Which handler serves a grid ----------------------------------------------------------------
// Non-zero when the grid opens and the module that serves it is not the grid engine's own
// (CV_GRID_ENGINE_MODULE_NAME, letter case ignored); 0 when it is, or when the grid does not open.
int IsGridOfOtherHandler(const char *path);
// The comparison itself: 0 when the module file name is the engine's own, ignoring case.
int CompareGridHandlerName(const char *moduleFileName);

// ---- Grid calls of raster images (1956 without engine, 1955 without state or grid) ---------------
int GetGridHillshadeFlag(RasterImageState *state, int *flag);
int GetGridValueRange(RasterImageState *state, double *minimum, double *maximum);
// The value of one cell and its no-value flag, inside a read run.
int ReadGridCell(RasterImageState *state, int column, int row, double *value, int *noValue);
int CountGridWriteHandlers(int kind, int *count);
int FindGridWriteHandlers(int kind, CvGridHandlerEntry *entries, int count);
// The extension (without dot, at least 32 bytes) of the handler's files.
int GetGridDefaultExtension(int kind, const char *handler, char *extension);
// The default writer's name (at least CV_GRID_HANDLER_NAME_SIZE bytes).
int GetGridDefaultWriteHandler(int kind, char *name);
int SetGridHillshadeFile(TableRecord *table, const char *name);
// 1 when the table's grid can take relief shading, and when no table is given.
int CanAddGridHillshade(TableRecord *table);
int SetGridDisplayMode(RasterImageState *state, int mode);
inline constexpr int kGridBlockSize = CV_GRID_INFLECTION_BLOCK_SIZE;
inline constexpr int kGridBlockColoursAt = CV_GRID_INFLECTION_COLOURS_AT;
inline constexpr int kGridBlockMaxInflections = CV_GRID_MAX_INFLECTIONS;
// The grid's colour inflections (a block of kGridBlockSize bytes: the count, the values
// as doubles from byte 8, blue-green-red-zero colours from kGridBlockColoursAt); the
// image takes them inside the change bracket.
int SetGridInflectionBlock(RasterImageState *state, const unsigned char *block);
int GetGridInflectionBlock(RasterImageState *state, unsigned char *block);
int ShowGridHillshade(RasterImageState *state, int flag);
int SetGridNullTransparent(RasterImageState *state);
int SetGridNullColor(RasterImageState *state, std::uint32_t colour);
// The grid handle of a table: its current storage's raster record's image state's grid; null at
// each missing step, with 1955 when no table is given.
CvGridHandle GetTableGridHandle(TableRecord *table);
// The grid's coordinate system as CoordSys clause text (the engine gives well-known text; ""
// when the grid has none or it has no clause form here) and its bounds (min x, min y, max x,
// max y).
int GetGridCoordSysClause(RasterImageState *state, char *clause, int size, double bounds[4]);

}  // namespace cv
