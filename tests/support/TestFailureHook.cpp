// Linked into every test program: tells the end-to-end helpers whether the
// running test has failed, so that the simhost of a failed test shows what
// it said (SimProcess.h).
#include <gtest/gtest.h>

#include "tests/support/TestFailureCheck.h"

namespace {

[[maybe_unused]] const bool kInstalled = (
    burnwise::test::TestFailureCheck() = [] { return ::testing::Test::HasFailure(); }, true);

}  // namespace
