// A program that a test runs to its end through the shell, with its
// standard output and standard error captured:
//
//   burnwise::test::ProgramRun run = burnwise::test::RunCommand("burnwise-client --port 1 vessel");
//   EXPECT_EQ(run.code, 1);                    // 128 + the signal for one a signal ended
//   EXPECT_THAT(run.err, HasSubstr("..."));
//
// - Every run leaves its report (the command, its exit code, the first and
//   last lines of its standard error and the last of its standard output)
//   with the running test; a test that fails shows the last few
//   (ChildReport.h, TestFailureHook.cpp).
// - With Streams::kMerged, standard error goes where standard output goes
//   (out), in the order the program wrote them, and err stays empty.
#pragma once

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "testkit/ChildReport.h"
#include "testkit/SimProcess.h"

namespace burnwise::test {

struct ProgramRun {
  int code = -1;    // the exit code; -1 when the shell could not run it
  std::string out;  // standard output (and error, merged)
  std::string err;  // standard error
};

enum class Streams { kApart, kMerged };

inline std::string FileText(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// What a failed test shows of one run.
inline std::string ProgramRunReport(const std::string& command, const ProgramRun& run,
                                    Streams streams) {
  std::string report = "--- program run: " + command.substr(0, kReportLineLength) +
                       "\n--- exit code " + std::to_string(run.code) + "\n";
  const auto out = TextLines(run.out);
  if (streams == Streams::kApart) {
    report += Excerpt("standard error", TextLines(run.err), kReportHeadLines, kReportTailLines);
    report += Excerpt("standard output", out, 0, kReportOutputLines);
  } else {
    report += Excerpt("standard output and error", out, kReportHeadLines, kReportTailLines);
  }
  return report;
}

// Runs a shell command line (redirections of its own are fine, as long as
// they are not of the whole line) and waits for its end.
inline ProgramRun RunCommand(const std::string& command, Streams streams = Streams::kApart) {
  TempDir dir;
  const auto out = dir.Path() / "out", err = dir.Path() / "err";
  const std::string line = ShellGroup(command) + " >" + out.string() +
                           (streams == Streams::kMerged ? " 2>&1" : " 2>" + err.string());
  ProgramRun run;
  run.code = SystemExitCode(std::system(line.c_str()));
  run.out = FileText(out);
  if (streams == Streams::kApart) run.err = FileText(err);
  FinishedRuns::Instance().Add(ProgramRunReport(command, run, streams));
  return run;
}

}  // namespace burnwise::test
