// The steps of the Find engine, shared by its files (and its tests).
#pragma once

#include <cstdint>
#include <vector>

#include "find/find_engine.h"

namespace cv {

// Step 1 for one name: the rows of the Find column whose key is the name (after the
// abbreviations when they help), or the most similar name nearby with ClosestObj; in an
// interactive run the names around it go to the list. probe: only whether it is there.
int LookupFindName(std::vector<std::int32_t> *rows, FindRequest *request, const char *name, int probe);
// "First && Second": the first street stays the address, the cross street is the text
// after the last "&&". 1 when the address held one.
int SplitIntersection(FindRequest *request);
// Step 2: candidates of the street rows (house numbers, or centroids).
int MatchHouseNumber(FindRequest *request, const std::vector<std::int32_t> &rows);
// Step 2 of an intersection: the crossings of the two streets' objects.
int MatchIntersection(FindRequest *request);
// Step 3: the candidate chosen by the refine table's regions.
int RefineFindCandidates(FindRequest *request);
// Reads the abbreviation file (the support file named by message 6000) the first time a
// search asks for it; a missing file leaves names unabbreviated.
void EnsureFindAbbreviations();

}  // namespace cv
