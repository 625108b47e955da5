// What a C runtime would give the test host, which links none: memory from
// the process heap, the functions the compiler calls on its own, the text
// helpers of the log, and the entry point, which hands the process to the
// stand-in library.
#include <stddef.h>

#include "host/msvc/orbiter/HostSide.h"

extern "C" {

// The compiler's mark that floating point is used.
int _fltused = 0;

void* memset(void* dest, int c, size_t n) {
  auto* d = static_cast<unsigned char*>(dest);
  for (size_t i = 0; i < n; ++i) d[i] = static_cast<unsigned char>(c);
  return dest;
}

void* memcpy(void* dest, const void* src, size_t n) {
  auto* d = static_cast<unsigned char*>(dest);
  const auto* s = static_cast<const unsigned char*>(src);
  for (size_t i = 0; i < n; ++i) d[i] = s[i];
  return dest;
}

}  // extern "C"

namespace {

void WriteError(const char* text) {
  DWORD n = 0;
  while (text[n] != '\0') ++n;
  DWORD written = 0;
  WriteFile(GetStdHandle(STD_ERROR_HANDLE), text, n, &written, nullptr);
}

[[noreturn]] void Fail(const char* what) {
  WriteError("orbiter.exe: ");
  WriteError(what);
  WriteError("\n");
  ExitProcess(3);
}

}  // namespace

extern "C" int _purecall() { Fail("pure virtual function called"); }

void* operator new(size_t n) {
  void* p = HeapAlloc(GetProcessHeap(), 0, n == 0 ? 1 : n);
  if (p == nullptr) Fail("out of memory");
  return p;
}
void operator delete(void* p) noexcept {
  if (p != nullptr) HeapFree(GetProcessHeap(), 0, p);
}
void operator delete(void* p, size_t) noexcept { operator delete(p); }

namespace burnwise::msabi {

namespace {

StandInApi standIn{};

void Append(char* line, size_t size, size_t& at, const char* text) {
  while (*text != '\0' && at + 1 < size) line[at++] = *text++;
  line[at] = '\0';
}

}  // namespace

StandInApi& StandIn() { return standIn; }

void LogLine(const char* a, const char* b, const char* c, const char* d) {
  char line[512];
  size_t at = 0;
  const char* const pieces[] = {a, b, c, d};
  for (const char* piece : pieces) Append(line, sizeof line, at, piece);
  standIn.oapiWriteLog(line);
}

char* IntText(long n, char* buf) {
  char digits[12];
  int k = 0;
  unsigned long u = n < 0 ? 0UL - static_cast<unsigned long>(n) : static_cast<unsigned long>(n);
  do {
    digits[k++] = static_cast<char>('0' + u % 10);
    u /= 10;
  } while (u != 0);
  char* out = buf;
  if (n < 0) *out++ = '-';
  while (k > 0) *out++ = digits[--k];
  *out = '\0';
  return buf;
}

}  // namespace burnwise::msabi

// The process starts here; the stand-in runs the session and its exit
// code is the process's.
extern "C" void OrbiterEntry() {
  using namespace burnwise::msabi;
  HMODULE library = LoadLibraryA(kStandInLibrary);
  if (library == nullptr) Fail("cannot load burnwise-standin.dll beside orbiter.exe");
  auto run = reinterpret_cast<StandInMainFn>(GetProcAddress(library, kStandInMain));
  if (run == nullptr) Fail("burnwise-standin.dll has no StandInMain");
  ExitProcess(static_cast<UINT>(run(&HostCallTable(), &StandIn())));
}
