// The default styles dialog (template 5045) of one working layer of Layer Control. It
// starts from the styles the table's metadata keeps, else from the first styles its
// objects use, else from the current drawing styles; a region, line and symbol button
// each open their picker (shown only when the table holds that kind of object). OK on an
// editable layer writes the styles below "\DefaultStyles" of the table's metadata and the
// table's definition file; a layer that is not editable keeps its table as it was.
#include "commands/default_styles_dialog.h"

#include <cstdio>

#include "dialogs/dialog_controls.h"
#include "dialogs/dialog_runner.h"
#include "foundation/error_stack.h"
#include "dialogs/help.h"
#include "windows/map/layer_styles.h"
#include "tables/rows/object_store.h"
#include "tables/open_tables.h"
#include "foundation/res_string.h"
#include "render/style_clause.h"
#include "dialogs/styles/style_dialogs.h"
#include "tables/definition/table_definition.h"
#include "tables/metadata/table_metadata.h"
#include "tables/table_record.h"
#include "foundation/message_ids.h"

namespace cv {

namespace {

constexpr unsigned kDefaultStylesDialog = 5045;
constexpr unsigned kTitleFormat = 2070;                   // "%s Default Styles"

enum DefaultStylesControl : int { kCtlRegion = 26, kCtlLine = 27, kCtlSymbol = 28, kCtlHelp = 29 };

struct DefaultStylesState {
  LayerRecord *layer = nullptr;
  StyleSet styles{};
  bool regions = false, lines = false, points = false;
  bool accepted = false;
};

int DefaultStylesProc(FwObject dialog, FwEvent *event) {
  auto *s = static_cast<DefaultStylesState *>(GetWinData(dialog));
  if (!s) return 0;
  if (event->code == kFwEventCreate) {
    char name[40] = "";
    GetLayerName(s->layer, name, 33);
    char title[160];
    std::snprintf(title, sizeof title, LoadResString(kTitleFormat), name);
    SetDialogTitle(dialog, title);
    ShowDialogControl(dialog, kCtlRegion, s->regions ? 1 : 0);
    ShowDialogControl(dialog, kCtlLine, s->lines ? 1 : 0);
    ShowDialogControl(dialog, kCtlSymbol, s->points ? 1 : 0);
    return 0;
  }
  if (event->code != kFwEventCommand) return 0;
  std::uint32_t changed = 0;
  switch (event->param) {
    case kFwOk:
      s->accepted = true;
      CloseDialogWindow(dialog);
      break;
    case kFwCancel:
      CloseDialogWindow(dialog);
      break;
    case kCtlRegion:
      PickRegionStyle(&s->styles, &changed, 0xE00038, 0);
      break;
    case kCtlLine:
      PickLineStyle(&s->styles.linePen, &changed, 16391, 0);
      break;
    case kCtlSymbol:
      PickSymbolStyle(&s->styles.symbol, &changed, 0xFF0001C1, 0);
      break;
    case kCtlHelp:
      ShowHelpById(1, GetCurrentDialogId());
      break;
    default:
      break;
  }
  return 0;
}

// The styles the dialog starts from.
void StartingStyles(LayerRecord *layer, StyleSet *styles) {
  *styles = CurrentStyles();
  MetadataNode *tree = GetTableMetadataTree(layer->table, 0);
  if (tree && TableHasDefaultStyles(tree)) {
    std::uint8_t flags = 0;
    ReadDefaultStylesMetadata(tree, styles, &flags);
    return;
  }
  StyleSet found = *styles;
  std::uint8_t mask = 0;
  if (LayerStylesAsDefaults(layer, &found, &mask)) *styles = found;
}

}  // namespace

int RunDefaultStylesDialog(LayerRecord *layer) {
  if (!layer || !layer->table) return 0;
  TableStorage *storage = GetTableSourceRecord(layer->table);
  DefaultStylesState s;
  s.layer = layer;
  if (storage) {
    s.regions = GetStoreRegionCount(&storage->objects) > 0;
    s.lines = GetStoreLineCount(&storage->objects) > 0;
    s.points = GetStorePointCount(&storage->objects) > 0;
  }
  StartingStyles(layer, &s.styles);
  RunDialog(kDialogKindModal, kDefaultStylesDialog, kDialogStyle, DefaultStylesProc, &s);
  if (!s.accepted) return 0;
  if (!(layer->flags & kLayerEditable)) return 1;
  MetadataNode *tree = storage && IsTableMetadataWritable(layer->table) ? GetTableMetadataTree(layer->table, 1) : nullptr;
  if (!tree || !WriteTableDefaultStyles(tree, &s.styles, kDefaultSymbol | kDefaultLinePen | kDefaultRegionPen | kDefaultBrush) ||
      !WriteTableDefinition(storage)) {
    if (!GetErrorCode()) PostError(4, kMsgDefaultStylesNotStored, layer->table->name, nullptr);
    return 0;
  }
  return 1;
}

}  // namespace cv
