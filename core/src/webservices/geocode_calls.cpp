// Binding the geocoding client's operations, all or none.
#include "webservices/geocode_calls.h"

#include "webservices/web_service_library.h"

namespace cv {

namespace {

GeocodeCalls g_calls;
bool g_bound = false;
unsigned g_generation = 0;

template <typename Fn>
bool Bind(Fn &slot, const char *name) {
  slot = reinterpret_cast<Fn>(ResolveWebServiceEntry(name));
  return slot != nullptr;
}

}  // namespace

const GeocodeCalls *GetGeocodeCalls() {
  if (g_bound && IsWebServiceLibraryLoaded() && g_generation == WebServiceLibraryGeneration()) return &g_calls;
  GeocodeCalls c{};
  const bool all = Bind(c.createGeocoder, "Geocode_CreateGeocoder") && Bind(c.releaseGeocoder, "Geocode_ReleaseGeocoder") &&
                   Bind(c.geocoderLimits, "Geocode_GeocoderLimits") && Bind(c.createSettings, "Geocode_CreateSettings") &&
                   Bind(c.cloneSettings, "Geocode_CloneSettings") && Bind(c.releaseSettings, "Geocode_ReleaseSettings") &&
                   Bind(c.settingsGet, "Geocode_SettingsGet") && Bind(c.settingsSet, "Geocode_SettingsSet") &&
                   Bind(c.passThroughAdd, "Geocode_SettingsAddPassThrough") &&
                   Bind(c.passThroughCount, "Geocode_SettingsPassThroughCount") &&
                   Bind(c.passThroughGet, "Geocode_SettingsPassThrough") && Bind(c.createRequest, "Geocode_CreateRequest") &&
                   Bind(c.releaseRequest, "Geocode_ReleaseRequest") && Bind(c.createAddress, "Geocode_CreateAddress") &&
                   Bind(c.addressSet, "Geocode_AddressSet") && Bind(c.requestAdd, "Geocode_RequestAddAddress") &&
                   Bind(c.geocode, "Geocode_Geocode") && Bind(c.responseCount, "Geocode_ResponseCount") &&
                   Bind(c.candidateCount, "Geocode_CandidateCount") && Bind(c.cleanMatch, "Geocode_CleanMatch") &&
                   Bind(c.candidateLocation, "Geocode_CandidateLocation") &&
                   Bind(c.candidateField, "Geocode_CandidateField") && Bind(c.releaseResponse, "Geocode_ReleaseResponse") &&
                   Bind(c.countries, "Geocode_GeocoderCountries") &&
                   Bind(c.description, "Geocode_GeocoderDescription") && Bind(c.country, "Geocode_GeocoderCountry");
  if (!all) return nullptr;
  g_calls = c;
  g_bound = true;
  g_generation = WebServiceLibraryGeneration();
  return &g_calls;
}

void ForgetGeocodeCalls() {
  g_calls = GeocodeCalls{};
  g_bound = false;
}

}  // namespace cv
