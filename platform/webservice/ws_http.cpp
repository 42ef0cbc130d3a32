// libcurl behind the clients' HTTP exchanges. Easy handles are pooled and reused, and one
// multi handle (with its connection cache) lives as long as the library, so the
// connections to a server stay open between requests and between batches.
#include "ws_http.h"

#include <curl/curl.h>

#include <algorithm>
#include <cstring>
#include <mutex>

#include "platform/webservice/web_service_abi.h"
#include "ws_errors.h"

namespace cvws {

namespace {

constexpr long kDefaultConnectSeconds = 30;
constexpr long kDefaultTotalSeconds = 120;
// Exchanges in flight at once: two keep one server busy while an answer is read, without
// crowding a small (or public) server; more gained nothing against the test geocoder.
constexpr std::size_t kParallelTransfers = 2;
constexpr std::size_t kMostBodyBytes = 64u << 20;  // an answer past this is refused

struct Session {
  Session() {
    curl_global_init(CURL_GLOBAL_DEFAULT);
    multi = curl_multi_init();
    if (multi) {
      curl_multi_setopt(multi, CURLMOPT_MAX_HOST_CONNECTIONS, static_cast<long>(kParallelTransfers));
      curl_multi_setopt(multi, CURLMOPT_MAXCONNECTS, static_cast<long>(kParallelTransfers * 2));
    }
  }
  ~Session() {
    for (CURL *h : idle) curl_easy_cleanup(h);
    if (multi) curl_multi_cleanup(multi);
    curl_global_cleanup();
  }
  CURL *Take() {
    if (!idle.empty()) {
      CURL *h = idle.back();
      idle.pop_back();
      curl_easy_reset(h);
      return h;
    }
    return curl_easy_init();
  }
  void Give(CURL *h) {
    if (h) idle.push_back(h);
  }
  CURLM *multi = nullptr;
  std::vector<CURL *> idle;
  std::mutex lock;  // one exchange set at a time
};

Session &TheSession() {
  static Session session;
  return session;
}

struct Transfer {
  CURL *handle = nullptr;
  HttpAnswer *answer = nullptr;
  const std::string *url = nullptr;
  bool tooLarge = false;
  char detail[CURL_ERROR_SIZE] = {};
};

size_t Collect(char *data, size_t size, size_t count, void *user) {
  auto *t = static_cast<Transfer *>(user);
  const size_t n = size * count;
  if (t->answer->body.size() + n > kMostBodyBytes) {
    t->tooLarge = true;
    return 0;
  }
  t->answer->body.append(data, n);
  return n;
}

int OnTransferProgress(void *user, curl_off_t expected, curl_off_t received, curl_off_t, curl_off_t) {
  const auto *s = static_cast<const HttpSettings *>(user);
  return s->progress(s->progressUser, static_cast<long long>(received), static_cast<long long>(expected)) ? 0 : 1;
}

void Prepare(const HttpSettings &s, Transfer &t) {
  CURL *h = t.handle;
  if (s.progress) {
    curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, OnTransferProgress);
    curl_easy_setopt(h, CURLOPT_XFERINFODATA, const_cast<HttpSettings *>(&s));
    curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
  }
  curl_easy_setopt(h, CURLOPT_URL, t.url->c_str());
  LimitToWebProtocols(h);
  curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, Collect);
  curl_easy_setopt(h, CURLOPT_WRITEDATA, &t);
  curl_easy_setopt(h, CURLOPT_ERRORBUFFER, t.detail);
  curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(h, CURLOPT_MAXREDIRS, 5L);
  curl_easy_setopt(h, CURLOPT_ACCEPT_ENCODING, "");
  curl_easy_setopt(h, CURLOPT_USERAGENT, "Corvane");
  curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT, s.connectSeconds >= 0 ? s.connectSeconds : kDefaultConnectSeconds);
  curl_easy_setopt(h, CURLOPT_TIMEOUT, s.totalSeconds >= 0 ? s.totalSeconds : kDefaultTotalSeconds);
  // An answer announcing more than is taken is refused before it comes; one that does not
  // announce its length is cut by Collect.
  curl_easy_setopt(h, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(kMostBodyBytes));
  if (s.idleSeconds > 0) {
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_TIME, s.idleSeconds);
  }
  if (!s.user.empty()) {
    curl_easy_setopt(h, CURLOPT_HTTPAUTH, CURLAUTH_BASIC);
    curl_easy_setopt(h, CURLOPT_USERNAME, s.user.c_str());
    curl_easy_setopt(h, CURLOPT_PASSWORD, s.password.c_str());
  }
  const ConnectionSettings &c = s.connection;
  if (c.proxyMode == 0) {
    curl_easy_setopt(h, CURLOPT_PROXY, "");  // direct, whatever the environment says
  } else if (c.proxyMode == 3 && !c.proxyHost.empty()) {
    curl_easy_setopt(h, CURLOPT_PROXY, c.proxyHost.c_str());
    if (c.proxyPort > 0) curl_easy_setopt(h, CURLOPT_PROXYPORT, static_cast<long>(c.proxyPort));
    std::string bypass = c.noProxy;
    if (!c.proxyLocal) bypass += bypass.empty() ? "localhost,127.0.0.1" : ",localhost,127.0.0.1";
    curl_easy_setopt(h, CURLOPT_NOPROXY, bypass.c_str());
  }
}

