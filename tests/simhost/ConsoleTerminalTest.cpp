// The console on a terminal (a pseudo-terminal here): the prompt, line
// editing and history, progress of a long run, Ctrl-C ending the run and
// not the session, Ctrl-D ending the session.
#include <gtest/gtest.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/SimProcess.h"

namespace {

using namespace std::chrono_literals;
using burnwise::test::BinDir;
using burnwise::test::CopySimRoot;
using burnwise::test::TempDir;

// simhost with its stdin and stdout on a pseudo-terminal; what it prints is
// kept as one text (escape sequences and all).
class TerminalSim {
 public:
  explicit TerminalSim(std::vector<std::string> args) {
    CopySimRoot(dir_.Path() / "sim");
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
    if (pid_ > 0 && !exited_) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    // With simhost gone the terminal's other end is closed: the reader ends.
    reader_.join();
    ::close(master_);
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

}  // namespace
