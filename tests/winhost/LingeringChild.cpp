// A child for the test of the end-to-end helpers' child process: it starts
// a copy of itself that inherits its standard streams and lives until its
// input ends, writes the given number of lines and ends, so that its output
// stays open after its end as Wine's desktop program keeps open that of
// the first program on a display to make a window.
//   winhost_lingering_child LINES     the child
//   winhost_lingering_child           the copy: reads its input to the end
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
  if (argc < 2) {
    char byte;
    while (std::fread(&byte, 1, 1, stdin) == 1) {
    }
    return 0;
  }
  char self[MAX_PATH] = {};
  GetModuleFileNameA(nullptr, self, sizeof self);
  std::string commandLine = std::string("\"") + self + "\"";
  STARTUPINFOA si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  if (!CreateProcessA(self, commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si,
                      &pi)) {
    std::fprintf(stderr, "CreateProcess failed: %lu\n", GetLastError());
    return 1;
  }
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  const long lines = std::strtol(argv[1], nullptr, 10);
  for (long i = 1; i <= lines; ++i) std::printf("line %ld\n", i);
  return 0;
}
