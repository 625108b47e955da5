// The address sanitizer's defaults for the programs that load libraries at
// run time (simhost, and the test programs that load modules in-process).
// The runtime checks them in the program itself, not in its libraries.
//
// GCC 12's runtime notes where a loaded library's thread-local block lies
// each time a thread first uses it. A block that starts 16 bytes past a page
// boundary it takes for one of an old C library, whose bounds stood in the
// 16 bytes before it; under the sanitizer's own allocator those bytes are a
// chunk header. The leak check at exit then scans that nonsense range and
// the program ends with exit code 1 ("LeakSanitizer has encountered a fatal
// error"), by chance of where the block lands. Without that bookkeeping the
// leak check still counts every block the dynamic linker allocated, thread
// storage among them, as reachable, and scans what it holds.
extern "C" __attribute__((visibility("default"))) const char* __asan_default_options() {
  return "intercept_tls_get_addr=0";
}
