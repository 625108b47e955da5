#include "host/shell/session/ConsoleTerminal.h"

// The line editor needs libedit and a POSIX terminal; a build without them
// (the Windows one) reads its console lines plainly.
#if __has_include(<histedit.h>) && __has_include(<poll.h>)
#include <fcntl.h>
#include <histedit.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

namespace simhost {
namespace {

constexpr char kPrompt[] = "simhost> ";
constexpr char kClearLine[] = "\r\033[K";
constexpr char kHelpPrefix[] = "help ";

std::atomic<bool> g_interrupt{false};
std::atomic<int> g_wakeFd{-1};

void OnInterrupt(int) {
  g_interrupt.store(true);
  const int fd = g_wakeFd.load();
  if (fd >= 0) {
    const char c = 'i';
    [[maybe_unused]] ssize_t n = ::write(fd, &c, 1);
  }
}

}  // namespace

bool ConsoleIsTerminal() { return ::isatty(0) == 1 && ::isatty(1) == 1; }
bool ConsoleInterruptPending() { return g_interrupt.load(); }
bool TakeConsoleInterrupt() { return g_interrupt.exchange(false); }

struct ConsoleTerminal::Impl {
  ConsoleOutput& output;
  std::function<void(std::string)> onLine;
  std::function<void()> onEnd;
  std::function<std::vector<std::string>()> commandNames;
  int wake[2] = {-1, -1};
  // What other code of the process writes to stdout (a hosted program's
  // lines) comes through this pipe and is printed above the prompt; the
  // terminal itself is written through `term`.
  int captured[2] = {-1, -1};
  int savedStdout = -1;
  FILE* term = nullptr;
  std::string capturedPart;  // a captured line not ended yet
  std::mutex m;
  std::deque<std::string> pending;  // output lines not printed yet
  std::atomic<bool> stop{false};
  std::atomic<bool> busy{false};
  struct sigaction oldInt {};
  EditLine* el = nullptr;
  History* hist = nullptr;
  std::thread thread;

  Impl(ConsoleOutput& o, std::function<void(std::string)> l, std::function<void()> e,
       std::function<std::vector<std::string>()> n)
      : output(o), onLine(std::move(l)), onEnd(std::move(e)), commandNames(std::move(n)) {}

