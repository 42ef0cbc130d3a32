// Running a query: deciding what kind of table it becomes, pairing the tables of a join,
// scanning the joined rows and keeping the result.
//
// The scan is a nested loop over the From tables. The first table is read row by row;
// each further table gives candidates for the current rows of the tables before it: an
// equality join looks the left value up in a table of the right column's values made
// once per query, a geographic join searches the right table's objects within the left
// object's bounding rectangle (in the right table's coordinate system) and keeps those
// that pass the operator. A full set of current rows is a result row when the whole
// condition holds. Results keep one row id per member storage (a view's row map);
// grouped results are accumulated per group key and written to a storage of the
// query's own.
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>

#include "tables/column_key.h"
#include "language/expressions/condition_planning.h"
#include "coordsys/coordsys.h"
#include "tables/key_lookup.h"
#include "tables/map_file/map_file.h"
#include "foundation/error_stack.h"
#include "tables/index_file.h"
#include "foundation/vfile.h"
#include "language/expressions/expression.h"
#include "foundation/mbstring.h"
#include "foundation/paths.h"
#include "foundation/memory_handle.h"
#include "language/expressions/name_binding.h"
#include "coordsys/object_extent.h"
#include "objects/object_record.h"
#include "tables/rows/object_session.h"
#include "tables/rows/object_store.h"
#include "objects/object_values.h"
#include "tables/open_tables.h"
#include "dialogs/progress_meter.h"
#include "queries/queries.h"
#include "foundation/message_ids.h"
#include "queries/query_internal.h"
#include "tables/rows/row_fetch.h"
#include "tables/rows/row_object_reads.h"
#include "tables/rows/row_read_columns.h"
#include "objects/spatial_aggregate.h"
#include "queries/spatial_join_order.h"
#include "tables/sources/table_source.h"

namespace cv {

void ShowMessageFormatted(unsigned id, const char *arg0, const char *arg1);

namespace {

// Sorts the rows an index found. An index gives the entries of one key mostly in the order
// of their rows, a few at the end out of it (a key's run that spans a node added later):
// the sorted part is kept as it is and the rest sorted and merged into it, where sorting
// the whole list (such a list is a poor case of the library's sort) cost a tenth of a
// millisecond for a thousand rows.
void SortRowIds(std::vector<std::int32_t> *rows) {
  const auto sortedUntil = std::is_sorted_until(rows->begin(), rows->end());
  if (sortedUntil == rows->end()) return;
  std::sort(sortedUntil, rows->end());
  std::inplace_merge(rows->begin(), sortedUntil, rows->end());
}

int g_interrupted = 0;
int g_reorderJoins = 1;

// One adjacent pair of a join.
struct JoinPair {
  std::uint8_t op = 0;                // 20 equality, 31..35 geographic
  MemHandle leftCode = nullptr;       // the left column (equality)
  MemHandle rightCode = nullptr;      // the right column (equality)
  std::unordered_map<std::string, std::vector<std::int32_t>> rightRows;
  bool indexed = false;
  CoordTransform transform{};
  bool transformed = false;
  // Both tables in longitude and latitude (a datum apart at most): a rectangle of one
  // maps into the other as a nearly unmoved rectangle.
  bool bothLongLat = false;
  // The first table in longitude and latitude, the second projected: the pair is decided
  // in the first table's system, the second's objects moved into it. Every projected
  // position has a longitude and latitude, while an object far from a projection's
  // centre has no position in it, so this direction meets every object.
  bool inFirstSystem = false;
  // Decided in the first table's system: the rectangle each object of the second has
  // there, by row id, made when the object is first moved (`backKnown` 1: made, 2: the
  // object has no position there). Each row of the first table meets every object of the
  // second, and most of them are far from it: their rectangles tell so without moving
  // them again.
  std::vector<IntRect> backRects;
  std::vector<std::uint8_t> backKnown;
};

// The keys of the groups found, side by side in the order found (a key may be of any
// length), and an open-addressing table of their hashes that finds a key's group: a row's
// key is looked up where it was built, without a copy of its own.
class GroupKeys {
 public:
  void Clear() {
    keys_.clear();
    ends_.clear();
    hashes_.clear();
    slots_.clear();
  }
  // The group of the key (length bytes); a key not seen before becomes the next group and
  // sets *fresh.
  bool Find(const std::uint8_t *key, std::size_t length, std::size_t *group, bool *fresh) {
    const std::uint64_t hash = Hash(key, length);
    const std::size_t count = hashes_.size();
    if (slots_.empty() || (count + 1) * 2 > slots_.size()) Grow();
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t i = static_cast<std::size_t>(hash) & mask;; i = (i + 1) & mask) {
      const std::uint32_t slot = slots_[i];
      if (slot == 0) {
        slots_[i] = static_cast<std::uint32_t>(count + 1);
        hashes_.push_back(hash);
        keys_.insert(keys_.end(), key, key + length);
        ends_.push_back(keys_.size());
        *group = count;
        *fresh = true;
        return true;
      }
      const std::size_t g = slot - 1;
      if (hashes_[g] != hash) continue;
      const std::size_t start = g ? ends_[g - 1] : 0;
      if (ends_[g] - start == length && std::memcmp(keys_.data() + start, key, length) == 0) {
        *group = g;
        *fresh = false;
        return true;
      }
    }
  }

 private:
  static std::uint64_t Hash(const std::uint8_t *key, std::size_t length) {
    std::uint64_t h = 0x9E3779B97F4A7C15ull ^ length;
    std::size_t i = 0;
    for (; i + 8 <= length; i += 8) {
      std::uint64_t word = 0;
      std::memcpy(&word, key + i, 8);
      h = (h ^ word) * 0xBF58476D1CE4E5B9ull;
      h ^= h >> 31;
    }
    if (i < length) {
      std::uint64_t word = 0;
      std::memcpy(&word, key + i, length - i);
      h = (h ^ word) * 0xBF58476D1CE4E5B9ull;
    }
    h ^= h >> 29;
    h *= 0x94D049BB133111EBull;
    return h ^ (h >> 32);
  }
  void Grow() {
    std::vector<std::uint32_t> slots(slots_.empty() ? 64 : slots_.size() * 2, 0);
    const std::size_t mask = slots.size() - 1;
    for (std::size_t g = 0; g < hashes_.size(); ++g) {
      std::size_t i = static_cast<std::size_t>(hashes_[g]) & mask;
      while (slots[i] != 0) i = (i + 1) & mask;
      slots[i] = static_cast<std::uint32_t>(g + 1);
    }
    slots_.swap(slots);
  }

