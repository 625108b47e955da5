// Helpers for end-to-end tests that run the simhost executable.
//
//   burnwise::test::SimProcess sim({"--fast", "--modules", "Burnwise"},
//                                  {{"BURNWISE_LISTEN", "127.0.0.1:" + std::to_string(port)}});
//   sim.Send("step 10");
//   auto line = sim.WaitForOutput("^mjd: ");            // a stdout line matching a regex
//   auto logged = sim.WaitForLog("Burnwise");           // a line of <root>/simhost.log
//   int code = sim.Stop();                              // "quit", then SIGKILL after a bound
//
// - A test that has failed by the time its SimProcess goes prints simhost's
//   exit code and the first and last lines of its standard error and its log
//   and the last of its standard output (FailureReport), so that a failure
//   in CI says why (TestFailureCheck.h; a tool that runs simhost prints
//   nothing).
// - Each SimProcess works on its own copy of the built simulator root
//   (BURNWISE_SIM_ROOT, set by ctest) in a fresh temporary folder, passed as
//   --root before the given arguments; the copy is removed afterwards unless
//   BURNWISE_KEEP_ROOT is set in the environment. Options::prepare can edit
//   the copy (add a scenario, remove a module) before simhost starts.
// - The executable is BURNWISE_BIN_DIR/simhost, winhost.exe on Windows
//   (without that variable: the bin folder beside the simulator root, as the
//   build lays them out), or BURNWISE_HOST_EXE in that folder. The given environment entries are
//   added to (or replace those of) the test's own environment.
// - What differs by operating system is behind the same names in
//   ChildProcessPosix.h and ChildProcessWin32.h (the child process and its
//   pipes, the temporary folder, the environment) and in TestSockets.h.
// - stdout and stderr are read line by line on background threads; every
//   wait is a bounded poll and returns std::nullopt at its time-out. Once
//   Wait or Stop has seen the process end, Output and Errors are complete.
// - simhost prints "simhost ready" once the simulation has started, answers
//   every console line with at least one line ("error: ..." for a wrong one)
//   and ends `status` with "end-status" (Status() collects those lines).
// - FreeTcpPort() gives a loopback port that no one listens on and that no
//   other test process gets (for BURNWISE_LISTEN); TempDir makes and removes
//   a private folder.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "testkit/ChildReport.h"
#include "testkit/Regex.h"
#include "testkit/TestFailureCheck.h"
#include "testkit/TestSockets.h"
#if defined(_WIN32)
#include "testkit/ChildProcessWin32.h"
#else
#include "testkit/ChildProcessPosix.h"
#endif

