// The map generator: a workspace's front map window used as a map image server. The view is
// set by properties (centre, zoom, image size) and applied by ZoomCenterMap, RenderMap,
// ZoomMap and the clicks; the map is exported as an image, searched at a point, in a
// rectangle or within a radius, and its pixels converted to map coordinates.
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "automation/automation_layer.h"
#include "foundation/charset.h"
#include "coordsys/coordsys.h"
#include "foundation/error_stack.h"
#include "language/interpreter/interpreter.h"
#include "windows/map/map_window.h"
#include "foundation/mbstring.h"
#include "foundation/message_box.h"
#include "queries/queries.h"
#include "output/window_export.h"
#include "windows/registry/window_registry.h"
#include "foundation/message_ids.h"

namespace cv {

namespace {

// A map whose projection type has this value already works in longitude and latitude, so
// ToGeographic and FromGeographic return its points unchanged.
constexpr int kLongLatProjection = 1;

// One record shared by the generators of the process. Invoke clears its failed flag on entry, the
// helpers fill it through RecordAutomationOutcome, and the end of Invoke turns it into the
// outcome.
AutomationErrorState g_mapGenErrors;

struct ExportTypeName {
  const char *name;
  int code;
};
// Export compares these names without regard to case and takes code 0 as no match, so an entry
// added here needs a code other than 0.
const ExportTypeName kExportTypes[] = {
    {"JPEG", kExportJpeg}, {"JP2", kExportJp2},           {"GIF", kExportGif},         {"TIFF", kExportTiff},
    {"TIFFCMYK", kExportTiffCmyk}, {"TIFFG4", kExportTiffG4}, {"TIFFLZW", kExportTiffLzw}, {"PNG", kExportPng},
    {"PSD", kExportPsd},   {"BMP", kExportBmp},           {"WMF", kExportWmf},         {"EMF", kExportEmf},
    {"GEOTIFF", kExportGeoTiff},
};

// Makes a string literal for a statement run by the interpreter: a quote inside the text is
// doubled, so a"b becomes "a""b" and does not end the literal early.
std::string Quoted(const std::string &text) {
  std::string out = "\"";
  for (char c : text) {
    out += c;
    if (c == '"') out += '"';
  }
  return out + "\"";
}

// Keeps the view twice: as the client states it (centerX_, centerY_, zoom_, the image size) and as
// last applied to the window (the last... fields). UpdateMapView compares the two to decide what
// has to be moved or redrawn.
class MapGenerator final : public AutomationObject {
 public:
  MapGenerator() : AutomationObject(MapGenInterface()) {}

  bool RaisesErrors() const override { return true; }
  bool EndsAutomation() const override { return true; }

