// The JGD2000 mesh table: shifts from the Japanese datum on the Bessel ellipsoid to the
// geocentric datums, in seconds of arc, one row per third-order mesh of the Japanese
// regional mesh numbering (30" of latitude by 45" of longitude). The table is a table of
// our own format, "jgd2000.tab" among the support files, opened hidden on first use and
// looked up through the index on its first column (the mesh code); column 1 is the
// latitude shift and column 2 the longitude shift at the mesh's south-west node.
//
// A point takes the bilinear interpolation of the shifts of the four nodes of its mesh;
// the reverse iterates the forward from the parameter transformation. Neighbouring
// points share corners, so the last hundred meshes are kept. A table that cannot be
// opened is never tried again: the points then take the parameters of datum 1015.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "coordsys/coordsys.h"
#include "coordsys/datum_shift_cache.h"
#include "foundation/error_stack.h"
#include "foundation/file_kinds.h"
#include "language/interpreter/interpreter.h"
#include "tables/key_lookup.h"
#include "foundation/mbstring.h"
#include "foundation/memory_handle.h"
#include "tables/open_tables.h"
#include "foundation/paths.h"
#include "foundation/res_string.h"
#include "tables/rows/row_fetch.h"
#include "foundation/system_services.h"
#include "tables/indexes/table_indexes.h"
#include "foundation/value.h"
#include "foundation/vfile.h"
#include "coordsys/shift_inversion.h"

