/* The raster engine's interface: the records and the table of operations that the engine
 * library (bin/cvraster.so, built from platform/raster/) hands to the program, included by
 * both sides. The library and the program may carry different C++ runtimes, so only plain C
 * crosses: records, C strings, callbacks; nothing is thrown and nothing allocated on one side
 * is freed on the other except through an operation made for it (freeGeoInfo).
 *
 * The library exports one function, CreateRasterEngine (C linkage, no arguments), which
 * answers the engine: a table of operations whose position in the table is the operation's
 * number. Results are non-zero for success unless a comment says otherwise; after a failure
 * lastError tells why (CvRasterError). An image handle is the engine's own pointer. */
#ifndef CV_RASTER_ENGINE_ABI_H
#define CV_RASTER_ENGINE_ABI_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define CV_RASTER_ENGINE_VERSION 2
#define CV_RASTER_INFO_TAG 0xCCCC
/* The largest open-dialog filter the engine writes (the buffer size is clamped to it). */
#define CV_RASTER_FILTER_MAX 1024

/* The image kinds of the info record. */
enum CvRasterImageType {
  CV_RASTER_TYPE_PALETTE = 1, /* 8 bits through a colour table */
  CV_RASTER_TYPE_GREY = 2,    /* 8 bits of grey (also a stretched grid of numbers) */
  CV_RASTER_TYPE_RGB = 3,     /* 24 bits (and more bands) */
  CV_RASTER_TYPE_BITMAP = 4   /* 1 bit */
};

/* Why the last operation of an image failed (0: it did not). */
enum CvRasterError {
  CV_RASTER_OK = 0,
  CV_RASTER_ERROR_OPEN = 1,      /* not a readable image */
  CV_RASTER_ERROR_READ = 2,      /* the image's data could not be read */
  CV_RASTER_ERROR_ARGUMENT = 3,  /* a rectangle, point or record the engine cannot use */
  CV_RASTER_ERROR_STOPPED = 4,   /* drawing stopped by the break callback */
  CV_RASTER_ERROR_TOO_LARGE = 5, /* more memory than the image cache allows */
  CV_RASTER_ERROR_UNSUPPORTED = 6
};

typedef struct CvRasterInfo {
  int32_t tag; /* the caller sets CV_RASTER_INFO_TAG */
  int32_t width, height;
  int32_t type; /* CvRasterImageType */
} CvRasterInfo;

typedef struct CvRasterRect {
  int32_t left, top, right, bottom; /* right and bottom exclusive */
} CvRasterRect;

typedef struct CvRasterPoint {
  int32_t x, y;
} CvRasterPoint;

/* A warp mesh: a regular grid of columns x rows cells over displayBounds (device pixels);
 * its vertex block holds (columns + 1) x (rows + 1) device points (x, y doubles, row by row)
 * followed by as many image points. Inside a cell, the image position of a device pixel is
 * the bilinear interpolation of the cell's four corner image points. */
typedef struct CvRasterWarpMesh {
  int32_t displayBounds[4]; /* min x, min y, max x, max y */
  int32_t columns, rows;
  int32_t source[4];        /* the image rectangle covered */
  int32_t clip[4];          /* the device rectangle being drawn */
  int32_t reprojection;
  int32_t resampling;       /* CvRasterResampling */
} CvRasterWarpMesh;

enum CvRasterResampling { CV_RASTER_CUBIC = 0, CV_RASTER_NEAREST = 1 };

