// The coordinate systems in use: a registry that current systems point into by a one-byte
// index, the current index and units (the running program's, else the application's),
// the deferred-statement state, and Set CoordSys, which this layer answers for the
// language's settings statements (installed when the library loads).
#include <cstring>

#include "language/clauses/clause_parsers.h"
#include "coordsys/coordsys.h"
#include "coordsys/coordsys_hinted_lookup.h"
#include "foundation/error_stack.h"
#include "foundation/memory_handle.h"
#include "language/statements/statement_files.h"
#include "foundation/message_ids.h"

namespace cv {

namespace {

constexpr int kMaxRegistered = 255;  // the count is one byte wide

CoordSys *g_table = nullptr;
int g_count = 0;
int g_current = -1;  // -1: the default record is registered on first use
std::uint32_t g_generation = 0;
ProgramCoordSysSlot g_programSlot = nullptr;
DeferredStatementHooks g_deferred;

std::uint8_t *ProgramSlot() { return g_programSlot ? g_programSlot() : nullptr; }

}  // namespace

int CoordSysRegistryCount() { return g_count; }

int FindCoordSys(const CoordSys *cs, int *index) {
  for (int i = 0; i < g_count; ++i) {
    if (CoordSysIdentical(&g_table[i], cs)) {
      if (index) *index = i;
      return 1;
    }
  }
  return 0;
}

int AddCoordSys(const CoordSys *cs, int *index) {
  if (g_count >= kMaxRegistered) {
    // Reusing an entry would make an index already handed out name another system.
    PostError(4, kMsgTooManyCoordSys, nullptr, nullptr);
    return 0;
  }
  const auto size = static_cast<std::uint32_t>(sizeof(CoordSys) * (g_count + 1));
  int ok = g_table ? ReallocHandle(size, &g_table, nullptr) : AllocHandle(size, &g_table, nullptr);
  if (!ok) return 0;
  std::memcpy(&g_table[g_count], cs, sizeof *cs);
  if (index) *index = g_count;
  ++g_count;
  return 1;
}

int FindOrAddCoordSys(const CoordSys *cs, int *index) {
  return FindCoordSys(cs, index) || AddCoordSys(cs, index);
}

int FindOrAddCoordSysFrom(int hint, const CoordSys *cs, int *index) {
  // The same bytes are the same system: a query asks once per row, with the record the
  // hint was registered from, and the comparison field by field cost more than the row.
  if (hint >= 0 && hint < g_count &&
      (std::memcmp(&g_table[hint], cs, sizeof *cs) == 0 || CoordSysIdentical(&g_table[hint], cs))) {
    if (index) *index = hint;
    return 1;
  }
  return FindOrAddCoordSys(cs, index);
}

int GetCoordSysRecord(int index, CoordSys *out) {
  if (index < 0 || index >= g_count) return 0;
  if (out) *out = g_table[index];
  return 1;
}

const CoordSys *CoordSysRecordAt(int index) { return index >= 0 && index < g_count ? &g_table[index] : nullptr; }

std::uint32_t CoordSysRegistryGeneration() { return g_generation; }

void InitSessionCoordSys() {
  CoordSys cs;
  SetDefaultLongLat(&cs);
  int index = 0;
  if (FindOrAddCoordSys(&cs, &index)) g_current = index;
}

void SetProgramCoordSysSlot(ProgramCoordSysSlot slot) { g_programSlot = slot; }

int GetSessionCoordSysIndex() {
  if (g_current < 0) InitSessionCoordSys();
  return g_current;
}

int SetSessionCoordSysIndex(int index) {
  if (index < 0 || index >= g_count) return 0;
  g_current = index;
  return 1;
}

int GetCurrentCoordSysIndex() {
  if (std::uint8_t *slot = ProgramSlot()) return *slot;
  return GetSessionCoordSysIndex();
}

int SetCurrentCoordSysIndex(int index) {
  if (index < 0 || index >= g_count) return 0;
  if (std::uint8_t *slot = ProgramSlot()) {
    *slot = static_cast<std::uint8_t>(index);
    return 1;
  }
  g_current = index;
  return 1;
}

int GetCurrentCoordSys(CoordSys *out) { return GetCoordSysRecord(GetCurrentCoordSysIndex(), out); }

void FreeSessionCoordSysTable() {
  if (g_table) ffree2(&g_table);
  g_table = nullptr;
  g_count = 0;
  g_current = -1;
  ++g_generation;
}

int GetCurrentUnits(int kind) { return GetUnitsInForce(kind); }

void SetCurrentUnits(int kind, int unit) { SetUnitsInForce(kind, unit); }

void SetDeferredStatementHooks(const DeferredStatementHooks &hooks) { g_deferred = hooks; }

int GetDeferredStatementState() {
  const int queued = g_deferred.queuedCount ? g_deferred.queuedCount() : 0;
  if (queued > 0) return queued;
  const bool held = (g_deferred.modalDialogOpen && g_deferred.modalDialogOpen()) ||
                    (g_deferred.appCursorShown && g_deferred.appCursorShown()) ||
                    (g_deferred.waitingForActivation && g_deferred.waitingForActivation());
  return held ? 0 : -1;
}

int ApplyCurrentCoordSys(const CoordSys *cs) {
  int index = 0;
  if (!FindOrAddCoordSys(cs, &index)) return 0;
  return SetCurrentCoordSysIndex(index);
}

// The language's settings statements hand their record to this layer; the hooks they
// already have (set by other layers) are kept.
void InstallSetCoordSysHook() {
  ProgramControlHooks hooks = GetProgramControlHooks();
  hooks.applyCoordSys = ApplyCurrentCoordSys;
  SetProgramControlHooks(hooks);
}

}  // namespace cv
