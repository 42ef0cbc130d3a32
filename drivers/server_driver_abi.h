// The records a server driver library shares with the program, and its entry points.
//
// The program never talks to a database server itself: a driver library, loaded from the
// program's folder on first use, does. The library exports the 32 entry points below by
// name (as C functions); the program binds every one of them, in this order, or refuses
// the library. The driver writes into the records it is handed (the fields marked
// "driver"), so their layout is the interface between the two sides; both include this
// header. Texts are NUL-terminated and cut to their fields.
#pragma once

#include <cstdint>

namespace cv {

struct DbmsLayer;
struct ServerDriver;

// One result column of a statement (or one parameter of a prepared statement). The array
// and the data buffers belong to the driver: made at execute time, released by SrvClose
// with the release flag.
struct ResultColumn {
  std::uint8_t driverOwn[6];
  std::uint16_t bound;            // 1 after a successful ServerBindColumn
  void *valueTable;               // receiving Values of a bound column (null: not bound)
  std::uint16_t valueIndex;
  void *indicatorTable;
  std::uint16_t indicatorIndex;
  std::int32_t length;            // fetched length; -1 null, -2 cut
  std::uint8_t bindTag;
  std::uint8_t type;              // the column type code (kServerType*)
  std::uint8_t driverOwn2[14];
  std::int32_t width;             // bytes of the data buffer
  char *data;                     // the current row's value
  void *driverColumn;             // driver's own
  std::uint8_t direction;         // a parameter's direction (ServerParameterDirection), set by the caller
};

// Which way a bound parameter's value goes. An input parameter hands the driver its value
// (data, or a null data pointer for NULL); the driver copies it when it binds. An output
// parameter (out, or in and out) hands it a buffer of `width` bytes that the driver fills
// when the prepared statement runs (SrvExecutePrep): a number as a double, a text
// NUL-terminated; `length` then holds the value's bytes, -1 for NULL, -2 for a text cut to
// fit. So an output parameter's descriptor and buffer stay in place from its bind until
// the statement has run, and an in-and-out buffer holds the value sent when it is bound.
enum ServerParameterDirection : std::uint8_t {
  kParameterIn = 0,
  kParameterOut = 1,
  kParameterInOut = 2,
};

// Column type codes the driver reports: the value tags of the types, and binary.
enum ServerTypeCode : std::uint8_t {
  kServerTypeUnknown = 0,
  kServerTypeChar = 1,
  kServerTypeDecimal = 2,
  kServerTypeInteger = 3,
  kServerTypeSmallInt = 4,
  kServerTypeDate = 5,
  kServerTypeLogical = 6,
  kServerTypeFloat = 8,
  kServerTypeFixedChar = 16,
  kServerTypeBinary = 17,
  kServerTypeTime = 37,
  kServerTypeDateTime = 38,
};

// Column type codes of Oracle Spatial objects. A column of SDO_GEOMETRY (90, or 108 for
// an object type the driver describes by name) hands on, in its data buffer, an SdoGeometry
// record (below); 92 marks an ST_ANNOTATION_TEXT column.
constexpr std::uint8_t kServerTypeSdoGeometry = 90;
constexpr std::uint8_t kServerTypeAnnotationText = 92;
constexpr std::uint8_t kServerTypeNamedObject = 108;

// An Oracle SDO_GEOMETRY value as the driver hands it on (fetched column) or reads it
// (bound parameter). The arrays belong to whoever filled the record: the driver for a
// fetched value (valid until the next fetch or close), the program for a bound one. The
// counts are the numbers of entries of the arrays: elementCount 32-bit integers (three an
// element: starting offset counted from 1, element type, interpretation) and
// ordinateCount doubles. srid < 0 stands for a NULL SDO_SRID; hasPoint 0 for a NULL
// SDO_POINT.
struct SdoGeometry {
  std::int32_t dimensions;     // set by the reader from the type (new form) or the layer
  std::int32_t gtype;          // SDO_GTYPE
  std::int32_t srid;           // SDO_SRID, -1 NULL
  std::int32_t hasPoint;       // SDO_POINT given
  double pointX;
  double pointY;
  std::int32_t elementCount;
  const std::int32_t *elements;
  std::int32_t ordinateCount;
  const double *ordinates;
};

// The largest binary value a fetch hands on whole; its hexadecimal text (two characters a
// byte and the terminator) is written over the data buffer in place, so a driver sizes a
// binary column's buffer for that text, never for the raw bytes alone.
constexpr std::int32_t kServerBinaryLimit = 16383;
constexpr std::int32_t kServerBinaryBufferSize = 2 * kServerBinaryLimit + 1;

// The driver's message id when a fetch found no more rows.
constexpr std::uint16_t kServerNoMoreRows = 100;

struct ServerStatement {
  ServerStatement *next;
  std::int32_t number;
  void *driverReserved;
  std::uint16_t parameterCount;
  std::int32_t columnCount;        // driver
  ResultColumn *columns;           // driver; null when the statement has no result
  std::uint16_t atEnd;             // a fetch met the end of the rows
  void *driverOwn[5];              // driver
  char *fetchTable;                // Fetch Into: the local table's name (owned)
  char *fetchFile;                 // and its file (owned; null: default place)
  struct DbmsConnection *connection;
  // driver: the rows the statement's insert, update or delete changed, when the driver
  // was told (rowsChangedKnown 1; 0, as made: not known).
  std::int64_t rowsChanged;
  std::uint16_t rowsChangedKnown;
};

struct DbmsConnection {
  DbmsConnection *next;
  std::int32_t number;
  char connectionString[1025];
  char toolkit[35];
  const void *const *entryTable;   // the driver's entry points (borrowed)
  void *driverOwn[5];              // driver
  DbmsLayer *layer;
  std::uint16_t messageId;         // driver: 0 after every successful call
  char errorText1[1024];
  char errorText2[1024];
  std::uint16_t qualifierUsage;    // driver
  std::uint16_t qualifierPosition; // driver
  std::uint16_t ownerUsage;        // driver
  char qualifierSeparator[5];      // driver
  char quote[3];                   // driver: the identifier quote (one character or empty)
  char infoText[129];              // driver: the data source (no password ever)
  char userName[32];               // driver
  char catalog[513];               // driver
  char dbmsName[129];              // driver, then the classifiers
  std::uint16_t connected;         // driver
  char dbmsVersionText[32];        // driver
  double dbmsVersion;              // driver
  std::uint16_t closesCursorsAtCommit;    // driver
  std::uint16_t closesCursorsAtRollback;  // driver
  std::int32_t extensionLevel;     // classifiers
  char extensionName[32];          // classifiers: the spatial extension found ("PostGIS")
  char extensionVersion[32];       // classifiers
  DbmsConnection *pair;
  std::uint16_t isSecondOfPair;
};

struct ServerDriver {
  ServerDriver *next;
  char toolkit[36];                // driver's SrvInit
  const void **entryTable;         // the 32 entry points in binding order (owned)
  void *module;
  std::uint16_t messageId;         // driver
  char errorText1[1024];
  char errorText2[1026];
};

}  // namespace cv

