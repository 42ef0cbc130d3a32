/* Reference areas for the ring clipper: random simple polygons (star-shaped around a centre,
   integer vertices) and rectangles, with the area of their intersection as GEOS computes it.
   Built and run by make_clip_reference.sh; the output is committed and read by the tests. */
#include <geos_c.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <math.h>

/* Prints up to 200 test cases, one per line, each holding a rectangle, a closed ring and the area
   they share. Every random value comes from one generator whose state is this seed, so the order
   and number of draws fix the whole output: adding, dropping or moving a draw changes everything
   after it. */
static unsigned long long seed = 20261213ULL;
static double Uniform(void) {
  seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
  /* The top 53 bits divided by 2^53 give a double in [0, 1), so 1 itself never comes out. */
  return (double)(seed >> 11) / 9007199254740992.0;
}

static void Notice(const char *fmt, ...) { (void)fmt; }

int main(void) {
  GEOSContextHandle_t h = initGEOS_r(Notice, Notice);
  printf("# case;rect x1 y1 x2 y2;GEOS area of the intersection;ring x,y ... (closed)\n");
  for (int c = 0; c < 200; ++c) {
    /* Gives 3 to 62 corners, which fits angles[64] and leaves room in xs and ys for the closing
       point. */
    int n = 3 + (int)(Uniform() * 60);
    double cx = 2000 + Uniform() * 6000, cy = 2000 + Uniform() * 6000;
    double rmax = 300 + Uniform() * 4000;
    double angles[64];
    for (int i = 0; i < n; ++i) angles[i] = Uniform() * 2 * M_PI;
    /* Corners taken in order of angle run once around the centre, whatever their radii. */
    for (int i = 1; i < n; ++i)  /* sort */
      for (int j = i; j > 0 && angles[j] < angles[j - 1]; --j) {
        double t = angles[j]; angles[j] = angles[j - 1]; angles[j - 1] = t;
      }
    long xs[65], ys[65];
    int m = 0;
    for (int i = 0; i < n; ++i) {
      double r = rmax * (0.2 + 0.8 * Uniform());
      long x = lround(cx + r * cos(angles[i])), y = lround(cy + r * sin(angles[i]));
      /* Rounding can put neighbouring corners on the same integer point; only the first is kept,
         so m may end below n. */
      if (m > 0 && x == xs[m - 1] && y == ys[m - 1]) continue;
      xs[m] = x; ys[m] = y; ++m;
    }
    /* Skipped cases print nothing, so case numbers can have gaps. */
    if (m < 3) continue;
    xs[m] = xs[0]; ys[m] = ys[0];
    GEOSCoordSequence *seq = GEOSCoordSeq_create_r(h, m + 1, 2);
    for (int i = 0; i <= m; ++i) {
      GEOSCoordSeq_setX_r(h, seq, i, (double)xs[i]);
      GEOSCoordSeq_setY_r(h, seq, i, (double)ys[i]);
    }
    /* The ring takes over seq and the polygon takes over the ring, so destroying poly frees all
       three. */
    GEOSGeometry *poly = GEOSGeom_createPolygon_r(h, GEOSGeom_createLinearRing_r(h, seq), NULL, 0);
    /* Rounding to integers can make edges cross or touch. */
    if (!GEOSisValid_r(h, poly)) { GEOSGeom_destroy_r(h, poly); continue; }
    long x1 = lround(Uniform() * 8000), y1 = lround(Uniform() * 8000);
    /* Sides are 200 to 5200 long, so the rectangle is never empty, though it may miss the polygon. */
    long x2 = x1 + 200 + lround(Uniform() * 5000), y2 = y1 + 200 + lround(Uniform() * 5000);
    GEOSGeometry *rect = GEOSGeom_createRectangle_r(h, x1, y1, x2, y2);
    GEOSGeometry *cut = GEOSIntersection_r(h, poly, rect);
    double area = 0;
    GEOSArea_r(h, cut, &area);
    printf("%d;%ld %ld %ld %ld;%.3f;", c, x1, y1, x2, y2, area);
    for (int i = 0; i <= m; ++i) printf("%s%ld,%ld", i ? " " : "", xs[i], ys[i]);
    printf("\n");
    GEOSGeom_destroy_r(h, cut);
    GEOSGeom_destroy_r(h, rect);
    GEOSGeom_destroy_r(h, poly);
  }
  finishGEOS_r(h);
  return 0;
}
