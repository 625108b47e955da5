// Programs a test runs to their end (ProgramRun.h): what the run gives the
// test, and what a failed test shows of the runs that led to its failure.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "testkit/ProgramRun.h"

namespace burnwise::test {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// Each row runs through RunCommand and is compared with the exit code and texts that row expects.
// With kMerged both streams arrive in out in the order written, so 1, 2, 3 reads "123" and err
// stays empty.
TEST(ProgramRun, GivesTheExitCodeAndEachStream) {
  const struct {
    const char* command;
    Streams streams;
    int code;
    const char* out;
    const char* err;
  } cases[] = {
      {"printf out; printf err >&2; exit 3", Streams::kApart, 3, "out", "err"},
      {"printf 1; printf 2 >&2; printf 3", Streams::kMerged, 0, "123", ""},
      // A redirection of the command's own stays its own.
      {"printf kept >/dev/null; printf shown", Streams::kApart, 0, "shown", ""},
      // Ended by a signal: 128 + its number, as a shell says it.
      {"kill -TERM $$", Streams::kApart, 128 + 15, "", ""},
      {"no-such-program-here", Streams::kApart, 127, "", "not found"},
  };
  for (const auto& c : cases) {
    const ProgramRun run = RunCommand(c.command, c.streams);
    EXPECT_EQ(run.code, c.code) << c.command;
    EXPECT_EQ(run.out, c.out) << c.command;
    // Standard error is matched in part, since the shell puts its own words around "not found".
    EXPECT_THAT(run.err, HasSubstr(c.err)) << c.command;
  }
  // The record of runs is shared by the whole process, so it is emptied here to keep these runs
  // out of a later test's report.
  FinishedRuns::Instance().TakeAtTestEnd(false);
}

TEST(ProgramRun, AFailedTestShowsTheCommandItsExitCodeAndItsStreams) {
  FinishedRuns::Instance().TakeAtTestEnd(false);
  RunCommand("for i in $(seq 60); do echo err$i >&2; done; echo out; exit 4");
  EXPECT_EQ(FinishedRuns::Instance().TakeAtTestEnd(false), "") << "a passed test shows nothing";

  // Run again because the take above, though it returned nothing, also dropped the first run.
  RunCommand("for i in $(seq 60); do echo err$i >&2; done; echo out; exit 4");
  const std::string report = FinishedRuns::Instance().TakeAtTestEnd(true);
  EXPECT_THAT(report, HasSubstr("--- program run: for i in $(seq 60);"));
  EXPECT_THAT(report, HasSubstr("\n--- exit code 4\n"));
  EXPECT_THAT(report,
              HasSubstr("--- standard error: 60 lines, the first 10 and the last 40\n  | err1\n"));
  // Of 60 lines the last 40 start at 60 - 40 + 1 = 21, so the mark stands for err11 to err20.
  EXPECT_THAT(report, HasSubstr("  | err10\n  | [...]\n  | err21\n"));
  EXPECT_THAT(report, HasSubstr("  | err60\n"));
  EXPECT_THAT(report, Not(HasSubstr("err11\n")));
  EXPECT_THAT(report, HasSubstr("--- standard output: 1 line\n  | out\n"));
  EXPECT_EQ(FinishedRuns::Instance().TakeAtTestEnd(true), "") << "taken once";
}

TEST(ProgramRun, AFailedTestShowsItsLastRunsAndCountsTheOthers) {
  FinishedRuns::Instance().TakeAtTestEnd(false);
  // Six runs with the last four shown leaves run3 to run6, and 6 - 4 = 2 are only counted.
  for (int i = 1; i <= 6; ++i) RunCommand("echo run" + std::to_string(i), Streams::kMerged);
  const std::string report = FinishedRuns::Instance().TakeAtTestEnd(true);
  EXPECT_THAT(report, HasSubstr("--- 2 earlier program runs of this test not shown\n"));
  EXPECT_THAT(report, HasSubstr("--- standard output and error: 1 line\n  | run3\n"));
  EXPECT_THAT(report, HasSubstr("  | run6\n"));
  // This text is in both the command and the output of the second run, so neither may appear.
  EXPECT_THAT(report, Not(HasSubstr("run2")));
}

}  // namespace
}  // namespace burnwise::test
