// The 3D scene module: grid surfaces and prisms drawn by VTK off screen on the X display
// of DISPLAY (without one, on an X server of the process's own: private_display.cpp), read
// back as pixels. Only the C records of scene3d_abi.h cross to the program.
#include <X11/Xlib.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <unordered_map>
#include <vector>

#include <vtkActor.h>
#include <vtkActorCollection.h>
#include <vtkCamera.h>
#include <vtkCellArray.h>
#include <vtkCellArrayIterator.h>
#include <vtkCellLocator.h>
#include <vtkCellPicker.h>
#include <vtkClipPolyData.h>
#include <vtkContourTriangulator.h>
#include <vtkDoubleArray.h>
#include <vtkFloatArray.h>
#include <vtkIdTypeArray.h>
#include <vtkImageData.h>
#include <vtkLight.h>
#include <vtkLightCollection.h>
#include <vtkObject.h>
#include <vtkPlane.h>
#include <vtkPointData.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>
#include <vtkPolyDataMapper.h>
#include <vtkPolyDataNormals.h>
#include <vtkProperty.h>
#include <vtkRenderWindow.h>
#include <vtkRenderer.h>
#include <vtkSmartPointer.h>
#include <vtkStructuredGrid.h>
#include <vtkStructuredGridGeometryFilter.h>
#include <vtkTexture.h>
#include <vtkUnsignedCharArray.h>

#include "platform/vtk3d/cap_triangles.h"
#include "platform/vtk3d/private_display.h"
#include "platform/vtk3d/scene3d_abi.h"

template <typename T>
using Ptr = vtkSmartPointer<T>;

struct Cv3dScene {
  Display *display = nullptr;
  Ptr<vtkRenderWindow> window;
  Ptr<vtkRenderer> renderer;
  Ptr<vtkCellPicker> picker;
  Ptr<vtkTexture> texture;
  struct Surface {
    Ptr<vtkStructuredGrid> grid;
    Ptr<vtkPlane> plane;
    Ptr<vtkActor> actor;
  };
  std::vector<Surface> surfaces;
  // The prisms, by key, drawn in a few large blocks rather than an actor each: a block is
  // one poly data of its members' caps and walls in order, made again only when a member
  // was added, replaced or removed (a new height moves its top in place).
  struct Prism {
    std::size_t block = 0;
    std::vector<double> xyz;        // the base's points, then the top's
    std::vector<float> uv;          // two a point, or none
    std::vector<vtkIdType> cells;   // each cell its size, then its points (the prism's own ids)
    vtkIdType cellCount = 0;
    vtkIdType baseCount = 0;
    unsigned char rgb[3] = {255, 255, 255};  // white where it was given a texture
    vtkIdType firstPoint = -1;      // its first point in its block's data while that is current
  };
  struct Block {
    Ptr<vtkPolyData> data;
    Ptr<vtkActor> actor;
    Ptr<vtkCellLocator> locator;    // picking's, built at the first pick after a change
    Ptr<vtkTexture> texture;        // what its members were given
    std::vector<int> members;       // keys, in the order drawn
    std::vector<int> cellKeys;      // the key of each cell of the data
    vtkIdType points = 0;           // the members' points
    bool stale = true;
    bool locatorStale = true;
  };
  std::unordered_map<int, Prism> prisms;
  std::vector<std::unique_ptr<Block>> blocks;
  double zScale = 1.0;
  int wireframe = 0;
  double lightPosition[3] = {0, 0, 1};
  bool hasLightPosition = false;
  int width = 0, height = 0;
};

