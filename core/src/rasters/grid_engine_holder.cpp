// The table of the grid engine's flat entry points and the holders that own one: bound all or
// none, from the library's full path in the program's folder.
#include <dlfcn.h>

#include <cstring>

#include "rasters/grid_engine.h"
#include "rasters/raster_images.h"

namespace cv {

const char *const kGridEngineEntryNames[CV_GRID_ENGINE_ENTRY_COUNT] = {
#define CV_GRID_ENGINE_NAME(word, name, parameters) #name,
    CV_GRID_ENGINE_ENTRY_POINTS(CV_GRID_ENGINE_NAME)
#undef CV_GRID_ENGINE_NAME
};

namespace {

GridEngineHolder *g_processHolder = nullptr;

}  // namespace

bool BindGridEngine(GridEngineHolder *holder) {
  if (!holder || !holder->table || holder->table->words[0]) return false;
  void *module = nullptr;
  if (!LoadEngineLibrary(kGridEngineLibraryName, &module)) return false;
  for (int i = 0; i < CV_GRID_ENGINE_ENTRY_COUNT; ++i) {
    void *entry = dlsym(module, kGridEngineEntryNames[i]);
    if (!entry) {
      // The entries stored so far stay, unusable: word 0 says the table is not bound.
      dlclose(module);
      holder->table->words[0] = nullptr;
      return false;
    }
    holder->table->words[i + 1] = entry;
  }
  holder->table->words[0] = module;
  return true;
}

bool IsGridEngineBound(const GridEngineHolder *holder) {
  return holder && holder->table && holder->table->words[0];
}

GridEngineHolder *NewGridEngineHolder() {
  auto *holder = new GridEngineHolder{};
  holder->table = new GridEngineTable{};
  BindGridEngine(holder);
  return holder;
}

void FreeGridEngineHolder(GridEngineHolder *holder) {
  if (!holder) return;
  if (holder->table) {
    if (holder->table->words[0]) dlclose(holder->table->words[0]);
    holder->table->words[0] = nullptr;
    delete holder->table;
  }
  delete holder;
}

GridEngineHolder *ProcessGridEngineHolder() {
  if (!g_processHolder) g_processHolder = NewGridEngineHolder();
  return g_processHolder;
}

void FreeProcessGridEngineHolder() {
  FreeGridEngineHolder(g_processHolder);
  g_processHolder = nullptr;
}

}  // namespace cv
