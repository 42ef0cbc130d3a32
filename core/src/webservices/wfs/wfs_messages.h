// The messages of WFS tables (texts in the resource file, 99_wfs.txt).
#pragma once

namespace cv {

enum WfsMessage : unsigned {
  kMsgWfsNotWfsTable = 767,          // ^0 the table
  kMsgWfsRequestMissing = 768,       // ^0 the request file
  kMsgWfsTooManyProperties = 53100,  // ^0 the feature id, ^1 the most
  kMsgWfsNoFeatures = 53101,         // ^0 the server, ^1 the feature type
  kMsgWfsCannotWrite = 53102,        // ^0 the table file, ^1 why
  kMsgWfsNoCoordSys = 53103,         // ^0 the feature type, ^1 its SRS
  kMsgWfsClientNotAvailable = 53104,
  kMsgWfsNoFeatureIds = 53105,        // ^0 the table, ^1 the .fid file
  kMsgWfsRowWithoutFeatureId = 53106, // ^0 the table, ^1 the row
  kMsgWfsObjectNotSent = 53107,       // ^0 the table, ^1 the row
  kMsgWfsTransactionFailed = 53108,   // ^0 the table
  kMsgWfsInsertIdsMissing = 53109,    // ^0 the table, ^1 the server
  kMsgWfsTypeChanged = 53110,         // ^0 the feature type, ^1 the table file
  kMsgWfsCoordSysNotAsked = 53111,    // ^0 the table, ^1 the CoordSys clause
  kMsgWfsNoMapWindow = 53112,         // ^0 the window id given
  kMsgWfsNoFrontMap = 53113,
  kMsgWfsFetching = 53114,           // ^0 the feature type, ^1 the server's host
  kMsgWfsFeaturesRead = 53115,       // ^0 the features read so far
  kMsgWfsKilobytesOf = 53116,        // ^0 the kilobytes received, ^1 of how many
  kMsgWfsKilobytes = 53117,          // ^0 the kilobytes received
  kMsgWfsNotTransactional = 71400,   // ^0 the server, ^1 the feature type (a text, posted as 959)
};

}  // namespace cv