namespace {

void ApplyLook(Cv3dScene *s, vtkActor *actor) {
  actor->SetScale(1, 1, s->zScale);
  actor->GetProperty()->SetRepresentation(s->wireframe ? VTK_WIREFRAME : VTK_SURFACE);
  if (s->texture) actor->SetTexture(s->texture);
}

Cv3dScene *Create(int width, int height, char *error, int errorSize) {
  auto say = [&](const char *text, const char *name) {
    if (error && errorSize > 0) std::snprintf(error, static_cast<std::size_t>(errorSize), text, name ? name : "");
  };
  const char *name = std::getenv("DISPLAY");
  Display *display = nullptr;
  if (!name || !name[0]) {
    // A run without a display draws on an X server of its own.
    std::string failure;
    display = OpenPrivateDisplay(&failure);
    if (!display) {
      say("no display: %s", failure.c_str());
      return nullptr;
    }
  } else {
    // One connection for the process, kept open: OpenGL's driver stays loaded with it, and
    // what the driver keeps per connection is not made again for every scene.
    static Display *shared = nullptr;
    static std::string sharedName;
    if (!shared || sharedName != name) {
      Display *opened = XOpenDisplay(name);
      if (opened) {
        shared = opened;
        sharedName = name;
      }
    }
    display = shared && sharedName == name ? shared : nullptr;
    if (!display) {
      say("no display: the X display %s cannot be opened", name);
      return nullptr;
    }
  }
  vtkObject::GlobalWarningDisplayOff();
  auto *s = new (std::nothrow) Cv3dScene;
  if (!s) {
    say("no memory for a scene%s", nullptr);
    return nullptr;
  }
  s->display = display;
  s->window = Ptr<vtkRenderWindow>::New();
  s->window->SetDisplayId(display);
  s->window->SetOffScreenRendering(1);
  s->window->SetMultiSamples(0);
  s->width = width > 0 ? width : 300;
  s->height = height > 0 ? height : 300;
  s->window->SetSize(s->width, s->height);
  s->renderer = Ptr<vtkRenderer>::New();
  s->window->AddRenderer(s->renderer);
  s->picker = Ptr<vtkCellPicker>::New();
  s->picker->SetTolerance(0.0005);
  return s;
}

void Destroy(Cv3dScene *s) {
  if (!s) return;
  s->blocks.clear();
  s->prisms.clear();
  s->surfaces.clear();
  s->texture = nullptr;
  s->picker = nullptr;
  if (s->window) s->window->Finalize();
  s->renderer = nullptr;
  s->window = nullptr;
  delete s;
}

void SetBackground(Cv3dScene *s, double r, double g, double b) { s->renderer->SetBackground(r, g, b); }

// The lights, made again at each change: with followCamera a light at the camera and, when a
// position was ever given, a second one of three quarters' strength there; otherwise one
// light at the position (straight above the scene until one is given).
void SetLights(Cv3dScene *s, const double *position, double r, double g, double b, int followCamera) {
  if (position) {
    std::memcpy(s->lightPosition, position, sizeof s->lightPosition);
    s->hasLightPosition = true;
  }
  s->renderer->RemoveAllLights();
  if (followCamera) {
    auto head = Ptr<vtkLight>::New();
    head->SetLightTypeToHeadlight();
    head->SetColor(r, g, b);
    s->renderer->AddLight(head);
  }
  if (!followCamera || s->hasLightPosition) {
    auto light = Ptr<vtkLight>::New();
    light->SetLightTypeToSceneLight();
    if (followCamera) light->SetIntensity(0.75);
    if (s->hasLightPosition) light->SetPosition(s->lightPosition);
    light->SetColor(r, g, b);
    s->renderer->AddLight(light);
  }
  s->renderer->SetLightFollowCamera(followCamera ? 1 : 0);
}

void SetTexture(Cv3dScene *s, const unsigned char *rgb, int width, int height) {
  if (!rgb || width <= 0 || height <= 0) {
    s->texture = nullptr;
    return;
  }
  auto image = Ptr<vtkImageData>::New();
  image->SetDimensions(width, height, 1);
  image->AllocateScalars(VTK_UNSIGNED_CHAR, 3);
  auto *out = static_cast<unsigned char *>(image->GetScalarPointer());
  // Texture v counts from the image's top row: image row 0 holds the top.
  std::memcpy(out, rgb, static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3);
  s->texture = Ptr<vtkTexture>::New();
  s->texture->SetInputData(image);
  s->texture->RepeatOff();
  s->texture->InterpolateOn();
}

void FillSurface(vtkStructuredGrid *grid, const Cv3dSurface *in) {
  auto points = Ptr<vtkPoints>::New();
  const vtkIdType n = static_cast<vtkIdType>(in->nx) * in->ny;
  points->SetNumberOfPoints(n);
  for (vtkIdType i = 0; i < n; ++i) points->SetPoint(i, in->xyz + 3 * i);
  grid->SetDimensions(in->nx, in->ny, 1);
  grid->SetPoints(points);
  if (in->uv) {
    auto uv = Ptr<vtkFloatArray>::New();
    uv->SetName("TCoords");
    uv->SetNumberOfComponents(2);
    uv->SetNumberOfTuples(n);
    for (vtkIdType i = 0; i < n; ++i) uv->SetTuple2(i, in->uv[2 * i], in->uv[2 * i + 1]);
    grid->GetPointData()->SetTCoords(uv);
  }
  grid->Modified();
}

int AddSurface(Cv3dScene *s, const Cv3dSurface *in) {
  if (!in || in->nx < 2 || in->ny < 2 || !in->xyz) return 0;
  Cv3dScene::Surface surface;
  surface.grid = Ptr<vtkStructuredGrid>::New();
  FillSurface(surface.grid, in);
  auto geometry = Ptr<vtkStructuredGridGeometryFilter>::New();
  geometry->SetInputData(surface.grid);
  surface.plane = Ptr<vtkPlane>::New();
  surface.plane->SetNormal(0, 0, 1);
  surface.plane->SetOrigin(0, 0, in->lowPlane);
  // The part above the low plane stays: cells without a value lie below it.
  auto clip = Ptr<vtkClipPolyData>::New();
  clip->SetInputConnection(geometry->GetOutputPort());
  clip->SetClipFunction(surface.plane);
  auto normals = Ptr<vtkPolyDataNormals>::New();
  normals->SetInputConnection(clip->GetOutputPort());
  normals->SplittingOff();
  auto mapper = Ptr<vtkPolyDataMapper>::New();
  mapper->SetInputConnection(normals->GetOutputPort());
  mapper->ScalarVisibilityOff();
  surface.actor = Ptr<vtkActor>::New();
  surface.actor->SetMapper(mapper);
  ApplyLook(s, surface.actor);
  s->renderer->AddActor(surface.actor);
  s->surfaces.push_back(surface);
  return 1;
}

int ReplaceSurface(Cv3dScene *s, int index, const Cv3dSurface *in) {
  if (index < 0 || index >= static_cast<int>(s->surfaces.size()) || !in || in->nx < 2 || in->ny < 2) return 0;
  Cv3dScene::Surface &surface = s->surfaces[static_cast<std::size_t>(index)];
  FillSurface(surface.grid, in);
  surface.plane->SetOrigin(0, 0, in->lowPlane);
  return 1;
}

double SignedArea(const double *xy, int n) {
  double a = 0;
  for (int i = 0; i < n; ++i) {
    const int j = (i + 1) % n;
    a += xy[2 * i] * xy[2 * j + 1] - xy[2 * j] * xy[2 * i + 1];
  }
  return a / 2;
}

bool PointInRing(double x, double y, const double *xy, int n) {
  bool inside = false;
  for (int i = 0, j = n - 1; i < n; j = i++) {
    const double xi = xy[2 * i], yi = xy[2 * i + 1], xj = xy[2 * j], yj = xy[2 * j + 1];
    if ((yi > y) != (yj > y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi) inside = !inside;
  }
  return inside;
}

// The rings of a prism: where each starts among its points, whether it is taken the other
// way round (holes turn clockwise, the others counter-clockwise) and whether it is a hole
// (nested an odd number of times).
struct PrismRings {
  std::vector<int> starts;
  std::vector<char> reversed, hole;
  int total = 0;
};

PrismRings RingsOf(const Cv3dPrism *in) {
  PrismRings rings;
  for (int r = 0; r < in->ringCount; ++r) {
    rings.starts.push_back(rings.total);
    rings.total += in->ringSizes[r];
  }
  rings.reversed.assign(static_cast<std::size_t>(in->ringCount), 0);
  rings.hole.assign(static_cast<std::size_t>(in->ringCount), 0);
  for (int r = 0; r < in->ringCount; ++r) {
    const int n = in->ringSizes[r];
    if (n < 3) continue;
    const double *ring = in->xy + 2 * rings.starts[static_cast<std::size_t>(r)];
    int depth = 0;
    for (int o = 0; o < in->ringCount; ++o) {
      if (o == r || in->ringSizes[o] < 3) continue;
      if (PointInRing(ring[0], ring[1], in->xy + 2 * rings.starts[static_cast<std::size_t>(o)], in->ringSizes[o])) ++depth;
    }
    const bool ccw = SignedArea(ring, n) > 0;
    rings.hole[static_cast<std::size_t>(r)] = depth % 2 != 0;
    rings.reversed[static_cast<std::size_t>(r)] = (depth % 2 == 0) != ccw;
  }
  return rings;
}

// Rings up to this many points are cut into ears by our own code; larger ones, like rings
// with holes and rings the ears cannot cut, go to VTK's contour triangulator.
constexpr int kEarRingPoints = 2048;

// The cap's triangles (each its size, then its points) cut ring by ring into ears; false
// when the prism has a hole or a ring the ears do not cut.
bool EarCaps(const Cv3dPrism *in, const PrismRings &rings, std::vector<vtkIdType> *caps) {
  std::vector<std::int64_t> order, triangles;
  for (int r = 0; r < in->ringCount; ++r) {
    const int n = in->ringSizes[r];
    if (n < 3) continue;
    if (rings.hole[static_cast<std::size_t>(r)] || n > kEarRingPoints) return false;
    const int start = rings.starts[static_cast<std::size_t>(r)];
    order.resize(static_cast<std::size_t>(n));
    for (int k = 0; k < n; ++k)
      order[static_cast<std::size_t>(k)] = rings.reversed[static_cast<std::size_t>(r)] ? start + n - 1 - k : start + k;
    if (!cv3d::TriangulateRing(in->xy, order.data(), n, &triangles)) return false;
  }
  caps->reserve(triangles.size() / 3 * 4);
  for (std::size_t t = 0; t + 2 < triangles.size(); t += 3)
    caps->insert(caps->end(), {3, static_cast<vtkIdType>(triangles[t]), static_cast<vtkIdType>(triangles[t + 1]),
                               static_cast<vtkIdType>(triangles[t + 2])});
  return true;
}

// The cap's polygons (each its size, then its points) from VTK's contour triangulator, which
// leaves the holes open.
void ContourCaps(const Cv3dPrism *in, const PrismRings &rings, std::vector<vtkIdType> *caps) {
  auto outline = Ptr<vtkPolyData>::New();
  auto flat = Ptr<vtkPoints>::New();
  flat->SetDataTypeToDouble();
  flat->SetNumberOfPoints(rings.total);
  for (int i = 0; i < rings.total; ++i) flat->SetPoint(i, in->xy[2 * i], in->xy[2 * i + 1], 0);
  auto lines = Ptr<vtkCellArray>::New();
  for (int r = 0; r < in->ringCount; ++r) {
    const int n = in->ringSizes[r];
    if (n < 3) continue;
    const int start = rings.starts[static_cast<std::size_t>(r)];
    for (int k = 0; k < n; ++k) {
      int a = start + k, b = start + (k + 1) % n;
      if (rings.reversed[static_cast<std::size_t>(r)]) std::swap(a, b);
      const vtkIdType ids[2] = {a, b};
      lines->InsertNextCell(2, ids);
    }
  }
  outline->SetPoints(flat);
  outline->SetLines(lines);
  auto polys = Ptr<vtkCellArray>::New();
  const double normal[3] = {0, 0, 1};
  vtkContourTriangulator::TriangulateContours(outline, 0, lines->GetNumberOfCells(), polys, normal);
  auto iter = vtk::TakeSmartPointer(polys->NewIterator());
  for (iter->GoToFirstCell(); !iter->IsDoneWithTraversal(); iter->GoToNextCell()) {
    vtkIdType npts = 0;
    const vtkIdType *ids = nullptr;
    iter->GetCurrentCell(npts, ids);
    caps->push_back(npts);
    caps->insert(caps->end(), ids, ids + npts);
  }
}

// The prism's caps and walls: base at z 0 and top at the height (the top's points follow the
// base's), both caps triangulated with the holes left open, and one wall quad per edge.
bool MakePrism(const Cv3dPrism *in, Cv3dScene::Prism *out) {
  const PrismRings rings = RingsOf(in);
  const int total = rings.total;
  if (total < 3) return false;
  const std::vector<int> &starts = rings.starts;
  const std::vector<char> &reversed = rings.reversed;
  std::vector<vtkIdType> caps;
  if (!EarCaps(in, rings, &caps)) {
    caps.clear();
    ContourCaps(in, rings, &caps);
  }
  out->xyz.resize(static_cast<std::size_t>(total) * 6);
  double *base = out->xyz.data(), *top = base + static_cast<std::size_t>(total) * 3;
  for (int i = 0; i < total; ++i) {
    base[3 * i] = top[3 * i] = in->xy[2 * i];
    base[3 * i + 1] = top[3 * i + 1] = in->xy[2 * i + 1];
    base[3 * i + 2] = 0;
    top[3 * i + 2] = in->height;
  }
  std::vector<vtkIdType> &cells = out->cells;
  cells.clear();
  cells.reserve(caps.size() * 2 + static_cast<std::size_t>(total) * 5);
  vtkIdType count = 0;
  for (std::size_t at = 0; at < caps.size();) {
    const vtkIdType npts = caps[at];
    const vtkIdType *ids = caps.data() + at + 1;
    at += static_cast<std::size_t>(npts) + 1;
    // The top, then the bottom turned the other way.
    cells.push_back(npts);
    for (vtkIdType k = 0; k < npts; ++k) cells.push_back(ids[k] + total);
    cells.push_back(npts);
    for (vtkIdType k = npts; k-- > 0;) cells.push_back(ids[k]);
    count += 2;
  }
  for (int r = 0; r < in->ringCount; ++r) {
    const int n = in->ringSizes[r];
    if (n < 2) continue;
    const int start = starts[static_cast<std::size_t>(r)];
    for (int k = 0; k < n; ++k) {
      vtkIdType a = start + k, b = start + (k + 1) % n;
      if (reversed[static_cast<std::size_t>(r)]) std::swap(a, b);
      cells.insert(cells.end(), {4, a, b, b + total, a + total});
      ++count;
    }
  }
  out->cellCount = count;
  out->uv.clear();
  if (in->uv) {
    out->uv.resize(static_cast<std::size_t>(total) * 4);
    std::memcpy(out->uv.data(), in->uv, static_cast<std::size_t>(total) * 2 * sizeof(float));
    std::memcpy(out->uv.data() + static_cast<std::size_t>(total) * 2, in->uv, static_cast<std::size_t>(total) * 2 * sizeof(float));
  }
  out->baseCount = total;
  return true;
}

// A block holds prisms up to about this many points (a larger prism has a block of its own):
// few enough blocks to draw, small enough that a change makes little again.
constexpr vtkIdType kBlockPoints = 1 << 15;

Cv3dScene::Block *NewBlock(Cv3dScene *s) {
  auto block = std::make_unique<Cv3dScene::Block>();
  block->data = Ptr<vtkPolyData>::New();
  auto mapper = Ptr<vtkPolyDataMapper>::New();
  mapper->SetInputData(block->data);
  mapper->ScalarVisibilityOff();
  mapper->SetColorModeToDirectScalars();
  block->actor = Ptr<vtkActor>::New();
  block->actor->SetMapper(mapper);
  block->actor->SetVisibility(0);
  block->texture = s->texture;
  ApplyLook(s, block->actor);
  block->locator = Ptr<vtkCellLocator>::New();
  block->locator->SetDataSet(block->data);
  s->picker->AddLocator(block->locator);
  s->renderer->AddActor(block->actor);
  s->blocks.push_back(std::move(block));
  return s->blocks.back().get();
}

// The block a new prism of n points joins: the last one while it has room and the texture
// the prism is given, else a new one.
std::size_t BlockFor(Cv3dScene *s, vtkIdType n) {
  if (!s->blocks.empty()) {
    Cv3dScene::Block &last = *s->blocks.back();
    if (last.texture == s->texture && (last.members.empty() || last.points + n <= kBlockPoints)) return s->blocks.size() - 1;
  }
  NewBlock(s);
  return s->blocks.size() - 1;
}

void MarkStale(Cv3dScene::Block &b) {
  b.stale = true;
  b.locatorStale = true;
}

// The block's poly data made again from its members: their points, texture coordinates,
// colours (only where a member has a colour of its own), cells and the cells' keys.
void BuildBlock(Cv3dScene *s, Cv3dScene::Block &b) {
  vtkIdType points = 0, cells = 0, ids = 0;
  bool anyUv = false, coloured = false;
  for (int key : b.members) {
    const Cv3dScene::Prism &p = s->prisms.at(key);
    points += static_cast<vtkIdType>(p.xyz.size() / 3);
    cells += p.cellCount;
    ids += static_cast<vtkIdType>(p.cells.size()) - p.cellCount;
    anyUv = anyUv || !p.uv.empty();
    coloured = coloured || p.rgb[0] != 255 || p.rgb[1] != 255 || p.rgb[2] != 255;
  }
  auto xyz = Ptr<vtkDoubleArray>::New();
  xyz->SetNumberOfComponents(3);
  xyz->SetNumberOfTuples(points);
  auto offsets = Ptr<vtkIdTypeArray>::New();
  offsets->SetNumberOfTuples(cells + 1);
  auto connectivity = Ptr<vtkIdTypeArray>::New();
  connectivity->SetNumberOfTuples(ids);
  Ptr<vtkFloatArray> uv;
  if (anyUv) {
    uv = Ptr<vtkFloatArray>::New();
    uv->SetName("TCoords");
    uv->SetNumberOfComponents(2);
    uv->SetNumberOfTuples(points);
  }
  Ptr<vtkUnsignedCharArray> colours;
  if (coloured) {
    colours = Ptr<vtkUnsignedCharArray>::New();
    colours->SetName("Colors");
    colours->SetNumberOfComponents(3);
    colours->SetNumberOfTuples(points);
  }
  b.cellKeys.resize(static_cast<std::size_t>(cells));
  double *outXyz = xyz->GetPointer(0);
  vtkIdType *outOffsets = offsets->GetPointer(0), *outIds = connectivity->GetPointer(0);
  vtkIdType point = 0, cell = 0, id = 0;
  for (int key : b.members) {
    Cv3dScene::Prism &p = s->prisms.at(key);
    const vtkIdType n = static_cast<vtkIdType>(p.xyz.size() / 3);
    p.firstPoint = point;
    std::memcpy(outXyz + 3 * point, p.xyz.data(), p.xyz.size() * sizeof(double));
    if (uv) {
      float *to = uv->GetPointer(2 * point);
      if (p.uv.empty()) std::fill(to, to + 2 * n, 0.0f);
      else std::memcpy(to, p.uv.data(), p.uv.size() * sizeof(float));
    }
    if (colours) {
      unsigned char *to = colours->GetPointer(3 * point);
      for (vtkIdType i = 0; i < n; ++i, to += 3) std::memcpy(to, p.rgb, 3);
    }
    std::fill(b.cellKeys.begin() + cell, b.cellKeys.begin() + cell + p.cellCount, key);
    for (std::size_t at = 0; at < p.cells.size();) {
      const vtkIdType size = p.cells[at++];
      outOffsets[cell++] = id;
      for (vtkIdType k = 0; k < size; ++k) outIds[id++] = p.cells[at++] + point;
    }
    point += n;
  }
  outOffsets[cell] = id;
  auto pointSet = Ptr<vtkPoints>::New();
  pointSet->SetData(xyz);
  auto polys = Ptr<vtkCellArray>::New();
  polys->SetData(offsets, connectivity);
  b.data->SetPoints(pointSet);
  b.data->SetPolys(polys);
  b.data->GetPointData()->SetTCoords(uv);
  b.data->GetPointData()->SetScalars(colours);
  b.data->Modified();
  b.points = points;
  b.actor->GetMapper()->SetScalarVisibility(coloured ? 1 : 0);
  b.actor->SetVisibility(b.members.empty() ? 0 : 1);
  b.stale = false;
  b.locatorStale = true;
}

// Every block changed since it was last made, made again (before drawing, picking and
// measuring the scene); blocks left without members go, so that prisms taken away and
// made again leave no empty actors behind.
void BuildStaleBlocks(Cv3dScene *s) {
  std::size_t kept = 0;
  for (std::size_t i = 0; i < s->blocks.size(); ++i) {
    std::unique_ptr<Cv3dScene::Block> &b = s->blocks[i];
    if (b->members.empty()) {
      s->renderer->RemoveActor(b->actor);
      s->picker->RemoveLocator(b->locator);
      b.reset();
      continue;
    }
    if (kept != i) {
      for (int key : b->members) s->prisms.at(key).block = kept;
      s->blocks[kept] = std::move(b);
    }
    ++kept;
  }
  s->blocks.resize(kept);
  for (auto &b : s->blocks)
    if (b->stale) BuildBlock(s, *b);
}

// Takes the prism out of its block, which is made again later.
void TakeOutOfBlock(Cv3dScene *s, int key, const Cv3dScene::Prism &p) {
  Cv3dScene::Block &b = *s->blocks[p.block];
  auto at = std::find(b.members.begin(), b.members.end(), key);
  if (at != b.members.end()) b.members.erase(at);
  b.points -= static_cast<vtkIdType>(p.xyz.size() / 3);
  MarkStale(b);
}

void TakeColour(const Cv3dPrism *in, Cv3dScene::Prism *p) {
  for (int k = 0; k < 3; ++k) p->rgb[k] = static_cast<unsigned char>(std::lround(std::clamp(in->rgb[k], 0.0, 1.0) * 255));
}

int AddPrism(Cv3dScene *s, const Cv3dPrism *in) {
  if (!in || in->ringCount <= 0 || !in->ringSizes || !in->xy) return 0;
  Cv3dScene::Prism prism;
  if (!MakePrism(in, &prism)) return 0;
  if (!s->texture) TakeColour(in, &prism);
  auto old = s->prisms.find(in->key);
  if (old != s->prisms.end()) {
    TakeOutOfBlock(s, in->key, old->second);
    s->prisms.erase(old);
  }
  const vtkIdType n = static_cast<vtkIdType>(prism.xyz.size() / 3);
  prism.block = BlockFor(s, n);
  Cv3dScene::Block &b = *s->blocks[prism.block];
  b.members.push_back(in->key);
  b.points += n;
  MarkStale(b);
  s->prisms.emplace(in->key, std::move(prism));
  return 1;
}

// A new shape for a prism, which keeps its place, colour and texture.
int ReplacePrism(Cv3dScene *s, const Cv3dPrism *in) {
  auto found = s->prisms.find(in->key);
  if (found == s->prisms.end()) return AddPrism(s, in);
  Cv3dScene::Prism prism;
  if (!MakePrism(in, &prism)) return 0;
  Cv3dScene::Prism &p = found->second;
  std::memcpy(prism.rgb, p.rgb, sizeof prism.rgb);
  prism.block = p.block;
  Cv3dScene::Block &b = *s->blocks[p.block];
  b.points += static_cast<vtkIdType>(prism.xyz.size() / 3) - static_cast<vtkIdType>(p.xyz.size() / 3);
  p = std::move(prism);
  MarkStale(b);
  return 1;
}

int SetPrismHeight(Cv3dScene *s, int key, double height) {
  auto found = s->prisms.find(key);
  if (found == s->prisms.end()) return 0;
  Cv3dScene::Prism &p = found->second;
  for (vtkIdType i = 0; i < p.baseCount; ++i) p.xyz[static_cast<std::size_t>(3 * (p.baseCount + i) + 2)] = height;
  Cv3dScene::Block &b = *s->blocks[p.block];
  if (b.stale || p.firstPoint < 0) return 1;
  // The block stays as it is but for the prism's top.
  vtkPoints *points = b.data->GetPoints();
  auto *z = static_cast<double *>(points->GetVoidPointer(0));
  for (vtkIdType i = 0; i < p.baseCount; ++i) z[3 * (p.firstPoint + p.baseCount + i) + 2] = height;
  points->Modified();
  b.data->Modified();
  b.locatorStale = true;
  return 1;
}

int RemovePrism(Cv3dScene *s, int key) {
  auto found = s->prisms.find(key);
  if (found == s->prisms.end()) return 0;
  TakeOutOfBlock(s, key, found->second);
  s->prisms.erase(found);
  return 1;
}

int PrismCount(const Cv3dScene *s) { return static_cast<int>(s->prisms.size()); }

template <typename Fn>
void ForEachActor(Cv3dScene *s, Fn fn) {
  vtkActorCollection *actors = s->renderer->GetActors();
  actors->InitTraversal();
  while (vtkActor *a = actors->GetNextActor()) fn(a);
}

void SetZScale(Cv3dScene *s, double z) {
  s->zScale = z;
  ForEachActor(s, [&](vtkActor *a) { a->SetScale(1, 1, z); });
}

void SetWireframe(Cv3dScene *s, int on) {
  s->wireframe = on ? 1 : 0;
  ForEachActor(s, [&](vtkActor *a) { a->GetProperty()->SetRepresentation(on ? VTK_WIREFRAME : VTK_SURFACE); });
}

int Bounds(Cv3dScene *s, double *out) {
  BuildStaleBlocks(s);
  double b[6];
  s->renderer->ComputeVisiblePropBounds(b);
  if (!vtkMath::AreBoundsInitialized(b)) return 0;
  std::memcpy(out, b, sizeof b);
  return 1;
}

void ResetCamera(Cv3dScene *s) {
  BuildStaleBlocks(s);
  s->renderer->ResetCamera();
}

void ResetClipping(Cv3dScene *s) {
  BuildStaleBlocks(s);
  s->renderer->ResetCameraClippingRange();
}

void GetCamera(Cv3dScene *s, Cv3dCamera *out) {
  vtkCamera *c = s->renderer->GetActiveCamera();
  c->GetPosition(out->position);
  c->GetFocalPoint(out->focal);
  c->GetViewUp(out->viewUp);
  c->GetClippingRange(out->clipping);
  out->viewAngle = c->GetViewAngle();
  out->parallel = c->GetParallelProjection();
  out->parallelScale = c->GetParallelScale();
  c->GetViewPlaneNormal(out->viewPlaneNormal);
}

void SetCamera(Cv3dScene *s, const Cv3dCamera *in) {
  vtkCamera *c = s->renderer->GetActiveCamera();
  c->SetPosition(in->position);
  c->SetFocalPoint(in->focal);
  c->SetViewUp(in->viewUp);
  if (in->clipping[0] > 0 && in->clipping[1] > in->clipping[0]) c->SetClippingRange(in->clipping);
  if (in->viewAngle > 0) c->SetViewAngle(in->viewAngle);
  c->SetParallelProjection(in->parallel);
  if (in->parallelScale > 0) c->SetParallelScale(in->parallelScale);
}

void TurnCamera(Cv3dScene *s, int turn, double value) {
  vtkCamera *c = s->renderer->GetActiveCamera();
  switch (turn) {
    case CV3D_AZIMUTH: c->Azimuth(value); break;
    case CV3D_ELEVATION: c->Elevation(value); c->OrthogonalizeViewUp(); break;
    case CV3D_ROLL: c->Roll(value); break;
    case CV3D_PITCH: c->Pitch(value); c->OrthogonalizeViewUp(); break;
    case CV3D_YAW: c->Yaw(value); break;
    case CV3D_DOLLY: if (value > 0) c->Dolly(value); break;
    case CV3D_ZOOM: if (value > 0) c->Zoom(value); break;
    default: break;
  }
}

void SetSize(Cv3dScene *s, int width, int height) {
  if (width <= 0 || height <= 0) return;
  s->width = width;
  s->height = height;
  s->window->SetSize(width, height);
}

int Render(Cv3dScene *s, int width, int height, unsigned char *rgba) {
  if (width <= 0 || height <= 0 || !rgba) return 0;
  BuildStaleBlocks(s);
  s->window->SetSize(width, height);
  s->window->Render();
  unsigned char *pixels = s->window->GetRGBACharPixelData(0, 0, width - 1, height - 1, 0);
  if (!pixels) {
    s->window->SetSize(s->width, s->height);
    return 0;
  }
  const std::size_t row = static_cast<std::size_t>(width) * 4;
  for (int y = 0; y < height; ++y)
    std::memcpy(rgba + static_cast<std::size_t>(y) * row, pixels + static_cast<std::size_t>(height - 1 - y) * row, row);
  delete[] pixels;
  if (width != s->width || height != s->height) s->window->SetSize(s->width, s->height);
  return 1;
}

int Retexture(Cv3dScene *s, int surface) {
  if (surface >= 0) {
    if (surface >= static_cast<int>(s->surfaces.size())) return 0;
    s->surfaces[static_cast<std::size_t>(surface)].actor->SetTexture(s->texture);
    return 1;
  }
  for (auto &b : s->blocks) {
    b->texture = s->texture;
    b->actor->SetTexture(s->texture);
  }
  return 1;
}

int Pick(Cv3dScene *s, int x, int y, double *world, int *key) {
  if (key) *key = 0;
  BuildStaleBlocks(s);
  for (auto &b : s->blocks)
    if (b->locatorStale && !b->members.empty()) {
      b->locator->ForceBuildLocator();
      b->locatorStale = false;
    }
  s->window->SetSize(s->width, s->height);
  s->window->Render();
  // Window rows count from the top, the scene's from the bottom.
  if (!s->picker->Pick(x, s->height - y, 0, s->renderer)) return 0;
  if (world) s->picker->GetPickPosition(world);
  if (key) {
    vtkActor *actor = s->picker->GetActor();
    const vtkIdType cell = s->picker->GetCellId();
    for (const auto &b : s->blocks)
      if (b->actor.Get() == actor && cell >= 0 && cell < static_cast<vtkIdType>(b->cellKeys.size()))
        *key = b->cellKeys[static_cast<std::size_t>(cell)];
  }
  return 1;
}

int GetLight(Cv3dScene *s, double *position, double *rgb) {
  vtkLightCollection *lights = s->renderer->GetLights();
  const int n = lights->GetNumberOfItems();
  if (n <= 0) return 0;
  auto *light = vtkLight::SafeDownCast(lights->GetItemAsObject(n > 1 ? 1 : 0));
  if (!light) return 0;
  light->GetPosition(position);
  light->GetDiffuseColor(rgb);
  return 1;
}

void GetBackground(Cv3dScene *s, double *rgb) { s->renderer->GetBackground(rgb); }

int ToggleStereo(Cv3dScene *s) {
  if (s->window->GetStereoRender()) {
    s->window->StereoRenderOff();
  } else {
    s->window->SetStereoTypeToRedBlue();
    s->window->StereoRenderOn();
  }
  return s->window->GetStereoRender();
}

int Stereo(Cv3dScene *s) { return s->window->GetStereoRender(); }

const Cv3dOps kOps = {
    CV3D_ABI_VERSION, Create,     Destroy,     SetBackground, SetLights,    SetTexture,
    AddSurface,       ReplaceSurface, AddPrism, SetPrismHeight, ReplacePrism, RemovePrism,
    PrismCount,       SetZScale,  SetWireframe, Bounds,       ResetCamera,  ResetClipping,
    GetCamera,        SetCamera,  TurnCamera,  SetSize,       Render,       Retexture,    Pick,
    GetLight,         GetBackground, ToggleStereo, Stereo,
};

}  // namespace

extern "C" __attribute__((visibility("default"))) const Cv3dOps *Cv3dGetOps(void) { return &kOps; }
