// The search of the find-address dialog: one address sent to the chosen geocoding
// server through the web-service library, the places of its answer kept as candidates.
#include <cstring>
#include <string>

#include "foundation/charset.h"
#include "webservices/web_service_library.h"
#include "platform/webservice/web_service_abi.h"
#include "webservices/dialogs/find_address.h"

namespace cv {

namespace {

// Sends one address to a geocoding server through entry points looked up by name in a library
// loaded at run time. Calls() fills one static table of these entries, and the geocoding calls
// here go through it. FindAddressCandidates creates geocoder, settings, request and address in
// turn, reads the places of the answer into the dialog's record, then releases response, request,
// settings and geocoder. ReadResponseCandidates reads an answer that its caller already holds and
// releases nothing. Both convert the service's texts to the system set.
constexpr int kMostCandidates = 50;

struct SearchCalls {
  CvWsGeocoderCreateFn createGeocoder;
  CvWsGeocoderReleaseFn releaseGeocoder;
  CvWsSettingsCreateFn createSettings;
  CvWsSettingsReleaseFn releaseSettings;
  CvWsSettingsSetFn settingsSet;
  CvWsRequestCreateFn createRequest;
  CvWsRequestReleaseFn releaseRequest;
  CvWsAddressCreateFn createAddress;
  CvWsAddressSetFn addressSet;
  CvWsRequestAddFn requestAdd;
  CvWsGeocodeFn geocode;
  CvWsCandidateCountFn candidateCount;
  CvWsCandidateLocationFn candidateLocation;
  CvWsCandidateFieldFn candidateField;
  CvWsResponseReleaseFn releaseResponse;
};

// Stores the entry in its typed slot and tells whether it was found, so that lookups can be
// chained with && and stop at the first missing one.
template <typename T>
bool Bind(T *slot, const char *name) {
  *slot = reinterpret_cast<T>(ResolveWebServiceEntry(name));
  return *slot != nullptr;
}

// Every operation, or null when the library lacks one. Bound again once the library was
// unloaded and loaded anew: the entries of the one before point at nothing then.
const SearchCalls *Calls() {
  // The table is shared by the callers and handed out by address, so the pointer should be fetched
  // anew for an operation and not kept across an unload.
  static SearchCalls c;
  static bool bound = false;
  static unsigned generation = 0;
  // Being loaded is not enough: after an unload and a new load the library is there again, but its
  // generation differs and the old pointers must go.
  if (bound && (!IsWebServiceLibraryLoaded() || generation != WebServiceLibraryGeneration())) bound = false;
  if (!bound) {
    bound = Bind(&c.createGeocoder, "Geocode_CreateGeocoder") &&
            Bind(&c.releaseGeocoder, "Geocode_ReleaseGeocoder") &&
            Bind(&c.createSettings, "Geocode_CreateSettings") &&
            Bind(&c.releaseSettings, "Geocode_ReleaseSettings") &&
            Bind(&c.settingsSet, "Geocode_SettingsSet") && Bind(&c.createRequest, "Geocode_CreateRequest") &&
            Bind(&c.releaseRequest, "Geocode_ReleaseRequest") &&
            Bind(&c.createAddress, "Geocode_CreateAddress") && Bind(&c.addressSet, "Geocode_AddressSet") &&
            Bind(&c.requestAdd, "Geocode_RequestAddAddress") && Bind(&c.geocode, "Geocode_Geocode") &&
            Bind(&c.candidateCount, "Geocode_CandidateCount") &&
            Bind(&c.candidateLocation, "Geocode_CandidateLocation") &&
            Bind(&c.candidateField, "Geocode_CandidateField") &&
            Bind(&c.releaseResponse, "Geocode_ReleaseResponse");
    generation = WebServiceLibraryGeneration();
  }
  // One missing entry makes the whole table unusable, and the next call starts the lookups again
  // from the first.
  return bound ? &c : nullptr;
}

// The library's field of each address text.
constexpr int kLibraryField[kFindFieldCount] = {
    CV_WS_FIELD_STREET,
    CV_WS_FIELD_STREET2,
    CV_WS_FIELD_MUNICIPALITY,
    CV_WS_FIELD_COUNTRY_SECONDARY_SUBDIVISION,
    CV_WS_FIELD_COUNTRY_SUBDIVISION,
    CV_WS_FIELD_POSTAL_CODE,
    CV_WS_FIELD_SECONDARY_POSTAL_CODE,
    CV_WS_FIELD_MUNICIPALITY_SUBDIVISION,
    CV_WS_FIELD_COUNTRY,
};

std::string Field(const SearchCalls *c, const void *response, int i, int field) {
  char text[1024] = {};
  c->candidateField(response, 0, i, field, nullptr, text, sizeof text);
  return Utf8ToSystem(text);  // the service's texts are UTF-8
}

}  // namespace

void ReadResponseCandidates(const void *response, int address, int count, std::vector<AddressCandidate> *out) {
  // Emptied before the checks, so a missing library or a null response leaves an empty list; a
  // count of zero or less does too.
  out->clear();
  const SearchCalls *c = Calls();
  if (!c || !response) return;
  for (int i = 0; i < count; ++i) {
    AddressCandidate cand;
    char coordSys[301] = {};
    // A place without coordinates is listed all the same (it cannot be marked).
    c->candidateLocation(response, address, i, &cand.x, &cand.y, coordSys, sizeof coordSys);
    cand.coordSys = coordSys;
    char text[1024] = {};
    c->candidateField(response, address, i, CV_WS_FIELD_PLACE_NAME, nullptr, text, sizeof text);
    cand.text = Utf8ToSystem(text);  // the service's texts are UTF-8
    for (int f = 0; f < kFindFieldCount; ++f) {
      // The buffer is shared by the fields: without this, a call that writes nothing would leave
      // the previous field's text in place.
      text[0] = 0;
      c->candidateField(response, address, i, kLibraryField[f], nullptr, text, sizeof text);
      cand.fields[f] = Utf8ToSystem(text);
    }
    out->push_back(std::move(cand));
  }
  RetrieveWebServiceErrors(false);
}

bool FindAddressCandidates(FindAddressRecord *r) {
  r->candidates.clear();
  const SearchCalls *c = Calls();
  void *client = CreateGeocodeClient();
  if (!c || !client) {
    ShowWebServiceErrors(0);
    return false;
  }
  // The password goes along only for a server of kind 1; other kinds get an empty one.
  void *geocoder = c->createGeocoder(client, r->server.address, r->server.user,
                                     r->server.kind == 1 ? r->server.password : "", 0);
  if (!geocoder) {
    ShowWebServiceErrors(0);
    return false;
  }
  void *settings = c->createSettings(client);
  const GeocodeMatchOptions &o = r->options.options;
  // Settings are optional here: when they cannot be made, the request is created with null in
  // their place.
  if (settings) {
    c->settingsSet(settings, CV_WS_SET_CLOSE_MATCHES, o.closeMatchesOnly ? 1 : 0, nullptr);
    // "All" asks for as many places as the dialog's list offers at most.
    c->settingsSet(settings, CV_WS_SET_CANDIDATES, o.maxCandidates > 0 ? o.maxCandidates : kMostCandidates, nullptr);
  }
  void *request = c->createRequest(client, settings);
  void *response = nullptr;
  bool asked = false;
  if (request) {
    // The service reads UTF-8; the dialog's texts are in the system set.
    void *address = c->createAddress(client, SystemToUtf8(r->address[kFindCountry].c_str()).c_str());
    if (address) {
      const bool subdivisions = r->subdivisionFields != 0;
      // The country was given when the address was created, so the loop stops before it. Empty
      // texts are left out, and the two subdivision texts go along only when the record's
      // subdivisionFields is set.
      for (int f = 0; f < kFindCountry; ++f) {
        if (r->address[f].empty()) continue;
        if (!subdivisions && (f == kFindCountrySecondarySubdivision || f == kFindMunicipalitySubdivision)) continue;
        c->addressSet(address, kLibraryField[f], SystemToUtf8(r->address[f].c_str()).c_str());
      }
      if (c->requestAdd(request, address)) response = c->geocode(geocoder, request);
    }
  }
  if (response) {
    const int count = c->candidateCount(response, 0);
    // No match is still an answer: a count of 0 returns true with an empty list, while a negative
    // count is taken as a failure and leads to the error display.
    asked = count >= 0;
    for (int i = 0; i < count; ++i) {
      AddressCandidate cand;
      char coordSys[301] = {};
      // Unlike in ReadResponseCandidates, a place whose location cannot be read is left out of the
      // list.
      if (!c->candidateLocation(response, 0, i, &cand.x, &cand.y, coordSys, sizeof coordSys)) continue;
      cand.coordSys = coordSys;
      cand.text = Field(c, response, i, CV_WS_FIELD_PLACE_NAME);
      for (int f = 0; f < kFindFieldCount; ++f) cand.fields[f] = Field(c, response, i, kLibraryField[f]);
      r->candidates.push_back(std::move(cand));
    }
    c->releaseResponse(client, response);
  }
  if (request) c->releaseRequest(client, request);
  if (settings) c->releaseSettings(client, settings);
  c->releaseGeocoder(client, geocoder);
  if (!asked) ShowWebServiceErrors(0);
  return asked;
}

}  // namespace cv
