// What the leak checker of sanitizer builds is told to pass over, linked into each of our
// programs (the checker asks the program, not its libraries). fontconfig keeps its font
// caches reachable only through offsets inside mapped cache files, which no leak checker
// can follow; its own tear-down (FcFini) would free them but asserts whenever a font map
// of Pango or Cairo still holds a cache at exit, so the process leaves them to the system.
extern "C" __attribute__((visibility("default"), used)) const char *__lsan_default_suppressions() {
  return "leak:libfontconfig.so\n";
}

// Passed-over leaks are not listed at exit: programs whose output is compared (the
// launcher's) print only what they computed.
extern "C" __attribute__((visibility("default"), used)) const char *__lsan_default_options() {
  return "print_suppressions=0";
}
