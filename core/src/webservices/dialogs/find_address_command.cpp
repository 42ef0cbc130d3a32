// Menu command 313: an address found through a geocoding server and marked in the front
// map window (else the first map window) as a point of its cosmetic layer, with the
// statement a user could type (Create Point Into Window), so that it is checked and
// recorded like any other.
#include <cstdio>
#include <cstring>
#include <string.h>
#include <string>

#include "byte_order.h"
#include "coordsys/coordsys.h"
#include "foundation/error_stack.h"
#include "language/interpreter/interpreter.h"
#include "foundation/mbstring.h"
#include "settings/preferences.h"
#include "language/interpreter/statement_text.h"
#include "render/style_clause.h"
#include "render/style_records.h"
#include "windows/registry/window_registry.h"
#include "foundation/message_ids.h"
#include "webservices/dialogs/find_address.h"
#include "webservices/dialogs/geocode_server_dialogs.h"
#include "webservices/dialogs/service_account_dialog.h"

namespace cv {

namespace {

constexpr unsigned kTextShow = 7252;
constexpr int kFindButton = 31;
constexpr const char *kCoordSysPrefix = "corvane:coordsys ";

bool IsMap(FwObject w) {
  int type = 0;
  void *data = nullptr;
  return w && GetWindowTypeAndData(w, &type, &data) && type == kWinMap && data;
}

FwObject TargetMap() {
  if (FwObject front = GetFrontDocWindow(); IsMap(front)) return front;
  WindowCursor cursor;
  for (FwObject w = NextDocWindow(true, &cursor); w; w = NextDocWindow(false, &cursor))
    if (IsMap(w)) return w;
  return 0;
}

}  // namespace

void LoadDefaultGeocodeSymbol(SymbolStyle *symbol) {
  if (symbol->code != 0) return;
  StoredSymbol stored{};
  if (GetPreference(stored.bytes, 15, 668, sizeof stored.bytes) != 1) return;
  UnpackSymbol(stored, symbol);
}

bool ShowCandidateInMapWindow(FwObject mapWindow, const AddressCandidate &candidate, const SymbolStyle &symbol) {
  if (!IsMap(mapWindow)) return false;
  const std::size_t prefix = std::strlen(kCoordSysPrefix);
  if (candidate.coordSys.size() < prefix ||
      !StringsEqualNoCaseN(candidate.coordSys.c_str(), kCoordSysPrefix, static_cast<int>(prefix)))
    return false;
  CoordSys from{}, current{};
  if (!CoordSysFromClauseText(&from, candidate.coordSys.c_str() + prefix, 1)) return false;
  if (!GetCurrentCoordSys(&current)) return false;
  DblPoint at{candidate.x, candidate.y};
  if (!CoordSysEqual(&from, &current, 0)) {
    DatumBlock datum{};
    DblPoint geographic{};
    CoordsToGeographicDatum(&at, &geographic, &from, 1, &datum);
    GeographicToCoordsDatum(&geographic, &at, &current, 1, &datum);
  }
  const std::string statement = "Create Point Into Window " + std::to_string(static_cast<long>(mapWindow)) + " (" +
                                RoundTripDoubleText(at.x) + ", " + RoundTripDoubleText(at.y) + ") " +
                                SymbolClauseText(symbol);
  return RunStatementText(statement.c_str(), 1) == 1;
}

int RunFindAddressCommand() {
  const FwObject map = TargetMap();
  if (GeocodeServers().empty()) {
    // No server yet: the account dialog sets the account's servers up.
    if (!RunServiceConnectionDialog(0) || GeocodeServers().empty()) return 1;  // nothing to do: not a failure
  }
  static FindAddressRecord record;  // the address typed stays for the next run
  record.mode = 1;
  record.extraButtons = 0;
  record.title = -1;
  record.okCaption = static_cast<std::int32_t>(kTextShow);
  record.defaultButton = kFindButton;
  record.candidates.clear();
  LoadDefaultGeocodeSymbol(&record.options.pointSymbol);
  if (record.options.minimumCandidates == 0) {
    record.options.minimumCandidates = 1;
    record.options.options.maxCandidates = -1;
    record.options.options.closeMatchesOnly = 1;
    record.options.interactive = 1;
  }
  const int outcome = RunFindAddressDialog(&record);
  int done = 1;
  if (outcome == 1 && record.chosen) {
    if (!map || !ShowCandidateInMapWindow(map, record.candidate, record.options.pointSymbol)) {
      PostError(4, kMsgPlaceNotShown, nullptr, nullptr);
      done = 0;
    }
  }
  record.candidates.clear();
  explicit_bzero(record.server.password, sizeof record.server.password);
  return done;
}

}  // namespace cv
