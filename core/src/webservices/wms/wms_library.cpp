// Binding the WMS operations of the web-service library (wms_library.h).
#include "webservices/wms/wms_library.h"

#include "foundation/error_stack.h"
#include "webservices/web_service_library.h"
#include "foundation/message_ids.h"

namespace cv {

namespace {

WmsCalls g_calls{};

}  // namespace

// Resolved at every call: the library may be unloaded and loaded again (its clients with
// it), and an entry kept from before would point into nothing.
const WmsCalls *GetWmsCalls(bool post) {
  WmsCalls calls{};
  bool all = true;
#define CV_WMS_BIND(name)                                \
  calls.name = ResolveWebServiceEntry(#name);            \
  if (!calls.name) all = false;
  CV_WS_WMS_ENTRY_NAMES(CV_WMS_BIND)
#undef CV_WMS_BIND
  if (!all) {
    if (post) PostError(4, kMsgClientNotAvailable, "WMS", nullptr);
    return nullptr;
  }
  g_calls = calls;
  return &g_calls;
}

void *GetWmsClientPosting() {
  if (!GetWmsCalls()) return nullptr;
  void *client = CreateWmsClient();
  if (!client && !RetrieveWebServiceErrors(true)) PostError(4, kMsgClientNotAvailable, "WMS", nullptr);
  return client;
}

}  // namespace cv