namespace burnwise::test {

using namespace std::chrono_literals;

// Reads an environment variable set by ctest; throws when it is missing,
// so a test run outside ctest fails with a clear message.
inline std::string RequiredEnv(const char* name) {
  const char* v = std::getenv(name);
  if (v == nullptr || *v == '\0') {
    throw std::runtime_error(std::string("environment variable ") + name + " is not set");
  }
  return v;
}

// A private temporary folder, removed with its contents on destruction
// (kept when BURNWISE_KEEP_ROOT is set).
class TempDir {
 public:
  TempDir() : path_(MakeTempDir()) {}
  ~TempDir() {
    if (std::getenv("BURNWISE_KEEP_ROOT") == nullptr) {
      std::error_code ec;
      std::filesystem::remove_all(path_, ec);
    }
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& Path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// Copies the built simulator root (without its log) into dest.
inline void CopySimRoot(const std::filesystem::path& dest) {
  const std::filesystem::path src = RequiredEnv("BURNWISE_SIM_ROOT");
  std::filesystem::create_directories(dest);
  for (const auto& entry : std::filesystem::directory_iterator(src)) {
    if (entry.path().filename() == "simhost.log") continue;
    std::filesystem::copy(entry.path(), dest / entry.path().filename(),
                          std::filesystem::copy_options::recursive |
                              std::filesystem::copy_options::overwrite_existing);
  }
}

// Lines of a text file (an empty list when it cannot be read).
inline std::vector<std::string> ReadLines(const std::filesystem::path& file) {
  std::vector<std::string> lines;
  std::ifstream in(file);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// This process's environment by name.
inline std::map<std::string, std::string> Environment() {
  std::map<std::string, std::string> env;
  for (const std::string& entry : EnvironmentEntries()) {
    const size_t eq = entry.find('=');
    if (eq != std::string::npos) env[entry.substr(0, eq)] = entry.substr(eq + 1);
  }
  return env;
}

// Polls pred every few milliseconds until it holds or the time-out passes.
inline bool PollUntil(const std::function<bool()>& pred,
                      std::chrono::milliseconds timeout = 10000ms) {
  const auto end = std::chrono::steady_clock::now() + timeout;
  while (true) {
    if (pred()) return true;
    if (std::chrono::steady_clock::now() >= end) return false;
    std::this_thread::sleep_for(5ms);
  }
}

// The folder of the build's executables.
inline std::filesystem::path BinDir() {
  if (const char* v = std::getenv("BURNWISE_BIN_DIR"); v != nullptr && *v != '\0') return v;
  return std::filesystem::path(RequiredEnv("BURNWISE_SIM_ROOT")).parent_path() / "bin";
}

// The host executable in BinDir(): BURNWISE_HOST_EXE when set (the test
// host of the Microsoft ABI, orbiter.exe, runs the same tests), else the
// build's own.
inline std::string HostExecutable() {
  if (const char* v = std::getenv("BURNWISE_HOST_EXE"); v != nullptr && *v != '\0') return v;
  return kHostExecutable;
}

// One running simhost executable with its own simulator root.
class SimProcess {
 public:
  struct Options {
    std::vector<std::string> args;                                   // after --root ROOT
    std::map<std::string, std::string> env;                          // added to the environment
    std::function<void(const std::filesystem::path& root)> prepare;  // edits the root copy
    bool passRoot = true;  // false: no --root argument (the test gives its own)
  };

  SimProcess(std::vector<std::string> args, std::map<std::string, std::string> env = {})
      : SimProcess(Options{std::move(args), std::move(env), {}, true}) {}

  explicit SimProcess(const Options& options) {
    root_ = dir_.Path() / "sim";
    CopySimRoot(root_);
    if (options.prepare) options.prepare(root_);
    Start(options);
  }

  ~SimProcess() {
    Stop(5000ms);
    child_.CloseInput();
    for (auto& t : readers_) {
      if (t.joinable()) t.join();
    }
    // A destructor throws nothing: a report that cannot be made is left out.
    try {
      if (TestFailureCheck() && TestFailureCheck()()) std::cerr << FailureReport();
    } catch (...) {
    }
  }
  SimProcess(const SimProcess&) = delete;
  SimProcess& operator=(const SimProcess&) = delete;

  // The private simulator root of this process.
  const std::filesystem::path& Root() const { return root_; }
  std::filesystem::path LogPath() const { return root_ / "simhost.log"; }
  ProcessId Pid() const { return child_.Id(); }

  // Writes one console line (a newline is added). False once stdin is closed.
  bool Send(const std::string& line) { return child_.Write(line + "\n"); }

  // Closes simhost's stdin (end of the console input).
  void CloseInput() { child_.CloseInput(); }

  // Every stdout / stderr line read so far.
  std::vector<std::string> Output() const { return Lines(out_); }
  std::vector<std::string> Errors() const { return Lines(err_); }
  std::vector<std::string> LogLines() const { return ReadLines(LogPath()); }

  // The first stdout line at or after index `from` that matches the regex
  // (std::regex_search), waiting at most `timeout`.
  std::optional<std::string> WaitForOutput(const std::string& pattern,
                                           std::chrono::milliseconds timeout = 10000ms,
                                           size_t from = 0) {
    return WaitFor(out_, pattern, timeout, from);
  }
  std::optional<std::string> WaitForError(const std::string& pattern,
                                          std::chrono::milliseconds timeout = 10000ms) {
    return WaitFor(err_, pattern, timeout, 0);
  }
  // The first line of the log that matches, waiting at most `timeout`.
  std::optional<std::string> WaitForLog(const std::string& pattern,
                                        std::chrono::milliseconds timeout = 10000ms) {
    const Regex re(pattern);
    std::optional<std::string> found;
    PollUntil(
        [&] {
          for (const auto& l : LogLines()) {
            if (re.Search(l)) {
              found = l;
              return true;
            }
          }
          return false;
        },
        timeout);
    return found;
  }

  // Sends "status" and collects its "key: value" lines up to the line
  // "end-status".
  std::map<std::string, std::string> Status(std::chrono::milliseconds timeout = 10000ms) {
    const size_t from = Output().size();
    std::map<std::string, std::string> result;
    if (!Send("status")) return result;
    if (!WaitForOutput("^end-status$", timeout, from)) return result;
    const auto lines = Output();
    for (size_t i = from; i < lines.size() && lines[i] != "end-status"; ++i) {
      const auto colon = lines[i].find(": ");
      if (colon != std::string::npos)
        result[lines[i].substr(0, colon)] = lines[i].substr(colon + 2);
    }
    return result;
  }

  // simhost's exit code and the last lines of its standard error, its log
  // and its standard output, for the output of a failed test.
  std::string FailureReport() const {
    std::string report = "--- simhost (pid " + std::to_string(Pid()) + ", root " + root_.string() +
                         ", kept with BURNWISE_KEEP_ROOT=1) ";
    if (exitCode_ == kRunning) {
      report += "is still running\n";
    } else {
      report += std::string(killed_ ? "did not end after \"quit\" and was killed" : "ended") +
                ", exit code " + std::to_string(exitCode_) + "\n";
    }
    report += Excerpt("standard error", Errors(), kReportHeadLines, kReportTailLines);
    report += Excerpt(LogPath().string(), LogLines(), kReportHeadLines, kReportTailLines);
    report += Excerpt("standard output", Output(), 0, kReportOutputLines);
    return report;
  }

  bool Running() {
    Reap(false);
    return exitCode_ == kRunning;
  }

  // Waits for the process to end by itself; its exit code (128 + signal for
  // a signal), or nullopt at the time-out.
  std::optional<int> Wait(std::chrono::milliseconds timeout = 10000ms) {
    if (!PollUntil([&] { return !Running(); }, timeout)) return std::nullopt;
    return exitCode_;
  }

  // Sends "quit", waits up to `timeout`, then kills. Returns the exit code.
  int Stop(std::chrono::milliseconds timeout = 10000ms) {
    if (!Running()) return exitCode_;
    Send("quit");
    CloseInput();
    if (auto code = Wait(timeout)) return *code;
    killed_ = true;
    child_.Kill();
    Reap(true);
    return exitCode_;
  }

 private:
  static constexpr int kRunning = -1000;

  struct Stream {
    mutable std::mutex m;
    std::condition_variable cv;
    std::vector<std::string> lines;
  };

  static std::vector<std::string> Lines(const Stream& s) {
    std::lock_guard<std::mutex> lock(s.m);
    return s.lines;
  }

  static std::optional<std::string> WaitFor(Stream& s, const std::string& pattern,
                                            std::chrono::milliseconds timeout, size_t from) {
    const Regex re(pattern);
    std::unique_lock<std::mutex> lock(s.m);
    std::optional<std::string> found;
    s.cv.wait_for(lock, timeout, [&] {
      for (size_t i = from; i < s.lines.size(); ++i) {
        if (re.Search(s.lines[i])) {
          found = s.lines[i];
          return true;
        }
      }
      return false;
    });
    return found;
  }

  static void ReadInto(ChildProcess* child, ChildProcess::Stream stream, Stream* s) {
    std::string pending;
    char buf[4096];
    while (true) {
      const long n = child->Read(stream, buf, sizeof buf);
      if (n <= 0) break;
      pending.append(buf, static_cast<size_t>(n));
      size_t nl;
      while ((nl = pending.find('\n')) != std::string::npos) {
        std::lock_guard<std::mutex> lock(s->m);
        s->lines.push_back(pending.substr(0, nl));
        pending.erase(0, nl + 1);
        s->cv.notify_all();
      }
    }
    if (!pending.empty()) {
      std::lock_guard<std::mutex> lock(s->m);
      s->lines.push_back(pending);
      s->cv.notify_all();
    }
  }

  void Start(const Options& options) {
    const std::string exe = (BinDir() / HostExecutable()).string();
    std::vector<std::string> argv{exe};
    if (options.passRoot) {
      argv.push_back("--root");
      argv.push_back(root_.string());
    }
    argv.insert(argv.end(), options.args.begin(), options.args.end());
    std::map<std::string, std::string> env = Environment();
    for (const auto& [k, v] : options.env) env[k] = v;
    child_.Start(argv, env);
    readers_.emplace_back(ReadInto, &child_, ChildProcess::kOut, &out_);
    readers_.emplace_back(ReadInto, &child_, ChildProcess::kErr, &err_);
  }

  void Reap(bool block) {
    if (exitCode_ != kRunning) return;
    if (auto code = child_.Reap(block)) {
      exitCode_ = *code;
      // Its output is complete only when the readers have reached the end.
      for (auto& t : readers_) {
        if (t.joinable()) t.join();
      }
    }
  }

  TempDir dir_;
  std::filesystem::path root_;
  ChildProcess child_;
  int exitCode_ = kRunning;
  bool killed_ = false;  // Stop had to kill it
  Stream out_, err_;
  std::vector<std::thread> readers_;
};

}  // namespace burnwise::test
