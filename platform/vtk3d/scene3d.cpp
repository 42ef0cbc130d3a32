// The 3D scene module: grid surfaces and prisms drawn by VTK off screen on the X display
// of DISPLAY (without one, on an X server of the process's own: private_display.cpp), read
// back as pixels. Only the C records of scene3d_abi.h cross to the program.
#include <X11/Xlib.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include <vtkActor.h>
#include <vtkActorCollection.h>
#include <vtkCamera.h>
#include <vtkCellArray.h>
#include <vtkCellPicker.h>
#include <vtkClipPolyData.h>
#include <vtkContourTriangulator.h>
#include <vtkFloatArray.h>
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
  struct Prism {
    Ptr<vtkPolyData> data;
    Ptr<vtkActor> actor;
    vtkIdType baseCount = 0;  // points of the base; the top's follow them
  };
  std::map<int, Prism> prisms;
  std::map<vtkActor *, int> keys;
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
  s->keys.clear();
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

// The prism's polygon data: base at z 0 and top at the height (the top's points follow the
// base's), both caps triangulated with the holes left open, and one wall quad per edge.
Ptr<vtkPolyData> MakePrismData(const Cv3dPrism *in, vtkIdType *baseCount) {
  std::vector<int> starts;
  int total = 0;
  for (int r = 0; r < in->ringCount; ++r) {
    starts.push_back(total);
    total += in->ringSizes[r];
  }
  if (total < 3) return nullptr;
  // Rings nested an odd number of times are holes: they turn clockwise, the others
  // counter-clockwise, as the triangulator reads them.
  std::vector<bool> reversed(static_cast<std::size_t>(in->ringCount), false);
  for (int r = 0; r < in->ringCount; ++r) {
    const int n = in->ringSizes[r];
    if (n < 3) continue;
    const double *ring = in->xy + 2 * starts[static_cast<std::size_t>(r)];
    int depth = 0;
    for (int o = 0; o < in->ringCount; ++o) {
      if (o == r || in->ringSizes[o] < 3) continue;
      if (PointInRing(ring[0], ring[1], in->xy + 2 * starts[static_cast<std::size_t>(o)], in->ringSizes[o])) ++depth;
    }
    const bool ccw = SignedArea(ring, n) > 0;
    reversed[static_cast<std::size_t>(r)] = (depth % 2 == 0) != ccw;
  }
  auto outline = Ptr<vtkPolyData>::New();
  auto flat = Ptr<vtkPoints>::New();
  flat->SetDataTypeToDouble();
  flat->SetNumberOfPoints(total);
  for (int i = 0; i < total; ++i) flat->SetPoint(i, in->xy[2 * i], in->xy[2 * i + 1], 0);
  auto lines = Ptr<vtkCellArray>::New();
  for (int r = 0; r < in->ringCount; ++r) {
    const int n = in->ringSizes[r];
    if (n < 3) continue;
    const int start = starts[static_cast<std::size_t>(r)];
    for (int k = 0; k < n; ++k) {
      int a = start + k, b = start + (k + 1) % n;
      if (reversed[static_cast<std::size_t>(r)]) std::swap(a, b);
      const vtkIdType ids[2] = {a, b};
      lines->InsertNextCell(2, ids);
    }
  }
  outline->SetPoints(flat);
  outline->SetLines(lines);
  auto caps = Ptr<vtkCellArray>::New();
  const double normal[3] = {0, 0, 1};
  vtkContourTriangulator::TriangulateContours(outline, 0, lines->GetNumberOfCells(), caps, normal);

  auto points = Ptr<vtkPoints>::New();
  points->SetDataTypeToDouble();
  points->SetNumberOfPoints(2 * total);
  for (int i = 0; i < total; ++i) {
    points->SetPoint(i, in->xy[2 * i], in->xy[2 * i + 1], 0);
    points->SetPoint(total + i, in->xy[2 * i], in->xy[2 * i + 1], in->height);
  }
  auto polys = Ptr<vtkCellArray>::New();
  caps->InitTraversal();
  vtkIdType npts = 0;
  const vtkIdType *ids = nullptr;
  while (caps->GetNextCell(npts, ids)) {
    std::vector<vtkIdType> top(ids, ids + npts), bottom(ids, ids + npts);
    for (vtkIdType &t : top) t += total;
    std::reverse(bottom.begin(), bottom.end());
    polys->InsertNextCell(npts, top.data());
    polys->InsertNextCell(npts, bottom.data());
  }
  for (int r = 0; r < in->ringCount; ++r) {
    const int n = in->ringSizes[r];
    if (n < 2) continue;
    const int start = starts[static_cast<std::size_t>(r)];
    for (int k = 0; k < n; ++k) {
      vtkIdType a = start + k, b = start + (k + 1) % n;
      if (reversed[static_cast<std::size_t>(r)]) std::swap(a, b);
      const vtkIdType quad[4] = {a, b, b + total, a + total};
      polys->InsertNextCell(4, quad);
    }
  }
  auto data = Ptr<vtkPolyData>::New();
  data->SetPoints(points);
  data->SetPolys(polys);
  if (in->uv) {
    auto uv = Ptr<vtkFloatArray>::New();
    uv->SetName("TCoords");
    uv->SetNumberOfComponents(2);
    uv->SetNumberOfTuples(2 * total);
    for (int i = 0; i < total; ++i) {
      uv->SetTuple2(i, in->uv[2 * i], in->uv[2 * i + 1]);
      uv->SetTuple2(total + i, in->uv[2 * i], in->uv[2 * i + 1]);
    }
    data->GetPointData()->SetTCoords(uv);
  }
  *baseCount = total;
  return data;
}

