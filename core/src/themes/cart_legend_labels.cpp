// Row labels of cartographic legend frames from an expression of the layer's rows: each
// style row is labelled with the expression's value for the first of the layer's rows it
// stands for (the first object drawn in its style, the first row with its value of the
// styles column, or, for a layer drawn with one style override, the first object of its
// kind). A row no object stands for keeps its text.
#include <string>
#include <vector>

#include "themes/cart_legend.h"
#include "foundation/error_stack.h"
#include "language/expressions/expression.h"
#include "language/interpreter/interpreter.h"
#include "foundation/memory_handle.h"
#include "language/expressions/name_binding.h"
#include "objects/object_record.h"
#include "tables/rows/row_fetch.h"
#include "render/style_entries.h"

namespace cv {

namespace {
namespace cart_legend_labels {

// The expression compiled for the layer's table; null when it does not read or bind.
MemHandle CompileFor(TableRecord *table, const std::string &text) {
  if (!table || text.empty()) return nullptr;
  MemHandle code = ParseExpressionText(text.c_str(), 0);
  void *tables[1] = {table};
  if (!code || !ResolveExpressionNames(1, tables, &code)) {
    if (code) ffree2(&code);
    ClearErrors();
    return nullptr;
  }
  return code;
}

std::string TextOf(MemHandle code) {
  char text[kStyleEntryLabelSize] = "";
  if (!EvaluateToText(static_cast<const ExpressionCode *>(code), text, sizeof text, 0)) {
    ClearErrors();
    return {};
  }
  return text;
}

}  // namespace cart_legend_labels
}  // namespace

bool CartLabelBinds(LayerRecord *layer, const std::string &expression) {
  MemHandle code = cart_legend_labels::CompileFor(layer ? layer->table : nullptr, expression);
  if (!code) return false;
  ffree2(&code);
  return true;
}

int LabelCartRows(LayerRecord *layer, const std::string &expression, const std::string &styleColumn,
                  std::vector<CartRow> *rows) {
  using namespace cart_legend_labels;
  if (!layer || !layer->table || !rows) return 0;
  TableRecord *table = layer->table;
  MemHandle label = CompileFor(table, expression);
  if (!label) return 0;
  // Rows keyed by a column's values hold the values' texts: the key of each row.
  MemHandle key = styleColumn.empty() ? nullptr : CompileFor(table, styleColumn);
  const bool overridden = layer->displayMode == kLayerDisplayGlobal;
  std::vector<std::string> keys;
  for (const CartRow &row : *rows) keys.push_back(row.text);
  std::vector<char> done(rows->size(), 0);
  std::size_t left = rows->size();
  SavedRow saved;
  SaveCurrentRow(&saved, table);
  RowCursor cursor;
  const bool cursorOpen = RowCursorOpen(&cursor, table) != 0;
  ObjectHandle handle = nullptr;
  ObjectRecord *object = nullptr;
  const bool ok = cursorOpen && NewObject(&handle, &object, kObjPoint, 0);
  FetchRow(table, kFetchFirst, 0);
  for (int pastEnd = 0; ok && !pastEnd && left > 0;) {
    if (!FetchRow(table, kFetchNext, 0, nullptr, nullptr, &pastEnd)) {
      ClearErrors();
      continue;
    }
    const std::int32_t rowId = GetCurrentRowId(table, nullptr);
    if (rowId < 1 || !RowCursorReadRow(&cursor, static_cast<std::uint32_t>(rowId), 1, object)) continue;
    StyleEntry probe;
    if (!StyleEntryFromObject(object, &probe)) continue;
    const std::string value = key ? TextOf(key) : std::string();
    for (std::size_t i = 0; i < rows->size(); ++i) {
      if (done[i]) continue;
      const StyleEntry &style = (*rows)[i].style;
      bool stands = false;
      if (key) stands = value == keys[i];
      else if (overridden) stands = probe.kind == style.kind;
      else stands = StyleEntriesEqual(&probe, &style);
      if (!stands) continue;
      const std::string text = TextOf(label);
      if (!text.empty()) (*rows)[i].text = text;
      done[i] = 1;
      --left;
      // A row of the table stands for one legend row: its style's, or its value's.
      break;
    }
  }
  if (handle) FreeObject(&handle);
  if (cursorOpen) RowCursorClose(&cursor);
  RestoreCurrentRow(&saved);
  ffree2(&label);
  if (key) ffree2(&key);
  return ok ? 1 : 0;
}

}  // namespace cv
