// HTTP for every client: GET and POST exchanges through libcurl, each one given the client's
// connection settings here alike (its time-outs, its proxy, its login and the largest answer
// taken). The handles are kept between calls, so a run of requests to one server reuses its
// connections (keep-alive).
#pragma once

#include <curl/curl.h>

#include <string>
#include <vector>

#include "platform/webservice/web_service_abi.h"
#include "ws_client_base.h"

namespace cvws {

struct HttpAnswer {
  bool ok = false;     // a 2xx answer arrived whole
  long status = 0;     // the HTTP status, 0 when none came
  std::string body;
};

// Only HTTP and HTTPS on the handle, redirects included: an address a server's answer
// names (a capabilities document's operation addresses, a redirect) is outside input and
// must not reach local files or other protocols.
void LimitToWebProtocols(CURL *handle);
// One exchange; a failure is stored as an error (code, the address, the detail).
bool HttpGet(const HttpSettings &settings, const std::string &url, HttpAnswer &answer);
// One exchange per address, several at a time through one multi handle; answers in the
// order of the addresses, each failure stored. True when every exchange succeeded.
bool HttpGetAll(const HttpSettings &settings, const std::vector<std::string> &urls,
                std::vector<HttpAnswer> &answers);
// One POST of a JSON body; a failure is stored as an error as for HttpGet.
bool HttpPostJson(const HttpSettings &settings, const std::string &url, const std::string &body,
                  HttpAnswer &answer);
// One POST of an XML document (a WFS transaction). True when an HTTP answer came whole,
// whatever its status (a server says why it refuses in the answer of a 4xx or 5xx), the
// status in answer.status; false, the error stored, when none came or it was past the
// largest answer taken. Redirects are not followed: a redirected POST would be resent as a
// GET, and the transaction lost.
bool HttpPostXml(const HttpSettings &settings, const std::string &url, const std::string &body,
                 HttpAnswer &answer);
// One GET asking only whether a server answers: true when an HTTP answer came, whatever
// its status (answer.status); a server out of reach stores its error and gives false.
bool HttpProbe(const HttpSettings &settings, const std::string &url, HttpAnswer &answer);
// Proves a server before a client takes it: `url` (a page of the server's own) is asked;
// a login it wants is asked for once through `authenticate` (when there is one) under the
// name `server`, and a login it takes is kept in user and password. False, the error
// stored, when the server is out of reach or refuses the login.
bool ProveServer(const HttpSettings &settings, const std::string &url, const std::string &server,
                 CvWsAuthenticateFn authenticate, std::string &user, std::string &password);
// Percent-encoding of a query value (RFC 3986 unreserved characters kept).
std::string UrlEscape(const std::string &text);

}  // namespace cvws
