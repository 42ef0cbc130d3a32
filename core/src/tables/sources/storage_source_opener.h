// Source kinds whose definition lives in the storage (its metadata) and whose columns the
// open makes (live server tables): the layer that builds such a kind installs its opener,
// which OpenTableSourceFile calls instead of the kind's openFile when a source is opened
// for a storage. A source opened without a storage still says "not available".
#pragma once

#include "tables/table_record.h"

namespace cv {

using StorageSourceOpener = int (*)(TableStorage *storage, TableSource *source, FieldDef *columns, int count);
void SetStorageSourceOpener(int kind, StorageSourceOpener opener);

}  // namespace cv
