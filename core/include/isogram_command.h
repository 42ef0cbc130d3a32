// The IsoGram command: drive-time or drive-distance regions around the points of a source
// table, asked of a routing service. The command picks the source and the target (dialog
// 6276), takes the isogram settings remembered for the session (by time, bands 5, 10 and
// 15 minutes, until the service's options dialog changes them) and composes two
// statements in one text, a Set Connection with the service options and a Create Object
// As IsoGram with the bands and their styles, which it runs as typed. The service itself
// comes with the web services: until then the statements answer "not available yet".
#pragma once

#include <cstdint>

#include "object_statement_builder.h"
#include "platform/framework/framework_app.h"

namespace cv {

// 1 when the statements ran or a dialog was cancelled (nothing runs then); 0 when the
// statements failed (their errors stay on the error stack).
std::int16_t RunIsogramCommand(FwObject window);
// Forgets the remembered settings and the last source and target (tests).
void ForgetIsogramSettings();

}  // namespace cv
