// The core library's own identity, so the shared library has at least one object
// of its own besides the subsystem archives joined into it.
extern "C" const char *CvCoreVersionText() { return "950"; }
