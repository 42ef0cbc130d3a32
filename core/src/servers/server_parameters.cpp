#include "servers/server_parameters.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "foundation/error_stack.h"
#include "servers/server_layer.h"
#include "foundation/message_ids.h"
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

ServerParameter ServerParameter::Number(double value, std::uint8_t direction) {
  ServerParameter p;
  p.type = kServerTypeFloat;
  p.direction = direction;
  p.number = value;
  return p;
}

ServerParameter ServerParameter::Text(std::string value, std::uint8_t direction) {
  ServerParameter p;
  p.type = kServerTypeChar;
  p.direction = direction;
  p.width = static_cast<std::int32_t>(value.size());
  p.text = std::move(value);
  return p;
}

ServerParameter ServerParameter::NumberOut() { return Number(0, kParameterOut); }

ServerParameter NumberParameter(double number, bool isNull) {
  ServerParameter p = ServerParameter::Number(number);
  p.isNull = isNull;
  return p;
}

ServerParameter ServerParameter::TextOut(std::int32_t width) {
  ServerParameter p = Text("", kParameterOut);
  p.width = width;
  return p;
}

namespace {

bool NotBound(std::size_t index, const char *why) {
  const std::string n = std::to_string(index + 1);
  PostError(4, kMsgParameterNotBound, n.c_str(), why);
  return false;
}

// Every value is checked before anything reaches the server.
bool CheckParameter(const ServerParameter &p, std::size_t index) {
  if (p.direction != kParameterIn && p.direction != kParameterOut && p.direction != kParameterInOut)
    return NotBound(index, "its direction is unknown");
  switch (p.type) {
    case kServerTypeSdoGeometry: {
      if (p.direction != kParameterIn) return NotBound(index, "a geometry value can only be sent");
      const std::int64_t ordinates = static_cast<std::int64_t>(p.sdo.ordinates.size());
      if (ordinates > kSdoMaxOrdinates || p.sdo.elements.size() > static_cast<std::size_t>(kSdoMaxOrdinates)) {
        const std::string points = std::to_string(ordinates / 2), most = std::to_string(kSdoMaxOrdinates / 2);
        PostError(4, kMsgGeometryTooLarge, points.c_str(), most.c_str());
        return false;
      }
      return true;
    }
    case kServerTypeFloat: return true;
    case kServerTypeChar:
      if (p.IsOut() && p.width < 1) return NotBound(index, "a text read back needs a width of one character or more");
      if (p.direction == kParameterInOut && !p.isNull && p.text.size() > static_cast<std::size_t>(p.width))
        return NotBound(index, "the text sent is wider than the text read back may be");
      return true;
    default: return NotBound(index, "values of its type cannot be bound");
  }
}

// UTF-8 takes at most four bytes for a character of the system set.
constexpr std::size_t kServerBytesPerCharacter = 4;

// A length no driver writes: an output the driver left alone reads as no value.
constexpr std::int32_t kNotWritten = -3;

}  // namespace

// The records and buffers the driver reads while it binds, and writes while it runs:
// they live until the statement has run.
struct BindBuffers {
  explicit BindBuffers(std::size_t n) : records(n), descriptors(n), numbers(n), texts(n), converted(n) {}
  std::vector<SdoGeometry> records;
  std::vector<ResultColumn> descriptors;
  std::vector<double> numbers;
  std::vector<std::vector<char>> texts;
  std::vector<std::string> converted;
};

