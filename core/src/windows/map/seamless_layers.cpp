// The members of a seamless layer as layers of their own, made for one drawing or search.
#include "windows/map/seamless_layers.h"

#include <new>

#include "coordsys/coordsys.h"
#include "tables/open_tables.h"
#include "tables/seamless_tables.h"

namespace cv {

// The type alone is not enough: the table must also carry its seamless state. A null layer or one
// without a table gives false.
bool IsSeamlessLayer(const LayerRecord *layer) {
  return layer && layer->table && layer->table->tableType == kTableSeamless && layer->table->seamlessState;
}

std::shared_ptr<LayerRecord> SeamlessMemberLayer(const LayerRecord *layer, TableRecord *member) {
  if (!layer || !member) return nullptr;
  auto *copy = new (std::nothrow) LayerRecord(*layer);
  if (!copy) return nullptr;
  // The record copy brought the layer's pointers along; a kept next would still lead into the
  // layer's own list.
  copy->next = nullptr;
  copy->table = member;
  copy->theme = nullptr;
  copy->labels = nullptr;
  copy->styleList = nullptr;
  copy->hotlinks = nullptr;
  copy->rasterMesh = nullptr;
  // The member's system must be settled before the transform below, which is built from it.
  // Without an owner the transform stays as copied from the layer.
  if (!GetTableCoordSys(member, &copy->tableCs)) copy->tableCs = layer->tableCs;
  if (layer->owner) InitCoordTransform(&copy->display, &layer->owner->cs, &copy->tableCs);
  return std::shared_ptr<LayerRecord>(copy);
}

std::vector<std::shared_ptr<LayerRecord>> SeamlessMemberLayers(const LayerRecord *layer,
                                                                const IntRect *catalogueRect) {
  std::vector<std::shared_ptr<LayerRecord>> out;
  if (!IsSeamlessLayer(layer)) return out;
  std::vector<TableRecord *> members;
  if (!CollectSeamlessMembersInRect(layer->table, catalogueRect, &members)) return out;
  for (TableRecord *member : members) {
    std::shared_ptr<LayerRecord> copy = SeamlessMemberLayer(layer, member);
    // A member that cannot be copied ends the list: the copies made before it are still returned.
    if (!copy) break;
    out.push_back(std::move(copy));
  }
  return out;
}

}  // namespace cv
