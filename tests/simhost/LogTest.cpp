// The host log: one whole line per oapiWriteLog, from any thread, flushed
// at once, while the simulation thread steps.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "host/api/HostApi.h"
#include "host/shell/api/Log.h"
#include "host/shell/testapi/TestWorld.h"
#include "testkit/SimProcess.h"
#include "tests/simhost/SimhostTestSupport.h"

namespace {

using simhost::testing::Text;

TEST(HostLog, LinesFromManyThreadsStayWholeAndComplete) {
  burnwise::test::TempDir dir;
  const auto path = (dir.Path() / "simhost.log").string();
  simhost::TestWorld world;
  simhost::BodySpec earth;
  earth.name = "Earth";
  earth.mass = 5.97e24;
  earth.radius = 6.37e6;
  world.AddBody(earth);
  ASSERT_TRUE(simhost::OpenLogFile(path));

  constexpr int kThreads = 4, kLines = 2000;
  std::atomic<bool> go{false};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([t, &go] {
      while (!go) std::this_thread::yield();
      for (int i = 0; i < kLines; ++i) {
        // The link thread's two host calls.
        if (oapiGetGbodyByName(Text("Earth")) == nullptr) oapiWriteLog(Text("lookup failed"));
        oapiWriteLog(Text(("thread " + std::to_string(t) + " line " + std::to_string(i)).c_str()));
      }
    });
  }
  world.StartSimulation();
  go = true;
  world.Step(200);
  for (auto& th : threads) th.join();
  // The file is written per line: it is complete before it is closed.
  const auto lines = burnwise::test::ReadLines(path);
  simhost::CloseLogFile();
  world.EndSimulation();

  ASSERT_EQ(lines.size(), size_t(kThreads * kLines));
  std::set<std::string> unique(lines.begin(), lines.end());
  EXPECT_EQ(unique.size(), lines.size());
  for (int t = 0; t < kThreads; ++t) {
    EXPECT_EQ(unique.count("thread " + std::to_string(t) + " line " + std::to_string(kLines - 1)),
              1u);
  }
}

TEST(HostLog, OneCallIsOneLine) {
  simhost::TestWorld world;
  oapiWriteLog(Text("first\nsecond\r\nthird"));
  oapiWriteLog(nullptr);
  const auto lines = world.LogLines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], "first second  third");
  EXPECT_EQ(lines[1], "simhost: oapiWriteLog: empty text");
}

// What tests read is a bounded window of the newest lines, by count and by
// bytes; with recording off (as in the executable) nothing is kept, while
// the file still gets every line.
TEST(HostLog, KeptLinesAreABoundedWindowOfTheNewest) {
  simhost::TestWorld world;
  const std::size_t lines = simhost::kMaxKeptLogLines + 5;
  for (std::size_t i = 0; i < lines; ++i) oapiWriteLog(Text(std::to_string(i).c_str()));
  auto kept = world.LogLines();
  ASSERT_EQ(kept.size(), simhost::kMaxKeptLogLines);
  EXPECT_EQ(kept.front(), "5");
  EXPECT_EQ(kept.back(), std::to_string(lines - 1));

  world.ClearRecords();
  const std::size_t half = simhost::kMaxKeptLogBytes / 2;
  for (char c : {'a', 'b', 'c'}) simhost::WriteLogLine(std::string(half, c));
  kept = world.LogLines();
  ASSERT_EQ(kept.size(), 2u);
  EXPECT_EQ(kept[0][0], 'b');
  simhost::WriteLogLine(std::string(simhost::kMaxKeptLogBytes + 1, 'd'));
  kept = world.LogLines();
  ASSERT_EQ(kept.size(), 1u);  // larger than the window, and the newest
  EXPECT_EQ(kept[0][0], 'd');

  burnwise::test::TempDir dir;
  const auto path = (dir.Path() / "simhost.log").string();
  ASSERT_TRUE(simhost::OpenLogFile(path));
  world.SetRecording(false);
  EXPECT_TRUE(world.LogLines().empty());
  oapiWriteLog(Text("only in the file"));
  EXPECT_TRUE(world.LogLines().empty());
  EXPECT_EQ(burnwise::test::ReadLines(path), std::vector<std::string>{"only in the file"});
  simhost::CloseLogFile();
  world.SetRecording(true);
  oapiWriteLog(Text("kept again"));
  EXPECT_EQ(world.LogLines(), std::vector<std::string>{"kept again"});
}

}  // namespace
