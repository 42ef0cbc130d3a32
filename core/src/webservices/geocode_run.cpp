// The geocoding run: the input rows' addresses go to the service in batches of the
// connection's batch size (one request per batch, its addresses sent over kept-alive
// connections), and each row's answer is written as result columns and a point: into the
// row itself, a new row of the output table, or a program variable. The rows are written
// once every batch has been answered, as one operation: a run that a failed answer, a
// time-out or a cancel stops part way leaves the table as it was.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "coordsys/coordsys.h"
#include "foundation/charset.h"
#include "foundation/error_stack.h"
#include "language/expressions/expression.h"
#include "webservices/geocode_connection.h"
#include "language/interpreter/interpreter.h"
#include "language/expressions/name_binding.h"
#include "objects/object_record.h"
#include "tables/open_tables.h"
#include "dialogs/progress_meter.h"
#include "queries/queries.h"
#include "foundation/res_string.h"
#include "tables/edits/edit_store.h"
#include "tables/edits/row_edit.h"
#include "tables/rows/row_fetch.h"
#include "webservices/web_service_library.h"
#include "foundation/message_ids.h"
#include "webservices/geocode_calls.h"
#include "webservices/geocode_request.h"
#include "language/statements/statement_files.h"
#include "foundation/mbstring.h"

