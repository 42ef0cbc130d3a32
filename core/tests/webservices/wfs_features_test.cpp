// The features of WFS tables before they become rows: columns from a type's description
// (geometry properties take none and leave none behind), each feature's values to its
// columns (a feature with too many properties refused, values without a column dropped),
// Char widths, the request file, GML 2 and GML 3 documents read by the library (one declaring
// entities refused), and a server refusing its capabilities.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "app/app.h"
#include "foundation/paths.h"
#include "foundation/error_stack.h"
#include "foundation/message_ids.h"
#include "platform/webservice/web_service_abi.h"
#include "settings/preferences.h"
#include "test_support.h"
#include "webservices/web_service_library.h"
#include "webservices/wfs/wfs_features.h"
#include "webservices/wfs/wfs_messages.h"
#include "webservices/wfs/wfs_request.h"

namespace {
namespace wfs_features_test {

cv::WfsFetch Described() {
  cv::WfsFetch f;
  cv::AddWfsColumn(&f, "geom", "MultiSurfacePropertyType", 0);
  cv::AddWfsColumn(&f, "name", "string", 0);
  cv::AddWfsColumn(&f, "code", "string", 3);
  cv::AddWfsColumn(&f, "pop", "double", 0);
  cv::AddWfsColumn(&f, "founded", "date", 0);
  cv::AddWfsColumn(&f, "shape2", "GeometryPropertyType", 0);
  return f;
}

TEST(WfsFeatures, GeometryPropertiesTakeNoColumnAndLeaveNoneBehind) {
  const cv::WfsFetch f = Described();
  std::vector<std::string> names;
  for (const cv::WfsColumn &c : f.columns) names.push_back(c.property);
  EXPECT_EQ(names, (std::vector<std::string>{"name", "code", "pop", "founded"}));
}

TEST(WfsFeatures, ValuesGoToTheirColumnsAndOthersAreDropped) {
  cv::WfsFetch f = Described();
  // More values than columns, in another order, with a property no column takes.
  const char *names[] = {"extra", "pop", "name", "other", "code", "more"};
  const char *values[] = {"x", "12.5", "Fiji", "y", "FJI", "z"};
  ASSERT_TRUE(cv::AddWfsFeature(&f, "f.1", 6, names, values, nullptr, 0));
  ASSERT_EQ(f.features.size(), 1u);
  const cv::WfsFeature &a = f.features[0];
  ASSERT_EQ(a.values.size(), 4u);
  EXPECT_EQ(a.values[0], "Fiji");
  EXPECT_EQ(a.values[1], "FJI");
  EXPECT_EQ(a.values[2], "12.5");
  EXPECT_FALSE(a.present[3]);
  EXPECT_EQ(a.fid, "f.1");
}

TEST(WfsFeatures, AFeatureWithTooManyPropertiesIsRefused) {
  struct Case {
    int count;
    bool taken;
  };
  for (const Case c : {Case{cv::kMostWfsProperties, true}, Case{cv::kMostWfsProperties + 1, false},
                       Case{5000, false}}) {
    cv::ClearErrors();
    cv::WfsFetch f = Described();
    std::vector<std::string> held;
    for (int k = 0; k < c.count; ++k) held.push_back("p" + std::to_string(k));
    held[0] = "name";
    std::vector<const char *> names, values;
    for (const std::string &h : held) {
      names.push_back(h.c_str());
      values.push_back("v");
    }
    EXPECT_EQ(cv::AddWfsFeature(&f, "big.1", c.count, names.data(), values.data(), nullptr, 0), c.taken) << c.count;
    EXPECT_EQ(f.features.size(), c.taken ? 1u : 0u) << c.count;
    const auto posted = cvtest::PostedErrors();
    EXPECT_EQ(!posted.empty() && posted.back().id == cv::kMsgWfsTooManyProperties, !c.taken) << c.count;
  }
  cv::ClearErrors();
}

TEST(WfsFeatures, CharWidthsAreDeclaredOrTheLongestText) {
  cv::WfsFetch f = Described();
  const std::string longText(300, 'a');
  const char *names[] = {"name", "code"};
  const char *v1[] = {"Fiji", "FJI"};
  const char *v2[] = {longText.c_str(), "X"};
  ASSERT_TRUE(cv::AddWfsFeature(&f, "", 2, names, v1, nullptr, 0));
  EXPECT_EQ(cv::WfsCharWidth(f, 0), 4);
  ASSERT_TRUE(cv::AddWfsFeature(&f, "", 2, names, v2, nullptr, 0));
  EXPECT_EQ(cv::WfsCharWidth(f, 0), 254);  // 300 characters: the widest a column holds
  EXPECT_EQ(cv::WfsCharWidth(f, 1), 3);    // declared
  cv::WfsFetch none;
  cv::AddWfsColumn(&none, "empty", "string", 0);
  const char *n[] = {"other"};
  const char *v[] = {"x"};
  ASSERT_TRUE(cv::AddWfsFeature(&none, "", 1, n, v, nullptr, 0));
  EXPECT_EQ(cv::WfsCharWidth(none, 0), 1);  // never any text
}

TEST(WfsRequestFile, ReadsBackAndRefusesDamage) {
  cv::WfsRequest r;
  r.server = "http://127.0.0.1:8080/ows?MAP=a&b=\"c\"";
  r.typeName = "ns:roads";
  r.srsName = "EPSG:27700";
  r.maxFeatures = 10;
  r.hasBbox = true;
  r.bbox[0] = -1.5;
  r.bbox[3] = 52.25;
  cv::WfsRequest back;
  ASSERT_TRUE(cv::ParseWfsRequest(cv::FormatWfsRequest(r), &back));
  EXPECT_EQ(back.server, r.server);
  EXPECT_EQ(back.typeName, r.typeName);
  EXPECT_EQ(back.srsName, r.srsName);
  EXPECT_EQ(back.maxFeatures, 10);
  EXPECT_TRUE(back.hasBbox);
  EXPECT_EQ(back.bbox[0], -1.5);
  EXPECT_EQ(back.bbox[3], 52.25);
  const char *damaged[] = {
      "",
      "<WfsRequest typeName=\"a\"/>",                                // no server
      "<WfsRequest server=\"s\"/>",                                  // no type
      "<WfsRequest server=\"s\" typeName=\"a\" maxFeatures=\"-3\"/>",
      "<WfsRequest server=\"s\" typeName=\"a\" bbox=\"1,2,3\"/>",
      "<WfsRequest server=\"s&bad;\" typeName=\"a\"/>",
      "<WfsRequest server=\"s\" typeName=\"a\"",
      // A name inside another attribute's value is no attribute of its own, and a value
      // running into the next name, text between attributes or a name given twice is damage.
      "<WfsRequest server=\"s\" typeName=\"tb properties=\"-name&#10;\" filter=\"\"/>",
      "<WfsRequest server=\"s\"typeName=\"a\"/>",
      "<WfsRequest server=\"s\" junk typeName=\"a\"/>",
      "<WfsRequest server=\"s\" typeName=\"a\" typeName=\"b\"/>",
      // A present attribute that cannot be read is not passed over: the filter would be lost.
      "<WfsRequest server=\"s\" typeName=\"a\" filter=\"fips&#9;&gt;&#9;40&#11;\"/>",
      "<WfsRequest server=\"s\" typeName=\"a\" properties=\"name&#05;fips\"/>",
  };
  for (const char *d : damaged) EXPECT_FALSE(cv::ParseWfsRequest(d, &back)) << d;
  // A NUL byte anywhere is damage, in a file of ASCII and in one of UTF-8 (whose reading
  // into the system set would stop at it): found by fuzzing, such a request read once
  // wrote a text that read otherwise.
  const std::string nul(1, '\0');
  for (const std::string &d :
       {"<WfsRequest server=\"s\" typeName=\"a\" version=\"1" + nul + "\"/>",
        "<WfsRequest server=\"s\" typeName=\"\xC3\xA9\" version=\"1" + nul + nul + "\"/>",
        "<WfsRequest server=\"s\" typeName=\"a\"/>" + nul})
    EXPECT_FALSE(cv::ParseWfsRequest(d, &back)) << d.size();
  struct Srs {
    const char *name;
    int code;
  };
  for (const Srs s : {Srs{"EPSG:4326", 4326}, Srs{"urn:ogc:def:crs:EPSG::27700", 27700},
                      Srs{"http://www.opengis.net/def/crs/EPSG/0/3857", 3857}, Srs{"CRS:84", 0}, Srs{"", 0}})
    EXPECT_EQ(cv::WfsSrsCode(s.name), s.code) << s.name;
}

// The table's query and defaults in the request file: properties, filter rows whose values
// hold tabs, quotes and line ends, the CoordSys clause and the packed styles read back as
// written; a filter row without its three parts or styles that are no hex are refused.
TEST(WfsRequestFile, QueryAndDefaultsReadBack) {
  cv::WfsRequest r;
  r.server = "http://s/wfs";
  r.typeName = "roads";
  r.properties = {"name", "lanes"};
  r.filters = {{"name", "like", "A* \"x\" <&>"}, {"lanes", ">=", "2"}, {"note", "=", ""}};
  r.coordSys = "CoordSys Earth Projection 8, 104, \"m\", -93, 0, 0.9996, 500000, 0";
  cv::StyleSet styles{};
  styles.brush.pattern = 2;
  styles.brush.foreColor = 0x00ff00;
  r.styles = cv::PackWfsStyles(styles);
  cv::WfsRequest back;
  ASSERT_TRUE(cv::ParseWfsRequest(cv::FormatWfsRequest(r), &back));
  EXPECT_EQ(back.properties, r.properties);
  EXPECT_EQ(back.filters, r.filters);
  EXPECT_EQ(back.coordSys, r.coordSys);
  cv::StyleSet unpacked{};
  ASSERT_TRUE(cv::UnpackWfsStyles(back.styles, &unpacked));
  EXPECT_EQ(unpacked.brush.pattern, 2);
  EXPECT_EQ(unpacked.brush.foreColor, 0x00ff00u);
  for (const char *d : {"<WfsRequest server=\"s\" typeName=\"a\" filter=\"name&#9;=&#10;\"/>",
                        "<WfsRequest server=\"s\" typeName=\"a\" styles=\"zz\"/>"})
    EXPECT_FALSE(cv::ParseWfsRequest(d, &back)) << d;
  EXPECT_FALSE(cv::UnpackWfsStyles("00ff", &unpacked));
}

// The library's reading of GML documents: each feature's id, properties and WKB geometry.
struct Got {
  std::vector<std::string> fids;
  std::vector<std::vector<std::string>> names, values;
  std::vector<std::string> wkb;
};

int32_t Collect(void *user, const char *fid, int32_t count, const char *const *names, const char *const *values,
                const uint8_t *wkb, int32_t size) {
  auto *g = static_cast<Got *>(user);
  g->fids.push_back(fid);
  g->names.emplace_back(names, names + count);
  g->values.emplace_back(values, values + count);
  g->wkb.emplace_back(reinterpret_cast<const char *>(wkb), static_cast<std::size_t>(size));
  return 1;
}

std::string Wkb(std::uint32_t type, std::initializer_list<std::uint32_t> counts, std::initializer_list<double> xy) {
  std::string s(1, '\1');
  auto u32 = [&](std::uint32_t v) {
    for (int k = 0; k < 4; ++k) s.push_back(static_cast<char>((v >> (8 * k)) & 0xff));
  };
  u32(type);
  for (std::uint32_t c : counts) u32(c);
  for (double d : xy) {
    char b[8];
    std::memcpy(b, &d, 8);
    s.append(b, 8);
  }
  return s;
}

class WfsGml : public ::testing::Test {
 protected:
  void SetUp() override {
    cv::AllocPreferences();
    cv::SetWebServiceLibraryFolder(std::string(CV_BINARY_DIR) + "/bin/");
    ASSERT_EQ(cv::LoadWebServiceLibrary(), 1);
    read = reinterpret_cast<CvWfsReadFeaturesFn>(cv::ResolveWebServiceEntry("WFS_ReadFeatures"));
    ASSERT_NE(read, nullptr);
  }
  void TearDown() override {
    cv::ShutdownWebServices();
    cv::FreePreferences();
  }
  Got Read(const std::string &doc, int expect = 1) {
    Got g;
    EXPECT_EQ(read(doc.data(), static_cast<int32_t>(doc.size()), Collect, &g), expect);
    cv::RetrieveWebServiceErrors(false);
    return g;
  }
  CvWfsReadFeaturesFn read = nullptr;
};

const char kHead2[] =
    "<wfs:FeatureCollection xmlns:wfs=\"http://www.opengis.net/wfs\" xmlns:gml=\"http://www.opengis.net/gml\" "
    "xmlns:ms=\"urn:ms\">";

TEST_F(WfsGml, Gml2FeaturesWithTheirIdsPropertiesAndGeometry) {
  const Got g = Read(std::string(kHead2) +
                     "<gml:featureMember><ms:roads fid=\"roads.1\"><gml:boundedBy><gml:Box><gml:coordinates>0,0 1,1"
                     "</gml:coordinates></gml:Box></gml:boundedBy><ms:geom><gml:LineString srsName=\"EPSG:4326\">"
                     "<gml:coordinates>1,2 3,4 5,6</gml:coordinates></gml:LineString></ms:geom><ms:name>A1</ms:name>"
                     "<ms:lanes>2</ms:lanes></ms:roads></gml:featureMember>"
                     "<gml:featureMember><ms:roads fid=\"roads.2\"><ms:geom><gml:Polygon><gml:outerBoundaryIs>"
                     "<gml:LinearRing><gml:coordinates cs=\";\" ts=\"|\">0;0|4;0|4;4|0;0</gml:coordinates>"
                     "</gml:LinearRing></gml:outerBoundaryIs><gml:innerBoundaryIs><gml:LinearRing><gml:coordinates>"
                     "1,1 2,1 2,2 1,1</gml:coordinates></gml:LinearRing></gml:innerBoundaryIs></gml:Polygon></ms:geom>"
                     "<ms:name/></ms:roads></gml:featureMember></wfs:FeatureCollection>");
  ASSERT_EQ(g.fids, (std::vector<std::string>{"roads.1", "roads.2"}));
  EXPECT_EQ(g.names[0], (std::vector<std::string>{"name", "lanes"}));
  EXPECT_EQ(g.values[0], (std::vector<std::string>{"A1", "2"}));
  EXPECT_EQ(g.values[1], (std::vector<std::string>{""}));
  EXPECT_EQ(g.wkb[0], Wkb(2, {3}, {1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(g.wkb[1], Wkb(3, {2, 4}, {0, 0, 4, 0, 4, 4, 0, 0}).substr(0, 9 + 4 + 4) +
                          Wkb(3, {2, 4}, {0, 0, 4, 0, 4, 4, 0, 0}).substr(17) +
                          Wkb(0, {4}, {1, 1, 2, 1, 2, 2, 1, 1}).substr(5));
}

TEST_F(WfsGml, Gml3PositionsAndAxisOrderByTheSrsName) {
  struct Case {
    const char *srs;
    double x, y;
  };
  for (const Case c : {Case{"EPSG:4326", 10, 50}, Case{"urn:ogc:def:crs:EPSG::4326", 50, 10},
                       Case{"http://www.opengis.net/def/crs/EPSG/0/4258", 50, 10},
                       Case{"urn:ogc:def:crs:EPSG::27700", 10, 50}}) {
    const Got g = Read(std::string(kHead2) + "<gml:featureMembers><ms:p gml:id=\"p.7\"><ms:at><gml:Point srsName=\"" +
                       c.srs + "\"><gml:pos>10 50</gml:pos></gml:Point></ms:at></ms:p></gml:featureMembers>"
                       "</wfs:FeatureCollection>");
    ASSERT_EQ(g.wkb.size(), 1u) << c.srs;
    EXPECT_EQ(g.fids[0], "p.7");
    EXPECT_EQ(g.wkb[0], Wkb(1, {}, {c.x, c.y})) << c.srs;
  }
  // A 3-D posList keeps x and y of each position.
  const Got g = Read(std::string(kHead2) + "<gml:featureMember><ms:l><ms:g><gml:MultiCurve><gml:curveMember>"
                     "<gml:LineString><gml:posList srsDimension=\"3\">1 2 9 3 4 9</gml:posList></gml:LineString>"
                     "</gml:curveMember></gml:MultiCurve></ms:g></ms:l></gml:featureMember></wfs:FeatureCollection>");
  ASSERT_EQ(g.wkb.size(), 1u);
  EXPECT_EQ(g.wkb[0], Wkb(5, {1}, {}) + Wkb(2, {2}, {1, 2, 3, 4}));
}

TEST_F(WfsGml, DamagedDocumentsFail) {
  const char *damaged[] = {
      "<wfs:FeatureCollection",
      "<ServiceExceptionReport><ServiceException>no such type</ServiceException></ServiceExceptionReport>",
      "<other/>",
  };
  for (const char *d : damaged) Read(d, 0);
  // Geometries whose positions are no finite numbers: a position list whose length is not a
  // whole number of positions, and values that would place the feature at no place at all
  // (or at the corner of the world, where the object grid clamps them).
  const char *geometries[] = {
      "<gml:LineString><gml:posList>1 2 3</gml:posList></gml:LineString>",
      "<gml:Point><gml:coordinates>nan,1</gml:coordinates></gml:Point>",
      "<gml:Point><gml:pos>10 inf</gml:pos></gml:Point>",
      "<gml:LineString><gml:posList>1 2 -infinity 4</gml:posList></gml:LineString>",
      "<gml:Point><gml:coord><gml:X>east</gml:X><gml:Y>5</gml:Y></gml:coord></gml:Point>",
      "<gml:Point><gml:coord><gml:X>1</gml:X><gml:Y>1e999</gml:Y></gml:coord></gml:Point>",
  };
  for (const char *g : geometries) {
    SCOPED_TRACE(g);
    const Got got = Read(std::string(kHead2) + "<gml:featureMember><ms:l><ms:g>" + g +
                         "</ms:g></ms:l></gml:featureMember></wfs:FeatureCollection>", 0);
    EXPECT_TRUE(got.wkb.empty());
  }
}

// A server's answer that declares entities is refused before anything of it is read: a
// nest of entities that would grow a few hundred bytes into gigabytes (in a value or in an
// attribute), and an outside entity naming a local file, which is never opened.
TEST_F(WfsGml, AnswersDeclaringEntitiesAreRefused) {
  std::string laughs = "<!DOCTYPE wfs:FeatureCollection [<!ENTITY a0 \"lol\">";
  for (int k = 1; k < 10; ++k)
    laughs += "<!ENTITY a" + std::to_string(k) + " \"" + [&] {
      std::string r;
      for (int i = 0; i < 10; ++i) r += "&a" + std::to_string(k - 1) + ";";
      return r;
    }() + "\">";
  laughs += "]>";
  const std::string feature = "<gml:featureMember><ms:l fid=\"l.1\"><ms:g><gml:Point><gml:pos>1 2</gml:pos>"
                              "</gml:Point></ms:g><ms:name>NAME</ms:name></ms:l></gml:featureMember>";
  auto with = [&](const std::string &head, const std::string &name, const std::string &fid) {
    std::string f = feature;
    f.replace(f.find("NAME"), 4, name);
    f.replace(f.find("l.1"), 3, fid);
    return head + kHead2 + f + "</wfs:FeatureCollection>";
  };
  const std::string hostile[] = {
      with(laughs, "&a9;", "l.1"),
      with(laughs, "x", "&a9;"),
      with("<!DOCTYPE wfs:FeatureCollection [<!ENTITY f SYSTEM \"file:///etc/hostname\">]>", "&f;", "l.1"),
      with("<!DOCTYPE wfs:FeatureCollection [<!ENTITY q \"quiet\">]>", "&q;", "l.1"),
  };
  for (const std::string &doc : hostile) {
    const Got got = Read(doc, 0);
    EXPECT_TRUE(got.fids.empty());
  }
  // The same answer without its declarations reads as ever.
  const Got plain = Read(with("", "x", "l.1"));
  ASSERT_EQ(plain.fids, (std::vector<std::string>{"l.1"}));
}

// A loopback server giving each of its callers one fixed answer, for as long as it lives.
class CannedServer {
 public:
  explicit CannedServer(std::string body) : body_(std::move(body)) {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t n = sizeof a;
    if (fd_ >= 0 && ::bind(fd_, reinterpret_cast<sockaddr *>(&a), n) == 0 && ::listen(fd_, 4) == 0 &&
        ::getsockname(fd_, reinterpret_cast<sockaddr *>(&a), &n) == 0)
      port_ = ntohs(a.sin_port);
    if (port_ > 0) thread_ = std::thread([this] { Serve(); });
  }
  ~CannedServer() {
    ::shutdown(fd_, SHUT_RDWR);
    if (thread_.joinable()) thread_.join();
    if (fd_ >= 0) ::close(fd_);
  }
  std::string Address() const { return "http://127.0.0.1:" + std::to_string(port_) + "/wfs?"; }
  int port() const { return port_; }

 private:
  void Serve() {
    for (;;) {
      const int c = ::accept(fd_, nullptr, nullptr);
      if (c < 0) return;
      std::string request;
      char buf[4096];
      while (request.find("\r\n\r\n") == std::string::npos) {
        const ssize_t got = ::recv(c, buf, sizeof buf, 0);
        if (got <= 0) break;
        request.append(buf, static_cast<std::size_t>(got));
      }
      const std::string answer = "HTTP/1.1 200 OK\r\nContent-Type: text/xml\r\nConnection: close\r\nContent-Length: " +
                                 std::to_string(body_.size()) + "\r\n\r\n" + body_;
      for (std::size_t sent = 0; sent < answer.size();) {
        const ssize_t put = ::send(c, answer.data() + sent, answer.size() - sent, MSG_NOSIGNAL);
        if (put <= 0) break;
        sent += static_cast<std::size_t>(put);
      }
      ::close(c);
    }
  }
  std::string body_;
  int fd_ = -1, port_ = 0;
  std::thread thread_;
};

std::size_t Occurrences(const std::string &text, const std::string &part) {
  std::size_t n = 0;
  for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// A server refusing its capabilities in an exception report is reported once, in its own
// words, where the report used to be stored twice and shown twice over.
TEST_F(WfsGml, ACapabilitiesRefusalIsReportedOnce) {
  CannedServer server("<?xml version=\"1.0\"?><ows:ExceptionReport xmlns:ows=\"http://www.opengis.net/ows\">"
                      "<ows:Exception exceptionCode=\"InvalidParameterValue\"><ows:ExceptionText>no such service here"
                      "</ows:ExceptionText></ows:Exception></ows:ExceptionReport>");
  ASSERT_GT(server.port(), 0);
  auto caps = reinterpret_cast<CvWfsCapabilitiesFn>(cv::ResolveWebServiceEntry("WFS_Capabilities"));
  ASSERT_NE(caps, nullptr);
  cv::InitUserFolders();
  void *client = cv::CreateWfsClient();
  ASSERT_NE(client, nullptr);
  cv::RetrieveWebServiceErrors(false);
  EXPECT_LT(caps(client, server.Address().c_str(), "1.1.0", nullptr, nullptr), 0);
  ASSERT_TRUE(cv::RetrieveWebServiceErrors(false));
  const std::string text = cv::GetWebServiceErrorText();
  EXPECT_EQ(Occurrences(text, "no such service here"), 1u) << text;
}

}  // namespace wfs_features_test
}  // namespace