  // Dispatches on the member's name. A branch does not return its own error: it leaves the failure
  // in g_mapGenErrors, which is examined once after the chain.
  AutomationOutcome Invoke(const AutomationMember &member, int kind, const std::vector<AutomationValue> &args,
                           AutomationValue *result) override {
    // Without this, a failure left by an earlier call would be reported again by a member that
    // records nothing, such as a plain property read.
    g_mapGenErrors.failed = false;
    const std::string name = member.name;
    // The argument readers take a missing argument as 0 or empty text. Numbers convert both ways
    // between the real and integer fields, and integer() drops the fraction, so 2.9 gives 2.
    auto number = [&](std::size_t i) { return i < args.size() ? (args[i].type == 'd' ? args[i].number : static_cast<double>(args[i].integer)) : 0.0; };
    auto integer = [&](std::size_t i) { return i < args.size() ? (args[i].type == 'd' ? static_cast<std::int64_t>(args[i].number) : args[i].integer) : 0; };
    // Text arrives in UTF-8 and is handled in the system character set from here on, so the length
    // limits applied below count bytes of the converted text.
    auto text = [&](std::size_t i) { return i < args.size() ? Utf8ToSystem(args[i].text.c_str()) : std::string(); };
    const bool get = kind == kMemberGet;
    if (name == "Application" || name == "Parent") {
      *result = ObjectValue(GetAutomationApp());
    } else if (name == "SuppressDlgs") {
      if (get) *result = BooleanValue(IsUserInterfaceSuppressed());
      else SetUserInterfaceSuppressed(integer(0) != 0);
    } else if (name == "LongLat") {
      if (get) {
        *result = BooleanValue(longLat_);
      } else {
        longLat_ = integer(0) != 0;
        // The stored centre is put into the newly chosen form so that it goes on naming the same
        // place. With no map bound there is nothing to convert with, and the numbers stay as they
        // were.
        if (MapWindowRecord *map = BoundMap(false)) {
          const DblPoint c = longLat_ ? ToGeographic(map, viewCentre_) : viewCentre_;
          centerX_ = c.x;
          centerY_ = c.y;
        }
      }
    } else if (name == "Workspace") {
      // Assigning the property acts at once: the path is cut to 259 bytes and the workspace is
      // opened, or closed when the text is empty.
      workspacePath_ = text(0).substr(0, 259);
      ApplyWorkspace();
    } else if (name == "LXApp") {
      programPath_ = text(0).substr(0, 259);
      ApplyProgram();
    } else if (name == "CenterX") {
      if (get) *result = NumberValue(centerX_); else centerX_ = number(0);
    } else if (name == "CenterY") {
      if (get) *result = NumberValue(centerY_); else centerY_ = number(0);
    } else if (name == "Zoom") {
      if (get) *result = NumberValue(zoom_); else zoom_ = number(0);
    } else if (name == "ImageWidth") {
      if (get) *result = IntegerValue(imageWidth_); else imageWidth_ = static_cast<std::int32_t>(integer(0));
    } else if (name == "ImageHeight") {
      if (get) *result = IntegerValue(imageHeight_); else imageHeight_ = static_cast<std::int32_t>(integer(0));
    } else if (name == "Process") {
      *result = IntegerValue(static_cast<std::int64_t>(getpid()));
    } else if (name == "ZoomCenterMap") {
      // Not forced: when size, centre and zoom are the ones last applied, the window is neither
      // moved nor redrawn. RenderMap differs only in forcing both.
      UpdateMapView(1, false, 1.0, 0, 0);
    } else if (name == "RenderMap") {
      UpdateMapView(1, true, 1.0, 0, 0);
    } else if (name == "ZoomMap") {
      UpdateMapView(2, true, number(0), 0, 0);
    } else if (name == "ClickCenterMap") {
      // The factor 1.0 lies in the range UpdateMapView ignores, so the click recentres the map and
      // keeps its zoom.
      UpdateMapView(3, true, 1.0, static_cast<int>(integer(0)), static_cast<int>(integer(1)));
    } else if (name == "ClickCenterZoomMap") {
      UpdateMapView(3, true, number(2), static_cast<int>(integer(0)), static_cast<int>(integer(1)));
    } else if (name == "MapGenHandler") {
      // The program named by LXApp gets the text in its map generator handler, at once.
      SendMapGenMessage(programPath_, text(0));
      RecordAutomationOutcome(&g_mapGenErrors);
    } else if (name == "ExportMap" || name == "ExportMapEX") {
      Export(text(0), text(1), name == "ExportMapEX" ? text(2) : std::string(), name == "ExportMapEX");
    } else if (name == "ClearCosmeticLayer") {
      if (MapWindowRecord *map = BoundMap(false)) {
        if (map->cosmetic && map->cosmetic->table) {
          char layer[64] = "";
          GetLayerName(map->cosmetic, layer, sizeof layer);
          RunStatementQuiet(("Rollback Table " + std::string(layer)).c_str(), 0);
          // Drops whatever the rollback posted, so that it is not picked up by a later member that
          // records errors.
          ClearErrors();
        }
      }
    } else if (name == "SQLUnselectAll") {
      SelectRow(nullptr, -1, 0);
      ClearErrors();
    } else if (name == "SearchPoint" || name == "SearchRect" || name == "SearchRadius" || name == "SearchRadiusExt") {
      *result = Search(name, args);
    } else if (name == "GetTable") {
      const std::string table = text(0);
      // A longer name is not cut to fit: the member returns without an error and leaves the result
      // untouched.
      if (table.size() <= 31) {
        AutomationObject *t = CreateTableObject(this, table.c_str());
        *result = ObjectValue(t);
      }
    } else if (name == "ScreenToMap") {
      MapWindowRecord *map = BoundMap(true);
      if (!map) {
        RecordAutomationOutcome(&g_mapGenErrors);
      } else {
        DblPoint p{};
        MapPixelToCoords(map, static_cast<double>(integer(0)), static_cast<double>(integer(1)), &p);
        const DblPoint out = longLat_ ? ToGeographic(map, p) : Affine(map, p);
        // A value of type 'p' carries a point, with x in number and y in second.
        result->type = 'p';
        result->number = out.x;
        result->second = out.y;
      }
    } else if (name == "RefreshProperties") {
      Refresh();
    }
    // The failure replaces a result already set by the branch, and the message goes back from the
    // system character set to UTF-8 for the client.
    if (g_mapGenErrors.failed) {
      AutomationOutcome o;
      o.code = g_mapGenErrors.exceptionCode;
      o.message = SystemToUtf8(g_mapGenErrors.lastErrorMessage.c_str());
      *result = NullValue();
      return o;
    }
    return {};
  }