// The answer's status and the stored error of a failed exchange (an HTTP status other
// than 2xx only when `statusIsError`).
bool Finish(Transfer &t, CURLcode code, bool statusIsError = true) {
  HttpAnswer &a = *t.answer;
  curl_easy_getinfo(t.handle, CURLINFO_RESPONSE_CODE, &a.status);
  if (code == CURLE_OK && a.status >= 200 && a.status < 300) return a.ok = true;
  a.ok = false;
  const std::string detail = t.detail[0] ? t.detail : curl_easy_strerror(code);
  if (code == CURLE_OK) {
    if (statusIsError) StoreError(CV_WS_ERR_HTTP_STATUS, *t.url, std::to_string(a.status));
  } else if (code == CURLE_OPERATION_TIMEDOUT) {
    StoreError(CV_WS_ERR_TIMEOUT, *t.url, detail);
  } else if (code == CURLE_COULDNT_CONNECT || code == CURLE_COULDNT_RESOLVE_HOST ||
             code == CURLE_COULDNT_RESOLVE_PROXY) {
    StoreError(CV_WS_ERR_CONNECT, *t.url, detail);
  } else if (t.tooLarge || code == CURLE_FILESIZE_EXCEEDED) {
    StoreError(CV_WS_ERR_BAD_ANSWER, *t.url, "answer too large");
  } else {
    StoreError(CV_WS_ERR_TRANSFER, *t.url, detail);
  }
  return false;
}

}  // namespace

