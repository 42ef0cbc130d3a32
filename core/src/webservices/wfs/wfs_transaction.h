// The transaction that saves an editable WFS table's edits (wfs_transaction.cpp).
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "webservices/wfs/wfs_feature_ids.h"

namespace cv {

struct WfsChange {
  enum Kind { kInsert, kUpdate, kDelete } kind = kInsert;
  std::string fid;                                          // updates and deletes
  std::string handle;                                       // inserts: names it in the answer
  std::vector<std::pair<std::string, std::string>> values;  // property, text
  std::string geometry;                                     // GML 2; empty: none
  bool geometryChanged = false;                             // updates: the geometry is sent
};

// GML 2 of a little-endian binary geometry; false when it is damaged.
bool WkbToGml2(const std::uint8_t *wkb, std::size_t size, const std::string &srsName, std::string *out);
// The Transaction document of the changes, in their order: their texts in UTF-8, the
// values' characters beyond ASCII written as character references.
std::string BuildWfsTransaction(const std::string &typeName, const std::string &geometryName,
                                const std::vector<WfsChange> &changes);
// Gives the rows appended in this transaction (insertedRows, in the order of the inserts)
// the ids of the server's answer: (handle, id) pairs, a handle "row<id>" naming the row,
// an empty one taking the next insert's row. 0, with the registry unchanged, when the
// answer does not name one id for each of these rows.
int PairInsertedFeatureIds(WfsFeatureIds *ids, const std::vector<std::uint32_t> &insertedRows,
                           const std::vector<std::pair<std::string, std::string>> &newIds);

}  // namespace cv