 private:
  // The bound map, or null (with check: 590 or 343 posted).
  MapWindowRecord *BoundMap(bool check) {
    // The handle is looked up in the window list before its record is fetched, because the window
    // can be closed between two calls while window_ keeps its value.
    MapWindowRecord *map = window_ && IsWindowInList(window_) ? GetMapRecord(window_) : nullptr;
    if (!map && check) {
      if (!window_ || !IsWindowInList(window_)) {
        char text[32];
        std::snprintf(text, sizeof text, "hwnd=%lu", static_cast<unsigned long>(window_));
        PostError(4, kMsgBadWindowHandle, text, nullptr);
      } else {
        PostError(4, kMsgNotMapOrLayoutWindow, nullptr, nullptr);
      }
    }
    return map;
  }

  // A map in longitude and latitude answers its own coordinates, outside the earth's range
  // too (the corners of a view wider than the earth), as its window does.
  static DblPoint ToGeographic(const MapWindowRecord *map, const DblPoint &p) {
    if (map->cs.projectionType == kLongLatProjection) return p;
    DblPoint g{};
    DatumBlock datum{};
    PreAffineToGeographicDatum(&p, &g, &map->cs, 1, &datum);
    return g;
  }
  static DblPoint FromGeographic(const MapWindowRecord *map, const DblPoint &g) {
    if (map->cs.projectionType == kLongLatProjection) return g;
    DblPoint p{};
    GeographicToPreAffine(&g, &p, &map->cs, 1, nullptr);
    return p;
  }
  static DblPoint Affine(const MapWindowRecord *map, const DblPoint &p) {
    DblPoint out{};
    ApplyAffine(&p, &out, &map->cs, 1);
    return out;
  }
  // Undoes Affine. The view centre and the search areas are kept in coordinates before the affine
  // part, so a client's map coordinates pass through here on the way in and through Affine on the
  // way out.
  static DblPoint InverseAffine(const MapWindowRecord *map, const DblPoint &p) {
    DblPoint out{};
    ApplyInverseAffine(&p, &out, &map->cs, 1);
    return out;
  }
  // A point given by the client (longitude and latitude, or map coordinates) in the map's
  // coordinates before its affine part.
  DblPoint Input(const MapWindowRecord *map, double x, double y) const {
    const DblPoint p{x, y};
    return longLat_ ? FromGeographic(map, p) : InverseAffine(map, p);
  }

  // Reads the window's actual view back into the properties. lastZoom_ and the last sizes are not
  // touched: they are still 0 after a workspace is opened, so the first ZoomCenterMap with a
  // positive zoom counts as a change and applies the view.
  void Refresh() {
    MapWindowRecord *map = BoundMap(false);
    // With no map in the bound window the properties keep their previous values and no error is
    // posted.
    if (!map) return;
    DblPoint centre{};
    double zoom = 0.0;
    GetMapCentreZoom(map, &centre, &zoom);
    zoom_ = zoom;
    viewCentre_ = centre;
    lastCentre_ = centre;
    const DblPoint shown = longLat_ ? ToGeographic(map, centre) : Affine(map, centre);
    centerX_ = shown.x;
    centerY_ = shown.y;
    int rect[4] = {0, 0, 0, 0};
    GetWindowClientRect(window_, rect);
    imageWidth_ = rect[2] - rect[0];
    imageHeight_ = rect[3] - rect[1];
  }

