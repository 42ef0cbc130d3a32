/* The interface between the program and its interpolator plug-ins (bin/NAME.cvi).
 *
 * An interpolator plug-in is a library in the program's folder whose file name ends in
 * ".cvi" and that exports "CreateInterpolator" (no arguments; a new interpolator object or
 * null). Only C crosses, as with the engine libraries: every object is a record whose first
 * member points to its table of operations, and each operation takes the object first.
 * The program hands the interpolator a parameter list (names upper-cased, values doubles), a
 * point source (the aggregated sample points in cell coordinates of the grid to be made, and
 * the writer of its cells) and, for the properties dialog, a grid calculator. */
#ifndef CV_INTERPOLATOR_ABI_H
#define CV_INTERPOLATOR_ABI_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define CV_INTERPOLATOR_FACTORY "CreateInterpolator"
#define CV_INTERPOLATOR_EXTENSION ".cvi"

/* ---- Parameter list: an ordered map of upper-cased names to doubles ---------------------- */
typedef struct CvParameterList CvParameterList;
typedef struct CvParameterListOps {
  void (*destroy)(CvParameterList *list);                                    /* slot 0 */
  int32_t (*set)(CvParameterList *list, const char *name, double value);     /* slot 1 */
  /* 1 and the value when present, else 0 and the value untouched. */
  int32_t (*get)(CvParameterList *list, const char *name, double *value);    /* slot 2 */
  /* With first set the cursor restarts at the smallest name; 1 and the next entry (the name
   * cut to size - 1 characters), 0 after the last. */
  int32_t (*enumerate)(CvParameterList *list, int32_t first, char *name, int32_t size,
                       double *value);                                        /* slot 3 */
  int32_t (*count)(CvParameterList *list);                                   /* slot 4 */
  int32_t (*remove)(CvParameterList *list, const char *name);                /* slot 5 */
} CvParameterListOps;
struct CvParameterList {
  const CvParameterListOps *ops;
};

/* ---- Point source: the sample points and the target grid's cells -------------------------- */
/* A sample point: its cell (column from the left, row from the top) and its value. */
typedef struct CvGridPoint {
  int32_t column, row;
  double value;
} CvGridPoint;

typedef struct CvPointSource CvPointSource;
typedef struct CvPointSourceOps {
  void (*destroy)(CvPointSource *source);                                          /* slot 0 */
  int32_t (*getCount)(CvPointSource *source);                                      /* slot 1 */
  /* 1 and the point for 0 <= index < count, else 0. */
  int32_t (*getPoint)(CvPointSource *source, int32_t index, CvGridPoint *point);  /* slot 2 */
  /* Writes the value into the target grid's cell; a NaN value leaves the cell without value.
   * 1 on success. */
  int32_t (*writeValue)(CvPointSource *source, const CvGridPoint *point);         /* slot 3 */
} CvPointSourceOps;
struct CvPointSource {
  const CvPointSourceOps *ops;
};

/* ---- Grid calculator: what an interpolator's properties dialog may ask ------------------- */
typedef struct CvGridCalculator CvGridCalculator;
typedef struct CvGridCalculatorOps {
  void (*destroy)(CvGridCalculator *calc);                                         /* slot 0 */
  void (*getUnitName)(CvGridCalculator *calc, char *buffer, int32_t size);        /* slot 1 */
  /* 1 when both bounds of the named parameter are known. */
  int32_t (*getRange)(CvGridCalculator *calc, const char *name, double *lower,
                      double *upper);                                              /* slot 2 */
  void (*getCellCount)(CvGridCalculator *calc, double cellSize, int32_t *rows,
                       int32_t *columns);                                          /* slot 3 */
} CvGridCalculatorOps;
struct CvGridCalculator {
  const CvGridCalculatorOps *ops;
};

/* ---- Dialog host: how a plug-in shows its properties dialog -------------------------------
 * The program's windows are its own; a plug-in describes its dialog instead: a dialog
 * template of the program's resource file and the controls it fills and reads back. */
