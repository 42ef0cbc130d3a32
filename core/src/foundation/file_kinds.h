// File kinds 0..93: the default extension of each kind and whether that extension is
// forced onto every name of the kind. Extensions are stored in the letter case real
// files use and compared ignoring case.
#pragma once

namespace cv {

constexpr int kFileKindCount = 94;

enum FileKind : int {
  kKindNone = 0,
  kKindTable = 1,          // .TAB
  kKindPoint = 2,          // "."
  kKindWorkspace = 3,      // .WOR
  kKindText = 4,           // .TXT
  kKindMap = 5,            // .MAP
  kKindId = 6,             // .ID
  kKindIndex = 7,          // .IND
  kKindAbbreviations = 14, // .ABB
  kKindProgramSource = 15, // .LX
  kKindProgram = 16,       // .LXX
  kKindDbf = 18,
  kKindRaster = 44,        // .BIL, raster images; also the kind of probe entries
  kKindProjections = 34,   // .PRJ
  kKindTmp = 50,
  kKindQuery = 67,          // .QRY
  kKindShape = 76,
  kKindShapeIndex = 77,     // .shx
  kKindXml = 88,            // .xml (a WFS table's request)
  kKindFeatureIds = 92,     // .fid (an editable WFS table's feature ids)
};

struct FileKindRow {
  const char *extension;  // with its "."; null for none
  unsigned short forced;  // 1 when every name of the kind takes the extension
};

const FileKindRow *GetFileKindRow(int kind);  // null outside 0..93
// The extension of a kind (".TAB"), null for none or a kind outside the table.
const char *FileKindExtension(int kind);
bool FileKindForcesExtension(int kind);
// True when `ext` (with or without its ".") is the extension of some kind, ignoring case.
bool IsKnownExtension(const char *ext);
// The first kind whose extension is `ext`, ignoring case; -1 when none.
int FileKindFromExtension(const char *ext);

}  // namespace cv
