/* The grid engine library (bin/cvgrid.so): what crosses between it and the program.
 *
 * The library is ours, over GDAL; the program loads it from its own folder (never by a bare
 * name) and reaches it two ways: the engine object that CreateGridEngine returns (a record of
 * function pointers, one per slot, in slot order) and 39 flat entry points named GE_*, bound
 * all or none into the program's GridEngineTable in the order of kGridEngineEntryNames.
 * Only C crosses: plain records, C strings and opaque handles. Results are 1 for success and
 * 0 for failure unless a comment says otherwise; an operation the engine cannot carry out
 * answers 0. Handles are the engine's own pointers; close calls take the handle's address
 * and clear it.
 *
 * Coordinate systems cross as well-known text: the library cannot read or write the
 * program's CoordSys clauses, so GE_GetCoordSysInfo hands back the grid's WKT and the
 * definition of a new grid carries WKT; the program's binding converts to and from its
 * clauses. */
#ifndef CV_GRID_ENGINE_ABI_H
#define CV_GRID_ENGINE_ABI_H

#include <stdint.h>

#ifdef __cplusplus
namespace cv {
extern "C" {
#endif

typedef struct CvGrid *CvGridHandle;

enum {
  CV_GRID_ENGINE_ABI_VERSION = 1,
  CV_GRID_OPEN_VALUES = 0x400,          /* GE_OpenGrid: the values will be read */
  CV_GRID_INFLECTION_BLOCK_SIZE = 3072, /* count at 0, 255 doubles at 8, 256 BGR0 colours at 2048 */
  CV_GRID_INFLECTION_COLOURS_AT = 2048,
  CV_GRID_MAX_INFLECTIONS = 255,
  CV_GRID_HANDLER_ENTRY_SIZE = 1068,
  CV_GRID_HANDLER_NAME_SIZE = 64,
  CV_GRID_PATH_SIZE = 4096,
  CV_GRID_CONTINUOUS = 1,               /* GE_GetGridType */
  CV_GRID_CLASSIFIED = 2,
  CV_GRID_DEFINITION_TAG = 0x3344,
  CV_GRID_RASTER_TAG = 0x43564752,      /* "CVGR" */
  CV_GRID_KIND_CONTINUOUS = 1,          /* the writer kind of the handler queries */
  CV_GRID_MAX_WRITE_CELLS = 1 << 27     /* the most cells of a grid being written (held in memory) */
};

/* A writer of grids: one GDAL driver that can make files (GE_FindWriteHandlers). */
typedef struct CvGridHandlerEntry {
  char name[CV_GRID_HANDLER_NAME_SIZE];   /* the driver's short name: "GTiff", "AAIGrid", "HFA" */
  char description[512];                  /* its long name */
  char extension[32];                     /* default extension without the dot, "" when none */
  int32_t kind;                           /* CV_GRID_KIND_CONTINUOUS */
  int32_t classified;                     /* 1 when it also writes classified grids */
  char reserved[CV_GRID_HANDLER_ENTRY_SIZE - CV_GRID_HANDLER_NAME_SIZE - 512 - 32 - 8];
} CvGridHandlerEntry;

/* The place and size of a grid to be made (GE_CreateContinuousGrid / GE_CreateClassifiedGrid). */
typedef struct CvGridDefinition {
  int32_t tag;            /* CV_GRID_DEFINITION_TAG */
  int32_t columns, rows;
  const char *wkt;        /* the coordinate system as WKT; null or "" for none */
  double minX, maxX, minY, maxY;  /* the outer edges of the cells */
} CvGridDefinition;

/* One class of a classified grid: its value, colour (0x00RRGGBB) and name. */
typedef struct CvGridClass {
  int32_t value;
  uint32_t colour;
  char name[64];
} CvGridClass;

/* The grid's raster object (GE_GetRasterHandle): what the raster engine needs to draw the
 * grid. Owned by the grid handle; valid until the grid closes. */
typedef struct CvGridRaster {
  uint32_t tag;                 /* CV_GRID_RASTER_TAG */
  int32_t columns, rows;
  int32_t type;                 /* CV_GRID_CONTINUOUS or CV_GRID_CLASSIFIED */
  double minimum, maximum;      /* of the cells that hold values, when rangeValid */
  int32_t rangeValid;           /* computed at GE_GetRasterHandle for grids of at most 2^28
                                   cells, for larger ones once GE_GetContinuousMinMax answered */
  int32_t hasNoValue;
  double noValue;
  int32_t displayMode;          /* GE slot 3: how the raster engine colours values between two
                                   inflections (raster_engine_abi.h: 0 blended, 1 stepped) */
  int32_t nullTransparent;      /* 1: cells without value are not drawn */
  uint32_t nullColour;          /* 0x00RRGGBB, when not transparent */
  int32_t showHillshade;
  const unsigned char *inflections;  /* the CV_GRID_INFLECTION_BLOCK_SIZE block */
  char path[CV_GRID_PATH_SIZE];      /* the grid file */
  char shadePath[CV_GRID_PATH_SIZE]; /* the relief shading file, "" when none */
  char handler[CV_GRID_HANDLER_NAME_SIZE];  /* the file name of the module that serves it */
  char driver[CV_GRID_HANDLER_NAME_SIZE];   /* the GDAL driver that reads it */
} CvGridRaster;

/* The flat entry points, in the program's table order (word 1 ... word 39). */
#define CV_GRID_ENGINE_ENTRY_POINTS(X)                                                          \
  X(1, GE_OpenGrid, (const char *file, int32_t flags, CvGridHandle *out))                        \
  X(2, GE_CloseGrid, (CvGridHandle *handle))                                                     \
  X(3, GE_SetInflections, (CvGridHandle h, const unsigned char *block))                          \
  X(4, GE_GetInflections, (CvGridHandle h, unsigned char *block))                                \
  X(5, GE_GetRasterHandle, (CvGridHandle h, CvGridRaster **out))                                 \
  X(6, GE_GetCoordSysInfo, (CvGridHandle h, char *wkt, int32_t size, double *minX,              \
                            double *minY, double *maxX, double *maxY))                           \
  X(7, GE_GetContinuousValue, (CvGridHandle h, int32_t column, int32_t row, double *value,     \
                               uint8_t *noValue))                                                \
  X(8, GE_GetDimensions, (CvGridHandle h, int32_t *columns, int32_t *rows))                      \
  X(9, GE_GetContinuousMinMax, (CvGridHandle h, double *minimum, double *maximum))               \
  X(10, GE_SetNullColor, (CvGridHandle h, uint32_t colour))                                      \
  X(11, GE_SetNullTransparent, (CvGridHandle h))                                                 \
  X(12, GE_GetNullColor, (CvGridHandle h, int32_t *transparent, uint32_t *colour))               \
  X(13, GE_GetClassifiedValue, (CvGridHandle h, int32_t column, int32_t row, int32_t *value,   \
                                uint8_t *noValue))                                               \
  X(14, GE_GetGridType, (CvGridHandle h, int32_t *type))                                         \
  X(15, GE_StartRead, (CvGridHandle h))                                                          \
  X(16, GE_EndRead, (CvGridHandle h))                                                            \
  X(17, GE_GetDefaultWriteHandler, (int32_t kind, char *name))                                   \
  X(18, GE_CreateContinuousGrid, (const char *handler, const char *file,                       \
                                  const unsigned char *inflections, int32_t one,                 \
                                  uint32_t nullColour, const CvGridDefinition *definition,       \
                                  double minimum, double maximum, CvGridHandle *out))            \
  X(19, GE_WriteContinuousValue, (CvGridHandle h, int32_t column, int32_t row, double value))   \
  X(20, GE_WriteNull, (CvGridHandle h, int32_t column, int32_t row))                             \
  X(21, GE_CloseContinuousGrid, (CvGridHandle *handle))                                          \
  X(22, GE_CreateClassifiedGrid, (const char *handler, const char *file,                       \
                                  const CvGridClass *classes, int32_t classCount,                \
                                  uint32_t nullColour, const CvGridDefinition *definition,       \
                                  CvGridHandle *out))                                            \
  X(23, GE_WriteClassifiedValue, (CvGridHandle h, int32_t column, int32_t row, int32_t value))  \
  X(24, GE_CloseClassifiedGrid, (CvGridHandle *handle))                                          \
  X(25, GE_CountWriteHandlers, (int32_t kind, int32_t *count))                                   \
  X(26, GE_FindWriteHandlers, (int32_t kind, CvGridHandlerEntry *entries, int32_t count))        \
  X(27, GE_GetHandlerInfo, (int32_t kind, const char *name, CvGridHandlerEntry *out))            \
  X(28, GE_GetDefaultFileExtension, (int32_t kind, const char *handler, char *extension))        \
  X(29, GE_OpenToAddHillshade, (const char *file, int32_t zero, CvGridHandle *out))              \
  X(30, GE_CloseForHillshade, (CvGridHandle *handle))                                            \
  X(31, GE_SetHillshade, (CvGridHandle h, int32_t column, int32_t row, int32_t shade))          \
  X(32, GE_ContainHillshade, (CvGridHandle h, int32_t *present))                                 \
  X(33, GE_DisplayHillshade, (CvGridHandle h, int32_t flag))                                     \
  X(34, GE_SetNameOfOptionalHillshadeFile, (CvGridHandle h, const char *file))                   \
  X(35, GE_GetNameOfHillshadeFile, (CvGridHandle h, char *file, int32_t size))                  \
  X(36, GE_GetContinuousRows, (CvGridHandle h, int32_t row, int32_t count, double *values,      \
                               uint8_t *noValue))                                                \
  X(37, GE_SetHillshadeRows, (CvGridHandle h, int32_t row, int32_t count, const int16_t *shades)) \
  X(38, GE_CloseForHillshadeInto, (CvGridHandle *handle, const char *file))                       \
  X(39, GE_GetOpenFailure, (char *text, int32_t size))

/* GE_GetContinuousRows: `count` whole rows from `row` on, columns * count values (0 where a
 * cell has none) and as many no-value flags, read a block at a time.
 * GE_SetHillshadeRows: the shades of `count` whole rows from `row` on, -255..255 each.
 * GE_CloseForHillshadeInto: GE_CloseForHillshade writing the shading straight into `file`,
 * a name of the caller's own that the caller moves into place (or removes) afterwards.
 * GE_GetOpenFailure: why the process's last open of a grid failed (GDAL's message, or the
 * engine's reason for refusing a damaged file), "" when it did not; cut to the size. */

enum { CV_GRID_ENGINE_ENTRY_COUNT = 39 };

#define CV_GRID_ENTRY_TYPEDEF(word, name, parameters) typedef int32_t(*name##_Fn) parameters;
CV_GRID_ENGINE_ENTRY_POINTS(CV_GRID_ENTRY_TYPEDEF)
#undef CV_GRID_ENTRY_TYPEDEF

/* The engine object: one function per slot, in slot order. Slot 3 sets the display mode and
 * slots 10..13 read the value range and the null-cell display (the program's slot numbers);
 * the others are the flat entry point of the same word. */
typedef struct CvGridEngine {
  int32_t (*abiVersion)(void);                                   /* 0: CV_GRID_ENGINE_ABI_VERSION */
  int32_t (*openGrid)(const char *file, void *provider, CvGridHandle *out);   /* 1 */
  GE_CloseGrid_Fn closeGrid;                                     /* 2 */
  int32_t (*setDisplayMode)(CvGridHandle h, int32_t mode);       /* 3 */
  GE_GetInflections_Fn getInflections;                           /* 4 */
  GE_GetRasterHandle_Fn getRasterHandle;                         /* 5 */
  GE_GetCoordSysInfo_Fn getCoordSysInfo;                         /* 6 */
  GE_GetContinuousValue_Fn getContinuousValue;                   /* 7 */
  GE_GetDimensions_Fn getDimensions;                             /* 8 */
  GE_SetInflections_Fn setInflections;                           /* 9 */
  GE_GetContinuousMinMax_Fn getValueRange;                       /* 10 */
  GE_SetNullColor_Fn setNullColour;                              /* 11 */
  GE_SetNullTransparent_Fn setNullTransparent;                   /* 12 */
  GE_GetNullColor_Fn getNullDisplay;                             /* 13 */
  GE_GetGridType_Fn getGridType;                                 /* 14 */
  GE_StartRead_Fn startRead;                                     /* 15 */
  GE_EndRead_Fn endRead;                                         /* 16 */
  GE_GetDefaultWriteHandler_Fn getDefaultWriteHandler;           /* 17 */
  GE_CreateContinuousGrid_Fn createContinuousGrid;               /* 18 */
  GE_WriteContinuousValue_Fn writeContinuousValue;               /* 19 */
  GE_WriteNull_Fn writeNull;                                     /* 20 */
  GE_CloseContinuousGrid_Fn closeContinuousGrid;                 /* 21 */
  GE_CreateClassifiedGrid_Fn createClassifiedGrid;               /* 22 */
  GE_WriteClassifiedValue_Fn writeClassifiedValue;               /* 23 */
  GE_CloseClassifiedGrid_Fn closeClassifiedGrid;                 /* 24 */
  GE_CountWriteHandlers_Fn countWriteHandlers;                   /* 25 */
  GE_FindWriteHandlers_Fn findWriteHandlers;                     /* 26 */
  GE_GetHandlerInfo_Fn getHandlerInfo;                           /* 27 */
  GE_GetDefaultFileExtension_Fn getDefaultFileExtension;         /* 28 */
  GE_OpenToAddHillshade_Fn openToAddHillshade;                   /* 29 */
  GE_CloseForHillshade_Fn closeForHillshade;                     /* 30 */
  GE_SetHillshade_Fn setHillshade;                               /* 31 */
  GE_ContainHillshade_Fn containHillshade;                       /* 32 */
  GE_DisplayHillshade_Fn displayHillshade;                       /* 33 */
  GE_SetNameOfOptionalHillshadeFile_Fn setHillshadeFile;         /* 34 */
  GE_GetNameOfHillshadeFile_Fn getHillshadeFile;                 /* 35 */
  GE_GetContinuousRows_Fn getContinuousRows;                     /* 36 */
  GE_SetHillshadeRows_Fn setHillshadeRows;                       /* 37 */
  GE_CloseForHillshadeInto_Fn closeForHillshadeInto;             /* 38 */
  GE_GetOpenFailure_Fn getOpenFailure;                           /* 39 */
} CvGridEngine;

typedef CvGridEngine *(*CreateGridEngine_Fn)(void);

/* The module's own file name, and the one the engine reports as handler of the grids it
 * serves itself (CvGridRaster.handler). */
#define CV_GRID_ENGINE_MODULE_NAME "cvgrid.so"

#ifdef __cplusplus
}  /* extern "C" */
}  /* namespace cv */
#endif

#endif
