// What the leak checker of sanitizer builds is told to pass over, linked into each of our
// programs (the checker asks the program, not its libraries). fontconfig keeps its font
// caches reachable only through offsets inside mapped cache files, which no leak checker
// can follow; its own tear-down (FcFini) would free them but asserts whenever a font map
// of Pango or Cairo still holds a cache at exit, so the process leaves them to the system.
// Mesa's software OpenGL (the 3D windows' off-screen drawing) keeps small records per
// context that it frees only when the process ends. The embedded Mono runtime of .NET
// add-ins cannot be shut down and started again in one process, so it stays to the end.
extern "C" __attribute__((visibility("default"), used)) const char *__lsan_default_suppressions() {
  return "leak:libfontconfig.so\nleak:swrast_dri.so\nleak:libGLX_mesa.so\nleak:libgallium\nleak:libmonosgen-2.0.so\n";
}

// Passed-over leaks are not listed at exit: programs whose output is compared (the
// launcher's) print only what they computed.
extern "C" __attribute__((visibility("default"), used)) const char *__lsan_default_options() {
  return "print_suppressions=0";
}

// The leak checker reads each thread's dynamic TLS blocks through the runtime's record of
// __tls_get_addr; with this glibc that record goes stale when loading a library makes the
// loader enlarge a thread's TLS vector (the raster engine brings GDAL and its dozens of
// libraries in after the first dynamic TLS was used), and the checker crashes at exit on the
// stale range. Not intercepting the call keeps the checker on the loader's own TLS blocks.
//
// A failed check of undefined behaviour is a trap in the sanitizer build (CMakeLists.txt says
// why): the AddressSanitizer reports it with its stack, as it does a bad address, instead of
// the bare "Illegal instruction" of the signal's default.
extern "C" __attribute__((visibility("default"), used)) const char *__asan_default_options() {
  return "intercept_tls_get_addr=0:handle_sigill=1";
}
