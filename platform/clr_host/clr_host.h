// The managed-runtime host. The product hosts a managed runtime before anything else
// starts so that compiled programs can call methods of managed assemblies. Linux has no
// such runtime for this system: the host starts, hosts no managed add-ins, and stops.
// Tests make the start fail to exercise the failure path of the entry.
#pragma once

#include <cstdint>

namespace cv {

// True when the runtime runs; on failure the failure code is stored in *code.
bool StartClrHost(std::int32_t *code);
// True when a running host was stopped and deleted; false when there is none.
bool StopClrHost();
bool IsClrHostRunning();
// Makes the next starts fail with this code (0: starts succeed again).
void SetClrHostStartFailure(std::int32_t code);

}  // namespace cv
