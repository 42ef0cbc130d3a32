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

/* Numbers of every width by value. */
long long add_large(long long a, long long b) { return a + b; }
int not_logical(int b) { return !b; }
double half(double d) { return d / 2; }
short twice_short(short s) { return (short)(s * 2); }

/* A fixed-length text arrives as the address of its characters. */
int count_x(const char *s) {
  int n = 0;
  for (; *s; ++s) n += *s == 'x';
  return n;
}

/* A record of every field kind by reference, packed as the program lays it out: each
   field padded to an even size. */
#pragma pack(push, 2)
struct Mixed {
  short flag;
  int count;
  double weight;
  char code[4]; /* a fixed text of 3, padded to 4 */
};
#pragma pack(pop)
void bump_mixed(struct Mixed *m) {
  m->flag = (short)(m->flag + 1);
  m->count = -m->count;
  m->weight *= 4;
  if (m->code[2] == 'Z') m->code[2] = 'Y';
}

/* An array by reference: its elements in place, each multiplied. */
void scale_array(int *v) {
  v[0] *= 10;
  v[1] *= 10;
  v[2] *= 10;
}

/* Calls back into the program that called it, as a window procedure would. */
static int (*g_reentry)(int);
void set_reentry(int (*f)(int)) { g_reentry = f; }
int reenter(int n) { return g_reentry ? g_reentry(n) : -1; }
