// Statements whose values travel as bound parameters: the text is prepared with "?"
// markers, each marker gets its value through the driver's parameter binding, and the
// prepared statement runs. Geometry values of servers whose geometry is an object type
// (Oracle's SDO_GEOMETRY) go this way: no text form of them is sent.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "drivers/server_driver_abi.h"
#include "servers/oracle/sdo_geometry_text.h"

namespace cv {

// The most ordinates an SDO_ORDINATE_ARRAY holds: a larger value is refused whole, never
// cut to fit.
constexpr std::int64_t kSdoMaxOrdinates = 1048576;

// One value for a marker, in marker order: an SDO_GEOMETRY value (sent only), a number or
// a text, each sent (kParameterIn), read back when the statement has run (kParameterOut),
// or both (kParameterInOut). After a successful run the values read back stand in
// `number`, `text` and `isNull`; what was sent stays in `sdo` for a geometry.
struct ServerParameter {
  std::uint8_t type = kServerTypeSdoGeometry;  // kServerTypeSdoGeometry, kServerTypeFloat, kServerTypeChar
  std::uint8_t direction = kParameterIn;
  SdoValue sdo;             // type kServerTypeSdoGeometry
  double number = 0;        // type kServerTypeFloat
  std::string text;         // type kServerTypeChar, in the system character set
  std::int32_t width = 0;   // an output text: the most bytes it may take (in the system set)
  bool isNull = false;      // sent as NULL; read back: the server's value was NULL

  static ServerParameter Number(double value, std::uint8_t direction = kParameterIn);
  static ServerParameter Text(std::string value, std::uint8_t direction = kParameterIn);
  static ServerParameter NumberOut();
  static ServerParameter TextOut(std::int32_t width);
  bool IsOut() const { return direction == kParameterOut || direction == kParameterInOut; }
};

// A number for a marker (NULL when isNull).
ServerParameter NumberParameter(double number, bool isNull = false);

// The "?" markers of a text outside quoted literals and names.
int CountParameterMarkers(const std::string &sql);

// Prepares `sql`, binds parameters[i] to marker i + 1 and runs it: the statement (the
// caller closes it), or null with the driver's message posted (1168 for a geometry of more
// ordinates than a value holds, 46893 when the markers and the values do not pair up,
// 46960 for a parameter that cannot be bound; nothing is sent then). This form takes
// input parameters only.
ServerStatement *ServerExecuteBound(DbmsConnection *c, const std::string &sql,
                                    const std::vector<ServerParameter> &parameters);

// The same with output parameters: once the statement has run, the values the server
// gave them are in `parameters`. A text that does not fit its width fails the call
// (46961) after the statement ran: a value is never kept cut.
ServerStatement *ServerExecuteBound(DbmsConnection *c, const std::string &sql,
                                    std::vector<ServerParameter> *parameters);

// A statement of input values prepared and bound now, run later: Run may be called on
// another thread than the one that prepared it, while no other thread uses the connection
// (the statement waits for the server for as long as the server takes, and the preparing
// thread goes on with other work meanwhile). Run posts nothing: a failure stays in the
// connection's record (PostServerError posts it, on the thread that posts errors, once
// the run is over). Closed by Close or the destructor, on the preparing thread.
struct BindBuffers;
class PreparedServerStatement {
 public:
  PreparedServerStatement();
  PreparedServerStatement(const PreparedServerStatement &) = delete;
  PreparedServerStatement &operator=(const PreparedServerStatement &) = delete;
  ~PreparedServerStatement();

  // As ServerExecuteBound, but nothing runs yet: false with the failure posted.
  bool Prepare(DbmsConnection *c, const std::string &sql, const std::vector<ServerParameter> &parameters);
  bool Run();
  void Close();
  ServerStatement *Statement() const { return statement_; }

 private:
  DbmsConnection *c_ = nullptr;
  ServerStatement *statement_ = nullptr;
  std::unique_ptr<BindBuffers> buffers_;
  bool ran_ = false;
};

}  // namespace cv
