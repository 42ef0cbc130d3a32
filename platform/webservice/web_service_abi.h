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

/* Geocoders speak the search API of the open geocoder most GIS tools support
 * (GET <address>/search ... format=jsonv2). One geocoder per server address and user,
 * shared: each create takes a reference that a release gives back. */
enum {
  /* Settings items (Geocode_SettingsGet / Geocode_SettingsSet). */
  CV_WS_SET_MATCH_STREET_NAME = 1, /* 1..7: the match flags, in the order of the clauses */
  CV_WS_SET_MATCH_POSTAL_CODE = 7,
  CV_WS_SET_DICTIONARY = 9,         /* 0 all, 1 address, 2 prefer address, 3 prefer user, 4 user */
  CV_WS_SET_FALLBACK_GEOGRAPHIC = 11,
  CV_WS_SET_FALLBACK_POSTAL = 12,
  CV_WS_SET_OFFSET_CENTER = 13,     /* a number and its unit keyword */
  CV_WS_SET_OFFSET_END = 15,
  CV_WS_SET_MIXED_CASE = 17,
  CV_WS_SET_CANDIDATES = 20,        /* candidates asked per address, negative: all */
  CV_WS_SET_CLOSE_MATCHES = 21,
  /* Address and candidate fields. */
  CV_WS_FIELD_COUNTRY = 1,
  CV_WS_FIELD_STREET = 2,
  CV_WS_FIELD_STREET2 = 3,
  CV_WS_FIELD_MUNICIPALITY = 4,
  CV_WS_FIELD_MUNICIPALITY_SUBDIVISION = 5,
  CV_WS_FIELD_COUNTRY_SUBDIVISION = 6,
  CV_WS_FIELD_COUNTRY_SECONDARY_SUBDIVISION = 7,
  CV_WS_FIELD_POSTAL_CODE = 8,
  CV_WS_FIELD_SECONDARY_POSTAL_CODE = 9,
  CV_WS_FIELD_PLACE_NAME = 10,
  CV_WS_FIELD_INTERSECTING_STREET = 11,
  CV_WS_FIELD_RESULT_CODE = 12,     /* candidates only: "S" and the precision, 1 address .. 6 country */
  CV_WS_FIELD_ATTRIBUTE = 13        /* candidates only: a named attribute of the answer */
};

typedef void *(*CvWsGeocoderCreateFn)(void *client, const char *url, const char *user, const char *password,
                                      int32_t limit);
typedef void (*CvWsGeocoderReleaseFn)(void *client, void *geocoder);
/* 1 with the geocoder's batch limit and least candidate count, 0 when it gives none. */
typedef int32_t (*CvWsGeocoderLimitsFn)(void *geocoder, int32_t *batchLimit, int32_t *minCandidates);
typedef void *(*CvWsSettingsCreateFn)(void *client);
typedef void *(*CvWsSettingsCloneFn)(void *client, const void *settings);
typedef void (*CvWsSettingsReleaseFn)(void *client, void *settings);
/* 1 with the item's number (and unit text for the offsets), 0 for an unknown item. */
typedef int32_t (*CvWsSettingsGetFn)(const void *settings, int32_t item, double *number, char *text,
                                     int32_t textSize);
typedef int32_t (*CvWsSettingsSetFn)(void *settings, int32_t item, double number, const char *text);
typedef int32_t (*CvWsPassThroughAddFn)(void *settings, const char *name, const char *value);
typedef int32_t (*CvWsPassThroughCountFn)(const void *settings);
typedef int32_t (*CvWsPassThroughGetFn)(const void *settings, int32_t index, char *name, int32_t nameSize,
                                        char *value, int32_t valueSize);
/* A request takes a copy of the settings. */
typedef void *(*CvWsRequestCreateFn)(void *client, const void *settings);
typedef void (*CvWsRequestReleaseFn)(void *client, void *request);
typedef void *(*CvWsAddressCreateFn)(void *client, const char *country);
typedef int32_t (*CvWsAddressSetFn)(void *address, int32_t field, const char *text);
/* The request takes the address over (also when it fails). */
typedef int32_t (*CvWsRequestAddFn)(void *request, void *address);
/* One exchange per address of the request; null when none could be made (errors stored). */
typedef void *(*CvWsGeocodeFn)(void *geocoder, void *request);
typedef int32_t (*CvWsResponseCountFn)(const void *response);
/* The address's candidate count, -1 when its exchange failed (its error stored). */
typedef int32_t (*CvWsCandidateCountFn)(const void *response, int32_t address);
typedef int32_t (*CvWsCleanMatchFn)(const void *response, int32_t address);
/* 1 with longitude, latitude and the coordinate-system text; 0 for a candidate without a
 * point (an error stored only when the text was asked for: without it the call asks
 * whether there is a point). */
