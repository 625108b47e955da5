// The border between module BurnwiseDlg and whoever calls it (the host, the
// window functions, the managed application): whatever the work throws
// ends as one log line, because nothing may unwind into the caller.
#pragma once

#include <exception>
#include <string>

#include "host/api/HostApi.h"

namespace Burnwise::Client {

// Runs work; true when it returned normally.
template <class Work>
bool Guarded(const char* what, Work&& work) noexcept {
  const auto report = [what](const char* why) noexcept {
    try {
      std::string line = std::string("BurnwiseDlg: ") + what + " failed: " + why;
      oapiWriteLog(line.data());
    } catch (...) {
      // Out of memory even for the line: nothing more can be told.
    }
  };
  try {
    work();
    return true;
  } catch (const std::exception& e) {
    report(e.what());
  } catch (...) {
    report("unknown failure");
  }
  return false;
}

}  // namespace Burnwise::Client
