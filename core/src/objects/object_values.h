// Objects as values of the language: taking the object (and its coordinate system) out
// of an argument, storing a result object as a value, and the units the object
// functions measure in.
#pragma once

#include <cstdint>
#include <string>

#include "coordsys/coordsys.h"
#include "objects/object_record.h"
#include "foundation/value.h"

namespace cv {

// 0 with a copy of the object (the caller frees it), its coordinate system and that
// system's index in the session's table; otherwise the message id for the caller to
// post (naming the argument), with nothing left to free.
unsigned ObjectFromValue(const Value *value, ObjectHandle *object, CoordSys *cs, int *csIndex);
// Posts (severity 4) a message ObjectFromValue returned for the argument of a function:
// a row without an object is named by its table and row number, a table that stands on
// no row (past its end, or a query that found none) by its name, every other message gets
// the function's name and the argument's number.
void PostObjectValueError(unsigned message, const Value *value, const char *function, const char *argument);
// Stores a copy of the object as an Object value in the system of the index (255: the
// current coordinate system).
int MakeObjectValueInCs(Value *out, const ObjectRecord *object, int csIndex);

// Internal points of an object's system (its registry index) as coordinates of the
// current coordinate system, through geographic coordinates when the two differ. False
// when a point has no position in the current system (its coordinates are then not
// numbers).
bool IntPointsToCurrentCoords(const CoordSys *cs, int index, const IntPoint *in, DblPoint *out,
                              int count);
// CentroidX (id 516) or CentroidY (517) of a table's point read in place (a query asks
// once per row): 1 with the coordinate in the current system, -1 when the point has no
// position there, 0 when the row's object is no point (the function's general way then
// answers).
int RowPointCoordinate(void *rowSource, int id, double *out);
// The function's id and the row's object an expression reads when it is CentroidX or
// CentroidY of a table's object and nothing else; 0 for every other expression.
int RowPointCoordinateCall(const std::uint8_t *code, void **rowSource);
// The bounds of an object of the system cs (its registry index) in coordinates of the
// current coordinate system, normalised. In the object's own system they are its bounding
// rectangle (an arc's ellipse rectangle when arcEllipse is set); in another they are the
// bounds of its converted nodes and box outlines, since a projection bends the object
// away from the converted corners of its rectangle. 0 when none of the object has a
// position in the current system.
int ObjectBoundsInCurrentCoords(const ObjectRecord *object, const CoordSys *cs, int index, int arcEllipse,
                                DblRect *out);
// A point (type 1), line (2), rectangle (7) or ellipse (9) from coordinates of the system
// cs, with the current styles; null when no memory.
ObjectHandle MakeSimpleObject(int type, const DblPoint &a, const DblPoint &b, const CoordSys *cs);

// The current distance and area units of the object functions: the units in force (Set
// Distance Units, Set Area Units; miles and square miles unless set).
int CurrentDistanceUnits();
int CurrentAreaUnits();

// The title of the window a frame object shows, by the window key the frame keeps
// (ObjectInfo's attribute 6 of a frame); the window layer answers it. "" when the window
// is gone, and until an answer is installed.
using FrameWindowTitleFunction = std::string (*)(std::uint32_t windowKey);
void SetFrameWindowTitleFunction(FrameWindowTitleFunction function);

// The objects layer's part of the value hooks (copy, release, type name, size).
void InstallObjectValueHooks();

}  // namespace cv