namespace cv {

constexpr const char *kJgdAlias = "j_g_d_2_0_0_0";
constexpr unsigned kTextOpenTableWords = 6227;

struct JgdWork {
  std::uint32_t codes[4];  // south-west, east, north-east, north
  double shifts[4][2];     // {longitude, latitude} seconds per corner
  double fy, fx;
};

struct JgdState {
  std::uint16_t tried;
  std::uint16_t open;
  JgdWork *work;
  TableRecord *table;
  KeyLookup lookup;
  DatumShiftCache cache;
};

namespace {

JgdState *g_jgd = nullptr;

// The code of mesh (p, u, q, v, r, w) after the carries of an overflowing digit.
std::uint32_t MeshCode(int p, int u, int q, int v, int r, int w) {
  if (r >= 10) {
    r = 0;
    ++q;
  }
  if (q >= 8) {
    q = 0;
    ++p;
  }
  if (w >= 10) {
    w = 0;
    ++v;
  }
  if (v >= 8) {
    v = 0;
    ++u;
  }
  return static_cast<std::uint32_t>(((p * 100 + u) * 100 + (q * 10 + v)) * 100 + (r * 10 + w));
}

// The cache keeps a pair of shifts as the four words of its entries.
int FindJgdMeshCacheEntry(const JgdState *s, std::uint32_t code, double pair[2]) {
  std::uint32_t words[4];
  if (!FindDatumShiftCacheEntry(&s->cache, code, words)) return 0;
  std::memcpy(pair, words, sizeof words);
  return 1;
}

void AddJgdMeshCacheEntry(JgdState *s, std::uint32_t code, const double pair[2]) {
  std::uint32_t words[4];
  std::memcpy(words, pair, sizeof words);
  AddDatumShiftCacheEntry(&s->cache, code, words);
}

void ReleaseJgdTable(JgdState *s) {
  if (!s->table) return;
  ResetIndexUse(&s->lookup);
  FreeKeyLookup(&s->lookup);
  ReleaseTable(s->table);
  s->table = nullptr;
  CloseTableByName(kJgdAlias, 0);
  ClearErrors();
}

int OpenJgdTableNow(JgdState *s) {
  char path[kMaxPath];
  strcpyn(path, "jgd2000.tab", sizeof path);
  int ok = LocateSupportFile(path, kKindNone, 0);
  if (ok) {
    char quoted[kMaxPath + 8];
    QuoteText(quoted, path, sizeof quoted);
    char statement[2 * kMaxPath];
    std::snprintf(statement, sizeof statement, "%s%s Hide As %s", LoadResString(kTextOpenTableWords), quoted,
                  kJgdAlias);
    ok = RunStatementQuiet(statement, 0);
  }
  if (ok) {
    s->table = FindTable(kJgdAlias);
    ok = s->table && s->table->columnCount >= 3 && s->table->columns && AcquireTable(s->table);
    if (!ok) {
      s->table = nullptr;
    } else {
      // Held for the shifts: closing every table must not close it under them.
      HoldTableForComponent(s->table);
    }
  }
  if (ok) {
    std::int32_t count = 0;
    ok = PrepareKeyLookup(s->table, s->table->columns[0].code, s->table->columns[0].name, 0, 0, &s->lookup,
                          &count) &&
         BeginIndexUse(&s->lookup);
  }
  if (ok) {
    // Without the cache every corner goes to the table, which still works.
    if (!OpenDatumShiftCache(&s->cache)) ClearErrors();
    ok = falloc2(sizeof(JgdWork), &s->work, nullptr);
  }
  if (ok) {
    std::memset(s->work, 0, sizeof(JgdWork));
    s->open = 1;
  } else {
    if (s->table) {
      ReleaseJgdTable(s);
    } else {
      CloseTableByName(kJgdAlias, 0);  // opened but unusable: not left behind
    }
    CloseDatumShiftCache(&s->cache);
    s->tried = 1;
  }
  ClearErrors();  // a missing or unusable table leaves the parameter transformation, quietly
  return ok;
}

int LookupJgdMesh(JgdState *s, std::uint32_t code, double pair[2]) {
  if (FindJgdMeshCacheEntry(s, code, pair)) return 1;
  Value v{};
  if (!MakeValue(&v, kTagInteger, static_cast<std::int32_t>(code))) return 0;
  IndexKey key{};
  int ok = InitColumnIndexKey(&s->lookup, &key) && MakeKeyValue(&v, &key, 0, 0);
  FreeValue(&v);
  std::int32_t row = ok ? LookupRowsByKey(&s->lookup, kOpFindFirst, &key, nullptr) : 0;
  FreeIndexKey(&key);
  ok = 0;
  if (row > 0 && FetchRow(s->table, kFetchRow, row)) {
    // The index finds the first key at or after the code: the row must carry it.
    double found = 0, lat = 0, lon = 0;
    if (EvaluateColumnAsNumber(&s->table->columns[0], &found) && found == code &&
        EvaluateColumnAsNumber(&s->table->columns[1], &lat) &&
        EvaluateColumnAsNumber(&s->table->columns[2], &lon) && std::isfinite(lat) && std::isfinite(lon)) {
      pair[0] = lon;
      pair[1] = lat;
      AddJgdMeshCacheEntry(s, code, pair);
      ok = 1;
    }
  }
  ClearErrors();
  return ok;
}

int LookupJgdCorners(JgdState *s, JgdWork *w) {
  for (int i = 0; i < 4; ++i)
    if (!LookupJgdMesh(s, w->codes[i], w->shifts[i])) return 0;
  return 1;
}

int JgdForwardPoint(JgdState *s, JgdWork *w, const DblPoint *in, DblPoint *out) {
  std::memset(w, 0, sizeof *w);
  if (!IsInJgdArea(in)) return 0;
  ComputeJgdMeshCodes(in, w->codes, &w->fx, &w->fy);
  if (!LookupJgdCorners(s, w)) return 0;
  double shift[2];
  for (int k = 0; k < 2; ++k) {
    const double sw = w->shifts[0][k], e = w->shifts[1][k], ne = w->shifts[2][k], n = w->shifts[3][k];
    shift[k] = (1 - w->fy) * ((1 - w->fx) * sw + w->fx * e) + w->fy * ((1 - w->fx) * n + w->fx * ne);
  }
  const DblPoint p = *in;
  out->x = p.x + shift[0] / 3600.0;
  out->y = p.y + shift[1] / 3600.0;
  return 1;
}

int JgdReversePoint(JgdState *s, JgdWork *w, const DblPoint *in, DblPoint *out) {
  std::memset(w, 0, sizeof *w);
  const DblPoint target = *in;
  DatumBlock geocentric, tokyo;
  GetDatumParams(152, &geocentric);
  GetDatumParams(1015, &tokyo);
  EllipsoidConstants geoEll, tokyoEll;
  GetEllipsoid(geocentric.ellipsoid, &geoEll);
  GetEllipsoid(tokyo.ellipsoid, &tokyoEll);
  DblPoint guess;
  ShiftDatumByParameters(&target, &geocentric, &geoEll, &guess, &tokyo, &tokyoEll, 1);
  return InvertShiftByIteration(target, guess, out, [&](const DblPoint &g, DblPoint *trial) {
    return JgdForwardPoint(s, w, &g, trial) != 0;
  });
}

bool ReadyToShift(JgdState *s) {
  if (!s) return false;
  if (!s->open && !s->tried) OpenJgdTableNow(s);
  return s->open != 0;
}

}  // namespace

JgdState **Jgd2000TableHolder() { return &g_jgd; }

int IsInJgdArea(const DblPoint *p) { return 120 <= p->x && p->x <= 154 && 20 <= p->y && p->y <= 46; }

void ComputeJgdMeshCodes(const DblPoint *point, std::uint32_t codes[4], double *fx, double *fy) {
  const double lat15 = 1.5 * point->y, lon100 = point->x - 100;
  int p = static_cast<int>(lat15), u = static_cast<int>(lon100);
  int q = static_cast<int>(8 * (lat15 - p)), v = static_cast<int>(8 * (lon100 - u));
  int r = static_cast<int>(10 * (8 * (lat15 - p) - q)), w = static_cast<int>(10 * (8 * (lon100 - u) - v));
  // Rounding can make the last digit come out as 10: it names the next mesh.
  if (r >= 10) {
    r = 0;
    if (++q >= 8) {
      q = 0;
      ++p;
    }
  }
  if (w >= 10) {
    w = 0;
    if (++v >= 8) {
      v = 0;
      ++u;
    }
  }
  *fy = 120 * point->y - 80 * p - 10 * q - r;
  *fx = 80 * (lon100 - u) - 10 * v - w;
  const bool east = *fx != 0, north = *fy != 0;
  codes[0] = MeshCode(p, u, q, v, r, w);
  codes[1] = MeshCode(p, u, q, v, r, w + (east ? 1 : 0));
  codes[2] = MeshCode(p, u, q, v, r + (north ? 1 : 0), w + (east ? 1 : 0));
  codes[3] = MeshCode(p, u, q, v, r + (north ? 1 : 0), w);
}

int OpenJgd2000Table(JgdState **holder) {
  if (!holder) return 0;
  *holder = nullptr;
  PrepareRegistryRead(kHkeyLocalMachine, kCommonSettingsKey, nullptr, 1, "JGD2000", kRegReadNumber);
  if (ReadRegistryValue(nullptr, 0) == 0) return 0;
  char path[kMaxPath];
  strcpyn(path, "jgd2000.tab", sizeof path);
  if (!LocateSupportFile(path, kKindNone, 0)) {
    ClearErrors();
    return 0;
  }
  JgdState *s = nullptr;
  if (!falloc2(sizeof(JgdState), &s, nullptr)) return 0;
  std::memset(s, 0, sizeof *s);
  *holder = s;
  return 1;
}

void CloseJgd2000Table(JgdState **holder) {
  if (!holder || !*holder) return;
  JgdState *s = *holder;
  if (s->open) ReleaseJgdTable(s);
  if (s->work) ffree2(&s->work);
  CloseDatumShiftCache(&s->cache);
  ffree2(holder);
}

std::uint16_t JgdForward(JgdState *s, const DblPoint *in, DblPoint *out) {
  if (!in || !out || !ReadyToShift(s)) return 0;
  return static_cast<std::uint16_t>(JgdForwardPoint(s, s->work, in, out));
}

std::uint16_t JgdReverse(JgdState *s, const DblPoint *in, DblPoint *out) {
  if (!in || !out || !ReadyToShift(s)) return 0;
  return static_cast<std::uint16_t>(JgdReversePoint(s, s->work, in, out));
}

}  // namespace cv
