// Find: locating a row of a table by a typed name (a street address with a house
// number, two streets meeting, or any feature's name) and reporting the place its object
// gives. One request record runs through three steps: the name is looked up in the Find
// column's index (exactly, after abbreviations, or by similarity), the matching rows
// become candidate places (house numbers interpolated along street segments, crossings
// of two streets, or centroids), and a refining table of regions narrows the candidates.
// A step that cannot decide can hand a list of choices to the match dialog, which
// resumes the search with the user's choice. The outcome is a result code made of four
// parts (name, number, refinement, respecified), negated when nothing was found.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "coordsys/coordsys.h"
#include "tables/key_lookup.h"
#include "tables/rows/row_fetch.h"
#include "rect.h"
#include "render/style_records.h"
#include "tables/table_record.h"

namespace cv {

// Parts of the result code.
enum FindNamePart : int {
  kFindNameExact = 1,
  kFindNameAbbreviated = 2,
  kFindNameNotFound = 3,
  kFindNameEmpty = 4,
  kFindNamePicked = 5,
  kFindNameSimilar = 6,
};
enum FindNumberPart : int {
  kFindNumberExact = 0,
  kFindNumberNoRange = 10,
  kFindNumberBetween = 20,
  kFindNumberOutside = 30,
  kFindNumberAbsent = 40,
  kFindNumberNoCrossing = 50,
  kFindNumberUnreadable = 60,
  kFindNumberPicked = 70,
};
enum FindRefinePart : int {
  kFindRefineDecided = 0,
  kFindRefineOutside = 100,
  kFindRefineUndecided = 200,
  kFindRefineNoName = 300,
  kFindRefineSeveral = 400,
  kFindRefineFirstOfSeveral = 500,
  kFindRefinePicked = 600,
};
constexpr int kFindRespecified = 1000000;
constexpr std::int32_t kFindNoNumbers = 2147483647;

// ---- Names ---------------------------------------------------------------------------------
// Similarity of two names, 0..100: the words of both (split at " .,;", at most 8 of at
// most 40 characters, upper-cased) paired greedily by their longest common subsequence;
// 10 off for each pair out of order.
int MatchFindNames(const char *a, const char *b);
// The longest common subsequence of a and the first lengthOfB characters of b (a word
// counts at most 40 characters).
int CommonSubsequenceLength(const char *a, int lengthOfA, const char *b, int lengthOfB);
// At most 8 words of text at " .,;": their offsets and lengths (capped at 40); the count.
int SplitFindWords(const char *text, int offsets[8], int lengths[8]);

// ---- Abbreviations ---------------------------------------------------------------------------
// The abbreviation lists: words cut from a name on (whole words and substrings) and
// replacements (whole words and substrings; a replacement by nothing deletes).
struct FindAbbreviations {
  std::vector<std::string> cuts;                               // block order
  std::vector<std::pair<std::string, std::string>> replacements;  // "\x01" deletes
};
// Reads an abbreviation file's text (any size; lines are read 79 characters at most).
void ParseFindAbbreviations(const char *data, std::size_t size, FindAbbreviations *out);
// Reads the file into the process's one list; 1 on success, 0 when it cannot be read.
int LoadFindAbbreviations(const char *path);
int FindAbbreviationsLoaded();
void FreeFindAbbreviations();
// Rewrites the name (a buffer of `size` bytes) with the lists given (the loaded ones with
// null); 1 when it changed.
int ApplyFindAbbreviations(char *name, int size, const FindAbbreviations *lists = nullptr);

// ---- House numbers and intersections ------------------------------------------------------------
// Takes the house number off the address (numberLast: the number follows the street);
// 1 and the number when one was found, the street moved to the start of the buffer.
int ParseHouseNumber(char *address, std::int32_t *number, int numberLast);
// 0 no side, 1 left, 2 right (the right side wins when both hold).
int ClassifyHouseNumber(std::int32_t n, std::int32_t leftFrom, std::int32_t leftTo,
                        std::int32_t rightFrom, std::int32_t rightTo);
double HouseNumberPercent(int side, std::int32_t n, double insetPercent, std::int32_t leftFrom,
                          std::int32_t leftTo, std::int32_t rightFrom, std::int32_t rightTo);
std::int64_t HouseNumberDistance(std::int32_t n, std::int32_t a, std::int32_t b, std::int32_t c,
                                 std::int32_t d);
struct ObjectRecord;
// The address point of a number on a street object (internal coordinates of cs).
int ComputeAddressPoint(const ObjectRecord *object, const CoordSys *cs, std::int32_t n,
                        std::int32_t leftFrom, std::int32_t leftTo, std::int32_t rightFrom,
                        std::int32_t rightTo, IntPoint *point, double insetPercent,
                        double offset, int offsetUnits);
// Moves a point off the segment start..end to the side (1 left, 2 right of the segment's
// direction) by offset (in offsetUnits).
void OffsetAddressPoint(int side, IntPoint *point, double offset, int offsetUnits,
                        const IntPoint *start, const IntPoint *end, const CoordSys *cs);

// ---- The remembered choices -------------------------------------------------------------------
struct FindSettings {
  char table[kTableNameSize] = "";
  std::int32_t column = -1;
  char refineTable[kTableNameSize] = "";
  std::int32_t refineColumn = -1;
  // The names of the two columns when they were chosen: a search finds them by name, so
  // that a table changed since (a column dropped or moved) is not searched in another one.
  char columnName[kTableNameSize] = "";
  char refineColumnName[kTableNameSize] = "";
  std::uint16_t abbrs = 1, otherBdy = 0, closestAddr = 0, closestObj = 0;
  SymbolStyle symbol{};
  std::uint16_t symbolSet = 0;
  std::int16_t insetPercent = 0, offset = 0, offsetUnits = 3;  // feet
  std::int16_t insetIsDistance = 0, insetDistance = 0, insetUnits = 3;
  std::int16_t numberLast = 0;  // the house number follows the street
  // Geocoding a table: the table whose rows get points, its address and refine-text
  // columns, the columns showing a row's value in the dialog and keeping its result code,
  // whether rows whose stored code is negative are passed over, and the matching (1
  // automatic, 2 interactive).
  char targetTable[kTableNameSize] = "";
  std::int32_t addressColumn = -1, refineTextColumn = -1, displayColumn = -1, resultColumn = -1;
  std::uint16_t skipOption = 0;
  std::uint16_t geocodeMatching = 1;
};
FindSettings &RememberedFindSettings();
// The placement of address points (inset and offset) kept in the preferences: read into
// the remembered choices when a Find or geocoding command starts, written by the options
// dialog.
void LoadFindPlacementPreferences(FindSettings *settings);
void StoreFindPlacementPreferences(const FindSettings &settings);

// ---- The Find commands' dialogs -------------------------------------------------------------
// The set-up dialog (3520 for a Find, 3600 for geocoding a table) over the remembered
// choices; targetWindow: the window the Find command shows the place in (0: none, the
// "show in the window" box is hidden). 1 on OK (the choices stored), 0 on Cancel (they are
// as they were). *show: the box's state.
int RunFindSetupDialog(int geocode, long targetWindow, int *show);
// The options dialog (3521 / 3601) over the remembered choices; 1 on OK.
int RunFindOptionsDialog(int geocode);

// ---- The request ----------------------------------------------------------------------------------
struct FindCandidate {
  DblPoint point{};     // geographic
  DatumBlock datum{};
  std::int32_t rowId = 0;
  std::int32_t distance = 0;
  std::string name;
};

// What the match dialog shows; the engine fills it, the dialog procedure mirrors it into
// the controls and back.
struct FindListView {
  std::vector<std::string> items;
  int selected = -1;
  int previous = 0, next = 0;
  std::string prompt;
};

struct FindRequest {
  int done = 1;
  DblPoint found{};
  DatumBlock foundDatum{};
  int geocodeMode = 0;
  int matching = 1;            // 1 automatic, 2 interactive
  int setupNeeded = 0;
  TableRecord *refineTable = nullptr;
  int refineColumn = -1;
  TableRecord *targetTable = nullptr;
  int addressColumn = -1, refineTextColumn = -1;
  SymbolStyle symbol{};
  TableRecord *table = nullptr;
  int column = -1;
  KeyLookup lookup{};
  int lookupReady = 0;
  CoordSys tableCs{};
  int houseNumberGiven = 0;
  std::int32_t houseNumber = 0;
  char address[257] = "";
  char crossStreet[257] = "";
  char refineText[256] = "";
  int addressTable = 0;
  int rangeColumns[4] = {-1, -1, -1, -1};
  std::vector<std::int32_t> streetRows, crossRows;
  std::vector<std::pair<std::int32_t, std::int32_t>> ranges;  // sorted, disjoint runs
  int candidateCount = 0;
  int pageStart = 1;
  int listMode = 0;
  std::vector<FindCandidate> candidates;
  int step = 1;
  int intersection = 0;
  int abbrs = 0, abbreviationUsed = 0, closestAddr = 0, closestObj = 0, otherBdy = 0;
  int skipOption = 0;
  int resultColumn = -1, displayColumn = -1;
  int resultCode = 0, namePart = 0, numberPart = 0, refinePart = 0, respecifiedPart = 0;
  int multiStep = 0;
  std::int32_t foundRowId = 0;
  std::int32_t geocoded = 0, failed = 0, skipped = 0;
  char displayed[256] = "";
  int statementMode = 0;       // 0 menu command, 1 statement, 2 statement fallen back to the dialog
  int interactiveClause = 0;
  std::int32_t targetRow = 0;
  // The rows of the target to geocode (ascending ids), empty for every row: the rows
  // selected when the run began, when the user chose to geocode the selection.
  std::vector<std::int32_t> onlyRows;
  int firstRow = 1;
  double insetPercent = 0, offset = 0;
  int offsetUnits = 3, insetIsDistance = 0, insetDistance = 0, insetUnits = 3;
  int numberLast = 0;
  // The match dialog's list and prompt (interactive runs), and the address it shows.
  FindListView view;
  int dialogOpen = 0;
  std::string shownAddress;
  // The rows of the names listed, and the first of them (paging steps from it).
  std::vector<std::int32_t> listRows;
  std::int32_t listTopRow = 0;
  // What a run holds: the tables, the cursor reading the Find table's objects.
  RowCursor cursor{};
  int cursorOpen = 0, tableHeld = 0, refineHeld = 0, targetHeld = 0;
  // Geocoding: the run is one table operation (one Undo takes it back); a row whose point
  // or code could not be written ends it, and the rows written before go again.
  int operationOpen = 0, writeFailed = 0;
  std::uint64_t editsBefore = 0;
  // The run gave the target its map (it had none): a run that fails takes it away again.
  int madeMap = 0;
};

// Fills a request from the remembered choices: 1 when the table and column are usable
// (else setupNeeded is set).
int InitFindRequest(FindRequest *request, int geocodeMode);
// Takes the table, its lookup and cursor for a run; FreeFindRequest gives everything back.
int BeginFindRun(FindRequest *request);
void FreeFindRequest(FindRequest *request);
// Runs the steps from the request's current step; 1 when a place was found.
int SearchFindTable(FindRequest *request);
// Back to step 1 (lists freed, no number, no intersection).
void ResetFindSearch(FindRequest *request);
// Formats the Find column of a row as text.
int GetFindColumnText(FindRequest *request, std::int32_t rowId, char *buffer, int size);
// The found place in the current coordinate system.
void FoundPointInCurrentCoords(const FindRequest *request, DblPoint *out);
// Pages the match list: 3 previous, 4 next.
void PageFindList(FindRequest *request, int direction);
// Geocodes the next row of the target table (retry: the same row again after a dialog
// choice). 0 when the row failed in an interactive run (the user must act).
int GeocodeNextRow(FindRequest *request, int retry);
// Prepares the request's target table for a run (a map in the Find table's system when it
// has none; the table held) and the Find table; a table that may not be changed is
// refused. EndGeocodeRun lets the target go: 1 when the run wrote every row it found, 0
// (the error posted, the run's changes taken back) when a write failed.
int BeginGeocodeRun(FindRequest *request);
int EndGeocodeRun(FindRequest *request);
// The match dialog over a whole-table run: rows are geocoded until one needs the user,
// who picks a choice, edits the address or ignores the row. 0 when the user cancelled.
int RunGeocodeMatchDialog(FindRequest *request);

// ---- The statement and commands ------------------------------------------------------------------
int RunFindStatement(int argument);
// Runs a search as the Find command or statement does: abbreviations loaded when asked
// for, the match dialog when the request is interactive. 1 when found.
int RunFindSearch(FindRequest *request);
// The match dialog (template 2202) over a request; 1 when a place was found.
int RunFindMatchDialog(FindRequest *request);

void InstallFindHooks();
// The Geocode statement's other form (a web geocoding connection, then Input ...): its
// handler, called with the first token after Geocode current.
using WebGeocodeForm = int (*)();
void SetWebGeocodeForm(WebGeocodeForm form);

}  // namespace cv
