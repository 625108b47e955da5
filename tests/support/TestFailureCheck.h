// Whether the running test has failed, for helpers that do not depend on
// the test framework (SimProcess.h is also used by tools): set by
// TestFailureHook.cpp, which every test program links; empty elsewhere.
#pragma once

#include <functional>

namespace burnwise::test {

inline std::function<bool()>& TestFailureCheck() {
  static std::function<bool()> check;
  return check;
}

}  // namespace burnwise::test
