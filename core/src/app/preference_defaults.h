// The defaults of the preference record, which the shell fills from the styles, fonts and
// support folders of the layers above the record (settings/preferences.h), and the record's
// form of a font.
#pragma once

// The record's form of a font.
#include "render/preference_font.h"

namespace cv {

// The measurement system: 1 when the defaults are metric. The registry value "iMeasure"
// under the current user's "Control Panel\International" decides when present (0 is
// metric); otherwise the locale's territory does (see MeasureIsMetricForLocale).
bool PreferencesUseMetric();
// For a locale name such as "en_US.UTF-8": false for the C/POSIX locale and the
// territories that measure in inches and miles (US, LR, MM), true for any other.
bool MeasureIsMetricForLocale(const char *localeName);

// Fills every default of `record` (kPreferenceRecordSize bytes, zeroed by the caller).
void SetDefaultPreferences(unsigned char *record);
void SetDefaultPreferences(unsigned char *record, bool metric);
void SetDefaultWebServicePrefs(unsigned char *section15, bool metric);

}  // namespace cv
