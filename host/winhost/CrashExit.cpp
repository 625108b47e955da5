// A test host that faults must end with a line and an exit code, not wait in
// a debugger: Wine starts one for an unhandled exception, and it keeps the
// test's pipes open until the test's time-out.
#include <windows.h>

#include <cstdio>

namespace {

LONG WINAPI EndOnFault(EXCEPTION_POINTERS* info) {
  const EXCEPTION_RECORD* r = info ? info->ExceptionRecord : nullptr;
  std::fprintf(stderr, "winhost: unhandled exception 0x%08lx at %p\n",
               r ? static_cast<unsigned long>(r->ExceptionCode) : 0ul,
               r ? r->ExceptionAddress : nullptr);
  std::fflush(stderr);
  TerminateProcess(GetCurrentProcess(), 3);
  return EXCEPTION_EXECUTE_HANDLER;
}

const bool kInstalled = [] {
  SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX);
  SetUnhandledExceptionFilter(EndOnFault);
  return true;
}();

}  // namespace
