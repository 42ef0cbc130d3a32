// What the table statements share among themselves.
#pragma once

#include <cstdint>

#include "table_record.h"

namespace cv {

// A table or column name: a bare word (a keyword that is a word included, in the letter
// case it was typed) or a name expression. 1 on success.
int ParseTableName(char name[kTableNameSize]);

int RunOpenTableStatement(int argument);
int RunDefinitionStatement(int argument);
int RunBeginMetadataStatement(int argument);
int RunMetadataStatement(int argument);
int HandleCloseTableStatement(int argument);
int RunCloseAllStatement(int argument);
int RunCreateIndexStatement(int argument);
int DispatchDropStatement(int argument);
int RunFetchStatement(int argument);
int RunRegisterStatement(int argument);
int RunCreateTableStatement(int argument);
int RunCreateMapStatement(int argument);
int RunDropTableOrMap(int map);
int RunRenameStatement(int argument);
int RunPackStatement(int argument);

// The metadata traversals still open for a program context (null: typed statements) go.
void FreeMetadataTraversals(void *context);

}  // namespace cv
