// The clients this build of the library does not hold yet answer null and leave "not
// built" in the error store. The WMS and WFS clients' entries are weak: its own file, when linked
// in, takes their place.
#include "platform/webservice/web_service_abi.h"
#include "ws_errors.h"

namespace {

void *NotBuilt(const char *what) {
  cvws::StoreError(CV_WS_ERR_NOT_BUILT, what, "");
  return nullptr;
}

void Clear(void **object) {
  if (object) *object = nullptr;
}

}  // namespace

extern "C" {

__attribute__((weak)) void *WMSClient_Create(const char *, const char *) { return NotBuilt("WMS"); }
__attribute__((weak)) void WMSClient_Destroy(void **object) { Clear(object); }
__attribute__((weak)) void *WFSClient_Create(const char *) { return NotBuilt("WFS"); }
__attribute__((weak)) void WFSClient_Destroy(void **object) { Clear(object); }
void WFSGetFeatureXml_Destroy(void **object) { Clear(object); }
void *WFSFilter_Create(const void *) { return NotBuilt("WFS"); }
void WFSFilter_Destroy(void **object) { Clear(object); }
void *WFSTransactionRequest_Create(void *, const char *, const char *) { return NotBuilt("WFS"); }
void WFSTransactionRequest_Destroy(void **object) { Clear(object); }
void *CreateCVLXGMLImport(const char *, int32_t) { return NotBuilt("GML"); }
void DestroyCVLXGMLImport(void **object) { Clear(object); }
void *NtInfoList_Create(const char *, const char *) { return NotBuilt("DatumConversions"); }
void NtInfoList_Destroy(void **object) { Clear(object); }

}
