// The DXF import driver: one pass over the file per target table. A pass reads the
// header (extents, version, point mode), the layer table and the blocks, with attribute
// data first the attribute columns of the entities, then makes the table and converts
// the entities into its rows. Warnings (a missing block, a point out of range, ...) are
// posted and the reading goes on after the entity at fault, unless Warnings Off drops
// them; errors end the import, and a failed import leaves no table behind and puts back
// the table it was replacing.
#include "interchange/dxf/dxf_reader.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <set>

#include "foundation/error_stack.h"
#include "foundation/file_kinds.h"
#include "interchange/interchange_import.h"
#include "foundation/mbstring.h"
#include "objects/object_record.h"
#include "tables/open_tables.h"
#include "foundation/paths.h"
#include "foundation/res_string.h"
#include "tables/structure/table_structure.h"
#include "foundation/value.h"
#include "foundation/vfile.h"
#include "foundation/message_ids.h"

namespace cv::dxf {

namespace {

enum DxfText : unsigned {
  kTextHandleColumn = 6199,
  kTextElevationColumn = 6320,
  kTextIdColumn = 6321,
  kTextDefaultLayer = 6139,
};

std::string Res(unsigned id, const char *fallback) { return ResStringExists(id) ? LoadResString(id) : fallback; }

unsigned MessageOfCode(int code) {
  switch (code) {
    case kWarnPolyline66: return kMsgDxfPolyline66;
    case kWarnNoBlock: return kMsgDxfNoBlockForInsert;
    case kWarnTooManyColumns: return kMsgDxfTooManyColumns;
    case kWarnNoAttributes: return kMsgDxfNoAttributes;
    case kWarnTooManyNodes: return kMsgDxfTooManyNodes;
    case kWarnOutOfRange: return kMsgDxfOutOfRange;
    case kWarnNoHeader: return kMsgDxfNoHeader;
    case kWarnNoTables: return kMsgDxfNoTables;
    case kWarnNoBlocks: return kMsgDxfNoBlocks;
    case kWarnNestedTooDeep: return kMsgDxfNestedTooDeep;
    case kWarnLayerMissing: return kMsgDxfLayerMissing;
    case kWarnSplineOverflow: return kMsgDxfSplineOverflow;
    case kErrRead: return kMsgDxfReadFailed;
    case kErrBadTables: return kMsgDxfBadTables;
    case kErrCodeLine: return kMsgDxfCodeLine;
    case kErrBadCode: return kMsgDxfBadCode;
    case kErrLongValue: return kMsgDxfLongValue;
    case kErrBadInteger: return kMsgDxfBadInteger;
    case kErrBadReal: return kMsgDxfBadReal;
    case kErrOpen: return kMsgDxfCannotOpen;
    case kErrRowWrite: return kMsgDxfRowNotWritten;
    case kErrAttributeColumn: return kMsgDxfAttributeColumn;
    case kErrNoEntities: return kMsgDxfNoEntities;
    case kErrTargetExists: return kMsgDxfTargetExists;
    case kErrCutShort: return kMsgDxfCutShort;
    default: return code < 100 ? kMsgDxfWarning : kMsgDxfError;
  }
}

}  // namespace

bool ReportCode(Reader *r) {
  if (r->code == 0) return true;
  // The end of the file reached inside a section (no ENDSEC, no EOF), or a group code
  // whose value line the file ends before: a file cut short, said with its name, never
  // imported as if its drawing ended there.
  const bool valueCut = r->code == kErrRead && r->groups.Error() == kErrRead && r->groups.Length() > 0 &&
                        r->groups.Offset() >= r->groups.Length();
  if (r->code == kErrEndOfFile || valueCut) {
    r->code = kErrCutShort;
    r->codeText = r->path;
    if (!r->codeLine) r->codeLine = r->groups.Line();
  }
  if (r->code >= 1000) return false;
  char line[24];
  std::snprintf(line, sizeof line, "%d", r->codeLine ? r->codeLine : r->groups.Line());
  const unsigned message = MessageOfCode(r->code);
  const bool named = r->code == kWarnLayerMissing || r->code == kErrOpen || r->code == kErrTargetExists ||
                     r->code == kErrCutShort;
  if (r->code < 100) {
    if (!r->warningsOff) PostError(1, message, named ? r->codeText.c_str() : line, r->codeText.c_str());
    r->code = 0;
    r->codeLine = 0;
    return true;
  }
  PostError(4, message, named ? r->codeText.c_str() : line, named ? line : nullptr);
  r->code = 1002;  // reported
  return false;
}

int ReadEntity(Reader *r, Entity *e) {
  Group g;
  std::int32_t skippedFrom = r->groups.Line();
  for (;;) {
    if (!r->groups.Read(&g)) {
      r->code = r->groups.Error();
      r->codeLine = r->groups.ErrorLine();
      return -1;
    }
    if (g.code != 0) {
      r->code = kErrCodeLine;
      r->codeLine = r->groups.Line();
      return -1;
    }
    const unsigned id = KeywordId(g);
    if (id == kKwEndsec || id == kKwEndblk || id == kKwEof) {
      if (id == kKwEof) r->groups.PushBack();
      return 0;
    }
    const int kind = EntityKindOfKeyword(id);
    const bool attribute = kind == kEntAttdef || kind == kEntAttrib;
    if (kind == kEntNone || (attribute && !r->attributeData)) {
      if (!r->groups.SkipToNextEntity(&g)) {
        r->code = r->groups.Error();
        r->codeLine = r->groups.ErrorLine();
        return -1;
      }
      (void)skippedFrom;
      continue;
    }
    *e = Entity{};
    if (!ParseEntity(id, &r->groups, e, &r->parse)) {
      if (r->parse.warning) {
        r->code = r->parse.warning;
        r->codeLine = r->parse.warningLine;
      } else {
        r->code = r->groups.Error();
        r->codeLine = r->groups.ErrorLine();
      }
      return -1;
    }
    if (kind == kEntInsert) {
      // The ATTRIBs that follow belong to the insert.
      for (;;) {
        const GroupReader::Mark m = r->groups.Where();
        if (!r->groups.Read(&g)) break;
        if (g.code != 0 || KeywordId(g) != kKwAttrib) {
          r->groups.GoTo(m);
          break;
        }
        Entity a;
        if (!ParseEntity(kKwAttrib, &r->groups, &a, &r->parse)) break;
        if (r->attributeData) e->attribs.push_back(std::move(a));
      }
      r->groups.ClearError();
    }
    return 1;
  }
}

bool WriteRow(Reader *r, ObjectHandle object, const Entity &e, const std::vector<std::string> *values) {
  newtable::TableFill *fill = r->fill;
  if (!fill) return false;
  for (int k = 0; k < r->attrColumnCount && values; ++k) {
    const std::string &text = (*values)[static_cast<std::size_t>(k)];
    if (text.empty()) continue;
    const FieldDef &f = fill->columns[k];
    Value v{};
    if (ValueFromText(text.c_str(), f.type, f.type == kTagChar ? f.width : 254, f.decimals, 1, &v)) {
      newtable::SetColumn(fill, k, &v);
      FreeValue(&v);
    } else {
      ClearErrors();
    }
  }
  if (r->idColumn >= 0) {
    Value v{};
    SetValueFromLong(r->rows + 1, kTagInteger, &v);
    newtable::SetColumn(fill, r->idColumn, &v);
  }
  if (r->handleColumn >= 0 && !e.handle.empty()) {
    Value v{};
    if (ValueFromText(e.handle.c_str(), kTagChar, 31, 0, 1, &v)) {
      newtable::SetColumn(fill, r->handleColumn, &v);
      FreeValue(&v);
    }
  }
  if (r->elevationColumn >= 0) {
    Value v{};
    SetValueFromDouble(e.elevation, kTagFloat, &v);
    newtable::SetColumn(fill, r->elevationColumn, &v);
  }
  std::int32_t row = 0;
  if (!newtable::AppendRow(fill, object, &row)) {
    r->code = kErrRowWrite;
    r->codeLine = r->groups.Line();
    return false;
  }
  ++r->rows;
  return true;
}

namespace {

void CoordSysBounds(const double *rect, DblRect *out) {
  double x1 = std::min(rect[0], rect[2]), x2 = std::max(rect[0], rect[2]);
  double y1 = std::min(rect[1], rect[3]), y2 = std::max(rect[1], rect[3]);
  x1 = std::max(x1, -1e50), y1 = std::max(y1, -1e50), x2 = std::min(x2, 1e50), y2 = std::min(y2, 1e50);
  double w = x2 - x1, h = y2 - y1;
  // A drawing of one point still gets room around it.
  if (w <= 0) w = 1;
  if (h <= 0) h = 1;
  *out = DblRect{x1 - 10 * w, y1 - 10 * h, x2 + 10 * w, y2 + 10 * h};
}

// Opens the file and reads what comes before the blocks.
bool BeginReading(Reader *r) {
  if (!r->groups.Open(r->path.c_str())) {
    r->code = kErrOpen;
    r->codeText = r->path;
    return false;
  }
  r->parse.layerIndex = [r](const char *name) { return LayerIndex(r, name); };
  r->parse.segmentsPerCircle = r->segmentsPerCircle;
  r->warningsOff = true;  // a file without a header is imported without a word
  if (!ReadHeaderSection(r)) {
    r->code = r->groups.Error();
    r->codeLine = r->groups.ErrorLine();
    return false;
  }
  r->code = 0;
  r->warningsOff = r->options->warningsOff;
  if (!r->extentsValid && !MeasureEntityExtents(r)) {
    r->code = kErrRead;
    r->codeLine = r->groups.Line();
    return false;
  }
  if (!SkipClassesSection(r)) {
    r->code = r->groups.Error() == kErrEndOfFile ? kErrRead : r->groups.Error();
    r->codeLine = r->groups.ErrorLine() ? r->groups.ErrorLine() : r->groups.Line();
    return false;
  }
  r->groups.ClearError();
  if (!ReadTablesSection(r, true)) {
    if (!r->code) r->code = kErrBadTables, r->codeLine = r->groups.Line();
    return false;
  }
  if (r->code == kWarnNoTables) r->code = 0;  // the default layer takes every entity
  return true;
}

// Finds the ENTITIES section after the blocks.
bool FindEntities(Reader *r) {
  Group g;
  for (;;) {
    if (!r->groups.Read(&g)) {
      r->code = kErrNoEntities;
      r->codeLine = 0;
      return false;
    }
    if (g.code == 2 && KeywordId(g) == kKwEntities) return true;
    if (g.code == 0 && KeywordId(g) == kKwSection) continue;
    if (g.code == 0 && KeywordId(g) == kKwEof) {
      r->code = kErrNoEntities;
      return false;
    }
    // Another section (CLASSES, TABLES or OBJECTS in an order of its own): passed over.
    if (g.code == 2) {
      while (r->groups.Read(&g))
        if (g.code == 0 && KeywordId(g) == kKwEndsec) break;
    }
  }
}

// One reading of the entities: attribute columns (collect) or rows.
bool ReadEntities(Reader *r, bool collect) {
  for (;;) {
    Entity e;
    const int got = ReadEntity(r, &e);
    if (got == 0) return true;
    if (got < 0) {
      if (r->code >= 100 || !ReportCode(r)) return false;
      continue;
    }
    if (collect) {
      if (e.kind == kEntInsert && AcceptEntity(r, &e))
        for (const Entity &a : e.attribs) {
          const int layer = a.layer;
          if (layer >= 0 && layer < static_cast<int>(r->layers.size()) &&
              r->layers[static_cast<std::size_t>(layer)].thisPass)
            AddAttrColumn(r, a.tag, &a.text, a.fieldLength);
        }
      continue;
    }
    if (!AcceptEntity(r, &e)) continue;
    bool ok = true;
    if (e.kind == kEntInsert) {
      std::vector<std::string> values(static_cast<std::size_t>(r->attrColumnCount));
      ok = ExpandInsert(r, e, r->attributeData ? &values : nullptr);
    } else {
      ObjectHandle object = nullptr;
      ok = ConvertEntity(r, &e, &object);
      if (ok && object) ok = WriteRow(r, object, e, nullptr);
      if (object) FreeObject(&object);
    }
    if (!ok && (r->code >= 100 || !ReportCode(r))) return false;
  }
}

struct Pass {
  std::string target;
  std::set<std::string> layers;  // upper case; empty: every layer
  bool attributeData = false, blocksAsRegions = false;
};

std::string UpperName(const std::string &s) {
  std::string u = s;
  for (char &c : u) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return u;
}

// Makes the pass's table: attribute columns, handle, elevation, or the one ID column.
bool MakeTable(Reader *r, const std::string &target, const char *name, newtable::TableFill *fill) {
  std::vector<FieldDef> fields;
  r->attrColumnCount = 0;
  if (r->attributeData) {
    std::vector<AttrColumn> typed;
    for (const AttrColumn &c : r->attrColumns)
      if (c.typed) typed.push_back(c);
    if (static_cast<int>(typed.size()) > kMaxAttrColumns) {
      r->code = kWarnTooManyColumns;
      ReportCode(r);
      typed.resize(kMaxAttrColumns);
    }
    if (typed.empty()) {
      r->code = kWarnNoAttributes;
      ReportCode(r);
      r->attributeData = false;
    }
    r->attrColumns = typed;
    for (const AttrColumn &c : typed) {
      int width = c.width, decimals = c.decimals;
      if (c.type == kTagChar) width = std::min(std::max(width + 1, 1), 254);
      if (c.type == kTagDecimal) {
        width = std::min(std::max(width, decimals + 2), 20);
        decimals = std::min(decimals, width - 2);
      }
      newtable::AddField(&fields, c.name.c_str(), c.type, width, decimals);
    }
    r->attrColumnCount = static_cast<int>(fields.size());
  }
  r->handleColumn = r->elevationColumn = r->idColumn = -1;
  if (r->options->storeHandles) {
    r->handleColumn = static_cast<int>(fields.size());
    newtable::AddField(&fields, Res(kTextHandleColumn, "Handle").c_str(), kTagChar, 31, 0);
  }
  if (r->options->storeElevation) {
    r->elevationColumn = static_cast<int>(fields.size());
    newtable::AddField(&fields, Res(kTextElevationColumn, "Elevation").c_str(), kTagFloat, 8, 0);
  }
  if (fields.empty()) {
    r->idColumn = 0;
    newtable::AddField(&fields, Res(kTextIdColumn, "ID").c_str(), kTagInteger, 4, 0);
  }
  fill->table = newtable::MakeTable(name, target, fields, std::string(), 0);
  if (!fill->table) return false;
  if (!CreateMapForTable(name, &r->cs)) return false;
  if (TableRecord *t = newtable::FindTableAny(name)) fill->table = t;
  return newtable::BeginFill(fill) != 0;
}

// The name a pass's table is opened under: its file's, cut to a table name's length.
std::string PassTableName(const Pass &pass) {
  char name[kMaxPath];
  TableNameFromPath(pass.target.c_str(), name);
  name[31] = '\0';
  return name;
}

// Reads the pass's layers into a new table made under the target's working names
// (`replacing`), and closes it there: the caller moves every pass's table in at once.
int RunPass(const char *dxfPath, const DxfImportOptions &o, const Pass &pass, newtable::ReplacingTable *replacing) {
  Reader r;
  r.options = &o;
  r.path = dxfPath;
  r.attributeData = pass.attributeData;
  r.blocksAsRegions = pass.blocksAsRegions;
  r.segmentsPerCircle = GetCurveResolution() > 0 ? GetCurveResolution() : 72;
  if (!BeginReading(&r)) {
    ReportCode(&r);
    return 0;
  }
  // Layers of this pass; a chosen layer the file lacks is a warning.
  for (Layer &l : r.layers) l.thisPass = pass.layers.empty() || pass.layers.count(UpperName(l.name)) > 0;
  for (const std::string &name : pass.layers) {
    bool found = false;
    for (const Layer &l : r.layers) found = found || UpperName(l.name) == name;
    if (!found) {
      r.code = kWarnLayerMissing;
      for (const DxfImportLayer &l : o.layers)
        if (UpperName(l.name) == name) r.codeText = l.name;
      ReportCode(&r);
    }
  }
  // The mapping: the drawing's extents onto themselves unless a transform was given.
  if (o.transformGiven) {
    std::copy(o.source, o.source + 4, r.source);
    std::copy(o.dest, o.dest + 4, r.dest);
  } else {
    std::copy(r.extents, r.extents + 4, r.source);
    std::copy(r.extents, r.extents + 4, r.dest);
  }
  r.mirror = o.autoFlip;
  if (o.coordSysGiven) {
    r.cs = o.coordSys;
  } else {
    DblRect bounds{};
    CoordSysBounds(r.dest, &bounds);
    CoordSysParams params{};
    ClearCoordSysParams(&params);
    SetNonEarthParams(&params, 7, 1);
    MakeCoordSysBounded(&r.cs, kProjNonEarth, &params, &bounds);
  }
  // Blocks, then with attribute data the columns the entities' attributes need.
  if (!ReadBlocksSection(&r)) {
    ReportCode(&r);
    return 0;
  }
  if (r.code == kWarnNoBlocks) {
    ReportCode(&r);
    r.attributeData = false;
  }
  if (!FindEntities(&r)) {
    ReportCode(&r);
    return 0;
  }
  const GroupReader::Mark entities = r.groups.Where();
  if (r.attributeData) {
    if (!ReadEntities(&r, true)) {
      ReportCode(&r);
      return 0;
    }
    r.groups.GoTo(entities);
    r.groups.ClearError();
  }
  // The table: made beside an existing one, which stays as it was until the rows are in.
  const std::string tableName = PassTableName(pass);
  const char *name = tableName.c_str();
  if (newtable::FindTableAny(name) || FindVFileByPath(pass.target.c_str(), kKindTable)) {
    PostError(4, kMsgImportTargetOpen, pass.target.c_str(), nullptr);
    return 0;
  }
  if (IsTableNameInUse(name, 1)) return 0;
  if (!replacing->Begin(pass.target)) return 0;
  newtable::TableFill fill;
  r.fill = &fill;
  bool ok = MakeTable(&r, replacing->Made(), name, &fill);
  if (ok) ok = ReadEntities(&r, false);
  if (!ok && r.code && r.code != 1002) ReportCode(&r);
  const bool saved = fill.storage ? newtable::EndFill(&fill) != 0 : false;
  if (!ok || !saved) {
    newtable::CloseIfOpen(fill.table ? newtable::FindTableAny(name) : nullptr);
    replacing->Discard();
    if (ok && !GetLastErrorCode()) PostError(4, kMsgImportTargetOpen, pass.target.c_str(), nullptr);
    return 0;
  }
  if (TableRecord *t = newtable::FindTableAny(name)) CloseTable(t);
  return 1;
}

}  // namespace

std::string DefaultDxfLayerTarget(const char *dxfPath, const std::string &layer, int prefixLength) {
  const std::string path = dxfPath ? dxfPath : "";
  const std::string folder = newtable::Folder(path.c_str());
  std::string base = path.substr(folder.size());
  std::size_t dot = base.find('.');
  std::string stem = dot == std::string::npos ? base.substr(0, 8) : base.substr(0, dot);
  std::string file;
  if (layer == Res(kTextDefaultLayer, "0")) {
    file = stem.size() < 8 ? stem + "0" : stem.substr(0, 7) + "0";
  } else if (prefixLength >= 0) {
    const std::string prefix = stem.substr(0, static_cast<std::size_t>(prefixLength));
    file = prefix + layer.substr(0, 32 - std::min<std::size_t>(32, prefix.size()));
  } else {
    file = layer.substr(0, 32);
  }
  // Characters a file name cannot hold become "_".
  for (char &c : file)
    if (std::strchr("\\/:*?\"<>|. ", c)) c = '_';
  return folder + file + ".tab";
}

int ListDxfFile(const char *dxfPath, DxfFileListing *out) {
  if (!out) return 0;
  *out = DxfFileListing{};
  DxfImportOptions o;
  Reader r;
  r.options = &o;
  r.path = dxfPath ? dxfPath : "";
  if (!r.groups.Open(r.path.c_str())) {
    r.code = kErrOpen;
    r.codeText = r.path;
    ReportCode(&r);
    return 0;
  }
  r.warningsOff = true;
  // A header, class list or layer table that cannot be read is said, never listed as a
  // drawing of no layers.
  int failure = 0;
  if (!ReadHeaderSection(&r) || (r.code = 0, !SkipClassesSection(&r))) {
    failure = r.groups.Error() == kErrEndOfFile ? kErrRead : r.groups.Error();
  } else {
    r.groups.ClearError();
    r.code = 0;
    if (!ReadTablesSection(&r, false)) failure = kErrBadTables;
  }
  if (failure) {
    r.code = failure;
    r.codeLine = r.groups.ErrorLine() ? r.groups.ErrorLine() : r.groups.Line();
    r.warningsOff = false;
    ReportCode(&r);
    return 0;
  }
  for (const Layer &l : r.layers) out->layers.push_back(l.name);
  out->version = r.version;
  std::copy(r.extents, r.extents + 4, out->extents);
  return 1;
}

int ImportDxfFile(const char *dxfPath, const DxfImportOptions &o) {
  if (!dxfPath || !*dxfPath) return 0;
  // The passes: one per distinct target, in the order of the layers.
  std::vector<Pass> passes;
  std::string mainTarget = o.target;
  if (mainTarget.empty()) {
    char t[kMaxPath];
    strcpyn(t, dxfPath, sizeof t);
    ReplaceExtension(t, ".TAB");
    mainTarget = t;
  }
  if (o.layers.empty()) {
    Pass p;
    p.target = mainTarget;
    p.attributeData = o.attributeData;
    p.blocksAsRegions = o.blocksAsRegions;
    passes.push_back(p);
  } else {
    for (const DxfImportLayer &l : o.layers) {
      const std::string target = !l.target.empty() ? l.target : !o.target.empty() ? o.target
                                 : DefaultDxfLayerTarget(dxfPath, l.name, o.prefixLength);
      Pass *p = nullptr;
      for (Pass &q : passes)
        if (q.target == target) p = &q;
      if (!p) {
        passes.push_back(Pass{});
        p = &passes.back();
        p->target = target;
        p->attributeData = l.attributeData >= 0 ? l.attributeData != 0 : o.attributeData;
        p->blocksAsRegions = l.blocksAsRegions >= 0 ? l.blocksAsRegions != 0 : o.blocksAsRegions;
      }
      p->layers.insert(UpperName(l.name.substr(0, 31)));
    }
  }
  // Nothing is read while a target exists and Overwrite was not given.
  if (!o.overwrite)
    for (const Pass &p : passes)
      if (newtable::AnyFileOf(p.target)) {
        PostError(4, kMsgDxfTargetExists, p.target.c_str(), nullptr);
        return 0;
      }
  // Each table opens under its file's name: two targets of one name (in two folders) would
  // leave the second unopened once both were in.
  for (std::size_t i = 0; i < passes.size(); ++i)
    for (std::size_t k = 0; k < i; ++k)
      if (StringsEqualNoCase(PassTableName(passes[k]).c_str(), PassTableName(passes[i]).c_str())) {
        PostError(4, kMsgImportTargetOpen, passes[i].target.c_str(), nullptr);
        return 0;
      }
  // Every table is made whole beside its target first; a pass that fails removes what the
  // earlier ones made, and every old table stays as it was.
  std::vector<std::unique_ptr<newtable::ReplacingTable>> made;
  for (const Pass &p : passes) {
    made.push_back(std::make_unique<newtable::ReplacingTable>());
    if (!RunPass(dxfPath, o, p, made.back().get())) return 0;
  }
  // Then the tables move in over the old ones as one, whichever folders they lie in (a
  // layer's own Into): a run killed on the way leaves every old table there (put back by
  // the next open in any of their folders) or every new one, never some of each. A single
  // table takes the way of a copy.
  std::vector<newtable::ReplacingTable *> together;
  for (const auto &m : made) together.push_back(m.get());
  if (!(together.size() == 1 ? together[0]->MoveIn() : newtable::ReplacingTable::MoveInTogether(together)))
    return 0;
  // Opened again, the tables see their rows as any table does.
  for (const Pass &p : passes)
    if (!OpenTableByFile(p.target.c_str(), PassTableName(p).c_str(), 0, 0, 0, 0)) return 0;
  return 1;
}

}  // namespace cv::dxf

namespace cv {
int ImportDxfFile(const char *dxfPath, const DxfImportOptions &options) { return dxf::ImportDxfFile(dxfPath, options); }
int ListDxfFile(const char *dxfPath, DxfFileListing *out) { return dxf::ListDxfFile(dxfPath, out); }
std::string DefaultDxfLayerTarget(const char *dxfPath, const std::string &layer, int prefixLength) {
  return dxf::DefaultDxfLayerTarget(dxfPath, layer, prefixLength);
}
}  // namespace cv
