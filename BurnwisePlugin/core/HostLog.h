// One formatted line in the host's log. The line is cut to a fixed room
// (254 characters unless a caller asks for another): a value too long for
// it (an exception's text, a client's name) shortens the line instead of
// growing it.
#pragma once

#include <cstddef>
#include <cstdio>

#include "host/api/HostApi.h"

template <std::size_t kRoom = 255, typename... Args>
void LogLine(const char* format, Args... args) {
  char line[kRoom];
  std::snprintf(line, sizeof line, format, args...);
  oapiWriteLog(line);
}
