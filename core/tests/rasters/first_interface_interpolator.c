/* "FIRST": an interpolator plug-in of the interface's first version (it exports no version
 * and its operation table ends at setHelpFile). Every cell takes the value of its row; a
 * step is a block of four rows, written whole. */
#include <stdlib.h>

#include "platform/interpolators/interpolator_abi.h"

/* CreateInterpolator returns a zeroed object whose base is its first member, which lets every
   operation cast the interface pointer back to First. Preprocess has to succeed before BeginRun
   and Step, which rely on the size and source it stores. EndRun drops the source, so another run
   needs Preprocess again. */
typedef struct First {
  CvInterpolator base;
  CvPointSource *source;
  int32_t rows, columns, next;
} First;

static void GetName(CvInterpolator *self, char *buffer, int32_t size) {
  (void)self;
  const char *name = "FIRST";
  int32_t i = 0;
  /* Stops one short of size to leave room for the terminator: size 3 gives "FI". */
  for (; i + 1 < size && name[i]; ++i) buffer[i] = name[i];
  if (size > 0) buffer[i] = 0;
}

static int32_t Preprocess(CvInterpolator *self, CvParameterList *list, CvPointSource *source) {
  First *f = (First *)self;
  double rows = 0, columns = 0;
  if (!list->ops->get(list, "GRID HEIGHT", &rows) || !list->ops->get(list, "GRID WIDTH", &columns)) return 0;
  f->rows = (int32_t)rows;
  f->columns = (int32_t)columns;
  f->source = source;
  return f->rows > 0 && f->columns > 0;
}

static int32_t BeginRun(CvInterpolator *self) {
  First *f = (First *)self;
  f->next = 0;
  /* Rounds up so a partial last block counts as a step: 10 rows give 13 / 4 = 3. */
  return (f->rows + 3) / 4;
}

static int32_t Step(CvInterpolator *self, int16_t *finished) {
  First *f = (First *)self;
  *finished = 0;
  const int32_t last = f->next + 4 < f->rows ? f->next + 4 : f->rows;
  for (int32_t r = f->next; r < last; ++r)
    for (int32_t c = 0; c < f->columns; ++c) {
      CvGridPoint cell = {c, r, (double)r};
      /* A failed write returns before next moves, leaving finished at 0 and the block's earlier
         cells already written. */
      if (!f->source->ops->writeValue(f->source, &cell)) return 0;
    }
  f->next = last;
  if (last >= f->rows) *finished = 1;
  return 1;
}

static void EndRun(CvInterpolator *self) { ((First *)self)->source = NULL; }
static void Release(CvInterpolator *self) { free(self); }
static void SetHelpFile(CvInterpolator *self, const char *path) { (void)self, (void)path; }

static const CvInterpolatorOps kOps = {NULL, GetName, NULL, NULL, NULL, Preprocess,
                                       BeginRun, Step, EndRun, Release, SetHelpFile};

__attribute__((visibility("default"))) CvInterpolator *CreateInterpolator(void) {
  First *f = (First *)calloc(1, sizeof *f);
  if (f) f->base.ops = &kOps;
  return f ? &f->base : NULL;
}
