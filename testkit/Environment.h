// Setting a variable of the test process's environment, on every system.
#pragma once

#include <cstdlib>

namespace burnwise::test {

inline void SetEnvironment(const char* name, const char* value) {
#if defined(_WIN32)
  _putenv_s(name, value);
#else
  ::setenv(name, value, 1);
#endif
}

}  // namespace burnwise::test