// The entry points, X(slot, name, return type, parameters), in binding order.
#define CV_SERVER_ENTRY_POINTS(X)                                                              \
  X(0, SrvBeginTransaction, int, (cv::DbmsConnection *))                                        \
  X(1, SrvBindColumn, int, (cv::DbmsConnection *, cv::ServerStatement *, cv::ResultColumn *))    \
  X(2, SrvClose, int, (cv::DbmsConnection *, cv::ServerStatement *, int release))               \
  X(3, SrvColumnAlias, const char *, (cv::DbmsConnection *, cv::ServerStatement *, int column)) \
  X(4, SrvColumnEditable, int, (cv::DbmsConnection *, cv::ServerStatement *, int column))       \
  X(5, SrvColumnName, const char *, (cv::DbmsConnection *, cv::ServerStatement *, int column))  \
  X(6, SrvColumnPrecision, std::int32_t, (cv::DbmsConnection *, cv::ServerStatement *, int))    \
  X(7, SrvColumnScale, std::int32_t, (cv::DbmsConnection *, cv::ServerStatement *, int))        \
  X(8, SrvColumnType, std::uint8_t, (cv::DbmsConnection *, cv::ServerStatement *, int))         \
  X(9, SrvColumnValue, int, (void))                                                            \
  X(10, SrvColumnWidth, std::int32_t, (cv::DbmsConnection *, cv::ServerStatement *, int))       \
  X(11, SrvCommit, int, (cv::DbmsConnection *))                                                 \
  X(12, SrvConnect, int, (cv::DbmsConnection *, const char *connectionString))                  \
  X(13, SrvGetConnectOption, int, (void))                                                      \
  X(14, SrvSetConnectOption, int, (void))                                                      \
  X(15, SrvSources, int, (char *buffer, int size))                                             \
  X(16, SrvDBError, int, (void))                                                               \
  X(17, SrvDisconnect, int, (cv::DbmsConnection *))                                             \
  X(18, SrvExecute, int, (cv::DbmsConnection *, cv::ServerStatement *, const char *sql))        \
  X(19, SrvPrepare, int, (cv::DbmsConnection *, cv::ServerStatement *, const char *sql))        \
  X(20, SrvBindParm, int,                                                                      \
    (cv::DbmsConnection *, cv::ServerStatement *, cv::ResultColumn *, std::uint16_t number))    \
  X(21, SrvExecutePrep, int, (cv::DbmsConnection *, cv::ServerStatement *))                     \
  X(22, SrvFetch, int,                                                                         \
    (cv::DbmsConnection *, cv::ServerStatement *, cv::ResultColumn *, std::int32_t direction))  \
  X(23, SrvInit, int, (cv::ServerDriver *))                                                     \
  X(24, SrvIterateQualifiers, int, (void))                                                     \
  X(25, SrvIterateOwners, int, (cv::DbmsConnection *, int phase, char *owner, int size))        \
  X(26, SrvIterateTables, int,                                                                 \
    (cv::DbmsConnection *, int phase, const char *owner, char *table, int size))               \
  X(27, SrvIterateColumns, int,                                                                \
    (cv::DbmsConnection *, int phase, char *column, std::int32_t *type, std::int32_t *width))  \
  X(28, SrvNumColumns, std::int32_t, (cv::DbmsConnection *, cv::ServerStatement *))             \
  X(29, SrvRollback, int, (cv::DbmsConnection *))                                               \
  X(30, SrvTableInfo, int,                                                                     \
    (cv::DbmsConnection *, const char *qualifier, const char *owner, const char *table,        \
     char *info, int *found))                                                                  \
  X(31, SrvUnloadDriver, void, (void))

constexpr int kServerEntryPointCount = 32;

// One entry point more that a driver may export (a driver without it is bound as before):
// SrvCancel asks the server to stop every statement this driver's calls are running now
// (an execute or a fetch waiting for the server), so that the call returns at once with
// an error. It is called from another thread than the one waiting in the call, and only
// while such a call runs; 1 when a statement was asked to stop.
#define CV_SERVER_CANCEL_ENTRY_NAME "SrvCancel"
using SrvCancelEntry = int (*)();