  std::vector<std::uint8_t> keys_;
  std::vector<std::size_t> ends_;     // where each group's key ends in keys_
  std::vector<std::uint64_t> hashes_;
  std::vector<std::uint32_t> slots_;  // a group + 1, or 0 for none
};

struct Scan {
  QueryBuild *build = nullptr;
  TableRecord *query = nullptr;
  int sourceCount = 0;
  TableRecord *sources[kMaxSourceTables] = {};
  int firstMember[kMaxSourceTables] = {};
  int memberCounts[kMaxSourceTables] = {};
  std::vector<JoinPair> pairs;
  // The condition the scan tests: the query's, or a copy without the geographic join
  // conditions that the candidates' own test already decided (null: none left).
  MemHandle scanCondition = nullptr;
  bool ownCondition = false;
  // That condition compiled for the quick test (column buffers read in place).
  ScanCondition quick;
  // Per result column, the column buffer it reads when it is one stored column.
  std::vector<const Value *> directColumns;
  // Per result column, the row's object and the function when it is the x or y of the
  // row's point (CentroidX, CentroidY): read without the expression's evaluation.
  std::vector<std::pair<void *, int>> pointColumns;
  // The first table's rows an index gave (the scan reads only these), when planned.
  bool indexed = false;
  // The index's entries answer the whole query: its equality was the whole condition and
  // the result only counts the rows (as a covering index does).
  bool indexCovers = false;
  // Otherwise each row the index found is held against the key it was found by as the
  // scan reads it: a row of another key, or one that cannot be read, shows the index out
  // of step (`indexDamaged`), and the query runs again without it.
  struct IndexCheck {
    bool on = false;
    std::uint8_t column = 0;
    int decimals = 0;
    IndexFile *file = nullptr;
    IndexKey rowKey{};
    std::vector<std::uint8_t> key;
  } indexCheck;
  bool indexDamaged = false;
  std::vector<std::int32_t> firstRows;
  // Results.
  RowMapStore rowMap;
  // Ordered results: their rows gather here (not in rowMap) until the scan ends.
  OrderSorter sorter;
  long rows = 0;
  long polled = 0;
  bool stopped = false;
  bool failed = false;
  // Grouping.
  struct Group {
    std::vector<Value> values;    // one per result column
    std::vector<double> weights;  // WtAvg running weight totals
    // The spatial aggregates' objects so far, per result column (null for the others).
    std::vector<std::unique_ptr<SpatialAggregate>> spatial;
    long count = 0;
  };
  GroupKeys groupKeys;
  std::vector<std::uint8_t> groupKey;   // the current row's, kept for its room
  // Per group key item, the column buffer it reads when it is one stored column.
  std::vector<const Value *> directKeys;
  // The system the spatial aggregates make their objects in: the first source table's
  // that has objects (else the first object's), known from the first object on.
  bool haveSpatialCs = false;
  CoordSys spatialCs{};
  std::vector<Group> groups;
};

// ---- Condition leaves ----------------------------------------------------------------------------------

// A node of the condition's postfix code as the join planner sees it.
struct CodeNode {
  std::uint8_t op = 0;             // operator, or 241 for an operand
  std::uint8_t kind = 0;           // operand kind
  std::uint16_t data = 0;          // operand data offset
  int left = -1, right = -1;
  std::uint32_t start = 0;         // first byte of the node's span in the code
  std::uint32_t end = 0;           // past its last byte (its own token)
};

// The nodes of the code (operands and operators); false for a form not understood.
bool BuildCodeNodes(const ExpressionCode *code, std::vector<CodeNode> *nodes, int *root) {
  std::vector<int> stack;
  const ExpressionCode *p = code;
  for (;;) {
    std::uint8_t byte = 0;
    std::uint16_t word = 0;
    while (*p == kOpNop) ++p;
    const auto tokenStart = static_cast<std::uint32_t>(p - code);
    const std::uint8_t op = ReadExpressionCode(&p, &byte, &word);
    if (op == kOpEnd) break;
    CodeNode n;
    n.op = op;
    n.start = tokenStart;
    n.end = static_cast<std::uint32_t>(p - code);
    const int pops = ExpressionOperandCount(op, byte, word);
    if (pops < 0) return false;
    if (op == kOpOperand) {
      n.kind = byte;
      n.data = word;
    }
    if (static_cast<int>(stack.size()) < pops) return false;
    if (pops > 0) n.start = (*nodes)[static_cast<std::size_t>(stack[stack.size() - static_cast<std::size_t>(pops)])].start;
    if (pops == 2) {
      n.right = stack.back();
      stack.pop_back();
      n.left = stack.back();
      stack.pop_back();
    } else {
      for (int i = 0; i < pops; ++i) stack.pop_back();
    }
    nodes->push_back(n);
    stack.push_back(static_cast<int>(nodes->size()) - 1);
  }
  if (stack.size() != 1) return false;
  *root = stack.back();
  return true;
}

// The source table that an operand reads: a column of a member storage or a table's
// object. -1 when the operand is of neither kind.
int SourceOfOperand(const Scan &s, const ExpressionCode *code, const CodeNode &n,
                    TableStorage **storage, std::uint8_t *column) {
  if (n.op != kOpOperand) return -1;
  void *ref = ReadCodeRef(code + n.data);
  if (n.kind == kOperandColumn) {
    *storage = static_cast<TableStorage *>(ref);
    *column = code[n.data + kExprRefSize];
    for (int i = 0; i < s.sourceCount; ++i)
      for (int m = 0; m < s.memberCounts[i]; ++m)
        if (s.query->members[s.firstMember[i] + m] == *storage) return i;
    return -1;
  }
  if (n.kind == kOperandRowObject) {
    auto *t = static_cast<TableRecord *>(ref);
    for (int i = 0; i < s.sourceCount; ++i)
      if (s.sources[i] == t) return i;
    TableStorage *objects = GetTableSourceRecord(t);
    for (int i = 0; i < s.sourceCount; ++i)
      for (int m = 0; m < s.memberCounts[i]; ++m)
        if (objects && s.query->members[s.firstMember[i] + m] == objects) return i;
  }
  return -1;
}

int MakeStoredColumnCode(MemHandle *code, TableStorage *storage, std::uint8_t column) {
  if (!MakeColumnExpression(code, storage, column)) return 0;
  static_cast<std::uint8_t *>(*code)[1] = kOperandColumn;
  return 1;
}

void FreePairs(Scan *s) {
  for (JoinPair &p : s->pairs) {
    ffree2(&p.leftCode);
    ffree2(&p.rightCode);
  }
  s->pairs.clear();
}

// Whether two sources of the scan read into one storage.
bool SourcesShareStorage(const Scan &s, int a, int b) {
  for (int m = 0; m < s.memberCounts[a]; ++m)
    for (int n = 0; n < s.memberCounts[b]; ++n)
      if (s.query->members[s.firstMember[a] + m] == s.query->members[s.firstMember[b] + n]) return true;
  return false;
}

// Pairs the adjacent tables of a join from the And-tree of the condition.
int PlanJoin(Scan *s) {
  const auto *code = static_cast<const ExpressionCode *>(s->query->condition);
  std::vector<CodeNode> nodes;
  int root = -1;
  s->pairs.assign(static_cast<std::size_t>(s->sourceCount - 1), JoinPair{});
  if (!code || !BuildCodeNodes(code, &nodes, &root)) {
    PostError(4, kMsgJoinConditionUnusable, nullptr, nullptr);
    return 0;
  }
  std::vector<std::pair<int, int>> walk{{root, -1}};  // node, its And parent
  std::vector<std::pair<int, int>> decided;            // geographic leaves used by pairs
  while (!walk.empty()) {
    const int index = walk.back().first;
    const int parent = walk.back().second;
    const CodeNode n = nodes[static_cast<std::size_t>(index)];
    walk.pop_back();
    if (n.op == kOpAnd) {
      walk.push_back({n.right, index});
      walk.push_back({n.left, index});
      continue;
    }
    const bool equality = n.op == kOpEqual;
    const bool spatial = n.op >= kOpWithin && n.op <= kOpEntirelyWithin;
    if (!equality && !spatial) continue;
    const CodeNode &a = nodes[static_cast<std::size_t>(n.left)];
    const CodeNode &b = nodes[static_cast<std::size_t>(n.right)];
    if (equality && (a.kind != kOperandColumn || b.kind != kOperandColumn)) continue;
    if (spatial && (a.kind != kOperandRowObject || b.kind != kOperandRowObject)) continue;
    TableStorage *sa = nullptr, *sb = nullptr;
    std::uint8_t ca = 0, cb = 0;
    int ia = SourceOfOperand(*s, code, a, &sa, &ca);
    int ib = SourceOfOperand(*s, code, b, &sb, &cb);
    if (ia < 0 || ib < 0 || ia == ib) continue;
    std::uint8_t op = n.op;
    if (ib < ia) {
      std::swap(ia, ib);
      std::swap(sa, sb);
      std::swap(ca, cb);
      op = MirrorSpatialOperator(op);
    }
    if (ib - ia != 1) {
      PostError(4, kMsgJoinNotAdjacent, nullptr, nullptr);
      PostError(4, kMsgJoinConditionUnusable, nullptr, nullptr);
      return 0;
    }
    JoinPair &p = s->pairs[static_cast<std::size_t>(ia)];
    if (p.op) continue;  // the first condition of a pair is the one used
    p.op = op;
    if (spatial) decided.push_back({index, parent});
    if (equality && (!MakeStoredColumnCode(&p.leftCode, sa, ca) ||
                     !MakeStoredColumnCode(&p.rightCode, sb, cb)))
      return 0;
  }
  for (int i = 0; i + 1 < s->sourceCount; ++i) {
    if (!s->pairs[static_cast<std::size_t>(i)].op) {
      PostError(4, kMsgJoinPairMissing, s->sources[i]->name, s->sources[i + 1]->name);
      PostError(4, kMsgJoinConditionUnusable, nullptr, nullptr);
      return 0;
    }
  }
  // The scan's copy of the condition leaves out the geographic join conditions: each
  // leaf and the And that joins it become no-operation bytes, so the And's other side
  // stands in its place.
  if (!decided.empty()) {
    auto *copy = static_cast<std::uint8_t *>(DuplicateBlock(code));
    if (!copy) return 0;
    s->scanCondition = copy;
    s->ownCondition = true;
    for (const auto &[leaf, parent] : decided) {
      if (parent < 0) {
        ffree2(&s->scanCondition);
        break;
      }
      const CodeNode &l = nodes[static_cast<std::size_t>(leaf)];
      std::memset(copy + l.start, kOpNop, l.end - l.start);
      copy[nodes[static_cast<std::size_t>(parent)].end - 1] = kOpNop;
    }
  }
  return 1;
}

// The key under which an equality join finds a value: numbers by their double, texts
// normalised; the whole condition still decides each candidate.
std::string EqualityKey(const Value &v) {
  std::uint8_t bytes[kMaxQueryKeyWidth + 1] = {};
  double d = 0;
  if (IsNumberTag(v.tag) && ValueToDouble(&v, &d)) {
    Value f{};
    f.tag = kTagFloat;
    f.u.number = d;
    EncodeSortValue(&f, bytes, 8, 0);
    return std::string(reinterpret_cast<char *>(bytes), 8);
  }
  EncodeSortValue(&v, bytes, kMaxQueryKeyWidth, 0);
  return std::to_string(v.tag == kTagFixedChar || IsStringTag(v.tag) ? 1 : v.tag) + ":" +
         std::string(reinterpret_cast<char *>(bytes));
}

bool PollBreak(Scan *s) {
  if (++s->polled % 64) return false;
  if (!PollUserBreak()) return false;
  g_interrupted = 1;
  s->stopped = true;
  ShowMessageFormatted(kMsgQueryBroken, nullptr, nullptr);
  return true;
}

int PreparePairs(Scan *s) {
  for (int i = 0; i + 1 < s->sourceCount; ++i) {
    JoinPair &p = s->pairs[static_cast<std::size_t>(i)];
    TableRecord *right = s->sources[i + 1];
    if (p.op == kOpEqual) {
      const std::int32_t n = GetTableRowCount(right);
      for (std::int32_t r = 1; r <= n; ++r) {
        // The keys of a large table take a while: a break stops the query here too.
        if (PollBreak(s)) return 1;
        if (!FetchRow(right, kFetchRow, r)) continue;
        Value v{};
        if (EvaluateExpression(static_cast<const ExpressionCode *>(p.rightCode), &v))
          p.rightRows[EqualityKey(v)].push_back(r);
        FreeValue(&v);
      }
    } else {
      CoordSys a{}, b{};
      if (GetTableCoordSys(s->sources[i], &a) && GetTableCoordSys(right, &b)) {
        InitCoordTransform(&p.transform, &a, &b);
        p.transformed = !TransformIsIdentity(&p.transform);
        p.bothLongLat = a.projectionType == kProjLongLat && b.projectionType == kProjLongLat &&
                        !p.transform.swapped;
        p.inFirstSystem = p.transformed && a.projectionType == kProjLongLat &&
                          b.projectionType != kProjLongLat && b.projectionType != kProjNonEarth;
      }
    }
  }
  return 1;
}

// ---- Results -------------------------------------------------------------------------------------------

void FreeGroups(Scan *s) {
  for (Scan::Group &g : s->groups)
    for (Value &v : g.values) FreeValue(&v);
  s->groups.clear();
  s->groupKeys.Clear();
}

int EvaluateNumber(const ExpressionCode *code, double *out) {
  *out = 0;
  if (!code) return 0;
  Value v{};
  int ok = EvaluateExpression(code, &v);
  if (ok && !ValueToDouble(&v, out)) ok = 0;
  FreeValue(&v);
  return ok;
}

// Min and Max of a text, date, time, datetime or large integer column keep a value of
// the column's own type, compared as the language compares them: a number is no measure
// of a name, and a datetime (17 digits) or a large integer does not fit a double's
// 53 bits, so its extreme would lose its last digits and compare equal to its neighbours.
bool ExtremeKeepsType(std::uint16_t agg, unsigned type) {
  if (agg != kAggregateMin && agg != kAggregateMax) return false;
  return type == kTagChar || type == kTagDate || type == kTagTime || type == kTagDateTime ||
         type == kTagLargeInt;
}

int AccumulateTypedExtreme(const ExpressionCode *code, unsigned type, bool max, bool fresh, Value *slot) {
  Value v{};
  if (!EvaluateExpression(code, &v)) {
    FreeValue(&v);
    return 0;
  }
  Value typed{};
  const int converted = v.tag == type ? DuplicateValue(&typed, &v) : ConvertValueToTag(&typed, &v, type, 0);
  FreeValue(&v);
  if (!converted) {
    FreeValue(&typed);
    return 0;
  }
  int order = 0;
  if (!fresh && !CompareValues(&typed, slot, &order, 1)) {
    FreeValue(&typed);
    return 0;
  }
  if (fresh || (max ? order > 0 : order < 0)) {
    FreeValue(slot);
    *slot = typed;
  } else {
    FreeValue(&typed);
  }
  return 1;
}

// The system of the spatial aggregates' results (*cs): the first source's with objects,
// else the object's own.
void SpatialResultSystem(Scan *s, const CoordSys &objectCs) {
  if (s->haveSpatialCs) return;
  s->haveSpatialCs = true;
  for (int i = 0; i < s->sourceCount; ++i)
    if (GetTableCoordSys(s->sources[i], &s->spatialCs)) return;
  s->spatialCs = objectCs;
}

// A spatial aggregate's step for the current row: its object (a row without one gives
// nothing) into the group's aggregate, made at the group's first row (AggregateBuffer's
// settings are read there).
int AccumulateSpatial(Scan *s, Scan::Group &g, int column, bool fresh) {
  QueryBuild *b = s->build;
  const std::size_t c = static_cast<std::size_t>(column);
  const int kind = SpatialKindOfAggregate(b->aggregates[c]);
  const char *name = SpatialAggregateName(kind);
  Value v{};
  if (!EvaluateExpression(static_cast<const ExpressionCode *>(s->query->columns[column].code), &v)) {
    FreeValue(&v);
    return 0;
  }
  ObjectHandle object = nullptr;
  CoordSys objectCs{};
  const unsigned problem = ObjectFromValue(&v, &object, &objectCs, nullptr);
  if (problem && problem != kMsgRowHasNoObject) PostObjectValueError(problem, &v, name, "1");
  FreeValue(&v);
  if (problem) return problem == kMsgRowHasNoObject ? 1 : 0;
  SpatialResultSystem(s, objectCs);
  if (fresh || !g.spatial[c]) {
    SpatialBufferSettings buffer;
    if (kind == kSpatialBuffer) {
      const auto &args = b->bufferArgs[c];
      Value unit{};
      double resolution = 0;
      int ok = EvaluateNumber(static_cast<const ExpressionCode *>(args[0]), &resolution) &&
               EvaluateNumber(static_cast<const ExpressionCode *>(args[1]), &buffer.width) &&
               EvaluateExpression(static_cast<const ExpressionCode *>(args[2]), &unit);
      if (ok && unit.tag != kTagChar) {
        Value text{};
        ConvertValueToTag(&text, &unit, kTagChar, 0);
        FreeValue(&unit);
        unit = text;
      }
      if (ok && !UnitFromKeyword(unit.tag == kTagChar ? GetValueString(&unit) : "", &buffer.units)) {
        PostError(4, kMsgUnknownUnit, unit.tag == kTagChar ? GetValueString(&unit) : "", nullptr);
        ok = 0;
      }
      FreeValue(&unit);
      buffer.resolution = static_cast<std::int32_t>(std::lround(resolution));
      if (!ok || !CheckSpatialBufferSettings(buffer)) {
        FreeObject(&object);
        return 0;
      }
    }
    g.spatial[c] = std::make_unique<SpatialAggregate>(kind, s->spatialCs, buffer);
  }
  const int added = g.spatial[c]->Add(object, objectCs);
  FreeObject(&object);
  return added;
}

int AccumulateGroup(Scan *s) {
  QueryBuild *b = s->build;
  const int columns = s->query->columnCount;
  bool fresh = false;
  std::size_t index = 0;
  if (b->group.count) {
    std::vector<std::uint8_t> &key = s->groupKey;
    key.clear();
    for (int i = 0; i < b->group.count; ++i) {
      const QueryKeyItem &item = b->group.items[i];
      if (const Value *direct = s->directKeys[static_cast<std::size_t>(i)]) {
        AppendGroupKeyValue(direct, item.width, &key);
      } else {
        Value v{};
        if (!EvaluateExpression(item.code, &v)) {
          FreeValue(&v);
          return 0;
        }
        if (v.tag == kTagRowObject) GetRowObjectValue(&v);
        AppendGroupKeyValue(&v, item.width, &key);
        FreeValue(&v);
      }
    }
    if (!s->groupKeys.Find(key.data(), key.size(), &index, &fresh)) return 0;
  } else {
    // Aggregates without Group By: one group, no key to build or look up.
    fresh = s->groups.empty();
  }
  if (fresh) {
    index = s->groups.size();
    s->groups.emplace_back();
    Scan::Group &g = s->groups.back();
    g.values.assign(static_cast<std::size_t>(columns), Value{});
    g.weights.assign(static_cast<std::size_t>(columns), 0.0);
    g.spatial.resize(static_cast<std::size_t>(columns));
  }
  Scan::Group &g = s->groups[index];
  const double n = static_cast<double>(g.count);
  for (int c = 0; c < columns; ++c) {
    const std::uint16_t agg = b->aggregates[static_cast<std::size_t>(c)];
    const auto *code = static_cast<const ExpressionCode *>(s->query->columns[c].code);
    Value &slot = g.values[static_cast<std::size_t>(c)];
    if (agg == kAggregateNone) {
      if (fresh) {
        Value v{};
        if (!EvaluateExpression(code, &v)) {
          FreeValue(&v);
          return 0;
        }
        if (v.tag == kTagRowObject) GetRowObjectValue(&v);
        slot = v;
      }
      continue;
    }
    if (agg == kAggregateCount) {
      slot.tag = kTagInteger;
      slot.u.integer = static_cast<std::int32_t>(g.count + 1);
      continue;
    }
    if (SpatialKindOfAggregate(agg)) {
      if (!AccumulateSpatial(s, g, c, fresh)) return 0;
      continue;
    }
    if (ExtremeKeepsType(agg, s->query->columns[c].type)) {
      if (!AccumulateTypedExtreme(code, s->query->columns[c].type, agg == kAggregateMax, fresh, &slot)) return 0;
      continue;
    }
    double v = 0;
    const Value *direct = s->directColumns[static_cast<std::size_t>(c)];
    const auto &point = s->pointColumns[static_cast<std::size_t>(c)];
    if (direct && IsNumberTag(direct->tag)) {
      if (!ValueToDouble(direct, &v)) return 0;
    } else if (point.second && RowPointCoordinate(point.first, point.second, &v) > 0) {
      // The row's point, as the function gives it; any other row takes the function's way.
    } else if (!EvaluateNumber(code, &v)) {
      return 0;
    }
    double &acc = slot.u.number;
    slot.tag = kTagFloat;
    switch (agg) {
      case kAggregateSum: acc = fresh ? v : acc + v; break;
      case kAggregateMin: acc = fresh || v < acc ? v : acc; break;
      case kAggregateMax: acc = fresh || v > acc ? v : acc; break;
      case kAggregateAvg: acc = fresh ? v : (n * acc + v) / (n + 1); break;
      case kAggregateWtAvg: {
        double w = 0;
        if (!EvaluateNumber(static_cast<const ExpressionCode *>(b->weights[static_cast<std::size_t>(c)]), &w))
          return 0;
        double &total = g.weights[static_cast<std::size_t>(c)];
        if (fresh) {
          acc = w != 0 ? v : 0;
          total = w;
        } else if (total + w != 0) {
          acc = (w * v + total * acc) / (total + w);
          total += w;
        } else {
          total += w;
        }
        break;
      }
      default: break;
    }
  }
  ++g.count;
  return 1;
}

// The current rows of all sources form a result row.
int EmitRow(Scan *s) {
  QueryBuild *b = s->build;
  ++s->rows;
  if (b->grouped) return AccumulateGroup(s);
  if (b->order.count) {
    std::uint8_t key[kMaxQueryKeyWidth + 1];  // BuildSortKey writes every byte of the width
    if (!BuildSortKey(&b->order, key)) return 0;
    std::int32_t ids[kMaxTableMembers] = {};
    for (int m = 0; m < s->query->memberCount; ++m) ids[m] = s->query->members[m]->currentRowId;
    return s->sorter.Add(key, ids);
  }
  for (int m = 0; m < s->query->memberCount; ++m)
    if (!s->rowMap.push_back(s->query->members[m]->currentRowId)) return 0;
  return 1;
}

int ConditionHolds(const Scan *s, int *ok) {
  *ok = 1;
  const auto *code = static_cast<const ExpressionCode *>(s->ownCondition ? s->scanCondition
                                                                         : s->query->condition);
  if (!code) return 1;
  const int quick = TestScanCondition(s->quick);
  if (quick >= 0) return quick;
  Value v{};
  if (!EvaluateExpression(code, &v)) {
    FreeValue(&v);
    *ok = 0;
    return 0;
  }
  const int truth = ValueIsNonZero(&v);
  FreeValue(&v);
  return truth;
}

int VisitLevel(Scan *s, int level);

// The errors (not warnings) on the error stack now, those past its room counted too.
int ErrorsStanding() {
  const ErrorStack *stack = GetErrorStack();
  if (!stack) return 0;
  const int stored = std::min<int>(stack->postCount, kErrorEntries);
  int errors = 0;
  for (int i = 0; i < stored; ++i)
    if (stack->entries[i].id != kErrorMarkerId && stack->entries[i].severity > kSeverityWarning) ++errors;
  if (stack->entryCount > stored) errors += stack->entryCount - stored;
  return errors;
}

int TryCandidate(Scan *s, int level, std::int32_t row) {
  // A deleted row is passed over; one whose read failed with an error fails the query,
  // whose result would otherwise lack it.
  const int read = FetchRowOfPass(s->sources[level], row);
  if (read < 0) s->failed = true;
  if (read <= 0) return read == 0 ? 1 : 0;
  return VisitLevel(s, level + 1);
}

// Reads a row the index found and tells whether its value makes the key it was found by.
bool RowHasIndexKey(Scan *s, std::int32_t row) {
  TableRecord *t = s->sources[0];
  Scan::IndexCheck &c = s->indexCheck;
  if (row < 1 || row > GetTableRowCount(t) || !FetchRow(t, kFetchRow, row)) return false;
  Value value{};
  const bool same = ReadOwnRowValue(t, c.column, &value) && MakeKeyValue(&value, &c.rowKey, c.decimals, c.file->normId) &&
                    EncodeIndexKey(&c.rowKey, nullptr) && c.rowKey.width == c.key.size() &&
                    std::memcmp(c.rowKey.bytes, c.key.data(), c.key.size()) == 0;
  FreeValue(&value);
  return same;
}

// Candidates of the right table of a geographic pair, tested with the operator.
int SpatialCandidates(Scan *s, int level, JoinPair &p) {
  TableRecord *left = s->sources[level - 1];
  TableRecord *right = s->sources[level];
  ObjectHandle leftObject = nullptr;
  if (!GetRowObjectTypeName(left, nullptr, 0, &leftObject) || !leftObject) return 1;
  auto *lo = reinterpret_cast<ObjectRecord *>(leftObject);
  if (p.transformed && !p.inFirstSystem) {
    // An object without a position in the right table's system meets nothing there.
    if (!ObjectHasPositionIn(lo, &p.transform.first, &p.transform.second)) {
      FreeObject(&leftObject);
      return 1;
    }
    TransformObject(lo, &p.transform);
  }
  RowCursor cursor;
  int result = 1;
  // Decided in the left table's system: its rectangle has no image in the right's system
  // to search by, so every object of the right table is a candidate.
  if (!(p.inFirstSystem ? RowCursorOpen(&cursor, right) : RowCursorOpenSearch(&cursor, right, &lo->mbr))) {
    FreeObject(&leftObject);
    return 1;
  }
  ObjectHandle handle = nullptr;
  ObjectRecord *candidate = nullptr;
  if (!NewObject(&handle, &candidate, kObjPoint, 0)) {
    RowCursorClose(&cursor);
    FreeObject(&leftObject);
    return 0;
  }
  std::vector<std::int32_t> rows;
  geom::s2_geometry leftGeometry;
  const bool prepared = p.op != kOpWithin && p.op != kOpContains && ObjectToGridGeometry(lo, &leftGeometry);
  PreparedObject leftForm;  // Intersects: the left object made ready once for its candidates
  while (RowCursorNext(&cursor, 1, candidate)) {
    if (p.inFirstSystem) {
      const std::size_t id = candidate->rowId;
      if (p.backKnown.empty()) {
        p.backKnown.assign(static_cast<std::size_t>(std::max<std::int32_t>(GetTableRowCount(right), 0)) + 1, 0);
        p.backRects.resize(p.backKnown.size());
      }
      std::uint8_t none = 0;  // a row id past the table's count is moved every time
      std::uint8_t &known = id < p.backKnown.size() ? p.backKnown[id] : none;
      if (known == 2) continue;
      if (known == 1) {
        const IntRect &m = p.backRects[id];
        if (m.x2 < lo->mbr.x1 || lo->mbr.x2 < m.x1 || m.y2 < lo->mbr.y1 || lo->mbr.y2 < m.y1) continue;
      }
      if (!ObjectHasPositionIn(candidate, &p.transform.second, &p.transform.first)) {
        known = 2;
        continue;
      }
      TransformObjectBack(candidate, &p.transform);
      known = 1;
      if (id < p.backRects.size()) p.backRects[id] = candidate->mbr;
      const IntRect &m = candidate->mbr;
      if (m.x2 < lo->mbr.x1 || lo->mbr.x2 < m.x1 || m.y2 < lo->mbr.y1 || lo->mbr.y2 < m.y1) continue;
    }
    const int hit = p.op == kOpIntersects
                        ? TestIntersectsPrepared(lo, &leftForm, candidate, nullptr)
                        : TestSpatialRelationPrepared(lo, prepared ? &leftGeometry : nullptr, candidate, p.op);
    if (hit) {
      std::int32_t row = RowIdToRowNumber(right, static_cast<std::int32_t>(candidate->rowId), nullptr);
      if (row > 0) rows.push_back(row);
    }
  }
  RowCursorClose(&cursor);
  FreeObject(&handle);
  FreeObject(&leftObject);
  std::sort(rows.begin(), rows.end());
  for (std::int32_t r : rows) {
    if (s->stopped || s->failed) break;
    if (!TryCandidate(s, level, r)) result = 0;
  }
  return result;
}

// A geographic join of two tables searches the larger through its spatial index once per
// row of the smaller, whichever of them is written first: when the first is the larger,
// its rows are found by searching with each object of the second, and the pairs found
// are then visited in the written join's order (the first table's rows, each with the
// second's in row order), so the result is the one the written order gives. Only for
// two tables in one coordinate system: the operator is then tested on the same objects
// either way (in the second table's system when the two differ). A pair decided in the
// first table's system is always searched this way: each object of the second, moved into
// the first's system, searches the first table's index by its own rectangle.
bool SearchFirstFromSecond(const Scan *s) {
  if (s->sourceCount != 2 || !g_reorderJoins) return false;
  const JoinPair &p = s->pairs[0];
  if (p.op == kOpEqual) return false;
  if (p.inFirstSystem) return true;
  if (p.transformed && !p.bothLongLat) return false;
  return GetTableRowCount(s->sources[1]) < GetTableRowCount(s->sources[0]);
}

// The rectangle of the first table's system that holds every position the second's
// rectangle covers: mapped back, and widened by twice the largest shift between the two
// systems at its corners and centre (a datum shift changes little over a rectangle), so
// no object the written order would find is missed; each candidate then passes the
// written order's own test of rectangles in the second's system.
IntRect SearchRectInFirst(const IntRect &second, const JoinPair &p) {
  if (!p.transformed) return second;
  IntRect back{};
  TransformRectBack(&second, &back, &p.transform);
  const IntPoint probes[5] = {{second.x1, second.y1}, {second.x2, second.y1}, {second.x1, second.y2},
                              {second.x2, second.y2}, {second.x1 / 2 + second.x2 / 2, second.y1 / 2 + second.y2 / 2}};
  IntPoint moved[5] = {};
  TransformPointsBack(probes, moved, &p.transform, 5);
  std::int64_t shift = 0;
  for (int i = 0; i < 5; ++i) {
    shift = std::max<std::int64_t>(shift, std::llabs(static_cast<std::int64_t>(moved[i].x) - probes[i].x));
    shift = std::max<std::int64_t>(shift, std::llabs(static_cast<std::int64_t>(moved[i].y) - probes[i].y));
  }
  const std::int64_t margin = 2 * shift + 16;
  auto clamp = [](std::int64_t v) {
    return static_cast<std::int32_t>(std::min<std::int64_t>(std::max<std::int64_t>(v, INT32_MIN), INT32_MAX));
  };
  return IntRect{clamp(std::min(back.x1, back.x2) - margin), clamp(std::min(back.y1, back.y2) - margin),
                 clamp(std::max(back.x1, back.x2) + margin), clamp(std::max(back.y1, back.y2) + margin)};
}

bool RectsMeet(const IntRect &a, const IntRect &b) {
  return a.x1 <= b.x2 && b.x1 <= a.x2 && a.y1 <= b.y2 && b.y1 <= a.y2;
}

// Whether the code gives the same value whatever rows are current: numbers, texts and the
// operators between them (no column, object, RowID, name, variable, call or subquery).
bool CodeReadsNoRow(const ExpressionCode *code) {
  if (!code) return true;
  const ExpressionCode *p = code;
  std::uint8_t byte = 0;
  std::uint16_t word = 0;
  for (std::uint8_t op; (op = ReadExpressionCode(&p, &byte, &word)) != kOpEnd;) {
    if (op == kOpOperand) {
      if (byte != kOperandDecimal && byte != kOperandText && byte != kOperandLargeInt) return false;
    } else if (!IsExpressionOperator(op)) {
      return false;
    }
  }
  return true;
}

// Whether a grouped result needs nothing of its rows but their number, given a row that
// is known to meet the condition: no result column (a count apart), group key or weight
// reads a row.
bool GroupColumnsReadNoRow(const Scan &s) {
  const QueryBuild &b = *s.build;
  if (!b.grouped) return false;
  for (int c = 0; c < s.query->columnCount; ++c)
    if (b.aggregates[static_cast<std::size_t>(c)] != kAggregateCount &&
        !CodeReadsNoRow(static_cast<const ExpressionCode *>(s.query->columns[c].code)))
      return false;
  for (MemHandle weight : b.weights)
    if (!CodeReadsNoRow(static_cast<const ExpressionCode *>(weight))) return false;
  for (int k = 0; k < b.group.count; ++k)
    if (!CodeReadsNoRow(b.group.items[k].code)) return false;
  return true;
}

// Whether the grouped result of a join needs nothing of its rows but their number: no
// condition is left to test, and nothing else reads a row.
bool GroupReadsNoRow(const Scan &s) {
  return s.ownCondition && !s.scanCondition && GroupColumnsReadNoRow(s);
}

// The pairs of rows a geographic join finds (first table's row, second's), in bounded
// memory: a result that reads no row counts each pair as it is found; any other gives
// them to a sorter (the ordering's runs and working file), so that however many pairs
// there are they come back in the written join's order without a list of them all.
class FoundPairs {
 public:
  explicit FoundPairs(Scan *s) : s_(s), countOnly_(GroupReadsNoRow(*s)) {
    if (!countOnly_) sorter_.Begin(8, 2);
  }
  void Add(std::int32_t row, std::int32_t other) {
    if (s_->failed) return;
    if (countOnly_) {
      // Each pair only adds one to its group: taken as found, without reading the rows.
      if (RowNumberToRowId(s_->sources[0], row) <= 0 || RowNumberToRowId(s_->sources[1], other) <= 0) return;
      ++s_->rows;
      if (!AccumulateGroup(s_)) s_->failed = true;
      return;
    }
    std::uint8_t key[8];
    for (int i = 0; i < 4; ++i) {
      key[i] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(row) >> (24 - 8 * i));
      key[4 + i] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(other) >> (24 - 8 * i));
    }
    const std::int32_t ids[2] = {row, other};
    if (!sorter_.Add(key, ids)) s_->failed = true;
  }
  bool CountOnly() const { return countOnly_; }
  // The pairs in order, two ids a pair; false on a failure (posted).
  bool Sorted(RowMapStore *out) { return sorter_.Finish(out) != 0; }

 private:
  Scan *s_;
  bool countOnly_;
  OrderSorter sorter_;
};

