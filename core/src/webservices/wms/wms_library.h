// The WMS operations of the web-service library, bound by name on first use
// (ResolveWebServiceEntry): one record of entry points, all or none.
#pragma once

#include "platform/webservice/web_service_abi.h"

namespace cv {

struct WmsCalls {
#define CV_WMS_CALL_FIELD(name) void *name;
  CV_WS_WMS_ENTRY_NAMES(CV_WMS_CALL_FIELD)
#undef CV_WMS_CALL_FIELD
};

// The entries, or null (with message 1812 posted when post is set) when the library or one
// of them is missing.
const WmsCalls *GetWmsCalls(bool post = true);
// The process-wide client made on first use; null with the errors posted.
void *GetWmsClientPosting();

template <typename Fn>
Fn WmsCall(void *entry) {
  return reinterpret_cast<Fn>(entry);
}

}  // namespace cv
