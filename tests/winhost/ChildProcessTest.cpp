// The end-to-end helpers' child process on Windows: its output ends with
// the child, though a program that the child started holds its streams
// (tests/winhost/LingeringChild.cpp), and nothing the child wrote is lost,
// whether it is read as it comes or only after the child's end.
#include <gtest/gtest.h>

#include <atomic>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <thread>

#include "testkit/SimProcess.h"

namespace burnwise::test {
namespace {

using namespace std::chrono_literals;

struct Reading {
  const char* name;
  int lines;
  bool fromTheStart;  // else only once the child has ended
};

// From the start: more than the pipe holds, so that the child waits for
// the reader and ends while a read waits. After the end: less than the
// pipe holds, so that all of it is still in the pipe.
const Reading kReadings[] = {
    {"AsItComes", 20000, true},
    {"AfterTheEnd", 1000, false},
};

void PrintTo(const Reading& r, std::ostream* os) { *os << r.name; }

class ChildProcessOnWindows : public ::testing::TestWithParam<Reading> {};

TEST_P(ChildProcessOnWindows, TheOutputEndsWithTheChildThoughAProgramItStartedHoldsIt) {
  const Reading& r = GetParam();
  ChildProcess child;
  child.Start({LINGERING_CHILD, std::to_string(r.lines)}, Environment());
  std::string out;
  std::atomic<bool> ended{false};
  std::thread reader;
  const auto read = [&] {
    char buf[4096];
    for (long n; (n = child.Read(ChildProcess::kOut, buf, sizeof buf)) > 0;) {
      out.append(buf, static_cast<size_t>(n));
    }
    ended = true;
  };
  if (r.fromTheStart) reader = std::thread(read);
  const std::optional<int> code = child.Reap(true);
  if (!r.fromTheStart) reader = std::thread(read);
  const bool endedWithChild = PollUntil([&] { return ended.load(); }, 20s);
  // The copy that holds the output ends with the input.
  child.CloseInput();
  reader.join();

  EXPECT_EQ(code, 0);
  EXPECT_TRUE(endedWithChild) << "the output ended only with the program the child started";
  // Every line, in order (the child's C runtime ends them with CR LF).
  std::istringstream text(out);
  int lines = 0, outOfPlace = 0;
  for (std::string line; std::getline(text, line);) {
    ++lines;
    outOfPlace += line == "line " + std::to_string(lines) + "\r" ? 0 : 1;
  }
  EXPECT_EQ(lines, r.lines);
  EXPECT_EQ(outOfPlace, 0);
}

INSTANTIATE_TEST_SUITE_P(Read, ChildProcessOnWindows, ::testing::ValuesIn(kReadings),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace burnwise::test
