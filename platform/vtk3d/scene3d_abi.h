/* The 3D scene module (bin/cv3d.so, our library over VTK) as the program sees it: plain C
   records and one table of operations, since the module and the core may carry different
   C++ runtimes. A scene draws off screen on the X display named by DISPLAY (without one, on
   an X server the module starts for the process and that ends with it); every drawing
   answers the pixels, never a window of its own. */
#ifndef CV_SCENE3D_ABI_H
#define CV_SCENE3D_ABI_H

#ifdef __cplusplus
extern "C" {
#endif

#define CV3D_ABI_VERSION 2

typedef struct Cv3dScene Cv3dScene;

/* A camera: position, focal point, view up, clipping range (near, far), view angle and
   whether the projection is parallel with its scale; the view-plane normal is read only. */
typedef struct Cv3dCamera {
  double position[3];
  double focal[3];
  double viewUp[3];
  double clipping[2];
  double viewAngle;
  int parallel;
  double parallelScale;
  double viewPlaneNormal[3];
} Cv3dCamera;

/* Camera turns by an angle (degrees) or a dolly factor. */
enum Cv3dTurn {
  CV3D_AZIMUTH = 1,
  CV3D_ELEVATION = 2,
  CV3D_ROLL = 3,
  CV3D_PITCH = 4,
  CV3D_YAW = 5,
  CV3D_DOLLY = 6,
  CV3D_ZOOM = 7
};

/* A grid surface: nx by ny points in row order, x, y, z each; texture coordinates u, v
   per point (or null); points whose z is below lowPlane are cut away. */
typedef struct Cv3dSurface {
  int nx, ny;
  const double *xyz;
  const float *uv;
  double lowPlane;
} Cv3dSurface;

/* A prism: rings of (x, y) points (no closing point), the first ring outer, others holes or
   further parts, each with texture coordinates (u, v) per point or null; its base is at
   z = 0 and its top at the height. The key names it (a row number). */
typedef struct Cv3dPrism {
  int ringCount;
  const int *ringSizes;
  const double *xy;
  const float *uv;
  double height;
  int key;
  double rgb[3];
} Cv3dPrism;

typedef struct Cv3dOps {
  int version;
  /* A scene of width x height pixels; null with the reason in error (no display, no
     OpenGL). */
  Cv3dScene *(*create)(int width, int height, char *error, int errorSize);
  void (*destroy)(Cv3dScene *scene);
  void (*setBackground)(Cv3dScene *scene, double r, double g, double b);
  /* The lights: colour of every light; position of the first (null: kept). With
     followCamera the first light stays at the camera. */
  void (*setLights)(Cv3dScene *scene, const double *position, double r, double g, double b,
                    int followCamera);
  /* A texture for the actors added next and for retexture (RGB rows from the top). */
  void (*setTexture)(Cv3dScene *scene, const unsigned char *rgb, int width, int height);
  int (*addSurface)(Cv3dScene *scene, const Cv3dSurface *surface);
  /* Replaces the points of surface n (0-based, in the order added). */
  int (*replaceSurface)(Cv3dScene *scene, int index, const Cv3dSurface *surface);
  int (*addPrism)(Cv3dScene *scene, const Cv3dPrism *prism);
  /* A prism's height, its key's prism removed; 0 when no prism has the key. */
  int (*setPrismHeight)(Cv3dScene *scene, int key, double height);
  int (*replacePrism)(Cv3dScene *scene, const Cv3dPrism *prism);
  int (*removePrism)(Cv3dScene *scene, int key);
  int (*prismCount)(const Cv3dScene *scene);
  /* Every actor gets the scale (1, 1, z). */
  void (*setZScale)(Cv3dScene *scene, double z);
  void (*setWireframe)(Cv3dScene *scene, int on);
  /* The bounds of the visible actors (x1, x2, y1, y2, z1, z2); 0 when empty. */
  int (*bounds)(Cv3dScene *scene, double *out6);
  void (*resetCamera)(Cv3dScene *scene);
  void (*resetClipping)(Cv3dScene *scene);
  void (*getCamera)(Cv3dScene *scene, Cv3dCamera *out);
  void (*setCamera)(Cv3dScene *scene, const Cv3dCamera *camera);
  void (*turnCamera)(Cv3dScene *scene, int turn, double value);
  void (*setSize)(Cv3dScene *scene, int width, int height);
  /* Draws at width x height into rgba (4 bytes a pixel, rows from the top); 1 when drawn. */
  int (*render)(Cv3dScene *scene, int width, int height, unsigned char *rgba);
  /* Gives the current texture to surface n (0-based), or with -1 to every prism. */
  int (*retexture)(Cv3dScene *scene, int surface);
  /* The scene point under the window pixel (x, y from the top) and the key of the prism
     there (0 none); 1 when something was hit. */
  int (*pick)(Cv3dScene *scene, int x, int y, double *world3, int *key);
  /* The window's light (the second light, else the first): its position and colour
     (components 0..1); 0 when the scene has no light. */
  int (*getLight)(Cv3dScene *scene, double *position3, double *rgb3);
  void (*getBackground)(Cv3dScene *scene, double *rgb3);
  /* Red-blue stereo switched on when it is off and off when it is on; the new state. */
  int (*toggleStereo)(Cv3dScene *scene);
  int (*stereo)(Cv3dScene *scene);
} Cv3dOps;

/* The module's one entry point. */
typedef const Cv3dOps *(*Cv3dGetOpsFn)(void);
const Cv3dOps *Cv3dGetOps(void);

#ifdef __cplusplus
}
#endif

#endif
