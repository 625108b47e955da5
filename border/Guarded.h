// The border between a module and whoever calls it (the host, the window
// functions, the managed application): whatever the work throws ends as
// one log line, because nothing may unwind into the caller. One guard for
// both modules; each speaks with its own voice.
#pragma once

#include <exception>
#include <string>

#include "host/api/HostApi.h"

// How a module's border line reads: "<opening><what> failed: <why>", with
// `unknown` as the why of a throw that is no std::exception. Peers and
// tests read these lines, so each module keeps its own words.
struct BorderVoice {
  const char* opening;
  const char* unknown;
};
inline constexpr BorderVoice kModuleBorder{"Burnwise Error: ", "unknown exception"};
inline constexpr BorderVoice kDialogBorder{"BurnwiseDlg: ", "unknown failure"};

// Runs work; true when it returned normally.
template <typename Work>
bool Guarded(const BorderVoice& voice, const char* what, Work&& work) noexcept {
  const auto report = [&voice, what](const char* why) noexcept {
    try {
      std::string line = std::string(voice.opening) + what + " failed: " + why;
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
    report(voice.unknown);
  }
  return false;
}
