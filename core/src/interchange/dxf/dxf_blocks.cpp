// Blocks and their inserts: the BLOCKS section read into block records; an INSERT turns
// its block's entities into rows under a new insert level (nested up to eight deep, layer
// 0 and by-block colours and line types taken from the insert), with the insert's
// attributes as the rows' column values, and with the blocks-as-regions option the
// block's polylines gathered into one object.
#include "interchange/dxf/dxf_reader.h"

#include <cctype>
#include <cmath>

#include "foundation/mbstring.h"
#include "objects/object_record.h"

namespace cv::dxf {

namespace {

// Definitions and inserts meet through this key, so both sides must build it here. The name is cut
// to 31 characters before the spaces are trimmed, so names that differ only later share one key; "
// Door " gives "DOOR".
std::string BlockKey(const std::string &name) {
  std::string k = name.substr(0, 31);
  while (!k.empty() && k.front() == ' ') k.erase(k.begin());
  while (!k.empty() && k.back() == ' ') k.pop_back();
  // The cast to unsigned char is needed because toupper is undefined for negative values, which
  // bytes above 127 can be.
  for (char &c : k) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return k;
}

// Layer 0, by-block colour and line type inside an insert take the insert's.
void ResolveByBlock(Reader *r, Entity *e) {
  const int depth = static_cast<int>(r->levels.size());
  // The search runs from the innermost insert outwards and stops at the first layer that isn't the
  // default one; if every level is on the default layer, the entity stays there.
  if (e->layer == r->defaultLayer) {
    for (int d = depth - 1; d >= 0; --d)
      if (r->levels[static_cast<std::size_t>(d)].layer != r->defaultLayer) {
        e->layer = r->levels[static_cast<std::size_t>(d)].layer;
        break;
      }
  }
  // Colour 0 means by block and a negative true colour means none. Levels that are by block
  // themselves are passed over, and if nothing is found the colour stays 0, which AciColour draws
  // black.
  if (e->colour == 0 && e->trueColour < 0) {
    for (int d = depth - 1; d >= 0; --d) {
      const InsertLevel &l = r->levels[static_cast<std::size_t>(d)];
      // An insert's true colour is its colour, as an entity's is.
      if (l.trueColour >= 0) {
        e->trueColour = l.trueColour;
        break;
      }
      if (l.colour == 0) continue;
      // A by-layer level (255) is turned into its layer's actual colour here. Copying 255 would
      // make the entity look up its own layer, which may differ from the insert's.
      const bool byLayer = l.colour == 255 && l.layer >= 0 && l.layer < static_cast<int>(r->layers.size());
      if (byLayer && r->layers[static_cast<std::size_t>(l.layer)].trueColour >= 0) {
        e->trueColour = r->layers[static_cast<std::size_t>(l.layer)].trueColour;
        break;
      }
      e->colour = byLayer ? r->layers[static_cast<std::size_t>(l.layer)].colour : l.colour;
      break;
    }
  }
  // Line type 4 is by block. A level's value from 1 to 254 is taken as it is, any other value
  // means its layer's line type, and 1 serves when the layer index is out of range.
  if (e->linetype == 4) {
    for (int d = depth - 1; d >= 0; --d) {
      const InsertLevel &l = r->levels[static_cast<std::size_t>(d)];
      if (l.linetype == 4) continue;
      e->linetype = l.linetype > 0 && l.linetype < 255
                        ? l.linetype
                        : (l.layer >= 0 && l.layer < static_cast<int>(r->layers.size())
                               ? r->layers[static_cast<std::size_t>(l.layer)].linetype
                               : 1);
      break;
    }
  }
}

// The insert's ATTRIB values into the columns named by their tags.
bool FillAttributes(Reader *r, const Entity &insert, std::vector<std::string> *values) {
  for (const Entity &a : insert.attribs) {
    Entity copy = a;
    ResolveByBlock(r, &copy);
    if (copy.layer < 0 || copy.layer >= static_cast<int>(r->layers.size()) ||
        !r->layers[static_cast<std::size_t>(copy.layer)].thisPass)
      continue;
    int column = -1;
    for (int k = 0; k < r->attrColumnCount; ++k)
      if (StringsEqualNoCase(r->attrColumns[static_cast<std::size_t>(k)].name.c_str(), a.tag.c_str())) column = k;
    // Only the first attrColumnCount columns have a place in the values. A tag found among the
    // remaining ones is skipped, while a tag found nowhere fails the insert.
    if (column < 0) {
      // A column left out (untyped, or beyond the first 250) takes no value.
      bool known = false;
      for (const AttrColumn &c : r->attrColumns) known = known || StringsEqualNoCase(c.name.c_str(), a.tag.c_str());
      if (known) continue;
      r->code = kErrAttributeColumn;
      r->codeLine = a.line;
      return false;
    }
    (*values)[static_cast<std::size_t>(column)] = a.text;
  }
  return true;
}

bool WriteBlockRegion(Reader *r, const Entity &insert, std::vector<std::string> *values) {
  // A single open part makes the whole object a polyline. Closed parts then repeat their first
  // point to stay closed, so a square of 4 points is stored with 5.
  bool allClosed = true;
  for (const Reader::RegionPart &p : r->regionParts) allClosed = allClosed && p.closed;
  ObjectHandle h = nullptr;
  ObjectRecord *o = nullptr;
  if (!NewObject(&h, &o, allClosed ? kObjRegion : kObjPolyline, 0)) return false;
  const Entity &first = r->regionPen;
  o->pen = PenStyle{1, (first.linetype == 2 || first.linetype == 3) ? 9 : 2, 0, EntityColour(r, first)};
  o->brush = BrushStyle{1, 0x000000, 0xFFFFFF, 0};
  bool ok = true;
  std::int32_t section = 0;
  for (const Reader::RegionPart &p : r->regionParts) {
    std::vector<IntPoint> pts = p.points;
    if (!allClosed && p.closed && !pts.empty()) pts.push_back(pts.front());
    if (pts.empty()) continue;
    // Empty parts are skipped before this point, so section numbers run without gaps.
    if (!CanAddObjectNodes(o, static_cast<std::int32_t>(pts.size()), 1) ||
        !InsertObjectNodes(o, section++, 0, pts.data(), static_cast<std::int32_t>(pts.size()), nullptr, nullptr)) {
      r->code = kWarnTooManyNodes;
      ok = false;
      break;
    }
  }
  if (ok) {
    NormalizeObject(o, 1);
    ok = WriteRow(r, h, insert, values);
  }
  FreeObject(&h);
  return ok;
}

// Nested inserts call this again and add to the same regionParts; only the outermost call writes
// and clears them. After the level is pushed, failures go through ok instead of returning, so that
// the pop is always reached.
bool Expand(Reader *r, const Entity &insert, std::vector<std::string> *values, bool nested) {
  auto found = r->blocks.find(BlockKey(insert.blockName));
  if (found == r->blocks.end()) {
    r->code = kWarnNoBlock;
    r->codeLine = insert.line;
    r->codeText = insert.blockName;
    return false;
  }
  const Block &block = found->second;
  std::vector<std::string> own;
  std::vector<std::string> *rowValues = values;
  // A nested insert fills a copy of the values, so its attributes reach its own rows but not the
  // later rows of the enclosing block.
  if (nested && r->attributeData && values) {
    own = *values;
    rowValues = &own;
  }
  InsertLevel level;
  level.x = insert.p[0][0];
  level.y = insert.p[0][1];
  level.xscale = insert.xscale;
  level.yscale = insert.yscale;
  level.cosine = std::cos(insert.rotation * M_PI / 180);
  level.sine = std::sin(insert.rotation * M_PI / 180);
  level.baseX = block.baseX;
  level.baseY = block.baseY;
  level.layer = insert.layer;
  level.linetype = insert.linetype;
  level.colour = insert.colour;
  level.trueColour = insert.trueColour;
  r->levels.push_back(level);
  // This has to follow the push, because the attributes resolve their layer 0 against this
  // insert's own level.
  bool ok = !r->attributeData || !rowValues || FillAttributes(r, insert, rowValues);
  for (std::size_t j = 0; ok && j < block.entities.size(); ++j) {
    // Resolving, accepting and converting all change the entity, so a copy is used and the stored
    // block stays fit for the next insert.
    Entity e = block.entities[j];
    if (e.kind == kEntAttdef || e.kind == kEntAttrib) continue;
    ResolveByBlock(r, &e);
    if (!AcceptEntity(r, &e)) continue;
    if (e.kind == kEntInsert) {
      // The limit also ends the recursion of a block that inserts itself.
      if (static_cast<int>(r->levels.size()) >= kMaxInsertDepth) {
        r->code = kWarnNestedTooDeep;
        r->codeLine = e.line;
        ok = ReportCode(r);
        continue;
      }
      ok = Expand(r, e, rowValues, true);
      // A code below 100 is reported, and if ReportCode returns true the loop goes on with the
      // next entity; otherwise the expansion stops.
      if (!ok && r->code < 100 && ReportCode(r)) ok = true;
      continue;
    }
    if ((e.kind == kEntPolyline || e.kind == kEntRectangle) && r->blocksAsRegions) {
      Reader::RegionPart part;
      part.closed = (e.flags & 1) != 0;
      part.points.resize(e.vertices.size());
      for (std::size_t k = 0; ok && k < e.vertices.size(); ++k)
        ok = TransformPoint(r, e.vertices[k].x, e.vertices[k].y, &part.points[k]);
      // The first part kept supplies the pen of the combined object.
      if (r->regionParts.empty()) r->regionPen = e;
      if (ok) r->regionParts.push_back(std::move(part));
      else if (r->code < 100 && ReportCode(r)) ok = true;
      continue;
    }
    ObjectHandle object = nullptr;
    if (ConvertEntity(r, &e, &object)) {
      // A successful conversion may still give no object, as for a hatch without a usable
      // boundary, and then no row is written.
      if (object) ok = WriteRow(r, object, e, rowValues);
    } else {
      ok = r->code < 100 && ReportCode(r);
    }
    if (object) FreeObject(&object);
  }
  // The gathered points were mapped while their levels were in place, so the region can be written
  // after the pop.
  r->levels.pop_back();
  if (!nested && ok && !r->regionParts.empty()) ok = WriteBlockRegion(r, insert, rowValues);
  if (!nested) r->regionParts.clear();
  return ok;
}

}  // namespace

// The section is optional: if another one comes first, the reader goes back to the mark and the
// call still succeeds with a warning code. AcceptEntity refuses inserts unless blocksSeen is set.
bool ReadBlocksSection(Reader *r) {
  Group g;
  const GroupReader::Mark m = r->groups.Where();
  bool ok = r->groups.Read(&g);
  if (ok && g.code == 0 && KeywordId(g) == kKwSection) ok = r->groups.Read(&g);
  if (!ok || g.code != 2 || KeywordId(g) != kKwBlocks) {
    r->groups.GoTo(m);
    r->groups.ClearError();
    r->code = kWarnNoBlocks;
    return true;
  }
  r->blocksSeen = true;
  for (;;) {
    if (!r->groups.Read(&g)) {
      r->code = r->groups.Error();
      r->codeLine = r->groups.ErrorLine();
      return false;
    }
    if (g.code != 0) continue;
    const unsigned id = KeywordId(g);
    if (id == kKwEndsec) return true;
    if (id != kKwBlock) continue;
    Block block;
    // The header's groups up to its first entity (or ENDBLK).
    for (;;) {
      if (!r->groups.Read(&g)) {
        r->code = r->groups.Error();
        r->codeLine = r->groups.ErrorLine();
        return false;
      }
      if (g.code == 0) {
        // The group that starts the first entity is put back so that ReadEntity can read it.
        r->groups.PushBack();
        break;
      }
      if (g.code == 2) block.name = g.text;
      if (g.code == 8) block.layer = LayerIndex(r, g.text);
      if (g.code == 62 && g.i >= 0 && g.i <= 7) block.colour = static_cast<int>(g.i);
      if (g.code == 10) block.baseX = g.d;
      if (g.code == 20) block.baseY = g.d;
    }
    for (;;) {
      Entity e;
      const int got = ReadEntity(r, &e);
      if (got == 0) break;
      if (got < 0) {
        if (r->code >= 100 || !ReportCode(r)) return false;
        continue;
      }
      if (e.kind == kEntAttdef || e.kind == kEntAttrib) {
        if (r->attributeData) {
          if (e.kind == kEntAttrib) AddAttrColumn(r, e.tag, &e.text, e.fieldLength);
          else AddAttrColumn(r, e.tag, nullptr, e.fieldLength);
        }
      }
      if (e.kind == kEntInsert && r->attributeData)
        for (const Entity &a : e.attribs) AddAttrColumn(r, a.tag, &a.text, a.fieldLength);
      block.entities.push_back(std::move(e));
    }
    const std::string key = BlockKey(block.name);
    // A later block with the same key replaces the earlier one, and a block without a name is
    // dropped.
    if (!key.empty()) r->blocks[key] = std::move(block);
  }
}

bool ExpandInsert(Reader *r, const Entity &insert, std::vector<std::string> *values) {
  r->regionParts.clear();
  return Expand(r, insert, values, false);
}

}  // namespace cv::dxf