// The pairs of rows found visited in the written join's order (by the first table's row,
// then the second's): each pair's rows made current, the rest of the condition tested,
// the row kept.
int VisitPairs(Scan *s, FoundPairs *found) {
  TableRecord *first = s->sources[0];
  TableRecord *second = s->sources[1];
  if (found->CountOnly()) return !s->failed;
  RowMapStore pairs;
  if (!found->Sorted(&pairs)) {
    s->failed = true;
    return 0;
  }
  const std::size_t count = pairs.size() / 2;
  // Nothing left to test or compute for a plain result of two tables: the pair's row ids
  // are the result row, without reading the rows.
  const bool idsOnly = s->ownCondition && !s->scanCondition && !s->build->grouped && !s->build->order.count &&
                       s->query->memberCount == 2 && s->memberCounts[0] == 1 && s->memberCounts[1] == 1 &&
                       s->firstMember[0] == 0 && s->firstMember[1] == 1 && first->storageClass == kClassBase &&
                       second->storageClass == kClassBase;
  if (idsOnly) {
    for (std::size_t i = 0; i < count; ++i) {
      if (PollBreak(s)) break;
      const std::int32_t row = pairs.At(2 * i), other = pairs.At(2 * i + 1);
      const std::int32_t a = RowNumberToRowId(first, row), b = RowNumberToRowId(second, other);
      if (a <= 0 || b <= 0) continue;
      ++s->rows;
      if (!s->rowMap.push_back(a) || !s->rowMap.push_back(b)) {
        s->failed = true;
        break;
      }
    }
    return !s->failed;
  }
  std::int32_t current = 0;
  for (std::size_t i = 0; i < count; ++i) {
    if (s->stopped || s->failed) break;
    const std::int32_t row = pairs.At(2 * i), other = pairs.At(2 * i + 1);
    if (row != current) {
      if (PollBreak(s)) break;
      current = FetchRow(first, kFetchRow, row) ? row : -row;
    }
    if (current != row) continue;  // a row that cannot be read is passed over
    if (FetchRow(second, kFetchRow, other)) VisitLevel(s, 2);
  }
  return !s->failed;
}

