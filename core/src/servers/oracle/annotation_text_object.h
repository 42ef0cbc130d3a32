// Oracle annotation text as text objects. A value of an ST_ANNOTATION_TEXT column is a
// list of elements; its first element (a text, a location that is a point or a line, an
// optional leader line, and an attribute text) with the layer's metadata (base scale,
// default text and attributes) becomes a text object: its font from the attributes, its
// height the font's point size times 1.2 times the base scale in the layer's units, its
// width the text measured in that font by our text layer, placed at the point or along the
// line by its alignment, turned by the line's angle, with the leader's end as its label
// line. A text object goes back the other way as an element whose location is a line along
// its text and whose attributes hold its font, colour and alignment.
//
// The text form of a value, as Oracle's tools print it and the scripted driver answers it:
//   ST_ANNOTATION_TEXT(ST_ANNOT_TEXTELEMENT_ARRAY(ST_ANNOT_TEXTELEMENT('Main St',
//     MDSYS.SDO_GEOMETRY(2002, NULL, NULL, ...), NULL, 'fontsize="10"'), ...))
// Texts are literals between single quotes (a quote doubled), NULL for none; the words and
// their "MDSYS." prefixes in any letter case.
#pragma once

#include <string>

#include "objects/object_record.h"
#include "servers/oracle/oracle_annotation.h"
#include "servers/oracle/sdo_geometry_text.h"

namespace cv {

struct CoordSys;

// The longest text an element may hold (the server's own limit).
constexpr std::size_t kAnnotationTextLimit = 4000;

struct AnnotationElement {
  bool hasText = false;
  std::string text;
  SdoValue location;
  bool hasLeader = false;
  SdoValue leader;
  bool hasAttributes = false;
  std::string attributes;
};

// The first element of a value's text (*isNull for NULL or a value without elements);
// false with kMsgAnnotationDamaged posted for a text that is not such a value.
bool ParseAnnotationText(const std::string &text, AnnotationElement *first, bool *isNull = nullptr);
// The value of one element as text.
std::string FormatAnnotationText(const AnnotationElement &element);

// The text object of an element (0 with a message posted: no text, a location of no point
// or line, a text longer than an element holds, or no memory).
int MakeAnnotationTextObject(const AnnotationMetadata &metadata, const AnnotationElement &element, const CoordSys *cs,
                             ObjectHandle *out);
// The element of a text object (0 with a message posted for an object that is not a text).
int TextObjectToAnnotationElement(const ObjectRecord *object, const AnnotationMetadata &metadata, const CoordSys *cs,
                                  AnnotationElement *out);

}  // namespace cv
