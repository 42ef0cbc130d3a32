// Position <-> file kind tables of the open and save dialogs' type lists. The order of
// each table is the order of the entries in the description text the dialog shows.
#include "dialogs/file_type_list.h"

namespace cv {

namespace {

template <int N>
int KindAt(const int (&table)[N], int position, int fallback) {
  return position >= 0 && position < N ? table[position] : fallback;
}

template <int N>
int PositionOf(const int (&table)[N], int kind) {
  for (int i = 0; i < N; ++i)
    if (table[i] == kind) return i;
  return 0;
}

const int kOpenKinds[] = {1, 3, 63, 21, 18, 76, 44, 69, 4, 20, 85};
const int kImportKinds[] = {22, 26, 24, 23, 25, 81, 88, 27};
const int kExportKinds[] = {22, 4, 26, 18, 85};
const int kImageSaveKinds[] = {31, 35, 72, 90, 91, 54, 74, 64, 48, 73, 87, 86, 47, 65};
const int kImageSaveExKinds[] = {31, 35, 72, 90, 91, 54, 74, 64, 89,
                                 48, 73, 87, 86, 47, 65};
const int kSourceOpenKinds[] = {15, 37, 38, 0};
const int kProjectOpenKinds[] = {42, 0};
const int kTableSaveKinds[] = {1, 18, 63, 2};
const int kTableServerSaveKinds[] = {1, 18, 63, 2, 75};
const int kSourceSaveKinds[] = {15, 42, 37, 0};
const int kViewCommands[] = {515, 518, 520, 519};
const int kViewCodes[] = {32, 1, 16, 2};

}  // namespace

int KindFromOpenPosition(int position) { return KindAt(kOpenKinds, position, 1); }
int OpenPositionFromKind(int kind) { return PositionOf(kOpenKinds, kind); }
int KindFromImportPosition(int position) { return KindAt(kImportKinds, position, 22); }
int ImportPositionFromKind(int kind) { return PositionOf(kImportKinds, kind); }

int QueryKindForPosition(int) { return 67; }
int ReportKindForPosition(int) { return 70; }
int RasterKindForPosition(int) { return 44; }
int ImageOpenKindForPosition(int position) { return position == 1 ? 0 : 93; }
int WorkspaceKindForPosition(int position) { return position == 1 ? 84 : 3; }

int KindFromSourceOpenPosition(int position) {
  return KindAt(kSourceOpenKinds, position, 15);
}
int KindFromProjectOpenPosition(int position) {
  return KindAt(kProjectOpenKinds, position, 42);
}

int KindFromTableSavePosition(int position) { return KindAt(kTableSaveKinds, position, 1); }
int TableSavePositionFromKind(int kind) {
  // Not the inverse of the table above: the order of the descriptions decides which
  // entry shows first, and the caller keeps its kind until the user changes the type.
  if (kind == 2) return 1;
  if (kind == 18) return 2;
  return 0;
}

int KindFromTableServerSavePosition(int position) { return KindAt(kTableServerSaveKinds, position, 1); }
int TableServerSavePositionFromKind(int kind) { return kind == 75 ? 4 : TableSavePositionFromKind(kind); }

int KindFromExportPosition(int position) { return KindAt(kExportKinds, position, 22); }
int ExportPositionFromKind(int kind) { return PositionOf(kExportKinds, kind); }

int KindFromImageSavePosition(int position) {
  return KindAt(kImageSaveKinds, position, 31);
}
int ImageSavePositionFromKind(int kind) { return PositionOf(kImageSaveKinds, kind); }
int KindFromImageSaveExPosition(int position) {
  return KindAt(kImageSaveExKinds, position, 31);
}
int ImageSaveExPositionFromKind(int kind) { return PositionOf(kImageSaveExKinds, kind); }

int KindFromSourceSavePosition(int position) {
  return KindAt(kSourceSaveKinds, position, 15);
}
int SourceSaveIndexFromKind(int kind) {
  if (kind == 15) return 1;
  if (kind == 42) return 2;
  return 3;
}

int ViewCommandFromPosition(int position) { return KindAt(kViewCommands, position, 0); }
int ViewCodeFromCommand(int command) {
  for (int i = 0; i < 4; ++i)
    if (kViewCommands[i] == command) return kViewCodes[i];
  return 0;
}
int ViewPositionFromCode(int code) {
  if (code == 0) return 4;  // no view: the entry after the four that have a command
  for (int i = 0; i < 4; ++i)
    if (kViewCodes[i] == code) return i;
  return -1;
}

}  // namespace cv
