// Layer Control: the dialog in which a user rearranges and reconfigures the layers of one
// map window. It never touches the window: it works on copies of the window's layers (the
// working model), and when the user accepts it the differences between the copies and the
// window's layers become statement text that the interpreter runs, between "set map redraw
// off" and "set map redraw on", exactly as if the user had typed it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "windows/map/map_window.h"

namespace cv {

// One layer of the working model: a copy of a window layer (its label settings and
// HotLinks its own; the table, theme and display transform borrowed from the window's
// layer) or a layer added in the dialog.
struct LayerControlEntry {
  LayerRecord layer{};
  std::int32_t workPosition = -1;       // among the window's layers, 0-based; -1 added
  const LayerRecord *origin = nullptr;  // the window's layer it came from; null when added
  // An added layer's settings as Add Map Layer gives them (owned): only what the user
  // changed beyond them is written.
  LayerRecord *baseline = nullptr;
  // A thematic layer's theme as its Thematic button left it (owned; null when not
  // edited): the apply writes it back with Set Shade (when its bins or styles changed)
  // and Set Legend.
  ThemeRecord *editedTheme = nullptr;
  bool themeChanged = false;
};
void FreeLayerControlEntry(LayerControlEntry *entry);
struct LayerControlEntryDeleter {
  void operator()(LayerControlEntry *e) const { FreeLayerControlEntry(e); }
};
using LayerControlEntryPtr = std::unique_ptr<LayerControlEntry, LayerControlEntryDeleter>;

// The working model of one map window. The cosmetic copy is held apart from the layer
// list, so no list position ever stands for it.
struct LayerControlModel {
  FwObject window = 0;
  MapWindowRecord *map = nullptr;
  LayerControlEntryPtr cosmetic;             // null when the window has no cosmetic layer
  std::vector<LayerControlEntryPtr> layers;  // the window's order, top first
  bool complete = false;                     // every layer of the window was copied
};

// Copies the window's layers (the cosmetic one apart) into the model; on a failed copy
// posts 304 and answers 0 with the model marked incomplete.
int BuildLayerControlModel(FwObject window, MapWindowRecord *map, LayerControlModel *model);
void ClearLayerControlModel(LayerControlModel *model);
// A new working layer for an open mappable table (added in the dialog); null when it
// cannot be one (posted).
LayerControlEntryPtr NewAddedLayerEntry(const char *tableName);

// The statements the model's differences from the window mean, in the order they run:
// "set map redraw off", the one text with the cosmetic, add, remove and order statements,
// one Set Map statement per changed layer (each preceded by "Set Window FrontWindow()
// Enhanced On" where transparency asks for it), the themes of added layers, "set map redraw
// on". Empty when nothing changed. The model's positions are renumbered as the statements
// leave them.
std::vector<std::string> ComposeLayerControlStatements(LayerControlModel *model);
// Runs them. A model that is not complete applies nothing: posts 47680 and answers 0.
// Otherwise each statement runs even when an earlier one failed; answers 1 when all ran.
int ApplyLayerControl(LayerControlModel *model);

// How a layer is copied into the model; a replacement (for tests) answers false to fail.
using LayerControlCopier = bool (*)(const LayerRecord *source, LayerRecord *copy);
bool CopyLayerForControl(const LayerRecord *source, LayerRecord *copy);
void SetLayerControlCopier(LayerControlCopier copier);  // null: CopyLayerForControl

// Menu command 801: the dialog over the front map window; 1 when it ran (whether or not the
// user changed anything), 0 without a map window or when the apply failed.
int RunLayerControlFromMenu(FwObject window);
void InstallLayerControlCommand();

}  // namespace cv
