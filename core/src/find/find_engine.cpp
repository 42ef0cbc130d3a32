// The Find engine: the three steps over one request (names, places, choice). See
// find_engine.h for the shape of a run; this file holds the steps and the lookups of the
// Find column's index.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "tables/column_key.h"
#include "foundation/error_stack.h"
#include "find/find_engine.h"
#include "find/find_internal.h"
#include "foundation/mbstring.h"
#include "objects/object_operations.h"
#include "objects/object_record.h"
#include "tables/open_tables.h"
#include "foundation/res_string.h"
#include "tables/rows/row_fetch.h"
#include "tables/indexes/table_indexes.h"
#include "foundation/value.h"
#include "foundation/message_ids.h"

namespace cv {

namespace {

// The dialog list shows six entries at a time. Positions in the ranges and candidates lists count
// from 1, so forward paging starts pages at 1, 7, 13 and so on.
constexpr int kPageSize = 6;
// Room for 256 bytes of text and the terminating zero.
constexpr int kTextRoom = 257;

bool IsNumericTag(unsigned tag) {
  return tag == kTagDecimal || tag == kTagFloat || tag == kTagSmallInt || tag == kTagInteger ||
         tag == kTagLargeInt;
}

// The fallback is used when the resource does not exist, so callers get a usable string either
// way.
const char *Text(unsigned id, const char *fallback) {
  return ResStringExists(id) ? LoadResString(id) : fallback;
}

void SetPrompt(FindRequest *r, unsigned id) {
  if (r->matching == 2) r->view.prompt = Text(id, "");
}

// True when the user can be shown a list and pick from it. Matching 2 is not enough: with
// statementMode 1 the search must decide or fail without filling lists.
bool Interactive(const FindRequest *r) { return r->matching == 2 && r->statementMode != 1; }

// The user's pick from the list of the mode the step shows.
bool DialogChoice(const FindRequest *r, int mode) {
  // The mode check keeps a selection made in one step's list from being read as a choice in
  // another step, and the bounds check covers a list that is empty or has no selection (-1).
  return Interactive(r) && r->listMode == mode && r->view.selected >= 0 &&
         r->view.selected < static_cast<int>(r->view.items.size());
}

// Resets the items together with listMode and listRows, because listRows runs parallel to
// view.items in the names list and a pick uses one index for both.
void ClearList(FindRequest *r) {
  r->view.items.clear();
  r->view.selected = -1;
  r->view.previous = r->view.next = 0;
  r->listMode = 0;
  r->listRows.clear();
}

// The search key of a name in the Find column's type. A name that is no value of that
// type (a word searched in a number column) has no key: it is not in the index, which is
// no error of the search (a geocoding run goes on to the next row).
bool MakeSearchKey(FindRequest *r, const char *name, IndexKey *key) {
  // The name starts as character data and MakeKeyValue converts it to the key's type. The errors
  // are saved before and restored after, so a failed conversion leaves no trace. Callers pass a
  // zeroed key and free it whatever the result.
  Value v{};
  if (!MakeValue(&v, kTagChar, name)) return false;
  SavedErrors saved;
  SaveErrors(&saved);
  const bool ok = InitColumnIndexKey(&r->lookup, key) && MakeKeyValue(&v, key, 0, 0);
  RestoreErrors(&saved);
  FreeValue(&v);
  return ok;
}

// Moves the index without a key, relative to where the last operation left it, and gives the row
// number reached or 0 when there is none. The position is shared state in r->lookup, so the order
// of these calls matters.
std::int32_t Step(FindRequest *r, int operation) {
  return LookupRowsByKey(&r->lookup, operation, nullptr, nullptr);
}

// The index answers with row numbers, while streetRows, crossRows and the candidates hold row ids.
// Every row taken from the index goes through this conversion before it is stored in them;
// listRows and listTopRow keep row numbers.
std::int32_t RowIdOf(FindRequest *r, std::int32_t rowNumber) {
  return rowNumber > 0 ? RowNumberToRowId(r->table, rowNumber) : 0;
}

// The text of the Find column of a row number.
std::string RowText(FindRequest *r, std::int32_t rowNumber) {
  char buffer[kTextRoom] = "";
  GetFindColumnText(r, RowIdOf(r, rowNumber), buffer, sizeof buffer);
  return buffer;
}

// Names list of the dialog from the current index position: up to six entries forward.
void FillNamesList(FindRequest *r, std::int32_t top) {
  // The index must stand on top when this is called, since the entries after it are read by
  // stepping on from there. With multiStep equal names are shown once, because a pick then stands
  // for all rows of that name.
  ClearList(r);
  r->listMode = 1;
  const int next = r->multiStep ? kOpNextDistinct : kOpNext;
  // Whether an earlier entry exists.
  if (top > 0) {
    // A trial step back shows whether Previous has anything to offer; the step forward returns to
    // top, so that the loop below goes on with the entry after it.
    if (Step(r, kOpPrev)) {
      r->view.previous = 1;
      Step(r, kOpNext);
    } else {
      // Nothing before it: the index stands before its first entry, which is the top.
      Step(r, kOpBeforeFirst);
      Step(r, kOpNext);
    }
    r->listRows.push_back(top);
    r->view.items.push_back(RowText(r, top));
  }
  while (static_cast<int>(r->view.items.size()) < kPageSize) {
    const std::int32_t row = Step(r, next);
    if (!row) break;
    r->listRows.push_back(row);
    r->view.items.push_back(RowText(r, row));
  }
  // One step past a full page tells whether there is a next one. It also moves the index off the
  // list, which is why PageFindList positions it again from listTopRow before it pages.
  if (static_cast<int>(r->view.items.size()) == kPageSize && Step(r, next)) r->view.next = 1;
  r->listTopRow = r->listRows.empty() ? 0 : r->listRows.front();
}

// Positions the index on the entry of a row (by its text) and returns the row, 0 when
// the index is empty.
std::int32_t PositionOnText(FindRequest *r, const std::string &text) {
  // The lookup is by text, so with repeated names the index ends on the first entry of that name,
  // not necessarily on the row the text came from.
  IndexKey key{};
  std::int32_t row = 0;
  if (MakeSearchKey(r, text.c_str(), &key)) row = LookupRowsByKey(&r->lookup, kOpFindFirst, &key, nullptr);
  FreeIndexKey(&key);
  return row;
}

// Keeps ranges sorted and free of overlaps, whichever way round a street's numbers run. Touching
// runs are joined too: 100 to 198 followed by 199 to 250 becomes 100 to 250, while 100 to 198 and
// 300 to 398 stay apart. MatchHouseNumber relies on the order to read the lowest and highest
// number from the two ends.
void AddRange(FindRequest *r, std::int32_t a, std::int32_t b) {
  if (a > b) std::swap(a, b);
  auto &runs = r->ranges;
  runs.emplace_back(a, b);
  std::sort(runs.begin(), runs.end());
  std::vector<std::pair<std::int32_t, std::int32_t>> merged;
  for (const auto &run : runs) {
    // The sum is done in 64 bits because a range end can be 2147483647, where adding 1 would
    // overflow 32 bits.
    if (!merged.empty() && static_cast<std::int64_t>(run.first) <= static_cast<std::int64_t>(merged.back().second) + 1) {
      merged.back().second = std::max(merged.back().second, run.second);
    } else {
      merged.push_back(run);
    }
  }
  runs = merged;
}

// The first number must stay at the front of the text: when the user picks the entry,
// SearchFindTable reads the house number back from it.
std::string RangeText(const std::pair<std::int32_t, std::int32_t> &run) {
  char text[64];
  if (run.first == run.second)
    std::snprintf(text, sizeof text, "%d", run.first);
  else
    std::snprintf(text, sizeof text, "%d - %d", run.first, run.second);
  return text;
}

// pageStart counts from 1. With 8 ranges and pageStart 1 the list gets entries 1 to 6 and next is
// set, as 7 is within the count; with pageStart 7 it gets 7 and 8 and only previous is set.
void FillRangesList(FindRequest *r) {
  ClearList(r);
  r->listMode = 2;
  const int count = static_cast<int>(r->ranges.size());
  for (int i = r->pageStart; i < r->pageStart + kPageSize && i <= count; ++i)
    r->view.items.push_back(RangeText(r->ranges[static_cast<std::size_t>(i - 1)]));
  r->view.previous = r->pageStart >= kPageSize;
  r->view.next = r->pageStart + kPageSize <= count;
}

// Pages like FillRangesList, but shows candidate names, which RefineFindCandidates sets before it
// calls this: the region's name, or the row's own Find text when there is no refining table.
void FillCandidatesList(FindRequest *r) {
  ClearList(r);
  r->listMode = 3;
  const int count = static_cast<int>(r->candidates.size());
  for (int i = r->pageStart; i < r->pageStart + kPageSize && i <= count; ++i)
    r->view.items.push_back(r->candidates[static_cast<std::size_t>(i - 1)].name);
  r->view.previous = r->pageStart >= kPageSize;
  r->view.next = r->pageStart + kPageSize <= count;
}

// The address shown with a house number, as the user would type it.
void ShowAddressWithNumber(FindRequest *r) {
  char text[600];
  if (r->numberLast)
    std::snprintf(text, sizeof text, "%s %d", r->address, r->houseNumber);
  else
    std::snprintf(text, sizeof text, "%d %s", r->houseNumber, r->address);
  r->shownAddress = text;
}

// Rebuilds the text with the separator SplitIntersection looks for, so the address shown can be
// searched again as it stands.
void ShowIntersection(FindRequest *r) {
  r->shownAddress = std::string(r->address) + " && " + r->crossStreet;
}

// Fills v in the order of rangeColumns: left from, left to, right from, right to. A value that
// cannot be evaluated or is not finite counts as 0, so four zeros mean a row without numbers.
bool ReadRanges(FindRequest *r, std::int32_t rowId, std::int32_t v[4]) {
  if (!FetchRowById(r->table, rowId)) return false;
  for (int k = 0; k < 4; ++k) {
    double d = 0;
    if (!EvaluateColumnAsNumber(&r->table->columns[r->rangeColumns[k]], &d) || !std::isfinite(d)) d = 0;
    // Clamped before the cast, since converting a double outside the integer's range is undefined.
    if (d > 2147483647.0) d = 2147483647.0;
    if (d < -2147483647.0) d = -2147483647.0;
    v[k] = static_cast<std::int32_t>(d);
  }
  return true;
}

// Candidates are kept as geographic coordinates with their datum, not in the table's own
// coordinates, so they can be turned into those of the refining table or of the current coordinate
// system later.
FindCandidate CandidateAt(FindRequest *r, const IntPoint &p, std::int32_t rowId, std::int32_t distance) {
  FindCandidate c;
  IntPointsToGeographic(&p, &c.point, &r->tableCs, 1, &c.datum);
  c.rowId = rowId;
  c.distance = distance;
  return c;
}

// The row's object read into o; false when it has none or cannot be read.
bool ReadObject(FindRequest *r, std::int32_t rowId, ObjectRecord *o) {
  return r->cursorOpen && rowId > 0 && RowCursorReadRow(&r->cursor, static_cast<std::uint32_t>(rowId), 1, o);
}

// Owns one scratch object that is refilled for row after row and freed on every way out. The
// record is checked for null before use, as it stays null if the object could not be made. Do not
// copy a holder: both copies would free the same handle.
struct ObjectHolder {
  ObjectHandle handle = nullptr;
  ObjectRecord *record = nullptr;
  ObjectHolder() { NewObject(&handle, &record, kObjPoint, 0); }
  ~ObjectHolder() {
    if (handle) FreeObject(&handle);
  }
};

// An inset given as a distance is turned into a percentage of this object's length, measured in
// the same units: 20 on a street 400 long gives 5 percent. An object without a positive length
// gets no inset, which also avoids dividing by zero.
double InsetPercentFor(FindRequest *r, const ObjectRecord *o) {
  if (!r->insetIsDistance) return r->insetPercent;
  const int method = GetCoordSysProjection(&r->tableCs) == kProjLongLat ? kMeasureSpherical : kMeasureCartesian;
  const double length = ComputeObjectLength(o, &r->tableCs, r->insetUnits, method, 0);
  if (!(length > 0)) return 0;
  return r->insetDistance * 100.0 / length;
}

}  // namespace

int GetFindColumnText(FindRequest *r, std::int32_t rowId, char *buffer, int size) {
  // Emptied first, so that callers which ignore the result, such as RowText, get an empty string
  // for a missing row.
  if (size > 0) buffer[0] = '\0';
  if (!r->table || r->column < 0 || rowId <= 0 || !FetchRowById(r->table, rowId)) return 0;
  const int room = size < kTextRoom ? size : kTextRoom;
  return FormatColumnValue(&r->table->columns[r->column], buffer, room);
}

// Tries the name as typed, then with abbreviations applied, and collects the ids of all rows with
// that name. If both fail it may take a similar name or fill the names list. With probe set it
// only answers whether the name exists: rows is not touched and no similar name or list is
// offered.
int LookupFindName(std::vector<std::int32_t> *rows, FindRequest *r, const char *name, int probe) {
  char searched[kTextRoom];
  strcpyn(searched, name, sizeof searched);
  IndexKey key{};
  std::int32_t row = 0;
  if (MakeSearchKey(r, searched, &key)) row = LookupRowsByKey(&r->lookup, kOpFindFirst, &key, nullptr);
  // Abbreviations are tried only after the typed name has failed, so a name stored in full in the
  // table wins over its changed form.
  if (!row && FindAbbreviationsLoaded() && r->abbrs) {
    char changed[kTextRoom];
    strcpyn(changed, searched, sizeof changed);
    if (ApplyFindAbbreviations(changed, sizeof changed)) {
      r->abbreviationUsed = 1;
      FreeIndexKey(&key);
      key = IndexKey{};
      if (MakeSearchKey(r, changed, &key)) row = LookupRowsByKey(&r->lookup, kOpFindFirst, &key, nullptr);
    }
  }
  if (row) {
    r->namePart = r->abbreviationUsed ? kFindNameAbbreviated : kFindNameExact;
    if (!probe) {
      rows->clear();
      // The loop starts at the first equal entry and follows kOpNextEqual, so a street stored as
      // many segments yields every one of them. It needs the key, which is therefore freed only
      // afterwards.
      for (std::int32_t k = row; k > 0; k = LookupRowsByKey(&r->lookup, kOpNextEqual, &key, nullptr))
        rows->push_back(RowIdOf(r, k));
    }
    FreeIndexKey(&key);
    return 1;
  }
  FreeIndexKey(&key);
  if (probe) return 0;
  const int back = r->multiStep ? kOpPrevDistinct : kOpPrev;
  const int forward = r->multiStep ? kOpNextDistinct : kOpNext;
  // The index stands where the name would be; the names around it are scored.
  auto stepBack = [&](int times) -> std::int32_t {
    // Goes back the given number of entries and returns the row reached. If the index starts
    // sooner it is left before the first entry and 0 is returned; callers then step forward once
    // to begin at the first entry.
    std::int32_t current = 0;
    for (int i = 0; i < times; ++i) {
      const std::int32_t prev = Step(r, back);
      if (!prev) {
        Step(r, kOpBeforeFirst);
        return 0;
      }
      current = prev;
    }
    return current;
  };
  // Starts five entries back and scores up to eight, going forward. The comparison is strict, so
  // the earliest of equal scores wins, and a best score of 84 is refused while 85 is taken as a
  // similar name.
  if (r->closestObj) {
    std::int32_t current = stepBack(5);
    if (!current) current = Step(r, kOpNext);
    int best = -1;
    std::int32_t bestRow = 0;
    for (int i = 0; i < 8 && current > 0; ++i) {
      const int score = MatchFindNames(RowText(r, current).c_str(), searched);
      if (score > best) {
        best = score;
        bestRow = current;
      }
      current = Step(r, forward);
    }
    if (best >= 85 && bestRow) {
      rows->clear();
      rows->push_back(RowIdOf(r, bestRow));
      r->namePart = kFindNameSimilar;
      return 1;
    }
    // Scoring has moved the index away; the names list below must again start from where the
    // searched name would be.
    PositionOnText(r, searched);
  }
  if (Interactive(r)) {
    // Four entries back leaves room in the six-line list for names on both sides of the missing
    // one. The entry that scores best is preselected, or the first if none scores above 0.
    std::int32_t top = stepBack(4);
    if (!top) top = Step(r, kOpNext);
    FillNamesList(r, top);
    int best = 0, chosen = 0;
    for (std::size_t i = 0; i < r->view.items.size(); ++i) {
      const int score = MatchFindNames(r->view.items[i].c_str(), searched);
      if (score > best) {
        best = score;
        chosen = static_cast<int>(i);
      }
    }
    r->view.selected = r->view.items.empty() ? -1 : chosen;
    SetPrompt(r, kMsgNameNotInList);
    r->namePart = kFindNameNotFound;
  }
  return 0;
}

// Cuts the address at the first && and copies the rest to crossStreet, both without outer spaces:
// "Main St && Oak Ave" gives "Main St" and "Oak Ave". With more than one && the text after the
// last one is kept. The address is changed in place, so SearchFindTable calls this only while
// intersection is 0.
int SplitIntersection(FindRequest *r) {
  char *text = r->address;
  int split = 0;
  for (char *p = text; *p; ++p) {
    if (p[0] == '&' && p[1] == '&') {
      if (!split) *p = '\0';
      strcpyn(r->crossStreet, p + 2, sizeof r->crossStreet);
      split = 1;
      ++p;
      if (!p[1]) break;
    }
  }
  if (!split) return 0;
  std::size_t n = std::strlen(text);
  while (n > 0 && text[n - 1] == ' ') text[--n] = '\0';
  char *c = r->crossStreet;
  std::size_t lead = 0;
  while (c[lead] == ' ') ++lead;
  std::memmove(c, c + lead, std::strlen(c + lead) + 1);
  n = std::strlen(c);
  while (n > 0 && c[n - 1] == ' ') c[--n] = '\0';
  r->intersection = 1;
  return 1;
}

namespace {

// Bounds of the objects of rows (intersections).
struct BoundsNode {
  IntRect rect;
  std::int32_t rowId;
};

// Rows whose object cannot be read are left out. False means that nothing at all could be
// collected.
bool CollectBounds(FindRequest *r, const std::vector<std::int32_t> &rows, std::vector<BoundsNode> *out) {
  ObjectHolder o;
  if (!o.record) return false;
  for (std::int32_t id : rows) {
    if (!ReadObject(r, id, o.record)) continue;
    out->push_back({o.record->mbr, id});
  }
  return !out->empty();
}

}  // namespace

// Turns the rows of a street into candidate points. In a table without range columns each row
// gives its object's centroid. Otherwise rows whose ranges hold the number are placed along the
// street, and the ranges of the others are gathered for the message, the list or the closest row.
// Returns 1 when there are candidates to go on with.
int MatchHouseNumber(FindRequest *r, const std::vector<std::int32_t> &rows) {
  r->candidates.clear();
  r->candidateCount = 0;
  r->ranges.clear();
  std::int64_t bestDistance = kFindNoNumbers;
  std::int32_t bestRow = 0;
  bool exactFound = false, closestUsed = false, readFailed = false;
  ObjectHolder o;
  if (!o.record) return 0;
  // When the closest address is allowed and a region is named, every readable street row becomes a
  // candidate with a distance, because the closest one may lie in another region and only the
  // refining step can tell.
  const bool closestRefine = r->closestAddr && r->refineText[0];
  for (std::int32_t id : rows) {
    if (!r->addressTable) {
      if (!ReadObject(r, id, o.record)) {
        readFailed = true;
        continue;
      }
      IntPoint c{};
      GetObjectCentroid(o.record, &c);
      r->candidates.push_back(CandidateAt(r, c, id, 0));
      continue;
    }
    std::int32_t v[4];
    if (!ReadRanges(r, id, v)) continue;
    const std::int32_t n = r->houseNumber;
    const bool inRange = r->houseNumberGiven && (((n >= std::min(v[0], v[1]) && n <= std::max(v[0], v[1]))) ||
                                                 (n >= std::min(v[2], v[3]) && n <= std::max(v[2], v[3])));
    if (inRange) {
      // A number can lie within a range and still be given no side. Such a row is kept as a weaker
      // candidate with distance 1, until a row with a side turns up: that one clears the weaker
      // ones, unless closestRefine keeps them, and later rows without a side are skipped.
      const int side = ClassifyHouseNumber(n, v[0], v[1], v[2], v[3]);
      if (side != 0) {
        if (!closestRefine && !exactFound) r->candidates.clear();
        exactFound = true;
      } else if (exactFound) {
        continue;
      }
      if (!ReadObject(r, id, o.record)) {
        readFailed = true;
        continue;
      }
      IntPoint p{};
      ComputeAddressPoint(o.record, &r->tableCs, n, v[0], v[1], v[2], v[3], &p, InsetPercentFor(r, o.record),
                          r->offset, r->offsetUnits);
      r->candidates.push_back(CandidateAt(r, p, id, exactFound ? 0 : 1));
      continue;
    }
    if (closestRefine) {
      if (ReadObject(r, id, o.record)) {
        IntPoint p{};
        ComputeAddressPoint(o.record, &r->tableCs, n, v[0], v[1], v[2], v[3], &p, InsetPercentFor(r, o.record),
                            r->offset, r->offsetUnits);
        // With a number given, 1 is added so that a closest row never has distance 0, which
        // RefineFindCandidates takes as a full match when it looks for ambiguity. Rows without
        // numbers get the largest distance, and the cap makes the narrowing to 32 bits below fit.
        std::int64_t d = (v[0] == 0 && v[1] == 0 && v[2] == 0 && v[3] == 0)
                             ? kFindNoNumbers
                             : HouseNumberDistance(n, v[0], v[2], v[1], v[3]) + (r->houseNumberGiven ? 1 : 0);
        if (d > kFindNoNumbers) d = kFindNoNumbers;
        FindCandidate c = CandidateAt(r, p, id, static_cast<std::int32_t>(d));
        // Equal distances keep the order of the rows. RefineFindCandidates takes the first
        // candidate whose region has the wanted name, so the order of this list decides the
        // result.
        auto at = std::upper_bound(r->candidates.begin(), r->candidates.end(), c,
                                   [](const FindCandidate &a, const FindCandidate &b) { return a.distance < b.distance; });
        r->candidates.insert(at, c);
        closestUsed = true;
      } else {
        readFailed = true;
      }
    }
    if (r->candidates.empty() || closestUsed) {
      const bool numbered = v[0] || v[1] || v[2] || v[3];
      if (numbered || r->candidates.empty()) {
        AddRange(r, v[0], v[1]);
        AddRange(r, v[2], v[3]);
        const std::int64_t d = HouseNumberDistance(n, v[0], v[2], v[1], v[3]);
        // The first row is taken even if its distance does not beat the starting value, so bestRow
        // is set once any row has been considered here.
        if (d < bestDistance || !bestRow) {
          if (d < bestDistance) bestDistance = d;
          bestRow = id;
        }
      }
    }
  }
  r->candidateCount = static_cast<int>(r->candidates.size());
  // Candidates made as closest addresses do not count as a match here; they go on to the part
  // below, which records why the number itself was not found.
  if (!r->candidates.empty() && !closestUsed) {
    r->numberPart = exactFound ? kFindNumberExact : kFindNumberNoRange;
    return 1;
  }
  if (r->addressTable && bestRow) {
    if (!r->houseNumberGiven) {
      r->numberPart = kFindNumberAbsent;
    } else {
      // The ranges are sorted and merged, so their two ends give the street's lowest and highest
      // number. With 100 to 198 and 300 to 398, number 250 is between ranges and 450 is outside
      // them.
      const std::int32_t low = r->ranges.empty() ? 0 : r->ranges.front().first;
      const std::int32_t high = r->ranges.empty() ? 0 : r->ranges.back().second;
      r->numberPart = r->houseNumber < low || r->houseNumber > high ? kFindNumberOutside : kFindNumberBetween;
    }
    if (r->closestAddr) {
      if (closestUsed) {
        if (r->numberPart == kFindNumberExact || r->numberPart == kFindNumberBetween) r->numberPart = kFindNumberOutside;
        return 1;
      }
      // Without a region to narrow it, the closest address is the middle of the best row's object.
      // Distance -1 sets it apart from points placed by number.
      if (ReadObject(r, bestRow, o.record)) {
        IntPoint c{};
        GetObjectCentroid(o.record, &c);
        r->candidates.push_back(CandidateAt(r, c, bestRow, -1));
        r->candidateCount = static_cast<int>(r->candidates.size());
        if (Interactive(r) && !r->geocodeMode) SetPrompt(r, kMsgFindClosestTaken);
        return 1;
      }
    }
  }
  if (Interactive(r)) {
    r->pageStart = 1;
    // While the ranges are listed, candidateCount holds the number of ranges, not of points. The
    // request stays at step 2 with streetRows kept, so the picked range can be matched against the
    // same rows.
    r->candidateCount = static_cast<int>(r->ranges.size());
    SetPrompt(r, !r->ranges.empty() ? kMsgFindPickRange : r->addressTable ? kMsgFindNoRanges : kMsgFindNoObject);
    FillRangesList(r);
    r->view.selected = r->view.items.empty() ? -1 : 0;
    return 0;
  }
  if (readFailed) r->numberPart = kFindNumberUnreadable;
  return 0;
}

// Compares every object of the first street with every object of the second and keeps the distinct
// points where they cross. The found row is the first street's.
int MatchIntersection(FindRequest *r) {
  r->candidates.clear();
  r->candidateCount = 0;
  std::vector<BoundsNode> first, second;
  if (!CollectBounds(r, r->streetRows, &first) || !CollectBounds(r, r->crossRows, &second)) {
    r->numberPart = kFindNumberNoCrossing;
    return 0;
  }
  ObjectHolder a, b;
  if (!a.record || !b.record) return 0;
  for (const BoundsNode &f : first) {
    bool readFirst = false;
    for (const BoundsNode &s : second) {
      // Comparing bounds first avoids reading objects that cannot meet. Bounds that merely touch
      // still pass, since streets often meet end to end.
      if (f.rect.x1 > s.rect.x2 || s.rect.x1 > f.rect.x2 || f.rect.y1 > s.rect.y2 || s.rect.y1 > f.rect.y2) continue;
      if (!readFirst) {
        // The first street's object is read once, when its first overlapping partner turns up. If
        // it cannot be read, no partner can help and the row is given up.
        if (!ReadObject(r, f.rowId, a.record)) break;
        readFirst = true;
      }
      if (!ReadObject(r, s.rowId, b.record)) continue;
      IntPoint p{};
      if (!FindObjectsCrossingPoint(a.record, b.record, &p)) continue;
      FindCandidate c = CandidateAt(r, p, f.rowId, 0);
      bool seen = false;
      // Segments that meet in one corner give the same point for several pairs; without this check
      // one crossing would look like several candidates and call for a choice.
      for (const FindCandidate &e : r->candidates)
        if (e.point.x == c.point.x && e.point.y == c.point.y) seen = true;
      if (!seen) r->candidates.push_back(c);
    }
  }
  r->candidateCount = static_cast<int>(r->candidates.size());
  if (r->candidates.empty()) {
    r->numberPart = kFindNumberNoCrossing;
    return 0;
  }
  return 1;
}

namespace {

// Copies what it needs out of the candidate, so callers can clear the candidates list right after.
void ChooseCandidate(FindRequest *r, const FindCandidate &c) {
  r->found = c.point;
  r->foundDatum = c.datum;
  r->foundRowId = c.rowId;
}

std::string TrimmedLeft(const char *text) {
  while (*text == ' ') ++text;
  return text;
}

std::string Trimmed(const std::string &s) {
  std::size_t b = 0, e = s.size();
  while (b < e && s[b] == ' ') ++b;
  while (e > b && s[e - 1] == ' ') --e;
  return s.substr(b, e - b);
}

}  // namespace

// Narrows the candidates to one place. With a refining table each point is looked up in its
// regions and the wanted name decides; without one, only a single candidate is accepted. If
// nothing is decided, the named candidates stay in the request and the dialog lists them. The row
// lists and ranges are dropped at once, as this step works from candidates alone.
int RefineFindCandidates(FindRequest *r) {
  r->streetRows.clear();
  r->crossRows.clear();
  r->ranges.clear();
  // 0 means that no region matched, so the chosen entry is at chosenIndex - 1.
  std::size_t chosenIndex = 0;  // its place in the new list, from 1
  bool ambiguous = false;
  std::vector<FindCandidate> list;
  if (!r->refineTable || r->refineColumn < 0) {
    if (r->candidates.size() == 1) {
      ChooseCandidate(r, r->candidates.front());
      r->refinePart = kFindRefineDecided;
      r->candidates.clear();
      return 1;
    }
    for (FindCandidate &c : r->candidates) {
      char name[kTextRoom] = "";
      GetFindColumnText(r, c.rowId, name, sizeof name);
      c.name = name;
    }
    list = r->candidates;
    ambiguous = true;
  } else {
    CoordSys refineCs{};
    GetTableCoordSys(r->refineTable, &refineCs);
    const std::string wanted = Trimmed(r->refineText);
    ObjectHolder o;
    for (const FindCandidate &c : r->candidates) {
      IntPoint p{};
      // The refining table may use another coordinate system, so each point is converted from
      // geographic coordinates before it is tested against that table's objects.
      GeographicToIntPoints(&c.point, &p, &refineCs, 1, &c.datum);
      bool inside = false;
      RowCursor cursor;
      const IntRect at{p.x, p.y, p.x, p.y};
      // The search rectangle is the point itself, which yields objects whose bounds may hold it;
      // IsPointInObject then makes the exact test.
      if (o.record && RowCursorOpenSearch(&cursor, r->refineTable, &at)) {
        while (RowCursorNext(&cursor, 1, o.record)) {
          if (!IsPointInObject(&p, o.record)) continue;
          const std::int32_t regionRow = static_cast<std::int32_t>(o.record->rowId);
          char name[kTextRoom] = "";
          if (FetchRowById(r->refineTable, regionRow))
            FormatColumnValue(&r->refineTable->columns[r->refineColumn], name, sizeof name);
          // A point in two overlapping regions gives two entries, each under its region's name.
          // rowId still refers to the street row, not to the region.
          FindCandidate copy = c;
          copy.name = Trimmed(name);
          list.push_back(copy);
          inside = true;
          if (!wanted.empty() && StringsEqualNoCase(copy.name.c_str(), wanted.c_str())) {
            if (!chosenIndex) {
              // The first match is kept. A later match makes the result ambiguous only if its
              // distance is 0, so a mere closest address in the same region raises no doubt.
              chosenIndex = list.size();
            } else if (c.distance == 0) {
              ambiguous = true;
            }
          }
        }
        RowCursorClose(&cursor);
      }
      if (!inside) {
        // A point in no region is kept under a substitute name, so that it can still be listed and
        // picked.
        FindCandidate copy = c;
        copy.name = Text(kMsgFindNoRegion, "(no region)");
        list.push_back(copy);
      }
    }
  }
  r->candidates = list;
  r->candidateCount = static_cast<int>(list.size());
  bool found = false;
  const bool refineGiven = !TrimmedLeft(r->refineText).empty();
  if (chosenIndex) {
    ChooseCandidate(r, r->candidates[chosenIndex - 1]);
    r->refinePart = ambiguous ? kFindRefineFirstOfSeveral : kFindRefineDecided;
    if (ambiguous && Interactive(r) && !r->geocodeMode) SetPrompt(r, kMsgFindSeveralInRegion);
    found = true;
  } else if (r->candidates.size() == 1) {
    r->refinePart = refineGiven ? kFindRefineOutside : kFindRefineNoName;
    // A single candidate that did not match the wanted region is accepted only if otherBdy allows
    // a place in another region.
    if (r->otherBdy) {
      ChooseCandidate(r, r->candidates.front());
      if (Interactive(r) && !r->geocodeMode) SetPrompt(r, kMsgFindOutsideRegion);
      found = true;
    } else if (Interactive(r)) {
      SetPrompt(r, kMsgFindOutsideRegion);
    }
  } else {
    r->refinePart = refineGiven ? kFindRefineUndecided : kFindRefineSeveral;
  }
  if (found) {
    r->candidates.clear();
    r->candidateCount = 0;
    return 1;
  }
  if (Interactive(r)) {
    r->pageStart = 1;
    FillCandidatesList(r);
    int best = 0, pick = 0;
    for (std::size_t i = 0; i < r->view.items.size(); ++i) {
      // The entry most like the region typed is preselected; without any likeness it is the first.
      const int score = MatchFindNames(r->view.items[i].c_str(), r->refineText);
      if (score > best) {
        best = score;
        pick = static_cast<int>(i);
      }
    }
    r->view.selected = r->view.items.empty() ? -1 : pick;
    SetPrompt(r, ambiguous ? kMsgFindPromptAmbiguous : kMsgFindPromptChoose);
  }
  return 0;
}

// Takes the request back to step 1 and forgets the house number, the intersection state and all
// rows and candidates. The address texts are left alone, and the view is cleared only when a
// dialog uses it.
void ResetFindSearch(FindRequest *r) {
  if (Interactive(r)) {
    ClearList(r);
    r->view.prompt.clear();
  }
  r->houseNumberGiven = 0;
  r->houseNumber = 0;
  r->step = 1;
  r->intersection = 0;
  r->multiStep = 0;
  r->streetRows.clear();
  r->crossRows.clear();
  r->ranges.clear();
  r->candidates.clear();
  r->candidateCount = 0;
}

// Direction 3 pages back; any other value pages forward. The names list is paged by walking the
// index, the other two by moving pageStart within their vectors.
void PageFindList(FindRequest *r, int direction) {
  const int sign = direction == 3 ? -1 : 1;
  if (r->listMode == 1) {
    if (r->listTopRow <= 0) return;
    const int back = r->multiStep ? kOpPrevDistinct : kOpPrev;
    const int forward = r->multiStep ? kOpNextDistinct : kOpNext;
    std::int32_t top = PositionOnText(r, RowText(r, r->listTopRow));
    if (!top) return;
    for (int i = 0; i < kPageSize; ++i) {
      const std::int32_t row = Step(r, sign < 0 ? back : forward);
      if (!row) {
        if (sign < 0) {
          // Fewer than six entries lie before the old top, so the page starts at the first entry.
          // Paging forward past the end instead keeps the last entry reached as the top.
          Step(r, kOpBeforeFirst);
          top = Step(r, kOpNext);
        }
        break;
      }
      top = row;
    }
    FillNamesList(r, top);
    r->view.selected = r->view.items.empty() ? -1 : 0;
    return;
  }
  const int count = r->listMode == 2 ? static_cast<int>(r->ranges.size()) : static_cast<int>(r->candidates.size());
  // Clamped to 1 and the count: from 7 back gives 1, and from 3 back gives -3, which becomes 1.
  int start = r->pageStart + sign * kPageSize;
  if (start > count) start = count;
  if (start < 1) start = 1;
  r->pageStart = start;
  if (r->listMode == 2) FillRangesList(r);
  if (r->listMode == 3) FillCandidatesList(r);
  r->view.selected = r->view.items.empty() ? -1 : 0;
}

// Runs names, places and choice in order, each only if the one before succeeded. r->step remembers
// where a run stopped, so when the dialog calls again with a pick the search resumes there instead
// of starting over. Returns 1 when a place was chosen, which is then in found, foundDatum and
// foundRowId.
int SearchFindTable(FindRequest *r) {
  int found = 0;
  bool rangePicked = false;
  if (r->step == 1) {
    bool ok = false;
    if (DialogChoice(r, 1)) {
      // Text and row are copied before ClearList empties the vectors they come from.
      const std::string picked = r->view.items[static_cast<std::size_t>(r->view.selected)];
      const std::int32_t pickedRow = r->listRows[static_cast<std::size_t>(r->view.selected)];
      ClearList(r);
      // Without multiStep every list entry is one row, so the picked row is used directly; looking
      // its name up again would also bring in other rows of the same name. In the other cases the
      // name stands for all its rows and is looked up.
      if (!r->multiStep) {
        r->streetRows.assign(1, RowIdOf(r, pickedRow));
        strcpyn(r->address, picked.c_str(), sizeof r->address);
        r->shownAddress = picked;
        ok = true;
      } else if (!r->intersection) {
        strcpyn(r->address, picked.c_str(), sizeof r->address);
        if (r->addressTable && r->houseNumberGiven) ShowAddressWithNumber(r);
        else r->shownAddress = picked;
        ok = LookupFindName(&r->streetRows, r, r->address, 0) != 0;
      } else if (r->intersection == 1) {
        strcpyn(r->address, picked.c_str(), sizeof r->address);
        ShowIntersection(r);
        ok = LookupFindName(&r->streetRows, r, r->address, 0) != 0;
        if (ok) {
          // 2 means that the first street is settled, so a pick or a new search from here on
          // concerns the cross street and streetRows is kept.
          r->intersection = 2;
          ok = LookupFindName(&r->crossRows, r, r->crossStreet, 0) != 0;
        }
      } else {
        strcpyn(r->crossStreet, picked.c_str(), sizeof r->crossStreet);
        ShowIntersection(r);
        ok = LookupFindName(&r->crossRows, r, r->crossStreet, 0) != 0;
      }
      const int partAfter = r->namePart;
      r->namePart = kFindNamePicked;
      if (!ok && partAfter == kFindNameNotFound) r->namePart = kFindNamePicked;
    } else {
      if (r->matching == 1 && !r->address[0]) {
        r->namePart = kFindNameEmpty;
        goto end;
      }
      r->resultCode = 0;
      if (!r->intersection) SplitIntersection(r);
      // Repeated names are expected when rows are street segments, when regions tell equal names
      // apart, or when crossings are sought; the index is then stepped by distinct names.
      r->multiStep = r->addressTable || (r->refineTable && r->refineColumn >= 0) || r->intersection;
      if (!r->intersection) {
        if (r->addressTable && !r->houseNumberGiven) {
          // The whole text is tried first, so a street whose name itself contains a number is
          // found as it is. A house number is looked for only when the table has no such name.
          std::vector<std::int32_t> probe;
          if (!LookupFindName(&probe, r, r->address, 1)) {
            std::int32_t n = 0;
            if (ParseHouseNumber(r->address, &n, r->numberLast)) {
              r->houseNumber = n;
              r->houseNumberGiven = 1;
            }
          }
        }
        ok = LookupFindName(&r->streetRows, r, r->address, 0) != 0;
      } else if (r->intersection == 1) {
        ok = LookupFindName(&r->streetRows, r, r->address, 0) != 0;
        if (ok) {
          r->intersection = 2;
          ok = LookupFindName(&r->crossRows, r, r->crossStreet, 0) != 0;
        }
      } else {
        ok = LookupFindName(&r->crossRows, r, r->crossStreet, 0) != 0;
      }
      if (!ok) r->namePart = r->address[0] ? kFindNameNotFound : kFindNameEmpty;
    }
    if (!ok) goto end;
    r->step = 2;
  }
  if (r->step == 2) {
    if (DialogChoice(r, 2)) {
      const std::string picked = r->view.items[static_cast<std::size_t>(r->view.selected)];
      // strtol stops at the first character that is no digit, so picking "100 - 198" gives 100,
      // the low end of the range, which the matching below then finds within it.
      r->houseNumber = static_cast<std::int32_t>(std::strtol(picked.c_str(), nullptr, 10));
      r->houseNumberGiven = 1;
      ShowAddressWithNumber(r);
      ClearList(r);
      rangePicked = true;
    }
    int ok = 0;
    if (r->intersection) {
      ok = MatchIntersection(r);
      if (!ok) {
        // Without a crossing the names themselves are in question, so the next run looks both
        // streets up again. intersection goes back to 1, not 0, because the address has already
        // been split.
        r->step = 1;
        r->intersection = 1;
        SetPrompt(r, kMsgFindNoCrossing);
      }
    } else {
      ok = MatchHouseNumber(r, r->streetRows);
    }
    // Set after the matching, which writes numberPart itself, so that the result tells that the
    // user picked the range.
    if (rangePicked) r->numberPart = kFindNumberPicked;
    if (!ok) goto end;
    r->step = 3;
  }
  if (r->step == 3) {
    if (DialogChoice(r, 3)) {
      // selected counts within the page and pageStart from 1: with pageStart 7 and the third line
      // selected (2), the index is 8, the ninth candidate.
      const std::size_t at = static_cast<std::size_t>(r->pageStart - 1 + r->view.selected);
      if (at < r->candidates.size()) {
        ChooseCandidate(r, r->candidates[at]);
        r->candidates.clear();
        r->candidateCount = 0;
        ClearList(r);
        r->refinePart = kFindRefinePicked;
        found = 1;
      }
    } else {
      found = RefineFindCandidates(r);
    }
  }
end:
  // Every way out passes here. The code is the sum of what each step recorded, and a negative sum
  // means that no place was chosen.
  r->resultCode = r->namePart + r->numberPart + r->refinePart + r->respecifiedPart;
  if (!found) r->resultCode = -r->resultCode;
  return found;
}

void FoundPointInCurrentCoords(const FindRequest *r, DblPoint *out) {
  CoordSys cs{};
  GetCurrentCoordSys(&cs);
  GeographicToCoordsDatum(&r->found, out, &cs, 1, &r->foundDatum);
}

// ---- Run set-up ------------------------------------------------------------------------------------

namespace {

// The column remembered for a table: by its name when one was kept (-1 when the table has
// no such column any more), else by its number.
std::int32_t RememberedColumn(const TableRecord *t, std::int32_t column, const char *name) {
  if (!t || !name || !name[0]) return column;
  // The remembered number is tried first, so that it wins if it still has the right name. A column
  // that has moved, say from 3 to 4, is then found by searching for its name.
  if (column >= 0 && column < t->columnCount && StringsEqualNoCase(t->columns[column].name, name)) return column;
  for (int c = 0; c < t->columnCount; ++c)
    if (StringsEqualNoCase(t->columns[c].name, name)) return c;
  return -1;
}

}  // namespace

// Copies the remembered settings into the request and resolves the table names, without acquiring
// anything. Returns 0 with setupNeeded set when the Find table or its column cannot be used;
// RunFindCommand then asks for them.
int InitFindRequest(FindRequest *r, int geocodeMode) {
  // The placement and the side of the house number are the user's preferences, whichever
  // of the statement, the options dialogs and the preferences dialog set them last.
  LoadFindPlacementPreferences(&RememberedFindSettings());
  const FindSettings &s = RememberedFindSettings();
  r->geocodeMode = geocodeMode;
  r->abbrs = s.abbrs;
  r->otherBdy = s.otherBdy;
  r->closestAddr = s.closestAddr;
  r->closestObj = s.closestObj;
  r->symbol = s.symbol;
  r->insetPercent = s.insetPercent;
  r->offset = s.offset;
  r->offsetUnits = s.offsetUnits;
  r->insetIsDistance = s.insetIsDistance;
  r->insetDistance = s.insetDistance;
  r->insetUnits = s.insetUnits ? s.insetUnits : 7;
  r->numberLast = s.numberLast;
  r->table = s.table[0] ? FindTable(s.table) : nullptr;
  r->column = RememberedColumn(r->table, s.column, s.columnName);
  r->refineTable = s.refineTable[0] && s.refineColumn >= 0 ? FindTable(s.refineTable) : nullptr;
  r->refineColumn = r->refineTable ? RememberedColumn(r->refineTable, s.refineColumn, s.refineColumnName) : -1;
  r->setupNeeded = !r->table || r->column < 0 || r->column >= r->table->columnCount ||
                   !GetTableSourceRecord(r->table) || r->table->tableType == kTableSeamless;
  // An unusable refining table does not stop the search; the request goes on without one.
  if (r->refineTable && (r->refineColumn >= r->refineTable->columnCount || !GetTableSourceRecord(r->refineTable))) {
    r->refineTable = nullptr;
    r->refineColumn = -1;
  }
  return r->setupNeeded ? 0 : 1;
}

// Acquires the tables, opens the index and the object cursor, and detects a street table. Each
// success sets its own flag, so after a failure part of the way FreeFindRequest can release what
// the flags record.
int BeginFindRun(FindRequest *r) {
  if (r->setupNeeded || !r->table) return 0;
  if (!AcquireTable(r->table)) return 0;
  r->tableHeld = 1;
  if (r->refineTable) {
    if (AcquireTable(r->refineTable)) {
      r->refineHeld = 1;
    } else {
      r->refineTable = nullptr;
      r->refineColumn = -1;
    }
  }
  GetTableCoordSys(r->table, &r->tableCs);
  std::int32_t count = 0;
  const ColumnInfo &column = r->table->columns[r->column];
  if (!PrepareKeyLookup(r->table, column.code, column.name, 0, 0, &r->lookup, &count) || !BeginIndexUse(&r->lookup))
    return 0;
  r->lookupReady = 1;
  // A street table: four numeric columns named for the house-number ranges.
  const unsigned ids[4] = {kMsgFindLeftFrom, kMsgFindLeftTo, kMsgFindRightFrom, kMsgFindRightTo};
  const char *fallback[4] = {"FromLeft", "ToLeft", "FromRight", "ToRight"};
  int found = 0;
  for (int k = 0; k < 4; ++k) {
    // The order of these names fixes the order of rangeColumns, and with it the meaning of the
    // four values ReadRanges returns.
    const char *want = Text(ids[k], fallback[k]);
    const int length = static_cast<int>(std::strlen(want));
    for (int c = 0; c < r->table->columnCount; ++c) {
      const ColumnInfo &info = r->table->columns[c];
      // Only the length of the wanted name is compared, so a numeric column such as FromLeft2 also
      // matches FromLeft. The first such column in table order is taken.
      if (IsNumericTag(info.type) && StringsEqualNoCaseN(info.name, want, length)) {
        r->rangeColumns[k] = c;
        ++found;
        break;
      }
    }
  }
  // All four columns are needed. With fewer, the table is treated as one of plain places and house
  // numbers are not looked for.
  r->addressTable = found == 4;
  if (RowCursorOpen(&r->cursor, r->table)) r->cursorOpen = 1;
  return r->cursorOpen;
}

// Closes the cursor and the index before the tables they read are released. Each flag is cleared
// once handled, so a second call, or a call on a request that was never begun, releases nothing.
void FreeFindRequest(FindRequest *r) {
  if (r->cursorOpen) RowCursorClose(&r->cursor);
  r->cursorOpen = 0;
  if (r->lookupReady) {
    EndIndexUse(&r->lookup);
    FreeKeyLookup(&r->lookup);
  }
  r->lookupReady = 0;
  if (r->refineHeld && r->refineTable) ReleaseTable(r->refineTable);
  r->refineHeld = 0;
  if (r->tableHeld && r->table) ReleaseTable(r->table);
  r->tableHeld = 0;
  r->streetRows.clear();
  r->crossRows.clear();
  r->ranges.clear();
  r->candidates.clear();
}

}  // namespace cv
