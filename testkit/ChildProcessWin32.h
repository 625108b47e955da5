// The Windows form of the pieces of the end-to-end helpers that differ by
// operating system (see ChildProcessPosix.h): CreateProcess with the
// standard streams on pipes, a private temporary folder and the
// environment. SimProcess.h includes this.
#pragma once

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <filesystem>
#include <map>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace burnwise::test {

using ProcessId = DWORD;

// The name of the host executable in the build's bin folder.
inline constexpr const char* kHostExecutable = "winhost.exe";

// Makes a new private folder under the system's temporary folder.
inline std::filesystem::path MakeTempDir() {
  static std::atomic<unsigned> counter{0};
  std::random_device seed;
  const auto base = std::filesystem::temp_directory_path();
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string name = "burnwise-test-" + std::to_string(GetCurrentProcessId()) + "-" +
                             std::to_string(counter++) + "-" + std::to_string(seed() % 100000);
    std::error_code ec;
    if (std::filesystem::create_directory(base / name, ec)) return base / name;
  }
  throw std::runtime_error("cannot make a temporary folder");
}

// The entries NAME=VALUE of this process's environment (without the
// drive entries "=C:=..." that Windows keeps there).
inline std::vector<std::string> EnvironmentEntries() {
  std::vector<std::string> entries;
  char* block = GetEnvironmentStringsA();
  if (block == nullptr) return entries;
  for (const char* e = block; *e != '\0'; e += std::strlen(e) + 1) {
    if (*e != '=') entries.emplace_back(e);
  }
  FreeEnvironmentStringsA(block);
  return entries;
}

// A command line as one group, whose streams a redirection after it takes
// as a whole.
inline std::string ShellGroup(const std::string& command) { return "(" + command + ")"; }

// The exit code in what std::system returns: the program's own on Windows.
inline int SystemExitCode(int status) { return status; }

// One argument quoted so that the C runtime's parser of the child gives it
// back unchanged: backslashes are literal except before a quote.
inline std::string QuoteArgument(const std::string& arg) {
  if (!arg.empty() && arg.find_first_of(" \t\n\v\"") == std::string::npos) return arg;
  std::string out = "\"";
  size_t backslashes = 0;
  for (char c : arg) {
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    out.append(c == '"' ? 2 * backslashes + 1 : backslashes, '\\');
    backslashes = 0;
    out.push_back(c);
  }
  out.append(2 * backslashes, '\\');
  out.push_back('"');
  return out;
}

// A child process whose stdin, stdout and stderr are pipes of this one.
class ChildProcess {
 public:
  enum Stream { kOut = 0, kErr = 1 };

  ChildProcess() = default;
  ~ChildProcess() {
    CloseInput();
    for (HANDLE& h : out_) Close(h);
    for (HANDLE& h : readDone_) Close(h);
    Close(process_);
  }
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  // Starts argv[0] with these arguments and exactly this environment.
  void Start(const std::vector<std::string>& argv, const std::map<std::string, std::string>& env) {
    std::string commandLine;
    for (const auto& a : argv) commandLine += (commandLine.empty() ? "" : " ") + QuoteArgument(a);
    // The block is sorted by name, as Windows expects; std::map sorts
    // case-sensitively, which is the same order for the names we use.
    std::string block;
    for (const auto& [k, v] : env) block += k + "=" + v + '\0';
    block += '\0';

    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE childIn = nullptr, childOut = nullptr, childErr = nullptr;
    if (!CreatePipe(&childIn, &in_, &inherit, 0) || !OutputPipe(&out_[kOut], &childOut) ||
        !OutputPipe(&out_[kErr], &childErr)) {
      Close(childIn);
      Close(childOut);
      throw std::runtime_error("a pipe for the child could not be made: " +
                               std::to_string(GetLastError()));
    }
    for (HANDLE& e : readDone_) e = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    // Only the child's ends are inherited: not this process's own standard
    // streams either, or a child that outlives it would hold its reader
    // (ctest) waiting for their end.
    for (DWORD which : {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE}) {
      SetHandleInformation(GetStdHandle(which), HANDLE_FLAG_INHERIT, 0);
    }
    SetHandleInformation(in_, HANDLE_FLAG_INHERIT, 0);

    STARTUPINFOA si{};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdInput = childIn;
    si.hStdOutput = childOut;
    si.hStdError = childErr;
    PROCESS_INFORMATION pi{};
    const BOOL started = CreateProcessA(argv.at(0).c_str(), commandLine.data(), nullptr, nullptr,
                                        TRUE, CREATE_NO_WINDOW, block.data(), nullptr, &si, &pi);
    const DWORD error = GetLastError();
    Close(childIn);
    Close(childOut);
    Close(childErr);
    if (!started) {
      throw std::runtime_error("CreateProcess of " + argv[0] + " failed: " + std::to_string(error));
    }
    CloseHandle(pi.hThread);
    process_ = pi.hProcess;
    id_ = pi.dwProcessId;
  }

