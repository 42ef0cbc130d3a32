// The geocoding client's operations in the web-service library, bound by name on first use.
#pragma once

#include "platform/webservice/web_service_abi.h"

namespace cv {

struct GeocodeCalls {
  CvWsGeocoderCreateFn createGeocoder;
  CvWsGeocoderReleaseFn releaseGeocoder;
  CvWsGeocoderLimitsFn geocoderLimits;
  CvWsSettingsCreateFn createSettings;
  CvWsSettingsCloneFn cloneSettings;
  CvWsSettingsReleaseFn releaseSettings;
  CvWsSettingsGetFn settingsGet;
  CvWsSettingsSetFn settingsSet;
  CvWsPassThroughAddFn passThroughAdd;
  CvWsPassThroughCountFn passThroughCount;
  CvWsPassThroughGetFn passThroughGet;
  CvWsRequestCreateFn createRequest;
  CvWsRequestReleaseFn releaseRequest;
  CvWsAddressCreateFn createAddress;
  CvWsAddressSetFn addressSet;
  CvWsRequestAddFn requestAdd;
  CvWsGeocodeFn geocode;
  CvWsResponseCountFn responseCount;
  CvWsCandidateCountFn candidateCount;
  CvWsCleanMatchFn cleanMatch;
  CvWsCandidateLocationFn candidateLocation;
  CvWsCandidateFieldFn candidateField;
  CvWsResponseReleaseFn releaseResponse;
  CvWsGeocoderCountriesFn countries;
  CvWsGeocoderDescriptionFn description;
  CvWsGeocoderCountryFn country;
};

// Every operation bound, or null when the library is missing or lacks one (nothing posted).
const GeocodeCalls *GetGeocodeCalls();
// Forgets the binding (the library was unloaded).
void ForgetGeocodeCalls();

}  // namespace cv
