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
#include "host/shell/Log.h"
#include "host/shell/TestWorld.h"
#include "tests/support/SimProcess.h"

namespace {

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
        if (oapiGetGbodyByName("Earth") == nullptr) oapiWriteLog("lookup failed");
        oapiWriteLog(("thread " + std::to_string(t) + " line " + std::to_string(i)).c_str());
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
  oapiWriteLog("first\nsecond\r\nthird");
  oapiWriteLog(nullptr);
  const auto lines = world.LogLines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], "first second  third");
  EXPECT_EQ(lines[1], "simhost: oapiWriteLog: empty text");
}

}  // namespace
