// Registration of foreign files as tables: a .TAB naming the file, its format options and
// the columns read from it. dBASE, delimited text and worksheets are registered here;
// other kinds say "not available yet" until their readers exist.
#pragma once

#include "tables/table_record.h"

namespace cv {

// Writes the .TAB of a foreign file (kind: SourceKind; options null: the kind's
// defaults). tabFile: the .TAB's handle when the caller holds one (0: made here). On
// failure no new .TAB is left behind.
// write: the writer's options (a shapefile's description), null for none.
int WriteRegistrationTabFile(const char *tabPath, const char *dataPath, int kind,
                             const SourceOpenOptions *options, int tabFile = 0,
                             const struct TabWriteOptions *write = nullptr);
// *newer when the data file was changed after the .TAB; 923 when the data file cannot be
// examined.
int IsForeignFileNewer(const char *dataPath, const char *tabPath, int *newer);
// Registers the storage's data file again when it is newer than its .TAB, and takes the
// new column definitions.
int RefreshForeignRegistration(TableStorage *storage);
// After a refresh that replaced the columns, the columns that had indexes (found again
// by name, ignoring case) get them built anew, once the table is open. Columns gone from
// the file lose theirs. Called by the table open; a build that fails leaves that column
// without an index and the table open.
void RebuildIndexesAfterRefresh(TableStorage *storage);
// Forgets what a refresh asked to rebuild (an open that failed after the refresh).
void ForgetIndexesAfterRefresh(TableStorage *storage);

}  // namespace cv
