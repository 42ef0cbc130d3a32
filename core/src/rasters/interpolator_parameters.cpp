// The parameter list handed to interpolator plug-ins: names upper-cased, ordered by byte
// comparison, with an enumeration cursor.
#include <cstdio>
#include <cstring>

#include "rasters/grid_interpolation.h"
#include "foundation/mbstring.h"

namespace cv {
namespace {

// The cast holds only while base is the first member of ParameterList, since plug-ins are handed
// the address of base.
ParameterList *ListOf(CvParameterList *list) { return reinterpret_cast<ParameterList *>(list); }

// The unsigned char step keeps bytes above 127 from reaching CharToUpper as negative numbers.
std::string UpperKey(const char *name) {
  std::string key = name ? name : "";
  for (char &c : key) c = static_cast<char>(CharToUpper(static_cast<unsigned char>(c)));
  return key;
}

void DestroyList(CvParameterList *list) { delete ListOf(list); }

// Names differing only in letter case share one entry, so setting "Power" and then "POWER" leaves
// one entry with the second value.
int32_t SetEntry(CvParameterList *list, const char *name, double value) {
  if (!name) return 0;
  ListOf(list)->entries[UpperKey(name)] = value;
  return 1;
}

// A null value pointer just tests for presence; when the name is missing, *value is left
// untouched.
int32_t GetEntry(CvParameterList *list, const char *name, double *value) {
  if (!name) return 0;
  auto it = ListOf(list)->entries.find(UpperKey(name));
  if (it == ListOf(list)->entries.end()) return 0;
  if (value) *value = it->second;
  return 1;
}

// The cursor is a key, not an iterator, so entries may be set or removed between calls. With A, B
// and C and the cursor at B, removing B still leads on to C. At the end the cursor stays put, and
// further calls return 0 until first is nonzero again.
int32_t EnumerateEntries(CvParameterList *list, int32_t first, char *name, int32_t size, double *value) {
  ParameterList *self = ListOf(list);
  auto it = first || !self->cursorValid ? self->entries.begin() : self->entries.upper_bound(self->cursor);
  if (!first && !self->cursorValid) it = self->entries.end();
  if (it == self->entries.end()) return 0;
  self->cursor = it->first;
  self->cursorValid = true;
  if (name && size > 0) std::snprintf(name, static_cast<size_t>(size), "%s", it->first.c_str());
  if (value) *value = it->second;
  return 1;
}

int32_t CountEntries(CvParameterList *list) { return static_cast<int32_t>(ListOf(list)->entries.size()); }

int32_t RemoveEntry(CvParameterList *list, const char *name) {
  if (!name) return 0;
  return ListOf(list)->entries.erase(UpperKey(name)) == 1 ? 1 : 0;
}

const CvParameterListOps kParameterListOps = {DestroyList, SetEntry, GetEntry, EnumerateEntries, CountEntries, RemoveEntry};

}  // namespace

ParameterList *NewParameterList() {
  auto *list = new ParameterList;
  list->base.ops = &kParameterListOps;
  return list;
}

// A null source gives an empty list. Copying moves the source's own cursor, so it ends any
// enumeration under way there.
ParameterList *CopyParameterList(CvParameterList *from) {
  ParameterList *list = NewParameterList();
  if (!from) return list;
  char name[256];
  double value = 0;
  for (int first = 1; from->ops->enumerate(from, first, name, sizeof name, &value); first = 0)
    list->base.ops->set(&list->base, name, value);
  return list;
}

void FreeParameterList(ParameterList **list) {
  if (!list || !*list) return;
  delete *list;
  *list = nullptr;
}

// Walking both lists in step works because each enumerates in key order. Two null lists count as
// unequal, as does a NaN value on either side.
int ParameterListsEqual(CvParameterList *a, CvParameterList *b) {
  if (!a || !b || a->ops->count(a) != b->ops->count(b)) return 0;
  char na[256], nb[256];
  double va = 0, vb = 0;
  int first = 1;
  for (;;) {
    const int ga = a->ops->enumerate(a, first, na, sizeof na, &va);
    const int gb = b->ops->enumerate(b, first, nb, sizeof nb, &vb);
    first = 0;
    if (ga != gb) return 0;
    if (!ga) return 1;
    if (std::strcmp(na, nb) != 0 || va != vb) return 0;
  }
}

}  // namespace cv