typedef int32_t (*CvWsCandidateLocationFn)(const void *response, int32_t address, int32_t candidate,
                                           double *x, double *y, char *coordsys, int32_t size);
/* 1 with the field's text ("" when the answer has none); key names an attribute. */
typedef int32_t (*CvWsCandidateFieldFn)(const void *response, int32_t address, int32_t candidate, int32_t field,
                                        const char *key, char *text, int32_t size);
typedef void (*CvWsResponseReleaseFn)(void *client, void *response);
/* The countries a geocoder serves for a geocode kind (0 address, 1 postal code, 4
   geographic): asks the server's status (its description kept) and answers the country
   count, -1 when the server could not say (errors stored). */
typedef int32_t (*CvWsGeocoderCountriesFn)(void *geocoder, int32_t kind);
/* The description of the server's last status answer (empty before one); its length. */
typedef int32_t (*CvWsGeocoderDescriptionFn)(const void *geocoder, char *text, int32_t size);
/* Country `index` of the list: its name, alpha-2 and alpha-3 codes and up to `most` of the
   geocode kinds it offers; answers the kind count, -1 past the list. */
typedef int32_t (*CvWsGeocoderCountryFn)(const void *geocoder, int32_t index, char *name, int32_t nameSize,
                                         char *alpha2, char *alpha3, int32_t *kinds, int32_t most);

/* ---- WMS client ----
 * The client (WMSClient_Create: the server-list file, the image formats it prefers) keeps
 * the servers it connected to and its server list; servers and layers belong to it and are
 * never destroyed by the caller. Requests are the caller's (WMS_Request_Destroy). Texts are
 * copied into the caller's buffer (cut to size - 1); the text calls give the full length or
 * -1. Extents are x1, y1, x2, y2 in the request's SRS, east-west first. */
enum {
  CV_WS_ERR_WMS_EXCEPTION = 609,    /* text 1 the address, text 2 the server's exception text */
  CV_WS_ERR_WMS_CAPABILITIES = 610, /* text 1 the address, text 2 what is wrong */
  CV_WS_ERR_WMS_NOT_IMAGE = 611,    /* text 1 the address, text 2 the start of the answer */
  CV_WS_ERR_WMS_DESCRIPTION = 612,  /* text 1 the file, text 2 what is wrong */
  CV_WS_ERR_WMS_ADDRESS_TAKEN = 613,/* text 1 the address */
  CV_WS_ERR_WMS_NOT_QUERYABLE = 614,/* text 1 the address: no chosen layer answers feature information */
  CV_WS_ERR_WFS_REFUSED = 616,      /* text 1 the address, text 2 the server's words: a transaction refused */
  CV_WS_ERR_WFS_NOT_ALL = 617       /* text 1 the address, text 2 "made / sent": a transaction made fewer changes */
};

enum { CV_WMS_SERVER_ADDRESS = 0, CV_WMS_SERVER_TITLE = 1, CV_WMS_SERVER_ABSTRACT = 2, CV_WMS_SERVER_NOTE = 3,
       CV_WMS_SERVER_VERSION = 4 };
enum { CV_WMS_LAYER_NAME = 0, CV_WMS_LAYER_TITLE = 1, CV_WMS_LAYER_ABSTRACT = 2 };
enum { CV_WMS_LAYER_REQUESTABLE = 1, CV_WMS_LAYER_QUERYABLE = 2 };
enum { CV_WMS_REQUEST_SRS = 0, CV_WMS_REQUEST_FORMAT = 1, CV_WMS_REQUEST_ADDRESS = 2,
       CV_WMS_REQUEST_EXTENSION = 3 };

