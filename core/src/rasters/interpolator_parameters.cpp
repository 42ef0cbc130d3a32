// The parameter list handed to interpolator plug-ins: names upper-cased, ordered by byte
// comparison, with an enumeration cursor.
#include <cstdio>
#include <cstring>

#include "grid_interpolation.h"
#include "mbstring.h"

namespace cv {
namespace {

ParameterList *Self(CvParameterList *list) { return reinterpret_cast<ParameterList *>(list); }

std::string Key(const char *name) {
  std::string key = name ? name : "";
  for (char &c : key) c = static_cast<char>(CharToUpper(static_cast<unsigned char>(c)));
  return key;
}

void Destroy(CvParameterList *list) { delete Self(list); }

int32_t Set(CvParameterList *list, const char *name, double value) {
  if (!name) return 0;
  Self(list)->entries[Key(name)] = value;
  return 1;
}

int32_t Get(CvParameterList *list, const char *name, double *value) {
  if (!name) return 0;
  auto it = Self(list)->entries.find(Key(name));
  if (it == Self(list)->entries.end()) return 0;
  if (value) *value = it->second;
  return 1;
}

int32_t Enumerate(CvParameterList *list, int32_t first, char *name, int32_t size, double *value) {
  ParameterList *self = Self(list);
  auto it = first || !self->cursorValid ? self->entries.begin() : self->entries.upper_bound(self->cursor);
  if (!first && !self->cursorValid) it = self->entries.end();
  if (it == self->entries.end()) return 0;
  self->cursor = it->first;
  self->cursorValid = true;
  if (name && size > 0) std::snprintf(name, static_cast<size_t>(size), "%s", it->first.c_str());
  if (value) *value = it->second;
  return 1;
}

int32_t Count(CvParameterList *list) { return static_cast<int32_t>(Self(list)->entries.size()); }

int32_t Remove(CvParameterList *list, const char *name) {
  if (!name) return 0;
  return Self(list)->entries.erase(Key(name)) == 1 ? 1 : 0;
}

const CvParameterListOps kParameterListOps = {Destroy, Set, Get, Enumerate, Count, Remove};

}  // namespace

ParameterList *NewParameterList() {
  auto *list = new ParameterList;
  list->base.ops = &kParameterListOps;
  return list;
}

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
