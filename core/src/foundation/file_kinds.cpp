// The file-kind table: the default extension of every kind and whether it is forced.
#include "foundation/file_kinds.h"

#include "foundation/mbstring.h"

namespace cv {

namespace {

// Rows by kind 0..93, in the letter case real files use.
const FileKindRow kRows[kFileKindCount] = {
    {nullptr, 0}, {".TAB", 0}, {".", 0},     {".WOR", 0},  {".TXT", 0},  // 0-4
    {".MAP", 1},  {".ID", 1},  {".IND", 1},  {".TMA", 1},  {".TIN", 1},  // 5-9
    {".TDA", 1},  {".PRF", 0}, {".CHM", 0},  {".FNT", 0},  {".ABB", 0},  // 10-14
    {".LX", 0},   {".LXX", 1}, {".DAT", 0},  {".DBF", 0},  {".WK1", 0},  // 15-19
    {".WKS", 0},  {".XLS", 0}, {".CVF", 0},  {".RVX", 0},  {".LXI", 0},  // 20-24
    {".IMG", 0},  {".DXF", 0}, {".PIC", 0},  {".CVD", 1},  {".RPT", 1},  // 25-29
    {".TAB", 0},  {".BMP", 0}, {".LAY", 0},  {".PEN", 0},  {".PRJ", 0},  // 30-34
    {".WMF", 0},  {nullptr, 0}, {".DEF", 0}, {".ERR", 0},  {".EXE", 0},  // 35-39
    {".MNU", 0},  {".LXO", 1}, {".LXP", 0},  {".CLR", 0},  {".BIL", 0},  // 40-44
    {".EPS", 0},  {".RAS", 0}, {".GIF", 0},  {".TIF", 0},  {".TLB", 0},  // 45-49
    {".TMP", 0},  {".wk3", 0}, {".cpf", 1},  {".PCX", 0},  {".JPG", 0},  // 50-54
    {".TGA", 0},  {".LDA", 1}, {".LMA", 1},  {".LIN", 1},  {".lnk", 0},  // 55-59
    {".sql", 0},  {".wk4", 0}, {".aid", 0},  {".mdb", 0},  {".png", 0},  // 60-64
    {".psd", 0},  {".thm", 1}, {".QRY", 1},  {".mtf", 0},  {".zov", 0},  // 65-69
    {".pdf", 1},  {".3tf", 1}, {".emf", 1},  {".tif", 0},  {".jp2", 0},  // 70-74
    {nullptr, 0}, {".shp", 1}, {".shx", 1},  {".ODA", 1},  {".OMA", 1},  // 75-79
    {".OIN", 1},  {".gml", 0}, {nullptr, 0}, {nullptr, 0}, {".cws", 1},  // 80-84
    {".csv", 0},  {".tif", 0}, {".tif", 0},  {".xml", 0},  {".tif", 0},  // 85-89
    {".emf", 0},  {".emf", 0}, {".fid", 1},  {".bmp", 0},                // 90-93
};

}  // namespace

// The pointer leads into the constant table, so it stays valid and is not the caller's to free. A
// row found may still hold a null extension, as kinds 0, 36, 75, 82 and 83 do.
const FileKindRow *GetFileKindRow(int kind) {
  if (kind < 0 || kind >= kFileKindCount) return nullptr;
  return &kRows[kind];
}

const char *FileKindExtension(int kind) {
  const FileKindRow *row = GetFileKindRow(kind);
  return row ? row->extension : nullptr;
}

bool FileKindForcesExtension(int kind) {
  const FileKindRow *row = GetFileKindRow(kind);
  // True also promises that FileKindExtension gives a non-null text for this kind.
  return row && row->extension && row->forced;
}

// The lowest kind wins where rows share an extension, so a kind need not survive the way through
// its extension and back: kind 30 gives ".TAB", which comes back as 1, and ".tif" gives 48, never
// 73, 86, 87 or 89.
int FileKindFromExtension(const char *ext) {
  if (!ext) return -1;
  // One leading point goes, and only when something follows it: ".tab" is looked up as "tab",
  // while "..tab" becomes ".tab" and matches no row.
  if (*ext == '.' && ext[1]) ++ext;
  for (int k = 0; k < kFileKindCount; ++k) {
    const char *e = kRows[k].extension;
    // Without the second test, kind 2 would be compared as an empty text and an empty `ext` would
    // match it.
    if (!e || !e[1]) continue;  // the bare point is no extension to recognise
    if (StringsEqualNoCase(e + 1, ext)) return k;
  }
  return -1;
}

bool IsKnownExtension(const char *ext) { return FileKindFromExtension(ext) >= 0; }

}  // namespace cv