#define CV_WS_WMS_ENTRY_NAMES(X)                                                                  \
  X(WMS_ConnectServer) X(WMS_ServerText) X(WMS_ServerLayerCount) X(WMS_ServerLayer)              \
  X(WMS_ServerFindLayer) X(WMS_LayerDepth) X(WMS_LayerText) X(WMS_LayerFlags)                     \
  X(WMS_LayerStyleCount) X(WMS_LayerStyleText) X(WMS_ServerFormatCount) X(WMS_ServerFormatText)   \
  X(WMS_ServerDefaultFormat) X(WMS_Request_Create) X(WMS_Request_Load) X(WMS_Request_Save)        \
  X(WMS_Request_Destroy) X(WMS_Request_AddLayer) X(WMS_Request_RemoveLayer) X(WMS_Request_MoveLayer) \
  X(WMS_Request_LayerCount) X(WMS_Request_LayerText) X(WMS_Request_SetLayerStyle)                \
  X(WMS_Request_SrsCount) X(WMS_Request_SrsText) X(WMS_Request_Text) X(WMS_Request_SetText)       \
  X(WMS_Request_Transparent) X(WMS_Request_SetTransparent) X(WMS_Request_Background)              \
  X(WMS_Request_SetBackground) X(WMS_Request_Bounds) X(WMS_Request_Queryable) X(WMS_Request_GetMap) \
  X(WMS_Request_GetFeatureInfo) X(WMS_Request_MapAddress) X(WMS_ServerList_Count)                 \
  X(WMS_ServerList_Text) X(WMS_ServerList_Numbers) X(WMS_ServerList_Add) X(WMS_ServerList_Remove)  \
  X(WMS_ServerList_Set) X(WMS_ServerList_Default) X(WMS_ServerList_SetDefault) X(WMS_ServerList_Save)

typedef void *(*CvWmsConnectServerFn)(void *client, const char *address);
typedef int32_t (*CvWmsObjectTextFn)(void *object, int32_t which, char *buffer, int32_t size);
typedef int32_t (*CvWmsCountFn)(void *object);
typedef void *(*CvWmsItemFn)(void *object, int32_t index);
typedef void *(*CvWmsFindLayerFn)(void *server, const char *name);
typedef int32_t (*CvWmsItemTextFn)(void *object, int32_t index, int32_t which, char *buffer, int32_t size);
typedef int32_t (*CvWmsIndexTextFn)(void *object, int32_t index, char *buffer, int32_t size);
typedef void *(*CvWmsRequestCreateFn)(void *server);
typedef void *(*CvWmsRequestLoadFn)(void *client, const char *path);
typedef int32_t (*CvWmsRequestSaveFn)(void *request, const char *path);
typedef int32_t (*CvWmsRequestAddLayerFn)(void *request, void *layer, const char *style);
typedef int32_t (*CvWmsIndexFn)(void *object, int32_t index);
typedef int32_t (*CvWmsMoveFn)(void *request, int32_t index, int32_t up);
typedef int32_t (*CvWmsSetLayerStyleFn)(void *request, int32_t index, const char *style);
typedef int32_t (*CvWmsSetTextFn)(void *request, int32_t which, const char *text);
typedef int32_t (*CvWmsSetNumberFn)(void *request, uint32_t value);
typedef uint32_t (*CvWmsNumberFn)(void *request);
typedef int32_t (*CvWmsBoundsFn)(void *request, int32_t own, double out[4]);
typedef int32_t (*CvWmsGetMapFn)(void *request, const double extent[4], int32_t width, int32_t height,
                                 const char *path, int32_t *widthOut, int32_t *heightOut);
typedef int32_t (*CvWmsGetFeatureInfoFn)(void *request, const double extent[4], int32_t width, int32_t height,
                                         int32_t x, int32_t y, const char *path);
typedef int32_t (*CvWmsMapAddressFn)(void *request, const double extent[4], int32_t width, int32_t height,
                                     char *buffer, int32_t size);
/* Server list numbers: connect, send, receive time-outs, two size limits (-1 = the defaults). */
typedef int32_t (*CvWmsServerListNumbersFn)(void *client, int32_t index, int32_t numbers[5]);
typedef int32_t (*CvWmsServerListAddFn)(void *client, const char *address, const char *name,
                                        const int32_t numbers[5]);
typedef int32_t (*CvWmsServerListSetFn)(void *client, int32_t index, const char *name, const char *address,
                                        const int32_t numbers[5]);

