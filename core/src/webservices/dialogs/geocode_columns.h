// Which column of a table holds each address part of a geocode job, and which columns
// take its results: remembered in the tables' metadata by an earlier run, or guessed
// from the column names.
#pragma once

#include "dialogs/table_lists.h"
#include "webservices/dialogs/geocode_job.h"

namespace cv {

struct TableRecord;

// A candidate column name; an inexact one may also match as a part of a column name.
struct ColumnCandidate {
  const char *name;
  bool exact;
};

// The first column (in column order) that passes the filter and is named prefix + name
// exactly (exact), or holds name and the prefix and not the excluded word (not exact),
// letter case aside. A null table means the selection's; a raster or grid table has no
// such columns. The name (size bytes) and 1-based number of the column on success; the
// number is 0 otherwise.
bool FindColumnByName(const char *prefix, const char *excluded, const char *name, bool exact,
                      TableRecord *table, ColumnPredicate filter, char *nameOut, int size,
                      std::int16_t *numberOut);
// Four passes over the candidates, the first hit winning: prefix + candidate exactly, the
// candidate alone exactly, prefix + candidate by its own exactness, the candidate alone
// by its own exactness.
bool GuessColumn(TableRecord *table, ColumnPredicate filter, const char *prefix,
                 const char *excluded, const ColumnCandidate *candidates, int count,
                 char *nameOut, int size, std::int16_t *numberOut);

void GuessInputColumns(GeocodeJob *job);
void GuessOutputColumns(GeocodeJob *job);
// The choices in the tables' metadata ("name number" values). Nothing is kept by a table
// without a metadata store.
void SaveInputColumnsMetadata(TableRecord *table, const GeocodeJob &job);
void SaveOutputColumnsMetadata(TableRecord *table, const GeocodeJob &job);
bool LoadInputColumnsMetadata(TableRecord *table, GeocodeJob *job);
bool LoadOutputColumnsMetadata(TableRecord *table, GeocodeJob *job);
// A stored value taken apart and checked against the table: a column of that name, else
// the column now at that number, else nothing.
void ParseColumnMetadataValue(const char *value, TableRecord *table, char *name, int size,
                              std::int16_t *number, ColumnPredicate filter);
void ResolveStoredColumn(TableRecord *table, char *name, int size, std::int16_t *number,
                         ColumnPredicate filter);

// Empties the job's input (output) choices and takes them from the table's metadata or
// guesses them; the output side also decides the coordinate system of the points. The
// country code the user gave for all rows is not a column choice and is kept.
void ResetInputColumns(GeocodeJob *job);
void ResetOutputColumns(GeocodeJob *job);

// The filters of each input and output text of the job.
ColumnPredicate GeocodeInputFilter(int field);
ColumnPredicate GeocodeOutputFilter(int field);

}  // namespace cv
