// The border between the host and module code: whatever the work throws
// ends as one log line, because nothing may unwind into the host.
#pragma once

#include <exception>
#include <string>

#include "host/api/HostApi.h"

template <typename Work>
void Guarded(const char* what, Work&& work) noexcept {
  const auto report = [what](const char* why) noexcept {
    try {
      std::string line = std::string("Burnwise Error: ") + what + " failed: " + why;
      oapiWriteLog(line.data());
    } catch (...) {
      // Out of memory even for the line: nothing more can be told.
    }
  };
  try {
    work();
  } catch (const std::exception& e) {
    report(e.what());
  } catch (...) {
    report("unknown exception");
  }
}