int JoinFirstFromSecond(Scan *s) {
  JoinPair &p = s->pairs[0];
  TableRecord *first = s->sources[0];
  TableRecord *second = s->sources[1];
  const std::uint8_t op = MirrorSpatialOperator(p.op);  // second op first
  FoundPairs pairs(s);
  ObjectHandle handle = nullptr;
  ObjectRecord *candidate = nullptr;
  if (!NewObject(&handle, &candidate, kObjPoint, 0)) {
    s->failed = true;
    return 0;
  }
  const std::int32_t n = GetTableRowCount(second);
  for (std::int32_t r = 1; r <= n && !s->stopped && !s->failed; ++r) {
    if (PollBreak(s)) break;
    if (!FetchRow(second, kFetchRow, r)) continue;
    ObjectHandle secondObject = nullptr;
    if (!GetRowObjectTypeName(second, nullptr, 0, &secondObject) || !secondObject) continue;
    auto *so = reinterpret_cast<ObjectRecord *>(secondObject);
    if (p.inFirstSystem) {
      if (!ObjectHasPositionIn(so, &p.transform.second, &p.transform.first)) {
        FreeObject(&secondObject);
        continue;
      }
      TransformObjectBack(so, &p.transform);
    }
    RowCursor cursor;
    const IntRect search = p.inFirstSystem ? so->mbr : SearchRectInFirst(so->mbr, p);
    if (RowCursorOpenSearch(&cursor, first, &search)) {
      geom::s2_geometry geometry;
      const bool prepared = op != kOpWithin && op != kOpContains && ObjectToGridGeometry(so, &geometry);
      PreparedObject form;  // Intersects: the object made ready once for its candidates
      while (RowCursorNext(&cursor, 1, candidate)) {
        if (p.transformed && !p.inFirstSystem) {
          // As the written order does: the first table's object moved into the second's
          // system, found there by its rectangle.
          if (!ObjectHasPositionIn(candidate, &p.transform.first, &p.transform.second)) continue;
          TransformObject(candidate, &p.transform);
          if (!RectsMeet(candidate->mbr, so->mbr)) continue;
        }
        const int hit = op == kOpIntersects
                            ? TestIntersectsPrepared(so, &form, candidate, nullptr)
                            : TestSpatialRelationPrepared(so, prepared ? &geometry : nullptr, candidate, op);
        if (!hit) continue;
        const std::int32_t row = RowIdToRowNumber(first, static_cast<std::int32_t>(candidate->rowId), nullptr);
        if (row > 0) pairs.Add(row, r);
      }
      RowCursorClose(&cursor);
    }
    FreeObject(&secondObject);
  }
  FreeObject(&handle);
  return VisitPairs(s, &pairs);
}

// ---- A geographic join over the smaller table held in memory ------------------------------------------
//
// When both tables are large, searching one through its index once per row of the other
// costs a search per row, and a search of a table whose index was built the quick way
// (each of its blocks spanning much of the map) reads most of the table: the cost grows
// with the square of the rows. Instead the smaller table's objects are read once into
// memory, in the system the pair is decided in, under a grid of their rectangles, and the
// larger table is read once in its file's order, each object tried against the held
// objects its rectangle meets. Every pair is decided as the written order decides it: one
// table's object moved into the other's system (the second's, or the first's when that is
// longitude and latitude and the second is projected), the rectangles meeting, then the
// operator.

constexpr std::int32_t kFewestHeldRows = 64;

struct HeldObject {
  ObjectHandle handle = nullptr;
  ObjectRecord *record = nullptr;
  std::int32_t row = 0;
  bool prepared = false;
  geom::s2_geometry geometry;
};

// A held object as a cell lists it: its rectangle beside its place among the held objects,
// so that a probe tests rectangles without reaching the objects.
struct HeldEntry {
  IntRect mbr;
  std::int32_t index;
};

// The held objects under a grid whose cells are about the size of a typical one (the
// medians of their widths and heights), laid over the union of the typical ones: a probe
// meets a few candidates whatever the spread of the objects (a table reaching across the
// date line spans the whole world, where a grid over the union of everything put most of
// the objects into a few cells). Objects far larger than the typical one are listed apart
// and every probe walks them. The entries of all the cells lie in one array, cell by cell.
struct HeldGrid {
  IntRect bounds{};  // the union of every held object's rectangle
  IntRect span{};    // what the cells cover; beyond it the edge cells stand for the rest
  std::int64_t columns = 1, rows = 1;
  std::vector<std::uint32_t> starts;  // per cell its first entry, and the end after the last
  std::vector<HeldEntry> entries;
  std::vector<HeldEntry> large;

