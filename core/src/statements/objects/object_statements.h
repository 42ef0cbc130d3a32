// The object creation statements' builders, shared with the interchange-file import:
// each reads one shape's body and clauses from the current token into an object record
// set up with InitObject (type 0), converting coordinates of the given system to the
// internal grid. The builders stop at the first word that is none of their clauses.
#pragma once

#include <cstdint>

#include "coordsys/coordsys.h"
#include "objects/object_record.h"

namespace cv {

// Builder flags.
enum CreateBuilderFlags : int {
  kCreateStatementForm = 1,  // pairs "(x, y)" of expressions, texts as expressions
  kCreateNegateX = 2,        // every x is negated after it is read
};

// An importer's transform of every pair read: (x * xScale + xOffset, y * yScale + yOffset).
struct CreateTransformBlock {
  std::int16_t enabled;
  double xOffset, yOffset, xScale, yScale;
};

int ParseCreatePoint(ObjectRecord *r, const CoordSys *cs, const CreateTransformBlock *t, int flags);
int ParseCreateLine(ObjectRecord *r, const CoordSys *cs, const CreateTransformBlock *t, int flags);
int ParseCreateArc(ObjectRecord *r, const CoordSys *cs, const CreateTransformBlock *t, int flags);
int ParseCreateRect(ObjectRecord *r, const CoordSys *cs, const CreateTransformBlock *t, int flags);
int ParseCreateRoundRect(ObjectRecord *r, const CoordSys *cs, const CreateTransformBlock *t, int flags);
int ParseCreateEllipse(ObjectRecord *r, const CoordSys *cs, const CreateTransformBlock *t, int flags);
int ParseCreateFrame(ObjectRecord *r, const CoordSys *cs, const CreateTransformBlock *t, int flags);
int ParseCreatePline(ObjectRecord *r, const CoordSys *cs, const CreateTransformBlock *t, int flags);
int ParseCreateRegion(ObjectRecord *r, const CoordSys *cs, const CreateTransformBlock *t, int flags);
int ParseCreateText(ObjectRecord *r, const CoordSys *cs, const CreateTransformBlock *t, int flags);
int ParseCreateMultiPoint(ObjectRecord *r, const CoordSys *cs, const CreateTransformBlock *t, int flags);
int ParseCreateCollection(ObjectRecord *r, const CoordSys *cs, const CreateTransformBlock *t, int flags);

// One coordinate pair in the form the flags select, as an internal point of cs.
int ParseCreateCoordinate(IntPoint *out, const CoordSys *cs, const CreateTransformBlock *t, int flags);
// An angle expression as tenths of degrees: round(fmod(a, 360) * 10), plus 3600 below 0.
int ParseTextAngle(std::int16_t *angle);
// In place: "\\" becomes "\", "\n" a line feed, CR LF and a lone CR a line feed; the
// new length.
std::int32_t ConvertTextEscapes(char *text);

// What a Create statement needs of the windows: finding a document window by its title
// for frames (without it a title names no window).
struct CreateTargetHooks {
  void (*findWindowByTitle)(const char *title, long *window, int *windowType) = nullptr;
};
void SetCreateTargetHooks(const CreateTargetHooks &hooks);
const CreateTargetHooks &GetCreateTargetHooks();
// Adding a Create statement's object to a window of one kind (map, layout): the statements
// of that kind of window register their adder, which converts the object from cs to the
// window's system and posts its own refusals (458, 814). A window of a kind without an
// adder refuses the object (objects go into map or layout windows only); with no adder at
// all a window target is "not available yet".
using CreateTargetAdder = int (*)(long window, const ObjectRecord *object, const CoordSys *cs);
void SetCreateTargetAdder(int windowType, CreateTargetAdder adder);

}  // namespace cv
