#include "servers/server_parameters.h"

#include <cstring>

#include "error_stack.h"
#include "server_layer.h"
#include "servers/server_entries.h"
#include "servers/server_text_charset.h"

namespace cv {

int CountParameterMarkers(const std::string &sql) {
  int count = 0;
  char quote = 0;
  for (char ch : sql) {
    if (quote) {
      if (ch == quote) quote = 0;  // a doubled quote closes and opens again: the same
    } else if (ch == '\'' || ch == '"') {
      quote = ch;
    } else if (ch == '?') {
      ++count;
    }
  }
  return count;
}

ServerParameter NumberParameter(double number, bool isNull) {
  ServerParameter p;
  p.type = kServerTypeFloat;
  p.number = number;
  p.isNull = isNull;
  return p;
}

ServerStatement *ServerExecuteBound(DbmsConnection *c, const std::string &sql,
                                    const std::vector<ServerParameter> &parameters) {
  const int markers = CountParameterMarkers(sql);
  if (markers != static_cast<int>(parameters.size())) {
    const std::string m = std::to_string(markers), n = std::to_string(parameters.size());
    PostError(4, kMsgParameterCount, m.c_str(), n.c_str());
    return nullptr;
  }
  // Every value is checked before anything reaches the server.
  for (const ServerParameter &p : parameters) {
    if (p.type == kServerTypeFloat) continue;
    if (p.type != kServerTypeSdoGeometry) {
      PostError(4, kMsgServerText, "A parameter of this type cannot be bound.", nullptr);
      return nullptr;
    }
    const std::int64_t ordinates = static_cast<std::int64_t>(p.sdo.ordinates.size());
    if (ordinates > kSdoMaxOrdinates || p.sdo.elements.size() > static_cast<std::size_t>(kSdoMaxOrdinates)) {
      const std::string points = std::to_string(ordinates / 2), most = std::to_string(kSdoMaxOrdinates / 2);
      PostError(4, kMsgGeometryTooLarge, points.c_str(), most.c_str());
      return nullptr;
    }
  }
  ServerStatement *s = GetStatementRecord(c->layer, c, -1);
  if (!s) {
    PostError(4, kMsgServerNoMemory, nullptr, nullptr);
    return nullptr;
  }
  // The records the driver reads while it binds and runs: they live until the statement
  // has run.
  std::vector<SdoGeometry> records(parameters.size());
  std::vector<ResultColumn> descriptors(parameters.size());
  std::vector<double> numbers(parameters.size());
  // The text goes in the server's character set, as every statement's does.
  const std::string text = ServerTextOut(sql.c_str());
  bool ok = CheckStatementHandle(c->layer, s) && CV_SERVER_CALL(c, SrvPrepare, c, s, text.c_str());
  for (std::size_t i = 0; ok && i < parameters.size(); ++i) {
    ResultColumn &d = descriptors[i];
    std::memset(&d, 0, sizeof d);
    if (parameters[i].type == kServerTypeFloat) {
      // A number travels as a double; a NULL as no data at all.
      numbers[i] = parameters[i].number;
      d.type = kServerTypeFloat;
      d.width = static_cast<std::int32_t>(sizeof(double));
      d.length = parameters[i].isNull ? -1 : d.width;
      d.data = parameters[i].isNull ? nullptr : reinterpret_cast<char *>(&numbers[i]);
    } else {
      records[i] = parameters[i].sdo.Record(2);
      d.type = kServerTypeSdoGeometry;
      d.width = static_cast<std::int32_t>(sizeof(SdoGeometry));
      d.length = d.width;
      d.data = reinterpret_cast<char *>(&records[i]);
    }
    ok = CV_SERVER_CALL(c, SrvBindParm, c, s, &d, static_cast<std::uint16_t>(i + 1)) != 0;
  }
  if (ok) ok = CV_SERVER_CALL(c, SrvExecutePrep, c, s) != 0;
  if (ok) return s;
  PostServerError(c);
  CV_SERVER_CALL(c, SrvClose, c, s, 1);
  FreeStatementRecord(c->layer, s);
  return nullptr;
}

}  // namespace cv
