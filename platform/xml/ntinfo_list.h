// The list of datum conversions by grid file ("NTv2.xml"), read with libxml2. The list is
// an XML document whose root element is named by the caller; each child element
// "Conversion" is one entry:
//
//   <DatumConversions>
//     <Conversion enabled="1" file="ntv20.gsb">
//       <Source datum="62"/>
//       <Target ellipsoid="0" dx="0" dy="0" dz="0"
//               dxTolerance="0.5" dyTolerance="0.5" dzTolerance="0.5"/>
//     </Conversion>
//   </DatumConversions>
//
// A side gives either a built-in datum number or an ellipsoid number with its three
// translations (metres) and their tolerances (missing values are 0). Numbers are read in
// the C locale and must be finite. The parser never reaches the network and never loads
// or expands a document type definition.
#pragma once

namespace cv {

struct NtInfoList;

// A list object for the file (or the bytes); null only when memory runs out. The list is
// valid when the document parsed and its root element has the given name.
NtInfoList *CreateNtInfoList(const char *path, const char *rootName);
NtInfoList *CreateNtInfoListFromMemory(const char *data, int size, const char *rootName);
void DestroyNtInfoList(NtInfoList *list);

int NtInfoListIsValid(const NtInfoList *list);
int NtInfoListCount(const NtInfoList *list);
// Nonzero when the entry names a grid file; the name is copied into buffer (size bytes).
int NtInfoGridFile(const NtInfoList *list, int index, char *buffer, int size);
int NtInfoEnabled(const NtInfoList *list, int index);
// source 1: the source side, 0: the target side.
int NtInfoDatumNumber(const NtInfoList *list, int index, int source, int *number);
int NtInfoEllipsoid(const NtInfoList *list, int index, int source);
// which: 0 dX, 1 dY, 2 dZ.
double NtInfoTranslation(const NtInfoList *list, int index, int source, int which);
double NtInfoTolerance(const NtInfoList *list, int index, int source, int which);

}  // namespace cv