  // Forgets the window and the applied size and zoom, so the next workspace starts as a new
  // generator does. loadedWorkspace_ may keep the old path because it is read only while
  // workspaceLoaded_ is true.
  void CloseWorkspace() {
    RunStatementQuiet("Close All Interactive", 0);
    ClearErrors();
    workspaceLoaded_ = false;
    lastWidth_ = lastHeight_ = 0;
    lastZoom_ = 0.0;
    window_ = 0;
  }

  void ApplyWorkspace() {
    if (workspacePath_.empty()) {
      CloseWorkspace();
      return;
    }
    // Setting the open workspace again, in whatever letter case, does not reload it, so changes
    // made to the map since then survive.
    if (workspaceLoaded_ && StringsEqualNoCase(workspacePath_.c_str(), loadedWorkspace_.c_str())) return;
    // The old workspace is closed before the new one is tried. If the new one then fails, none is
    // open and window_ is 0.
    if (workspaceLoaded_) CloseWorkspace();
    // Either sign counts as failure: the statement returning false, or an error code left behind
    // by a statement that returned true.
    if (!RunStatementQuiet(("Run Application " + Quoted(workspacePath_)).c_str(), 0) || GetLastErrorCode()) {
      workspaceLoaded_ = false;
      RecordAutomationOutcome(&g_mapGenErrors);
      return;
    }
    workspaceLoaded_ = true;
    // The window in front right after the workspace has run is the one bound. Later changes of the
    // front window do not alter the binding.
    window_ = GetFrontWindow();
    loadedWorkspace_ = workspacePath_;
    // The application's coordinate system becomes longitude and latitude.
    RunStatementQuiet("Set CoordSys Earth", 0);
    ClearErrors();
    Refresh();
  }

  void EndProgramRunning() {
    if (!programRunning_) return;
    RunStatementQuiet(("Terminate Application " + Quoted(runningProgram_)).c_str(), 0);
    ClearErrors();
    programRunning_ = false;
  }

  void ApplyProgram() {
    if (programPath_.empty()) {
      EndProgramRunning();
      return;
    }
    // A path that failed to run stays in programPath_, but programRunning_ is then false, so
    // assigning the same path again makes another attempt.
    if (programRunning_ && StringsEqualNoCase(programPath_.c_str(), runningProgram_.c_str())) return;
    EndProgramRunning();
    if (!RunStatementQuiet(("Run Application " + Quoted(programPath_)).c_str(), 0) || GetLastErrorCode()) {
      programRunning_ = false;
      RecordAutomationOutcome(&g_mapGenErrors);
      return;
    }
    programRunning_ = true;
    runningProgram_ = programPath_;
  }