  std::int64_t Column(std::int64_t x) const {
    const std::int64_t width = static_cast<std::int64_t>(span.x2) - span.x1 + 1;
    return std::clamp<std::int64_t>((x - span.x1) * columns / width, 0, columns - 1);
  }
  std::int64_t Row(std::int64_t y) const {
    const std::int64_t height = static_cast<std::int64_t>(span.y2) - span.y1 + 1;
    return std::clamp<std::int64_t>((y - span.y1) * rows / height, 0, rows - 1);
  }
};

void Widen(IntRect *r, const IntRect &m) {
  r->x1 = std::min(r->x1, m.x1);
  r->y1 = std::min(r->y1, m.y1);
  r->x2 = std::max(r->x2, m.x2);
  r->y2 = std::max(r->y2, m.y2);
}

void FreeHeld(std::vector<HeldObject> *held) {
  for (HeldObject &h : *held) FreeObject(&h.handle);
  held->clear();
}

bool OperatorUsesPrepared(std::uint8_t op) { return op != kOpWithin && op != kOpContains; }

// Whether the join of the two tables reads the smaller into memory: both plain tables of
// the file system, the smaller of at least a few dozen rows and of a size memory holds.
bool HoldSmallerTable(const Scan *s) {
  if (s->sourceCount != 2 || !g_reorderJoins) return false;
  const JoinPair &p = s->pairs[0];
  if (p.op == kOpEqual) return false;
  for (int i = 0; i < 2; ++i)
    if (s->sources[i]->storageClass != kClassBase || s->sources[i]->memberCount != 1) return false;
  const bool firstHeld = GetTableRowCount(s->sources[0]) <= GetTableRowCount(s->sources[1]);
  TableRecord *held = s->sources[firstHeld ? 0 : 1];
  if (GetTableRowCount(held) < kFewestHeldRows) return false;
  TableStorage *st = GetTableSourceRecord(held);
  if (!st) return false;
  if (st->objects.kind == kStoreMapFile || st->objects.kind == kStoreNamedMapFile) {
    const long pages = sysconf(_SC_PHYS_PAGES), pageSize = sysconf(_SC_PAGESIZE);
    const std::int64_t room = pages > 0 && pageSize > 0 ? static_cast<std::int64_t>(pages) * pageSize / 8 : (1 << 28);
    if (MapFileLength(&st->objects.map) > room) return false;
  }
  return true;
}

void BuildHeldGrid(const std::vector<HeldObject> &held, HeldGrid *g) {
  if (held.empty()) return;
  g->bounds = held[0].record->mbr;
  std::vector<std::int64_t> widths, heights;
  widths.reserve(held.size());
  heights.reserve(held.size());
  for (const HeldObject &h : held) {
    const IntRect &m = h.record->mbr;
    Widen(&g->bounds, m);
    widths.push_back(static_cast<std::int64_t>(m.x2) - m.x1 + 1);
    heights.push_back(static_cast<std::int64_t>(m.y2) - m.y1 + 1);
  }
  const std::size_t middle = held.size() / 2;
  std::nth_element(widths.begin(), widths.begin() + static_cast<std::ptrdiff_t>(middle), widths.end());
  std::nth_element(heights.begin(), heights.begin() + static_cast<std::ptrdiff_t>(middle), heights.end());
  const std::int64_t typicalWidth = std::max<std::int64_t>(widths[middle], 1);
  const std::int64_t typicalHeight = std::max<std::int64_t>(heights[middle], 1);
  auto isLarge = [&](const IntRect &m) {
    return static_cast<std::int64_t>(m.x2) - m.x1 + 1 > 16 * typicalWidth ||
           static_cast<std::int64_t>(m.y2) - m.y1 + 1 > 16 * typicalHeight;
  };
  bool any = false;
  for (const HeldObject &h : held) {
    if (isLarge(h.record->mbr)) continue;
    if (!any) g->span = h.record->mbr;
    else Widen(&g->span, h.record->mbr);
    any = true;
  }
  if (!any) g->span = g->bounds;
  // Cells of the typical size, at most four for each held object.
  const double spanWidth = static_cast<double>(g->span.x2) - g->span.x1 + 1;
  const double spanHeight = static_cast<double>(g->span.y2) - g->span.y1 + 1;
  double columns = std::ceil(spanWidth / static_cast<double>(typicalWidth));
  double rows = std::ceil(spanHeight / static_cast<double>(typicalHeight));
  const double most = 4.0 * static_cast<double>(held.size()) + 64;
  if (columns * rows > most) {
    const double shrink = std::sqrt(columns * rows / most);
    columns = std::ceil(columns / shrink);
    rows = std::ceil(rows / shrink);
  }
  g->columns = std::clamp<std::int64_t>(static_cast<std::int64_t>(columns), 1, 1 << 14);
  g->rows = std::clamp<std::int64_t>(static_cast<std::int64_t>(rows), 1, 1 << 14);
  const auto cells = static_cast<std::size_t>(g->columns * g->rows);
  g->starts.assign(cells + 1, 0);
  for (const HeldObject &h : held) {
    const IntRect &m = h.record->mbr;
    if (isLarge(m)) continue;
    for (std::int64_t r = g->Row(m.y1); r <= g->Row(m.y2); ++r)
      for (std::int64_t c = g->Column(m.x1); c <= g->Column(m.x2); ++c)
        ++g->starts[static_cast<std::size_t>(r * g->columns + c) + 1];
  }
  for (std::size_t c = 0; c < cells; ++c) g->starts[c + 1] += g->starts[c];
  g->entries.resize(g->starts[cells]);
  std::vector<std::uint32_t> next(g->starts.begin(), g->starts.end() - 1);
  for (std::size_t i = 0; i < held.size(); ++i) {
    const IntRect &m = held[i].record->mbr;
    const HeldEntry e{m, static_cast<std::int32_t>(i)};
    if (isLarge(m)) {
      g->large.push_back(e);
      continue;
    }
    for (std::int64_t r = g->Row(m.y1); r <= g->Row(m.y2); ++r)
      for (std::int64_t c = g->Column(m.x1); c <= g->Column(m.x2); ++c)
        g->entries[next[static_cast<std::size_t>(r * g->columns + c)]++] = e;
  }
}

int JoinThroughHeldObjects(Scan *s) {
  JoinPair &p = s->pairs[0];
  const bool firstHeld = GetTableRowCount(s->sources[0]) <= GetTableRowCount(s->sources[1]);
  TableRecord *heldTable = s->sources[firstHeld ? 0 : 1];
  TableRecord *scanned = s->sources[firstHeld ? 1 : 0];
  const bool prepare = OperatorUsesPrepared(p.op);
  std::vector<HeldObject> held;
  RowCursor cursor;
  if (!RowCursorOpen(&cursor, heldTable)) {
    s->failed = true;
    return 0;
  }
  for (;;) {
    HeldObject h;
    if (!NewObject(&h.handle, &h.record, kObjPoint, 0)) {
      s->failed = true;
      break;
    }
    if (!RowCursorNext(&cursor, 1, h.record)) {
      FreeObject(&h.handle);
      break;
    }
    h.row = RowIdToRowNumber(heldTable, static_cast<std::int32_t>(h.record->rowId), nullptr);
    bool keep = h.row > 0;
    if (keep && p.transformed && firstHeld != p.inFirstSystem) {
      // An object without a position in the system the pair is decided in meets nothing
      // there.
      if (firstHeld) {
        keep = ObjectHasPositionIn(h.record, &p.transform.first, &p.transform.second);
        if (keep) TransformObject(h.record, &p.transform);
      } else {
        keep = ObjectHasPositionIn(h.record, &p.transform.second, &p.transform.first);
        if (keep) TransformObjectBack(h.record, &p.transform);
      }
    }
    if (keep && firstHeld && prepare) h.prepared = ObjectToGridGeometry(h.record, &h.geometry);
    if (!keep) {
      FreeObject(&h.handle);
      continue;
    }
    held.push_back(std::move(h));
  }
  RowCursorClose(&cursor);
  if (s->failed) {
    FreeHeld(&held);
    return 0;
  }
  HeldGrid grid;
  BuildHeldGrid(held, &grid);
  FoundPairs pairs(s);
  std::vector<std::uint32_t> seen(held.size(), 0);
  std::uint32_t visit = 0;
  ObjectHandle handle = nullptr;
  ObjectRecord *o = nullptr;
  if (!held.empty() && NewObject(&handle, &o, kObjPoint, 0) && RowCursorOpen(&cursor, scanned)) {
    while (!s->stopped && !s->failed && RowCursorNext(&cursor, 1, o)) {
      if (PollBreak(s)) break;
      const std::int32_t row = RowIdToRowNumber(scanned, static_cast<std::int32_t>(o->rowId), nullptr);
      if (row <= 0) continue;
      if (p.transformed && firstHeld == p.inFirstSystem) {
        if (p.inFirstSystem) {
          if (!ObjectHasPositionIn(o, &p.transform.second, &p.transform.first)) continue;
          TransformObjectBack(o, &p.transform);
        } else {
          if (!ObjectHasPositionIn(o, &p.transform.first, &p.transform.second)) continue;
          TransformObject(o, &p.transform);
        }
      }
      const IntRect &m = o->mbr;
      if (m.x2 < grid.bounds.x1 || m.x1 > grid.bounds.x2 || m.y2 < grid.bounds.y1 || m.y1 > grid.bounds.y2) continue;
      if (++visit == 0) {
        std::fill(seen.begin(), seen.end(), 0);
        visit = 1;
      }
      geom::s2_geometry geometry;
      int prepared = -1;  // the scanned object's geometry, made when first needed
      // Intersects: the scanned object prepared once, at its first candidate, for all of
      // them (a detailed area met by a few others was built into a graph again with each).
      PreparedObject scannedForm;
      auto tryHeld = [&](const HeldEntry &e) {
        if (!RectsMeet(e.mbr, m)) return;
        HeldObject &h = held[static_cast<std::size_t>(e.index)];
        int hit = 0;
        if (p.op == kOpIntersects) {
          hit = TestIntersectsPrepared(o, &scannedForm, h.record, h.prepared ? &h.geometry : nullptr);
        } else if (firstHeld) {
          hit = TestSpatialRelationPrepared(h.record, h.prepared ? &h.geometry : nullptr, o, p.op);
        } else {
          if (prepared < 0) prepared = prepare && ObjectToGridGeometry(o, &geometry) ? 1 : 0;
          hit = TestSpatialRelationPrepared(o, prepared > 0 ? &geometry : nullptr, h.record, p.op);
        }
        if (hit) pairs.Add(firstHeld ? h.row : row, firstHeld ? row : h.row);
      };
      const std::int64_t r1 = grid.Row(m.y1), r2 = grid.Row(m.y2);
      const std::int64_t c1 = grid.Column(m.x1), c2 = grid.Column(m.x2);
      // An object in one cell meets each held object there once; one over several cells
      // meets those spanning them in each, and takes them once.
      const bool oneCell = r1 == r2 && c1 == c2;
      for (std::int64_t r = r1; r <= r2; ++r) {
        for (std::int64_t c = c1; c <= c2; ++c) {
          const auto cell = static_cast<std::size_t>(r * grid.columns + c);
          for (std::uint32_t i = grid.starts[cell]; i < grid.starts[cell + 1]; ++i) {
            const HeldEntry &e = grid.entries[i];
            if (!oneCell) {
              if (seen[static_cast<std::size_t>(e.index)] == visit) continue;
              seen[static_cast<std::size_t>(e.index)] = visit;
            }
            tryHeld(e);
          }
        }
      }
      for (const HeldEntry &e : grid.large) tryHeld(e);
    }
    RowCursorClose(&cursor);
  }
  FreeObject(&handle);
  FreeHeld(&held);
  return VisitPairs(s, &pairs);
}