namespace {

// Prepares `sql` and binds `parameters` to its markers: the statement, or null with the
// failure posted (the statement's record gone).
ServerStatement *PrepareBound(DbmsConnection *c, const std::string &sql, const std::vector<ServerParameter> &parameters,
                              std::vector<ServerParameter> *readBack, BindBuffers *buffers) {
  const int markers = CountParameterMarkers(sql);
  if (markers != static_cast<int>(parameters.size())) {
    const std::string m = std::to_string(markers), n = std::to_string(parameters.size());
    PostError(4, kMsgParameterCount, m.c_str(), n.c_str());
    return nullptr;
  }
  for (std::size_t i = 0; i < parameters.size(); ++i) {
    if (!CheckParameter(parameters[i], i)) return nullptr;
    // Values read back that nobody can read would be lost.
    if (parameters[i].IsOut() && !readBack) {
      NotBound(i, "its value read back has nowhere to go");
      return nullptr;
    }
  }
  ServerStatement *s = GetStatementRecord(c->layer, c, -1);
  if (!s) {
    PostError(4, kMsgServerNoMemory, nullptr, nullptr);
    return nullptr;
  }
  std::vector<SdoGeometry> &records = buffers->records;
  std::vector<ResultColumn> &descriptors = buffers->descriptors;
  std::vector<double> &numbers = buffers->numbers;
  std::vector<std::vector<char>> &texts = buffers->texts;
  std::vector<std::string> &converted = buffers->converted;
  // The text goes in the server's character set, as every statement's does.
  const std::string text = ServerTextOut(sql.c_str());
  bool ok = CheckStatementHandle(c->layer, s) && CV_SERVER_CALL(c, SrvPrepare, c, s, text.c_str());
  for (std::size_t i = 0; ok && i < parameters.size(); ++i) {
    const ServerParameter &p = parameters[i];
    ResultColumn &d = descriptors[i];
    std::memset(&d, 0, sizeof d);
    d.type = p.type;
    d.direction = p.direction;
    if (p.type == kServerTypeSdoGeometry) {
      records[i] = p.sdo.Record(2);
      d.width = static_cast<std::int32_t>(sizeof(SdoGeometry));
      d.data = reinterpret_cast<char *>(&records[i]);
    } else if (p.type == kServerTypeFloat) {
      numbers[i] = p.number;
      d.width = static_cast<std::int32_t>(sizeof(double));
      d.data = reinterpret_cast<char *>(&numbers[i]);
    } else if (p.direction == kParameterIn) {
      // The driver copies an input text as it binds it: the text is handed over where it
      // lies when the server reads it as it is, else converted once (an array of a
      // thousand rows' values is not copied over and over).
      const char *sent = p.text.c_str();
      std::size_t size = p.text.size();
      if (!ReadsSameOnServer(p.text)) {
        converted[i] = ServerTextOut(sent);
        sent = converted[i].c_str();
        size = converted[i].size();
      }
      d.width = static_cast<std::int32_t>(size + 1);
      d.data = const_cast<char *>(sent);
    } else {
      const std::string sent = p.direction == kParameterOut ? std::string() : ServerTextOut(p.text.c_str());
      std::size_t size = sent.size() + 1;
      if (p.IsOut()) size = std::max(size, static_cast<std::size_t>(p.width) * kServerBytesPerCharacter + 1);
      texts[i].assign(size, '\0');
      std::memcpy(texts[i].data(), sent.data(), sent.size());
      d.width = static_cast<std::int32_t>(size);
      d.data = texts[i].data();
    }
    d.length = d.width;
    // A NULL sent is a value without data; an output keeps its buffer for the answer.
    if (p.isNull && p.direction == kParameterIn) d.data = nullptr;
    if (p.isNull && p.direction == kParameterInOut) d.length = -1;
    ok = CV_SERVER_CALL(c, SrvBindParm, c, s, &d, static_cast<std::uint16_t>(i + 1)) != 0;
    if (p.IsOut()) d.length = kNotWritten;
  }
  if (ok) return s;
  PostServerError(c);
  CV_SERVER_CALL(c, SrvClose, c, s, 1);
  FreeStatementRecord(c->layer, s);
  return nullptr;
}

// Binds and runs `parameters`; the values read back go to `readBack` (the same values),
// null when there are none to read.
ServerStatement *ExecuteBound(DbmsConnection *c, const std::string &sql, const std::vector<ServerParameter> &parameters,
                              std::vector<ServerParameter> *readBack) {
  BindBuffers buffers(parameters.size());
  ServerStatement *s = PrepareBound(c, sql, parameters, readBack, &buffers);
  if (!s) return nullptr;
  const std::vector<ResultColumn> &descriptors = buffers.descriptors;
  std::vector<double> &numbers = buffers.numbers;
  std::vector<std::vector<char>> &texts = buffers.texts;
  bool ok = CV_SERVER_CALL(c, SrvExecutePrep, c, s) != 0;
  if (!ok) PostServerError(c);
  // The values read back, kept apart until all of them are whole: a failed call leaves
  // the caller's values as they were.
  std::vector<ServerParameter> back;
  for (std::size_t i = 0; ok && i < parameters.size(); ++i) {
    if (!parameters[i].IsOut()) continue;
    const ServerParameter &p = parameters[i];
    const ResultColumn &d = descriptors[i];
    if (d.length == kNotWritten || d.length < -2) {
      ok = NotBound(i, "the driver gave no value back");
      break;
    }
    ServerParameter value;
    value.isNull = d.length == -1;
    if (p.type == kServerTypeFloat) {
      value.number = value.isNull ? 0 : numbers[i];
    } else {
      texts[i].back() = '\0';
      value.text = value.isNull ? std::string() : ServerTextIn(texts[i].data());
      if (d.length == -2 || value.text.size() > static_cast<std::size_t>(p.width)) {
        const std::string n = std::to_string(i + 1), most = std::to_string(p.width);
        PostError(4, kMsgOutValueCut, n.c_str(), most.c_str());
        ok = false;
      }
    }
    back.push_back(std::move(value));
  }
  if (ok) {
    std::size_t k = 0;
    for (std::size_t i = 0; i < parameters.size(); ++i) {
      if (!parameters[i].IsOut()) continue;
      ServerParameter &p = (*readBack)[i];
      p.isNull = back[k].isNull;
      p.number = back[k].number;
      p.text = std::move(back[k].text);
      ++k;
    }
  }
  if (ok) return s;
  CV_SERVER_CALL(c, SrvClose, c, s, 1);
  FreeStatementRecord(c->layer, s);
  return nullptr;
}

}  // namespace

ServerStatement *ServerExecuteBound(DbmsConnection *c, const std::string &sql,
                                    const std::vector<ServerParameter> &parameters) {
  return ExecuteBound(c, sql, parameters, nullptr);
}

ServerStatement *ServerExecuteBound(DbmsConnection *c, const std::string &sql,
                                    std::vector<ServerParameter> *parameters) {
  return ExecuteBound(c, sql, *parameters, parameters);
}

PreparedServerStatement::PreparedServerStatement() = default;
PreparedServerStatement::~PreparedServerStatement() { Close(); }

bool PreparedServerStatement::Prepare(DbmsConnection *c, const std::string &sql,
                                      const std::vector<ServerParameter> &parameters) {
  Close();
  buffers_ = std::make_unique<BindBuffers>(parameters.size());
  statement_ = PrepareBound(c, sql, parameters, nullptr, buffers_.get());
  if (!statement_) {
    buffers_.reset();
    return false;
  }
  c_ = c;
  return true;
}

bool PreparedServerStatement::Run() {
  ran_ = statement_ && CV_SERVER_CALL(c_, SrvExecutePrep, c_, statement_) != 0;
  return ran_;
}

void PreparedServerStatement::Close() {
  if (statement_) ServerCloseStatement(c_, statement_);
  statement_ = nullptr;
  c_ = nullptr;
  ran_ = false;
  buffers_.reset();
}

}  // namespace cv
