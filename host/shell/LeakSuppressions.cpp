// Fontconfig (under cairo's text) keeps its pattern caches for the life of
// the process, and the managed runtime that a module may embed keeps its
// own tables until exit; neither frees them. The leak checker is told so,
// for every program that links the host library. Our own allocations stay
// checked.
extern "C" __attribute__((visibility("default"))) const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\n"
         "leak:libmonosgen-2.0.so\n";
}
