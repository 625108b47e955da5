// The console on a terminal (a pseudo-terminal here): the prompt, line
// editing and history, Tab completion, progress of a long run, Ctrl-C
// ending the run and not the session, Ctrl-D ending the session, and the
// prompt drawn again after a line that another thread printed.
#include <gtest/gtest.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <iostream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "testkit/SimProcess.h"

namespace {

using namespace std::chrono_literals;
using burnwise::test::BinDir;
using burnwise::test::CopySimRoot;
using burnwise::test::TempDir;

// simhost with its stdin and stdout on a pseudo-terminal; what it prints is
// kept as one text (escape sequences and all).
class TerminalSim {
 public:
  explicit TerminalSim(std::vector<std::string> args, bool withTestModule = false) {
    CopySimRoot(dir_.Path() / "sim");
    if (withTestModule) {
      std::filesystem::copy_file(TEST_MODULE_PATH,
                                 dir_.Path() / "sim" / "Modules" / "Plugin" / "TestModule.so");
    }
    std::vector<std::string> argv = {(BinDir() / "simhost").string(), "--root",
                                     (dir_.Path() / "sim").string()};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char*> cargv;
    for (auto& a : argv) cargv.push_back(a.data());
    cargv.push_back(nullptr);
    winsize size{};
    size.ws_row = 40;
    size.ws_col = 160;
    pid_ = ::forkpty(&master_, nullptr, nullptr, &size);
    if (pid_ == 0) {
      ::execv(cargv[0], cargv.data());
      ::_exit(127);
    }
    reader_ = std::thread([this] {
      char buf[4096];
      for (ssize_t n; (n = ::read(master_, buf, sizeof buf)) > 0;) {
        std::lock_guard<std::mutex> lock(m_);
        text_.append(buf, size_t(n));
        cv_.notify_all();
      }
    });
  }
  ~TerminalSim() {
    const bool wasRunning = pid_ > 0 && !exited_;
    if (wasRunning) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    // With simhost gone the terminal's other end is closed: the reader ends.
    reader_.join();
    ::close(master_);
    // A failed test shows what simhost said on its terminal and in its log.
    if (::testing::Test::HasFailure()) {
      std::cerr << "--- simhost on a terminal "
                << (wasRunning ? "was still running and was killed" : "had ended") << "\n"
                << burnwise::test::Excerpt(
                       "terminal (escape shown as ^[)", burnwise::test::TextLines(Shown(text_)),
                       burnwise::test::kReportHeadLines, burnwise::test::kReportTailLines)
                << burnwise::test::Excerpt(
                       "simhost.log",
                       burnwise::test::ReadLines(dir_.Path() / "sim" / "simhost.log"),
                       burnwise::test::kReportHeadLines, burnwise::test::kReportTailLines);
    }
  }

  // The terminal's text with its escape characters made visible.
  static std::string Shown(const std::string& text) {
    std::string shown;
    for (char c : text) shown += c == '\x1b' ? std::string("^[") : std::string(1, c);
    return shown;
  }