  ProcessId Id() const { return id_; }

  // Writes all bytes to the child's stdin; false once that fails.
  bool Write(const std::string& text) {
    if (in_ == nullptr) return false;
    const char* p = text.data();
    DWORD left = static_cast<DWORD>(text.size());
    while (left > 0) {
      DWORD n = 0;
      if (!WriteFile(in_, p, left, &n, nullptr) || n == 0) return false;
      p += n;
      left -= n;
    }
    return true;
  }

  void CloseInput() { Close(in_); }

  // Reads what the child wrote to one of its streams: the number of bytes,
  // 0 at the end. The end is the child's own end once nothing it wrote is
  // left in the pipe, or the pipe's end if that comes first: a program that
  // the child started may hold the pipe open for as long as it lives (under
  // Wine, the desktop program that the first window on a display starts
  // holds that program's standard error). Blocks; one reader each, all
  // done before this object goes.
  long Read(Stream stream, char* buf, size_t size) {
    HANDLE& pipe = out_[stream];
    while (pipe != nullptr) {
      const bool ended = WaitForSingleObject(process_, 0) == WAIT_OBJECT_0;
      DWORD want = static_cast<DWORD>(size), left = 0;
      if (ended) {
        if (!PeekNamedPipe(pipe, nullptr, 0, nullptr, &left, nullptr) || left == 0) break;
        want = std::min(want, left);  // so that the read is done at once
      }
      OVERLAPPED read{};
      read.hEvent = readDone_[stream];
      if (!ReadFile(pipe, buf, want, nullptr, &read) && GetLastError() != ERROR_IO_PENDING) break;
      const HANDLE waits[] = {read.hEvent, process_};
      if (WaitForMultipleObjects(ended ? 1 : 2, waits, FALSE, INFINITE) != WAIT_OBJECT_0) {
        CancelIoEx(pipe, &read);
      }
      DWORD n = 0;
      const BOOL done = GetOverlappedResult(pipe, &read, &n, TRUE);
      if (done && n > 0) return static_cast<long>(n);
      // A cancelled read took nothing: what is left is read above.
      if (!done && GetLastError() != ERROR_OPERATION_ABORTED) break;
    }
    Close(pipe);
    return 0;
  }

  // The exit code once the child has ended; nullopt while it runs. With
  // block, waits for the end.
  std::optional<int> Reap(bool block) {
    if (process_ == nullptr) return std::nullopt;
    if (WaitForSingleObject(process_, block ? INFINITE : 0) != WAIT_OBJECT_0) return std::nullopt;
    DWORD code = 0;
    if (!GetExitCodeProcess(process_, &code)) return std::nullopt;
    return static_cast<int>(code);
  }

  // Ends the child at once; its exit code is then 137, as for SIGKILL.
  void Kill() {
    if (process_ != nullptr) TerminateProcess(process_, 137);
  }

 private:
  static void Close(HANDLE& h) {
    if (h != nullptr) CloseHandle(h);
    h = nullptr;
  }

  // A pipe for one of the child's output streams: this process's end reads
  // overlapped, so that a read can wait for the child's end as well; the
  // child's end is inheritable.
  static bool OutputPipe(HANDLE* ours, HANDLE* childs) {
    static std::atomic<unsigned> counter{0};
    const std::string name = "\\\\.\\pipe\\burnwise-test-" + std::to_string(GetCurrentProcessId()) +
                             "-" + std::to_string(counter++);
    const HANDLE server = CreateNamedPipeA(
        name.c_str(), PIPE_ACCESS_INBOUND | FILE_FLAG_OVERLAPPED | FILE_FLAG_FIRST_PIPE_INSTANCE,
        PIPE_TYPE_BYTE | PIPE_READMODE_BYTE | PIPE_WAIT, 1, 0, kPipeBytes, 0, nullptr);
    if (server == INVALID_HANDLE_VALUE) return false;
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    const HANDLE client = CreateFileA(name.c_str(), GENERIC_WRITE, 0, &inherit, OPEN_EXISTING,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
    if (client == INVALID_HANDLE_VALUE) {
      CloseHandle(server);
      return false;
    }
    *ours = server;
    *childs = client;
    return true;
  }

  static constexpr DWORD kPipeBytes = 65536;

  HANDLE process_ = nullptr;
  DWORD id_ = 0;
  HANDLE in_ = nullptr;
  HANDLE out_[2] = {nullptr, nullptr};
  HANDLE readDone_[2] = {nullptr, nullptr};  // the events of the two streams' reads
};

}  // namespace burnwise::test