/* Grid images. The grid engine (bin/cvgrid.so) opens the grid file and hands over its raster
 * object, the CvGridRaster record of platform/grid_engine/grid_engine_abi.h, which carries all
 * that drawing needs: the file, the no-value, the colour inflections, the display mode and how
 * cells without value look. The two libraries never call each other; the program passes the
 * record along:
 *   21 gridProvider: the provider the grid engine's open is given;
 *   22 attachGrid:   the slot holds the CvGridRaster; the engine opens the grid's file for its
 *                    values and writes its own image handle into the slot;
 *   24 prepareGrid:  takes the record's inflections, display mode and null display (again
 *                    after every change of them; drawing never reads the record itself);
 *   25 / 26:         bracket a change of the grid's display;
 *   23 releaseGrid:  forgets the record and closes the file, before the grid engine closes the
 *                    grid; 31 detachGrid then frees the image handle.
 * Cells are drawn nearest-neighbour (values are never blended across cells). The display
 * mode (grid engine slot 3) picks how values between two inflections are coloured: */
enum CvRasterGridDisplayMode {
  CV_RASTER_GRID_BLEND = 0, /* blended between the two inflections' colours */
  CV_RASTER_GRID_STEPS = 1  /* the colour of the inflection at or below the value */
};
/* A classified grid whose file has a colour table takes each class's colour from it. */
#define CV_RASTER_GRID_PROVIDER_TAG 0x43565250 /* "CVRP" */

/* Non-zero when the user asked drawing to stop; polled once per block of rows. */
typedef int (*CvRasterBreakPoll)(void);

/* One drawing: the source rectangle of the image drawn over the destination rectangle,
 * written into pixels (0xAARRGGBB, not premultiplied, top row first; width x height of the
 * destination, rows stride pixels apart). Pixels the image does not cover, nodata pixels
 * and pixels of the transparent colour get alpha 0.
 *
 * Adjustments, in this order, on each colour channel v (0..255):
 *   grey:       v = (299 R + 587 G + 114 B) / 1000 for all three;
 *   contrast c (0..100, 50 neutral): f = c / 50 below 50, 50 / (100 - c) above (at most 50),
 *               v = 128 + (v - 128) * f;
 *   brightness b (0..100, 50 neutral): v = v + (b - 50) * 255 / 50;
 *   each clamped to 0..255; then alpha = alpha * request alpha / 255. */
typedef struct CvRasterDrawRequest {
  CvRasterRect source;        /* image pixels */
  CvRasterRect destination;   /* device pixels; the buffer's top-left is (left, top) */
  uint32_t *pixels;
  int32_t stride;             /* pixels per buffer row (>= destination width) */
  int32_t transparencyMode;   /* non-zero: transparentColour is drawn transparent */
  int32_t keep;               /* the caller's keep-background flag, passed through */
  uint32_t transparentColour; /* 0x00RRGGBB, compared with the image's own colour */
  const CvRasterWarpMesh *mesh;   /* null: plain scaling */
  const double *meshVertices;
  CvRasterBreakPoll breakPoll;    /* null: never stopped */
  int32_t outputOptions[3];       /* the window's output options, passed through */
  int32_t grey, contrast, brightness, alpha;
  int32_t resampling;             /* without a mesh; the mesh carries its own */
  /* Non-zero with rowsDone: pixels holds bandRows rows (at least 256) of the destination at a
   * time; each finished stretch of rows is handed to rowsDone (destination rows [first, first
   * + count), from the buffer's top) before the buffer is used again. Rows with nothing drawn
   * may be passed over. rowsDone returns 0 to stop the drawing (it then fails). */
  int32_t bandRows;
  int32_t (*rowsDone)(void *context, uint32_t *pixels, int32_t first, int32_t count);
  void *rowsContext;
} CvRasterDrawRequest;

/* A ground control point: an image position and the map position it stands for. */
typedef struct CvRasterGcp {
  double pixel, line;
  double x, y, z;
  char id[32];
} CvRasterGcp;

/* What an image file says of its place on the earth. */
typedef struct CvRasterGeoInfo {
  int32_t hasTransform;
  double transform[6]; /* x = t0 + px t1 + py t2, y = t3 + px t4 + py t5 */
  int32_t gcpCount;
  CvRasterGcp *gcps;
  char *wkt;           /* coordinate system as WKT ("" when none) */
} CvRasterGeoInfo;

