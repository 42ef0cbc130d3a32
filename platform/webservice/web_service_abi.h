/* The web-service library bin/cvwebsvc.so: the geocoding, WMS, WFS and routing clients
 * and the GML importer, loaded by the program from its own folder on first use
 * (core/src/webservices) and bound by name. Only C crosses: every object is an opaque
 * handle made and destroyed by the library; texts are UTF-8, zero-terminated.
 *
 * Failures come back as null or 0; the error stays in the library's error store (code,
 * text 1, text 2) until RetrieveErrors reads it. */
#ifndef CV_WEB_SERVICE_ABI_H
#define CV_WEB_SERVICE_ABI_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* ---- Common part: the library, its errors and its clients ---- */

/* Error codes the library stores (the program turns them into its messages). */
enum {
  CV_WS_ERR_NO_MEMORY = 1,
  CV_WS_ERR_FILE_NOT_FOUND = 2,
  /* HTTP exchanges, for every client: text 1 the address, text 2 the detail. */
  CV_WS_ERR_CONNECT = 601,     /* the server could not be reached */
  CV_WS_ERR_TIMEOUT = 602,     /* no answer within the time-out */
  CV_WS_ERR_HTTP_STATUS = 603, /* text 2 the status code */
  CV_WS_ERR_BAD_ANSWER = 604,  /* the answer could not be read */
  CV_WS_ERR_TRANSFER = 605,    /* any other transfer failure */
  CV_WS_ERR_BAD_ARGUMENT = 606,
  CV_WS_ERR_TOO_MANY = 607,    /* the answer holds more than was asked */
  CV_WS_ERR_NOT_BUILT = 608    /* text 1 a client this build of the library does not hold */
};

/* Called once per stored error, oldest first. */
typedef void (*CvWsErrorCallback)(void *context, int32_t code, const char *text1, int32_t length1,
                                  const char *text2, int32_t length2);

/* Where the program keeps its settings (root, key path); given once after loading. */
typedef void (*CvWsSetVelRegKeyFn)(const char *root, const char *path);
/* Hands each stored error to the callback; a non-zero clear empties the store afterwards.
 * 1 when there were any. */
typedef int32_t (*CvWsRetrieveErrorsFn)(CvWsErrorCallback callback, void *context, int32_t clear);
typedef void (*CvWsClearErrorsFn)(void);
/* The folder the library may write temporary files into (optional entry). */
typedef void (*CvWsTempDirFn)(const char *folder);

/* Clients. Every client takes its time-outs and has a connection-settings object. */
typedef void *(*CvWsWmsClientCreateFn)(const char *supportFile, const char *imageFormats);
typedef void *(*CvWsClientCreateFn)(const char *supportFile);
/* Destroys the object the pointer holds and clears the pointer. */
typedef void (*CvWsDestroyFn)(void **object);

/* Time-outs in seconds, -1 for the library's own: connect (reaching the server), idle (no
 * byte of the answer arrives for that long) and total (the whole exchange). */
typedef void (*CvWsClientSetTimeoutsFn)(void *client, int32_t connect, int32_t idle, int32_t total);
/* The client's connection settings (owned by the client), null when it has none. */
typedef void *(*CvWsClientConnectionSettingsFn)(void *client);
/* Proxy: mode 0 direct, 1 the system's (environment), 3 the given host and port; the flag
 * sends addresses of this machine through the proxy too; the last text lists the hosts
 * reached directly (comma-separated). */
typedef void (*CvWsConnectionSettingsSetFn)(void *settings, int32_t mode, const char *host,
                                             int32_t port, int32_t flag, const char *noProxy);

/* GML import and the objects of the WFS and datum-grid users. */
typedef void *(*CvWsGmlImportCreateFn)(const char *file, int32_t mode);
typedef void *(*CvWsWfsFilterCreateFn)(const void *copyFrom);
typedef void *(*CvWsWfsTransactionCreateFn)(void *wfsClient, const char *text1, const char *text2);
typedef void *(*CvWsNtInfoListCreateFn)(const char *text1, const char *text2);

