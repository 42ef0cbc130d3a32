// Statements whose values travel as bound parameters: the text is prepared with "?"
// markers, each marker gets its value through the driver's parameter binding, and the
// prepared statement runs. Geometry values of servers whose geometry is an object type
// (Oracle's SDO_GEOMETRY) go this way: no text form of them is sent.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "server_driver_abi.h"
#include "servers/oracle/sdo_geometry_text.h"

namespace cv {

enum ServerParameterMessage : unsigned {
  kMsgGeometryTooLarge = 1168,   // ^0 the object's points, ^1 the most a value holds
  kMsgParameterCount = 46893,    // ^0 the markers of the text, ^1 the values given
};

// The most ordinates an SDO_ORDINATE_ARRAY holds: a larger value is refused whole, never
// cut to fit.
constexpr std::int64_t kSdoMaxOrdinates = 1048576;

// One value for a marker, in marker order.
struct ServerParameter {
  std::uint8_t type = kServerTypeSdoGeometry;
  SdoValue sdo;   // type kServerTypeSdoGeometry
  double number = 0;    // type kServerTypeFloat
  bool isNull = false;  // type kServerTypeFloat: a NULL instead of the number
};

// A number for a marker (NULL when isNull).
ServerParameter NumberParameter(double number, bool isNull = false);

// The "?" markers of a text outside quoted literals and names.
int CountParameterMarkers(const std::string &sql);

// Prepares `sql`, binds parameters[i] to marker i + 1 and runs it: the statement (the
// caller closes it), or null with the driver's message posted (1168 for a geometry of more
// ordinates than a value holds, 46893 when the markers and the values do not pair up;
// nothing is sent then).
ServerStatement *ServerExecuteBound(DbmsConnection *c, const std::string &sql,
                                    const std::vector<ServerParameter> &parameters);

}  // namespace cv
