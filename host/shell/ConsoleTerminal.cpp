#include "host/shell/ConsoleTerminal.h"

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

namespace simhost {
namespace {

constexpr char kPrompt[] = "simhost> ";
constexpr char kClearLine[] = "\r\033[K";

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
  int wake[2] = {-1, -1};
  std::mutex m;
  std::deque<std::string> pending;  // output lines not printed yet
  std::atomic<bool> stop{false};
  std::atomic<bool> busy{false};
  struct sigaction oldInt {};
  EditLine* el = nullptr;
  History* hist = nullptr;
  std::thread thread;

  Impl(ConsoleOutput& o, std::function<void(std::string)> l, std::function<void()> e)
      : output(o), onLine(std::move(l)), onEnd(std::move(e)) {}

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
    std::fputs(kClearLine, stdout);
    for (const auto& l : lines) {
      std::fputs(l.c_str(), stdout);
      std::fputc('\n', stdout);
    }
    std::fflush(stdout);
    return true;
  }

  static const char* Prompt(EditLine*) { return kPrompt; }

  // The editor's source of keys: stdin, and meanwhile the console's output
  // and Ctrl-C. 0 ends the input.
  static int GetKey(EditLine* el, wchar_t* key) {
    void* data = nullptr;
    el_get(el, EL_CLIENTDATA, &data);
    Impl& t = *static_cast<Impl*>(data);
    while (!t.stop.load()) {
      pollfd fds[2] = {{t.wake[0], POLLIN, 0}, {0, POLLIN, 0}};
      if (::poll(fds, 2, -1) < 0 && errno != EINTR) return -1;
      if (fds[0].revents & POLLIN) {
        char buf[64];
        while (::read(t.wake[0], buf, sizeof buf) > 0) {
        }
      }
      if (t.PrintPending()) el_set(el, EL_REFRESH);
      if (!t.busy.load() && g_interrupt.exchange(false)) {
        // Ctrl-C at the prompt drops the line typed so far (the editor's kill-line key).
        std::fputs("^C\r\n", stdout);
        std::fflush(stdout);
        el_set(el, EL_REFRESH);
        *key = 0x15;
        return 1;
      }
      if (fds[1].revents & (POLLIN | POLLHUP)) {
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
    el = el_init("simhost", stdin, stdout, stderr);
    hist = history_init();
    HistEvent ev;
    ::history(hist, &ev, H_SETSIZE, 1000);
    el_set(el, EL_EDITOR, "emacs");
    el_set(el, EL_SIGNAL, 0);  // Ctrl-C is ours
    el_set(el, EL_HIST, ::history, hist);
    el_set(el, EL_PROMPT, Prompt);
    el_set(el, EL_CLIENTDATA, this);
    el_set(el, EL_GETCFN, GetKey);
    while (!stop.load()) {
      int count = 0;
      const char* line = el_gets(el, &count);
      if (line == nullptr || count <= 0) {
        if (!stop.load()) {  // Ctrl-D or the end of the terminal
          std::fputc('\n', stdout);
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
    if (stop.load()) std::fputs(kClearLine, stdout);  // the prompt of a line never typed
    el_end(el);
    history_end(hist);
    // After the input has ended, the output still comes until the end.
    while (!stop.load()) {
      pollfd fd{wake[0], POLLIN, 0};
      ::poll(&fd, 1, -1);
      char buf[64];
      while (::read(wake[0], buf, sizeof buf) > 0) {
      }
      PrintPending();
    }
    PrintPending();
  }
};

ConsoleTerminal::ConsoleTerminal(ConsoleOutput& output, std::function<void(std::string)> onLine,
                                 std::function<void()> onEnd)
    : impl_(std::make_unique<Impl>(output, std::move(onLine), std::move(onEnd))) {
  Impl& t = *impl_;
  if (::pipe2(t.wake, O_CLOEXEC | O_NONBLOCK) != 0) throw std::runtime_error("pipe failed");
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
  t.PrintPending();  // lines queued while the reader ended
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
                                 std::function<void()>) {
  throw std::logic_error("this build has no terminal line editor");
}
ConsoleTerminal::~ConsoleTerminal() = default;
void ConsoleTerminal::SetBusy(bool) {}

}  // namespace simhost

#endif
