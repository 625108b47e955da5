// Linked into every test program that runs modules against libsimhost: a
// host call with an empty handle fails the test that is running, whichever
// thread makes it (TestWorld::SetEmptyHandleCheck turns the check off).
#include <gtest/gtest.h>

#include <string>

#include "host/shell/testapi/TestWorld.h"

namespace {

void FailRunningTest(const std::string& what) { ADD_FAILURE() << what; }

[[maybe_unused]] const bool kInstalled = (simhost::SetEmptyHandleReporter(&FailRunningTest), true);

}  // namespace