#ifdef CV_WEBSVC_LIBRARY
CV_WS_EXPORT void *WMS_ConnectServer(void *client, const char *address);
CV_WS_EXPORT int32_t WMS_ServerText(void *server, int32_t which, char *buffer, int32_t size);
CV_WS_EXPORT int32_t WMS_ServerLayerCount(void *server);
CV_WS_EXPORT void *WMS_ServerLayer(void *server, int32_t index);
CV_WS_EXPORT void *WMS_ServerFindLayer(void *server, const char *name);
CV_WS_EXPORT int32_t WMS_LayerDepth(void *layer);
CV_WS_EXPORT int32_t WMS_LayerText(void *layer, int32_t which, char *buffer, int32_t size);
CV_WS_EXPORT int32_t WMS_LayerFlags(void *layer);
CV_WS_EXPORT int32_t WMS_LayerStyleCount(void *layer);
CV_WS_EXPORT int32_t WMS_LayerStyleText(void *layer, int32_t index, int32_t which, char *buffer, int32_t size);
CV_WS_EXPORT int32_t WMS_ServerFormatCount(void *server);
CV_WS_EXPORT int32_t WMS_ServerFormatText(void *server, int32_t index, char *buffer, int32_t size);
CV_WS_EXPORT int32_t WMS_ServerDefaultFormat(void *server);
CV_WS_EXPORT void *WMS_Request_Create(void *server);
CV_WS_EXPORT void *WMS_Request_Load(void *client, const char *path);
CV_WS_EXPORT int32_t WMS_Request_Save(void *request, const char *path);
CV_WS_EXPORT void WMS_Request_Destroy(void **request);
CV_WS_EXPORT int32_t WMS_Request_AddLayer(void *request, void *layer, const char *style);
CV_WS_EXPORT int32_t WMS_Request_RemoveLayer(void *request, int32_t index);
CV_WS_EXPORT int32_t WMS_Request_MoveLayer(void *request, int32_t index, int32_t up);
CV_WS_EXPORT int32_t WMS_Request_LayerCount(void *request);
CV_WS_EXPORT int32_t WMS_Request_LayerText(void *request, int32_t index, int32_t which, char *buffer, int32_t size);
CV_WS_EXPORT int32_t WMS_Request_SetLayerStyle(void *request, int32_t index, const char *style);
CV_WS_EXPORT int32_t WMS_Request_SrsCount(void *request);
CV_WS_EXPORT int32_t WMS_Request_SrsText(void *request, int32_t index, char *buffer, int32_t size);
CV_WS_EXPORT int32_t WMS_Request_Text(void *request, int32_t which, char *buffer, int32_t size);
CV_WS_EXPORT int32_t WMS_Request_SetText(void *request, int32_t which, const char *text);
CV_WS_EXPORT uint32_t WMS_Request_Transparent(void *request);
CV_WS_EXPORT int32_t WMS_Request_SetTransparent(void *request, uint32_t on);
CV_WS_EXPORT uint32_t WMS_Request_Background(void *request);
CV_WS_EXPORT int32_t WMS_Request_SetBackground(void *request, uint32_t colour);
CV_WS_EXPORT int32_t WMS_Request_Bounds(void *request, int32_t own, double out[4]);
CV_WS_EXPORT int32_t WMS_Request_Queryable(void *request);
CV_WS_EXPORT int32_t WMS_Request_GetMap(void *request, const double extent[4], int32_t width, int32_t height,
                                        const char *path, int32_t *widthOut, int32_t *heightOut);
CV_WS_EXPORT int32_t WMS_Request_GetFeatureInfo(void *request, const double extent[4], int32_t width, int32_t height,
                                                int32_t x, int32_t y, const char *path);
CV_WS_EXPORT int32_t WMS_Request_MapAddress(void *request, const double extent[4], int32_t width, int32_t height,
                                            char *buffer, int32_t size);
CV_WS_EXPORT int32_t WMS_ServerList_Count(void *client);
CV_WS_EXPORT int32_t WMS_ServerList_Text(void *client, int32_t index, int32_t which, char *buffer, int32_t size);
CV_WS_EXPORT int32_t WMS_ServerList_Numbers(void *client, int32_t index, int32_t numbers[5]);
CV_WS_EXPORT int32_t WMS_ServerList_Add(void *client, const char *address, const char *name, const int32_t numbers[5]);
CV_WS_EXPORT int32_t WMS_ServerList_Remove(void *client, int32_t index);
CV_WS_EXPORT int32_t WMS_ServerList_Set(void *client, int32_t index, const char *name, const char *address,
                                        const int32_t numbers[5]);
