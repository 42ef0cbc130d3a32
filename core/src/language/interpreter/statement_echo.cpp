// The echo of composed statements to the statement window. Statements that dialogs
// compose may carry a password (the Password clause of tables and connections, PWD= in a
// server connection string); the echo shows them masked, so a secret never lands in
// the statement window, a saved transcript or a log.
#include <cstring>
#include <string>

#include "language/interpreter/interpreter.h"
#include "foundation/mbstring.h"

namespace cv {

namespace {

StatementEchoSink g_echoSink = nullptr;
const char kMask[] = "****";

bool IsWordByte(const char *p) {
  unsigned char c = static_cast<unsigned char>(*p);
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
         c == '_' || c == '#' || c == '~' || c >= 128;
}

// Masks the values of PWD=, UPWD=, PASSWORD= and PASSWD= items inside a connection-string
// literal (UPWD is the Oracle toolkit's password item).
std::string MaskConnectionItems(const std::string &body) {
  std::string out;
  size_t i = 0;
  bool itemStart = true;
  while (i < body.size()) {
    if (itemStart) {
      size_t j = i;
      while (j < body.size() && body[j] == ' ') ++j;
      for (const char *key : {"pwd", "upwd", "password", "passwd"}) {
        size_t n = std::strlen(key);
        if (j + n <= body.size() && StringsEqualNoCaseN(body.c_str() + j, key, static_cast<int>(n))) {
          size_t k = j + n;
          while (k < body.size() && body[k] == ' ') ++k;
          if (k < body.size() && body[k] == '=') {
            // A value in braces may hold ";" (and "}}" for a brace of its own): the
            // whole of it is the password.
            size_t v = k + 1;
            while (v < body.size() && body[v] == ' ') ++v;
            size_t from = k + 1;
            if (v < body.size() && body[v] == '{') {
              size_t close = v + 1;
              for (;; ++close) {
                close = body.find('}', close);
                if (close == std::string::npos || close + 1 >= body.size() || body[close + 1] != '}') break;
                ++close;
              }
              from = close == std::string::npos ? body.size() : close + 1;
            }
            size_t end = body.find(';', from);
            if (end == std::string::npos) end = body.size();
            out.append(body, i, k + 1 - i);
            out += kMask;
            i = end;
            break;
          }
        }
      }
    }
    if (i >= body.size()) break;
    const char *p = body.c_str() + i;
    size_t step = (IsLeadByte(p) && p[1]) ? 2 : 1;
    itemStart = body[i] == ';';
    out.append(body, i, step);
    i += step;
  }
  return out;
}

}  // namespace

std::string MaskStatementSecrets(const char *text) {
  std::string out;
  if (!text) return out;
  bool afterPassword = false;  // the next literal is a Password clause's value
  const char *p = text;
  while (*p) {
    if (*p == '"') {
      // A literal: up to the closing quote, doubled quotes inside.
      const char *q = p + 1;
      std::string body;
      bool closed = false;
      while (*q) {
        if (*q == '"') {
          if (q[1] == '"') {
            body += "\"\"";
            q += 2;
            continue;
          }
          closed = true;
          break;
        }
        size_t step = (IsLeadByte(q) && q[1]) ? 2 : 1;
        body.append(q, step);
        q += step;
      }
      out += '"';
      out += afterPassword ? std::string(kMask) : MaskUrlPassword(MaskConnectionItems(body));
      if (closed) {
        out += '"';
        ++q;
      }
      afterPassword = false;
      p = q;
      continue;
    }
    if (IsWordByte(p) && (p == text || !IsWordByte(p - 1))) {
      const char *q = p;
      while (*q && IsWordByte(q)) q = NextChar(q);
      size_t n = static_cast<size_t>(q - p);
      bool isPassword = n == 8 && StringsEqualNoCaseN(p, "password", 8);
      out.append(p, n);
      afterPassword = isPassword;
      p = q;
      continue;
    }
    if (*p != ' ' && *p != '\t' && *p != '=' && *p != '\r' && *p != '\n') afterPassword = false;
    size_t step = (IsLeadByte(p) && p[1]) ? 2 : 1;
    out.append(p, step);
    p += step;
  }
  return out;
}

StatementEchoSink SetStatementEchoSink(StatementEchoSink sink) {
  StatementEchoSink old = g_echoSink;
  g_echoSink = sink;
  return old;
}

void EchoStatementText(const char *text) {
  if (!g_echoSink || !text) return;
  std::string masked = MaskStatementSecrets(text);
  g_echoSink(masked.c_str());
}

}  // namespace cv