enum {
  CV_FIELD_NUMBER = 0,   /* an edit holding a number */
  CV_FIELD_CHECK = 1,    /* a check box: value 0 or 1 */
  CV_FIELD_TEXT = 2,     /* a static text showing text */
  CV_FIELD_CHOICE = 3    /* radio buttons control .. control + choices - 1: value the index */
};
enum {
  CV_FIELD_BOUNDED = 1,  /* a number must lie within lower .. upper */
  CV_FIELD_WHOLE = 2     /* a number must be whole */
};
typedef struct CvDialogField {
  int32_t control;       /* the control's id in the template */
  int32_t kind;          /* CV_FIELD_* */
  int32_t flags;         /* CV_FIELD_BOUNDED, CV_FIELD_WHOLE */
  int32_t enabled;       /* 0: shown but not editable */
  int32_t choices;       /* CV_FIELD_CHOICE: the number of radio buttons */
  double lower, upper;
  double value;          /* in: shown; out: what the user confirmed */
  char text[128];        /* CV_FIELD_TEXT: the text shown */
} CvDialogField;

typedef struct CvDialogHost CvDialogHost;
typedef struct CvDialogHostOps {
  /* Runs the template with the fields' values. On OK every number is checked (the user is
   * told and the dialog stays open while one is not a number within its bounds) and the
   * fields take the controls' values; 1 then, 0 when cancelled or the dialog cannot open. */
  int32_t (*runDialog)(CvDialogHost *host, int32_t templateId, CvDialogField *fields,
                       int32_t count);
} CvDialogHostOps;
struct CvDialogHost {
  const CvDialogHostOps *ops;
};

/* ---- The interpolator object -------------------------------------------------------------- */
typedef struct CvInterpolator CvInterpolator;
typedef struct CvInterpolatorOps {
  void *reserved0;
  void (*getName)(CvInterpolator *self, char *buffer, int32_t size);               /* slot 1 */
  void *reserved2;
  /* Non-zero when the user confirmed. The parent is the program's dialog host
   * (CvDialogHost *), null when no dialog can be shown. */
  int32_t (*showProperties)(CvInterpolator *self, void *parent, CvParameterList *list,
                            CvGridCalculator *calc);                               /* slot 3 */
  void *reserved4;
  /* Reads the parameters and the points; non-zero on success. The list must hold
   * "GRID HEIGHT" and "GRID WIDTH" (rows and columns of the grid to fill). */
  int32_t (*preprocess)(CvInterpolator *self, CvParameterList *list,
                        CvPointSource *source);                                    /* slot 5 */
  /* The number of steps the run takes. */
  int32_t (*beginRun)(CvInterpolator *self);                                       /* slot 6 */
  /* One step; *finished becomes 1 after the last. Non-zero while the run may go on. */
  int32_t (*step)(CvInterpolator *self, int16_t *finished);                        /* slot 7 */
  void (*endRun)(CvInterpolator *self);                                            /* slot 8 */
  void (*release)(CvInterpolator *self);                                           /* slot 9 */
  void (*setHelpFile)(CvInterpolator *self, const char *path);                     /* slot 10 */
} CvInterpolatorOps;
struct CvInterpolator {
  const CvInterpolatorOps *ops;
};

typedef CvInterpolator *(*CreateInterpolator_Fn)(void);

/* ---- Interface version 2: a step the program can stop ------------------------------------
 * A plug-in of this version also exports "InterpolatorInterfaceVersion" (no arguments; 2 or
 * more), and its objects' operation tables are CvInterpolatorOps2: the table above, then
 * stepWithContext. The program then calls stepWithContext instead of step. A plug-in
 * without that export is of the first version: its steps run as before, each to its end. */
#define CV_INTERPOLATOR_VERSION_FUNCTION "InterpolatorInterfaceVersion"
#define CV_INTERPOLATOR_INTERFACE_VERSION 2

/* What the program hands each step. size is the record's size in bytes (later versions add
 * members at the end only). stopRequested may be called from any thread of the plug-in, as
 * often as every few cells: non-zero once the run is to stop (the user's Cancel or break, a
 * request to end the program), and from then on. The step then returns 0 with *finished 0
 * as soon as it can, without writing the cells it did not finish. Called on the thread that
 * called the step, it also lets the program's waiting events in (the meter's button). */
typedef struct CvStepContext CvStepContext;
struct CvStepContext {
  uint32_t size;
  int32_t (*stopRequested)(CvStepContext *context);
};

typedef struct CvInterpolatorOps2 {
  CvInterpolatorOps base;                                                          /* slots 0-10 */
  /* One step as step does, stopping inside it on the context's request. */
  int32_t (*stepWithContext)(CvInterpolator *self, CvStepContext *context,
                             int16_t *finished);                                   /* slot 11 */
} CvInterpolatorOps2;

typedef int32_t (*InterpolatorInterfaceVersion_Fn)(void);

#ifdef __cplusplus
}
#endif

#endif
