// keep_libraries.so: preloaded (after the sanitizer runtime) into the program by
// the tests that check for leaks at its exit. Here dlclose unloads nothing, so
// the driver libraries that the GL and X libraries load, and unload again at the
// exit, stay mapped until LeakSanitizer looks: what they leak then carries their
// library's name, which the suppressions name, rather than "unknown module",
// which no suppression can tell from the program's own code.
extern "C" int dlclose(void*) { return 0; }