// Whether every column of the result is a Count of one group (no Group By): each row
// found adds one to each, whatever it holds.
bool CountsAlone(const Scan *s) {
  const QueryBuild *b = s->build;
  const int columns = s->query->columnCount;
  if (b->group.count || columns <= 0 || s->groups.size() != 1) return false;
  for (int c = 0; c < columns; ++c)
    if (b->aggregates[static_cast<std::size_t>(c)] != kAggregateCount) return false;
  return true;
}

int VisitLevel(Scan *s, int level) {
  if (s->stopped || s->failed) return 0;
  if (level == s->sourceCount) {
    int ok = 1;
    if (ConditionHolds(s, &ok) && !EmitRow(s)) s->failed = true;
    if (!ok) s->failed = true;
    return !s->failed;
  }
  if (level == 0 && s->indexed) {
    for (std::size_t i = 0; i < s->firstRows.size() && !s->stopped && !s->failed; ++i) {
      if (PollBreak(s)) break;
      if (s->indexCovers) {
        // Each entry the index found is a live row the whole condition accepts, and the
        // result needs nothing else of it: counted without reading the row.
        ++s->rows;
        if (!AccumulateGroup(s)) s->failed = true;
        // A result of counts alone, in one group, takes the other entries at once.
        if (i == 0 && !s->failed && CountsAlone(s)) {
          const long more = static_cast<long>(s->firstRows.size()) - 1;
          Scan::Group &g = s->groups.back();
          s->rows += more;
          g.count += more;
          for (Value &slot : g.values) slot.u.integer = static_cast<std::int32_t>(g.count);
          break;
        }
        continue;
      }
      if (s->indexCheck.on) {
        if (!RowHasIndexKey(s, s->firstRows[i])) {
          s->indexDamaged = true;
          break;
        }
        VisitLevel(s, 1);
        continue;
      }
      TryCandidate(s, 0, s->firstRows[i]);
    }
    return !s->failed;
  }
  if (level == 0 && HoldSmallerTable(s)) return JoinThroughHeldObjects(s);
  if (level == 0 && SearchFirstFromSecond(s)) return JoinFirstFromSecond(s);
  if (level == 0) {
    TableRecord *t = s->sources[0];
    const std::int32_t n = GetTableRowCount(t);
    for (std::int32_t r = 1; r <= n && !s->stopped && !s->failed; ++r) {
      if (PollBreak(s)) break;
      TryCandidate(s, 0, r);
    }
    return !s->failed;
  }
  JoinPair &p = s->pairs[static_cast<std::size_t>(level - 1)];
  if (p.op == kOpEqual) {
    Value v{};
    int ok = EvaluateExpression(static_cast<const ExpressionCode *>(p.leftCode), &v);
    std::string key = ok ? EqualityKey(v) : std::string();
    FreeValue(&v);
    if (!ok) return 1;
    auto it = p.rightRows.find(key);
    if (it == p.rightRows.end()) return 1;
    const std::vector<std::int32_t> rows = it->second;
    for (std::int32_t r : rows) {
      if (s->stopped || s->failed) break;
      TryCandidate(s, level, r);
    }
    return !s->failed;
  }
  return SpatialCandidates(s, level, p);
}

// The map files a geographic join searches once per row of another table keep their
// blocks in memory while it runs: a file larger than the usual block cache would
// otherwise be read again for every search. The cache is bounded by a quarter of the
// machine's memory, and the usual limit comes back when the join ends.
class JoinBlockCache {
 public:
  explicit JoinBlockCache(const Scan &s) {
    if (s.sourceCount < 2 || HoldSmallerTable(&s)) return;
    std::int64_t largest = 0;
    for (int i = 0; i + 1 < s.sourceCount; ++i) {
      if (s.pairs[static_cast<std::size_t>(i)].op == kOpEqual) continue;
      const int searched = i == 0 && SearchFirstFromSecond(&s) ? 0 : i + 1;
      TableStorage *st = GetTableSourceRecord(s.sources[searched]);
      if (!st || (st->objects.kind != kStoreMapFile && st->objects.kind != kStoreNamedMapFile)) continue;
      largest = std::max(largest, MapFileLength(&st->objects.map));
    }
    if (largest <= 0) return;
    std::int64_t wanted = largest + largest / 4 + (1 << 20);
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGESIZE);
    if (pages > 0 && pageSize > 0) wanted = std::min<std::int64_t>(wanted, static_cast<std::int64_t>(pages) * pageSize / 4);
    wanted = std::min(wanted, kMapBlockCacheMaxLimit);
    const std::int64_t current = GetMapBlockCacheLimit();
    if (current == 0 || wanted <= current) return;  // caching turned off stays off
    previous_ = SetMapBlockCacheLimit(wanted);
    raised_ = true;
  }
  ~JoinBlockCache() {
    if (raised_) SetMapBlockCacheLimit(previous_);
  }
  JoinBlockCache(const JoinBlockCache &) = delete;
  JoinBlockCache &operator=(const JoinBlockCache &) = delete;

 private:
  std::int64_t previous_ = 0;
  bool raised_ = false;
};

// ---- Indexed access to the first table ---------------------------------------------------------------

TableStorage *OnlyMember(void *table) {
  auto *t = static_cast<TableRecord *>(table);
  return t && t->memberCount == 1 ? t->members[0] : nullptr;
}

int PlanIsOwnTable(void *table, void *reference) {
  return reference == table || (reference && reference == OnlyMember(table));
}

int PlanColumnType(void *table, std::uint8_t column, unsigned *type, int *width) {
  TableStorage *st = OnlyMember(table);
  if (!st || column >= st->fieldCount) return 0;
  *type = st->fields[column].type;
  *width = st->fields[column].width;
  return 1;
}

int PlanColumnIndex(void *table, std::uint8_t column, IndexFile **file, IndexRecord **record) {
  TableStorage *st = OnlyMember(table);
  if (!st || column >= st->fieldCount || !st->indexFile || !st->fields[column].index) return 0;
  *file = st->indexFile;
  *record = st->fields[column].index;
  return 1;
}

std::int32_t SameRowNumber(void *, void *, std::int32_t rowId) { return rowId; }

// The warning that an index is damaged and was not used, once while its table is open.
void TellIndexNeedsRebuild(IndexFile *file) {
  if (!file || file->damageTold) return;
  file->damageTold = 1;
  char path[kMaxPath] = "";
  VFileGetPath(file->file, path);
  PostError(kSeverityWarning, kMsgIndexNeedsRebuild, path, nullptr);
}

// Whether nothing is left of a condition the planning took its equality out of.
bool CodeIsBlank(const ExpressionCode *code) {
  const ExpressionCode *p = code;
  while (*p == kOpNop) ++p;
  return ReadExpressionCode(&p, nullptr, nullptr) == kOpEnd;
}

// An equality on an indexed column (or on RowID) of a base table gives the rows to read;
// the rest of the condition then tests only those. Without a plan every row is read.
void PlanFirstTable(Scan *s) {
  TableRecord *t = s->sources[0];
  if (s->sourceCount != 1 || !s->query->condition || t->storageClass != kClassBase ||
      t->memberCount != 1 || t->members[0]->editStore)
    return;
  auto *copy = static_cast<ExpressionCode *>(DuplicateBlock(s->query->condition));
  if (!copy) return;
  ConditionPlanningHooks hooks;
  hooks.isOwnTable = PlanIsOwnTable;
  hooks.columnType = PlanColumnType;
  hooks.columnIndex = PlanColumnIndex;
  SetConditionPlanningHooks(hooks);
  ConditionCursor cursor{copy, t, nullptr};
  // Planning leaves no message of its own: anything it met, the plain scan meets again.
  SavedErrors saved;
  SaveErrors(&saved);
  const int planned = PlanIndexedSearch(&cursor);
  SetConditionPlanningHooks(ConditionPlanningHooks{});
  IndexSearchPlan *plan = cursor.plan;
  bool used = false;
  if (planned && plan && plan->kind == kPlanRowIdEquality) {
    std::int32_t id = 0;
    if (ValueToLong(&plan->fixedValue, &id) && id >= 1 && id <= GetTableRowCount(t)) s->firstRows.push_back(id);
    used = true;
  } else if (planned && plan && plan->kind == kPlanIndexEquality && plan->indexFile && plan->indexRecord) {
    KeyLookup lookup{};
    lookup.method = kLookupColumnIndex;
    lookup.file = plan->indexFile;
    lookup.record = plan->indexRecord;
    lookup.table = t;
    lookup.member = t->members[0];
    lookup.mapRowId = SameRowNumber;
    const int decimals = plan->column < t->members[0]->fieldCount ? t->members[0]->fields[plan->column].decimals : 0;
    // The equality was the whole condition and the result only counts: the entries found
    // are the answer, as a covering index gives it, and the scan reads none of their rows.
    const bool covers = CodeIsBlank(copy) && GroupColumnsReadNoRow(*s);
    // The value is folded by the table that folded the file's keys.
    if (MakeKeyValue(&plan->fixedValue, &plan->key, decimals, plan->indexFile->normId) &&
        BeginIndexUse(&lookup)) {
      // The entries met are held against their rows: each one found, and those just
      // before and after them (or around the place of a key not found), must be the key
      // of its row's value. A flipped row id, or a key changed within the order (the
      // row's own key no longer equal to the one searched for), shows there as an entry
      // that is not its row's, and the index counts as damaged. Here only the ends of the
      // run of equal entries are held against their rows (the first and last found, and
      // those just before and after): a key changed into or out of the run shows there.
      // The scan holds each row it reads against the key; a count reads none, and a
      // changed row id within the run changes no count (one out of the table's range is
      // refused all the same).
      IndexRecord *rec = plan->indexRecord;
      IndexKey rowKey{};
      const bool canCheck = InitIndexKey(&rowKey, rec->current.value.tag, rec->current.width) != 0;
      bool sound = true;
      const std::int32_t rows = GetTableRowCount(t);
      SavedRow savedRow{};
      SaveCurrentRow(&savedRow, t);
      // The rows are read for their key's column alone.
      std::optional<RowReadColumnsScope> keyColumn;
      {
        std::vector<bool> wanted(static_cast<std::size_t>(t->members[0]->fieldCount), false);
        if (plan->column < wanted.size()) wanted[plan->column] = true;
        keyColumn.emplace(t, std::move(wanted));
      }
      auto checkCurrent = [&]() {
        const std::int32_t id = rec->current.rowId;
        if (!canCheck || !sound || id == 0) return;
        Value value{};
        sound = id >= 1 && id <= rows && FetchRow(t, kFetchRow, id) && ReadOwnRowValue(t, plan->column, &value) &&
                MakeKeyValue(&value, &rowKey, decimals, plan->indexFile->normId) && EncodeIndexKey(&rowKey, nullptr) &&
                rowKey.width == rec->current.width &&
                std::memcmp(rowKey.bytes, rec->current.bytes, static_cast<std::size_t>(rowKey.width)) == 0;
        FreeValue(&value);
      };
      // Any other scan reads each found row: it holds the row against the key there.
      Scan::IndexCheck &rowCheck = s->indexCheck;
      const bool checkRows =
          !covers && canCheck && InitIndexKey(&rowCheck.rowKey, rec->current.value.tag, rec->current.width) != 0;
      std::int32_t row = LookupRowsByKey(&lookup, kOpFindFirst, &plan->key, nullptr);
      // A count takes the rest of the run's row ids in one pass through the entries (the
      // index's row ids are the table's rows): only those out of the table's range are
      // refused, as the steps below refuse them.
      if (row > 0 && covers && lookup.recordInUse && lookup.mapRowId == SameRowNumber) {
        s->firstRows.push_back(row);
        checkCurrent();
        const std::size_t from = s->firstRows.size();
        NextEqualIndexRows(lookup.fileInUse, lookup.recordInUse, &s->firstRows);
        for (std::size_t i = from; i < s->firstRows.size(); ++i)
          if (s->firstRows[i] < 1 || s->firstRows[i] > rows) sound = false;
        row = 0;
      }
      // The steps through the run compare with the key the first search prepared.
      for (; row > 0; row = LookupRowsByKey(&lookup, kOpNextEqual, &lookup.search, nullptr)) {
        s->firstRows.push_back(row);
        if (s->firstRows.size() == 1) {
          if (checkRows) rowCheck.key.assign(rec->current.bytes, rec->current.bytes + rec->current.width);
          checkCurrent();
        } else if (!covers && !checkRows) {
          checkCurrent();
        } else if (row > rows) {
          sound = false;
        }
      }
      checkCurrent();
      if (s->firstRows.size() > 1 && sound && !GetLastErrorCode() &&
          LookupRowsByKey(&lookup, kOpPrev, nullptr, nullptr) > 0)
        checkCurrent();
      // No row is under one key twice in a sound index. The entries of one key lie in the
      // order of their rows (as an index is built): the sort is only for an index that
      // gives them otherwise.
      SortRowIds(&s->firstRows);
      if (std::adjacent_find(s->firstRows.begin(), s->firstRows.end()) != s->firstRows.end()) sound = false;
      if (checkRows && !s->firstRows.empty()) {
        rowCheck.on = true;
        rowCheck.column = plan->column;
        rowCheck.decimals = decimals;
        rowCheck.file = plan->indexFile;
      }
      LookupRowsByKey(&lookup, kOpFindFirst, &plan->key, nullptr);
      if (!GetLastErrorCode() && LookupRowsByKey(&lookup, kOpPrev, nullptr, nullptr) > 0) checkCurrent();
      FreeIndexKey(&rowKey);
      keyColumn.reset();
      if (savedRow.row >= 1) RestoreCurrentRow(&savedRow);
      else t->currentRow = savedRow.row;
      EndIndexUse(&lookup);
      if (!sound && !GetLastErrorCode()) PostError(4, kMsgIndexDamaged, nullptr, nullptr);
      used = true;
      s->indexCovers = covers;
    }
    FreeKeyLookup(&lookup);
  }
  IndexFile *const searched = planned && plan ? plan->indexFile : nullptr;
  FreeIndexSearchPlan(&cursor.plan);
  if (GetLastErrorCode()) used = false;
  const bool damaged = HasError(kMsgIndexDamaged) != 0;
  RestoreErrors(&saved);
  // A damaged index answers nothing: every row is read instead, and the user learns (once
  // while the table is open) that the index needs rebuilding.
  if (damaged) TellIndexNeedsRebuild(searched);
  if (!used) {
    s->firstRows.clear();
    s->indexCovers = false;
    s->indexCheck.on = false;
    ffree2(&copy);
    return;
  }
  SortRowIds(&s->firstRows);
  s->firstRows.erase(std::unique(s->firstRows.begin(), s->firstRows.end()), s->firstRows.end());
  s->indexed = true;
  if (s->indexCovers) ffree2(&copy);  // nothing is left to test
  s->scanCondition = copy;
  s->ownCondition = true;
}