CV_WS_EXPORT int32_t WMS_ServerList_Default(void *client);
CV_WS_EXPORT int32_t WMS_ServerList_SetDefault(void *client, int32_t index);
CV_WS_EXPORT int32_t WMS_ServerList_Save(void *client);
#endif

/* ---- Routing client: isogram services ----
 * A service is a routing server speaking the isochrone API of the open routing engine
 * (POST <address>/v2/isochrones/<profile>). One service per server address and user,
 * shared: each create takes a reference that a release gives back. The capabilities are
 * the defaults given at creation (the API publishes none). */
enum {
  CV_WS_ISO_MAX_TIME_MAJOR = 0, /* the eight capabilities, in this order */
  CV_WS_ISO_MAX_TIME = 1,
  CV_WS_ISO_TIME_UNIT = 2,      /* 1000 second, 1001 minute, 1002 hour */
  CV_WS_ISO_MAX_DISTANCE_MAJOR = 3,
  CV_WS_ISO_MAX_DISTANCE = 4,
  CV_WS_ISO_DISTANCE_CODE = 5,  /* 1 foot, 2 kilometre, 3 metre, 4 mile, 5 yard */
  CV_WS_ISO_MAX_BANDS = 6,
  CV_WS_ISO_MAX_BATCH = 7,
  CV_WS_ISO_CAPABILITY_COUNT = 8
};
typedef void *(*CvWsIsogramServiceCreateFn)(void *client, const char *url, const char *user, const char *password,
                                            const double *defaults);
typedef void (*CvWsIsogramServiceReleaseFn)(void *client, void *service);
/* 1 with the eight capabilities, 0 when the service gives none. */
typedef int32_t (*CvWsIsogramCapabilitiesFn)(const void *service, double *capabilities);
/* One request: the points as longitude/latitude pairs (WGS 84) and the band values, as
 * distances in the service distance code `unit` (distance != 0) or as times in the time unit
 * `unit` (1000..1002). `options` holds further members of the request's JSON object (or
 * null). The answer holds a region per point and band; null on failure (errors stored). */
typedef void *(*CvWsIsogramRegionsFn)(void *service, int32_t distance, int32_t unit, const double *values,
                                      int32_t bandCount, const double *points, int32_t pointCount,
                                      const char *options);
typedef int32_t (*CvWsIsogramRegionCountFn)(const void *answer);
/* 1 with the region's point and band indexes and its ring count (the outer ring first). */
typedef int32_t (*CvWsIsogramRegionFn)(const void *answer, int32_t region, int32_t *point, int32_t *band,
                                       int32_t *rings);
/* The ring's longitude/latitude pairs, valid while the answer lives; null past the rings. */
typedef const double *(*CvWsIsogramRingFn)(const void *answer, int32_t region, int32_t ring, int32_t *count);
typedef void (*CvWsIsogramAnswerReleaseFn)(void *answer);

/* ---- WFS client ----
 * Features come to the caller one at a time through a callback: the feature id (may be
 * empty), its properties as (name, text) pairs in document order, and its geometry as
 * little-endian WKB (size 0: none) in the coordinates the server sent, east-west first.
 * A callback answering 0 stops the walk (the operation then fails). Server faults are
 * stored as CV_WS_ERR_BAD_ANSWER with the address and the server's text. */
typedef int32_t (*CvWfsFeatureFn)(void *user, const char *fid, int32_t count, const char *const *names,
                                  const char *const *values, const uint8_t *wkb, int32_t wkbSize);
/* A property of a feature type: its name, its schema type ("string", "int", "double",
 * "date", "boolean", or a GML geometry type), its declared length (0 none). */
typedef int32_t (*CvWfsPropertyFn)(void *user, const char *name, const char *type, int32_t length);
/* A feature type of a server's capabilities: name, title, default SRS. */
typedef int32_t (*CvWfsTypeFn)(void *user, const char *name, const char *title, const char *srs);
/* An id a transaction's inserts were given: the handle of its insert when the answer names
 * it (empty otherwise), in the answer's order. */