void LimitToWebProtocols(CURL *handle) {
  curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(handle, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
}

bool HttpGet(const HttpSettings &settings, const std::string &url, HttpAnswer &answer) {
  std::vector<HttpAnswer> answers;
  const bool ok = HttpGetAll(settings, {url}, answers);
  answer = std::move(answers.front());
  return ok;
}

bool HttpGetAll(const HttpSettings &settings, const std::vector<std::string> &urls,
                std::vector<HttpAnswer> &answers) {
  answers.assign(urls.size(), HttpAnswer{});
  if (urls.empty()) return true;
  Session &session = TheSession();
  std::lock_guard<std::mutex> hold(session.lock);
  if (!session.multi) {
    StoreError(CV_WS_ERR_NO_MEMORY, "", "");
    return false;
  }
  std::vector<Transfer> transfers(urls.size());
  std::size_t next = 0, running = 0;
  bool allOk = true;
  auto start = [&](std::size_t i) {
    Transfer &t = transfers[i];
    t.url = &urls[i];
    t.answer = &answers[i];
    t.handle = session.Take();
    if (!t.handle) {
      StoreError(CV_WS_ERR_NO_MEMORY, urls[i], "");
      allOk = false;
      return;
    }
    Prepare(settings, t);
    curl_easy_setopt(t.handle, CURLOPT_PRIVATE, &t);
    curl_multi_add_handle(session.multi, t.handle);
    ++running;
  };
  while (next < urls.size() && running < kParallelTransfers) start(next++);
  while (running > 0) {
    int active = 0;
    if (curl_multi_perform(session.multi, &active) != CURLM_OK) break;
    int left = 0;
    while (CURLMsg *m = curl_multi_info_read(session.multi, &left)) {
      if (m->msg != CURLMSG_DONE) continue;
      Transfer *t = nullptr;
      curl_easy_getinfo(m->easy_handle, CURLINFO_PRIVATE, reinterpret_cast<char **>(&t));
      const CURLcode result = m->data.result;
      curl_multi_remove_handle(session.multi, m->easy_handle);
      --running;
      if (!Finish(*t, result)) allOk = false;
      session.Give(t->handle);
      t->handle = nullptr;
      if (next < urls.size()) start(next++);
    }
    if (running > 0) curl_multi_poll(session.multi, nullptr, 0, 100, nullptr);
  }
  // Only after a multi failure can transfers be left: take them back unanswered.
  for (Transfer &t : transfers) {
    if (!t.handle) continue;
    curl_multi_remove_handle(session.multi, t.handle);
    StoreError(CV_WS_ERR_TRANSFER, *t.url, "interrupted");
    session.Give(t.handle);
    allOk = false;
  }
  return allOk;
}

namespace {

// What a POST sends: its body and the kind of document it is.
struct PostBody {
  const std::string &text;
  const char *contentType;  // a Content-Type header line
  const char *accept;       // an Accept header line, or null
  bool followRedirects;
};

// One exchange on a handle of its own: a GET, or a POST of the body when one is given.
// False when no 2xx answer came (stored as an error; a status other than 2xx only when
// `statusIsError`); *code is libcurl's result.
bool SingleExchange(const HttpSettings &settings, const std::string &url, const PostBody *post,
                    bool statusIsError, HttpAnswer &answer, CURLcode *code) {
  answer = HttpAnswer{};
  *code = CURLE_FAILED_INIT;
  Session &session = TheSession();
  std::lock_guard<std::mutex> hold(session.lock);
  Transfer t;
  t.url = &url;
  t.answer = &answer;
  t.handle = session.Take();
  if (!t.handle) {
    StoreError(CV_WS_ERR_NO_MEMORY, url, "");
    return false;
  }
  Prepare(settings, t);
  curl_slist *headers = nullptr;
  if (post) {
    headers = curl_slist_append(nullptr, post->contentType);
    if (post->accept) headers = curl_slist_append(headers, post->accept);
    curl_easy_setopt(t.handle, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(t.handle, CURLOPT_POSTFIELDS, post->text.c_str());
    curl_easy_setopt(t.handle, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(post->text.size()));
    if (!post->followRedirects) curl_easy_setopt(t.handle, CURLOPT_FOLLOWLOCATION, 0L);
  }
  *code = curl_easy_perform(t.handle);
  const bool ok = Finish(t, *code, statusIsError);
  if (headers) {
    curl_easy_setopt(t.handle, CURLOPT_HTTPHEADER, nullptr);
    curl_slist_free_all(headers);
  }
  session.Give(t.handle);
  return ok;
}

}  // namespace

bool HttpPostJson(const HttpSettings &settings, const std::string &url, const std::string &body,
                  HttpAnswer &answer) {
  CURLcode code;
  const PostBody post{body, "Content-Type: application/json", "Accept: application/json, application/geo+json", true};
  return SingleExchange(settings, url, &post, true, answer, &code);
}

bool HttpPostXml(const HttpSettings &settings, const std::string &url, const std::string &body,
                 HttpAnswer &answer) {
  CURLcode code;
  const PostBody post{body, "Content-Type: text/xml", nullptr, false};
  SingleExchange(settings, url, &post, false, answer, &code);
  return code == CURLE_OK && answer.status > 0;
}

bool HttpProbe(const HttpSettings &settings, const std::string &url, HttpAnswer &answer) {
  CURLcode code;
  SingleExchange(settings, url, nullptr, false, answer, &code);
  return code == CURLE_OK && answer.status > 0;
}

bool ProveServer(const HttpSettings &settings, const std::string &url, const std::string &server,
                 CvWsAuthenticateFn authenticate, std::string &user, std::string &password) {
  HttpSettings http = settings;
  http.user = user;
  http.password = password;
  HttpAnswer answer;
  bool answered = HttpProbe(http, url, answer);
  if (answered && answer.status == 401 && authenticate) {
    // A login it wants: asked once, and kept when the server takes it.
    char u[256] = {}, p[256] = {};
    std::strncpy(u, user.c_str(), sizeof u - 1);
    if (authenticate(server.c_str(), u, sizeof u, p, sizeof p)) {
      http.user = u;
      http.password = p;
      answered = HttpProbe(http, url, answer);
      if (answered && answer.status != 401) {
        user = http.user;
        password = http.password;
      }
    }
    std::memset(p, 0, sizeof p);
  }
  std::fill(http.password.begin(), http.password.end(), '\0');
  if (!answered) return false;  // out of reach: its error is stored
  if (answer.status == 401 || answer.status == 407) {
    StoreError(CV_WS_ERR_HTTP_STATUS, url, std::to_string(answer.status));
    return false;
  }
  return true;
}

std::string UrlEscape(const std::string &text) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size() * 3);
  for (unsigned char c : text) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
        c == '.' || c == '~') {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

}  // namespace cvws