  // Mode 1 applies the stored centre and zoom, mode 2 then changes the zoom by factor, and mode 3
  // first recentres on the given pixel and then does the same. With no workspace open it does
  // nothing and reports nothing.
  void UpdateMapView(int mode, bool force, double factor, int mouseX, int mouseY) {
    if (!workspaceLoaded_) return;
    MapWindowRecord *map = BoundMap(true);
    if (map) {
      bool resized = false;
      if (imageWidth_ != lastWidth_ || imageHeight_ != lastHeight_ || force) {
        int outer[4] = {0, 0, 0, 0};
        GetAppClientRect(window_, outer);
        // The window keeps its place and takes the new size, of which only the low 16 bits count:
        // a width of 70000 would be applied as 4464.
        MoveAppWindow(window_, outer[0], outer[1], imageWidth_ & 0xffff, imageHeight_ & 0xffff);
        int rect[4] = {0, 0, 0, 0};
        GetWindowClientRect(window_, rect);
        // The size is read back because the window may not end up with the one asked for. Storing
        // it in both pairs keeps the next unforced call from resizing again.
        imageWidth_ = lastWidth_ = rect[2] - rect[0];
        imageHeight_ = lastHeight_ = rect[3] - rect[1];
        resized = true;
      }
      viewCentre_ = longLat_ ? FromGeographic(map, {centerX_, centerY_}) : InverseAffine(map, {centerX_, centerY_});
      // The comparison is exact. A centre that differs only by rounding counts as new, which costs
      // a redraw and nothing more.
      const bool same = viewCentre_.x == lastCentre_.x && viewCentre_.y == lastCentre_.y && zoom_ == lastZoom_;
      bool redraw = true;
      if (same && !force) {
        redraw = resized;
      } else {
        lastCentre_ = viewCentre_;
        SetMapCentre(window_, map, &viewCentre_);
        lastZoom_ = zoom_;
        // A zoom of 0 or less is remembered but not sent to the map, which then keeps the zoom it
        // has.
        if (zoom_ > 0) SetMapZoom(window_, map, zoom_, GetMapDistanceUnit(map), &viewCentre_, 0);
      }
      // Mode 3 skips this redraw because it still has to move the centre, and it draws once at the
      // end.
      if (redraw && mode != 3) RedrawMapWindow(window_);
      if (mode == 3) {
        DblPoint p{};
        // The pixel is converted after the resize and the recentring above, so a click is measured
        // in the view those steps have just set.
        MapPixelToCoords(map, mouseX, mouseY, &p);
        SetMapCentre(window_, map, &p);
        // Both centres take the clicked point. If they kept the old one, the next update would see
        // a difference that is not there or move the map back.
        viewCentre_ = lastCentre_ = p;
        const DblPoint shown = longLat_ ? ToGeographic(map, p) : Affine(map, p);
        centerX_ = shown.x;
        centerY_ = shown.y;
      }
      if (mode == 2 || mode == 3) {
        // A factor above 1 zooms in and one below -1 zooms out: from a zoom of 100, a factor of 2
        // gives 50 and -2 gives 200. Values from -1 to 1 change nothing.
        if (factor > 1.0) zoom_ = zoom_ / factor;
        else if (factor < -1.0) zoom_ = -factor * zoom_;
        lastZoom_ = zoom_;
        if (zoom_ > 0) SetMapZoom(window_, map, zoom_, GetMapDistanceUnit(map), &viewCentre_, 0);
        RedrawMapWindow(window_);
      }
    }
    RecordAutomationOutcome(&g_mapGenErrors);
  }

  void Export(const std::string &type, const std::string &path, const std::string &notice, bool withNotice) {
    const std::string file = path.substr(0, 259);
    const std::string typeName = type.substr(0, 31);
    // The map is tested before the type, so with both at fault the client hears about the window.
    if (!BoundMap(true)) {
      RecordAutomationOutcome(&g_mapGenErrors);
      return;
    }
    int code = 0;
    for (const ExportTypeName &t : kExportTypes)
      if (StringsEqualNoCase(t.name, typeName.c_str())) code = t.code;
    if (!code) {
      PostError(4, kMsgUnknownTableType, typeName.c_str(), nullptr);
      RecordAutomationOutcome(&g_mapGenErrors);
      return;
    }
    // A valid type: the notice given becomes the map window's own, kept for the exports
    // that follow.
    if (withNotice) SetMapNotice(BoundMap(false), notice.substr(0, 127).c_str());
    // An export can fail without posting an error. The type error is then posted in its place, so
    // that the failure still reaches the client.
    if (!ExportWindowImage(window_, imageWidth_, imageHeight_, imageWidth_, imageHeight_, 0, file.c_str(), code) &&
        !GetLastErrorCode())
      PostError(4, kMsgUnknownTableType, typeName.c_str(), nullptr);
    RecordAutomationOutcome(&g_mapGenErrors);
  }

