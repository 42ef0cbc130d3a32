/* A library of outside functions that the test programs declare and call. */
#include <string.h>

int add_ints(int a, int b) { return a + b; }

double scale(double x, short k) { return x * k; }

void double_in_place(int *v) { *v *= 2; }

int text_length(const char *s) { return (int)strlen(s); }

/* Writes more than the 5 bytes an empty text holds. */
void write_text(char *buffer) { strcpy(buffer, "written by the library"); }

#pragma pack(push, 2)
struct Record {
  short a;
  int b;
  double c;
};
#pragma pack(pop)

void fill_record(struct Record *r) {
  r->a = (short)(r->a + 1);
  r->b = 2;
  r->c = 3.5;
}

/* Writes three integers where it was given one. */
void overrun(int *v) {
  v[0] = 1;
  v[1] = 2;
  v[2] = 3;
}
