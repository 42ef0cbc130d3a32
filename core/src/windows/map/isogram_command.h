// The IsoGram command (menu command 425): drive-time or drive-distance regions around the
// points of a source table, asked of a routing service. The command takes an open isogram
// connection and the settings remembered for the session (by time, bands 5, 10 and 15
// minutes), picks the source and the target (dialog 6276), lets the settings dialog
// (10000) change the bands and the service's options, and composes two statements in one
// text, a Set Connection with the service options and a Create Object As IsoGram with the
// bands and their styles, which it runs as typed. The records the service made no regions
// for are reported afterwards.
#pragma once

#include <cstdint>

#include "objects/object_statement_builder.h"
#include "platform/framework/framework_app.h"

namespace cv {

// 1 when the statements ran or a dialog was cancelled (nothing runs then); 0 when no
// isogram connection is open or the statements failed (their errors stay on the error stack).
std::int16_t RunIsogramCommand(FwObject window);
// Forgets the remembered settings and the last source and target (tests).
void ForgetIsogramSettings();

}  // namespace cv
