// The pen pattern set: the pen pattern file read whole at its first use (the start finds it),
// every record and pass program checked against the file's length before use, the path
// scratch and band buffer, the interleave pass, the polygon limits, and the settings and
// output state that steer the styled drawing.
//
// A file that is damaged (an offset or pass running past its end, an instruction whose
// operands do not fit its program, an unknown instruction, a loop with no element of
// positive length, fewer than three patterns) is refused whole: every line then draws solid
// through the framework's own primitives, and the error says what was wrong.
#include <algorithm>
#include <cstdio>
#include <new>
#include <cstring>
#include <vector>

#include "byte_order.h"
#include "foundation/error_stack.h"
#include "foundation/message_box.h"
#include "foundation/numbers.h"
#include "foundation/paths.h"
#include "foundation/res_string.h"
#include "foundation/system_services.h"
#include "foundation/vfile.h"
#include "foundation/message_ids.h"
#include "render/styled_drawing_internal.h"

namespace cv {

namespace {

constexpr int kPenPatternFileKind = 33;
constexpr int kMaxPenFileLength = 32767;
// Built-in record: one pass, extent 0, flags 0, the program {continuous, loop}.
constexpr std::uint8_t kBuiltinRecord[] = {1, 0, 0, 2, 1, 0};

struct PenPatternSet {
  std::vector<std::uint8_t> file;
  bool loaded = false;
  int count = 3;
  IntPoint *pathScratch = nullptr;
  IntPoint *bandBuffer = nullptr;
  std::int16_t interleavePass = -1;
};

PenPatternSet g_set;

// The drawing layer fills a polygon of any size in one path, on the screen, in images and on
// printed pages alike: a fill split into clipped pieces shows seams where they abut. The
// outlines of long rings are still drawn in runs.
PolygonLimits g_printerLimits{INT32_MAX, 599, 599};
PolygonLimits g_screenLimits{INT32_MAX, 599, 599};

int g_suspendDepth = 0;
void *g_savedPrintSetup = nullptr;
std::int32_t g_savedFillLimit = 0;

int g_thinNodes = 0;
std::uint16_t g_polygonMode = 0;

// Output state.
int g_printScale = 0;
bool g_printPage = false;
void *g_printSetup = nullptr;
double g_outputDpi = 96.0;

StyledDrawState g_drawState;

// Operand bytes of each instruction (0..24).
constexpr int kOperands[25] = {0, 0, 1, 1, 1, 0, 1, 3, 0, 0, 1, 1, 1,
                               1, 1, 0, 3, 3, 2, 2, 3, 0, 0, 1, 1};

// Checks one pass program; answers null when it is sound, else what is wrong.
const char *CheckProgram(const std::uint8_t *prog, int length) {
  int loopStart = 0;
  bool advancesAfterLoop = false;
  for (int pc = 0; pc < length;) {
    int op = prog[pc];
    if (op >= 25) return "unknown instruction";
    if (pc + 1 + kOperands[op] > length) return "instruction beyond its program";
    int n = kOperands[op] ? prog[pc + 1] : 0;
    switch (op) {
      case 5:
        loopStart = pc + 1;
        advancesAfterLoop = false;
        break;
      case 1:
      case 15:
      case 23:
      case 24:
        advancesAfterLoop = true;
        break;
      case 2:
      case 3:
      case 17:
      case 19:
        if (n > 0) advancesAfterLoop = true;
        break;
      default:
        break;
    }
    pc += 1 + kOperands[op];
  }
  (void)loopStart;
  if (!advancesAfterLoop) return "loop without an element of positive length";
  return nullptr;
}

// Checks the whole file; answers null when every record is sound.
const char *CheckPatternFile(const std::uint8_t *b, int length, int *countOut) {
  if (length < 10) return "shorter than its header";
  int declared = GetI16(b);
  if (declared != length) return "length field differs from the file";
  int count = GetI16(b + 6);
  if (count < 3) return "fewer than three patterns";
  int used = count > kMaxPenPatterns ? kMaxPenPatterns : count;
  if (8 + 2 * used > length) return "record offsets beyond the file";
  for (int p = 0; p < used; ++p) {
    int off = GetI16(b + 8 + 2 * p);
    if (off < 8 + 2 * used || off + 3 > length) return "record beyond the file";
    int passes = b[off];
    if (passes < 1) return "record without passes";
    int pos = off + 3;
    for (int k = 0; k < passes; ++k) {
      if (pos >= length) return "pass beyond the file";
      int len = b[pos];
      if (pos + 1 + len > length) return "pass beyond the file";
      if (const char *why = CheckProgram(b + pos + 1, len)) return why;
      pos += 1 + len;
    }
  }
  *countOut = count;
  return nullptr;
}

bool EnsureBuffers() {
  if (!g_set.pathScratch) g_set.pathScratch = new (std::nothrow) IntPoint[kPathScratchPoints];
  if (!g_set.bandBuffer) g_set.bandBuffer = new (std::nothrow) IntPoint[kBandBufferPoints];
  return g_set.pathScratch && g_set.bandBuffer;
}

// The start finds the pattern file and leaves reading it to the first use of a pattern: a
// run that draws no line never opens it.
bool g_deferred = false;

void Unload() {
  g_set.file.clear();
  g_set.file.shrink_to_fit();
  g_set.loaded = false;
  g_set.count = 3;
  g_deferred = false;
}

// A damaged file read at its first use says so then, apart from the errors of whatever
// statement is using it.
void EnsurePatterns() {
  if (!g_deferred) return;
  g_deferred = false;
  SavedErrors saved;
  SaveErrors(&saved);
  ClearErrors();
  LoadPenPatterns();
  if (GetErrorStack() && GetErrorStack()->entryCount) ReportErrors(1);
  RestoreErrors(&saved);
}

}  // namespace

// ---- Output state ---------------------------------------------------------------------------

int PrintScaleFactor() { return g_printScale; }
void SetPrintScaleFactor(int factor) { g_printScale = factor < 0 ? 0 : factor; }
bool PrintPageActive() { return g_printPage; }
void SetPrintPageActive(bool on) { g_printPage = on; }
void *CurrentPrintSetup() { return g_printSetup; }
void SetCurrentPrintSetup(void *setup) { g_printSetup = setup; }
double GetOutputDpi() { return g_outputDpi; }
void SetOutputDpi(double dpi) { g_outputDpi = dpi > 0 ? dpi : 96.0; }
double TenthsPointsToPixels(double tenths) { return g_outputDpi * tenths / 720.0; }

IntRect DeviceRange() {
  if (g_printPage || WideDeviceCoordinates())
    return IntRect{kWideDeviceMin, kWideDeviceMin, kWideDeviceMax, kWideDeviceMax};
  return IntRect{kDeviceMin, kDeviceMin, kDeviceMax, kDeviceMax};
}

// ---- Pattern set ------------------------------------------------------------------------------

int LoadPenPatternBytes(const std::uint8_t *bytes, int length, const char *name) {
  Unload();
  if (!EnsureBuffers()) return 0;
  int count = 0;
  const char *why = bytes ? CheckPatternFile(bytes, length, &count) : "empty";
  if (why) {
    PostError(1, kMsgPenPatternFileDamaged, name ? name : "", why);
    return 0;
  }
  g_set.file.assign(bytes, bytes + length);
  g_set.loaded = true;
  g_set.count = count;
  if (count > kMaxPenPatterns) {
    g_set.count = kMaxPenPatterns;
    ShowMessage("%s", LoadResString(kMsgTooManyPenPatterns));
  }
  return 1;
}

int LoadPenPatterns() {
  if (!EnsureBuffers()) return 0;
  Unload();
  char name[kMaxPath];
  SetKindExtensionSized(name, kMaxPath, LoadResString(kMsgProductFileName), kPenPatternFileKind);
  if (!LocateSupportFile(name, kPenPatternFileKind, 0)) return 1;
  SetKnownFolder(3, name);
  int h = NewVFileHandle(name, kPenPatternFileKind);
  if (!h) return 1;
  std::vector<std::uint8_t> bytes;
  if (VFileOpenBinary(h, kVFileRead, nullptr) >= 0) {
    // The whole file in one read when the open saw a length the header can give (the
    // usual case): asked for as a read of a few blocks at least, it goes to the file at
    // once instead of block by block. The header's own length decides what is kept.
    const int seen = VFileLength(h);
    if (seen >= 10 && seen <= kMaxPenFileLength) {
      bytes.resize(static_cast<std::size_t>(seen < 4096 ? 4096 : seen));
      const int got = VFileRead(h, bytes.data(), static_cast<int>(bytes.size()));
      const int length = got >= 10 ? GetI16(bytes.data()) : 0;
      if (length >= 10 && length <= got) bytes.resize(static_cast<std::size_t>(length));
      else bytes.clear();
    } else {
      std::uint8_t head[10];
      if (VFileRead(h, head, 10) == 10) {
        const int length = GetI16(head);
        if (length >= 10 && length <= kMaxPenFileLength) {
          bytes.resize(static_cast<std::size_t>(length));
          VFileSeek(h, 0, 0);
          if (VFileRead(h, bytes.data(), length) != length) bytes.clear();
        }
      }
    }
    VFileClose(h);
  }
  VFileFree(h);
  if (!bytes.empty()) LoadPenPatternBytes(bytes.data(), int(bytes.size()), name);
  return 1;
}

int DeferPenPatterns() {
  if (!EnsureBuffers()) return 0;
  Unload();
  char name[kMaxPath];
  SetKindExtensionSized(name, kMaxPath, LoadResString(kMsgProductFileName), kPenPatternFileKind);
  if (!LocateSupportFile(name, kPenPatternFileKind, 0)) return 1;
  SetKnownFolder(3, name);
  g_deferred = true;
  return 1;
}

int FreePenPatterns() {
  Unload();
  delete[] g_set.pathScratch;
  delete[] g_set.bandBuffer;
  g_set.pathScratch = nullptr;
  g_set.bandBuffer = nullptr;
  return 1;
}

bool PenPatternsLoaded() {
  EnsurePatterns();
  return g_set.loaded;
}
int PenPatternCount() {
  EnsurePatterns();
  return g_set.count;
}

const std::uint8_t *GetPenPatternRecord(int pattern, int *length) {
  EnsurePatterns();
  if (!g_set.loaded) {
    if (length) *length = int(sizeof kBuiltinRecord);
    return kBuiltinRecord;
  }
  int p = pattern & 127;
  if (p >= g_set.count) p = 2;
  int off = GetI16(g_set.file.data() + 8 + 2 * p);
  if (length) *length = int(g_set.file.size()) - off;
  return g_set.file.data() + off;
}

int PenPassCount(int pattern) {
  EnsurePatterns();
  int p = pattern & 127;
  if (!g_set.loaded || p >= g_set.count) return 1;
  return GetPenPatternRecord(p, nullptr)[0];
}

bool IsInterleavablePattern(int pattern) {
  EnsurePatterns();
  int p = pattern & 127;
  if (!g_set.loaded || p >= g_set.count) return false;
  const std::uint8_t *r = GetPenPatternRecord(p, nullptr);
  return r[0] >= 2 && (r[2] & kRecordFlagInterleave);
}

void SetInterleavePass(std::int16_t pass) { g_set.interleavePass = pass; }
std::int16_t GetInterleavePass() { return g_set.interleavePass; }

void SuspendPolygonLimits() {
  if (g_suspendDepth++ > 0) return;
  g_savedPrintSetup = g_printSetup;
  g_savedFillLimit = g_screenLimits.fillPointLimit;
  g_printSetup = nullptr;
  g_screenLimits.fillPointLimit = 2147483647;
}

void RestorePolygonLimits() {
  if (g_suspendDepth == 0) return;
  if (--g_suspendDepth > 0) return;
  g_printSetup = g_savedPrintSetup;
  g_screenLimits.fillPointLimit = g_savedFillLimit;
}

void LoadThinNodesSetting() {
  PrepareRegistryRead(kHkeyLocalMachine, kCommonSettingsKey, nullptr, 0, "ThinNodes",
                      kRegReadNumber);
  g_thinNodes = ReadRegistryValue(nullptr, 0) ? 1 : 0;
}
void SetThinNodes(int on) { g_thinNodes = on ? 1 : 0; }
int GetThinNodes() { return g_thinNodes; }

void LoadPolygonMode() {
  PrepareRegistryRead(kHkeyLocalMachine, kCommonSettingsKey, nullptr, 0, "PolygonMode",
                      kRegReadNumber);
  g_polygonMode = ReadRegistryValue(nullptr, 0) ? 1 : 0;
}
void SetPolygonMode(int on) { g_polygonMode = on ? 1 : 0; }
std::uint16_t GetPolygonMode() { return g_polygonMode; }

// ---- Internal shared state ----------------------------------------------------------------------

StyledDrawState &DrawState() { return g_drawState; }

IntPoint *PathScratch() {
  EnsureBuffers();
  return g_set.pathScratch;
}

IntPoint *BandBuffer() {
  EnsureBuffers();
  return g_set.bandBuffer;
}

const PolygonLimits &FillLimits() { return g_printSetup ? g_printerLimits : g_screenLimits; }
const PolygonLimits &ChunkLimits() { return g_printPage ? g_printerLimits : g_screenLimits; }

// ---- Widths -------------------------------------------------------------------------------------

std::int16_t PenWidthToPixels(std::int16_t code) {
  if (code >= 10) return static_cast<std::int16_t>(TenthsPointsToPixels(code - 10));
  if (code == 0 || code == 1) return 1;
  return static_cast<std::int16_t>(g_printScale ? code * g_printScale : code);
}

double PenWidthScale(double n, int code) {
  double w;
  if (code >= 10)
    w = TenthsPointsToPixels(code - 10);
  else if (code == 0)
    w = 1.0;
  else
    w = g_printScale ? double(code) * g_printScale : double(code);
  return n * w;
}

std::int32_t PenWidthScaleRounded(std::int16_t n, int code) {
  return RoundToInt(PenWidthScale(n, code));
}

std::int16_t PenDrawnWidth(const FwPen *pen) {
  int w = pen->width < 0 ? 0 : (pen->width > kMaxPenWidthCode ? kMaxPenWidthCode : pen->width);
  int p = pen->pattern & 127;
  if (pen->pattern > 2) EnsurePatterns();
  if (pen->pattern > 2 && p < g_set.count && g_set.loaded) {
    const std::uint8_t *r = GetPenPatternRecord(p, nullptr);
    int e = r[1], f = r[2];
    int px = PenWidthToPixels(std::int16_t(w));
    int ex = PenWidthToPixels(std::int16_t(e));
    int sx = PenWidthScaleRounded(std::int16_t(e), w);
    int result = px;
    if (e != 0 && px >= ex) result = ex;
    if (f & kRecordFlagExtentPlusPen) result = std::max(result, ex + px);
    if (f & kRecordFlagScaledPlusPen) result = std::max(result, sx + px);
    if (f & kRecordFlagScaled) result = std::max(result, sx);
    return static_cast<std::int16_t>(result);
  }
  return PenWidthToPixels(std::int16_t(w));
}

FwPen PenStyleToFwPen(const PenStyle &pen) {
  return FwPen{pen.lineWidth, pen.pattern, pen.lineStyle, pen.color};
}

void ApplyBrushStyle(FwObject target, const BrushStyle &brush) {
  SetWinAttr(kFwApplication, kFwAttrFillTransparent, brush.transparent);
  FwBrush b{brush.pattern, brush.foreColor};
  SetBrush(target, &b);
  SetBackColor(target, brush.backColor);
}

std::uint32_t DefaultPatternColor(std::uint32_t color, int recordFlags) {
  if (color != 0xFFFFFFFFu) return color;
  return (recordFlags & kRecordFlagInterleave) ? 0xFF0000 : 0;
}

int PrepareStyledPen(FwObject target) {
  StyledDrawState &st = g_drawState;
  GetDrawTools(target, &st.copy);
  if (st.copy.pen.width < 0) st.copy.pen.width = 0;
  if (st.copy.pen.width > kMaxPenWidthCode) st.copy.pen.width = kMaxPenWidthCode;
  st.workingPen = st.copy.pen;
  st.workingPen.width = PenWidthToPixels(std::int16_t(st.copy.pen.width));
  st.workingBrush = st.copy.brush;
  SetPen(target, &st.workingPen);
  return 1;
}

}  // namespace cv
