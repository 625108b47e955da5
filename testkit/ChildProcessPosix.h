// The POSIX form of the pieces of the end-to-end helpers that differ by
// operating system: a child process with its standard streams on pipes, a
// private temporary folder and the environment.
// SimProcess.h includes this; tests do not.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace burnwise::test {

using ProcessId = pid_t;

// The name of the host executable in the build's bin folder.
inline constexpr const char* kHostExecutable = "simhost";

// Makes a new private folder under the system's temporary folder.
inline std::filesystem::path MakeTempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "burnwise-test-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  return pattern;
}

// The entries NAME=VALUE of this process's environment.
inline std::vector<std::string> EnvironmentEntries() {
  std::vector<std::string> entries;
  for (char** e = environ; *e != nullptr; ++e) entries.emplace_back(*e);
  return entries;
}

// A shell command line as one group, whose streams a redirection after
// it takes as a whole.
inline std::string ShellGroup(const std::string& command) { return "{ " + command + "\n}"; }

// The exit code in what std::system returns: 128 + the signal for a
// program that a signal ended, as a shell says it; -1 when none ran.
inline int SystemExitCode(int status) {
  if (status == -1) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// A child process whose stdin, stdout and stderr are pipes of this one.
class ChildProcess {
 public:
  enum Stream { kOut = 0, kErr = 1 };

  ChildProcess() = default;
  ~ChildProcess() {
    CloseInput();
    for (int& fd : out_) {
      if (fd >= 0) ::close(fd);
      fd = -1;
    }
  }
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  // Starts argv[0] with these arguments and exactly this environment.
  void Start(const std::vector<std::string>& argv, const std::map<std::string, std::string>& env) {
    std::vector<std::string> args = argv;
    std::vector<std::string> envStrings;
    for (const auto& [k, v] : env) envStrings.push_back(k + "=" + v);
    // Everything the child needs is built before fork: after fork only
    // async-signal-safe calls are allowed.
    std::vector<char*> cargv, cenv;
    for (auto& a : args) cargv.push_back(a.data());
    cargv.push_back(nullptr);
    for (auto& e : envStrings) cenv.push_back(e.data());
    cenv.push_back(nullptr);

    int inPipe[2], outPipe[2], errPipe[2];
    if (::pipe2(inPipe, O_CLOEXEC) != 0 || ::pipe2(outPipe, O_CLOEXEC) != 0 ||
        ::pipe2(errPipe, O_CLOEXEC) != 0) {
      throw std::runtime_error("pipe failed");
    }
    pid_ = ::fork();
    if (pid_ < 0) throw std::runtime_error("fork failed");
    if (pid_ == 0) {
      ::dup2(inPipe[0], 0);
      ::dup2(outPipe[1], 1);
      ::dup2(errPipe[1], 2);
      ::execve(cargv[0], cargv.data(), cenv.data());
      ::_exit(127);
    }
    ::close(inPipe[0]);
    ::close(outPipe[1]);
    ::close(errPipe[1]);
    in_ = inPipe[1];
    out_[kOut] = outPipe[0];
    out_[kErr] = errPipe[0];
    // A test that writes after the child has gone must get an error, not SIGPIPE.
    ::signal(SIGPIPE, SIG_IGN);
  }

  ProcessId Id() const { return pid_; }

  // Writes all bytes to the child's stdin; false once that fails.
  bool Write(const std::string& text) {
    if (in_ < 0) return false;
    const char* p = text.data();
    size_t left = text.size();
    while (left > 0) {
      ssize_t n = ::write(in_, p, left);
      if (n <= 0) return false;
      p += n;
      left -= static_cast<size_t>(n);
    }
    return true;
  }

  void CloseInput() {
    if (in_ >= 0) ::close(in_);
    in_ = -1;
  }

  // Reads what the child wrote to one of its streams: the number of bytes,
  // 0 at the end of the stream. Blocks; meant for one reader thread each.
  long Read(Stream stream, char* buf, size_t size) {
    if (out_[stream] < 0) return 0;
    ssize_t n = ::read(out_[stream], buf, size);
    if (n <= 0) {
      ::close(out_[stream]);
      out_[stream] = -1;
      return 0;
    }
    return static_cast<long>(n);
  }

  // The exit code once the child has ended (128 + signal for a signal);
  // nullopt while it runs. With block, waits for the end.
  std::optional<int> Reap(bool block) {
    if (pid_ <= 0) return std::nullopt;
    int status = 0;
    pid_t r = ::waitpid(pid_, &status, block ? 0 : WNOHANG);
    if (r != pid_) return std::nullopt;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }

  void Kill() {
    if (pid_ > 0) ::kill(pid_, SIGKILL);
  }

 private:
  pid_t pid_ = -1;
  int in_ = -1;
  int out_[2] = {-1, -1};
};

}  // namespace burnwise::test