/* The operations, in their numbered order. "slot" points of the image handle: the engine
 * writes a new handle there (open) or clears it (close). Windows and device contexts are
 * the program's handles, kept for palette displays; a true-colour engine needs no palette. */
typedef struct CvRasterEngine {
  int32_t (*version)(void);                                                     /* 0 */
  int32_t (*getInfo)(void *image, CvRasterInfo *info);                          /* 1 */
  void *unused2;                                                                /* 2 */
  int32_t (*open)(const char *path, int32_t mode, void **slot);                 /* 3: 0 failed, 1 opened */
  int32_t (*close)(void **slot);                                                /* 4 */
  int32_t (*getPalette)(void *window, void *dc, void **palette, void **second); /* 5 */
  int32_t (*forgetWindow)(void *window);                                        /* 6 */
  int32_t (*addToWindow)(void *image, void *window);                            /* 7 */
  int32_t (*removeFromWindow)(void *image, void *window);                       /* 8 */
  int32_t (*pixelColour)(void *image, const CvRasterPoint *at, uint8_t rgb[3]);  /* 9 */
  int32_t (*lastError)(void *image);                                            /* 10: the code; null image: the last open's */
  int32_t (*beginCopy)(void *image, void **copy);                               /* 11 */
  int32_t (*endCopy)(void *source, void **copySlot);                            /* 12 */
  int32_t (*endPaletteSet)(int32_t unused);                                     /* 13 */
  int32_t (*beginPaletteSet)(void *window);                                     /* 14 */
  int32_t (*setCacheSizes)(int64_t total, int64_t image);                       /* 15: kilobytes */
  int32_t (*drawToSurface)(void *image, const CvRasterDrawRequest *request);    /* 16 */
  int32_t (*draw)(void *image, const CvRasterDrawRequest *request);             /* 17 */
  void *unused18;                                                               /* 18 */
  int32_t (*setColourMode)(void *image, int32_t mode);                          /* 19: 1 colour, 2 grey */
  int32_t (*setBrightnessContrast)(void *image, int32_t contrast, int32_t brightness); /* 20 */
  int32_t (*gridProvider)(void **provider);                                     /* 21: see grid images */
  int32_t (*attachGrid)(void **slot);                                           /* 22 */
  int32_t (*releaseGrid)(void **slot);                                          /* 23 */
  int32_t (*prepareGrid)(void **slot);                                          /* 24 */
  int32_t (*beginGridChange)(void **slot);                                      /* 25 */
  int32_t (*endGridChange)(void **slot);                                        /* 26 */
  void *unused27;                                                               /* 27 */
  int32_t (*colourAtPoint)(void *image, const CvRasterRect *source, const CvRasterRect *device,
                           const CvRasterPoint *screen, uint8_t rgb[3]);        /* 28 */
  int32_t (*displayedColour)(uint32_t colour, int32_t grey, int32_t contrast, int32_t brightness,
                             uint8_t rgb[3]);                                   /* 29 */
  int32_t (*fileFilter)(int32_t grids, char *buffer, int32_t size);             /* 30 */
  int32_t (*detachGrid)(void *image);                                           /* 31 */
  int32_t (*getGeoInfo)(void *image, CvRasterGeoInfo **info);                   /* 32 */
  int32_t (*freeGeoInfo)(CvRasterGeoInfo *info);                                /* 33 */
  /* 34: why the image's last operation failed in words: its file and GDAL's message (or the
   * engine's reason for refusing a damaged file); null image: the last open's reason, the
   * file "". 1 when there is a reason; 0 with both "" when there is none. Cut to the sizes. */
  int32_t (*lastErrorText)(void *image, char *file, int32_t fileSize, char *reason, int32_t reasonSize);
} CvRasterEngine;

/* The library's one export. */
typedef const CvRasterEngine *(*CvCreateRasterEngine)(void);
#define CV_RASTER_ENGINE_FACTORY "CreateRasterEngine"

#ifdef __cplusplus
}
#endif

#endif
