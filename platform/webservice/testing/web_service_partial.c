/* A web-service library for the binding's tests. Built twice: without temp_dir (which the
 * binding may do without), and also without NtInfoList_Destroy (which it may not). Every
 * entry answers failure; RetrieveErrors reports one error so a test sees which one loaded. */
#include <stddef.h>

#define CV_WEBSVC_LIBRARY
#include "platform/webservice/web_service_abi.h"

void SetVelRegKey(const char *root, const char *path) { (void)root; (void)path; }
int32_t RetrieveErrors(CvWsErrorCallback callback, void *context, int32_t clear) {
  (void)clear;
  if (callback) callback(context, 9999, "partial", 7, "", 0);
  return 1;
}
void ClearErrors(void) {}
void *CreateCVLXGMLImport(const char *file, int32_t mode) { (void)file; (void)mode; return NULL; }
void DestroyCVLXGMLImport(void **object) { if (object) *object = NULL; }
void *WMSClient_Create(const char *supportFile, const char *imageFormats) { (void)supportFile; (void)imageFormats; return NULL; }
void WMSClient_Destroy(void **object) { if (object) *object = NULL; }
void *WFSClient_Create(const char *supportFile) { (void)supportFile; return NULL; }
void WFSClient_Destroy(void **object) { if (object) *object = NULL; }
void WFSGetFeatureXml_Destroy(void **object) { if (object) *object = NULL; }
void *WFSFilter_Create(const void *copyFrom) { (void)copyFrom; return NULL; }
void WFSFilter_Destroy(void **object) { if (object) *object = NULL; }
/* A client that only keeps what it was given, for the tests to read back. */
static int32_t g_timeouts[3] = {0, 0, 0};
static int g_client = 0;
void *GeocodeClientFactory_Create(const char *supportFile) { (void)supportFile; return &g_client; }
__attribute__((visibility("default"))) void TestGivenTimeouts(int32_t out[3]) {
  out[0] = g_timeouts[0];
  out[1] = g_timeouts[1];
  out[2] = g_timeouts[2];
}
void GeocodeClientFactory_Destroy(void **object) { if (object) *object = NULL; }
void *RoutingClientFactory_Create(const char *supportFile) { (void)supportFile; return NULL; }
void RoutingClientFactory_Destroy(void **object) { if (object) *object = NULL; }
void *NtInfoList_Create(const char *text1, const char *text2) { (void)text1; (void)text2; return NULL; }
#ifndef CV_WS_LEAVE_OUT_ENTRY
void NtInfoList_Destroy(void **object) { if (object) *object = NULL; }
#endif
void *WFSTransactionRequest_Create(void *wfsClient, const char *text1, const char *text2) {
  (void)wfsClient; (void)text1; (void)text2;
  return NULL;
}
void WFSTransactionRequest_Destroy(void **object) { if (object) *object = NULL; }
void WSClient_SetTimeouts(void *client, int32_t connect, int32_t idle, int32_t total) {
  (void)client;
  g_timeouts[0] = connect;
  g_timeouts[1] = idle;
  g_timeouts[2] = total;
}
void *WSClient_ConnectionSettings(void *client) { (void)client; return NULL; }
void WSConnectionSettings_Set(void *settings, int32_t mode, const char *host, int32_t port, int32_t flag,
                              const char *noProxy) {
  (void)settings; (void)mode; (void)host; (void)port; (void)flag; (void)noProxy;
}
