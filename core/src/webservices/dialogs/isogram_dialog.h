// The isogram settings dialog (template 10000) and the settings it edits: what the IsoGram
// command remembers between runs and composes its Set Connection and Create Object
// statements from.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "objects/object_statement_builder.h"

namespace cv {

struct IsogramCommandSettings {
  std::int16_t byTime = 1;          // 1 time bands, 0 distance bands
  std::int16_t timeUnit = 1001;     // minutes
  std::int16_t distanceUnit = 0;    // miles
  std::vector<ObjectOperationRecord::Band> bands;
  std::int32_t connection = 0;      // the isogram connection the runs use
  std::int16_t returnHoles = 0, majorPolygonOnlyOff = 0, majorRoadsOnly = 0, banding = 1;
  double ambientSpeed = 0;
  std::int16_t speedUnit = 2;       // the service's speed code (2 miles per hour)
  double propagationFactor = 0;
  std::int16_t maxOffRoadGiven = 0;
  double maxOffRoad = 60;
  std::int16_t maxOffRoadUnit = 0;
  double simplificationFactor = 0;
  std::int16_t pointsOnlyOff = 1;   // set: points only is off
};

// Three bands of 5, 10 and 15 (red, green, blue), by time in minutes.
void InitIsogramCommandSettings(IsogramCommandSettings *s);
// Takes the connection's current options into the settings: each from its own value; a
// connection without an off-road limit gives the limit off and 60 to show. False when the
// number is no isogram connection.
bool ReadIsogramConnectionOptions(std::int32_t connection, IsogramCommandSettings *s);
// The isogram connection for the default routing server: the one open for its address
// and user, else a new one named so. 0 when the list has no server, or with the errors
// posted when the server cannot be reached.
std::int32_t ConnectDefaultRoutingServer();
// The isogram connection for a routing server's address and user: the one open for them
// (named "address\user"), else a new one named so. 0 with the errors posted.
std::int32_t ConnectRoutingServer(const std::string &address, const std::string &user, const std::string &password);
// Dialog 10000 over the settings' connection; true on OK with the settings stored.
bool RunIsogramDialog(IsogramCommandSettings *s);

}  // namespace cv