  // Turns the arguments into a rectangle in the map's coordinates before the affine part, searches
  // it, and wraps the hits in an object. The mode passed on is 0 for a point, 1 for a rectangle
  // and 2 for both radius forms.
  AutomationValue Search(const std::string &kind, const std::vector<AutomationValue> &args) {
    auto d = [&](std::size_t i) { return i < args.size() ? args[i].number : 0.0; };
    MapWindowRecord *map = BoundMap(true);
    if (!map) {
      RecordAutomationOutcome(&g_mapGenErrors);
      return NullValue();
    }
    DblRect area{};
    int mode = 0;
    if (kind == "SearchPoint") {
      // A point is searched as a rectangle of no size, with both corners equal.
      const DblPoint p = Input(map, d(0), d(1));
      area = {p.x, p.y, p.x, p.y};
    } else if (kind == "SearchRect") {
      const DblPoint a = Input(map, d(0), d(1)), b = Input(map, d(2), d(3));
      area = {a.x, a.y, b.x, b.y};
      mode = 1;
    } else if (kind == "SearchRadius") {
      // The square whose sides measure twice the radius in the map's distance units: a
      // segment through the centre stretched to that length along each axis in turn.
      const DblPoint c = Input(map, d(0), d(1));
      const int distanceUnit = GetMapDistanceUnit(map), coordUnit = CoordSysUnits(&map->cs);
      int used = 0;
      const int method = MapDistanceMethod(map);
      DblPoint left = c, right = c, bottom = c, top = c;
      // Both ends start at the centre. This call stretches the pair along x and the next along y,
      // the last argument choosing the axis, so left and right give the x limits and bottom and
      // top the y limits.
      SetSegmentLength(&left, &right, &map->cs, 2 * d(2), distanceUnit, coordUnit, method, &used, 1, 1);
      SetSegmentLength(&bottom, &top, &map->cs, 2 * d(2), distanceUnit, coordUnit, method, &used, 1, 0);
      area = {left.x, bottom.y, right.x, top.y};
      mode = 2;
    } else {
      // The second point sets the reach: the larger of its x and y distances from the centre. For
      // (10, 20) and (13, 24) that is 4, giving a square from (6, 16) to (14, 24). It is worked
      // out in the client's coordinates, before conversion.
      const double r = std::max(std::fabs(d(2) - d(0)), std::fabs(d(3) - d(1)));
      const DblPoint a = Input(map, d(0) - r, d(1) - r), b = Input(map, d(0) + r, d(1) + r);
      area = {a.x, a.y, b.x, b.y};
      mode = 2;
    }
    if (mode != 0) {
      // The client may name the corners of a rectangle in either order, so they are sorted into
      // lower and upper values before the search.
      if (area.x1 > area.x2) std::swap(area.x1, area.x2);
      if (area.y1 > area.y2) std::swap(area.y1, area.y2);
    }
    MapSearchHit *hits = nullptr;
    int count = 0;
    SearchMapWindow(map, &area, mode, &hits, &count);
    AutomationObject *info = CreateSearchInfo(this, hits, count);
    // The hit array is released here, after the result object has been built from it. If the
    // search left the pointer null, free does nothing.
    std::free(hits);
    return ObjectValue(info);
  }

  bool workspaceLoaded_ = false;
  bool programRunning_ = false;
  // Until the client says otherwise, centres and search points are read as longitude and latitude.
  bool longLat_ = true;
  FwObject window_ = 0;
  std::int32_t imageHeight_ = 0, imageWidth_ = 0;
  // The centre in the map's own coordinates before the affine part, while centerX_ and centerY_
  // hold the form the client sees.
  DblPoint viewCentre_{};
  double centerX_ = 0.0, centerY_ = 0.0, zoom_ = 0.0;
  std::string workspacePath_, programPath_;
  // Size, centre and zoom as last applied to the window, which UpdateMapView compares with the
  // wanted ones.
  std::int32_t lastHeight_ = 0, lastWidth_ = 0;
  DblPoint lastCentre_{};
  double lastZoom_ = 0.0;
  std::string loadedWorkspace_, runningProgram_;
};

}  // namespace

// A new generator has no window: view updates do nothing, and searches, exports and ScreenToMap
// post a window error until a workspace has been opened.
AutomationObject *CreateMapGenerator() { return new MapGenerator(); }

}  // namespace cv