int AddPrism(Cv3dScene *s, const Cv3dPrism *in) {
  if (!in || in->ringCount <= 0 || !in->ringSizes || !in->xy) return 0;
  Cv3dScene::Prism prism;
  prism.data = MakePrismData(in, &prism.baseCount);
  if (!prism.data) return 0;
  auto mapper = Ptr<vtkPolyDataMapper>::New();
  mapper->SetInputData(prism.data);
  mapper->ScalarVisibilityOff();
  prism.actor = Ptr<vtkActor>::New();
  prism.actor->SetMapper(mapper);
  if (!s->texture) prism.actor->GetProperty()->SetColor(in->rgb[0], in->rgb[1], in->rgb[2]);
  ApplyLook(s, prism.actor);
  auto old = s->prisms.find(in->key);
  if (old != s->prisms.end()) {
    s->renderer->RemoveActor(old->second.actor);
    s->keys.erase(old->second.actor.Get());
    s->prisms.erase(old);
  }
  s->renderer->AddActor(prism.actor);
  s->keys[prism.actor.Get()] = in->key;
  s->prisms[in->key] = prism;
  return 1;
}

int ReplacePrism(Cv3dScene *s, const Cv3dPrism *in) {
  auto found = s->prisms.find(in->key);
  vtkSmartPointer<vtkTexture> texture;
  double colour[3] = {in->rgb[0], in->rgb[1], in->rgb[2]};
  if (found != s->prisms.end()) {
    texture = found->second.actor->GetTexture();
    found->second.actor->GetProperty()->GetColor(colour);
  }
  Cv3dPrism copy = *in;
  copy.rgb[0] = colour[0];
  copy.rgb[1] = colour[1];
  copy.rgb[2] = colour[2];
  vtkSmartPointer<vtkTexture> current = s->texture;
  if (found != s->prisms.end()) s->texture = texture;
  const int done = AddPrism(s, &copy);
  s->texture = current;
  return done;
}

int SetPrismHeight(Cv3dScene *s, int key, double height) {
  auto found = s->prisms.find(key);
  if (found == s->prisms.end()) return 0;
  Cv3dScene::Prism &p = found->second;
  vtkPoints *points = p.data->GetPoints();
  for (vtkIdType i = 0; i < p.baseCount; ++i) {
    double xyz[3];
    points->GetPoint(p.baseCount + i, xyz);
    xyz[2] = height;
    points->SetPoint(p.baseCount + i, xyz);
  }
  points->Modified();
  p.data->Modified();
  return 1;
}

int RemovePrism(Cv3dScene *s, int key) {
  auto found = s->prisms.find(key);
  if (found == s->prisms.end()) return 0;
  s->renderer->RemoveActor(found->second.actor);
  s->keys.erase(found->second.actor.Get());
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
  double b[6];
  s->renderer->ComputeVisiblePropBounds(b);
  if (!vtkMath::AreBoundsInitialized(b)) return 0;
  std::memcpy(out, b, sizeof b);
  return 1;
}

void ResetCamera(Cv3dScene *s) { s->renderer->ResetCamera(); }
void ResetClipping(Cv3dScene *s) { s->renderer->ResetCameraClippingRange(); }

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
  for (auto &p : s->prisms) p.second.actor->SetTexture(s->texture);
  return 1;
}

int Pick(Cv3dScene *s, int x, int y, double *world, int *key) {
  if (key) *key = 0;
  s->window->SetSize(s->width, s->height);
  s->window->Render();
  // Window rows count from the top, the scene's from the bottom.
  if (!s->picker->Pick(x, s->height - y, 0, s->renderer)) return 0;
  if (world) s->picker->GetPickPosition(world);
  if (key) {
    auto found = s->keys.find(s->picker->GetActor());
    if (found != s->keys.end()) *key = found->second;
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