  void Type(const std::string& keys) {
    [[maybe_unused]] ssize_t n = ::write(master_, keys.data(), keys.size());
  }
  // Waits until `what` appears at or after `from`; its position, or npos.
  size_t WaitFor(const std::string& what, size_t from = 0, std::chrono::milliseconds t = 30s) {
    std::unique_lock<std::mutex> lock(m_);
    size_t at = std::string::npos;
    cv_.wait_for(lock, t, [&] { return (at = text_.find(what, from)) != std::string::npos; });
    return at;
  }
  size_t Count(const std::string& what) {
    std::lock_guard<std::mutex> lock(m_);
    size_t n = 0;
    for (size_t at = text_.find(what); at != std::string::npos; at = text_.find(what, at + 1)) ++n;
    return n;
  }
  std::string Text() {
    std::lock_guard<std::mutex> lock(m_);
    return text_;
  }
  int Wait() {
    int status = 0;
    for (int i = 0; i < 1000 && !exited_; ++i) {
      exited_ = ::waitpid(pid_, &status, WNOHANG) == pid_;
      if (!exited_) std::this_thread::sleep_for(10ms);
    }
    return exited_ && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

 private:
  TempDir dir_;
  pid_t pid_ = -1;
  int master_ = -1;
  bool exited_ = false;
  std::thread reader_;
  std::mutex m_;
  std::condition_variable cv_;
  std::string text_;
};

TEST(ConsoleTerminal, PromptHistoryProgressAndCtrlC) {
  // 4e6 simulated seconds at warp 5 and 0.1 s frames are 8e6 steps: long
  // enough to show progress, short enough for the step limit.
  TerminalSim sim({"--fast", "--modules", "none", "--dt", "0.1"});
  ASSERT_NE(sim.WaitFor("simhost> "), std::string::npos) << sim.Text();

  sim.Type("warp 55\x7f\r");  // a typing error mended with backspace
  ASSERT_NE(sim.WaitFor("warp: 5\r\n"), std::string::npos) << sim.Text();
  sim.Type("\x1b[A\r");  // the line before, from the history
  ASSERT_TRUE(burnwise::test::PollUntil([&] { return sim.Count("warp: 5\r\n") == 2; }, 30s))
      << sim.Text();

  sim.Type("run 4e6\r");
  const size_t progress = sim.WaitFor("run: ");
  ASSERT_NE(progress, std::string::npos) << sim.Text();
  EXPECT_NE(sim.WaitFor(" of 4000000 s (", progress), std::string::npos) << sim.Text();
  sim.Type("\x03");
  ASSERT_NE(sim.WaitFor("error: run 4e6: interrupted at mjd ", progress), std::string::npos)
      << sim.Text();

  const size_t before = sim.Text().size();
  sim.Type("status\r");  // the session went on
  EXPECT_NE(sim.WaitFor("end-status", before), std::string::npos) << sim.Text();
  sim.Type("\x04");  // Ctrl-D: the end of the input
  EXPECT_EQ(sim.Wait(), 0) << sim.Text();
}

// Tab completes a command's name as far as the names agree, lists the
// names where they part, and completes the name after "help".
TEST(ConsoleTerminal, TabCompletesCommandNames) {
  TerminalSim sim({"--fast", "--modules", "none"});
  ASSERT_NE(sim.WaitFor("simhost> "), std::string::npos) << sim.Text();
  const struct {
    const char* keys;
    const char* shows;  // what the terminal shows after the keys
  } kCases[] = {
      {"sta\t\r", "end-status"},                 // "status " completed and run
      {"wa\t\r", "warp: 1\r\n"},                 // "warp " alone shows the warp
      {"s\t", "save  sleep  status  step\r\n"},  // where the names part
      {"\x15help mf\t\r", "  mfd modes: the modes there are"},
      // As far as "window" and "windows" agree; the s makes it the second.
      {"win\ts\r", "windows: 0\r\n"},
  };
  for (const auto& c : kCases) {
    const size_t before = sim.Text().size();
    sim.Type(c.keys);
    EXPECT_NE(sim.WaitFor(c.shows, before), std::string::npos) << c.keys << "\n" << sim.Text();
  }
  sim.Type("\x15quit\r");
  EXPECT_EQ(sim.Wait(), 0) << sim.Text();
}

// A line printed on stdout by another thread of the process (as a hosted
// program prints its lines) comes above the prompt, which is drawn again
// after it, and not after the prompt with none left for the next command.
// In real time the test module prints it while the console waits at its
// prompt.
TEST(ConsoleTerminal, APromptFollowsALinePrintedByAnotherThread) {
  TerminalSim sim({"--modules", "TestModule", "--quiet-log"}, true);
  ASSERT_NE(sim.WaitFor("simhost> "), std::string::npos) << sim.Text();
  sim.Type("mfd open TestLines\r");
  ASSERT_NE(sim.WaitFor("mfd open: TestLines\r\n"), std::string::npos) << sim.Text();
  sim.Type("mfd press 1\r");  // the test module prints from a thread of its own
  const std::string kLine = "TestModule: button 1 pressed, said on stdout\r\n";
  const size_t at = sim.WaitFor(kLine);
  ASSERT_NE(at, std::string::npos) << sim.Text();
  const std::string text = sim.Text();
  const std::string kPrompt = "simhost> ";
  // The line begins a terminal line of its own, the prompt cleared away.
  EXPECT_TRUE(text.compare(at - 3, 3, "\x1b[K") == 0 || text[at - 1] == '\n')
      << text.substr(at - 20, 20);
  EXPECT_NE(text.compare(at - kPrompt.size(), kPrompt.size(), kPrompt), 0);
  EXPECT_NE(sim.WaitFor(kPrompt, at + kLine.size()), std::string::npos) << sim.Text();
  sim.Type("quit\r");
  EXPECT_EQ(sim.Wait(), 0) << sim.Text();
}

}  // namespace