// ---- The result tables ---------------------------------------------------------------------------------

int ApplyOrder(Scan *s) { return s->sorter.Finish(&s->rowMap); }

int MakeViewTable(Scan *s) {
  TableRecord *q = s->query;
  auto *state = new (std::nothrow) QueryViewState;
  if (!state) return 0;
  state->memberCount = q->memberCount;
  state->rowMap.swap(s->rowMap);
  q->viewState = state;
  q->viewRowCount = static_cast<std::int32_t>(state->rowMap.size() / static_cast<std::size_t>(q->memberCount));
  q->storageClass = kClassView;
  q->evaluation = 2;
  return 1;
}

// The grouped result: a storage of the query's own with one field per result column.
int MakeGroupedTable(Scan *s) {
  QueryBuild *b = s->build;
  TableRecord *q = s->query;
  const int columns = q->columnCount;
  TableStorage *storage = NewTableStorage();
  if (!storage) return 0;
  strcpyn(storage->name, q->name, sizeof storage->name);
  FieldDef *fields = nullptr;
  if (!falloc2(static_cast<std::uint32_t>(columns * sizeof(FieldDef)), &fields, nullptr)) {
    FreeTableStorage(storage);
    return 0;
  }
  for (int c = 0; c < columns; ++c) {
    FieldDef &f = fields[c];
    const ColumnInfo &ci = q->columns[c];
    strcpyn(f.name, ci.name, sizeof f.name);
    const std::uint16_t agg = b->aggregates[static_cast<std::size_t>(c)];
    const bool typedExtreme = ExtremeKeepsType(agg, ci.type);
    if (agg == kAggregateCount) {
      f.type = kTagInteger;
    } else if (agg != kAggregateNone && !typedExtreme) {
      f.type = kTagFloat;
    } else {
      f.type = ci.type == kTagRowObject || ci.type == kTagObject || ci.type == 0 ? static_cast<unsigned>(kTagChar) : ci.type;
      f.width = ci.type == kTagChar ? ci.width : (ci.type == kTagDecimal ? ci.width : 0);
      f.decimals = ci.type == kTagDecimal ? ci.decimals : 0;
      if (f.type == kTagChar && f.width <= 0) f.width = 254;
    }
    f.value.tag = static_cast<std::uint8_t>(f.type);
  }
  storage->fields = fields;
  storage->fieldCount = columns;
  if (!PrepareSourceColumns(fields, columns) ||
      !CreateTableSource(0, nullptr, -1, 1, &storage->source, kSourceKindMemory, columns, fields,
                         nullptr, 0)) {
    FreeTableStorage(storage);
    return 0;
  }
  // Groups in order of their keys when ordered, else in the order they were found.
  std::vector<std::size_t> order(s->groups.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  if (b->order.count) {
    std::vector<std::string> keys(s->groups.size());
    for (std::size_t g = 0; g < s->groups.size(); ++g) {
      std::string &k = keys[g];
      k.assign(static_cast<std::size_t>(b->order.totalWidth), '\0');
      int at = 0;
      for (int i = 0; i < b->order.count; ++i) {
        const QueryKeyItem &item = b->order.items[i];
        const Value *v = item.column >= 0 ? &s->groups[g].values[static_cast<std::size_t>(item.column)] : nullptr;
        EncodeSortValue(v, reinterpret_cast<std::uint8_t *>(&k[static_cast<std::size_t>(at)]), item.width,
                        item.descending);
        at += item.width;
      }
    }
    std::stable_sort(order.begin(), order.end(), [&](std::size_t x, std::size_t y) { return keys[x] < keys[y]; });
  }
  // The first spatial aggregate gives each row its object; every spatial aggregate's
  // column shows its object's kind, as an object column of a grouped result does.
  int objectColumn = -1;
  for (int c = 0; c < columns && objectColumn < 0; ++c)
    if (SpatialKindOfAggregate(b->aggregates[static_cast<std::size_t>(c)])) objectColumn = c;
  std::vector<std::pair<std::int32_t, ObjectHandle>> rowObjects;
  struct FreeRowObjects {
    std::vector<std::pair<std::int32_t, ObjectHandle>> *list;
    ~FreeRowObjects() {
      for (auto &e : *list) FreeObject(&e.second);
    }
  } freeRowObjects{&rowObjects};
  int ok = 1;
  for (std::size_t gi = 0; gi < order.size() && ok; ++gi) {
    // A break while the groups are written keeps those written so far, as one during the
    // search keeps the rows found so far.
    if (gi % 64 == 63 && PollUserBreak()) {
      if (!s->stopped) {
        g_interrupted = 1;
        s->stopped = true;
        ShowMessageFormatted(kMsgQueryBroken, nullptr, nullptr);
      }
      break;
    }
    Scan::Group &g = s->groups[order[gi]];
    ObjectHandle rowObject = nullptr;
    for (int c = 0; c < columns && ok; ++c) {
      FieldDef &f = fields[c];
      Value &v = g.values[static_cast<std::size_t>(c)];
      Value converted{};
      if (SpatialKindOfAggregate(b->aggregates[static_cast<std::size_t>(c)])) {
        bool failed = false;
        ObjectHandle made = g.spatial[static_cast<std::size_t>(c)] ? g.spatial[static_cast<std::size_t>(c)]->Finish(&failed)
                                                                   : nullptr;
        if (failed) {
          ok = 0;
          break;
        }
        char name[64] = "";
        const ValueHooks &h = GetValueHooks();
        if (made && h.objectTypeName) h.objectTypeName(made, name, sizeof name);
        MakeValue(&converted, kTagChar, name);
        if (c == objectColumn) rowObject = made;
        else FreeObject(&made);
      } else if (f.type == kTagChar && v.tag == kTagObject) {
        char name[64] = "";
        const ValueHooks &h = GetValueHooks();
        if (v.u.object.object && h.objectTypeName) h.objectTypeName(v.u.object.object, name, sizeof name);
        MakeValue(&converted, kTagChar, name);
      } else if (!ConvertValueToTag(&converted, &v, f.type, static_cast<std::uint8_t>(f.width > 255 ? 255 : f.width))) {
        FreeValue(&converted);
        converted = Value{};
        converted.tag = static_cast<std::uint8_t>(f.type);
      }
      FreeValue(&f.value);
      f.value = converted;
    }
    std::int32_t row = 0;
    if (ok) ok = AppendSourceRecord(&storage->source, fields, &row);
    if (rowObject) {
      if (ok) rowObjects.emplace_back(row, rowObject);
      else FreeObject(&rowObject);
    }
  }
  // The objects live in memory beside the rows, in the system they were made in.
  if (ok && objectColumn >= 0) {
    CoordSys cs{};
    bool haveCs = s->haveSpatialCs;
    if (haveCs) cs = s->spatialCs;
    for (int i = 0; i < s->sourceCount && !haveCs; ++i) haveCs = GetTableCoordSys(s->sources[i], &cs) != 0;
    if (!haveCs) GetCurrentCoordSys(&cs);
    ok = InitObjectStore(&storage->objects, kStoreMemory, storage, &cs, 1, 0, nullptr);
    ObjectWriteSession writer{};
    if (ok && !BeginObjectWrite(&writer, &storage->objects)) ok = 0;
    for (std::size_t i = 0; ok && i < rowObjects.size(); ++i)
      ok = WriteObject(&writer, rowObjects[i].second, static_cast<std::uint32_t>(rowObjects[i].first));
    if (writer.store) EndObjectWrite(&writer);
  }
  if (!ok) {
    FreeTableStorage(storage);
    return 0;
  }
  // The query becomes a read-only table over its storage.
  for (int c = 0; c < q->columnCount; ++c) ffree2(&q->columns[c].code);
  for (int c = 0; c < columns; ++c) {
    if (!InitColumnFromField(&q->columns[c], q, storage, &fields[c], c)) ok = 0;
    q->columns[c].editable = 0;
  }
  // A live grouped view keeps the storages it reads: their change stamps say when to run
  // it again, and closing one of them closes the view (as for a view's members).
  q->extraStorageCount = 0;
  if (b->live)
    for (int i = 0; i < q->memberCount && i < kMaxTableMembers && i < kMaxExtraStorages; ++i)
      q->extraStorages[q->extraStorageCount++] = q->members[i];
  for (int i = 0; i < kMaxTableMembers; ++i) q->members[i] = nullptr;
  q->members[0] = storage;
  storage->owner = q;
  storage->access = kAccessReadOnly;
  storage->readOnlyCause = kReadOnlyCauseGrouped;
  q->memberCount = 1;
  q->ownsMembers = 1;
  q->objectMember = objectColumn >= 0 ? 1 : 0;
  // Its rows are its own: it no longer depends on the tables it was made from, unless it
  // is a live view, which runs its query over them again.
  if (!b->live) {
    for (int i = 0; i < kMaxSourceTables; ++i) q->sourceTables[i] = nullptr;
    q->sourceTableCount = 0;
  }
  q->access = kAccessReadOnly;
  q->storageClass = kClassBase;
  q->evaluation = 2;
  ffree2(&q->condition);
  return ok;
}

// Marks the columns of `storage` the code reads, when it reads them only through plain
// references: false for anything that may read a column another way (a name bound as the
// row is read, a variable (an Alias among them), a program's or an outside function, a
// subquery, a column of another table or of a derived record).
bool ColumnsOfCode(const ExpressionCode *code, const TableStorage *storage, std::vector<bool> *wanted) {
  if (!code) return true;
  const ExpressionCode *p = code;
  std::uint8_t byte = 0;
  std::uint16_t word = 0;
  for (std::uint8_t op; (op = ReadExpressionCode(&p, &byte, &word)) != kOpEnd;) {
    switch (op) {
      case kOpOutsideCall:
      case kOpProgramCall:
      case kOpSharedVariable:
      case kOpStatementVariable:
      case kOpLocalVariable:
      case kOpGlobalVariable:
        return false;
      case kOpOperand:
        if (byte == kOperandName || byte == kOperandSourceColumn || byte == kOperandSubquery ||
            byte == kOperandCorrelatedSubquery || byte == kOperandThirdColumn || byte == kOperandOwnRowColumn)
          return false;
        if (byte == kOperandColumn) {
          if (ReadCodeRef(code + word) != storage) return false;
          const std::size_t column = code[word + kExprRefSize];
          if (column >= wanted->size()) return false;
          (*wanted)[column] = true;
        }
        break;
      default:
        break;
    }
  }
  return true;
}

// The columns a scan of one native table reads: those its condition, result columns,
// weights and keys name, when they name every column they read and leave some out.
bool ScanColumns(const Scan &s, const QueryBuild &build, std::vector<bool> *wanted) {
  if (s.sourceCount != 1) return false;
  const TableRecord *t = s.sources[0];
  if (t->storageClass != kClassBase || t->memberCount != 1 || !t->members[0] ||
      t->members[0]->source.kind != kSourceKindNative)
    return false;
  const TableStorage *storage = t->members[0];
  wanted->assign(static_cast<std::size_t>(storage->fieldCount), false);
  const TableRecord *q = s.query;
  auto reads = [&](const void *code) {
    return ColumnsOfCode(static_cast<const ExpressionCode *>(code), storage, wanted);
  };
  if (!reads(s.ownCondition ? s.scanCondition : q->condition)) return false;
  for (int c = 0; c < q->columnCount; ++c)
    if (!reads(q->columns[c].code)) return false;
  for (MemHandle weight : build.weights)
    if (!reads(weight)) return false;
  for (const auto &args : build.bufferArgs)
    for (MemHandle a : args)
      if (!reads(a)) return false;
  for (const QueryKeyList *keys : {&build.group, &build.order})
    for (int k = 0; k < keys->count; ++k)
      if (!reads(keys->items[k].code)) return false;
  return std::find(wanted->begin(), wanted->end(), false) != wanted->end();
}

int CollectMembers(Scan *s) {
  TableRecord *q = s->query;
  s->sourceCount = q->sourceTableCount;
  int members = 0;
  for (int i = 0; i < s->sourceCount; ++i) {
    TableRecord *t = q->sourceTables[i];
    s->sources[i] = t;
    if (t->storageClass == kClassJoin || t->storageClass == kClassUpdateJoin) {
      PostError(4, kMsgJoinOverView, nullptr, nullptr);
      return 0;
    }
    if (members + t->memberCount > kMaxTableMembers) {
      PostError(4, kMsgQueryLimitMembers, std::to_string(kMaxTableMembers).c_str(), nullptr);
      return 0;
    }
    s->firstMember[i] = members;
    s->memberCounts[i] = t->memberCount;
    for (int m = 0; m < t->memberCount; ++m) q->members[members++] = t->members[m];
  }
  q->memberCount = members;
  // The objects are those of the first table that has them.
  q->objectMember = 0;
  for (int i = 0; i < s->sourceCount && !q->objectMember; ++i) {
    TableStorage *objects = GetTableSourceRecord(s->sources[i]);
    for (int m = 0; m < s->memberCounts[i] && objects; ++m)
      if (q->members[s->firstMember[i] + m] == objects) q->objectMember = s->firstMember[i] + m + 1;
  }
  return 1;
}

}  // namespace

