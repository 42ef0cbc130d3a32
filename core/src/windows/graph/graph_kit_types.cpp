// Chart types of graphs made with a template: our chart kinds in the template format's
// numbering, and the rules that hang on those numbers.
#include "windows/graph/graph_kit_types.h"

#include "foundation/error_stack.h"
#include "foundation/message_ids.h"

namespace cv {

namespace {

enum KitMajor : int {
  kKit3D = 0,
  kKitArea = 1,
  kKitBar = 2,
  kKitLine = 3,
  kKitPolar = 4,
  kKitSpecial = 5,
};

// A minor means something only next to its major: 0 is both side by side bars and a pie, 1 is both
// stacked and XY over labels. Test the major before comparing a minor.
enum KitMinor : int {
  kKitSideBySide = 0,
  kKitStacked = 1,
  kKitOverlapped = 2,
  kKit3DArea = 8,
  kKit3DLine = 11,
  kKitSurfaceFirst = 13,
  kKitSurfaceLast = 15,
  kKitPie = 0,
  kKitXYOverLabels = 1,
  kKitXYPairs = 3,
  kKitXYPairsLabelled = 4,
  kKitBubbles = 17,
};

enum KitNameText : unsigned {
  kTextKit3D = 4211,
  kTextKitArea = 4212,
  kTextKitColumns = 4213,
  kTextKitBubbles = 4214,
  kTextKitBars = 4215,
  kTextKitPie = 4216,
  kTextKitLine = 4217,
  kTextKitPolar = 4218,
  kTextKitScatter = 4219,
  kTextKitSurface = 4220,
};

bool IsSurface(KitChartType t) {
  return t.major == kKit3D && t.minor >= kKitSurfaceFirst && t.minor <= kKitSurfaceLast;
}

// Stacked wins when both flags are set, so such a chart gives minor 1 and the overlapped flag does
// not survive a trip through the kit type.
int BarMinor(const GraphSettings &s) {
  if (s.stacked) return kKitStacked;
  if (s.overlapped) return kKitOverlapped;
  return kKitSideBySide;
}

}  // namespace

KitChartType KitTypeOfChart(const GraphSettings &s, bool *horizontal) {
  // Written for every chart type, so the caller never reads a stale value. Three-dimensional bars
  // report false even when rotated.
  if (horizontal) *horizontal = s.type == kGraphBar && !s.show3d && s.rotated != 0;
  switch (s.type) {
    case kGraphPie: return {kKitSpecial, kKitPie};
    case kGraphXY: return {kKitSpecial, kKitXYOverLabels};
    // The 3D forms have a single minor, so a stacked 3D area gives {0, 8} just as a plain one
    // does.
    case kGraphArea: return s.show3d ? KitChartType{kKit3D, kKit3DArea} : KitChartType{kKitArea, s.stacked ? kKitStacked : 0};
    case kGraphLine: return s.show3d ? KitChartType{kKit3D, kKit3DLine} : KitChartType{kKitLine, s.stacked ? kKitStacked : 0};
    default: return {s.show3d ? kKit3D : kKitBar, BarMinor(s)};
  }
}

// Works on a copy and stores it only on success, so a refused type leaves *s untouched. Settings
// other than the type and its flags pass through unchanged.
bool ChartKindOfKitType(KitChartType t, bool horizontal, GraphSettings *s) {
  GraphSettings k = *s;
  // Cleared up front because each case below sets only the flags its family has. Rotated is not
  // cleared: flat bars alone set it from horizontal, and the other families keep the caller's
  // value.
  k.stacked = k.overlapped = k.show3d = 0;
  switch (t.major) {
    case kKit3D:
      k.show3d = 1;
      if (t.minor == kKit3DArea) k.type = kGraphArea;
      else if (t.minor == kKit3DLine) k.type = kGraphLine;
      else if (t.minor >= kKitSideBySide && t.minor <= kKitOverlapped) {
        k.type = kGraphBar;
        k.stacked = t.minor == kKitStacked;
        k.overlapped = t.minor == kKitOverlapped;
      } else {
        return false;
      }
      break;
    case kKitArea:
    case kKitLine:
      if (t.minor != 0 && t.minor != kKitStacked) return false;
      k.type = t.major == kKitArea ? kGraphArea : kGraphLine;
      k.stacked = t.minor == kKitStacked;
      break;
    case kKitBar:
      if (t.minor < kKitSideBySide || t.minor > kKitOverlapped) return false;
      k.type = kGraphBar;
      k.stacked = t.minor == kKitStacked;
      k.overlapped = t.minor == kKitOverlapped;
      k.rotated = horizontal ? 1 : 0;
      break;
    // Minors 3, 4 and 17 end in the refusal here, although KitGraphShapeMessage has shape rules
    // for them.
    case kKitSpecial:
      if (t.minor == kKitPie) k.type = kGraphPie;
      else if (t.minor == kKitXYOverLabels) k.type = kGraphXY;
      else return false;
      break;
    default:
      return false;
  }
  *s = k;
  return true;
}

// The empty cases are answered first, for every family, so the tests below can count on at least
// one series and one group.
unsigned KitGraphShapeMessage(KitChartType t, int series, int groups) {
  if (series < 1) return kMsgKitNoSeries;
  if (groups < 1) return kMsgKitNoGroups;
  switch (t.major) {
    case kKit3D:
      if (t.minor == kKit3DArea || t.minor == kKit3DLine) return groups >= 2 ? 0u : kMsgKitTwoGroups;
      // A surface needs two in both directions: {0, 14} with 1 series and 5 groups is refused,
      // with 2 and 2 it fits. 3D bars fall through and take any shape.
      if (IsSurface(t)) return groups >= 2 && series >= 2 ? 0u : kMsgKitSurfaceShape;
      return 0;
    case kKitArea: return groups >= 2 ? 0u : kMsgKitAreaTwoGroups;
    case kKitLine: return groups >= 2 ? 0u : kMsgKitTwoGroups;
    case kKitSpecial:
      if (t.minor == kKitPie) return series == 1 ? 0u : kMsgKitOneSeries;
      // The count must match exactly, so a third group is refused rather than ignored.
      if (t.minor == kKitXYPairs || t.minor == kKitXYPairsLabelled) return groups == 2 ? 0u : kMsgKitTwoGroupsExactly;
      if (t.minor == kKitBubbles) return groups == 3 ? 0u : kMsgKitThreeGroupsExactly;
      return 0;
    default:
      // Bars, polar charts and the families after the special charts show any shape.
      return 0;
  }
}

int ValidateKitGraphShape(KitChartType t, int series, int groups, bool report) {
  const unsigned message = KitGraphShapeMessage(t, series, groups);
  if (message && report) PostError(4, message, nullptr, nullptr);
  return message == 0 ? 1 : 0;
}

bool KitTypeLinksSelection(KitChartType t) {
  // The major is tested with the minor because minor 0 alone would also catch side by side bars.
  return !IsSurface(t) && !(t.major == kKitSpecial && t.minor == kKitPie);
}

bool KitTypeNeedsSeriesInRows(KitChartType t) {
  return t.major == kKitSpecial &&
         (t.minor == kKitXYPairs || t.minor == kKitXYPairsLabelled || t.minor == kKitBubbles);
}

bool KitCommandApplies(KitChartType t, long command) {
  switch (command) {
    case 2003: return !IsSurface(t);
    case 2004: return t.major != kKitPolar;
    case 2006: return t.major == kKit3D;
    // Command numbers not listed above apply to every type.
    default: return true;
  }
}

unsigned KitTemplateNameText(KitChartType t, bool horizontal) {
  switch (t.major) {
    case kKit3D: return IsSurface(t) ? kTextKitSurface : kTextKit3D;
    case kKitArea: return kTextKitArea;
    // Only flat bars look at horizontal; 3D bars share the general 3D name.
    case kKitBar: return horizontal ? kTextKitBars : kTextKitColumns;
    case kKitLine: return kTextKitLine;
    case kKitPolar: return kTextKitPolar;
    default:
      if (t.minor == kKitPie) return kTextKitPie;
      if (t.minor == kKitBubbles) return kTextKitBubbles;
      return kTextKitScatter;
  }
}

}  // namespace cv