typedef int32_t (*CvWfsInsertedFn)(void *user, const char *handle, const char *fid);

enum { CV_WFS_TRANSACTIONAL = 1 };

#define CV_WS_WFS_ENTRY_NAMES(X)                                                                  \
  X(WFS_Capabilities) X(WFS_DescribeFeatureType) X(WFS_GetFeatures) X(WFS_ReadFeatures)          \
  X(WFS_Transaction) X(WFS_SetProgress) X(WFS_GetFeaturesQuery)

/* Capabilities: each feature type to fn; answers the flags (CV_WFS_TRANSACTIONAL) or -1. */
typedef int32_t (*CvWfsCapabilitiesFn)(void *client, const char *address, const char *version, CvWfsTypeFn fn,
                                       void *user);
typedef int32_t (*CvWfsDescribeFn)(void *client, const char *address, const char *version, const char *typeName,
                                   CvWfsPropertyFn fn, void *user);
/* GetFeature: maxFeatures 0 for all; bbox (x1, y1, x2, y2 in srs) or null. 1 or 0. */
typedef int32_t (*CvWfsGetFeaturesFn)(void *client, const char *address, const char *version, const char *typeName,
                                      const char *srs, int32_t maxFeatures, const double *bbox, CvWfsFeatureFn fn,
                                      void *user);
/* The features of a GML document in memory (a GetFeature answer or a GML file). 1 or 0. */
typedef int32_t (*CvWfsReadFeaturesFn)(const char *document, int32_t size, CvWfsFeatureFn fn, void *user);
/* Posts a Transaction document; 1 when the server took all of it, each new id to fn. */
typedef int32_t (*CvWfsTransactionFn)(void *client, const char *address, const char *document,
                                      CvWfsInsertedFn fn, void *user);
/* Progress of the client's exchanges: fn is called while an answer comes in (bytes so far,
 * bytes expected or 0); answering 0 stops the exchange, which then fails. fn 0: none. */
typedef int32_t (*CvWfsProgressFn)(void *user, int64_t received, int64_t expected);
typedef void (*CvWfsSetProgressFn)(void *client, CvWfsProgressFn fn, void *user);
/* GetFeatures with a query: properties the property names to fetch, one a line (null or
 * empty: all); filter rows "property TAB operator TAB value", one a line, all of which must
 * hold (operators = <> < > <= >= like, like with * and ? as wild cards), sent as an OGC
 * filter together with the extent (on geometryName) when both are given. */
typedef int32_t (*CvWfsGetFeaturesQueryFn)(void *client, const char *address, const char *version,
                                           const char *typeName, const char *srs, int32_t maxFeatures,
                                           const double *bbox, const char *geometryName, const char *properties,
                                           const char *filter, CvWfsFeatureFn fn, void *user);

#ifdef CV_WEBSVC_LIBRARY
CV_WS_EXPORT int32_t WFS_Capabilities(void *client, const char *address, const char *version, CvWfsTypeFn fn,
                                      void *user);
CV_WS_EXPORT int32_t WFS_DescribeFeatureType(void *client, const char *address, const char *version,
                                             const char *typeName, CvWfsPropertyFn fn, void *user);
CV_WS_EXPORT int32_t WFS_GetFeatures(void *client, const char *address, const char *version, const char *typeName,
                                     const char *srs, int32_t maxFeatures, const double *bbox, CvWfsFeatureFn fn,
                                     void *user);
CV_WS_EXPORT void WFS_SetProgress(void *client, CvWfsProgressFn fn, void *user);
CV_WS_EXPORT int32_t WFS_GetFeaturesQuery(void *client, const char *address, const char *version,
                                          const char *typeName, const char *srs, int32_t maxFeatures,
                                          const double *bbox, const char *geometryName, const char *properties,
                                          const char *filter, CvWfsFeatureFn fn, void *user);
CV_WS_EXPORT int32_t WFS_ReadFeatures(const char *document, int32_t size, CvWfsFeatureFn fn, void *user);
CV_WS_EXPORT int32_t WFS_Transaction(void *client, const char *address, const char *document, CvWfsInsertedFn fn,
                                     void *user);
#endif

#ifdef __cplusplus
}
#endif

#endif