  // Takes stdout over: fd 1 becomes the capture pipe, the terminal stays
  // reachable through `term`.
  void CaptureStdout() {
    std::fflush(stdout);
    if (::pipe2(captured, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
    ::fcntl(captured[0], F_SETFL, O_NONBLOCK);
    savedStdout = ::fcntl(1, F_DUPFD_CLOEXEC, 3);
    term = savedStdout >= 0 ? ::fdopen(savedStdout, "w") : nullptr;
    if (term == nullptr) throw std::runtime_error("cannot reopen the terminal");
    ::dup2(captured[1], 1);
  }

  void ReleaseStdout() {
    std::fflush(stdout);
    ::dup2(savedStdout, 1);
    ::close(captured[1]);
    ReadCaptured();
    if (!capturedPart.empty()) Queue(capturedPart);
    PrintPending();
    ::close(captured[0]);
    std::fclose(term);  // closes savedStdout
  }

  // Moves the complete lines that came through the pipe to the pending output.
  void ReadCaptured() {
    char buf[4096];
    for (ssize_t n; (n = ::read(captured[0], buf, sizeof buf)) > 0;) {
      capturedPart.append(buf, size_t(n));
    }
    for (size_t end; (end = capturedPart.find('\n')) != std::string::npos;) {
      std::string line = capturedPart.substr(0, end);
      if (!line.empty() && line.back() == '\r') line.pop_back();
      capturedPart.erase(0, end + 1);
      std::lock_guard<std::mutex> lock(m);
      pending.push_back(std::move(line));
    }
  }

  void Wake() {
    const char c = 'w';
    [[maybe_unused]] ssize_t n = ::write(wake[1], &c, 1);  // a full pipe wakes already
  }

  void Queue(const std::string& line) {
    {
      std::lock_guard<std::mutex> lock(m);
      pending.push_back(line);
    }
    Wake();
  }

  // The output so far, printed over the prompt line; the editor then draws
  // the prompt and what is typed after it again.
  bool PrintPending() {
    std::deque<std::string> lines;
    {
      std::lock_guard<std::mutex> lock(m);
      lines.swap(pending);
    }
    if (lines.empty()) return false;
    std::fputs(kClearLine, term);
    for (const auto& l : lines) {
      std::fputs(l.c_str(), term);
      std::fputc('\n', term);
    }
    std::fflush(term);
    return true;
  }

  static const char* Prompt(EditLine*) { return kPrompt; }

  static Impl& Of(EditLine* el) {
    void* data = nullptr;
    el_get(el, EL_CLIENTDATA, &data);
    return *static_cast<Impl*>(data);
  }

  // Tab: completes the command name being typed (also after "help"), as far
  // as the names agree; where they part, the names it could be are listed
  // above the prompt.
  static unsigned char Complete(EditLine* el, int) {
    Impl& t = Of(el);
    const LineInfo* li = el_line(el);
    std::string typed(li->buffer, li->cursor);
    // The command's name, or the name after "help".
    if (typed.rfind(kHelpPrefix, 0) == 0) typed.erase(0, sizeof kHelpPrefix - 1);
    if (typed.find_first_of(" \t") != std::string::npos) return CC_ERROR;
    std::vector<std::string> matches;
    for (const auto& n : t.commandNames()) {
      if (n.compare(0, typed.size(), typed) == 0) matches.push_back(n);
    }
    if (matches.empty()) return CC_ERROR;
    size_t common = matches.front().size();
    for (const auto& m : matches) {
      size_t k = 0;
      while (k < common && k < m.size() && m[k] == matches.front()[k]) ++k;
      common = k;
    }
    if (matches.size() == 1) {
      el_insertstr(el, (matches.front().substr(typed.size()) + " ").c_str());
      return CC_REFRESH;
    }
    if (common > typed.size()) {
      el_insertstr(el, matches.front().substr(typed.size(), common - typed.size()).c_str());
      return CC_REFRESH;
    }
    std::string list;
    for (const auto& m : matches) list += (list.empty() ? "" : "  ") + m;
    std::fprintf(t.term, "\n%s\n", list.c_str());
    std::fflush(t.term);
    return CC_REDISPLAY;
  }

  // The editor's source of keys: stdin, and meanwhile the console's output
  // and Ctrl-C. 0 ends the input.
  // Waits for the wake-up pipe or captured output (and, with `keys`, the
  // keyboard); reads what came. False on a failed wait.
  bool WaitForInput(pollfd* keys) {
    pollfd fds[3] = {{wake[0], POLLIN, 0}, {captured[0], POLLIN, 0}, {0, POLLIN, 0}};
    if (::poll(fds, keys ? 3 : 2, -1) < 0 && errno != EINTR) return false;
    if (fds[0].revents & POLLIN) {
      char buf[64];
      while (::read(wake[0], buf, sizeof buf) > 0) {
      }
    }
    if (fds[1].revents & POLLIN) ReadCaptured();
    if (keys) *keys = fds[2];
    return true;
  }

  static int GetKey(EditLine* el, wchar_t* key) {
    Impl& t = Of(el);
    while (!t.stop.load()) {
      pollfd keys{};
      if (!t.WaitForInput(&keys)) return -1;
      if (t.PrintPending()) el_set(el, EL_REFRESH);
      if (!t.busy.load() && g_interrupt.exchange(false)) {
        // Ctrl-C at the prompt drops the line typed so far (the editor's kill-line key).
        std::fputs("^C\r\n", t.term);
        std::fflush(t.term);
        el_set(el, EL_REFRESH);
        *key = 0x15;
        return 1;
      }
      if (keys.revents & (POLLIN | POLLHUP)) {
        unsigned char c = 0;
        const ssize_t n = ::read(0, &c, 1);
        if (n == 1) {
          *key = wchar_t(c);
          return 1;
        }
        if (n == 0 || errno != EINTR) return 0;
      }
    }
    return 0;
  }

  void Run() {
    el = el_init("simhost", stdin, term, stderr);
    hist = history_init();
    HistEvent ev;
    ::history(hist, &ev, H_SETSIZE, 1000);
    el_set(el, EL_EDITOR, "emacs");
    el_set(el, EL_SIGNAL, 0);  // Ctrl-C is ours
    el_set(el, EL_HIST, ::history, hist);
    el_set(el, EL_PROMPT, Prompt);
    el_set(el, EL_CLIENTDATA, this);
    el_set(el, EL_GETCFN, GetKey);
    // The wide form keeps our names; the narrow one copies them and never frees the copies.
    el_wset(el, EL_ADDFN, L"simhost-complete", L"complete a command name", Complete);
    el_set(el, EL_BIND, "^I", "simhost-complete", nullptr);
    while (!stop.load()) {
      int count = 0;
      const char* line = el_gets(el, &count);
      if (line == nullptr || count <= 0) {
        if (!stop.load()) {  // Ctrl-D or the end of the terminal
          std::fputc('\n', term);
          onEnd();
        }
        break;
      }
      std::string text(line);
      while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
      if (text.find_first_not_of(" \t") != std::string::npos) {
        ::history(hist, &ev, H_ENTER, text.c_str());
      }
      onLine(std::move(text));
    }
    if (stop.load()) std::fputs(kClearLine, term);  // the prompt of a line never typed
    el_end(el);
    history_end(hist);
    // After the input has ended, the output still comes until the end.
    while (!stop.load() && WaitForInput(nullptr)) PrintPending();
    PrintPending();
  }
};

ConsoleTerminal::ConsoleTerminal(ConsoleOutput& output, std::function<void(std::string)> onLine,
                                 std::function<void()> onEnd,
                                 std::function<std::vector<std::string>()> commandNames)
    : impl_(std::make_unique<Impl>(output, std::move(onLine), std::move(onEnd),
                                   std::move(commandNames))) {
  Impl& t = *impl_;
  if (::pipe2(t.wake, O_CLOEXEC | O_NONBLOCK) != 0) throw std::runtime_error("pipe failed");
  t.CaptureStdout();
  g_wakeFd.store(t.wake[1]);
  struct sigaction sa {};
  sa.sa_handler = OnInterrupt;
  sigemptyset(&sa.sa_mask);
  ::sigaction(SIGINT, &sa, &t.oldInt);
  t.output.SetSink([&t](const std::string& line) { t.Queue(line); });
  t.thread = std::thread([&t] { t.Run(); });
}

ConsoleTerminal::~ConsoleTerminal() {
  Impl& t = *impl_;
  t.stop.store(true);
  t.Wake();
  t.thread.join();
  t.output.SetSink({});
  t.ReleaseStdout();  // and prints the lines queued while the reader ended
  ::sigaction(SIGINT, &t.oldInt, nullptr);
  g_wakeFd.store(-1);
  ::close(t.wake[0]);
  ::close(t.wake[1]);
}

void ConsoleTerminal::SetBusy(bool busy) { impl_->busy.store(busy); }

}  // namespace simhost

#else

#include <stdexcept>

namespace simhost {

bool ConsoleIsTerminal() { return false; }
bool ConsoleInterruptPending() { return false; }
bool TakeConsoleInterrupt() { return false; }

struct ConsoleTerminal::Impl {};

ConsoleTerminal::ConsoleTerminal(ConsoleOutput&, std::function<void(std::string)>,
                                 std::function<void()>, std::function<std::vector<std::string>()>) {
  throw std::logic_error("this build has no terminal line editor");
}
ConsoleTerminal::~ConsoleTerminal() = default;
void ConsoleTerminal::SetBusy(bool) {}

}  // namespace simhost

#endif
