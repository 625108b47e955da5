// Linked into every test program: tells the end-to-end helpers whether the
// running test has failed, so that the simhost of a failed test shows what
// it said (SimProcess.h), and shows a failed test the programs it ran to
// their end (ProgramRun.h).
#include <gtest/gtest.h>

#include <iostream>

#include "testkit/ChildReport.h"
#include "testkit/TestFailureCheck.h"

namespace {

class FinishedRunsListener : public ::testing::EmptyTestEventListener {
  void OnTestStart(const ::testing::TestInfo&) override {
    burnwise::test::FinishedRuns::Instance().TakeAtTestEnd(false);
  }
  void OnTestEnd(const ::testing::TestInfo& test) override {
    const bool failed = test.result() != nullptr && test.result()->Failed();
    std::cerr << burnwise::test::FinishedRuns::Instance().TakeAtTestEnd(failed) << std::flush;
  }
};

[[maybe_unused]] const bool kInstalled = [] {
  burnwise::test::TestFailureCheck() = [] { return ::testing::Test::HasFailure(); };
  ::testing::UnitTest::GetInstance()->listeners().Append(new FinishedRunsListener);
  return true;
}();

}  // namespace
