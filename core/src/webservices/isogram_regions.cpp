// Create Object As Isogram (isogram_regions.h): the Connection clause's bands, the
// centroids sent in batches in WGS 84 longitude and latitude, and the regions written.
#include "webservices/isogram_regions.h"

#include <cmath>
#include <cstdio>
#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <string>

#include "language/clauses/clause_parsers.h"
#include "coordsys/coordsys.h"
#include "foundation/error_stack.h"
#include "language/interpreter/interpreter.h"
#include "webservices/isogram_connection.h"
#include "language/lexer/keywords.h"
#include "foundation/message_ids.h"
#include "objects/object_processing_internal.h"
#include "tables/open_tables.h"
#include "platform/webservice/web_service_abi.h"
#include "dialogs/progress_meter.h"
#include "queries/queries.h"
#include "foundation/res_string.h"
#include "tables/edits/row_edit.h"
#include "tables/rows/row_fetch.h"
#include "render/style_clause.h"
#include "language/lexer/token.h"
#include "foundation/units.h"
#include "webservices/web_service_library.h"

namespace cv {

namespace {

// Parses the Connection clause into a request and later runs it in three stages: the centroids of
// the rows are located and checked, the points go out in batches whose answers become region
// objects in memory, and then the rows are written. The request keeps the band values as the user
// gave them, for the output rows, while the service gets a converted copy in whole numbers. One
// step function does the locating on its first call and one batch on each later call, sharing its
// counters and vectors with the run. A failure or a cancel in the first two stages ends the run
// before the write loop.
constexpr int kUnitTextSize = 41;
const char *const kWgs84 = "CoordSys Earth Projection 1, 104";

// Looks a library function up by name and casts it to the type the caller names, which nothing
// checks, so name and type must belong together. A name that is not found gives a null pointer,
// which callers test before the call.
template <typename Fn>
Fn Entry(const char *name) {
  return reinterpret_cast<Fn>(ResolveWebServiceEntry(name));
}

// One fractional band is enough to move the whole request to a smaller unit, since all bands are
// sent in a single unit.
bool AllWhole(const std::vector<IsogramBand> &bands) {
  for (const IsogramBand &b : bands)
    if (b.value != std::floor(b.value)) return false;
  return true;
}

std::string TimeName(int unit) {
  char text[kUnitTextSize] = "";
  SpecialUnitName(unit, text, sizeof text);
  return text;
}

// A time band within the service's limit (in hours for the message), by the mode.
bool ValidateTime(const IsogramServiceConnection &c, double value, int unit, bool majorRoads) {
  // Written as a negated comparison so that a NaN is refused along with zero and negative values.
  if (!(value > 0)) {
    char text[64];
    std::snprintf(text, sizeof text, "%g", value);
    PostError(4, kMsgTimeNotPositive, text, nullptr);
    return false;
  }
  const IsogramCapabilities caps = c.Capabilities();
  const double limit = majorRoads ? caps.maxTimeMajor : caps.maxTime;
  // The limit is compared in the service's own time unit; the band's value is converted, not the
  // limit.
  if (ConvertTimeUnits(value, unit, caps.timeUnit) <= limit) return true;
  // The hint is posted ahead of the error itself, and only when the limit for major roads differs
  // from the one that was just exceeded.
  if (!majorRoads && caps.maxTime != caps.maxTimeMajor) PostError(4, kMsgMajorRoadsHint, nullptr, nullptr);
  char a[96], b[96];
  // The temporary string from TimeName lives until the end of the whole statement, so its pointer
  // stays good during the formatting.
  std::snprintf(a, sizeof a, "%g %s", value, TimeName(unit).c_str());
  std::snprintf(b, sizeof b, "%g %s", ConvertTimeUnits(limit, caps.timeUnit, kTimeHour), TimeName(kTimeHour).c_str());
  PostError(4, kMsgTimeTooLong, a, b);
  return false;
}

// The band values as the service takes them: whole numbers of a unit small enough for
// them, each checked against the service's limits. False at the first band refused.
bool ServiceBands(const IsogramServiceConnection &c, const IsogramSettings &s, const IsogramRequest &r,
                  int *serviceUnit, std::vector<double> *values) {
  int unit = r.unit;
  if (r.distance) {
    std::int16_t normal = r.unit;
    // The unit is stepped down only when normalizing returns false and some band is fractional.
    // Bands of 0.5 and 1 mile then go out as 880 and 1760 yards, and 2.5 kilometers as 2500
    // meters.
    if (!NormalizeServiceDistanceUnit(&normal) && !AllWhole(r.bands)) {
      if (normal == kUnitMile) normal = kUnitYard;
      else if (normal == kUnitKilometer) normal = kUnitMeter;
      else if (normal == kUnitYard) normal = kUnitFoot;
    }
    unit = normal;
  } else if (!AllWhole(r.bands)) {
    // Times step down once as well: 1.5 hours becomes 90 minutes and 0.5 minutes becomes 30
    // seconds. Seconds have nothing smaller and stay as they are.
    if (unit == kTimeMinute) unit = kTimeSecond;
    else if (unit == kTimeHour) unit = kTimeMinute;
  }
  for (const IsogramBand &b : r.bands) {
    double v = b.value;
    if (r.distance) {
      // The limit is checked on the value and unit the user wrote, before any conversion, so a
      // message speaks of the figures in the statement.
      if (!c.ValidateDistance(kConnectionErrorsPost, v, r.unit, s.majorRoadsOnly, kMsgDistanceTooLarge)) return false;
      if (unit != r.unit) ConvertUnits(&v, unit, b.value, r.unit);
    } else {
      if (!ValidateTime(c, v, r.unit, s.majorRoadsOnly)) return false;
      if (unit != r.unit) v = ConvertTimeUnits(b.value, r.unit, unit);
    }
    // One step down does not make every value whole, so the rest is rounded to the nearest: 0.255
    // hours is 15.3 minutes and is sent as 15.
    values->push_back(std::floor(v + 0.5));
  }
  *serviceUnit = r.distance ? ServiceDistanceCode(unit) : unit;
  // The distance unit is translated to the service's code only here, after the loop, because the
  // conversions above need the program's own unit number.
  return true;
}

// The settings as members of the request. The isochrone API takes only keys of its own (a
// routing server refuses a request with any other): the simplification goes as its
// smoothing (0 to 100), and no intersections of the regions are asked for. The settings it
// has no key for (banding, major roads only, holes, the ambient speed, propagation, the
// off-road distance) stay with the connection, for IsogramInfo.
std::string RequestOptions(const IsogramSettings &s) {
  // Simplification and smoothing run in opposite directions: a simplification of 0.25 is sent as a
  // smoothing of 75, and 1 as 0.
  char text[128];
  std::snprintf(text, sizeof text, "{\"smoothing\":%g,\"intersections\":false}", (1.0 - s.simplification) * 100.0);
  return text;
}

std::string FormatBatch(unsigned id, std::int32_t a, std::int32_t b) {
  char x[16], y[16];
  std::snprintf(x, sizeof x, "%d", a);
  std::snprintf(y, sizeof y, "%d", b);
  return ExpandWebServiceMessage(LoadResString(id), x, y);
}

// A place the routing service can take: a finite longitude within -180..180 and latitude
// within -90..90 (a row of a longitude/latitude table may hold any number the table's
// bounds let it, 500 as well).
bool IsLongitudeLatitude(const DblPoint &p) {
  return std::isfinite(p.x) && std::isfinite(p.y) && std::fabs(p.x) <= 180.0 && std::fabs(p.y) <= 90.0;
}

void PostPlaceRefused(std::int32_t row, const DblPoint &p) {
  char id[16], place[96];
  std::snprintf(id, sizeof id, "%d", row);
  std::snprintf(place, sizeof place, "%.10g, %.10g", p.x, p.y);
  PostError(4, kMsgIsogramPlaceRefused, id, place);
}

// Lets the progress meter, which takes a plain function, call a lambda with captures. The
// operation pointer must be the address of a std::function of exactly this type, and that object
// must outlive the meter's run.
std::uint16_t RunIsogramStep(ProgressState *progress) {
  return (*static_cast<std::function<std::uint16_t(ProgressState *)> *>(progress->operation))(progress);
}

// A region waiting in memory for the write stage. The band is an index into the request's bands,
// and the object is owned here until the list of regions goes away.
struct Region {
  std::size_t row;  // index into the rows sent
  int band;
  std::unique_ptr<HeldObject> object;
};

// The answer's region as an object of the target's coordinate system, with the band's styles.
bool MakeRegion(const void *answer, std::int32_t index, std::int32_t rings, const CoordSys &wgs84,
                const CoordTransform *toTarget, const IsogramBand &band, HeldObject *out) {
  // True with a null record in the result means the region had no usable ring, which is not an
  // error; false means the object could not be built. Callers have to test both.
  auto ring = Entry<CvWsIsogramRingFn>("Isogram_Ring");
  ObjectHandle h = nullptr;
  ObjectRecord *r = nullptr;
  if (!ring || !NewObject(&h, &r, kObjRegion, 0)) return false;
  // From here the new object has an owner, so the early returns below do not leak it.
  HeldObject held(h);
  for (std::int32_t k = 0; k < rings; ++k) {
    std::int32_t n = 0;
    const double *xy = ring(answer, index, k, &n);
    // A GeoJSON ring repeats its first point at its end; a section closes by itself.
    if (xy && n > 3 && xy[0] == xy[2 * (n - 1)] && xy[1] == xy[2 * (n - 1) + 1]) --n;
    // A missing or degenerate ring is skipped and the others are still used.
    if (!xy || n < 3) continue;
    std::vector<DblPoint> in(static_cast<std::size_t>(n)), internal(static_cast<std::size_t>(n));
    for (std::int32_t i = 0; i < n; ++i) in[static_cast<std::size_t>(i)] = DblPoint{xy[2 * i], xy[2 * i + 1]};
    // The degrees are first turned into the integer coordinates of WGS 84, rounded to the nearest,
    // because nodes are integers. The transform to the target further down starts from these, so
    // it has to come after the sections are filled.
    CoordsToInternal(in.data(), internal.data(), &wgs84, n);
    std::vector<IntPoint> nodes(static_cast<std::size_t>(n));
    for (std::int32_t i = 0; i < n; ++i) {
      nodes[static_cast<std::size_t>(i)].x = static_cast<std::int32_t>(std::lround(internal[static_cast<std::size_t>(i)].x));
      nodes[static_cast<std::size_t>(i)].y = static_cast<std::int32_t>(std::lround(internal[static_cast<std::size_t>(i)].y));
    }
    std::int32_t section = 0;
    if (!AddObjectSection(held.record, n, &section) ||
        !InsertObjectNodes(held.record, section, 0, nodes.data(), n, nullptr, nullptr))
      return false;
  }
  if (IsObjectEmpty(held.record)) {
    out->Reset(nullptr);
    return true;  // nothing to write
  }
  NormalizeObject(held.record, 1);
  if (toTarget) TransformObject(held.record, toTarget);
  SetObjectAttr(held.record, kAttrBrush, &band.brush);
  SetObjectAttr(held.record, kAttrPen, &band.pen);
  // Ownership passes to the caller's holder; without the release both holders would free the same
  // object.
  out->Reset(held.Release());
  return true;
}

}  // namespace

// Returns 0 at the first error, with the request perhaps partly filled. Bands are appended to what
// the request already holds, so the caller should pass a fresh one.
int ParseIsogramClause(IsogramRequest *r) {
  const bool check = IsCompileMode();
  double number = 0;
  if (!ParseDoubleClause(&number)) return 0;
  r->connection = static_cast<std::int32_t>(number);
  // In compile mode no connection is looked up, so the pointer stays null and the checks that
  // depend on it, such as the number of bands, are left to the run.
  IsogramServiceConnection *c = check ? nullptr : GetIsogramConnection(r->connection);
  if (!check && !c) {
    char text[32];
    std::snprintf(text, sizeof text, "%d", r->connection);
    PostError(4, kMsgNoSuchConnection, "Isogram", text);
    return 0;
  }
  if (IsKeyword(kKwDistance)) {
    r->distance = true;
  } else if (IsKeyword(kKwTime)) {
    r->distance = false;
  } else {
    char text[kTokenBufferSize] = "";
    if (HasCurrentToken()) TokenText(CurrentToken(), text, sizeof text);
    PostError(4, kMsgBandKind, text, nullptr);
    return 0;
  }
  NextToken();
  const StyleSet &current = CurrentStyles();
  for (;;) {
    // Each band starts from the current brush and border pen, not from the band before it. A Brush
    // clause must come before a Pen clause, and both apply to this band alone.
    IsogramBand band{0, current.brush, current.borderPen};
    if (!ParseDoubleClause(&band.value)) return 0;
    if (IsKeyword(kKwBrush) && !ParseBrushClause(&band.brush)) return 0;
    if (IsKeyword(kKwPen) && !ParsePenClause(&band.pen)) return 0;
    for (const IsogramBand &b : r->bands) {
      // The values can be compared as they stand because a single Units clause, read after the
      // last band, covers them all.
      if (!check && b.value == band.value) {
        char text[64];
        std::snprintf(text, sizeof text, "%g", band.value);
        PostError(4, kMsgBandTwice, text, nullptr);
        return 0;
      }
    }
    r->bands.push_back(band);
    // The new band is already in the list, so the size counts it: with a limit of 3, the fourth
    // band is refused and the message names 4 and 3.
    if (c) {
      const std::int32_t most = c->Capabilities().maxBands;
      if (static_cast<std::int32_t>(r->bands.size()) > most) {
        PostIntegerLimitError(kConnectionErrorsPost, kMsgTooManyBands, static_cast<std::int32_t>(r->bands.size()), most);
        return 0;
      }
    }
    if (!IsKeyword(kKwComma)) break;
    NextToken();
  }
  if (!IsKeyword(kKwUnits)) {
    ReportSyntaxError(kKwUnits);
    return 0;
  }
  // The choice of Distance or Time decides which kind of unit is accepted.
  return ParseUnitsClause(r->distance ? kUnitKindDistance : kUnitKindSpecial, &r->unit);
}

int RunIsogramRegions(const IsogramRequest &request, OperationRows *rows, TableRecord *target,
                      FieldUpdateList *fields) {
  IsogramServiceConnection *c = GetIsogramConnection(request.connection);
  if (!c) {
    char text[32];
    std::snprintf(text, sizeof text, "%d", request.connection);
    PostError(4, kMsgNoSuchConnection, "Isogram", text);
    return 0;
  }
  c->SetErrorMode(kConnectionErrorsPost);
  IsogramSettings *s = c->EnsureSettings();
  auto regions = Entry<CvWsIsogramRegionsFn>("Isogram_Regions");
  auto count = Entry<CvWsIsogramRegionCountFn>("Isogram_RegionCount");
  auto region = Entry<CvWsIsogramRegionFn>("Isogram_Region");
  auto release = Entry<CvWsIsogramAnswerReleaseFn>("Isogram_ReleaseAnswer");
  // All entry points are resolved before any work, so a library lacking one of them stops the run
  // here and not between two batches.
  if (!s || !regions || !count || !region || !release) {
    ReportConnectionErrors(kConnectionErrorsPost);
    return 0;
  }
  TableRecord *source = rows ? rows->table : nullptr;
  // The ids are copied before anything is written, so rows added to the source table by this run
  // are not taken as input.
  const std::vector<std::int32_t> ids = OperationRowIds(rows);
  const std::int32_t bandCount = static_cast<std::int32_t>(request.bands.size());
  const std::int32_t asked = bandCount * static_cast<std::int32_t>(ids.size());
  // Counts are set to none created and all outstanding at once, so the later early returns need
  // not touch them. Asked is bands times rows, 30 for 3 bands and 10 rows, including rows that
  // turn out to have no usable object.
  c->SetCounts(0, asked);
  if (!source || ids.empty()) {
    PostError(1, kMsgNothingProduced, nullptr, nullptr);
    return 0;
  }
  // Without a target the regions are added to the source table, so that is the table which must be
  // writable.
  TableRecord *out = target ? target : source;
  if (out->access != kAccessWritable) {
    PostError(4, kMsgTableCannotChange, nullptr, nullptr);
    return 0;
  }
  int serviceUnit = 0;
  std::vector<double> values;
  // Any band refused here ends the run before a row is read or a request is sent.
  if (!ServiceBands(*c, *s, request, &serviceUnit, &values)) return 0;
  char unitWord[kUnitTextSize] = "";
  if (request.distance) UnitKeyword(request.unit, unitWord, sizeof unitWord);
  else SpecialUnitKeyword(request.unit, unitWord, sizeof unitWord);

  CoordSys wgs84{}, sourceCs{}, targetCs{};
  for (TableRecord *t : {source, out}) {
    if (!GetTableCoordSys(t, t == source ? &sourceCs : &targetCs)) {
      PostError(4, kMsgNoObjectsForCoordSys, t->name, nullptr);
      return 0;
    }
  }
  if (!CoordSysFromClauseText(&wgs84, kWgs84, 1)) return 0;
  CoordTransform toWgs84{}, toTarget{};
  const bool sourceIsWgs84 = CoordSysIdentical(&sourceCs, &wgs84) != 0;
  const bool targetIsWgs84 = CoordSysIdentical(&targetCs, &wgs84) != 0;
  if (!sourceIsWgs84) InitCoordTransform(&toWgs84, &sourceCs, &wgs84);
  if (!targetIsWgs84) InitCoordTransform(&toTarget, &wgs84, &targetCs);

  // At least 1, because the size is a divisor below and a batch of 0 would never advance; at most
  // the number of rows.
  const std::int32_t batch = std::max<std::int32_t>(1, std::min<std::int32_t>(c->BatchSize(), static_cast<std::int32_t>(ids.size())));
  const std::string options = RequestOptions(*s);
  std::vector<double> located;     // longitude and latitude of each point, in row order
  std::vector<std::int32_t> sent;  // the row of each point
  std::vector<Region> made;
  std::vector<double> points;
  std::size_t firstOfBatch = 0;
  // Sends the points collected for one batch and adds the regions of the answer to the list. False
  // means the error has been posted and the run must stop.
  auto send = [&]() -> bool {
    if (points.empty()) return true;
    const std::int32_t n = static_cast<std::int32_t>(points.size() / 2);
    void *answer = regions(c->Service(), request.distance ? 1 : 0, serviceUnit, values.data(), bandCount,
                           points.data(), n, options.c_str());
    // Emptied whether or not an answer came; the coordinates are kept in the located vector.
    points.clear();
    if (!answer) {
      ReportConnectionErrors(kConnectionErrorsPost);
      return false;
    }
    bool ok = true;
    const std::int32_t total = count(answer);
    for (std::int32_t i = 0; i < total && ok; ++i) {
      std::int32_t point = 0, band = 0, rings = 0;
      if (!region(answer, i, &point, &band, &rings) || band < 0 || band >= bandCount) continue;
      // The service numbers points from 0 within each batch, so the start of the batch is added:
      // point 3 of the second batch of 50 is entry 53 of the rows sent.
      Region r{firstOfBatch + static_cast<std::size_t>(point), band, std::make_unique<HeldObject>()};
      ok = MakeRegion(answer, i, rings, wgs84, targetIsWgs84 ? nullptr : &toTarget,
                      request.bands[static_cast<std::size_t>(band)], r.object.get());
      if (ok && r.object->record) made.push_back(std::move(r));
    }
    // The rings are read out of the answer inside the loop, so it can be released only after the
    // last region, and this line is reached after a failed region too.
    release(answer);
    return ok;
  };
  // Every row's place is read and checked first, so that a row the service could not
  // place stops the statement before any request leaves; then one batch a step under the
  // meter (a few rows run without it, as the other row operations do); Cancel stops
  // between batches with nothing written.
  // As many batches as the rows make, until the rows read say how many points they give.
  std::int32_t batches = (static_cast<std::int32_t>(ids.size()) + batch - 1) / batch;
  std::int32_t batchNumber = 0;
  std::size_t next = 0, nextPoint = 0;
  bool locatedAll = false, failed = false;
  std::string message = FormatBatch(kMsgBatchSending, 1, batches);
  // Returns 1 to be called again and 0 to stop. A stop with the progress marked complete is an
  // end, good or bad, and the failed flag tells which; a stop without the mark is a cancel.
  std::function<std::uint16_t(ProgressState *)> step = [&](ProgressState *progress) -> std::uint16_t {
    if (!locatedAll) {
      while (next < ids.size()) {
        const std::int32_t row = ids[next++];
        UpdateProgress(progress, 1.0, 1, 0);
        HeldObject o(ReadRowObject(source, row));
        // Rows with no object, of a type the connection does not take, or with no centroid are
        // passed over without a message. They stay in the asked count and so show up as not
        // created.
        if (!o.record) continue;
        if (c->PointsOnly() && o.record->type != kObjPoint) continue;
        if (!sourceIsWgs84) TransformObject(o.record, &toWgs84);
        // The centroid is taken after the transform, so its integer coordinates are already those
        // of WGS 84 and can be turned straight into degrees.
        IntPoint centre{};
        if (!GetObjectCentroid(o.record, &centre)) continue;
        DblPoint internal{static_cast<double>(centre.x), static_cast<double>(centre.y)}, lonLat{};
        InternalToCoords(&internal, &lonLat, &wgs84, 1);
        if (!IsLongitudeLatitude(lonLat)) {
          PostPlaceRefused(row, lonLat);
          failed = true;
          SetProgressComplete(progress, 1);
          return 0;
        }
        // Two numbers go in for each entry in the list of rows sent, and this pairing must hold:
        // point i is at 2i and 2i + 1, and its row is at i.
        located.push_back(lonLat.x);
        located.push_back(lonLat.y);
        sent.push_back(row);
      }
      locatedAll = true;
      batches = static_cast<std::int32_t>((sent.size() + static_cast<std::size_t>(batch) - 1) /
                                          static_cast<std::size_t>(batch));
      if (sent.empty() || IsProgressCancelled(progress)) {
        // With nothing to send the run is complete, not cancelled, and ends later with the message
        // that nothing was produced.
        SetProgressComplete(progress, sent.empty() ? 1 : 0);
        return 0;
      }
      return 1;
    }
    const std::size_t n = std::min(static_cast<std::size_t>(batch), sent.size() - nextPoint);
    points.assign(located.begin() + static_cast<std::ptrdiff_t>(2 * nextPoint),
                  located.begin() + static_cast<std::ptrdiff_t>(2 * (nextPoint + n)));
    // Must be taken before the position moves on, since the regions of this batch are numbered
    // from it.
    firstOfBatch = nextPoint;
    nextPoint += n;
    message = FormatBatch(kMsgBatchSending, ++batchNumber, batches);
    SetProgressMessage(progress, message.c_str());
    if (!send()) {
      failed = true;
      SetProgressComplete(progress, 1);
      return 0;
    }
    // Tested before completion, so a cancel during the last batch still counts and nothing is
    // written.
    if (IsProgressCancelled(progress)) return 0;
    if (nextPoint >= sent.size()) {
      SetProgressComplete(progress, 1);
      return 0;
    }
    return 1;
  };
  ProgressState progress{};
  InitProgressState(&progress, &step, message.c_str(), kProgressCancel, static_cast<std::int32_t>(ids.size()));
  if (static_cast<std::int32_t>(ids.size()) >= kRowOperationThreshold) {
    RunProgressOperation(&progress, RunIsogramStep);
  } else {
    // Below the threshold the same step function is simply called until it returns 0, so both ways
    // share one logic.
    while (step(&progress)) {
    }
  }
  // Checked before the cancel test, because the failure has already posted its own error and the
  // cancel message would come on top of it.
  if (failed) return 0;
  if (!IsProgressComplete(&progress) || IsProgressCancelled(&progress)) {
    PostError(4, kMsgOperationCancelled, nullptr, nullptr);
    return 0;
  }

  // Every batch answered: the rows are written, each with the values of its source row.
  ClearSelection();
  std::int32_t created = 0;
  for (Region &r : made) {
    // The source row is fetched first so that the field updates are worked out from its values. A
    // row that can no longer be fetched loses its region and counts as not created.
    if (!FetchRowById(source, sent[r.row])) continue;
    ClearFieldUpdateValues(fields);
    CompileFieldUpdates(fields, 1);
    if (fields) {
      for (FieldUpdateEntry &e : fields->entries) {
        // These two columns are filled after the updates are compiled, so that the band's figures
        // replace whatever was put there. They carry the user's value and unit: a 0.5 mile band
        // sent as 880 yards is written as 0.5 with the word for miles.
        if (e.aggregate != kDataDriveValue && e.aggregate != kDataDriveUnit) continue;
        FreeValue(&e.value);
        // Reset after the free, so that a setter which fails leaves no pointer to freed memory
        // behind.
        e.value = Value{};
        e.hasValue = e.aggregate == kDataDriveValue
                         ? SetValueFromDouble(request.bands[static_cast<std::size_t>(r.band)].value, kTagFloat, &e.value)
                         : MakeValue(&e.value, kTagChar, unitWord);
      }
    }
    std::int32_t id = 0;
    if (!WriteResultRow(out, fields, r.object->record, &id)) {
      PostRowError(kMsgProcRowNotWritten, 0, out);
      // Rows written before the failure remain, and the counts say so: when the third of 30 cannot
      // be written, they are 2 and 28.
      c->SetCounts(created, asked - created);
      return 0;
    }
    ++created;
  }
  c->SetCounts(created, asked - created);
  // The statement still succeeds when nothing was created; the message is posted beside a return
  // of 1.
  if (!created) PostError(1, kMsgNothingProduced, nullptr, nullptr);
  return 1;
}

}  // namespace cv
