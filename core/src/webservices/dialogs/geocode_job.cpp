// The process's geocode job and the rule that decides which address fields take part.
#include <cstring>

#include "webservices/dialogs/geocode_job.h"

namespace cv {

// Holds the one job of the process and sets its starting values, option defaults and field states.
// The job is built on the first call and the same object is returned afterwards, so changes made
// through the reference persist. InitGeocodeJob fills the record and ends by computing the field
// states; InitGeocodeOptions later replaces some of those option values once, guarded by the
// caller's flag. The field states must be computed again whenever the geocode kind or the
// sub-division flag changes.
GeocodeJob &TheGeocodeJob() {
  static GeocodeJob job = [] {
    GeocodeJob j;
    InitGeocodeJob(&j);
    return j;
  }();
  return job;
}

void InitGeocodeJob(GeocodeJob *job) {
  // Zeroing leaves the texts empty, the table pointers null and optionsMade 0.
  std::memset(job, 0, sizeof *job);
  job->countrySource = kCountryOneCode;
  job->outputChoice = kOutputIntoInput;
  GeocodeOptionsBlock &o = job->options;
  o.unmatchedChoice = kUnmatchedTakeFirst;
  o.minimumCandidates = 1;
  o.options.matchStreetNumber = o.options.matchStreetName = 1;
  o.options.matchMunicipality = o.options.matchPostalCode = 1;
  o.options.fallbackGeographic = o.options.fallbackPostalCode = 1;
  o.options.closeMatchesOnly = 1;
  o.options.maxCandidates = -1;
  o.options.geocodeKind = kGeocodeStreetAddress;
  // Must come after geocodeKind is set, since the states are derived from it.
  ComputeGeocodeFieldStates(job);
}

void InitGeocodeOptions(GeocodeOptionsBlock *block, std::uint8_t *made, bool moreFallbacks) {
  if (!*made) {
    block->unmatchedChoice = kUnmatchedTakeNone;
    block->createPoints = 1;
    block->needsCoordSys = 0;
    block->interactive = 1;
    block->mixedCase = 1;
    ApplyMinimumCandidates(block, block->minimumCandidates);
    *made = 1;
  }
  if (!block->interactive) block->options.closeMatchesOnly = 1;
  if (moreFallbacks) block->options.fallbackPostalCode = block->options.fallbackGeographic = 1;
}

// With a server minimum of 5, a maximum of 3 becomes 5, while -1 (all) stays as it is.
void ApplyMinimumCandidates(GeocodeOptionsBlock *block, std::int32_t serverMinimum) {
  block->minimumCandidates = serverMinimum > 0 ? serverMinimum : 1;
  std::int32_t &most = block->options.maxCandidates;
  if (most != -1 && most < block->minimumCandidates) most = block->minimumCandidates;
}

// For kGeocodePostalCode, the two postal code inputs and the two country inputs are on and the
// rest are off. BuildGeocodeStatement leaves out a column whose state is 0 even if its name is
// still filled in.
void ComputeGeocodeFieldStates(GeocodeJob *job) {
  const int k = job->options.options.geocodeKind;
  const bool s = job->subdivisionFields != 0;
  const bool street = k == kGeocodeStreetAddress;
  const bool place = k == kGeocodeStreetAddress || k == kGeocodeGeographic;
  const bool postal = k == kGeocodeStreetAddress || k == kGeocodePostalCode;
  std::int16_t *in = job->inputStates;
  in[kGeoFirm] = 0;
  in[kGeoStreet] = in[kGeoStreet2] = street;
  in[kGeoMunicipality] = in[kGeoCountrySubdivision] = place;
  in[kGeoCountrySecondarySubdivision] = in[kGeoMunicipalitySubdivision] = place && s;
  in[kGeoPostalCode] = in[kGeoSecondaryPostalCode] = postal;
  in[kGeoCountry] = in[kGeoInCountryCode] = 1;
  for (std::int16_t &state : job->outputStates) state = 1;
  job->outputStates[kGeoCountrySecondarySubdivision] = s;
  job->outputStates[kGeoMunicipalitySubdivision] = s;
}

}  // namespace cv
