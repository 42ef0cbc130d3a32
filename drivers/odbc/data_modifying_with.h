// Whether a statement text is a WITH query one of whose parts inserts, updates, deletes
// or merges rows (a "data-modifying WITH"), read by words outside strings, quoted names
// and comments.
#pragma once

namespace cv {

bool IsDataModifyingWith(const char *sql);

}  // namespace cv