int WasQueryInterrupted() { return g_interrupted; }

namespace {
// Marks the records the query layer made (kept in their query definition's free slot).
char g_resultMark;
}  // namespace

int SetSpatialJoinReordering(int on) {
  const int old = g_reorderJoins;
  g_reorderJoins = on ? 1 : 0;
  return old;
}

int IsQueryResultTable(const TableRecord *t) { return t && t->query.extra == &g_resultMark; }

void FreeQueryBuild(QueryBuild *build) {
  if (!build) return;
  for (MemHandle &w : build->weights) ffree2(&w);
  build->weights.clear();
  for (auto &args : build->bufferArgs)
    for (MemHandle &a : args) ffree2(&a);
  build->bufferArgs.clear();
  build->aggregates.clear();
  for (QueryKeyList *list : {&build->group, &build->order}) {
    for (int i = 0; i < list->count; ++i) ffree2(&list->items[i].ownCode);
    *list = QueryKeyList{};
  }
}

namespace {

// Whether every row id of the table up to its row count is a live row. The all-rows result
// shares its table's row ids and count, which are only its rows when none is deleted. Rows
// are checked without decoding their columns; the table's current row is left as it was.
// A live server table is taken as it stands: its rows are the server's, without gaps.
bool EveryRowLive(TableRecord *t) {
  if (IsLiveRemoteBaseTable(t)) return true;
  if (t->memberCount < 1 || !t->members[0] || !AcquireTable(t)) return false;
  SavedRow saved{};
  SaveCurrentRow(&saved, t);
  bool live = true;
  {
    const TableStorage *storage = t->members[0];
    RowReadColumnsScope narrowed(t, std::vector<bool>(static_cast<std::size_t>(storage->fieldCount), false));
    const std::int32_t count = GetTableRowCount(t);
    for (std::int32_t row = 1; row <= count && live; ++row) live = FetchRow(t, kFetchRow, row) != 0;
  }
  if (saved.row >= 1) RestoreCurrentRow(&saved);
  else t->currentRow = saved.row;
  ReleaseTable(t);
  return live;
}

}  // namespace

int ExecuteQuery(QueryBuild *build) {
  if (!build || !build->query) return 0;
  g_interrupted = 0;
  Scan s;
  s.build = build;
  s.query = build->query;
  TableRecord *q = s.query;
  if (q->sourceTableCount < 1) return 0;
  if (!CollectMembers(&s)) return 0;
  if (q->sourceTableCount == 1 && !q->condition && !build->grouped && !build->order.count &&
      (s.sources[0]->storageClass == kClassBase || s.sources[0]->storageClass == kClassAllRows) &&
      !s.sources[0]->special && q->memberCount == 1 && EveryRowLive(s.sources[0])) {
    // All rows of one table: no row map.
    q->storageClass = kClassAllRows;
    q->evaluation = 2;
    q->query.extra = &g_resultMark;  // a result like any other: a later Into may replace it
    return 1;
  }
  if (q->sourceTableCount > 1) {
    if (!q->condition) {
      PostError(4, kMsgJoinWithoutCondition, nullptr, nullptr);
      return 0;
    }
    for (int i = 0; i < s.sourceCount; ++i) {
      if (s.sources[i]->storageClass == kClassJoin) {
        PostError(4, kMsgJoinOverView, nullptr, nullptr);
        return 0;
      }
    }
    // A query reads its rows into the storages of its base tables: joined with one of
    // them (or with another query over it), both sides would stand on one row at a time,
    // so an equality could not tell them apart and a geographic join would pair each
    // row with itself.
    for (int i = 0; i < s.sourceCount; ++i)
      for (int j = i + 1; j < s.sourceCount; ++j)
        if (SourcesShareStorage(s, i, j)) {
          PostError(4, kMsgJoinSharesRows, s.sources[i]->name, s.sources[j]->name);
          return 0;
        }
    if (!PlanJoin(&s)) {
      FreePairs(&s);
      ffree2(&s.scanCondition);
      return 0;
    }
  }
  int acquired = 0;
  bool ok = true;
  for (; acquired < s.sourceCount; ++acquired) {
    if (!AcquireTable(s.sources[acquired])) {
      ok = false;
      break;
    }
    ++s.sources[acquired]->scanCount;
  }
  ErrorStack *stack = GetErrorStack();
  const int before = stack ? stack->entryCount : 0;
  if (ok && s.sourceCount > 1) ok = PreparePairs(&s) != 0;
  if (ok && s.sourceCount == 1) PlanFirstTable(&s);
  if (ok && !build->grouped && build->order.count) s.sorter.Begin(build->order.totalWidth, q->memberCount);
  if (ok && !s.stopped) {
    CompileScanCondition(static_cast<const ExpressionCode *>(s.ownCondition ? s.scanCondition : q->condition),
                         &s.quick);
    s.directColumns.assign(static_cast<std::size_t>(q->columnCount), nullptr);
    s.pointColumns.assign(static_cast<std::size_t>(q->columnCount), {nullptr, 0});
    if (build->grouped)
      for (int k = 0; k < build->group.count; ++k) s.directKeys.push_back(DirectColumnValue(build->group.items[k].code));
    if (build->grouped)
      for (int c = 0; c < q->columnCount; ++c) {
        const auto *code = static_cast<const ExpressionCode *>(q->columns[c].code);
        s.directColumns[static_cast<std::size_t>(c)] = DirectColumnValue(code);
        auto &point = s.pointColumns[static_cast<std::size_t>(c)];
        point.second = RowPointCoordinateCall(code, &point.first);
      }
    JoinBlockCache cache(s);
    const auto scan = [&]() {
      // A scan reads only the columns its expressions name (and the key's it checks).
      std::optional<RowReadColumnsScope> narrowed;
      if (std::vector<bool> wanted; ScanColumns(s, *build, &wanted)) {
        if (s.indexCheck.on && s.indexCheck.column < wanted.size()) wanted[s.indexCheck.column] = true;
        narrowed.emplace(s.sources[0], std::move(wanted));
      }
      BeginRowObjectReads();
      VisitLevel(&s, 0);
      EndRowObjectReads();
    };
    // An error the scan leaves standing (a row whose object cannot be read, passed over by
    // a test that only asks whether it has one) fails the query: its result would lack
    // rows. What a program's handler took off the stack in between does not.
    const int errorsBefore = ErrorsStanding();
    scan();
    if (s.indexDamaged && !s.failed) {
      // A row the index found is not one of its key: what the scan found so far goes,
      // and every row is read instead.
      TellIndexNeedsRebuild(s.indexCheck.file);
      s.indexCheck.on = false;
      s.indexDamaged = false;
      s.indexed = false;
      s.firstRows.clear();
      ffree2(&s.scanCondition);
      s.ownCondition = false;
      s.rows = 0;
      FreeGroups(&s);
      s.rowMap.clear();
      if (!build->grouped && build->order.count) s.sorter.Begin(build->order.totalWidth, q->memberCount);
      CompileScanCondition(static_cast<const ExpressionCode *>(q->condition), &s.quick);
      scan();
    }
    if (s.failed || ErrorsStanding() > errorsBefore) ok = false;
  }
  for (int i = acquired - 1; i >= 0; --i) {
    --s.sources[i]->scanCount;
    ReleaseTable(s.sources[i]);
  }
  FreePairs(&s);
  ffree2(&s.scanCondition);
  FreeIndexKey(&s.indexCheck.rowKey);
  if (ok) {
    if (build->grouped) {
      ok = MakeGroupedTable(&s) != 0;
    } else {
      ok = (!build->order.count || ApplyOrder(&s)) && MakeViewTable(&s) != 0;
    }
  }
  FreeGroups(&s);
  if (ok) q->query.extra = &g_resultMark;
  if (!ok && !(stack && stack->entryCount > before)) PostError(4, kMsgTableFilesUnusable, nullptr, nullptr);
  return ok ? 1 : 0;
}

}  // namespace cv
