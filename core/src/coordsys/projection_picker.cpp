// The Choose Projection dialog and its NonEarth bounds step, as plain records and
// operations: the category lists built from the projection file, the remembered member
// of the system being edited, selection, the OK rule and what a confirmed choice does
// to the caller's record. A dialog layer shows them (templates 1870 and 1880) through
// the runners installed here; with none installed the dialogs are cancelled, as modal
// dialogs are when nobody can answer them.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "coordsys/coordsys.h"
#include "foundation/error_stack.h"
#include "foundation/mbstring.h"
#include "platform/framework/framework.h"
#include "foundation/res_string.h"
#include "foundation/units.h"

namespace cv {

namespace {

ProjectionPickerRunner g_pickerRunner = nullptr;
NonEarthBoundsRunner g_boundsRunner = nullptr;

// The entry name as the list shows it: with its code, leading 0xFF bytes skipped.
std::string MemberText(ProjectionFile *prj, int line) {
  char name[kMaxPickerName];
  ReadProjectionFileEntryName(prj, line, name, sizeof name, nullptr, 1);
  const char *p = name;
  while (static_cast<unsigned char>(*p) == 0xFF) ++p;
  return p;
}

}  // namespace

struct PickerCategory {
  std::string name;
  std::vector<int> lines;  // line index of each member
};

struct ProjectionPicker {
  std::int16_t type = 0;
  CoordSysParams params{};
  DblRect bounds{};
  int withBounds = 0;
  int boundsSet = 0;
  int changed = 0;
  int confirmed = 0;
  ProjectionFile *file = nullptr;
  std::vector<PickerCategory> categories;
  int category = 0;
  int member = -1;
  int rememberedCategory = -1, rememberedMember = -1;
};

int OpenProjectionPicker(ProjectionPicker **out, const CoordSys *cs, const DblRect *bounds,
                         int withBounds) {
  if (!out) return 0;
  *out = nullptr;
  auto *pk = new (std::nothrow) ProjectionPicker;
  if (!pk) return 0;
  if (!OpenProjectionFile(&pk->file)) {
    delete pk;
    return 0;
  }
  pk->type = cs->projectionType;
  pk->params = cs->params;
  if (bounds) pk->bounds = *bounds;
  pk->withBounds = withBounds;
  SetWaitCursor(1);
  int nearCategory = -1, nearMember = -1;
  const int n = GetProjectionFileEntryCount(pk->file);
  for (int i = 0; i < n; ++i) {
    const int kind = ProjectionFileLineKind(pk->file, i);
    if (kind == kPrjLineCategory) {
      char name[kMaxPickerName];
      ReadProjectionFileCategory(pk->file, i, name, sizeof name);
      pk->categories.push_back({name, {}});
      continue;
    }
    if (kind != kPrjLineEntry) continue;
    if (pk->categories.empty()) pk->categories.push_back({LoadResString(kResUnnamedCategory), {}});
    PickerCategory &c = pk->categories.back();
    c.lines.push_back(i);
    if (pk->rememberedCategory >= 0) continue;
    std::int16_t type = 0;
    CoordSysParams params{};
    if (!ReadProjectionFileEntry(pk->file, i, &type, &params, nullptr, nullptr)) {
      ClearErrors();
      continue;
    }
    const int categoryIndex = static_cast<int>(pk->categories.size()) - 1;
    const int memberIndex = static_cast<int>(c.lines.size()) - 1;
    if (CoordSysParamsEqual(type, &params, pk->type, &pk->params, 0, 0, 1)) {
      pk->rememberedCategory = categoryIndex;
      pk->rememberedMember = memberIndex;
    } else if (nearCategory < 0 &&
               CoordSysParamsEqual(type, &params, pk->type, &pk->params, 0, 1, 1)) {
      nearCategory = categoryIndex;
      nearMember = memberIndex;
    }
  }
  SetWaitCursor(0);
  if (pk->rememberedCategory < 0 && nearCategory >= 0) {
    pk->rememberedCategory = nearCategory;
    pk->rememberedMember = nearMember;
  }
  pk->category = pk->rememberedCategory >= 0 ? pk->rememberedCategory : 0;
  pk->member = pk->rememberedCategory >= 0 ? pk->rememberedMember : -1;
  *out = pk;
  return 1;
}

void CloseProjectionPicker(ProjectionPicker **pk) {
  if (!pk || !*pk) return;
  CloseProjectionFile(&(*pk)->file);
  delete *pk;
  *pk = nullptr;
}

int ProjectionPickerCategoryCount(const ProjectionPicker *pk) {
  return pk ? static_cast<int>(pk->categories.size()) : 0;
}

int ProjectionPickerCategoryName(const ProjectionPicker *pk, int index, char *name, int size) {
  if (name && size > 0) name[0] = 0;
  if (!pk || index < 0 || index >= ProjectionPickerCategoryCount(pk)) return 0;
  strcpyn(name, pk->categories[static_cast<std::size_t>(index)].name.c_str(),
          static_cast<std::size_t>(size));
  return 1;
}

int ProjectionPickerCategory(const ProjectionPicker *pk) { return pk ? pk->category : -1; }

void SelectProjectionPickerCategory(ProjectionPicker *pk, int index) {
  if (!pk || index < 0 || index >= ProjectionPickerCategoryCount(pk) || index == pk->category) return;
  // A category chosen by the user forgets the remembered member.
  pk->category = index;
  pk->member = -1;
  pk->rememberedCategory = pk->rememberedMember = -1;
}

int ProjectionPickerMemberCount(const ProjectionPicker *pk) {
  if (!pk || pk->categories.empty()) return 0;
  return static_cast<int>(pk->categories[static_cast<std::size_t>(pk->category)].lines.size());
}

int ProjectionPickerMemberName(const ProjectionPicker *pk, int index, char *name, int size) {
  if (name && size > 0) name[0] = 0;
  if (!pk || index < 0 || index >= ProjectionPickerMemberCount(pk)) return 0;
  const int line = pk->categories[static_cast<std::size_t>(pk->category)].lines[static_cast<std::size_t>(index)];
  strcpyn(name, MemberText(pk->file, line).c_str(), static_cast<std::size_t>(size));
  return 1;
}

int ProjectionPickerMember(const ProjectionPicker *pk) { return pk ? pk->member : -1; }

void SelectProjectionPickerMember(ProjectionPicker *pk, int index) {
  if (!pk) return;
  pk->member = index >= 0 && index < ProjectionPickerMemberCount(pk) ? index : -1;
}

int ProjectionPickerOkEnabled(const ProjectionPicker *pk) { return pk && pk->member >= 0 ? 1 : 0; }

int ConfirmProjectionPicker(ProjectionPicker *pk) {
  if (!ProjectionPickerOkEnabled(pk)) return 0;
  const int line = pk->categories[static_cast<std::size_t>(pk->category)].lines[static_cast<std::size_t>(pk->member)];
  std::int16_t type = 0;
  CoordSysParams params{};
  DblRect bounds{};
  int hasBounds = 0;
  if (!ReadProjectionFileEntry(pk->file, line, &type, &params, &bounds, &hasBounds)) {
    // The entry cannot be used: its errors are shown and the dialog stays open.
    ReportErrors(1);
    return 0;
  }
  if (!CoordSysParamsEqual(type, &params, pk->type, &pk->params, 0, 0, 1)) {
    pk->type = type;
    pk->params = params;
    pk->changed = 1;
  }
  if (pk->withBounds && hasBounds) {
    pk->bounds = bounds;
    pk->boundsSet = 1;
    pk->changed = 1;
  }
  pk->confirmed = 1;
  return 1;
}

void GetProjectionPickerChoice(const ProjectionPicker *pk, std::int16_t *type,
                               CoordSysParams *params, DblRect *bounds, int *boundsSet,
                               int *changed) {
  if (!pk) return;
  if (type) *type = pk->type;
  if (params) *params = pk->params;
  if (bounds) *bounds = pk->bounds;
  if (boundsSet) *boundsSet = pk->boundsSet;
  if (changed) *changed = pk->changed;
}

void SetProjectionPickerRunner(ProjectionPickerRunner runner) { g_pickerRunner = runner; }
void SetNonEarthBoundsRunner(NonEarthBoundsRunner runner) { g_boundsRunner = runner; }

void InitNonEarthBoundsDialog(NonEarthBoundsDialog *d, const DblRect *start, int units) {
  std::memset(d, 0, sizeof *d);
  d->units = units;
  // The numbers are kept as written into the fields: six decimals.
  const double v[4] = {start->x1, start->y1, start->x2, start->y2};
  double *out[4] = {&d->x1, &d->y1, &d->x2, &d->y2};
  for (int i = 0; i < 4; ++i) {
    char text[64];
    std::snprintf(text, sizeof text, "%.6f", v[i]);
    *out[i] = std::strtod(text, nullptr);
  }
  d->shown = {d->x1, d->y1, d->x2, d->y2};
  UnitAbbreviation(units, d->abbreviation, sizeof d->abbreviation);
}

void ConfirmNonEarthBoundsDialog(NonEarthBoundsDialog *d) {
  DblRect r = {d->x1, d->y1, d->x2, d->y2};
  NormalizeDblRect(&r);
  const DblRect shownOrdered = [&] {
    DblRect s = d->shown;
    NormalizeDblRect(&s);
    return s;
  }();
  d->result = r;
  d->confirmed = 1;
  if (std::memcmp(&r, &shownOrdered, sizeof r) != 0) d->changed = 1;
}

int RunChooseProjectionDialog(CoordSys *cs, int withBounds, int *changedOut, int noBoundsDialog) {
  if (changedOut) *changedOut = 0;
  if (!cs) return 0;
  DblRect current;
  GetCoordSysBoundsInUnits(cs, &current, CoordSysUnits(cs));
  ProjectionPicker *pk = nullptr;
  if (!OpenProjectionPicker(&pk, cs, &current, withBounds)) return 0;
  int confirmed = g_pickerRunner ? g_pickerRunner(pk) : 0;
  confirmed = confirmed && pk->confirmed;
  int changed = pk->changed;
  CoordSys made{};
  if (confirmed) {
    MakeCoordSys(&made, pk->type, &pk->params);
    DblRect bounds = pk->bounds;
    if (withBounds && !pk->boundsSet) GetDefaultCoordSysBounds(pk->type, &pk->params, &bounds);
    if (pk->type == kProjNonEarth && !noBoundsDialog) {
      // The bounds step starts from the bounds of the system being edited when that is
      // NonEarth too, else from the default bounds, in the units of the choice.
      DblRect start;
      if (cs->projectionType == kProjNonEarth)
        ConvertRectUnits(&current, &start, CoordSysUnits(&made), CoordSysUnits(cs));
      else
        GetDefaultCoordSysBounds(pk->type, &pk->params, &start);
      NonEarthBoundsDialog d;
      InitNonEarthBoundsDialog(&d, &start, CoordSysUnits(&made));
      if (g_boundsRunner && g_boundsRunner(&d) && d.confirmed) {
        // What the dialog showed and the user confirmed is what the system gets, even
        // when the numbers were left as they were.
        bounds = d.result;
        if (d.changed) changed = 1;
      } else {
        confirmed = 0;
        changed = 0;
      }
    }
    if (confirmed && withBounds) SetCoordSysBounds(&made, &bounds);
  }
  CloseProjectionPicker(&pk);
  if (confirmed && changed) *cs = made;
  if (changedOut) *changedOut = confirmed ? changed : 0;
  return confirmed;
}

int PickCoordSys(CoordSys *cs, int withBounds, int *changed) {
  return RunChooseProjectionDialog(cs, withBounds, changed, 0);
}

}  // namespace cv