namespace cv {


namespace {

constexpr int kTextSize = 1024;
constexpr const char *kCoordSysPrefix = "corvane:coordsys ";

GeocodeCandidateChooser g_chooser = nullptr;

const char *const kFieldKeywords[] = {"",           "Country",     "Street",           "Street2",
                                      "Municipality", "MunicipalitySubdivision", "CountrySubdivision",
                                      "CountrySecondarySubdivision", "PostalCode", "SecondaryPostalCode",
                                      "PlaceName",  "IntersectingStreet"};

// One input row of the batch being built.
struct BatchRow {
  std::int32_t rowId = 0;
  std::string texts[12];  // the address as sent, by CV_WS_FIELD_*
  Value key{};            // the Key expression's value for this row
};

struct Assignments {
  std::vector<ColumnAssignment> list;
  Assignments() = default;
  Assignments(const Assignments &) = delete;
  Assignments &operator=(const Assignments &) = delete;
  ~Assignments() {
    for (ColumnAssignment &a : list) FreeValue(&a.value);
  }
  void Add(int column, Value &v) {
    ColumnAssignment a{};
    a.column = column;
    a.kind = kAssignConstant;
    a.value = v;
    v = Value{};
    list.push_back(a);
  }
};

void TextValue(Value *v, const std::string &text) { MakeValue(v, kTagChar, text.c_str()); }

// Where a row's values are written: the table's objects' storage, or for a table without
// objects its first (base) storage.
TableStorage *RowStorage(TableRecord *t) {
  if (TableStorage *s = GetTableSourceRecord(t)) return s;
  return t->memberCount > 0 ? t->members[0] : nullptr;
}

// A row's results, written once every batch has been answered.
struct PendingRow {
  std::int32_t rowId = 0;  // the input row (in place), unused for a new output row
  bool unmatched = false;  // only "N" in its ResultCode column
  Assignments values;
};

struct Run {
  GeocodeRequest *r = nullptr;
  GeocodeServiceConnection *connection = nullptr;
  const GeocodeCalls *calls = nullptr;
  void *client = nullptr;
  void *request = nullptr;
  void *runSettings = nullptr;
  std::int32_t total = 0, read = 0, skipped = 0, received = 0, written = 0, unmatched = 0;
  std::int32_t batchSize = 1, batches = 1, batchNumber = 0;
  std::int32_t nextRow = 0;
  std::vector<BatchRow> batch;
  std::vector<std::int32_t> writtenRows;
  // The rows' results wait here: a run that fails or is cancelled leaves the table as it was.
  std::vector<std::unique_ptr<PendingRow>> pending;
  bool failed = false, cancelled = false;
  bool interactive = false, first = false, closeOnly = false;
  bool haveCoordSys = false;
  CoordSys coordSys{};
  int coordSysIndex = -1;
  TableRecord *target = nullptr;
  std::string message;
  ~Run() {
    for (BatchRow &b : batch) FreeValue(&b.key);
  }
};

std::string Format(unsigned id, std::int32_t a, std::int32_t b) {
  char x[16], y[16];
  std::snprintf(x, sizeof x, "%d", a);
  std::snprintf(y, sizeof y, "%d", b);
  return ExpandWebServiceMessage(LoadResString(id), x, y);
}

std::string ValueAsText(const Value &v) {
  if (IsStringTag(v.tag)) {
    std::string s(static_cast<std::size_t>(ValueStringLength(&v)) + 1, '\0');
    CopyValueString(s.data(), &v, static_cast<int>(s.size()));
    s.resize(std::strlen(s.c_str()));
    return s;
  }
  double d = 0;
  if (!ValueToDouble(&v, &d)) return {};
  char text[64];
  std::snprintf(text, sizeof text, "%.0f", d);
  return text;
}

// A postal code that is a number, for the USA: zeros in front to 5 digits (9 when it has 6
// to 8), or 4 for the secondary code.
std::string PadPostal(std::string digits, bool secondary) {
  const std::size_t n = digits.size();
  const std::size_t width = secondary ? 4 : (n >= 6 && n <= 8 ? 9 : 5);
  if (n < width) digits.insert(0, width - n, '0');
  return digits;
}

// The row's address: each input's value as text, checked against its field's types.
bool ReadAddress(Run &run, BatchRow &row) {
  std::string country;
  bool numericPostal[12] = {};
  for (const GeocodeInput &in : run.r->inputs) {
    if (!in.code) continue;
    Value v{};
    if (!EvaluateExpression(static_cast<const ExpressionCode *>(in.code), &v)) return false;
    const bool postal = in.field == CV_WS_FIELD_POSTAL_CODE || in.field == CV_WS_FIELD_SECONDARY_POSTAL_CODE;
    const bool text = IsStringTag(v.tag);
    if (!text && !(postal && IsIntegerTag(v.tag))) {
      FreeValue(&v);
      PostError(4, postal ? kMsgInputPostal : kMsgInputText, kFieldKeywords[in.field], "");
      return false;
    }
    row.texts[in.field] = ValueAsText(v);
    numericPostal[in.field] = postal && !text;
    FreeValue(&v);
  }
  country = row.texts[CV_WS_FIELD_COUNTRY].substr(0, 3);
  const bool usa = country.size() == 3 && (country[0] | 32) == 'u' && (country[1] | 32) == 's' && (country[2] | 32) == 'a';
  for (int f : {CV_WS_FIELD_POSTAL_CODE, CV_WS_FIELD_SECONDARY_POSTAL_CODE})
    if (numericPostal[f] && usa) row.texts[f] = PadPostal(row.texts[f], f == CV_WS_FIELD_SECONDARY_POSTAL_CODE);
  if (run.r->keyCode && !EvaluateExpression(static_cast<const ExpressionCode *>(run.r->keyCode), &row.key)) return false;
  return true;
}

bool AddToRequest(Run &run, BatchRow &row) {
  if (!run.request) {
    run.request = run.calls->createRequest(run.client, run.runSettings);
    if (!run.request) return false;
  }
  void *address = run.calls->createAddress(run.client, "NoCountryCode");
  if (!address) return false;
  for (int f = CV_WS_FIELD_COUNTRY; f <= CV_WS_FIELD_INTERSECTING_STREET; ++f)
    // The service reads UTF-8; the rows' texts are in the system set.
    if (!row.texts[f].empty()) run.calls->addressSet(address, f, SystemToUtf8(row.texts[f].c_str()).c_str());
  return run.calls->requestAdd(run.request, address) != 0;
}

// The coordinate system of the service's points, read from the first candidate's text.
bool ReadCoordSys(Run &run, const char *text) {
  if (run.haveCoordSys) return true;
  const std::size_t n = std::strlen(kCoordSysPrefix);
  if (std::strlen(text) < n || !StringsEqualNoCaseN(text, kCoordSysPrefix, static_cast<int>(n))) {
    PostError(4, kMsgBadCoordSys, text, nullptr);
    return false;
  }
  const std::string clause = std::string("CoordSys ") + (text + n);
  if (!CoordSysFromClauseText(&run.coordSys, clause.c_str(), 1) || !FindOrAddCoordSys(&run.coordSys, &run.coordSysIndex)) {
    PostError(4, kMsgBadCoordSys, text, nullptr);
    return false;
  }
  run.haveCoordSys = true;
  return true;
}

bool PointValue(Run &run, double x, double y, Value *out) {
  DblPoint p{x, y};
  IntPoint ip{};
  CoordsToIntPoints(&p, &ip, &run.coordSys, 1);
  ObjectHandle handle = nullptr;
  ObjectRecord *point = nullptr;
  if (!NewObject(&handle, &point, kObjPoint, 0)) return false;
  SetPointObject(point, &ip, &run.r->symbol);
  point->mbr = IntRect{ip.x, ip.y, ip.x, ip.y};
  const int ok = MakeObjectValue(point, run.coordSysIndex, out);
  FreeObject(&handle);
  return ok != 0;
}

// Writes the taken candidate: true when a row (or the variable) took it.
bool WriteCandidate(Run &run, const void *response, std::int32_t address, std::int32_t candidate, BatchRow &row,
                    bool markMultiple) {
  GeocodeRequest &r = *run.r;
  const GeocodeCalls &c = *run.calls;
  double x = 0, y = 0;
  char text[kTextSize] = "";
  Value point{};
  if (r.points) {
    char cs[301] = "";
    if (!c.candidateLocation(response, address, candidate, &x, &y, cs, sizeof cs)) {
      PostError(4, kMsgNoCoordinates, nullptr, nullptr);
      RetrieveWebServiceErrors(true);
      return false;
    }
    if (!ReadCoordSys(run, cs) || !PointValue(run, x, y, &point)) return false;
  }
  if (r.toVariable) {
    const int ok = AssignVariableValue(r.variableArray, r.variableIndex, r.variableContext, 235, kOpStatementVariable, &point);
    FreeValue(&point);
    if (ok) ++run.written;
    return ok != 0;
  }
  auto pending = std::make_unique<PendingRow>();
  pending->rowId = row.rowId;
  Assignments &a = pending->values;
  if (r.points) a.Add(kColumnObject, point);
  for (const GeocodeOutput &o : r.outputs) {
    Value v{};
    if (o.kind == kResultLatitude || o.kind == kResultLongitude) {
      if (!r.points) c.candidateLocation(response, address, candidate, &x, &y, nullptr, 0);
      SetValueFromDouble(o.kind == kResultLatitude ? y : x, kTagFloat, &v);
    } else if (o.kind == kResultKey) {
      if (!DuplicateValue(&v, &row.key)) return false;
    } else {
      c.candidateField(response, address, candidate, o.kind, o.key.c_str(), text, sizeof text);
      // Mark Multiple: a first candidate of an answer that was not clean is marked M.
      if (o.kind == CV_WS_FIELD_RESULT_CODE && markMultiple && text[0] == 'S') text[0] = 'M';
      TextValue(&v, Utf8ToSystem(text));  // the service's texts are UTF-8
    }
    a.Add(o.column, v);
  }
  run.pending.push_back(std::move(pending));
  return true;
}

// An unmatched row written in place: "N" in its ResultCode column.
void MarkUnmatched(Run &run, BatchRow &row) {
  if (run.r->output || run.r->toVariable) return;
  for (const GeocodeOutput &o : run.r->outputs) {
    if (o.kind != CV_WS_FIELD_RESULT_CODE) continue;
    auto pending = std::make_unique<PendingRow>();
    pending->rowId = row.rowId;
    pending->unmatched = true;
    Value v{};
    TextValue(&v, "N");
    pending->values.Add(o.column, v);
    run.pending.push_back(std::move(pending));
    return;
  }
}

bool ProcessBatch(Run &run, ProgressState *progress) {
  ++run.batchNumber;
  run.message = Format(kMsgBatchSending, run.batchNumber, run.batches);
  SetProgressMessage(progress, run.message.c_str());
  void *response = run.calls->geocode(run.connection->Geocoder(), run.request);
  bool ok = true, answerFailed = false;
  if (!response) {
    PostError(4, kMsgNoAnswer, nullptr, nullptr);
    RetrieveWebServiceErrors(true);
    ok = false;
  } else {
    run.message = Format(kMsgBatchWriting, run.batchNumber, run.batches);
    SetProgressMessage(progress, run.message.c_str());
    const std::int32_t count = run.calls->responseCount(response);
    run.received += count;
    const SymbolStyle symbol = run.r->symbol;
    for (std::int32_t i = 0; i < count && static_cast<std::size_t>(i) < run.batch.size(); ++i) {
      if (run.interactive) run.r->symbol = symbol;
      BatchRow &row = run.batch[static_cast<std::size_t>(i)];
      const std::int32_t candidates = run.calls->candidateCount(response, i);
      if (candidates < 0) {
        PostError(4, kMsgNoAnswer, nullptr, nullptr);
        RetrieveWebServiceErrors(true);
        UpdateProgress(progress, 1.0, 1, 0);
        answerFailed = true;  // the run goes on to the batch's end, then stops
        continue;
      }
      std::int32_t taken = -1;
      bool markMultiple = false;
      double x = 0, y = 0;
      const bool located = candidates > 0 && run.calls->candidateLocation(response, i, 0, &x, &y, nullptr, 0);
      if (run.calls->cleanMatch(response, i) && located) {
        taken = 0;
      } else if (run.interactive && candidates > 0) {
        const char *texts[12];
        for (int f = 0; f < 12; ++f) texts[f] = row.texts[f].c_str();
        GeocodeChoice choice{response, i, candidates, texts, &run.r->symbol, -1};
        const int outcome = g_chooser ? g_chooser(&choice) : 2;
        if (outcome == 1 && choice.chosen >= 0 && choice.chosen < candidates) {
          taken = choice.chosen;
        } else if (outcome == 3) {
          run.interactive = false;
          run.first = false;
          run.closeOnly = true;
        } else if (outcome == 0) {
          run.interactive = false;
          run.cancelled = true;
        }
      } else if (!run.interactive && run.first && candidates > 0 && located) {
        taken = 0;
        markMultiple = run.connection->MarkMultiple();
      }
      if (taken >= 0) {
        if (!WriteCandidate(run, response, i, taken, row, markMultiple)) ok = false;
      } else {
        MarkUnmatched(run, row);
      }
      UpdateProgress(progress, 1.0, 1, 0);
      if (run.cancelled || IsProgressCancelled(progress)) {
        run.cancelled = true;
        break;
      }
    }
    run.calls->releaseResponse(run.client, response);
  }
  run.calls->releaseRequest(run.client, run.request);
  run.request = nullptr;
  for (BatchRow &b : run.batch) FreeValue(&b.key);
  run.batch.clear();
  if (run.cancelled || answerFailed) ok = false;
  if (ok && run.read + run.skipped < run.total) {
    run.message = Format(kMsgBatchTitle, run.batchNumber + 1, run.batches);
    SetProgressMessage(progress, run.message.c_str());
  }
  return ok;
}

std::uint16_t GeocodeStep(ProgressState *progress) {
  Run &run = *static_cast<Run *>(progress->operation);
  while (run.read + run.skipped < run.total) {
    ++run.nextRow;
    if (run.r->input) {
      const std::int32_t id = RowNumberToRowId(run.r->input, run.nextRow);
      if (id <= 0 || !FetchRowById(run.r->input, id)) {
        ClearErrors();
        ++run.skipped;
        continue;
      }
      run.batch.emplace_back();
      run.batch.back().rowId = id;
    } else {
      run.batch.emplace_back();
    }
    ++run.read;
    if (!ReadAddress(run, run.batch.back()) || !AddToRequest(run, run.batch.back())) {
      run.failed = true;
      SetProgressComplete(progress, 1);
      return 0;
    }
    if (static_cast<std::int32_t>(run.batch.size()) >= run.batchSize) break;
  }
  if (!run.batch.empty() && !ProcessBatch(run, progress)) {
    run.failed = !run.cancelled;
    if (run.cancelled) SetProgressCancelled(progress, 1);
    else SetProgressComplete(progress, 1);
    return 0;
  }
  if (run.read + run.skipped >= run.total) {
    SetProgressComplete(progress, 1);
    return 0;
  }
  return 1;
}

// Writes the rows' results, all or none: a row that cannot be written takes back the rows
// written before it (the error says why).
bool WritePendingRows(Run &run) {
  if (run.pending.empty()) return true;
  GeocodeRequest &r = *run.r;
  TableRecord *table = r.output ? r.output : r.input;
  TableStorage *storage = RowStorage(table);
  const std::uint64_t editsBefore = RowEditsRecorded();
  BeginTableOperation(r.output ? kOperationInsert : kOperationUpdate);
  bool ok = true;
  std::vector<std::int32_t> written;
  std::int32_t unmatched = 0;
  for (const std::unique_ptr<PendingRow> &p : run.pending) {
    std::vector<ColumnAssignment> &list = p->values.list;
    std::int32_t id = p->rowId;
    if (r.output) {
      ok = CopyRows(r.output, list.data(), static_cast<int>(list.size()), nullptr, 0, &id) && id > 0;
    } else {
      ok = UpdateRows(r.input, storage, list.data(), static_cast<int>(list.size()), id, 0, 0) != 0;
    }
    if (!ok) break;
    written.push_back(id);
    if (p->unmatched) ++unmatched;
  }
  ok = EndTableOperation(ok ? 1 : 0) && ok;
  if (!ok) {
    if (RowEditsRecorded() != editsBefore && HasUndoOperation() && !UndoIsRedo() && UndoTable() == storage) {
      SavedErrors saved;
      SaveErrors(&saved);
      RunUndo();
      RestoreErrors(&saved);
    }
    return false;
  }
  run.writtenRows = std::move(written);
  run.written += static_cast<std::int32_t>(run.writtenRows.size());
  run.unmatched += unmatched;
  return true;
}

}  // namespace

void SetGeocodeCandidateChooser(GeocodeCandidateChooser chooser) { g_chooser = chooser; }

std::string FormatGeocodeSummary(std::int32_t geocoded, std::int32_t notGeocoded, std::int32_t batches,
                                 double seconds) {
  char text[512];
  // A run quicker than the clock ticks has no rate to tell.
  if (seconds > 0) {
    std::snprintf(text, sizeof text, LoadResString(kMsgSummaryRate), static_cast<long>(geocoded),
                  static_cast<long>(notGeocoded), static_cast<long>(batches), seconds,
                  (geocoded + notGeocoded) / seconds);
  } else {
    std::snprintf(text, sizeof text, LoadResString(kMsgGeocodeBatchSummary), static_cast<long>(geocoded),
                  static_cast<long>(notGeocoded), static_cast<long>(batches));
  }
  return text;
}

bool GeocodeTableRows(GeocodeRequest *r) {
  if (!r->points && r->outputs.empty() && !r->toVariable) return true;
  Run run;
  run.r = r;
  run.connection = GetGeocodeConnection(r->connection);
  run.client = CreateGeocodeClient();
  run.calls = run.client ? GetGeocodeCalls() : nullptr;
  if (!run.connection || !run.calls || !run.connection->Geocoder()) return false;
  void *settings = run.connection->Settings();
  if (!settings) return false;
  run.runSettings = run.calls->cloneSettings(run.client, settings);
  if (!run.runSettings) return false;
  run.interactive = r->interactive;
  run.first = r->first;
  run.closeOnly = r->closeMatchesOnly;
  const std::int32_t least = run.connection->MinCandidates();
  // Interactive: the statement's Max Candidates (All asks the service for every candidate it
  // has), never fewer than the service's least count.
  std::int32_t candidates = least;
  if (r->interactive) candidates = r->maxCandidates < 0 ? -1 : std::max(r->maxCandidates, least);
  run.calls->settingsSet(run.runSettings, CV_WS_SET_CANDIDATES, candidates, nullptr);
  run.calls->settingsSet(run.runSettings, CV_WS_SET_CLOSE_MATCHES, run.closeOnly ? 1 : 0, nullptr);
  run.batchSize = run.connection->BatchSize() > 0 ? run.connection->BatchSize() : 1;
  run.total = r->input ? GetTableRowCount(r->input) : 1;
  run.batches = (run.total + run.batchSize - 1) / run.batchSize;
  if (run.batches < 1) run.batches = 1;
  bool held = false, heldOutput = false;
  if (r->input) held = AcquireTable(r->input) != 0;
  if (r->output && r->output != r->input) heldOutput = AcquireTable(r->output) != 0;
  if (!r->toVariable) ClearSelection();
  const auto started = std::chrono::steady_clock::now();
  run.message = Format(kMsgBatchTitle, 1, run.batches);
  ProgressState progress{};
  InitProgressState(&progress, &run, run.message.c_str(), kProgressCancel, run.total);
  if (run.total >= kRowOperationThreshold) {
    RunProgressOperation(&progress, GeocodeStep);
  } else {
    // A few rows run without the meter, as the other row operations do (its dialog would
    // stand between the user and a login the service asks for).
    while (run.total > 0 && GeocodeStep(&progress)) {
    }
  }
  if (run.request) run.calls->releaseRequest(run.client, run.request);
  run.request = nullptr;
  run.calls->releaseSettings(run.client, run.runSettings);
  // Every batch answered: the results are written. A run cancelled or failed part way
  // writes nothing, and a cancel says so.
  if (run.cancelled) {
    if (!HasError(kMsgOperationCancelled)) PostError(4, kMsgOperationCancelled, nullptr, nullptr);
  } else if (!run.failed && !WritePendingRows(run)) {
    run.failed = true;
  }
  run.pending.clear();
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  // The rows written are selected.
  TableRecord *target = r->output ? r->output : r->input;
  if (target && !run.writtenRows.empty())
    for (std::int32_t id : run.writtenRows) SelectRow(target, id, 1);
  const std::int32_t geocoded = run.written - run.unmatched;
  const std::int32_t notGeocoded = run.total - run.skipped - geocoded;
  run.connection->SetCounts(geocoded, notGeocoded);
  // A request the library gave up on as cancelled (its codes 911, 1007 and 1107 post "The
  // operation was cancelled.") interrupted the run, which wrote nothing. Any
  // other failure (a value the result variable cannot hold, say) stays posted as it is.
  if (!run.cancelled && HasError(kMsgOperationCancelled)) {
    run.connection->SetInterrupted(true);
    ClearErrors();
  } else {
    run.connection->SetInterrupted(false);
  }
  if (held) ReleaseTable(r->input);
  if (heldOutput) ReleaseTable(r->output);
  AppendMessageWindowText(FormatGeocodeSummary(geocoded, notGeocoded, run.batchNumber, seconds).c_str());
  return !run.cancelled && !run.failed;
}

}  // namespace cv
