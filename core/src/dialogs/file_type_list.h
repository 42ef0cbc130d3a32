// File-type lists of the open and save dialogs: what each 0-based position of a type
// list means as a file kind, and which position a kind opens at. Every function is a
// pure function of one integer; an input outside its table gives the table's default.
#pragma once

namespace cv {

// File Open (text 2021).
int KindFromOpenPosition(int position);
int OpenPositionFromKind(int kind);
// Import (text 2032).
int KindFromImportPosition(int position);
int ImportPositionFromKind(int kind);
// Single-kind lists.
int QueryKindForPosition(int position);       // text 2026
int ReportKindForPosition(int position);      // text 2027
int RasterKindForPosition(int position);      // text 16001
int ImageOpenKindForPosition(int position);   // text 2073
int WorkspaceKindForPosition(int position);   // text 3298
// Program source and project lists (texts 2050, 2051).
int KindFromSourceOpenPosition(int position);
int KindFromProjectOpenPosition(int position);
// Table save (texts 2019, 2020, 2065).
int KindFromTableSavePosition(int position);
int TableSavePositionFromKind(int kind);
// The same list with a database server's table (kind 75) as its last entry.
int KindFromTableServerSavePosition(int position);
int TableServerSavePositionFromKind(int kind);
// Export (text 2033).
int KindFromExportPosition(int position);
int ExportPositionFromKind(int kind);
// Save Window As (texts 2229 and 2230).
int KindFromImageSavePosition(int position);
int ImageSavePositionFromKind(int kind);
int KindFromImageSaveExPosition(int position);
int ImageSaveExPositionFromKind(int kind);
// Program source save (text 2060); the index is 1-based.
int KindFromSourceSavePosition(int position);
int SourceSaveIndexFromKind(int kind);
// Preferred view of the open dialog (text 2226).
int ViewCommandFromPosition(int position);
int ViewCodeFromCommand(int command);
// The entry of the list that shows a view code (0, no view, is the fifth); -1 for a code
// the list does not offer, whose list is left as it is.
int ViewPositionFromCode(int code);

}  // namespace cv
