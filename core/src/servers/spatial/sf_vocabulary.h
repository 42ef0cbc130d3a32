// The spatial extension's SQL vocabulary on SQL Server: its predicates, its scalar
// functions and the functions that give geometries, and the tests the query translator
// asks of select items and conditions (is it a geometry, does the query already speak the
// extension's syntax, does a function widen the table's geometry class).
#pragma once

#include <string>
#include <vector>

namespace cv {

// Whether a word of the condition (quotes respected, leading "(" skipped) is one of the
// extension's predicates (ZT_..., ST_...).
bool HasSpatialPredicate(const std::string &condition);
// Whether the expression (upper-cased, the identifier quote taken away) begins with a
// scalar function of the extension.
bool IsScalarSpatialFunction(const std::string &expression, const std::string &quote);
// Whether a select item gives a geometry. On a match *geometryClass (0 points, 1 lines,
// 2 regions, 3 any) is widened to 3 when the function turns the table's geometry into
// another class, and *spatialNumber becomes the spatial type plus 0.3 then.
bool IsGeometryFunctionItem(const std::string &item, const std::string &quote, int *geometryClass,
                            double *spatialNumber);
// Whether any select item is a geometry or scalar function of the extension, or the
// condition holds one of its predicates.
bool UsesSpatialFunctions(const std::vector<std::string> &items, const std::string &condition,
                          const std::string &quote);

}  // namespace cv