#define CV_WS_COMMON_ENTRY_NAMES(X)                                             \
  X(SetVelRegKey) X(RetrieveErrors) X(ClearErrors) X(CreateCVLXGMLImport)      \
  X(DestroyCVLXGMLImport) X(WMSClient_Create) X(WMSClient_Destroy)             \
  X(WFSClient_Create) X(WFSClient_Destroy) X(WFSGetFeatureXml_Destroy)         \
  X(WFSFilter_Create) X(WFSFilter_Destroy) X(GeocodeClientFactory_Create)      \
  X(GeocodeClientFactory_Destroy) X(RoutingClientFactory_Create)               \
  X(RoutingClientFactory_Destroy) X(NtInfoList_Create) X(NtInfoList_Destroy)   \
  X(WFSTransactionRequest_Create) X(WFSTransactionRequest_Destroy)             \
  X(WSClient_SetTimeouts) X(WSClient_ConnectionSettings) X(WSConnectionSettings_Set)

#ifdef CV_WEBSVC_LIBRARY
#define CV_WS_EXPORT __attribute__((visibility("default")))
CV_WS_EXPORT void SetVelRegKey(const char *root, const char *path);
CV_WS_EXPORT int32_t RetrieveErrors(CvWsErrorCallback callback, void *context, int32_t clear);
CV_WS_EXPORT void ClearErrors(void);
CV_WS_EXPORT void temp_dir(const char *folder);
CV_WS_EXPORT void *CreateCVLXGMLImport(const char *file, int32_t mode);
CV_WS_EXPORT void DestroyCVLXGMLImport(void **object);
CV_WS_EXPORT void *WMSClient_Create(const char *supportFile, const char *imageFormats);
CV_WS_EXPORT void WMSClient_Destroy(void **object);
CV_WS_EXPORT void *WFSClient_Create(const char *supportFile);
CV_WS_EXPORT void WFSClient_Destroy(void **object);
CV_WS_EXPORT void WFSGetFeatureXml_Destroy(void **object);
CV_WS_EXPORT void *WFSFilter_Create(const void *copyFrom);
CV_WS_EXPORT void WFSFilter_Destroy(void **object);
CV_WS_EXPORT void *GeocodeClientFactory_Create(const char *supportFile);
CV_WS_EXPORT void GeocodeClientFactory_Destroy(void **object);
CV_WS_EXPORT void *RoutingClientFactory_Create(const char *supportFile);
CV_WS_EXPORT void RoutingClientFactory_Destroy(void **object);
CV_WS_EXPORT void *NtInfoList_Create(const char *text1, const char *text2);
CV_WS_EXPORT void NtInfoList_Destroy(void **object);
CV_WS_EXPORT void *WFSTransactionRequest_Create(void *wfsClient, const char *text1, const char *text2);
CV_WS_EXPORT void WFSTransactionRequest_Destroy(void **object);
CV_WS_EXPORT void WSClient_SetTimeouts(void *client, int32_t connect, int32_t idle, int32_t total);
CV_WS_EXPORT void *WSClient_ConnectionSettings(void *client);
CV_WS_EXPORT void WSConnectionSettings_Set(void *settings, int32_t mode, const char *host, int32_t port,
                                           int32_t flag, const char *noProxy);
#endif

/* ---- Geocoding client ---- */

/* Asks the user for a login to a server: 1 with user and password filled, 0 declined. */
typedef int32_t (*CvWsAuthenticateFn)(const char *server, char *user, int32_t userSize, char *password,
                                      int32_t passwordSize);
/* Gives the client the authenticator (null takes it away). */
typedef void (*CvWsSetAuthenticatorFn)(void *client, CvWsAuthenticateFn authenticate);

#ifdef __cplusplus
}
#endif

#endif
